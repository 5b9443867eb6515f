#include "External/tintcraft/Library/ShaderParserInterm.h"
#include "Runtime/Shaders/ShaderErrors.h"

#include <gtest/gtest.h>

TEST(ParserChannelBindings, ValidatesPairsAndMergesSetSlots)
{
    ShaderErrors errors;
    ParserChannelBindings b;
    EXPECT_TRUE(b.Bind(kVertexChannelVertex, kVertexInputVertex, true, &errors));
    EXPECT_TRUE(b.Bind(kVertexChannelTangent, kVertexInputTexCoord2, true, &errors));
    EXPECT_TRUE(b.Bind(kVertexChannelColor, kVertexInputAttr0 + 15, true, &errors));
    EXPECT_FALSE(b.Bind(kVertexChannelColor, kVertexInputVertex, true, &errors));
    EXPECT_FALSE(b.Bind(kVertexChannelNormal, kVertexInputColor, true, &errors));
    EXPECT_FALSE(b.Bind(-1, kVertexInputAttr0, true, &errors));
    ASSERT_EQ(errors.GetCount(), 3u);
    EXPECT_EQ(errors.begin()->message, "Invalid channel binding (-1 to 13)");
    EXPECT_EQ(errors.begin()->line, 0);
    EXPECT_EQ(b.targetMask, (1u << 1) | (1u << 7) | (1u << 28));
    EXPECT_EQ(b.sourceMask, (1u << 0) | (1u << 5) | (1u << 2));

    // Unchecked bindings take any pair within range, and nothing out of range.
    ParserChannelBindings raw;
    EXPECT_TRUE(raw.Bind(kVertexChannelColor, kVertexInputVertex, false, nullptr));
    EXPECT_FALSE(raw.Bind(-1, kVertexInputNormal, false, nullptr));
    EXPECT_FALSE(raw.Bind(kVertexChannelColor, 29, false, nullptr));
    EXPECT_EQ(raw.targetMask, 1u << 1);

    // Merging copies only the slots that were set.
    ParserChannelBindings dest;
    dest.Bind(kVertexChannelNormal, kVertexInputNormal, false, nullptr);
    dest.Bind(kVertexChannelTexCoord0, kVertexInputTexCoord0, false, nullptr);
    ParserChannelBindings partial;
    partial.Bind(kVertexChannelColor, kVertexInputVertex, false, nullptr);
    partial.Bind(kVertexChannelTexCoord1, kVertexInputTexCoord0, false, nullptr);
    partial.MergeInto(dest);
    EXPECT_EQ(dest.slots[kVertexInputVertex], kVertexChannelColor);
    EXPECT_EQ(dest.slots[kVertexInputNormal], kVertexChannelNormal);
    EXPECT_EQ(dest.slots[kVertexInputTexCoord0], kVertexChannelTexCoord1);
    EXPECT_EQ(dest.slots[kVertexInputColor], -1);
    EXPECT_EQ(dest.targetMask, (1u << 1) | (1u << 3) | (1u << 5));
}

TEST(ParserTagMap, CopiesAreIndependentAndMergesKeepPresentKeys)
{
    ParserTagMap a;
    a.Set(3, 30);
    a.Set(1, 10);
    a.Set(3, 31); // replaces
    ParserTagMap copy = a;
    copy.Set(2, 20);
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(copy.size(), 3u);
    EXPECT_EQ(*a.Find(3), 31);
    EXPECT_EQ(a.Find(2), nullptr);

    ParserTagMap block;
    block.Set(3, 99);
    block.Set(0, 5);
    a.MergeKeepExisting(block);
    std::vector<std::pair<int, int>> entries(a.begin(), a.end());
    EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{ { 0, 5 }, { 1, 10 }, { 3, 31 } }));
    EXPECT_EQ(*copy.Find(3), 31);
    EXPECT_EQ(copy.Find(0), nullptr);

    // A state copied for a pass keeps its tags when the original changes later.
    ParserShaderState state;
    state.tags.Set(7, 70);
    ParserShaderState passCopy = state;
    state.tags.Set(7, 71);
    state.zWrite = false;
    EXPECT_EQ(*passCopy.tags.Find(7), 70);
    EXPECT_TRUE(passCopy.zWrite);
}
