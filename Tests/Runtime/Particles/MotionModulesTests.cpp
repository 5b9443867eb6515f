/*
 * Runs the velocity, force, external forces and clamp modules on small particle stores and checks
 * the velocities they leave behind. The velocity module writes animatedVelocity, while forces and
 * wind accumulate in velocity; the clamp limits the sum of the two but changes only velocity. Each
 * update takes an index range and a matrix: identity where the spaces agree, and one built for a
 * rotated emitter in the velocity test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Particles/MotionModules.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Tests/Common/NearMatchers.h"

namespace
{
    // Particles sit one unit apart along x, at rest and halfway through a life of 2 s, with seeds
    // from 11 upwards that are the same on each run.
    ParticleSystemParticles MakeParticles(std::size_t n)
    {
        ParticleSystemParticles ps;
        EXPECT_TRUE(ps.array_resize(n));
        for (std::size_t i = 0; i < n; ++i)
        {
            ps.position[i] = Vector3f(float(i), 0.0f, 0.0f);
            ps.velocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            ps.startLifetime[i] = 2.0f;
            ps.lifetime[i] = 1.0f;
            ps.randomSeed[i] = std::uint32_t(i + 11);
        }
        return ps;
    }

    Matrix4x4f RotatedAboutY(float degrees, const Vector3f& position)
    {
        // A quaternion takes the half angle in radians, hence 360 rather than 180: 90 degrees
        // gives 0.785, so y and w both come to 0.707.
        const float half = degrees * 3.14159265f / 360.0f;
        Matrix4x4f m;
        m.SetTR(position, Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half)));
        return m;
    }

    TEST(VelocityModule, WorldSpaceVelocityUnderARotatedEmitter)
    {
        // Particles in the emitter's local space, the velocity in world space: world +X seen from
        // an emitter turned 90 degrees about Y is local +Z.
        VelocityModule velocity;
        velocity.SetInWorldSpace(true);
        velocity.GetCurves().x.SetScalar(2.0f);
        velocity.GetCurves().y.SetScalar(0.0f);
        velocity.GetCurves().z.SetScalar(0.0f);
        const Matrix4x4f localToWorld = RotatedAboutY(90.0f, Vector3f(5.0f, 0.0f, 0.0f));
        // The first flag says whether the particles are simulated in world space, the second
        // whether the module's values are given in it; they differ here, so the matrix must undo
        // the emitter's rotation.
        const Matrix4x4f toSimulation = GetModuleSpaceMatrix(false, true, localToWorld);
        ParticleSystemParticles ps = MakeParticles(2);
        velocity.Update(ps, 0, 2, toSimulation);
        ExpectVector3Near(ps.animatedVelocity[1], Vector3f(0.0f, 0.0f, 2.0f), 1e-5f, "local velocity");
        ExpectVector3Near(ps.velocity[1], Vector3f(0.0f, 0.0f, 0.0f), 1e-5f, "velocity untouched");
        ExpectVector3Near(localToWorld.MultiplyVector3(ps.animatedVelocity[1]), Vector3f(2.0f, 0.0f, 0.0f), 1e-5f, "back in world space");
        // The same spaces: identity.
        const Matrix4x4f same = GetModuleSpaceMatrix(true, true, localToWorld);
        ExpectVector3Near(same.MultiplyVector3(Vector3f(1.0f, 2.0f, 3.0f)), Vector3f(1.0f, 2.0f, 3.0f), 1e-5f, "identity");
    }

    TEST(ForceModule, AcceleratesByTheCurves)
    {
        ForceModule force;
        force.GetCurves().x.SetScalar(0.0f);
        force.GetCurves().y.SetScalar(-10.0f);
        force.GetCurves().z.SetScalar(0.0f);
        Matrix4x4f identity;
        identity.SetIdentity();
        ParticleSystemParticles ps = MakeParticles(1);
        force.Update(ps, 0, 1, identity, 0.5f);
        ExpectVector3Near(ps.velocity[0], Vector3f(0.0f, -5.0f, 0.0f), 1e-5f, "one step");
        force.SetRandomizePerFrame(true);
        force.GetCurves().y.SetMinMaxState(kMinMaxTwoScalars);
        force.Update(ps, 0, 1, identity, 0.5f);
        // The second step draws a force between 0 and -10, adding 0 to -5 to the -5 already there;
        // the draw is random, so only the bounds can be checked.
        EXPECT_LE(ps.velocity[0].y, -5.0f);
        EXPECT_GE(ps.velocity[0].y, -10.0f);
    }

    TEST(ExternalForcesModule, WindRecordsPushAndPull)
    {
        ExternalForcesModule external;
        external.SetMultiplier(2.0f);
        dynamic_array<WindZoneRecord> winds;
        winds.push_back(WindZoneRecord{Vector3f(0, 0, 0), Vector3f(0, 0, 1), 0, 0.0f, 1.5f});
        winds.push_back(WindZoneRecord{Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1, 4.0f, 1.0f});
        winds.push_back(WindZoneRecord{Vector3f(0, 0, 0), Vector3f(0, 0, 1), 7, 4.0f, 100.0f});
        Matrix4x4f identity;
        identity.SetIdentity();
        ParticleSystemParticles ps = MakeParticles(3);  // at x = 0, 1, 2
        // Centre and extent, so the box spans x from 0 to 2, just the three particles.
        const AABB bounds(Vector3f(1, 0, 0), Vector3f(1, 0, 0));
        external.Update(ps, 0, 3, winds, identity, bounds, 0.1f);
        // Directional: 1.5 × 2 × 0.1 along +Z for everyone; spherical: towards the centre,
        // falling off with (1 - w²); an unknown mode does nothing.
        ExpectVector3Near(ps.velocity[0], Vector3f(0.0f, 0.0f, 0.3f), 1e-5f, "at the centre");
        // At distance 2 in a sphere of radius 4, w is 0.5, so the pull is 2 × 0.1 × 0.75 = 0.15
        // towards the centre, beside the 0.3 from the directional wind.
        ExpectVector3Near(ps.velocity[2], Vector3f(-2.0f * 0.1f * (1.0f - 0.25f), 0.0f, 0.3f), 1e-5f, "halfway out");
        // A sphere away from the bounds is skipped.
        winds.clear();
        winds.push_back(WindZoneRecord{Vector3f(100, 0, 0), Vector3f(0, 0, 1), 1, 1.0f, 1.0f});
        const Vector3f before = ps.velocity[1];
        external.Update(ps, 0, 3, winds, identity, bounds, 0.1f);
        ExpectVector3Near(ps.velocity[1], before, 1e-5f, "outside the sphere");
    }

    TEST(ClampVelocityModule, LimitsTheCombinedVelocity)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        struct ClampCase
        {
            const char* name;
            bool separate;
            float dampen;
            Vector3f velocity;
            Vector3f animated;
            Vector3f expectedTotal;
        };
        // The limit is not set here and the figures rest on a default of 1: speed 5 is cut to 1 at
        // full dampen and to 5 - 0.5 × 4 = 3 at half, which scales (3, 4) to (1.8, 2.4).
        const ClampCase cases[] = {
            {"magnitude, full dampen", false, 1.0f, Vector3f(3, 4, 0), Vector3f(0, 0, 0), Vector3f(0.6f, 0.8f, 0)},
            {"magnitude, half dampen", false, 0.5f, Vector3f(3, 4, 0), Vector3f(0, 0, 0), Vector3f(1.8f, 2.4f, 0)},
            {"magnitude includes the animated velocity", false, 1.0f, Vector3f(0, 0, 0), Vector3f(0, 5, 0), Vector3f(0, 1, 0)},
            {"below the limit stays", false, 1.0f, Vector3f(0.5f, 0, 0), Vector3f(0, 0, 0), Vector3f(0.5f, 0, 0)},
            {"separate axes keep the signs", true, 1.0f, Vector3f(-3, 0.5f, 2), Vector3f(0, 0, 0), Vector3f(-1, 0.5f, 1)},
        };
        for (const ClampCase& c : cases)
        {
            ClampVelocityModule clamp;
            clamp.SetSeparateAxis(c.separate);
            clamp.SetDampen(c.dampen);
            ParticleSystemParticles ps = MakeParticles(1);
            ps.velocity[0] = c.velocity;
            ps.animatedVelocity[0] = c.animated;
            clamp.Update(ps, 0, 1, identity);
            ExpectVector3Near(ps.velocity[0] + ps.animatedVelocity[0], c.expectedTotal, 1e-5f, c.name);
            // The animated part stays as it was, so velocity has to absorb the correction: with
            // (0, 5, 0) animated and a limit of 1 it ends at (0, -4, 0).
            ExpectVector3Near(ps.animatedVelocity[0], c.animated, 1e-5f, c.name);
        }
    }

    TEST(ClampVelocityModule, ConsistencyClampsDampenAndLimits)
    {
        ClampVelocityModule clamp;
        clamp.SetDampen(3.0f);
        clamp.GetMagnitude().SetScalar(-1.0f);
        clamp.CheckConsistency();
        EXPECT_EQ(clamp.GetDampen(), 1.0f);
        EXPECT_EQ(clamp.GetMagnitude().GetScalar(), 0.0f);
        clamp.SetDampen(-2.0f);
        clamp.CheckConsistency();
        EXPECT_EQ(clamp.GetDampen(), 0.0f);
        // NaN fails ordinary comparisons, so a plain clamp could let it through; Sanitize reports
        // the change and puts dampen back to 1.
        clamp.SetDampen(std::nanf(""));
        EXPECT_TRUE(clamp.Sanitize());
        EXPECT_EQ(clamp.GetDampen(), 1.0f);
    }
}
