// The older emitter family made by code: the global list and its frame, continuous and one-shot
// emission with their caps, the shared start velocity, the animator's ageing, colour keys,
// forces and removal, and the autodestruct of a finished one-shot.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/XorShiftRandom.h"
#include "Tests/Runtime/Particles/ParticleTestScene.h"

namespace
{
    template<class T>
    Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<T>(label); }
    void RegisterMeshEmitter() { RegisterClass(ClassID(MeshParticleEmitter), ClassID(Component), "MeshParticleEmitter", int(sizeof(MeshParticleEmitter2)), &Create<MeshParticleEmitter2>, false); }
    void RegisterAnimator() { RegisterClass(ClassID(ParticleAnimator), ClassID(Component), "ParticleAnimator", int(sizeof(ParticleAnimator2)), &Create<ParticleAnimator2>, false); }
    void RegisterCollider() { RegisterClass(ClassID(WorldParticleCollider), ClassID(Component), "WorldParticleCollider", int(sizeof(WorldParticleCollider2)), &Create<WorldParticleCollider2>, false); }
}

// Only hands over the callbacks; each class is registered when the registry calls its function. It
// stands outside the unnamed namespaces so that other source files can call it.
void RegisterEmitter2TestClasses()
{
    RegisterClassCallbacks(ClassID(MeshParticleEmitter), &RegisterMeshEmitter, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(ParticleAnimator), &RegisterAnimator, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(WorldParticleCollider), &RegisterCollider, nullptr, nullptr, nullptr);
}

namespace
{
    // A mesh emitter whose particles start with a life, a size and a colour, and that records the
    // start velocity the base hands it. A hook may run from inside its update.
    class LivingEmitter : public MeshParticleEmitter2
    {
    public:
        explicit LivingEmitter(MemLabelId label) : MeshParticleEmitter2(label) {}
        // Seconds a new particle lives. The override below takes the life from here and does not
        // read maxEnergy, so a test that needs both has to set both.
        float life = 1.0f;
        // One entry per emitted batch, not per particle, so its size also tells how often the
        // emitter emitted.
        std::vector<Vector3f> startVelocities;
        std::function<void(LivingEmitter&)> onInit;

    protected:
        // The array must already hold the new slots, because they are indexed and not appended.
        // energy and startEnergy begin equal, and the animator then counts energy down towards
        // zero.
        void InitParticles(std::size_t first, std::size_t count, const Vector3f& velocity, const Quaternionf&) override
        {
            for (std::size_t i = first; i < first + count; ++i)
            {
                Emitter2Particle& p = GetParticles()[i];
                p.energy = p.startEnergy = life;
                p.size = 1.0f;
                p.velocity = velocity;
                p.color = ColorRGBA(255, 255, 255, 255);
            }
            startVelocities.push_back(velocity);
            // The hook comes last, when the batch is complete and recorded, so it may take the
            // emitter out of the list without leaving particles half set up.
            if (onInit)
                onInit(*this);
        }
    };

    using particletest::Attach;

    // Keeps the game objects of a test and drives time by hand: a test makes emitters with
    // MakeEmitter, sets their fields and then calls Frame for each step.
    class ParticleEmitter2Test : public ::testing::Test
    {
    protected:
        ParticleEmitter2Test()
        {
            // Fixed seeds make the draws of each test independent of the tests that ran before it.
            for (int i = 0; i < kParticleGlobalGeneratorCount; ++i)
                GetParticleGlobalGenerator(i).SetSeed(std::uint32_t(i + 2));
        }
        // This body runs before the members are destroyed, so the scene still exists while the
        // game objects go.
        ~ParticleEmitter2Test() override
        {
            for (GameObject* gameObject : m_Objects)
                if (gameObject != nullptr)
                    DestroyObjectWithChecks(gameObject, true);
        }

        // The emitter must be put in the global list explicitly, since Frame updates only what is
        // in it. Without an animator the particles do not age, which lets a test count emission
        // alone.
        LivingEmitter& MakeEmitter(bool withAnimator = true)
        {
            GameObject* gameObject = NewGameObjectWithTransform("Emitter");
            m_Objects.push_back(gameObject);
            LivingEmitter* emitter = Attach<LivingEmitter>(*gameObject);
            if (withAnimator)
                Attach<ParticleAnimator2>(*gameObject);
            emitter->AddToList();
            return *emitter;
        }
        static ParticleAnimator2& AnimatorOf(ParticleEmitter2& emitter)
        {
            return *static_cast<ParticleAnimator2*>(emitter.GetGameObject().QueryComponentExactClassID(ClassID(ParticleAnimator)));
        }
        // The clock gets the absolute time, kept as a double, and must be set before the update so
        // that the emitters see this frame's delta.
        void Frame(float dt)
        {
            m_Now += dt;
            m_Scene.Time().SetTime(m_Now);
            ParticleEmitterUpdateAll();
        }

        ParticleTestScene m_Scene;
        std::vector<GameObject*> m_Objects;
        double m_Now = 0.0;
    };

    TEST_F(ParticleEmitter2Test, TheFrameSkipsTinyDeltasAndAnEmitterMayLeaveTheListInItsUpdate)
    {
        LivingEmitter& first = MakeEmitter();
        LivingEmitter& second = MakeEmitter();
        // Equal minimum and maximum take the randomness out of the rate: 100 per second over 0.1 s
        // is 10 particles.
        for (LivingEmitter* e : { &first, &second })
            e->minEmission = e->maxEmission = 100.0f;
        // The first leaves the list while it emits; the second is still reached this frame.
        first.onInit = [](LivingEmitter& self) { self.RemoveFromList(); };

        Frame(0.00005f);
        EXPECT_EQ(first.GetParticles().size(), 0u);
        EXPECT_EQ(second.GetParticles().size(), 0u);

        Frame(0.1f);
        EXPECT_FALSE(first.IsInList());
        EXPECT_EQ(first.GetParticles().size(), 10u);
        EXPECT_EQ(second.GetParticles().size(), 10u);
        Frame(0.1f);
        EXPECT_EQ(first.GetParticles().size(), 10u) << "out of the list, no longer updated";
        EXPECT_EQ(second.GetParticles().size(), 20u) << "10 more; none has lived its second yet";

        // A disabled emitter or an inactive game object is skipped for the frame.
        second.enabled = false;
        Frame(0.1f);
        EXPECT_EQ(second.GetParticles().size(), 20u);
        // Enabled again first, so that the next check depends on the inactive game object alone.
        second.enabled = true;
        second.GetGameObject().SetActiveRecursively(false);
        Frame(0.1f);
        EXPECT_EQ(second.GetParticles().size(), 20u);
    }

    TEST_F(ParticleEmitter2Test, ContinuousEmissionCarriesItsRemainderAndHoldsAtMost16250Particles)
    {
        LivingEmitter& slow = MakeEmitter(false);
        slow.minEmission = slow.maxEmission = 15.0f;
        Frame(0.1f);
        EXPECT_EQ(slow.GetParticles().size(), 1u) << "1.5 particles: one now, half carried";
        Frame(0.1f);
        EXPECT_EQ(slow.GetParticles().size(), 3u);

        LivingEmitter& flood = MakeEmitter(true);
        // 2000 a frame for 2 s would add up to 40000 live particles. The cap of 16250 is reached
        // in the ninth frame, and 40 frames also cover the time after the first deaths, when room
        // is refilled.
        flood.minEmission = flood.maxEmission = 20000.0f;
        flood.maxEnergy = 2.0f;
        flood.life = 2.0f;
        std::size_t most = 0;
        for (int i = 0; i < 40; ++i)
        {
            Frame(0.1f);
            most = std::max(most, flood.GetParticles().size());
        }
        EXPECT_EQ(most, std::size_t(ParticleEmitter2::kMaxParticles));
        EXPECT_LE(flood.GetParticles().capacity(), std::size_t(ParticleEmitter2::kMaxParticles) + 1);

        // Hostile settings emit nothing rather than reserving without bound.
        LivingEmitter& hostile = MakeEmitter(false);
        hostile.minEmission = hostile.maxEmission = std::nanf("");
        hostile.maxEnergy = INFINITY;
        Frame(0.1f);
        EXPECT_EQ(hostile.GetParticles().size(), 0u);
    }

    TEST_F(ParticleEmitter2Test, AOneShotEmitsItsBurstOnceAndAgainOnlyAfterEveryParticleDied)
    {
        LivingEmitter& burst = MakeEmitter();
        burst.oneShot = true;
        burst.minEmission = burst.maxEmission = 10.0f;
        // Not a multiple of the 0.1 s frame, so rounding cannot shift the frame in which the
        // particles die.
        burst.life = 0.45f;
        std::vector<std::size_t> counts;
        for (int i = 0; i < 7; ++i)
        {
            Frame(0.1f);
            counts.push_back(burst.GetParticles().size());
        }
        // Emitted and aged 0.1 s each frame: 0.35, 0.25, 0.15, 0.05, dead; then a new burst.
        EXPECT_EQ(counts, (std::vector<std::size_t>{ 10, 10, 10, 10, 0, 10, 10 }));
        EXPECT_EQ(burst.startVelocities.size(), 2u);
    }

    TEST_F(ParticleEmitter2Test, NewParticlesShareOneVelocityFromTheSettingsAndTheEmittersMotion)
    {
        LivingEmitter& world = MakeEmitter(false);
        world.minEmission = world.maxEmission = 10.0f;
        world.localVelocity = Vector3f(1.0f, 0.0f, 0.0f);
        world.worldVelocity = Vector3f(0.0f, 2.0f, 0.0f);
        world.emitterVelocityScale = 0.5f;
        Transform& transform = *world.GetGameObject().QueryComponent<Transform>();
        // A quarter turn about y takes local +x to world -z.
        transform.SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.5707963f));
        Frame(0.5f);
        // One unit in 0.5 s is a speed of 2, which the scale of 0.5 turns into 1 along x. The
        // emitter had not moved before the first batch, so the x expected there is 0.
        transform.SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
        Frame(0.5f);
        ASSERT_EQ(world.startVelocities.size(), 2u);
        const Vector3f expected[2] = { Vector3f(0.0f, 2.0f, -1.0f), Vector3f(1.0f, 2.0f, -1.0f) };
        for (int i = 0; i < 2; ++i)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(world.startVelocities[std::size_t(i)][axis], expected[i][axis], 1e-5f) << i << " " << axis;

        // In local space the world velocity is turned into the emitter's frame and motion is ignored.
        LivingEmitter& local = MakeEmitter(false);
        local.useWorldSpace = false;
        local.minEmission = local.maxEmission = 10.0f;
        // The inverse of the quarter turn takes world -z to local +x, hence the 1 expected below.
        local.worldVelocity = Vector3f(0.0f, 0.0f, -1.0f);
        local.GetGameObject().QueryComponent<Transform>()->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.5707963f));
        Frame(0.5f);
        ASSERT_FALSE(local.startVelocities.empty());
        EXPECT_NEAR(local.startVelocities.back().x, 1.0f, 1e-5f);
        EXPECT_NEAR(local.startVelocities.back().z, 0.0f, 1e-5f);
    }

    TEST_F(ParticleEmitter2Test, TheAnimatorAgesColoursPushesAndRemovesParticles)
    {
        LivingEmitter& emitter = MakeEmitter();
        emitter.emit = false;
        ParticleAnimator2& animator = AnimatorOf(emitter);
        // Red rises by 10 per key, so the colour tells how far life has gone: 0.25 s of a 1 s life
        // over four spans lands exactly on the second key, 20.
        const ColorRGBA keys[5] = { ColorRGBA(10, 0, 0, 255), ColorRGBA(20, 0, 0, 255), ColorRGBA(30, 0, 0, 255),
                                    ColorRGBA(40, 0, 0, 255), ColorRGBA(50, 0, 0, 255) };
        for (int i = 0; i < 5; ++i)
            animator.colorKeys[i] = keys[i];
        animator.damping = 0.25f;
        animator.force = Vector3f(0.0f, -1.0f, 0.0f);
        // Size is multiplied by 1 + 3 for each second, so 0.75 s give 4^0.75, about 2.83.
        animator.sizeGrow = 3.0f;

        dynamic_array<Emitter2Particle>& particles = emitter.GetParticles();
        particles.resize_initialized(2, Emitter2Particle{});
        particles[0].energy = particles[0].startEnergy = 1.0f;
        particles[0].velocity = Vector3f(4.0f, 0.0f, 0.0f);
        particles[0].size = 1.0f;
        particles[0].angularVelocity = 2.0f;
        // The second dies in the first frame.
        particles[1].energy = particles[1].startEnergy = 0.2f;

        struct Row { std::uint8_t red; };
        const Row rows[] = { { 20 }, { 30 }, { 40 } };
        float expectedSpeed = 4.0f;
        float expectedY = 0.0f, fallSpeed = 0.0f;
        for (const Row& row : rows)
        {
            Frame(0.25f);
            ASSERT_EQ(particles.size(), 1u);
            const Emitter2Particle& p = particles[0];
            EXPECT_EQ(p.color.r, row.red) << "energy " << p.energy;
            // Damping keeps 0.25 of the velocity per second, about 0.707 per frame. The order
            // matters: the old velocity is damped, the force is added undamped, and the position
            // moves with the new velocity. Fall speed goes 0, -0.25, -0.427, and y reaches -0.0625
            // and then -0.169.
            expectedSpeed *= std::pow(0.25f, 0.25f);
            fallSpeed = fallSpeed * std::pow(0.25f, 0.25f) - 0.25f;
            expectedY += fallSpeed * 0.25f;
            EXPECT_NEAR(p.velocity.x, expectedSpeed, 1e-4f);
            EXPECT_NEAR(p.velocity.y, fallSpeed, 1e-4f);
            EXPECT_NEAR(p.position.y, expectedY, 1e-4f);
        }
        EXPECT_NEAR(particles[0].size, std::pow(4.0f, 0.75f), 1e-4f);
        EXPECT_NEAR(particles[0].rotation, 1.5f, 1e-5f);
        EXPECT_NEAR(emitter.GetFrameRecord().bounds.GetMax().y, expectedY, 1e-4f);
        Frame(0.25f);
        EXPECT_TRUE(particles.empty()) << "dead at energy 0";

        // Removing moves the last particle into the slot, and it is aged in the same pass.
        particles.resize_initialized(3, Emitter2Particle{});
        // Slot 0 dies and takes in slot 2, which dies as well and makes way for slot 1, which ages
        // from 5 to 4.75. A pass that stepped on after a removal would leave the moved particle
        // unaged.
        const float lives[3] = { 0.1f, 5.0f, 0.1f };
        for (int i = 0; i < 3; ++i)
            particles[std::size_t(i)].energy = particles[std::size_t(i)].startEnergy = lives[i];
        // The start energies serve here as labels that tell which particle survived.
        particles[2].startEnergy = 7.0f;
        particles[1].startEnergy = 9.0f;
        Frame(0.25f);
        ASSERT_EQ(particles.size(), 1u);
        EXPECT_EQ(particles[0].startEnergy, 9.0f);
        EXPECT_NEAR(particles[0].energy, 4.75f, 1e-5f);
    }

    TEST_F(ParticleEmitter2Test, AnArmedOneShotDestroysItsGameObjectOnceItsParticlesAreGone)
    {
        DelayedCallManager* delayed = ProduceObject<DelayedCallManager>(kMemManager);
        // The manager is in the context before the first frame and its Update runs after each one,
        // so the deferred destruction of the game object is carried out inside the loop.
        SetManagerInContext(ManagerContext::kDelayedCallManager, delayed);

        LivingEmitter& burst = MakeEmitter();
        burst.oneShot = true;
        burst.minEmission = burst.maxEmission = 5.0f;
        burst.life = 0.3f;
        AnimatorOf(burst).autodestruct = 1;
        // Taken now because neither the emitter nor its game object may be touched once the loop
        // has destroyed them; the ID can still be looked up.
        const SInt32 id = burst.GetGameObject().GetInstanceID();
        for (int i = 0; i < 3; ++i)
        {
            Frame(0.2f);
            delayed->Update(DelayedCallManager::kRunDynamicFrameRate);
        }
        // Emitted once (fired), dead by the second frame, and no second burst: the object went.
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
        // The pointer in the list is dangling now, and the fixture's destructor would destroy the
        // object a second time.
        m_Objects.clear();

        // Not armed: the burst comes again and the object stays.
        LivingEmitter& again = MakeEmitter();
        again.oneShot = true;
        again.minEmission = again.maxEmission = 5.0f;
        again.life = 0.3f;
        for (int i = 0; i < 3; ++i)
        {
            Frame(0.2f);
            delayed->Update(DelayedCallManager::kRunDynamicFrameRate);
        }
        EXPECT_EQ(again.startVelocities.size(), 2u);
        EXPECT_NE(Object::IDToPointer(again.GetGameObject().GetInstanceID()), nullptr);

        // Taken out of the context before it is destroyed, so nothing can reach it through a stale
        // pointer.
        SetManagerInContext(ManagerContext::kDelayedCallManager, nullptr);
        DestroySingleObject(delayed);
    }
}
