/*
 * Pins the exact output of the particle random generator, so that a change to its seeding or its
 * bit mixing fails here. The tests run from one seeded object to the shared seed counter and the
 * global generators, which outlive a test.
 */
#include <gtest/gtest.h>

#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/XorShiftRandom.h"

namespace
{
    TEST(XorShiftRandom, SeedWordsAndFirstValuesOfSeven)
    {
        XorShiftRandom random(7);
        EXPECT_EQ(random.x, 7u);
        EXPECT_EQ(random.y, 7u * 1812433253u + 1u);
        // The closed forms of the recurrence.
        EXPECT_EQ(random.z, 7u * 88293849u + 1812433254u);
        EXPECT_EQ(random.w, 7u * 1790253981u + 1900727103u);

        EXPECT_EQ(random.y, 0xF434C1C4u);
        EXPECT_EQ(random.z, 0x90DE5655u);
        EXPECT_EQ(random.w, 0x5C3E8C8Au);

        // The first values of seed 7.
        EXPECT_EQ(random.Get(), 0x5C3EBF32u);
        EXPECT_EQ(random.Get(), 0x0E566F90u);
        EXPECT_EQ(random.Get(), 0x6C58FCF1u);
    }

    TEST(XorShiftRandom, FloatCoversZeroToOneInclusive)
    {
        EXPECT_EQ(XorShiftRandom::BitsToFloat(0x7FFFFFu), 1.0f);
        // Just the low 23 bits count: here they are all zero, and the nine set bits above them
        // change nothing.
        EXPECT_EQ(XorShiftRandom::BitsToFloat(0xFF800000u), 0.0f);
        EXPECT_EQ(XorShiftRandom::BitsToFloat(0xFFFFFFFFu), 1.0f);
        XorShiftRandom random(123);
        for (int i = 0; i < 1000; ++i)
        {
            const float f = random.GetFloat();
            ASSERT_GE(f, 0.0f);
            ASSERT_LE(f, 1.0f);
        }
    }

    TEST(XorShiftRandom, SeedCounterPreIncrements)
    {
        ResetParticleSeedCounter();
        EXPECT_EQ(NextParticleSeed(), 1u);
        EXPECT_EQ(NextParticleSeed(), 2u);
        EXPECT_EQ(NextParticleSeed(), 3u);
        // The counter is shared state, so it is put back for whatever runs next.
        ResetParticleSeedCounter();
    }

    TEST(XorShiftRandom, LevelLoaderSeedsTheGlobalGenerators)
    {
        std::uint32_t words[4];
        XorShiftRandom::ComputeSeedWords(3, words);
        SeedParticleRandomGenerator(1, words);
        XorShiftRandom expected(3);
        EXPECT_EQ(GetParticleGlobalGenerator(1).Get(), expected.Get());
        // Out-of-range generators and a null state are refused, not written.
        const XorShiftRandom before = GetParticleGlobalGenerator(0);
        SeedParticleRandomGenerator(4, words);
        SeedParticleRandomGenerator(-1, words);
        SeedParticleRandomGenerator(0, nullptr);
        EXPECT_EQ(GetParticleGlobalGenerator(0).x, before.x);
        EXPECT_EQ(GetParticleGlobalGenerator(0).w, before.w);
    }
}
