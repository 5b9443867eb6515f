/*
 * Checks how keyword names become indices and how indices become bits in a two-word set. The
 * registry is shared state that hands an unseen name the next free index, so the order of lookups
 * decides the expected numbers, and the test clears the registry first and last.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include <gtest/gtest.h>

TEST(ShaderKeywords, BuiltinsComeFirstAndTheRegistryHoldsSixtyFour)
{
    ShaderKeywords::Cleanup();
    EXPECT_EQ(ShaderKeywords::GetKeywordIndex("SPOT"), 0);
    EXPECT_EQ(ShaderKeywords::GetKeywordIndex("SHADOWS_NATIVE"), 11);
    EXPECT_EQ(ShaderKeywords::GetKeywordIndex("HDR_LIGHT_PREPASS_ON"), 18);
    EXPECT_EQ(ShaderKeywords::GetKeywordIndex("MY_FIRST"), 19);
    EXPECT_EQ(ShaderKeywords::GetKeywordIndex("spot"), 20); // names are case-sensitive
    for (int i = 0; i < 43; ++i)
        EXPECT_EQ(ShaderKeywords::GetKeywordIndex("K" + std::to_string(i)), 21 + i);
    EXPECT_EQ(ShaderKeywords::GetKeywordCount(), 64);
    // A full registry answers a new name with 64, one past the last index, and does not store it.
    EXPECT_EQ(ShaderKeywords::GetKeywordIndex("ONE_TOO_MANY"), 64);
    EXPECT_EQ(ShaderKeywords::GetKeywordIndex("ONE_TOO_MANY"), 64);
    EXPECT_EQ(ShaderKeywords::GetKeywordCount(), 64);
    EXPECT_EQ(ShaderKeywords::GetKeywordIndex("K42"), 63);

    // Sets: low word for 0-31, high word for 32-63, nothing for 64.
    const ShaderKeywordSet set = BuildShaderKeywordSet({ "POINT", "K42", "POINT", "ONE_TOO_MANY", "K20" });
    EXPECT_EQ(set.words[0], 1u << 3);
    // K42 has index 63, so bit 31; K20 has 21 + 20 = 41, so bit 9.
    EXPECT_EQ(set.words[1], (1u << 31) | (1u << (41 - 32)));
    EXPECT_TRUE(set.IsEnabled(63));
    EXPECT_FALSE(set.IsEnabled(64));

    // Teardown forgets the names; the built-ins come back.
    ShaderKeywords::Cleanup();
    EXPECT_EQ(ShaderKeywords::GetKeywordIndex("MY_FIRST"), 19);
    ShaderKeywords::Cleanup();
}
