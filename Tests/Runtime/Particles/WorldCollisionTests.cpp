// World collisions against a raycast object of the test's own (a ground plane at y = 0 with one
// collider): exact hits without the cache, the budget's window walking the store with the cache
// answering the rest, local-space systems, the collision events, and the cache's cell keys; and
// the older emitter family's world collider over the same ground.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Meshes/SegmentRaycast.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/CollisionCellGrid.h"
#include "Runtime/Utilities/Hash.h"
#include "Tests/Runtime/Particles/ParticleTestScene.h"

namespace
{
    // At a speed of 10 a step covers 0.2, so a particle at 0.1 would end at -0.1 and meets the
    // ground halfway.
    const float kDt = 0.02f;

    // The ground y = 0 as collider 42 (body 40); records every particle it was asked about.
    class GroundRaycast : public IRaycast
    {
    public:
        // Writes hits densely from the front of results and returns their number; segmentIndex
        // ties each one to its segment, as misses leave no entry. The caller must provide room for
        // one result per segment.
        size_t Raycast(const dynamic_array<RaycastSegment>& segments, RaycastResult* results, int, bool staticOnly) override
        {
            int hitNumber = 0;
            lastStaticOnly = staticOnly;
            size_t written = 0;
            for (std::size_t i = 0; i < segments.size(); ++i)
            {
                const RaycastSegment& s = segments[i];
                // Recorded ahead of the hit test, so cast counts the misses too. The tests read
                // the tags as particle indices.
                cast.push_back(s.tag);
                // A start exactly on the plane counts as above it, and an end exactly on it is no
                // hit. The negated form also turns away NaN heights, for which the comparisons are
                // false.
                if (!(s.start.y >= 0.0f && s.end.y < 0.0f))
                    continue;
                // From 0.1 to -0.1 this gives 0.1 / 0.2 = 0.5. The divisor is above zero because
                // start.y >= 0 > end.y holds here.
                const float t = s.start.y / (s.start.y - s.end.y);
                RaycastResult& r = results[written++];
                r.segmentIndex = std::int32_t(i);
                r.point = s.start + (s.end - s.start) * t;
                r.normal = Vector3f(0.0f, 1.0f, 0.0f);
                // Alternate between the two colliders when a test names them.
                r.colliderInstanceID = colliders[hitNumber % 2];
                r.bodyInstanceID = body;
                ++hitNumber;
            }
            return written;
        }
        std::vector<std::int32_t> cast;
        bool lastStaticOnly = false;
        std::int32_t colliders[2] = { 42, 42 };
        std::int32_t body = 40;
    };

    // A component that records every "OnParticleCollision" its game object receives.
    const int kListenerClassID = 218;

    // Pairs of the receiving game object and the one named in the message, in order of arrival.
    // The list is shared by all tests in this file, so a test clears it before the frame it
    // measures.
    std::vector<std::pair<GameObject*, GameObject*>>& Received()
    {
        static std::vector<std::pair<GameObject*, GameObject*>> received;
        return received;
    }

    class CollisionListener : public Component
    {
    public:
        explicit CollisionListener(MemLabelId label) : Component(label) {}
        int GetClassID() const override { return kListenerClassID; }
    };

    Object* CreateListener(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<CollisionListener>(label); }
    // The cast of the payload relies on the handler being registered with GameObject as its
    // parameter type.
    void RecordParticleCollision(Object* receiver, int, MessagePayload& data)
    {
        Received().emplace_back(static_cast<Component*>(receiver)->GetGameObjectPtr(), static_cast<GameObject*>(data.GetObject()));
    }
    void RegisterListenerClass()
    {
        RegisterClass(kListenerClassID, ClassID(Component), "ParticleCollisionListener", int(sizeof(CollisionListener)), &CreateListener, false);
    }
    void InitializeListenerClass()
    {
        RegisterMessageHandler(kListenerClassID, kParticleCollisionEvent, &RecordParticleCollision, ClassID(GameObject));
    }
    void RegisterListenerCallbacks()
    {
        RegisterClassCallbacks(kListenerClassID, &RegisterListenerClass, &InitializeListenerClass, nullptr, nullptr);
        RegisterEmitter2TestClasses();
    }

    // The test classes must be in the registry before it is built: start the engine with it
    // before any test of this program runs.
    class ListenerEnvironment : public ::testing::Environment
    {
    public:
        // The constructor of ParticleTestScene also calls StartEngineClassesOnce, but without
        // callbacks, so this call has to come first for the listener class to exist.
        void SetUp() override { StartEngineClassesOnce(&RegisterListenerCallbacks); }
    };
    // Initialised before main, which gets the environment in ahead of the test run. GoogleTest
    // takes ownership of the object.
    const ::testing::Environment* const kListenerEnvironment = ::testing::AddGlobalTestEnvironment(new ListenerEnvironment);

    // Puts m_Ground in place of the program-wide raycast object for the length of one test.
    // Particles are then moved either by Step, which updates a single system directly, or by the
    // global update, which also delivers messages.
    class WorldCollisionTest : public ::testing::Test
    {
    protected:
        // The physics kit's own raycast object comes back afterwards, for the tests over real colliders.
        void SetUp() override
        {
            m_Previous = GetPhysXRaycast();
            SetPhysXRaycast(&m_Ground);
        }
        // Runs before the members are destroyed, so the global pointer is not left on a dead
        // m_Ground.
        void TearDown() override { SetPhysXRaycast(m_Previous); }

        // Quality 0 casts for every particle and against moving bodies too; quality 1 casts for as
        // many as the budget allows, asks for static bodies only and lets the cache answer for the
        // others. The emission rate is zero, so the store holds just what SetParticles put there.
        ParticleSystem* MakeWorldSystem(int quality, bool local = false, const Vector3f& position = Vector3f(0, 0, 0))
        {
            return m_Scene.Make(
                [&](ParticleSystem& s) {
                    s.GetReadOnlyState().moveWithTransform = local;
                    s.GetEmissionModule().GetRate().SetScalar(0.0f);
                    CollisionModule& c = s.GetCollisionModule();
                    c.SetEnabled(true);
                    c.SetType(kCollisionWorld);
                    c.SetQuality(quality);
                    c.SetCollisionMessages(true);
                },
                position);
        }
        // Particles at (x, height, 0) falling at `speed`.
        static std::vector<ParticleRecord> Falling(int count, float height, float speed)
        {
            std::vector<ParticleRecord> out(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
            {
                ParticleRecord& p = out[std::size_t(i)];
                std::memset(&p, 0, sizeof(p));
                p.position = Vector3f(float(i) * 0.01f, height, 0.0f);
                p.velocity = Vector3f(1.0f, -speed, 0.0f);
                p.size = 1.0f;
                // Ten seconds of life, so no particle dies of age within the few steps of a test.
                p.lifetime = p.startLifetime = 10.0f;
            }
            return out;
        }
        static void Step(ParticleSystem& s, int budget)
        {
            ParticleSystem::Update(s, s.GetParticlesStore(), kDt, false, false, budget);
        }

        ParticleTestScene m_Scene;
        GroundRaycast m_Ground;
        IRaycast* m_Previous = nullptr;
    };

    TEST_F(WorldCollisionTest, HighQualityRaycastsEveryParticleAndBouncesOffTheGround)
    {
        ParticleSystem& s = *MakeWorldSystem(0);
        // One step from 0.1 at 10 per second crosses the ground.
        std::vector<ParticleRecord> particles = Falling(3, 0.1f, 10.0f);
        s.SetParticles(particles.data(), 3);
        s.GetState().playing = true;
        Step(s, 3);
        ASSERT_EQ(s.GetParticleCount(), 3);
        EXPECT_EQ(m_Ground.cast.size(), 3u);
        EXPECT_FALSE(m_Ground.lastStaticOnly);
        ParticleSystemParticles& ps = s.GetParticlesStore();
        for (int i = 0; i < 3; ++i)
        {
            // Perfect bounce: vertical speed reversed, horizontal kept, back above the ground.
            EXPECT_NEAR(ps.velocity[i].y, 10.0f, 1e-4f);
            EXPECT_NEAR(ps.velocity[i].x, 1.0f, 1e-4f);
            EXPECT_GE(ps.position[i].y, 0.0f);
        }
        // One event per particle, in world space, naming the collider and its body.
        const dynamic_array<ParticleCollisionEvent>& events = ps.collisionEvents.buffers[ps.collisionEvents.currentBuffer];
        ASSERT_EQ(events.size(), 3u);
        // Mind the names: otherInstanceID carries the collider's id, 42, and colliderInstanceID
        // the body's, 40.
        EXPECT_EQ(events[0].otherInstanceID, 42);
        EXPECT_EQ(events[0].colliderInstanceID, 40);
        EXPECT_NEAR(events[0].intersection.y, 0.0f, 1e-3f);
        // At this quality each particle has its own cast, and no plane is kept for later.
        EXPECT_EQ(s.GetCollisionCache().GetSize(), 0u);
    }

    // Each step casts for the next ten particles: 0 to 9, 10 to 19, then 20 to 29. The position of
    // the window survives between steps, and three windows in a store of 100 do not reach its end.
    TEST_F(WorldCollisionTest, TheBudgetWindowWalksTheStoreAndTheCacheAnswersTheRest)
    {
        ParticleSystem& s = *MakeWorldSystem(1);
        // High above the ground: nothing is hit, only the windows are watched.
        std::vector<ParticleRecord> particles = Falling(100, 50.0f, 1.0f);
        s.SetParticles(particles.data(), 100);
        s.GetState().playing = true;
        for (int frame = 0; frame < 3; ++frame)
        {
            m_Ground.cast.clear();
            Step(s, 10);
            ASSERT_EQ(m_Ground.cast.size(), 10u) << frame;
            for (int k = 0; k < 10; ++k)
                EXPECT_EQ(m_Ground.cast[std::size_t(k)], frame * 10 + k) << frame;
            EXPECT_TRUE(m_Ground.lastStaticOnly);
        }
    }

    // The first step fills the cache from a single cast; the second runs with a budget of 0, so a
    // bounce can come from nothing but the cached plane.
    TEST_F(WorldCollisionTest, CachedPlanesStopParticlesThatWereNotRaycast)
    {
        ParticleSystem& s = *MakeWorldSystem(1);
        // Two particles starting in the same cell heading down; only the first is raycast.
        std::vector<ParticleRecord> particles = Falling(2, 0.3f, 10.0f);
        // Falling spaces particles 0.01 apart; equal x makes both start in the same cell.
        particles[1].position.x = 0.0f;
        particles[0].position.x = 0.0f;
        s.SetParticles(particles.data(), 2);
        s.GetState().playing = true;
        // The step goes from 0.3 to 0.1 and stays above the ground. The cached plane therefore
        // comes from a segment that reaches further than the movement of one step.
        Step(s, 1);
        EXPECT_EQ(m_Ground.cast.size(), 1u);
        EXPECT_EQ(s.GetCollisionCache().GetSize(), 1u);
        // Next step: the second (not raycast, budget 0) falls through the cached plane.
        ParticleSystemParticles& ps = s.GetParticlesStore();
        ps.position[1] = Vector3f(0.0f, 0.1f, 0.0f);
        ps.velocity[1] = Vector3f(0.0f, -10.0f, 0.0f);
        // Moved well away from the ground, so only the second particle, which would go from 0.1 to
        // -0.1, can bounce.
        ps.position[0] = Vector3f(0.0f, 5.0f, 0.0f);
        s.GetState().nextRaycastIndex = 0;
        m_Ground.cast.clear();
        Step(s, 0);
        EXPECT_TRUE(m_Ground.cast.empty());
        EXPECT_GT(ps.velocity[1].y, 0.0f) << "the cached ground reflected it";
    }

    TEST_F(WorldCollisionTest, ALocalSpaceSystemCollidesAsIfInWorldSpace)
    {
        // The system sits 5 units up: its local y 0.1 is world y 5.1; the ground is at world 0.
        ParticleSystem& s = *MakeWorldSystem(0, true, Vector3f(0, 5, 0));
        // Local -4.9 is world 0.1, so the step crosses world 0, which is local -5; that is why the
        // height below is compared with -5.
        std::vector<ParticleRecord> particles = Falling(1, -4.9f, 10.0f);
        s.SetParticles(particles.data(), 1);
        s.GetState().playing = true;
        Step(s, 1);
        ParticleSystemParticles& ps = s.GetParticlesStore();
        ASSERT_EQ(ps.array_size(), 1u);
        EXPECT_NEAR(ps.velocity[0].y, 10.0f, 1e-4f);
        EXPECT_GE(ps.position[0].y, -5.0f);
        const dynamic_array<ParticleCollisionEvent>& events = ps.collisionEvents.buffers[ps.collisionEvents.currentBuffer];
        ASSERT_EQ(events.size(), 1u);
        EXPECT_NEAR(events[0].intersection.y, 0.0f, 1e-3f) << "events are in world space";
    }

    TEST_F(WorldCollisionTest, WithoutARaycastObjectNothingCollides)
    {
        // TearDown puts the earlier object back, so the null does not outlast this test.
        SetPhysXRaycast(nullptr);
        ParticleSystem& s = *MakeWorldSystem(0);
        std::vector<ParticleRecord> particles = Falling(1, 0.1f, 10.0f);
        s.SetParticles(particles.data(), 1);
        s.GetState().playing = true;
        Step(s, 1);
        EXPECT_LT(s.GetParticlesStore().velocity[0].y, 0.0f);
    }

    // Fifteen hits on one body in a frame are merged into one pair of messages, one to the
    // system's game object and one to the body's. Merging goes by body, so hits that alternate
    // between two colliders still make one pair. Messages for a body that is gone by EndUpdateAll
    // are dropped.
    TEST_F(WorldCollisionTest, OneMessagePairPerBodyAFrameAndNoneForPlanesOrDestroyedBodies)
    {
        struct Case
        {
            const char* name;
            bool twoColliders;
            bool planes;
            bool destroyBody;
            std::size_t pairs;
        };
        const Case cases[] = {
            { "fifteen particles on one collider", false, false, false, 1 },
            { "two colliders under one body", true, false, false, 1 },
            { "planes mode", false, true, false, 0 },
            { "body destroyed before the frame ends", false, false, true, 0 },
        };
        for (const Case& c : cases)
        {
            GameObject* ground = NewGameObjectWithTransform("Ground");
            GameObject* second = NewGameObjectWithTransform("Second collider");
            AddComponent(*ground, kListenerClassID);
            // Transform ids serve as physics ids here: each belongs to a component, which leads
            // back to its game object.
            m_Ground.body = ground->QueryComponent<Transform>()->GetInstanceID();
            m_Ground.colliders[0] = m_Ground.body;
            m_Ground.colliders[1] = c.twoColliders ? second->QueryComponent<Transform>()->GetInstanceID() : m_Ground.body;
            ParticleSystem& s = *MakeWorldSystem(0);
            AddComponent(s.GetGameObject(), kListenerClassID);
            if (c.planes)
            {
                s.GetCollisionModule().SetType(kCollisionPlanes);
                s.GetCollisionModule().SetPlane(0, PPtr<Transform>(ground->QueryComponent<Transform>()));
            }
            std::vector<ParticleRecord> particles = Falling(15, 0.1f, 10.0f);
            s.SetParticles(particles.data(), 15);
            s.GetState().playing = true;
            s.AddToList();
            Received().clear();
            // Frame would run both halves of the update at once; here time is advanced by hand so
            // that a case can act between them.
            m_Scene.Time().SetTime(m_Scene.Time().GetCurTime() + kDt);
            ParticleSystem::BeginUpdateAll();
            if (c.destroyBody)
            {
                // Jobs started by BeginUpdateAll may still be running, so they are finished before
                // an object is destroyed.
                ParticleSystem::SyncJobs();
                DestroyObjectWithChecks(ground, true);
                // Keeps the clean-up at the end of the loop from destroying the ground twice.
                ground = nullptr;
            }
            ParticleSystem::EndUpdateAll();
            // Every case bounced its particles; only world hits on a live body are reported.
            ASSERT_EQ(s.GetParticleCount(), 15) << c.name;
            // Shows that a case without messages did collide, so its zero is not for want of a
            // hit.
            EXPECT_GT(s.GetParticlesStore().velocity[0].y, 0.0f) << c.name;
            ASSERT_EQ(Received().size(), c.pairs * 2) << c.name;
            if (c.pairs == 1)
            {
                // The system's object hears first, then the body's; each message names the other
                // side.
                EXPECT_EQ(Received()[0].first, &s.GetGameObject()) << c.name;
                EXPECT_EQ(Received()[0].second, ground) << c.name;
                EXPECT_EQ(Received()[1].first, ground) << c.name;
                EXPECT_EQ(Received()[1].second, &s.GetGameObject()) << c.name;
            }
            // The scene's destructor destroys what is still listed, so the object leaves the list
            // before it is destroyed here.
            m_Scene.Forget(&s.GetGameObject());
            DestroyObjectWithChecks(&s.GetGameObject(), true);
            if (ground != nullptr)
                DestroyObjectWithChecks(ground, true);
            DestroyObjectWithChecks(second, true);
        }
    }

    // This collider works on a particle that has already moved: it goes back by velocity times
    // frame time to find the segment, then reflects what lies beyond the hit. At -0.1 with speed
    // 10 the segment starts at 0.1 and the hit comes at half the frame, which leaves 0.01 s for
    // the way up.
    TEST_F(WorldCollisionTest, TheOlderFamilysColliderBouncesKillsAndReportsEachHit)
    {
        struct Case
        {
            const char* name;
            bool local;
            // Two rows end in death: an energy loss of 20 exceeds the particle's energy of 10, and
            // a bounce of 0.5 leaves a speed of 5, below the minimum of 6.
            float bounce, energyLoss, minKillVelocity, speed;
            bool messages;
            // Expected: survives, vertical speed and height afterwards (emitter space), pairs.
            bool survives;
            // Height is the speed after the bounce times the remaining 0.01 s: 10 gives 0.1 and 5
            // gives 0.05. With the emitter at y = 1, world 0.1 is local -0.9.
            float vy, y;
            std::size_t pairs;
        };
        // A particle at -0.1 that fell at `speed` over the 0.02 s frame from 0.1: it hits at 0.
        const Case cases[] = {
            { "perfect bounce", false, 1.0f, 0.0f, 0.0f, 10.0f, false, true, 10.0f, 0.1f, 0 },
            { "half bounce", false, 0.5f, 0.0f, 0.0f, 10.0f, false, true, 5.0f, 0.05f, 0 },
            { "energy spent by the hit", false, 1.0f, 20.0f, 0.0f, 10.0f, false, false, 0, 0, 0 },
            { "too slow after the bounce", false, 0.5f, 0.0f, 6.0f, 10.0f, false, false, 0, 0, 0 },
            { "local space, emitter at y = 1", true, 1.0f, 0.0f, 0.0f, 10.0f, false, true, 10.0f, -0.9f, 0 },
            { "messages both ways", false, 1.0f, 0.0f, 0.0f, 10.0f, true, true, 10.0f, 0.1f, 1 },
        };
        for (const Case& c : cases)
        {
            GameObject* ground = NewGameObjectWithTransform("Ground");
            AddComponent(*ground, kListenerClassID);
            m_Ground.cast.clear();
            m_Ground.colliders[0] = m_Ground.colliders[1] = ground->QueryComponent<Transform>()->GetInstanceID();
            GameObject* owner = NewGameObjectWithTransform("Emitter");
            owner->QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, c.local ? 1.0f : 0.0f, 0.0f));
            AddComponent(*owner, kListenerClassID);
            auto* emitter = particletest::Attach<MeshParticleEmitter2>(*owner);
            auto* collider = particletest::Attach<WorldParticleCollider2>(*owner);
            // No new particles appear, so the count below shows only whether the falling one died.
            emitter->emit = false;
            emitter->useWorldSpace = !c.local;
            collider->bounceFactor = c.bounce;
            collider->collisionEnergyLoss = c.energyLoss;
            collider->minKillVelocity = c.minKillVelocity;
            collider->sendCollisionMessage = c.messages;
            Emitter2Particle p{};
            p.position = Vector3f(0.0f, c.local ? -1.1f : -0.1f, 0.0f);
            p.velocity = Vector3f(0.0f, -c.speed, 0.0f);
            p.energy = p.startEnergy = 10.0f;
            // A particle at rest is never cast.
            Emitter2Particle resting = p;
            resting.velocity = Vector3f(0.0f, 0.0f, 0.0f);
            emitter->GetParticles().push_back(p);
            emitter->GetParticles().push_back(resting);
            // Attach does not wake components, so the emitter is put on the update list by hand.
            emitter->AddToList();

            Received().clear();
            m_Scene.Time().SetTime(m_Scene.Time().GetCurTime() + kDt);
            ParticleEmitterUpdateAll();

            EXPECT_EQ(m_Ground.cast.size(), 1u) << c.name;
            dynamic_array<Emitter2Particle>& particles = emitter->GetParticles();
            // The resting particle stays in each case, which makes 2 with a survivor and 1
            // without.
            ASSERT_EQ(particles.size(), c.survives ? 2u : 1u) << c.name;
            if (c.survives)
            {
                EXPECT_NEAR(particles[0].velocity.y, c.vy, 1e-4f) << c.name;
                EXPECT_NEAR(particles[0].position.y, c.y, 1e-4f) << c.name;
                EXPECT_NEAR(particles[0].energy, 10.0f, 1e-6f) << c.name;
            }
            ASSERT_EQ(Received().size(), c.pairs * 2) << c.name;
            if (c.pairs == 1)
            {
                EXPECT_EQ(Received()[0].first, owner) << c.name;
                EXPECT_EQ(Received()[0].second, ground) << c.name;
                EXPECT_EQ(Received()[1].first, ground) << c.name;
                EXPECT_EQ(Received()[1].second, owner) << c.name;
            }
            // Both were made directly and not by the scene's Make, so the scene will not destroy
            // them.
            DestroyObjectWithChecks(owner, true);
            DestroyObjectWithChecks(ground, true);
        }
    }

    // Rebuilds each key from its parts, so a change to the cell rounding, the hashed bytes, the
    // seed or the direction code fails here.
    TEST(CollisionCellGrid, KeysHashTheCellWithTheSeedAndMixInTheDirection)
    {
        struct Case
        {
            Vector3f start;
            Vector3f direction;
            float cellSize;
            // Coordinates are divided and rounded down, so -0.1 / 0.5 gives -1 and not 0. Cells
            // are four times as tall as they are wide: 1.9 / (4 * 0.5) = 0.95 gives 0, and 8 / (4
            // * 1) gives 2.
            std::int32_t cell[3];
            // Twice the index of the longest axis, plus one when it points the negative way: (0,
            // -2, 1) is led by y, so 1 * 2 + 1 = 3. The direction need not have unit length.
            std::uint32_t code;
        };
        const Case cases[] = {
            { Vector3f(1.2f, 1.9f, -0.1f), Vector3f(1, 0, 0), 0.5f, { 2, 0, -1 }, 0 },
            { Vector3f(-3.0f, 8.0f, 2.6f), Vector3f(0, -2, 1), 1.0f, { -3, 2, 2 }, 3 },
            { Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0, 0, -1), 0.25f, { 0, 0, 0 }, 5 },
            // Ties favour x, then y.
            { Vector3f(0.1f, 0.1f, 0.1f), Vector3f(-1, 1, 1), 0.5f, { 0, 0, 0 }, 1 },
            { Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0, 1, 1), 0.5f, { 0, 0, 0 }, 2 },
            // Far beyond the integer range: clamped, not undefined.
            { Vector3f(1e30f, -1e30f, 0.0f), Vector3f(0, 0, 1), 0.5f, { 2147483647, -2147483647 - 1, 0 }, 4 },
        };
        const std::uint64_t seed = (std::uint64_t(0xDEADBEEFu) << 32) | 409413374u;
        for (const Case& c : cases)
        {
            // Twelve bytes are the three 32-bit cell indices. Codes run from 0 to 5, so the
            // exclusive or touches only the low three bits and gives one cell a different key for
            // each direction code.
            const std::uint64_t golden = HashBytes64(c.cell, 12, seed) ^ c.code;
            EXPECT_EQ(CollisionCellGrid::Key(c.start, c.direction, c.cellSize), golden);
            EXPECT_EQ(CollisionCellGrid::DirectionCode(c.direction), c.code);
        }
    }
} // namespace
