/*
 * Checks how many particles the emission module releases per step, and how the initial module sets
 * up new particles and resets them each update. Emission is driven through a ParticleEmissionState
 * that carries the unfinished fraction from one call to the next, so a test reuses one state for
 * consecutive steps and takes a new one for each independent case. Loop time is advanced and
 * wrapped by the caller, here in EmitSteps. Both modules are also given out-of-range settings to
 * show the bounds they keep.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleSystemParticles.h"

namespace
{
    // Serves as the velocity of a resting emitter, as zero gravity, and as the expected value of a
    // cleared vector.
    const Vector3f kStill(0.0f, 0.0f, 0.0f);

    // Counts over consecutive steps of dt from loop time t, wrapping at length.
    std::vector<int> EmitSteps(const EmissionModule& emission, ParticleEmissionState& state, float& t, float dt, float length, int steps)
    {
        // The loop time and the state belong to the caller, so a later call can carry on where
        // this one stopped.
        std::vector<int> counts;
        for (int i = 0; i < steps; ++i)
        {
            const float t0 = t;
            t += dt;
            // The comparison is strict, so a step that ends exactly at the loop's end keeps t =
            // length and the wrap falls in the next step. With length 2 and dt 0.25, step 8 runs
            // from 1.75 to 2 and step 9 from 2 to 0.25, so Emit has to accept a start later than
            // the end.
            if (t > length)
                t -= length;
            int count = 0, rateCount = 0;
            emission.Emit(state, count, rateCount, t0, t, dt, length, kStill);
            counts.push_back(count);
        }
        return counts;
    }

    TEST(EmissionModule, FractionsCarryUntilAParticleIsDue)
    {
        EmissionModule emission;
        emission.GetRate().SetScalar(2.0f);  // 0.25 per step of 0.125 s
        ParticleEmissionState state;
        float t = 0.0f;
        const std::vector<int> counts = EmitSteps(emission, state, t, 0.125f, 5.0f, 4);
        EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 1}));
        // This is one divided by the 0.25 particles due per step.
        EXPECT_NEAR(state.amountReciprocal, 4.0f, 1e-3f);
    }

    // 600 frames of 1/60 s are 10 s, or two loops of 5 s, so the wrap must not disturb the rate.
    // One sixtieth is not exact in binary, so the last particle may fall just outside the run,
    // hence the tolerance of 1.
    TEST(EmissionModule, RateTenEmitsTenASecondAtSixtyFrames)
    {
        EmissionModule emission;
        emission.GetRate().SetScalar(10.0f);
        ParticleEmissionState state;
        float t = 0.0f;
        int total = 0;
        for (int c : EmitSteps(emission, state, t, 1.0f / 60.0f, 5.0f, 600))
            total += c;
        EXPECT_NEAR(total, 100, 1);
    }

    // A step covers its start but not its end. A burst at 1.0 is therefore not in the step from
    // 0.75 to 1.0 but in the one from 1.0 to 1.25, which is why four steps give none and five give
    // one. Covering both ends would fire it twice.
    TEST(EmissionModule, BurstsFireOncePerLoopInTheirHalfOpenStep)
    {
        struct BurstCase
        {
            const char* name;
            float burstTime;
            int burstCount;
            float length;
            float dt;
            int steps;
            int expectedBursts;
        };
        const BurstCase cases[] = {
            // Length 2 in steps of 0.25: the burst at 0 fires in the first step and at every wrap.
            {"burst at 0, loop of 2 s over 6 s", 0.0f, 1, 2.0f, 0.25f, 24, 3},
            {"no bursts in use", 0.5f, 0, 2.0f, 0.25f, 8, 0},
            // Steps ending exactly at 1.0: the burst belongs to the step starting there.
            {"burst at 1.0 fires in the following step", 1.0f, 1, 5.0f, 0.25f, 4, 0},
            {"burst at 1.0 then fires", 1.0f, 1, 5.0f, 0.25f, 5, 1},
            {"burst at the loop's end fires at the wrap", 2.0f, 1, 2.0f, 0.25f, 9, 1},
        };
        for (const BurstCase& c : cases)
        {
            EmissionModule emission;
            // With the rate at zero, every particle counted comes from a burst, and the total is a
            // multiple of 7.
            emission.GetRate().SetScalar(0.0f);
            emission.SetBurst(0, c.burstTime, 7);
            emission.SetBurstCount(c.burstCount);
            ParticleEmissionState state;
            float t = 0.0f;
            int total = 0;
            for (int count : EmitSteps(emission, state, t, c.dt, c.length, c.steps))
                total += count;
            EXPECT_EQ(total, c.expectedBursts * 7) << c.name;
        }
    }

    TEST(EmissionModule, StoredBurstCountAboveFourReadsTheFourSlots)
    {
        EmissionModule emission;
        for (int i = 0; i < 4; ++i)
            emission.SetBurst(i, 0.1f * float(i), 1);
        // Nine is more than the four slots hold, so the count must be limited before it is used as
        // a loop bound. CountBursts returns particles, not bursts; the result is 4 because each
        // burst here has one.
        emission.SetBurstCount(9);
        EXPECT_EQ(emission.CountBursts(0.0f, 1.0f), 4);
    }

    TEST(EmissionModule, DistanceEmissionFollowsTheEmitter)
    {
        EmissionModule emission;
        emission.SetType(kParticleEmitOverDistance);
        emission.GetRate().SetScalar(2.0f);
        ParticleEmissionState state;
        int count = 0, rateCount = 0;
        // 1.25 units moved: 2.5 particles, half a particle carried.
        emission.Emit(state, count, rateCount, 0.0f, 0.5f, 0.5f, 5.0f, Vector3f(2.5f, 0.0f, 0.0f));
        EXPECT_EQ(count, 2);
        EXPECT_NEAR(state.carried, 0.5f, 1e-6f);
        // The count still holds 2 from the first call, so the 0 expected next also shows that Emit
        // overwrites its outputs instead of adding to them.
        emission.Emit(state, count, rateCount, 0.5f, 1.0f, 0.5f, 5.0f, kStill);
        EXPECT_EQ(count, 0);
        EXPECT_NEAR(state.carried, 0.5f, 1e-6f) << "a standing emitter keeps its fraction";
    }

    TEST(EmissionModule, HostileRatesGiveBoundedCounts)
    {
        const float rates[] = {1e30f, std::numeric_limits<float>::infinity(), std::nanf("")};
        for (float rate : rates)
        {
            EmissionModule emission;
            emission.GetRate().SetScalar(rate);
            ParticleEmissionState state;
            // Starting at -1 makes the check fail if Emit returns without writing the count.
            int count = -1, rateCount = -1;
            emission.Emit(state, count, rateCount, 0.0f, 1.0f, 1.0f, 5.0f, kStill);
            EXPECT_GE(count, 0) << rate;
            EXPECT_LE(count, int(ParticleSystemParticles::kMaxParticleCount)) << rate;
            // An infinite or NaN remainder would spoil every later step that uses this state.
            EXPECT_TRUE(std::isfinite(state.carried)) << rate;
        }
        // The clamp takes a double and truncates, so 3.9 gives 3. NaN and negative amounts give 0,
        // and the second argument is the upper limit.
        EXPECT_EQ(ClampParticleCount(std::nan(""), 10), 0);
        EXPECT_EQ(ClampParticleCount(-5.0, 10), 0);
        EXPECT_EQ(ClampParticleCount(1e300, 10), 10);
        EXPECT_EQ(ClampParticleCount(3.9, 10), 3);
    }

    TEST(EmissionModule, ConsistencyClampsRateAndBurstTimes)
    {
        EmissionModule emission;
        emission.GetRate().SetScalar(-3.0f);
        emission.SetBurst(0, -1.0f, 5);
        emission.SetBurstCount(1);
        emission.CheckConsistency();
        EXPECT_EQ(emission.GetRate().GetScalar(), 0.0f);
        // The burst is counted from time 0, so its stored time of -1 was moved to 0; left at -1 it
        // would lie outside this step.
        EXPECT_EQ(emission.CountBursts(0.0f, 0.001f), 5);
    }

    // The lifetime is held between 0.05 and 1e8, so a stored 0 does not stay 0, while size and
    // particle count may go down to 0.
    TEST(InitialModule, ConsistencyClampsTheStoredValues)
    {
        InitialModule initial;
        initial.GetLifeTimeCurve().SetScalar(0.0f);
        initial.GetSizeCurve().SetScalar(-1.0f);
        initial.SetMaxNumParticles(-5);
        initial.CheckConsistency();
        EXPECT_EQ(initial.GetLifeTimeCurve().GetScalar(), 0.05f);
        EXPECT_EQ(initial.GetSizeCurve().GetScalar(), 0.0f);
        EXPECT_EQ(initial.GetMaxNumParticles(), 0);
        initial.GetLifeTimeCurve().SetScalar(1e9f);
        initial.SetMaxNumParticles(2000000000);
        initial.CheckConsistency();
        EXPECT_EQ(initial.GetLifeTimeCurve().GetScalar(), 1e8f);
        EXPECT_EQ(initial.GetMaxNumParticles(), int(ParticleSystemParticles::kMaxParticleCount));
    }

    TEST(InitialModule, SameSeedSameStartValues)
    {
        auto start = [](std::uint32_t seed, ParticleSystemParticles& ps) {
            InitialModule initial;
            initial.GetLifeTimeCurve().SetMinMaxState(kMinMaxTwoScalars);
            initial.ResetSeed(seed);
            // A failed ASSERT inside the lambda leaves only the lambda, not the test around it.
            ASSERT_TRUE(ps.array_resize(16));
            Matrix4x4f matrix;
            matrix.SetIdentity();
            matrix.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
            initial.Start(ps, matrix, 0, 0.5f, 5.0f);
        };
        ParticleSystemParticles a, b;
        start(7, a);
        start(7, b);
        for (std::size_t i = 0; i < 16; ++i)
        {
            EXPECT_EQ(a.randomSeed[i], b.randomSeed[i]);
            EXPECT_EQ(a.lifetime[i], b.lifetime[i]);
            EXPECT_EQ(a.position[i], Vector3f(1.0f, 2.0f, 3.0f));
            EXPECT_EQ(a.velocity[i], Vector3f(0.0f, 0.0f, 1.0f));
        }
        // Guards against a start that gives every particle the same seed, which the comparisons
        // above would accept.
        EXPECT_NE(a.randomSeed[0], a.randomSeed[1]);
    }

    TEST(InitialModule, SeedZeroDrawsFromTheSharedCounter)
    {
        // The counter is shared between modules, so it is reset first to make the draws 1 and 2
        // predictable, and again at the end so that this test leaves no trace in it.
        ResetParticleSeedCounter();
        InitialModule first, second;
        first.ResetSeed(0);
        second.ResetSeed(0);
        EXPECT_EQ(first.GetRandom().x, 1u);
        EXPECT_EQ(second.GetRandom().x, 2u);
        ResetParticleSeedCounter();
    }

    TEST(InitialModule, UpdateResetsAnimatedVelocityWithOrWithoutGravity)
    {
        ParticleSystemParticles ps;
        ps.SetUsesRotationalSpeed();
        ASSERT_TRUE(ps.array_resize(2));
        for (std::size_t i = 0; i < 2; ++i)
        {
            ps.velocity[i] = Vector3f(1.0f, 0.0f, 0.0f);
            ps.animatedVelocity[i] = Vector3f(5.0f, 5.0f, 5.0f);
            ps.rotationalSpeed[i] = 3.0f;
        }
        InitialModule::Update(ps, 0, 2, kStill, 0.1f);
        EXPECT_EQ(ps.velocity[0], Vector3f(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(ps.animatedVelocity[1], kStill);
        EXPECT_EQ(ps.rotationalSpeed[1], 0.0f);
        // The range ends before index 1, so only the first particle falls: -10 times 0.1 s is -1.
        InitialModule::Update(ps, 0, 1, Vector3f(0.0f, -10.0f, 0.0f), 0.1f);
        EXPECT_NEAR(ps.velocity[0].y, -1.0f, 1e-6f);
        EXPECT_EQ(ps.velocity[1].y, 0.0f) << "outside the range";
    }
}
