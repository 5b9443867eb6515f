/*
 * Checks the modules that change how particles look or spin: colour and rotation by speed,
 * rotation over lifetime, and texture sheet frames, together with the faster gradient evaluation.
 * MakeParticles supplies a uniform store, and each module's Update is then run over an index range
 * of it. Colours and frames go to separate arrays given by the caller, while rotation speeds are
 * added inside the store. Settings are repaired by CheckConsistency, which a test calls itself
 * after the setters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "Runtime/Particles/LookModules.h"
#include "Runtime/Particles/ParticleSystemParticles.h"

namespace
{
    // A start lifetime of 1 makes the lifetime argument equal to the remaining fraction of life.
    // Velocity lies along x alone, so for the non-negative speeds used here its length is the
    // speed. The seeds differ per particle and are fixed, so random choices vary across the store
    // yet repeat between runs.
    ParticleSystemParticles MakeParticles(std::size_t n, float lifetime, float speed)
    {
        ParticleSystemParticles ps;
        EXPECT_TRUE(ps.array_resize(n));
        for (std::size_t i = 0; i < n; ++i)
        {
            ps.startLifetime[i] = 1.0f;
            ps.lifetime[i] = lifetime;
            ps.velocity[i] = Vector3f(speed, 0.0f, 0.0f);
            ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            ps.randomSeed[i] = std::uint32_t(i * 7919u + 1u);
            ps.color[i] = ColorRGBA(255, 255, 255, 255);
        }
        return ps;
    }

    // With the default time the middle alpha key coincides with the middle colour key, so the
    // gradient has three distinct key times. Any other time between 0 and 1 adds a fourth.
    GradientNEW BlackToRed(float alphaKeyTime = 0.3f)
    {
        GradientNEW gradient;
        const GradientColorKey colors[] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(0.2f, 0.9f, 0.5f, 1), 0.3f}, {ColorRGBAf(1, 0, 0, 1), 1.0f}};
        const GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {0.2f, alphaKeyTime}, {0.0f, 1.0f}};
        gradient.SetKeys(colors, 3, alphas, 3);
        return gradient;
    }

    int LargestChannelDifference(const GradientNEW& gradient)
    {
        OptimizedGradient fast;
        gradient.BuildOptimizedGradient(fast);
        int largest = 0;
        // The times run from -0.01 to 1.01, so both evaluations are also compared just outside the
        // gradient's range.
        for (int i = -2; i <= 202; ++i)
        {
            const float t = float(i) / 200.0f;
            const ColorRGBA a = EvaluateOptimizedGradient(fast, t), b = gradient.Evaluate(t);
            // Indexing from the address of r steps through the four channels and relies on r, g, b
            // and a lying next to each other as single bytes.
            for (int c = 0; c < 4; ++c)
                largest = std::max(largest, std::abs(int((&a.r)[c]) - int((&b.r)[c])));
        }
        return largest;
    }

    TEST(OptimizedGradientEvaluation, CloseToTheKeyEvaluation)
    {
        // Keys sharing their times: the samples are the keys and only the fraction rounds.
        EXPECT_LE(LargestChannelDifference(BlackToRed(0.3f)), 1);
        // An alpha key inside a colour segment adds a sample that is itself rounded down, so the
        // colour between it and the next key can be one more step low.
        EXPECT_LE(LargestChannelDifference(BlackToRed(0.6f)), 2);
    }

    TEST(ColorModules, ModulateTheRenderColoursOnly)
    {
        // Multiplying by white returns the other colour unchanged, and multiplying by 0 gives 0,
        // so 255 has to act as exactly one.
        EXPECT_EQ(ModulateColor(ColorRGBA(255, 255, 255, 255), ColorRGBA(10, 20, 30, 40)).g, 20);
        EXPECT_EQ(ModulateColor(ColorRGBA(0, 0, 0, 0), ColorRGBA(10, 20, 30, 40)).a, 0);

        ColorBySpeedModule bySpeed;
        bySpeed.GetGradient().maxGradient = BlackToRed();
        bySpeed.GetGradient().minMaxState = kMinMaxGradientGradient;
        // The speeds pick the two ends of the gradient: 0 gives opaque black, and 3 gives the last
        // key, red with alpha 0.
        for (float speed : {0.0f, 3.0f})
        {
            ParticleSystemParticles ps = MakeParticles(1, 1.0f, speed);
            // The module works on a copy of the colours, so its tint is not multiplied into the
            // stored colour again on every update.
            std::vector<ColorRGBA> colors(ps.color.begin(), ps.color.end());
            bySpeed.Update(ps, colors.data(), 0, 1);
            const ColorRGBA expected = speed == 0.0f ? ColorRGBA(0, 0, 0, 255) : ColorRGBA(255, 0, 0, 0);
            EXPECT_EQ(colors[0].r, expected.r) << speed;
            EXPECT_EQ(colors[0].a, expected.a) << speed;
            EXPECT_EQ(ps.color[0].r, 255) << "the stored colour stays";
        }
    }

    // A range of 5 to 5 has no width to spread speeds over. The colour module lowers the start to
    // 4.999 and the rotation module raises the end to 5.001, so the two repairs are not
    // interchangeable.
    TEST(SpeedRanges, EachModuleWidensItsOwnEnd)
    {
        ColorBySpeedModule color;
        color.SetRange(Vector2f(5.0f, 5.0f));
        color.CheckConsistency();
        EXPECT_NEAR(color.GetRange().x, 4.999f, 1e-6f);
        EXPECT_EQ(color.GetRange().y, 5.0f);
        RotationBySpeedModule rotation;
        rotation.SetRange(Vector2f(5.0f, 5.0f));
        rotation.CheckConsistency();
        EXPECT_EQ(rotation.GetRange().x, 5.0f);
        EXPECT_NEAR(rotation.GetRange().y, 5.001f, 1e-6f);
    }

    TEST(RotationModules, AddSpeedOnlyWhenTheStoreKeepsIt)
    {
        RotationModule rotation;
        rotation.GetCurve().SetScalar(2.0f);
        ParticleSystemParticles ps = MakeParticles(3, 0.5f, 1.0f);
        rotation.Update(ps, 0, 3);
        EXPECT_TRUE(ps.rotationalSpeed.empty());
        // Switching the array on after the store has been sized gives entries that start at 0, so
        // the constant 2 shows up as exactly 2, and the second module adds 1.5 to make 3.5.
        ps.SetUsesRotationalSpeed();
        rotation.Update(ps, 0, 3);
        EXPECT_EQ(ps.rotationalSpeed[2], 2.0f);
        RotationBySpeedModule bySpeed;
        bySpeed.GetCurve().SetScalar(1.5f);
        bySpeed.Update(ps, 0, 3);
        EXPECT_EQ(ps.rotationalSpeed[2], 3.5f) << "a constant adds regardless of speed";
    }

    // Cycles are cut to a whole number of at least 1: 2.7 becomes 2 and 0.5 becomes 1. The row is
    // limited to 0 up to tilesY - 1, so row 9 of 4 becomes 3.
    TEST(UVModule, ConsistencyTable)
    {
        struct UVCase
        {
            const char* name;
            float cycles;
            int tilesY;
            int rowIndex;
            float expectedCycles;
            int expectedRow;
        };
        const UVCase cases[] = {
            {"cycles 2.7 loads as 2", 2.7f, 1, 0, 2.0f, 0},
            {"cycles 0.5 loads as 1", 0.5f, 1, 0, 1.0f, 0},
            {"row beyond the sheet takes the last row", 1.0f, 4, 9, 1.0f, 3},
            {"negative row takes the first", 1.0f, 4, -3, 1.0f, 0},
            {"non-finite cycles load as 1", INFINITY, 1, 0, 1.0f, 0},
        };
        for (const UVCase& c : cases)
        {
            UVModule uv;
            uv.SetCycles(c.cycles);
            uv.SetTiles(1, c.tilesY);
            uv.SetRowIndex(c.rowIndex);
            uv.CheckConsistency();
            EXPECT_EQ(uv.GetCycles(), c.expectedCycles) << c.name;
            EXPECT_EQ(uv.GetRowIndex(), c.expectedRow) << c.name;
        }
    }

    TEST(UVModule, SheetPositions)
    {
        UVModule uv;
        uv.GetFrameOverTime().SetScalar(1.0f);
        ParticleSystemParticles ps = MakeParticles(64, 0.5f, 0.0f);
        // Prefilled with -1, which no valid position equals, so an Update that writes nothing is
        // noticed.
        std::vector<float> frames(64, -1.0f);
        uv.Update(ps, frames.data(), 0, 64);
        EXPECT_EQ(frames[0], 0.0f) << "the fraction of a whole cycle is the first tile";

        // One row of a 4 x 4 sheet: the fixed last row, and random rows that differ per particle
        // but not per frame.
        uv.SetAnimationType(UVModule::kSingleRow);
        uv.SetTiles(4, 4);
        uv.SetRowIndex(9);
        // Row 9 is clamped to 3, which starts at 3/4 of the sheet. Half way along a row that is
        // 1/4 wide adds 0.125, giving 0.875.
        uv.SetRandomRow(false);
        uv.GetFrameOverTime().SetScalar(0.5f);
        uv.CheckConsistency();
        uv.Update(ps, frames.data(), 0, 1);
        EXPECT_NEAR(frames[0], 0.75f + 0.125f, 1e-6f);
        uv.SetRandomRow(true);
        uv.Update(ps, frames.data(), 0, 64);
        // All particles are half way along their row, so the number of distinct positions is the
        // number of rows chosen.
        std::set<float> rows(frames.begin(), frames.end());
        EXPECT_GT(rows.size(), 1u);
        std::vector<float> again(64);
        uv.Update(ps, again.data(), 0, 64);
        EXPECT_EQ(frames, again);
        for (float f : frames)
        {
            EXPECT_GE(f, 0.0f);
            EXPECT_LT(f, 1.0f);
        }
        // Stored tile counts whose product overflows an int still give positions in range.
        uv.SetTiles(100000, 100000);
        // The product is 10^10, well above the int limit of about 2.1 * 10^9. Positions must stay
        // below 1, since 1 would already lie past the last tile.
        uv.Update(ps, frames.data(), 0, 64);
        for (float f : frames)
            EXPECT_TRUE(f >= 0.0f && f < 1.0f);
    }
}
