// Physics through the manager against Bullet stepped directly, in the same run.
//
// BinOfBoxesAndSpheres: 1 000 boxes and spheres falling into a static bin for 300 steps of 0.02 s.
//   Counters: ms per step through the physics manager (simulate and write-back into the
//   transforms), ms per step of the same scene built on Bullet directly (same shapes, step, solver
//   iterations and skin width), and their ratio.
// LatticeOnAFloor: 1 000 unit boxes in a 10 x 10 x 10 lattice (spacing 1.1) dropped on a static
//   floor, 600 steps of 0.02 s through the manager: ms per step.
// WriteBack: the manager's write-back alone over 1 000 awake bodies: ns per body.
// RaycastsAgainstBullet: 10 000 closest-hit rays down into the bin of 1 000 shapes (settled for
//   50 steps), through PhysicsManager::Raycast and through Bullet's world ray test on the same
//   scene built directly: ns per ray of each and their ratio.
// ReportingBin: the bin's 300 steps with every body and wall reporting enter, stay and exit to a
//   recording component (simulate, write-back and dispatch), against the same steps with
//   reporting off: ms per step of each, their ratio, and the messages delivered per step.

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Tests/Runtime/Physics/PhysicsEngineStartup.h"

#include "External/PhysX/NxPhysics.h"

namespace
{
    const float kStep = 0.02f;
    const int kSolverIterations = 6;

    double Seconds(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    struct BinLayout
    {
        struct Wall { btVector3 centre, half; };
        std::vector<Wall> walls;
        struct Body { btVector3 position; bool sphere; };
        std::vector<Body> bodies;
    };

    BinLayout MakeBin(int bodies)
    {
        BinLayout layout;
        layout.walls = {{btVector3(0, -0.5f, 0), btVector3(10, 0.5f, 10)}, {btVector3(-10, 5, 0), btVector3(0.5f, 5, 10)},
            {btVector3(10, 5, 0), btVector3(0.5f, 5, 10)}, {btVector3(0, 5, -10), btVector3(10, 5, 0.5f)},
            {btVector3(0, 5, 10), btVector3(10, 5, 0.5f)}};
        for (int i = 0; i < bodies; ++i)
            layout.bodies.push_back({btVector3(-8.5f + (i % 16) * 1.1f, 1.0f + (i / 256) * 1.2f, -8.5f + ((i / 16) % 16) * 1.1f),
                i % 2 == 1});
        return layout;
    }

    BinLayout MakeLattice()
    {
        BinLayout layout;
        layout.walls = {{btVector3(0, -0.5f, 0), btVector3(50, 0.5f, 50)}};
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                for (int z = 0; z < 10; ++z)
                    layout.bodies.push_back({btVector3(x * 1.1f, 0.5f + y * 1.1f, z * 1.1f), false});
        return layout;
    }

    // The engine: a time manager, the physics manager, and game objects with colliders and bodies.
    class EngineScene
    {
    public:
        explicit EngineScene(const BinLayout& layout)
        {
            PhysicsStartup::EnsurePhysicsEngine();
            m_Time = ProduceObject<TimeManager>(kMemManager);
            m_Time->Reset();
            m_Time->SetFixedDeltaTime(kStep);
            SetManagerInContext(ManagerContext::kTimeManager, m_Time);
            m_Physics = ProduceObject<PhysicsManager>(kMemManager);
            m_Physics->Reset();
            SetManagerInContext(ManagerContext::kPhysicsManager, m_Physics);
            m_Physics->AwakeAfterLoad(kDefaultAwakeFromLoad);
            // A fresh kit scene for every measured scene.
            m_Physics->ResetSceneIfEmpty();
            for (const BinLayout::Wall& wall : layout.walls)
            {
                GameObject* gameObject = Make(wall.centre);
                static_cast<BoxCollider*>(AddComponent(*gameObject, ClassID(BoxCollider)))
                    ->SetSize(Vector3f(wall.half.x() * 2, wall.half.y() * 2, wall.half.z() * 2));
            }
            for (const BinLayout::Body& body : layout.bodies)
            {
                GameObject* gameObject = Make(body.position);
                AddComponent(*gameObject, body.sphere ? ClassID(SphereCollider) : ClassID(BoxCollider));
                AddComponent(*gameObject, ClassID(Rigidbody));
            }
        }
        ~EngineScene()
        {
            for (GameObject* gameObject : m_Objects)
                DestroyObjectWithChecks(gameObject, true);
            SetManagerInContext(ManagerContext::kPhysicsManager, nullptr);
            DestroySingleObject(m_Physics);
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DestroySingleObject(m_Time);
        }
        void Step() { m_Physics->FixedUpdate(); }
        PhysicsManager& Physics() { return *m_Physics; }
        // Every object reports its contacts to a recording component (as scripts handling every
        // collision message would ask).
        void ReportEverything()
        {
            for (GameObject* gameObject : m_Objects)
            {
                AddComponent(*gameObject, PhysicsStartup::kRecorderClassID);
                if (Rigidbody* body = gameObject->QueryComponent<Rigidbody>())
                    body->GetActor()->setGroup(2);
                else if (Collider* collider = gameObject->QueryComponent<Collider>())
                    collider->GetShape()->getActor().setGroup(2);
            }
        }

    private:
        GameObject* Make(const btVector3& position)
        {
            GameObject* gameObject = NewGameObjectWithTransform("Body");
            gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(position.x(), position.y(), position.z()));
            if (!gameObject->IsSelfActive())
                gameObject->Activate();
            m_Objects.push_back(gameObject);
            return gameObject;
        }

        TimeManager* m_Time;
        PhysicsManager* m_Physics;
        std::vector<GameObject*> m_Objects;
    };

    // The same scene on Bullet directly: unit boxes and spheres of radius 0.5, mass 1.
    class RawScene
    {
    public:
        explicit RawScene(const BinLayout& layout)
            : m_Dispatcher(&m_Configuration), m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration),
              m_Box(btVector3(0.5f, 0.5f, 0.5f)), m_Sphere(0.5f)
        {
            m_World.setGravity(btVector3(0, -9.81f, 0));
            m_World.getSolverInfo().m_numIterations = kSolverIterations;
            m_World.getSolverInfo().m_linearSlop = 0.01f;
            for (const BinLayout::Wall& wall : layout.walls)
            {
                m_Shapes.emplace_back(new btBoxShape(wall.half));
                Add(m_Shapes.back().get(), wall.centre, 0);
            }
            for (const BinLayout::Body& body : layout.bodies)
                Add(body.sphere ? (btCollisionShape*)&m_Sphere : (btCollisionShape*)&m_Box, body.position, 1);
        }
        ~RawScene()
        {
            for (auto& body : m_Bodies)
                m_World.removeRigidBody(body.get());
        }
        void Step() { m_World.stepSimulation(kStep, 0, kStep); }
        btDiscreteDynamicsWorld& World() { return m_World; }

    private:
        void Add(btCollisionShape* shape, const btVector3& position, float mass)
        {
            btVector3 inertia(0, 0, 0);
            if (mass > 0)
                shape->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            info.m_startWorldTransform.setOrigin(position);
            info.m_friction = 0.6f;
            m_Bodies.emplace_back(new btRigidBody(info));
            btRigidBody& body = *m_Bodies.back();
            // The engine's defaults as its kit layer gives them to Bullet: angular drag 0.05, the
            // kit's sleep velocities, no gyroscopic term.
            body.setDamping(0, 1.0f - std::exp(-0.05f));
            body.setSleepingThresholds(0.15f, 0.14f);
            body.setFlags(0);
            m_World.addRigidBody(&body);
        }

        btDefaultCollisionConfiguration m_Configuration;
        btCollisionDispatcher m_Dispatcher;
        btDbvtBroadphase m_Broadphase;
        btSequentialImpulseConstraintSolver m_Solver;
        btDiscreteDynamicsWorld m_World;
        btBoxShape m_Box;
        btSphereShape m_Sphere;
        std::vector<std::unique_ptr<btCollisionShape>> m_Shapes;
        std::vector<std::unique_ptr<btRigidBody>> m_Bodies;
    };

    template<class Scene>
    double MillisecondsPerStep(Scene& scene, int steps)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < steps; ++i)
            scene.Step();
        return Seconds(start) * 1000.0 / steps;
    }

    // The layout stepped through the manager, then on Bullet directly: ms per step of each.
    void CompareWithBullet(benchmark::State& state, const BinLayout& layout, int steps)
    {
        double engine = 0, raw = 0;
        for (auto _ : state)
        {
            {
                EngineScene scene(layout);
                engine = MillisecondsPerStep(scene, steps);
            }
            {
                RawScene scene(layout);
                raw = MillisecondsPerStep(scene, steps);
            }
        }
        state.counters["manager_ms_per_step"] = engine;
        state.counters["bullet_ms_per_step"] = raw;
        state.counters["ratio"] = engine / raw;
    }

    void BinOfBoxesAndSpheres(benchmark::State& state) { CompareWithBullet(state, MakeBin(1000), 300); }
    BENCHMARK(BinOfBoxesAndSpheres)->Iterations(1)->Unit(benchmark::kMillisecond);

    void LatticeOnAFloor(benchmark::State& state) { CompareWithBullet(state, MakeLattice(), 600); }
    BENCHMARK(LatticeOnAFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

    void WriteBack(benchmark::State& state)
    {
        BinLayout layout = MakeBin(1000);
        EngineScene scene(layout);
        scene.Step();
        for (auto _ : state)
        {
            scene.Physics().SetColliderTransformMessages(false);
            scene.Physics().WriteBackBodies();
            scene.Physics().SetColliderTransformMessages(true);
        }
        state.counters["ns_per_body"] =
            benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    BENCHMARK(WriteBack);

    // Rays straight down over the bin, the same for both sides.
    std::vector<btVector3> RayOrigins(int count)
    {
        std::vector<btVector3> origins;
        for (int i = 0; i < count; ++i)
            origins.emplace_back(-9.5f + 19.0f * (float)((i * 7919) % 1000) / 1000.0f, 20.0f,
                -9.5f + 19.0f * (float)((i * 104729) % 997) / 997.0f);
        return origins;
    }

    void RaycastsAgainstBullet(benchmark::State& state)
    {
        const BinLayout layout = MakeBin(1000);
        const std::vector<btVector3> origins = RayOrigins(10000);
        double engineNs = 0, rawNs = 0;
        int engineHits = 0, rawHits = 0;
        for (auto _ : state)
        {
            {
                EngineScene scene(layout);
                for (int i = 0; i < 50; ++i)
                    scene.Step();
                RaycastHitRecord hit;
                const auto start = std::chrono::steady_clock::now();
                for (const btVector3& o : origins)
                    engineHits += scene.Physics().Raycast(Ray(Vector3f(o.x(), o.y(), o.z()), Vector3f(0, -1, 0)), 100.0f, hit, -1);
                engineNs = Seconds(start) * 1e9 / origins.size();
            }
            {
                RawScene scene(layout);
                for (int i = 0; i < 50; ++i)
                    scene.Step();
                const auto start = std::chrono::steady_clock::now();
                for (const btVector3& o : origins)
                {
                    const btVector3 to = o + btVector3(0, -100, 0);
                    btCollisionWorld::ClosestRayResultCallback result(o, to);
                    scene.World().rayTest(o, to, result);
                    rawHits += result.hasHit();
                }
                rawNs = Seconds(start) * 1e9 / origins.size();
            }
        }
        state.counters["manager_ns_per_ray"] = engineNs;
        state.counters["bullet_ns_per_ray"] = rawNs;
        state.counters["ratio"] = engineNs / rawNs;
        state.counters["manager_hits"] = engineHits;
        state.counters["bullet_hits"] = rawHits;
    }
    BENCHMARK(RaycastsAgainstBullet)->Iterations(1)->Unit(benchmark::kMillisecond);

    long g_Messages = 0;
    void CountMessage(Object*, int, MessagePayload&) { ++g_Messages; }

    void ReportingBin(benchmark::State& state)
    {
        const BinLayout layout = MakeBin(1000);
        const int steps = 300;
        double reporting = 0, silent = 0;
        long messages = 0;
        for (auto _ : state)
        {
            {
                EngineScene scene(layout);
                scene.ReportEverything();
                PhysicsStartup::MessageHook() = &CountMessage;
                g_Messages = 0;
                reporting = MillisecondsPerStep(scene, steps);
                messages = g_Messages;
                PhysicsStartup::MessageHook() = nullptr;
            }
            {
                EngineScene scene(layout);
                silent = MillisecondsPerStep(scene, steps);
            }
        }
        state.counters["reporting_ms_per_step"] = reporting;
        state.counters["silent_ms_per_step"] = silent;
        state.counters["ratio"] = reporting / silent;
        state.counters["messages_per_step"] = (double)messages / steps;
    }
    BENCHMARK(ReportingBin)->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
