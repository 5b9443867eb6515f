// Physics through the manager against Bullet stepped directly, in the same run.
//
// Each comparison builds both worlds from one layout (the same shapes, masses, friction,
// restitution, damping, step, solver iterations, skin width, bounce threshold and limit on angular
// speed as the kit layer gives Bullet) and
// under one sleeping rule: "awake" gives every body sleep thresholds of 0 in both worlds, so no
// body ever sleeps; "sleeping" gives both worlds the kit's default sleep velocities and interval.
// The two worlds are stepped alternately, one step each (which goes first alternates too), and
// every step is timed on its own in the thread's processor time, so both see the same machine
// load and neither the caches of a run of its own.
//
// PileAgainstBullet/<bodies>/<sleeping>: 100, 1 000 or 10 000 unit boxes dropped into a static
//   bin sized to hold them (boxes only: with spheres the two worlds part ways, the layer's rolling
//   spheres never settling as Bullet's do, and would compare different piles). Counters: ms per step of each world and their ratio while the
//   bodies fall (the first 50 steps) and at rest (50 steps after 200 more), and the awake bodies
//   of each world at the end (equal counts show the same sleeping rule).
// LatticeOnAFloor/<sleeping>: 1 000 unit boxes in a 10 x 10 x 10 lattice (spacing 1.1) dropped on
//   a static floor, the same counters.
// WriteBack: the manager's write-back alone over 1 000 awake bodies: ns per body.
// RaycastsAgainstBullet: 10 000 closest-hit rays down into the bin of 1 000 shapes (settled for
//   50 steps), through PhysicsManager::Raycast and through Bullet's world ray test on the same
//   scene built directly: ns per ray of each and their ratio.
// ReportingBin: the bin's 300 steps with every body and wall reporting enter, stay and exit to a
//   recording component (simulate, write-back and dispatch), against the same steps with
//   reporting off: ms per step of each, their ratio, and the messages delivered per step.
// A brief run (as CTest runs it) takes a twenty-fifth of the steps, a tenth of the pile's bodies
// and a 5 x 5 x 5 lattice.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "Benchmarks/Common/BenchmarkSupport.h"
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

    // Whether bodies may sleep, the same in both worlds of a comparison.
    enum class Sleeping { kNever, kAllowed };

    // What the kit layer gives its Bullet world, read from the engine's scene so that the raw
    // world simulates the same motion: solver iterations, the default material's friction and
    // restitution, and the kit's limit on angular speed.
    struct KitSettings
    {
        int solverIterations = 0;
        float friction = 0, restitution = 0;
        float maxAngularVelocity = 0;
    };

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

    // A square bin (20 x 20 for up to 1 024 bodies, wider beyond) filled in layers of 16 columns
    // or more, 1.1 apart, four layers for 1 000 bodies and more.
    BinLayout MakeBin(int bodies, bool spheres = true)
    {
        BinLayout layout;
        const int columns = std::max(16, (int)std::ceil(std::sqrt(bodies / 4.0)));
        const float half = columns * 0.625f;
        layout.walls = {{btVector3(0, -0.5f, 0), btVector3(half, 0.5f, half)}, {btVector3(-half, 5, 0), btVector3(0.5f, 5, half)},
            {btVector3(half, 5, 0), btVector3(0.5f, 5, half)}, {btVector3(0, 5, -half), btVector3(half, 5, 0.5f)},
            {btVector3(0, 5, half), btVector3(half, 5, 0.5f)}};
        const float start = 1.5f - half;
        for (int i = 0; i < bodies; ++i)
            layout.bodies.push_back({btVector3(start + (i % columns) * 1.1f, 1.0f + (i / (columns * columns)) * 1.2f,
                                         start + ((i / columns) % columns) * 1.1f),
                spheres && i % 2 == 1});
        return layout;
    }

    BinLayout MakeLattice()
    {
        BinLayout layout;
        layout.walls = {{btVector3(0, -0.5f, 0), btVector3(50, 0.5f, 50)}};
        const int side = FullOrBrief(10, 5);
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                for (int z = 0; z < side; ++z)
                    layout.bodies.push_back({btVector3(x * 1.1f, 0.5f + y * 1.1f, z * 1.1f), false});
        return layout;
    }

    // The engine: a time manager, the physics manager, and game objects with colliders and bodies.
    class EngineScene
    {
    public:
        explicit EngineScene(const BinLayout& layout, Sleeping sleeping = Sleeping::kAllowed)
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
                Rigidbody* rigidbody = static_cast<Rigidbody*>(AddComponent(*gameObject, ClassID(Rigidbody)));
                if (sleeping == Sleeping::kNever)
                {
                    rigidbody->GetActor()->setSleepLinearVelocity(0);
                    rigidbody->GetActor()->setSleepAngularVelocity(0);
                }
                m_Bodies.push_back(rigidbody);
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
        KitSettings Settings() const
        {
            KitSettings settings;
            settings.solverIterations = m_Physics->GetSolverIterationCount();
            const NxMaterialDesc& material = PhysicsManager::GetMainScene()->getMaterialFromIndex(0)->getDesc();
            settings.friction = material.dynamicFriction;
            settings.restitution = material.restitution;
            settings.maxAngularVelocity = NxGetPhysicsSDK()->getParameter(NX_MAX_ANGULAR_VELOCITY);
            return settings;
        }
        int AwakeBodies() const
        {
            return (int)std::count_if(m_Bodies.begin(), m_Bodies.end(), [](Rigidbody* body) { return !body->GetActor()->isSleeping(); });
        }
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
        std::vector<Rigidbody*> m_Bodies;
    };

    // The same scene on Bullet directly: unit boxes and spheres of radius 0.5, mass 1, each with a
    // shape of its own, with the
    // solver settings and sleep velocities the kit layer gives its world (read from the kit, so
    // both sides change together). The sleep interval is Bullet's global deactivation time, which
    // the kit layer sets for both.
    class RawScene
    {
    public:
        RawScene(const BinLayout& layout, const KitSettings& settings, Sleeping sleeping = Sleeping::kAllowed)
            : m_Dispatcher(&m_Configuration), m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration)
        {
            PhysicsStartup::EnsurePhysicsEngine();
            NxPhysicsSDK& sdk = *NxGetPhysicsSDK();
            m_World.setGravity(btVector3(0, -9.81f, 0));
            m_Settings = settings;
            m_World.getSolverInfo().m_numIterations = settings.solverIterations;
            m_World.getSolverInfo().m_linearSlop = sdk.getParameter(NX_SKIN_WIDTH);
            m_World.getSolverInfo().m_restitutionVelocityThreshold = -sdk.getParameter(NX_BOUNCE_THRESHOLD);
            if (sleeping == Sleeping::kAllowed)
            {
                m_SleepLinear = std::sqrt(sdk.getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED));
                m_SleepAngular = std::sqrt(sdk.getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED));
            }
            for (const BinLayout::Wall& wall : layout.walls)
            {
                m_Shapes.emplace_back(new btBoxShape(wall.half));
                Add(m_Shapes.back().get(), wall.centre, 0);
            }
            // A shape of its own for every body, as every collider of the scene has.
            for (const BinLayout::Body& body : layout.bodies)
            {
                if (body.sphere)
                    m_Shapes.emplace_back(new btSphereShape(0.5f));
                else
                    m_Shapes.emplace_back(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)));
                Add(m_Shapes.back().get(), body.position, 1);
            }
        }
        ~RawScene()
        {
            for (auto& body : m_Bodies)
                m_World.removeRigidBody(body.get());
        }
        void Step()
        {
            m_World.stepSimulation(kStep, 0, kStep);
            const float maximum = m_Settings.maxAngularVelocity;
            for (const auto& body : m_Bodies)
            {
                const float speed2 = body->getAngularVelocity().length2();
                if (speed2 > maximum * maximum)
                    body->setAngularVelocity(body->getAngularVelocity() * (maximum / std::sqrt(speed2)));
            }
        }
        btDiscreteDynamicsWorld& World() { return m_World; }
        int AwakeBodies() const
        {
            int awake = 0;
            for (const auto& body : m_Bodies)
                awake += body->getInvMass() > 0 && body->getActivationState() != ISLAND_SLEEPING;
            return awake;
        }

    private:
        void Add(btCollisionShape* shape, const btVector3& position, float mass)
        {
            btVector3 inertia(0, 0, 0);
            if (mass > 0)
                shape->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            info.m_startWorldTransform.setOrigin(position);
            // Bullet combines two bodies' coefficients by their product: the square roots give
            // every pair the layer's coefficient.
            info.m_friction = std::sqrt(m_Settings.friction);
            info.m_restitution = std::sqrt(m_Settings.restitution);
            m_Bodies.emplace_back(new btRigidBody(info));
            btRigidBody& body = *m_Bodies.back();
            // The engine's defaults as its kit layer gives them to Bullet: angular drag 0.05, the
            // sleep velocities of the rule, no gyroscopic term.
            body.setDamping(0, 1.0f - std::exp(-0.05f));
            body.setSleepingThresholds(m_SleepLinear, m_SleepAngular);
            body.setFlags(0);
            m_World.addRigidBody(&body);
        }

        btDefaultCollisionConfiguration m_Configuration;
        btCollisionDispatcher m_Dispatcher;
        btDbvtBroadphase m_Broadphase;
        btSequentialImpulseConstraintSolver m_Solver;
        btDiscreteDynamicsWorld m_World;
        float m_SleepLinear = 0, m_SleepAngular = 0;
        KitSettings m_Settings;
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

    // The calling thread's processor time: on a shared machine a step the scheduler interrupts
    // is not charged for the wait.
    double ThreadSeconds()
    {
        timespec now;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return (double)now.tv_sec + now.tv_nsec * 1e-9;
    }

    template<class Scene>
    double TimedStep(Scene& scene)
    {
        const double start = ThreadSeconds();
        scene.Step();
        return ThreadSeconds() - start;
    }

    struct PhaseSeconds
    {
        double engine = 0, raw = 0;
    };

    // One step of each world per round, the first of the pair alternating.
    void StepAlternately(EngineScene& engine, RawScene& raw, int steps, PhaseSeconds& seconds)
    {
        for (int i = 0; i < steps; ++i)
        {
            if (i % 2 == 0)
            {
                seconds.engine += TimedStep(engine);
                seconds.raw += TimedStep(raw);
            }
            else
            {
                seconds.raw += TimedStep(raw);
                seconds.engine += TimedStep(engine);
            }
        }
    }

    // The steps a case takes: a twenty-fifth of them in CTest's brief run.
    int Steps(int full) { return FullOrBrief(full, std::max(1, full / 25)); }

    // Both worlds built from the layout under one sleeping rule and stepped alternately: the fall
    // (the first steps), then at rest (after the pile has settled).
    void CompareWithBullet(benchmark::State& state, const BinLayout& layout, Sleeping sleeping)
    {
        const int kFallSteps = Steps(50), kSettleSteps = Steps(200), kRestSteps = Steps(50);
        PhaseSeconds fall, rest;
        int engineAwake = 0, rawAwake = 0;
        for (auto _ : state)
        {
            EngineScene engine(layout, sleeping);
            RawScene raw(layout, engine.Settings(), sleeping);
            fall = rest = PhaseSeconds();
            StepAlternately(engine, raw, kFallSteps, fall);
            PhaseSeconds settle;
            StepAlternately(engine, raw, kSettleSteps, settle);
            StepAlternately(engine, raw, kRestSteps, rest);
            engineAwake = engine.AwakeBodies();
            rawAwake = raw.AwakeBodies();
        }
        state.counters["fall_manager_ms_per_step"] = fall.engine * 1000.0 / kFallSteps;
        state.counters["fall_bullet_ms_per_step"] = fall.raw * 1000.0 / kFallSteps;
        state.counters["fall_ratio"] = fall.engine / fall.raw;
        state.counters["rest_manager_ms_per_step"] = rest.engine * 1000.0 / kRestSteps;
        state.counters["rest_bullet_ms_per_step"] = rest.raw * 1000.0 / kRestSteps;
        state.counters["rest_ratio"] = rest.engine / rest.raw;
        state.counters["manager_awake"] = engineAwake;
        state.counters["bullet_awake"] = rawAwake;
    }

    Sleeping RuleOf(const benchmark::State& state, int index)
    {
        return state.range(index) != 0 ? Sleeping::kAllowed : Sleeping::kNever;
    }

    void PileAgainstBullet(benchmark::State& state)
    {
        CompareWithBullet(state, MakeBin((int)state.range(0), false), RuleOf(state, 1));
    }
    BENCHMARK(PileAgainstBullet)
        ->ArgNames({"bodies", "sleeping"})
        // A tenth of the bodies in CTest's brief run.
        ->ArgsProduct({BenchmarkBrief() ? std::vector<int64_t>{10, 100, 1000} : std::vector<int64_t>{100, 1000, 10000}, {0, 1}})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);

    void LatticeOnAFloor(benchmark::State& state) { CompareWithBullet(state, MakeLattice(), RuleOf(state, 0)); }
    BENCHMARK(LatticeOnAFloor)->ArgNames({"sleeping"})->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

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
        KitSettings settings;
        for (auto _ : state)
        {
            {
                EngineScene scene(layout);
                settings = scene.Settings();
                for (int i = 0; i < Steps(50); ++i)
                    scene.Step();
                RaycastHitRecord hit;
                const auto start = std::chrono::steady_clock::now();
                for (const btVector3& o : origins)
                    engineHits += scene.Physics().Raycast(Ray(Vector3f(o.x(), o.y(), o.z()), Vector3f(0, -1, 0)), 100.0f, hit, -1);
                engineNs = Seconds(start) * 1e9 / origins.size();
            }
            {
                RawScene scene(layout, settings);
                for (int i = 0; i < Steps(50); ++i)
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

    long gMessages = 0;
    void CountMessage(Object*, int, MessagePayload&) { ++gMessages; }

    void ReportingBin(benchmark::State& state)
    {
        const BinLayout layout = MakeBin(1000);
        const int steps = Steps(300);
        double reporting = 0, silent = 0;
        long messages = 0;
        for (auto _ : state)
        {
            {
                EngineScene scene(layout);
                scene.ReportEverything();
                PhysicsStartup::MessageHook() = &CountMessage;
                gMessages = 0;
                reporting = MillisecondsPerStep(scene, steps);
                messages = gMessages;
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
