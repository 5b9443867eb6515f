/*
 * Runs the two modules that scale particle sizes, one by age and one by speed, over small
 * hand-made stores. ScaleSizes multiplies a separate array of drawn sizes in place and leaves the
 * stored sizes alone, so the tests fill that array with known values before they judge a result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/SizeModules.h"

namespace
{
    // startLifetime is 1, so a lifetime reads directly as the share of life left: 0.25 means that
    // three quarters are over. Both lists must have the same length, since speeds is indexed by
    // the count of lifetimes.
    ParticleSystemParticles MakeParticles(std::vector<float> lifetimes, std::vector<float> speeds)
    {
        ParticleSystemParticles ps;
        EXPECT_TRUE(ps.array_resize(lifetimes.size()));
        for (std::size_t i = 0; i < lifetimes.size(); ++i)
        {
            ps.startLifetime[i] = 1.0f;
            ps.lifetime[i] = lifetimes[i];
            ps.size[i] = 2.0f;
            ps.velocity[i] = Vector3f(speeds[i], 0.0f, 0.0f);
            ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            // Gives the first two particles seeds 0 and 77; the random test needs them to differ.
            ps.randomSeed[i] = std::uint32_t(i * 77);
        }
        return ps;
    }

    TEST(SizeModule, ScalesDrawnSizesOnly)
    {
        struct SizeCase
        {
            const char* name;
            float scalar;
            std::vector<Keyframe> keys;
            int state;
            float lifetime;
            float expectedFactor;
        };
        Keyframe down0(0.0f, 1.0f), down1(1.0f, 0.0f);
        // Slopes of -1 make the falling curve a straight line, 0.25 at time 0.75; flat slopes
        // would ease it to about 0.16 there.
        down0.outSlope = down1.inSlope = -1.0f;
        const SizeCase cases[] = {
            {"constant 0.5 halves", 0.5f, {Keyframe(0, 1), Keyframe(1, 1)}, kMinMaxScalar, 0.3f, 0.5f},
            {"falling curve at three quarters of life", 1.0f, {down0, down1}, kMinMaxCurve, 0.25f, 0.25f},
            {"negative value hides", -2.0f, {Keyframe(0, 1), Keyframe(1, 1)}, kMinMaxScalar, 0.5f, 0.0f},
        };
        for (const SizeCase& c : cases)
        {
            SizeModule module;
            module.GetCurve().GetMaxCurve().Assign(c.keys.begin(), c.keys.end());
            module.GetCurve().SetMinMaxState(c.state);
            module.GetCurve().SetScalar(c.scalar);
            ParticleSystemParticles ps = MakeParticles({c.lifetime}, {0.0f});
            std::vector<float> sizes(ps.size.begin(), ps.size.end());
            module.ScaleSizes(ps, sizes.data(), 0, 1);
            EXPECT_NEAR(sizes[0], 2.0f * c.expectedFactor, 1e-5f) << c.name;
            // If the stored size were scaled as well, the factor would compound with each further
            // call.
            EXPECT_EQ(ps.size[0], 2.0f) << c.name;
        }
    }

    TEST(SizeBySpeedModule, MapsSpeedIntoTheRange)
    {
        SizeBySpeedModule module;
        Keyframe k0(0.0f, 0.0f), k1(1.0f, 1.0f);
        k0.outSlope = k1.inSlope = 1.0f;
        const Keyframe keys[] = {k0, k1};
        module.GetCurve().GetMaxCurve().Assign(keys, keys + 2);
        module.GetCurve().SetMinMaxState(kMinMaxCurve);
        // Speed 5 maps to 5 / 10 = 0.5; speed 20 would map to 2 and is held at the end of the
        // curve, 1.
        module.SetRange(Vector2f(0.0f, 10.0f));
        ParticleSystemParticles ps = MakeParticles({1.0f, 1.0f}, {5.0f, 20.0f});
        std::vector<float> sizes = {1.0f, 1.0f};
        module.ScaleSizes(ps, sizes.data(), 0, 2);
        EXPECT_NEAR(sizes[0], 0.5f, 1e-5f);
        EXPECT_NEAR(sizes[1], 1.0f, 1e-5f);

        // An empty range has zero width to divide by, so the consistency check moves the lower end
        // down by 0.001.
        module.SetRange(Vector2f(5.0f, 5.0f));
        module.CheckConsistency();
        EXPECT_NEAR(module.GetRange().x, 4.999f, 1e-6f);
        // Near 1e30 neighbouring floats are about 7.6e22 apart, so taking off 0.001 cannot open
        // the range; the sizes still have to come out finite.
        module.SetRange(Vector2f(1e30f, 1e30f));
        module.CheckConsistency();
        sizes = {1.0f, 1.0f};
        module.ScaleSizes(ps, sizes.data(), 0, 2);
        EXPECT_TRUE(std::isfinite(sizes[0]) && std::isfinite(sizes[1]));
    }

    TEST(SizeModule, RandomValueDependsOnlyOnTheSeed)
    {
        SizeModule module;
        module.GetCurve().SetMinMaxState(kMinMaxTwoScalars);
        // Both have the same age and speed, so only the seeds can set the two sizes apart.
        ParticleSystemParticles ps = MakeParticles({0.5f, 0.5f}, {0.0f, 0.0f});
        std::vector<float> first = {1.0f, 1.0f}, second = {1.0f, 1.0f};
        module.ScaleSizes(ps, first.data(), 0, 2);
        module.ScaleSizes(ps, second.data(), 0, 2);
        EXPECT_EQ(first, second);
        EXPECT_NE(first[0], first[1]);
    }
}
