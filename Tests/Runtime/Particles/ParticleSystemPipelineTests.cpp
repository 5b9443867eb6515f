/*
 * Runs whole particle systems through a test scene and checks what can be seen afterwards: counts,
 * times, bounds, positions and whether a system is still listed. A typical test configures a
 * system in the callback given to Make, may call Emit, advances the scene by frames and then reads
 * the state back. Other tests call Simulate, the visibility calls or the begin and end of the
 * update directly, and the shape tests drive a ShapeModule without a scene. The determinism tests
 * compare byte snapshots of separate runs, so they hold only if seeds, setup and frame lengths are
 * the same in each run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Particles/ParticleTestScene.h"

namespace
{
    using namespace particletest;
    const float kPipelineFrame = 1.0f / 60.0f;


    // The slack widens the box on both sides, so that rounding in a position or a bound does not
    // count as a particle outside.
    bool Contains(const AABB& box, const Vector3f& p, float slack = 1e-3f)
    {
        const Vector3f lo = box.GetMin(), hi = box.GetMax();
        for (int k = 0; k < 3; ++k)
            if (p[k] < lo[k] - slack || p[k] > hi[k] + slack)
                return false;
        return true;
    }

    TEST(ParticleEmission, RateTenWithLifetimeOneSettlesAtTen)
    {
        ParticleTestScene scene;
        ParticleSystem* s = scene.Make([](ParticleSystem& p) {
            p.GetEmissionModule().GetRate().SetScalar(10.0f);
            p.GetShapeModule().SetEnabled(false);
        });
        // 180 frames are 3 s, well past the first deaths, so births and deaths balance at 10 per
        // second times 1 s of life. The lifetime is the system's default; the setup does not set
        // it. The tolerance of 1 allows for where the last frame falls between two births.
        scene.Frames(180, kPipelineFrame);
        EXPECT_NEAR(s->GetParticleCount(), 10, 1);
        s->Stop();
        // 70 frames are about 1.17 s, longer than the 1 s a particle born just before Stop can
        // still live.
        scene.Frames(70, kPipelineFrame);
        EXPECT_EQ(s->GetParticleCount(), 0) << "stopped: the particles drain";
        EXPECT_FALSE(s->IsListed()) << "and the system leaves the list";
        EXPECT_FALSE(s->IsPlaying());
    }

    TEST(ParticleEmission, CountsAreBoundedWhateverTheRateOrRequest)
    {
        struct Case
        {
            const char* what;
            float rate;
            int emit;
            int capacity;
            int expected;
        } cases[] = {
            {"a burst of 25 into room for 10", 0.0f, 25, 10, 10},
            {"a rate of 1e30", 1e30f, 0, 50, 50},
            {"a NaN rate", std::numeric_limits<float>::quiet_NaN(), 0, 50, 0},
            {"Emit(int max)", 0.0f, INT_MAX, 64, 64},
            {"Emit(-3)", 0.0f, -3, 64, 0},
        };
        for (const Case& c : cases)
        {
            ParticleTestScene scene;
            ParticleSystem* s = scene.Make([&](ParticleSystem& p) {
                // Quiet runs first so that the capacity, lifetime and rate set after it are the
                // ones that stand.
                Quiet(p);
                p.GetInitialModule().SetMaxNumParticles(c.capacity);
                // A lifetime of 100 s means nothing dies within the two frames, so the final count
                // is exactly the number of particles let in.
                p.GetInitialModule().GetLifeTimeCurve().SetScalar(100.0f);
                p.GetEmissionModule().GetRate().SetScalar(c.rate);
            });
            s->Emit(c.emit);
            scene.Frames(2, kPipelineFrame);
            EXPECT_EQ(s->GetParticleCount(), c.expected) << c.what;
        }
    }

    TEST(ParticleEmission, EmitOnAStoppedSystemAgesAndDiesWithoutRate)
    {
        ParticleTestScene scene;
        ParticleSystem* s = scene.Make([](ParticleSystem& p) {
            p.GetShapeModule().SetEnabled(false);
            p.GetEmissionModule().GetRate().SetScalar(100.0f);
            // With playOnAwake off the system is not started by the scene, so Emit alone is what
            // brings it to life.
            p.GetReadOnlyState().playOnAwake = false;
        });
        s->Emit(5);
        EXPECT_EQ(s->GetParticleCount(), 5);
        // Half a second at a rate of 100 would add about 50 particles, so a count still at 5
        // proves the rate is ignored. The 40 frames that follow bring the total to about 1.17 s,
        // past the default lifetime.
        scene.Frames(30, kPipelineFrame);
        EXPECT_EQ(s->GetParticleCount(), 5) << "Emit does not start emission by rate";
        scene.Frames(40, kPipelineFrame);
        EXPECT_EQ(s->GetParticleCount(), 0);
        EXPECT_FALSE(s->IsListed());
    }

    // A particle lives while its remaining lifetime is not below 0: a lifetime of four whole steps
    // (each one sub-step, exact in binary) leaves it at exactly 0 and alive; the fifth kills it.
    TEST(ParticlePipeline, AParticleAtExactlyZeroLifetimeLivesOneMoreStep)
    {
        // A power of two keeps each subtraction exact, which is why the lifetimes can be compared
        // with EXPECT_EQ instead of a tolerance.
        const float step = 1.0f / 64.0f;
        ParticleTestScene scene;
        ParticleSystem* s = scene.Make([&](ParticleSystem& p) {
            Quiet(p);
            p.GetInitialModule().GetLifeTimeCurve().SetScalar(4.0f * step);
        });
        s->Emit(1);
        ASSERT_EQ(s->GetParticleCount(), 1);
        ASSERT_EQ(s->GetParticlesStore().lifetime[0], 4.0f * step);
        for (int i = 1; i <= 4; ++i)
        {
            scene.Frame(step);
            ASSERT_EQ(s->GetParticleCount(), 1) << "after step " << i;
            // The expected values run 3/64, 2/64, 1/64 and 0. The last one is the point of the
            // test: a kill test written as "not above 0" would lose the particle here.
            EXPECT_EQ(s->GetParticlesStore().lifetime[0], float(4 - i) * step);
        }
        scene.Frame(step);
        EXPECT_EQ(s->GetParticleCount(), 0) << "below 0 after the fifth step";
    }

    TEST(ParticlePipeline, SubStepsFollowTheFrameLength)
    {
        // One particle at rest under gravity: Euler sub-steps of h over T put it at
        // g·T²·(N + 1)/(2N), which tells the number of sub-steps N.
        struct Case
        {
            float frame;
            int steps;
        } cases[] = {{0.1f, 4}, {0.03f, 1}, {0.05f, 2}};
        for (const Case& c : cases)
        {
            ParticleTestScene scene;
            scene.SetGravity(Vector3f(0, -10.0f, 0));
            ParticleSystem* s = scene.Make([](ParticleSystem& p) {
                Quiet(p);
                p.GetInitialModule().GetSpeedCurve().SetScalar(0.0f);
                p.GetInitialModule().SetGravityModifier(1.0f);
            });
            s->Emit(1);
            scene.Frame(c.frame);
            // For 0.1 s in four steps this gives -10 · 0.01 · 5/8 = -0.0625, while three steps
            // would give about -0.0667, so the tolerance separates them easily. N + 1 also fixes
            // the order inside a step: velocity changes before position, as moving first would
            // give N - 1.
            const float expected = -10.0f * c.frame * c.frame * float(c.steps + 1) / float(2 * c.steps);
            EXPECT_NEAR(s->GetParticlesStore().position[0].y, expected, 1e-5f) << c.frame;
        }
    }

    TEST(ParticlePipeline, StartDelayIsPaidBeforeAnyStep)
    {
        ParticleTestScene scene;
        ParticleSystem* s = scene.Make([](ParticleSystem& p) {
            Quiet(p);
            p.GetReadOnlyState().startDelay = 0.5f;
        });
        scene.Frame(0.2f);
        scene.Frame(0.2f);
        // Two frames pay 0.4 s of the 0.5 s delay, so system time has not started yet.
        EXPECT_EQ(s->GetState().t, 0.0f);
        scene.Frame(0.2f);
        // The third frame pays the last 0.1 s of the delay and has 0.1 s left. The sub-step length
        // still comes from the whole frame, 0.2/7 or about 0.0286 s, so three steps fit, about
        // 0.0857 s, and about 0.0143 s is carried over in accumulatedDt.
        EXPECT_NEAR(s->GetState().t, 3.0f * 0.2f / 7.0f, 1e-6f) << "three sub-steps of 0.2/7";
        EXPECT_NEAR(s->GetState().accumulatedDt, 0.1f - 3.0f * 0.2f / 7.0f, 1e-6f) << "the remainder waits";
    }

    TEST(ParticlePipeline, LoopWrapSubtractsOnceAndNonLoopingStops)
    {
        ParticleTestScene scene;
        ParticleSystem* looping = scene.Make([](ParticleSystem& p) {
            Quiet(p);
            p.GetReadOnlyState().lengthInSec = 1.0f;
        });
        ParticleSystem* once = scene.Make([](ParticleSystem& p) {
            Quiet(p);
            p.GetReadOnlyState().lengthInSec = 1.0f;
            p.GetReadOnlyState().looping = false;
        });
        once->Emit(1);
        // Five frames are 1.25 s against a length of 1 s. The looping system wraps once and keeps
        // the 0.25 s beyond the end; the other one is held at exactly 1.0 and marked to restart.
        scene.Frames(5, 0.25f);
        EXPECT_EQ(looping->GetState().numLoops, 1);
        EXPECT_NEAR(looping->GetState().t, 0.25f, 1e-5f);
        EXPECT_TRUE(once->GetState().stopEmitting);
        EXPECT_TRUE(once->GetState().needRestart);
        EXPECT_EQ(once->GetState().t, 1.0f);
        // By now 2.25 s have passed. The end of the length only stops emission; the system leaves
        // the list once it has no particles left either.
        scene.Frames(4, 0.25f);
        EXPECT_FALSE(once->IsListed()) << "its last particle died";
    }

    TEST(ParticlePipeline, AFrameUnderATenThousandthTouchesNothing)
    {
        ParticleTestScene scene;
        ParticleSystem* s = scene.Make([](ParticleSystem& p) { p.GetEmissionModule().GetRate().SetScalar(30.0f); });
        // Ten frames at 30 per second give about five particles, so the comparison below is made
        // on real data and not on an empty store.
        scene.Frames(10, kPipelineFrame);
        const std::vector<std::uint8_t> before = Snapshot(*s);
        const AABB bounds = s->GetBounds();
        const float t = s->GetState().t;
        scene.Frame(0.00005f);
        EXPECT_EQ(Snapshot(*s), before);
        EXPECT_EQ(s->GetState().t, t);
        EXPECT_EQ(s->GetBounds().GetExtent().x, bounds.GetExtent().x);
    }

    TEST(ParticlePipeline, LowQualityWorldCollisionTakesPartOneFrameInFive)
    {
        ParticleTestScene scene;
        ParticleSystem* s = scene.Make([](ParticleSystem& p) {
            p.GetCollisionModule().SetEnabled(true);
            p.GetCollisionModule().SetType(kCollisionWorld);
            p.GetCollisionModule().SetQuality(2);
            p.GetEmissionModule().GetRate().SetScalar(100.0f);
        });
        // Particles are built up first, about five at 100 per second, so the frames counted below
        // have something to cast rays for.
        scene.Frames(3, kPipelineFrame);
        std::vector<int> budgets;
        // Ten frames cover two full rounds of five, so the total is 2 whichever frame of the round
        // the loop happens to start on.
        for (int i = 0; i < 10; ++i)
        {
            scene.Frame(kPipelineFrame);
            budgets.push_back(s->GetRaycastBudget() > 0 ? 1 : 0);
        }
        int taking = 0;
        for (int b : budgets)
            taking += b;
        EXPECT_EQ(taking, 2) << "ten frames, two of them with raycasts";
    }

    TEST(ParticlePipeline, TheRaycastBudgetIsSharedInTwoPasses)
    {
        ParticleTestScene scene;
        QualitySettings* quality = NewObjectWithLabel<QualitySettings>(kMemDefault);
        AllocateAndRegisterInstanceID(quality);
        quality->Reset();
        // The budget is written into the current quality level before the manager is put in the
        // context and before any frame runs, so the one frame below already shares out 100 rays.
        quality->m_QualitySettings[std::size_t(quality->GetCurrentIndex())].particleRaycastBudget = 100;
        SetManagerInContext(ManagerContext::kQualitySettings, quality);
        ParticleSystem* systems[3];
        const int sizes[3] = {10, 50, 200};
        for (int i = 0; i < 3; ++i)
        {
            systems[i] = scene.Make([](ParticleSystem& p) {
                Quiet(p);
                p.GetInitialModule().GetLifeTimeCurve().SetScalar(100.0f);
                p.GetCollisionModule().SetEnabled(true);
                p.GetCollisionModule().SetType(kCollisionWorld);
                p.GetCollisionModule().SetQuality(1);
            });
            systems[i]->Emit(sizes[i]);
        }
        scene.Frame(kPipelineFrame);
        // An even third would be 33 rays, too many for 10 particles and too few for 50. What the
        // small system leaves is passed on, so the first two get one ray per particle and the last
        // gets 100 - 10 - 50 = 40 for its 200.
        EXPECT_EQ(systems[0]->GetRaycastBudget(), 10);
        EXPECT_EQ(systems[1]->GetRaycastBudget(), 50);
        EXPECT_EQ(systems[2]->GetRaycastBudget(), 40);
        // The context is cleared before the object is destroyed, so it does not keep pointing at a
        // dead manager.
        SetManagerInContext(ManagerContext::kQualitySettings, nullptr);
        DestroySingleObject(quality);
    }

    TEST(ParticlePipeline, HugeSpeedIsBoundedAndWarnsOnce)
    {
        ParticleTestScene scene;
        ParticleSystem* s = scene.Make([](ParticleSystem& p) {
            // At this speed a frame of 1/3 s stands for about 333,000 s of simulated time, which
            // would be over ten million sub-steps of 0.03 s if the number were not limited.
            p.GetReadOnlyState().speed = 1e6f;
            p.GetEmissionModule().GetRate().SetScalar(10.0f);
        });
        // The capture starts after the system is made, so it sees the three frames alone. All
        // three are over the limit, yet one warning is expected, so the system must remember that
        // it has warned.
        LogCapture log;
        scene.Frames(3, 1.0f / 3.0f);
        EXPECT_EQ(log.CountContaining("more simulation steps"), 1u);
        EXPECT_LE(s->GetParticleCount(), s->GetInitialModule().GetMaxNumParticles());
    }

    TEST(ParticleDeterminism, SeedSevenGivesIdenticalArrays)
    {
        std::vector<std::uint8_t> runs[2];
        for (auto& run : runs)
        {
            ParticleTestScene scene;
            scene.SetGravity(Vector3f(0, -9.81f, 0));
            ParticleSystem* s = scene.Make([](ParticleSystem& p) {
                p.GetReadOnlyState().randomSeed = 7;
                p.GetEmissionModule().GetRate().SetScalar(40.0f);
                // The start speed is now drawn between two values, so the random sequence reaches
                // the velocities and positions and not just the stored seeds.
                p.GetInitialModule().GetSpeedCurve().SetMinMaxState(kMinMaxTwoScalars);
                p.GetInitialModule().SetGravityModifier(0.3f);
            });
            scene.Frames(90, kPipelineFrame);
            run = Snapshot(*s);
        }
        // Two empty snapshots would also be equal; this makes sure that there was something to
        // compare.
        ASSERT_FALSE(runs[0].empty());
        EXPECT_EQ(runs[0], runs[1]);
    }

    // A burst system whose dying particles feed a death sub-emitter, and a second system with a
    // birth sub-emitter: 300 frames.
    struct SubEmitterScene
    {
        // The snapshots of the five systems are appended one after another, so two runs are equal
        // only if every system matches byte for byte, in the same particle order.
        std::vector<std::uint8_t> arrays;
        std::vector<float> bounds;
        int childCount = 0;

        void Run(JobScheduler* scheduler)
        {
            ParticleTestScene scene;
            // The scheduler is put in place before any system exists, so each update of this scene
            // goes through it.
            ParticleSystem::SetJobSchedulerOverride(scheduler);
            scene.SetGravity(Vector3f(0, -9.81f, 0));
            // The sub-emitters are made before the parents because the parents' setup callback
            // stores pointers to them in its slots.
            ParticleSystem* child = scene.Make([](ParticleSystem& p) {
                Quiet(p);
                p.GetEmissionModule().SetBurst(0, 0.0f, 3);
                p.GetEmissionModule().SetBurstCount(1);
                p.GetReadOnlyState().moveWithTransform = false;
            });
            ParticleSystem* trail = scene.Make([](ParticleSystem& p) {
                Quiet(p);
                p.GetEmissionModule().GetRate().SetScalar(20.0f);
                p.GetInitialModule().GetLifeTimeCurve().SetScalar(0.5f);
            });
            ParticleSystem* parents[3];
            // All three parents feed the same child and the same trail. The order in which their
            // births and deaths are applied therefore shows in the children's arrays and must not
            // depend on which worker finishes first.
            for (int i = 0; i < 3; ++i)
                parents[i] = scene.Make(
                    [&](ParticleSystem& p) {
                        // Seeds 11, 12 and 13 keep the parents from repeating one another's
                        // particles.
                        p.GetReadOnlyState().randomSeed = 11 + std::uint32_t(i);
                        p.GetEmissionModule().GetRate().SetScalar(15.0f);
                        p.GetInitialModule().GetLifeTimeCurve().SetScalar(0.7f);
                        p.GetInitialModule().SetGravityModifier(1.0f);
                        p.GetSubModule().SetEnabled(true);
                        p.GetSubModule().SetSlot(kSubEmitterDeath, 0, child);
                        p.GetSubModule().SetSlot(kSubEmitterBirth, 1, trail);
                    },
                    Vector3f(float(i), 0, 0));
            for (int frame = 0; frame < 300; ++frame)
                scene.Frame(kPipelineFrame);
            for (ParticleSystem* s : {parents[0], parents[1], parents[2], child, trail})
            {
                const std::vector<std::uint8_t> bytes = Snapshot(*s);
                arrays.insert(arrays.end(), bytes.begin(), bytes.end());
                const AABB box = s->GetBounds();
                for (int k = 0; k < 3; ++k)
                {
                    bounds.push_back(box.GetMin()[k]);
                    bounds.push_back(box.GetMax()[k]);
                }
            }
            childCount = child->GetParticleCount() + trail->GetParticleCount();
        }
    };

    TEST(ParticleDeterminism, SubEmitterSceneIsTheSameWithAndWithoutWorkers)
    {
        // The schedulers are declared in the test, outside Run, so they outlive the scenes that
        // use them. The first has no worker threads and serves as the reference.
        JobScheduler inlineScheduler(0, JobScheduler::kGlobalGroupCount);
        JobScheduler workers(3, JobScheduler::kGlobalGroupCount);
        SubEmitterScene alone, threaded;
        alone.Run(&inlineScheduler);
        threaded.Run(&workers);
        // Without this the test could pass with sub-emitters that never emitted anything.
        EXPECT_GT(alone.childCount, 0);
        EXPECT_EQ(alone.arrays, threaded.arrays);
        // The floats are compared exactly: the result must not depend on how the work was split,
        // not even by rounding.
        EXPECT_EQ(alone.bounds, threaded.bounds);
    }

    TEST(ParticleDeterminism, AGroupThatCannotBeReservedUpdatesInline)
    {
        JobScheduler workers(2, JobScheduler::kGlobalGroupCount);
        std::vector<std::uint8_t> runs[2];
        for (int held = 0; held < 2; ++held)
        {
            ParticleTestScene scene;
            ParticleSystem::SetJobSchedulerOverride(&workers);
            std::vector<int> taken;
            // In the second round every global group is taken before the frames run, so the update
            // cannot reserve one and has to do its work without it. The first round leaves them
            // free and gives the reference.
            if (held)
                for (int g = 0; g < JobScheduler::kGlobalGroupCount; ++g)
                    taken.push_back(workers.BeginGroup(1));
            ParticleSystem* s = scene.Make([](ParticleSystem& p) { p.GetEmissionModule().GetRate().SetScalar(25.0f); });
            {
                // The capture spans just the frames. Nothing is asserted on it, so messages logged
                // while the groups are held do not decide the test.
                LogCapture log;
                scene.Frames(60, kPipelineFrame);
            }
            // The groups are held through all 60 frames and given back here, before the scheduler
            // goes out of scope at the end of the test.
            for (int group : taken)
                workers.WaitForGroup(group);
            runs[held] = Snapshot(*s);
        }
        ASSERT_FALSE(runs[0].empty());
        EXPECT_EQ(runs[0], runs[1]);
    }

    TEST(ParticleSubEmitters, DeathBurstOfTenGivesTenPerDeathAfterTheJobAndAged)
    {
        ParticleTestScene scene;
        ParticleSystem* child = scene.Make([](ParticleSystem& p) {
            Quiet(p);
            p.GetEmissionModule().SetBurst(0, 0.0f, 10);
            p.GetEmissionModule().SetBurstCount(1);
            // Five seconds outlast the whole test, so no child dies and the count is exactly what
            // the bursts produced.
            p.GetInitialModule().GetLifeTimeCurve().SetScalar(5.0f);
        });
        ParticleSystem* parent = scene.Make([&](ParticleSystem& p) {
            Quiet(p);
            // 0.05 s is slightly longer than the first frame of 0.04 s, so the three particles
            // survive it with 0.01 s left and the child is still empty after it.
            p.GetInitialModule().GetLifeTimeCurve().SetScalar(0.05f);
            p.GetSubModule().SetEnabled(true);
            p.GetSubModule().SetSlot(kSubEmitterDeath, 0, child);
        });
        parent->Emit(3);
        scene.Frame(0.04f);
        EXPECT_EQ(child->GetParticleCount(), 0);
        // The particles die in the first sub-step of this frame; their children appear after the
        // job and have aged by the rest of the frame.
        ParticleSystem::BeginUpdateAll();
        scene.Time().SetTime(scene.Time().GetCurTime());
        EXPECT_EQ(child->GetParticleCount(), 0) << "nothing is emitted into another system during the jobs";
        ParticleSystem::EndUpdateAll();
        scene.Frame(0.09f);
        // Three deaths with a burst of 10 each.
        EXPECT_EQ(child->GetParticleCount(), 30);
        // startLifetime minus lifetime is a particle's age. Starting from a huge value, the loop
        // finds the smallest age, so a result above 0 means that every child has aged.
        float youngest = 1e9f;
        for (std::size_t i = 0; i < child->GetParticlesStore().array_size(); ++i)
            youngest = std::min(youngest, child->GetParticlesStore().startLifetime[i] - child->GetParticlesStore().lifetime[i]);
        EXPECT_GT(youngest, 0.0f) << "aged by the time since the death";
        EXPECT_TRUE(child->GetState().isSubEmitter);
        child->Stop();
        // The flag is set by hand so that it can serve as a probe: a Play that really started the
        // system would clear it.
        child->GetState().stopEmitting = true;
        child->Play();
        EXPECT_TRUE(child->GetState().stopEmitting) << "Play on a used sub-emitter does nothing";
    }

    TEST(ParticleSubEmitters, ACycleOfSubEmittersEndsTheLifetimeWalk)
    {
        ParticleTestScene scene;
        ParticleSystem* a = scene.Make();
        ParticleSystem* b = scene.Make();
        a->GetSubModule().SetEnabled(true);
        a->GetSubModule().SetSlot(kSubEmitterDeath, 0, b);
        b->GetSubModule().SetEnabled(true);
        b->GetSubModule().SetSlot(kSubEmitterBirth, 0, a);
        a->GetInitialModule().GetLifeTimeCurve().SetScalar(2.0f);
        b->GetInitialModule().GetLifeTimeCurve().SetScalar(3.0f);
        // The walk goes from a, 2 s, to b, 3 s, and stops when b leads back to a. Counting a again
        // would give 7, and following the loop without a stop would never return.
        EXPECT_FLOAT_EQ(a->GetLongestLifetimeThroughSubEmitters(), 5.0f);
        // A prewarm walks the chain for its window; it ends and leaves A playing from time 0.
        a->GetReadOnlyState().prewarm = true;
        a->Play();
        EXPECT_TRUE(a->IsPlaying());
        EXPECT_EQ(a->GetState().t, 0.0f);
    }

    TEST(ParticleSystemLifetime, DestroyingWhileJobsRunWaitsAndUnlists)
    {
        // Declared before the scene and so destroyed after it; the scene's systems can still use
        // the workers while they are torn down.
        JobScheduler workers(3, JobScheduler::kGlobalGroupCount);
        ParticleTestScene scene;
        ParticleSystem::SetJobSchedulerOverride(&workers);
        // A high rate gives the jobs real work, about 40 particles per system after five frames.
        ParticleSystem* keep = scene.Make([](ParticleSystem& p) { p.GetEmissionModule().GetRate().SetScalar(500.0f); });
        ParticleSystem* doomed = scene.Make([](ParticleSystem& p) { p.GetEmissionModule().GetRate().SetScalar(500.0f); });
        scene.Frames(5, kPipelineFrame);
        ParticleSystem::BeginUpdateAll();
        EXPECT_TRUE(ParticleSystem::AreJobsRunning());
        GameObject* gameObject = doomed->GetGameObjectPtr();
        // Forget is called while the pointer is still valid, before the object is destroyed on the
        // next line.
        scene.Forget(gameObject);
        DestroyObjectWithChecks(gameObject, true);
        EXPECT_FALSE(ParticleSystem::AreJobsRunning()) << "destruction waited for the jobs";
        // From here on doomed is compared as an address and must not be dereferenced, because its
        // object is gone.
        for (int i = 0; i < ParticleSystem::GetListedCount(); ++i)
            EXPECT_NE(ParticleSystem::GetListed(i), doomed);
        // The jobs were already waited for during the destruction, so the end of the update has to
        // cope with finished jobs and a list that is one system shorter than at the start.
        ParticleSystem::EndUpdateAll();
        scene.Frames(3, kPipelineFrame);
        EXPECT_TRUE(keep->IsListed());
    }

    TEST(ParticleBounds, ProceduralBoundsContainEveryParticleOfASteppedLifetime)
    {
        struct Case
        {
            const char* what;
            int shape;
            float speed;
            bool gravity, velocity, force;
        } cases[] = {
            {"cone", kShapeCone, 5.0f, false, false, false},       {"cone, negative speed", kShapeCone, -4.0f, true, false, false},
            {"box with gravity", kShapeBox, 3.0f, true, false, false}, {"box, negative speed", kShapeBox, -3.0f, false, true, false},
            {"sphere with velocity", kShapeSphere, 2.0f, false, true, false}, {"sphere with force", kShapeSphere, -2.0f, true, false, true},
        };
        for (const Case& c : cases)
        {
            ParticleTestScene scene;
            scene.SetGravity(Vector3f(0, -9.81f, 0));
            ParticleSystem* s = scene.Make([&](ParticleSystem& p) {
                p.GetEmissionModule().GetRate().SetScalar(60.0f);
                p.GetShapeModule().SetType(c.shape);
                p.GetInitialModule().GetSpeedCurve().SetScalar(c.speed);
                p.GetInitialModule().SetGravityModifier(c.gravity ? 1.0f : 0.0f);
                if (c.velocity)
                {
                    p.GetVelocityModule().SetEnabled(true);
                    p.GetVelocityModule().GetCurves().x.SetScalar(2.0f);
                    p.GetVelocityModule().GetCurves().y.SetScalar(-1.0f);
                }
                if (c.force)
                {
                    p.GetForceModule().SetEnabled(true);
                    p.GetForceModule().GetCurves().z.SetScalar(3.0f);
                }
            });
            // Asserted first because a system that cannot use the closed form would have its
            // bounds found another way, and the case would then say nothing about the procedural
            // ones.
            ASSERT_TRUE(s->CanUseProcedural()) << c.what;
            // 90 frames are 1.5 s, more than one default lifetime, so particles at every age are
            // checked, including the oldest and farthest. Checking after each frame also catches a
            // box that is too small only for a while.
            for (int frame = 0; frame < 90; ++frame)
            {
                scene.Frame(kPipelineFrame);
                const AABB box = s->GetBounds();
                const ParticleSystemParticles& ps = s->GetParticlesStore();
                for (std::size_t i = 0; i < ps.array_size(); ++i)
                    ASSERT_TRUE(Contains(box, ps.position[i])) << c.what << " frame " << frame;
            }
        }
    }

    TEST(ParticleBounds, ExactBoundsCarryTheSizeMargin)
    {
        ParticleTestScene scene;
        ParticleSystem* s = scene.Make([](ParticleSystem& p) {
            Quiet(p);
            // This size differs from the 0.5 in the records on purpose, so the result shows which
            // of the two the margin is taken from.
            p.GetInitialModule().GetSizeCurve().SetScalar(2.0f);
            p.GetInitialModule().GetSpeedCurve().SetScalar(0.0f);
        });
        ParticleRecord records[2] = {};
        records[0].position = Vector3f(1, 2, 3);
        records[1].position = Vector3f(-1, 0, 5);
        for (ParticleRecord& r : records)
        {
            r.lifetime = r.startLifetime = 1.0f;
            r.size = 0.5f;
        }
        // The system is stopped and not playing, and no frame is run, so the bounds read below are
        // those that SetParticles left behind.
        s->Stop();
        s->GetState().playing = false;
        s->SetParticles(records, 2);
        EXPECT_FALSE(s->CanUseProcedural()) << "script particles forbid the closed form";
        // The margin follows the start size of 2 and comes to 1.42, which puts the box from -2.42
        // in x up to 6.42 in z. Taken from the records' 0.5 it would be 0.355.
        const float m = 0.71f * 2.0f;
        EXPECT_NEAR(s->GetState().minBounds.x, -1.0f - m, 1e-5f);
        EXPECT_NEAR(s->GetState().maxBounds.z, 5.0f + m, 1e-5f);
    }

    TEST(ParticleShapes, StartPointsAndDirectionsFollowTheShape)
    {
        struct Case
        {
            int type;
            const char* what;
        } cases[] = {{kShapeSphere, "sphere"},     {kShapeSphereShell, "sphere shell"}, {kShapeHemisphere, "hemisphere"},
                     {kShapeHemisphereShell, "hemisphere shell"}, {kShapeCone, "cone"},   {kShapeBox, "box"},
                     {kShapeConeShell, "cone shell"}, {kShapeConeVolume, "cone volume"}, {kShapeConeVolumeShell, "cone volume shell"}};
        const float R = 2.0f, angle = 30.0f, length = 3.0f;
        // The scale differs from 1 only in x, so a shape that ignores it or applies it to the
        // wrong axis fails the checks below.
        const Vector3f box(1.0f, 2.0f, 4.0f), scale(2.0f, 1.0f, 1.0f);
        for (const Case& c : cases)
        {
            ShapeModule shape;
            shape.SetType(c.type);
            shape.SetRadius(R);
            shape.SetAngle(angle);
            shape.SetLength(length);
            shape.SetBoxSize(box);
            shape.ResetSeed(5);
            ParticleSystemParticles ps;
            ps.array_resize(1000);
            // Each particle starts at the origin with a unit velocity along z. The shape replaces
            // or turns these values, and the length of 1 lets the velocity be read back as a
            // direction.
            for (std::size_t i = 0; i < 1000; ++i)
            {
                ps.position[i] = Vector3f(0, 0, 0);
                ps.velocity[i] = Vector3f(0, 0, 1);
            }
            shape.Start(ps, Matrix4x4f::identity, scale, 0);
            const float tan = std::tan(angle * 3.14159265f / 180.0f);
            Vector3f mean(0, 0, 0);
            for (std::size_t i = 0; i < 1000; ++i)
            {
                // Dividing x by the scale brings the point back into the unscaled shape, so the
                // limits below can use the plain radius and box size.
                const Vector3f p(ps.position[i].x / scale.x, ps.position[i].y, ps.position[i].z);
                const Vector3f d = ps.velocity[i];
                mean += d;
                const float r = Magnitude(p);
                const float rxy = std::sqrt(p.x * p.x + p.y * p.y);
                ASSERT_NEAR(Magnitude(d), 1.0f, 1e-4f) << c.what;
                switch (c.type)
                {
                // Inside the sphere the direction only has to point away from the centre, a dot
                // product of at least about 0; on the shell it has to run straight along the
                // radius.
                case kShapeSphere: ASSERT_LE(r, R + 1e-4f); ASSERT_GT(Dot(d, p), -1e-4f); break;
                case kShapeSphereShell: ASSERT_NEAR(r, R, 1e-3f); ASSERT_NEAR(Dot(d, p / r), 1.0f, 1e-3f); break;
                case kShapeHemisphere: ASSERT_LE(r, R + 1e-4f); ASSERT_GE(p.z, 0.0f); break;
                case kShapeHemisphereShell: ASSERT_NEAR(r, R, 1e-3f); ASSERT_GE(p.z, 0.0f); break;
                // The cone starts particles on a flat disc at z = 0. With a half angle of 30
                // degrees the direction's z must be at least cos 30, about 0.866, and on the shell
                // it must equal it.
                case kShapeCone: ASSERT_LE(rxy, R + 1e-4f); ASSERT_EQ(p.z, 0.0f); ASSERT_GE(d.z, std::cos(angle * 3.14159265f / 180.0f) - 1e-4f); break;
                case kShapeConeShell: ASSERT_NEAR(rxy, R, 1e-3f); ASSERT_NEAR(d.z, std::cos(angle * 3.14159265f / 180.0f), 1e-4f); break;
                // The size is a full extent, so the limits are 0.5, 1 and 2 to each side of the
                // centre. Without random directions the initial z direction comes through
                // unchanged.
                case kShapeBox:
                    ASSERT_LE(std::fabs(p.x), box.x / 2 + 1e-4f);
                    ASSERT_LE(std::fabs(p.y), box.y / 2 + 1e-4f);
                    ASSERT_LE(std::fabs(p.z), box.z / 2 + 1e-4f);
                    ASSERT_EQ(d.z, 1.0f);
                    break;
                case kShapeConeVolume:
                case kShapeConeVolumeShell:
                    ASSERT_GE(p.z, -1e-4f);
                    ASSERT_LE(p.z, length + 1e-3f);
                    // The allowed radius widens with height: at the top, z = 3, it is 2 + 3 · tan
                    // 30, about 3.73. The shell variant must lie on that surface.
                    ASSERT_LE(rxy, R + p.z * tan + 1e-3f);
                    if (c.type == kShapeConeVolumeShell)
                    {
                        ASSERT_NEAR(rxy, R + p.z * tan, 1e-3f);
                    }
                    break;
                }
            }
            if (c.type == kShapeSphere || c.type == kShapeSphereShell)
            {
                // The mean of 1000 evenly spread unit vectors has a length of about 1/√1000, or
                // 0.03, so 0.1 leaves room for chance and still catches a leaning distribution.
                EXPECT_LT(Magnitude(mean / 1000.0f), 0.1f) << c.what << ": directions average near zero";
            }
        }
    }

    TEST(ParticleShapes, RandomDirectionStaysInTheConeButCoversTheSphereForABox)
    {
        for (int type : {kShapeCone, kShapeBox})
        {
            ShapeModule shape;
            shape.SetType(type);
            shape.SetRandomDirection(true);
            shape.ResetSeed(9);
            ParticleSystemParticles ps;
            ps.array_resize(500);
            for (std::size_t i = 0; i < 500; ++i)
            {
                ps.position[i] = Vector3f(0, 0, 0);
                ps.velocity[i] = Vector3f(0, 0, 1);
            }
            shape.Start(ps, Matrix4x4f::identity, Vector3f(1, 1, 1), 0);
            // 1 is the largest z a unit direction can have, so the loop ends with the true
            // minimum.
            float lowest = 1.0f;
            for (std::size_t i = 0; i < 500; ++i)
                lowest = std::min(lowest, ps.velocity[i].z);
            if (type == kShapeCone)
            {
                // The test sets no angle, so the limit of 25 degrees rests on the module's
                // default; changing that default means changing this number.
                EXPECT_GE(lowest, std::cos(25.0f * 3.14159265f / 180.0f) - 1e-4f);
            }
            else
            {
                // With directions spread evenly over a sphere, one in twenty has z below -0.9,
                // about 25 of the 500, so missing them all by chance is next to impossible.
                EXPECT_LT(lowest, -0.9f) << "a box's random directions point everywhere";
            }
        }
    }

    TEST(ParticleCatchUp, PrewarmShowsAFullCloudOnTheFirstFrame)
    {
        ParticleTestScene scene;
        ParticleSystem* s = scene.Make([](ParticleSystem& p) {
            p.GetReadOnlyState().prewarm = true;
            p.GetEmissionModule().GetRate().SetScalar(20.0f);
            p.GetInitialModule().GetLifeTimeCurve().SetScalar(2.0f);
        });
        // No frame has run yet: the prewarm happens while Make starts the system, and time is back
        // at 0 afterwards.
        EXPECT_EQ(s->GetState().t, 0.0f);
        // 20 per second over a lifetime of 2 s gives 40 living particles. One more frame must not
        // change that, because births and deaths already balance.
        EXPECT_NEAR(s->GetParticleCount(), 40, 2);
        scene.Frame(kPipelineFrame);
        EXPECT_NEAR(s->GetParticleCount(), 40, 2);
    }

    TEST(ParticleCatchUp, ClosedFormAfterACullMatchesSteppedCatchUp)
    {
        int counts[2];
        std::vector<Vector3f> positions[2];
        // Round 0 catches up by stepping and round 1 in closed form; everything else is the same,
        // including the seed, so both must give the same particles.
        for (int closed = 0; closed < 2; ++closed)
        {
            ParticleTestScene scene;
            ParticleSystem* s = scene.Make([](ParticleSystem& p) {
                p.GetReadOnlyState().randomSeed = 3;
                p.GetEmissionModule().GetRate().SetScalar(15.0f);
                // Not a whole number of fixed steps: no particle dies exactly at a step's end,
                // where the two paths' rounding could disagree.
                p.GetInitialModule().GetLifeTimeCurve().SetScalar(1.51f);
                p.GetVelocityModule().SetEnabled(true);
                p.GetVelocityModule().GetCurves().y.SetScalar(0.5f);
            });
            scene.Frames(30, kPipelineFrame);
            ASSERT_TRUE(s->CanUseProcedural());
            s->BecameInvisible();
            EXPECT_TRUE(s->IsCulled());
            // Culling drops the particles, so whatever is there after the catch-up has been
            // rebuilt from the seed and the elapsed time.
            EXPECT_EQ(s->GetParticleCount(), 0);
            // The 3 s of culling are longer than the lifetime of 1.51 s, so every particle
            // compared below was born while the system was hidden.
            scene.Frames(180, kPipelineFrame);
            // Visible again: the catch-up runs in closed form, or stepped when the closed form is
            // switched off for it.
            if (!closed)
            {
                s->GetState().culled = false;
                // The system's whole age: its time when it was culled, with full loops added back,
                // plus the time since. Here that is about 0.5 + 3 = 3.5 s.
                const double elapsed = double(s->GetState().t) + s->GetState().numLoops * s->GetReadOnlyState().lengthInSec +
                                       (scene.Time().GetCurTime() - s->GetState().cullTime);
                // Switched off just for this Simulate call, which forces it to step, and restored
                // before Play.
                s->GetState().supportsProcedural = false;
                s->Simulate(elapsed);
                EXPECT_FALSE(s->CanUseProcedural());
                s->GetState().supportsProcedural = true;
                s->Play(true);
            }
            else
                s->BecameVisible();
            counts[closed] = s->GetParticleCount();
            for (std::size_t i = 0; i < s->GetParticlesStore().array_size(); ++i)
            {
                positions[closed].push_back(s->GetParticlesStore().position[i]);
            }
        }
        // About 15 · 1.51, or 22, particles are expected; the check keeps the comparison from
        // passing on empty or nearly empty stores.
        ASSERT_GT(counts[0], 10);
        EXPECT_EQ(counts[0], counts[1]);
        ASSERT_EQ(positions[0].size(), positions[1].size());
        // Particles are compared index by index, so the closed form must also produce them in the
        // order in which stepping leaves them. The size check above keeps the index in range.
        for (std::size_t i = 0; i < positions[0].size(); ++i)
            EXPECT_LT(Magnitude(positions[0][i] - positions[1][i]), 1e-3f) << i;
    }

    TEST(ParticleCatchUp, RefusalsOfTheClosedForm)
    {
        ParticleTestScene scene;
        ParticleSystem* distance = scene.Make([](ParticleSystem& p) { p.GetEmissionModule().SetType(kParticleEmitOverDistance); });
        ParticleSystem* sub = scene.Make([](ParticleSystem& p) { p.GetSubModule().SetEnabled(true); });
        ParticleSystem* scripted = scene.Make();
        // The speed is changed through the system's own setter after Make has returned, unlike the
        // module settings made in the setup callbacks, and this is what marks the system as
        // altered by script.
        scripted->SetStartSpeed(3.0f);
        EXPECT_FALSE(distance->CanUseProcedural());
        EXPECT_FALSE(sub->CanUseProcedural());
        EXPECT_FALSE(scripted->CanUseProcedural());
        scene.Frames(5, kPipelineFrame);
        scripted->BecameInvisible();
        // Culling would throw away particles that the closed form could not bring back, so a
        // system that refuses the closed form has to keep simulating unseen.
        EXPECT_FALSE(scripted->IsCulled()) << "a script change keeps the system simulating";
        scripted->Play();
        EXPECT_TRUE(scripted->CanUseProcedural()) << "until the next restarting play";
    }

    TEST(ParticleCatchUp, WindowsOfNonLoopingAndPrewarmedSystems)
    {
        ParticleTestScene scene;
        ParticleSystem* once = scene.Make([](ParticleSystem& p) {
            p.GetReadOnlyState().looping = false;
            p.GetReadOnlyState().lengthInSec = 2.0f;
            p.GetEmissionModule().GetRate().SetScalar(20.0f);
        });
        // Emission ends at 2 s and the last particles live for the default 1 s, so nothing is left
        // long before 10 s.
        once->Simulate(10.0);
        EXPECT_EQ(once->GetParticleCount(), 0) << "every particle would be dead";
        EXPECT_TRUE(once->GetState().needRestart);
        once->Play();
        EXPECT_EQ(once->GetState().t, 0.0f) << "the following play starts again from time 0";

        ParticleSystem* notLooping = scene.Make([](ParticleSystem& p) {
            p.GetReadOnlyState().looping = false;
            p.GetReadOnlyState().prewarm = true;
            p.GetReadOnlyState().startDelay = 1.0f;
            p.GetEmissionModule().GetRate().SetScalar(20.0f);
        });
        EXPECT_EQ(notLooping->GetParticleCount(), 0) << "no prewarm without looping";
        // The setup asks for a delay of 1 s, so 0 here shows that the prewarm flag cancels the
        // delay even though the prewarm itself does not take place.
        EXPECT_EQ(notLooping->GetState().delayT, 0.0f) << "and no start delay either";

        ParticleSystem* capped = scene.Make([](ParticleSystem& p) {
            p.GetEmissionModule().GetRate().SetScalar(100.0f);
            p.GetInitialModule().SetMaxNumParticles(30);
            p.GetInitialModule().GetLifeTimeCurve().SetScalar(3.0f);
        });
        // 100 per second for 2 s makes 200 births, and with a lifetime of 3 s none of them has
        // died, so the capacity of 30 alone decides the count.
        capped->Simulate(2.0);
        EXPECT_EQ(capped->GetParticleCount(), 30) << "records beyond the capacity are cut";
    }

    TEST(ParticleCatchUp, AVeryLongCullEnds)
    {
        ParticleTestScene scene;
        ParticleSystem* s = scene.Make([](ParticleSystem& p) { p.GetEmissionModule().GetRate().SetScalar(10.0f); });
        scene.Frames(5, kPipelineFrame);
        s->BecameInvisible();
        // Stepping through two million seconds at 0.03 s would take over 60 million sub-steps, so
        // the catch-up has to limit itself to the recent stretch from which particles can still be
        // alive.
        scene.Frame(2e6f);
        s->BecameVisible();
        // The usual balance of 10 per second times the default 1 s of life, just as if the system
        // had never been hidden.
        EXPECT_NEAR(s->GetParticleCount(), 10, 2);
    }
}
