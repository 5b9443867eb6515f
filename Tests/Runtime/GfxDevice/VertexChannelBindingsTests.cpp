/*
 * Checks the record that says which mesh channel feeds which shader input slot, with no GL context
 * needed. The tests bind and unbind pairs, then read the result back through a mask of channels, a
 * mask of slots, a lookup by slot and a flag that tells whether the pairs are the standard ones.
 * The last test covers the lookup of channels by name.
 */
#include "Runtime/GfxDevice/VertexChannelBindings.h"

#include <gtest/gtest.h>

TEST(VertexChannelBindings, FreshRecordIsDefaultAndEmpty)
{
    VertexChannelBindings b;
    EXPECT_TRUE(b.IsDefault());
    EXPECT_EQ(b.GetTargetMask(), 0u);
    EXPECT_EQ(b.GetSourceMask(), 0u);
    for (int slot = 0; slot < kVertexInputCount; ++slot)
        EXPECT_EQ(b.GetSourceForSlot(VertexInputSlot(slot)), VertexChannelBindings::kUnbound);
}

TEST(VertexChannelBindings, DefaultPairsKeepTheRecordDefault)
{
    VertexChannelBindings b;
    const VertexChannel channels[] = { kVertexChannelVertex, kVertexChannelNormal, kVertexChannelColor,
        kVertexChannelTexCoord0, kVertexChannelTexCoord1, kVertexChannelTangent };
    for (VertexChannel c : channels)
        b.Bind(c, VertexChannelBindings::DefaultSlotForChannel(c));
    EXPECT_TRUE(b.IsDefault());
    EXPECT_EQ(b.GetSourceMask(), std::uint32_t(kVertexChannelMaskAll));
    // The six channels land in slots 1 to 3 and 5 to 7. The tangent goes to the third texture
    // coordinate slot, as the next check shows.
    EXPECT_EQ(b.GetTargetMask(), (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5) | (1u << 6) | (1u << 7));
    EXPECT_EQ(b.GetSourceForSlot(kVertexInputTexCoord2), kVertexChannelTangent);
}

TEST(VertexChannelBindings, RemappingMakesItNonDefaultUntilUnbound)
{
    VertexChannelBindings b;
    b.Bind(kVertexChannelNormal, kVertexInputNormal);
    EXPECT_TRUE(b.IsDefault());
    b.Bind(kVertexChannelNormal, kVertexInputTexCoord0);
    EXPECT_FALSE(b.IsDefault());
    b.Bind(kVertexChannelVertex, kVertexInputVertex);
    EXPECT_FALSE(b.IsDefault()); // binding never makes it default again

    // The normal in slot TexCoord0 was the one non-standard pair, so taking it out is what makes
    // the record default again.
    b.Unbind(kVertexInputTexCoord0);
    EXPECT_TRUE(b.IsDefault());
    EXPECT_EQ(b.GetSourceForSlot(kVertexInputTexCoord0), VertexChannelBindings::kUnbound);
    EXPECT_EQ(b.GetTargetMask() & (1u << kVertexInputTexCoord0), 0u);
    EXPECT_NE(b.GetSourceMask() & kVertexChannelMaskNormal, 0u); // the channel bit stays
}

TEST(VertexChannelBindings, GenericAttributesAreNeverDefault)
{
    VertexChannelBindings b;
    b.Bind(kVertexChannelVertex, kVertexInputAttr0);
    EXPECT_FALSE(b.IsDefault());
    EXPECT_EQ(b.GetSourceForSlot(kVertexInputAttr0), kVertexChannelVertex);
}

// The whole name has to match: TexCoord stands for the first set, yet TEXCOORD0 is unknown, and a
// trailing space is not trimmed. Unknown names give -1.
TEST(VertexChannelFromName, AnyLetterCaseOfTheSixNames)
{
    struct Case { const char* name; std::int32_t code; };
    const Case cases[] = {
        { "VERTEX", 0 }, { "normal", 1 }, { "color", 2 }, { "TexCoord", 3 }, { "texcoord1", 4 }, { "Tangent", 5 },
        { "TEXCOORD0", -1 }, { "COLOUR", -1 }, { "", -1 }, { "VERTEX ", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(VertexChannelFromName(c.name), c.code) << c.name;
}
