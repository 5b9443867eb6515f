/*
 * Checks that tag names map to consecutive IDs in order of first use and that an ID leads back to
 * a name. The table is shared, so the test clears it before relying on ID 0.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include <gtest/gtest.h>

TEST(ShaderTags, IDsIgnoreLetterCaseAndKeepTheFirstSpelling)
{
    ClearShaderTags();
    const int queue = GetShaderTagID("Queue");
    EXPECT_EQ(queue, 0);
    EXPECT_EQ(GetShaderTagID("QUEUE"), queue);
    EXPECT_EQ(GetShaderTagID("queue"), queue);
    EXPECT_EQ(GetShaderTagID("Transparent"), 1);
    EXPECT_EQ(GetShaderTagID("Queue2"), 2);
    EXPECT_EQ(GetShaderTagName(queue), "Queue");
    EXPECT_EQ(GetShaderTagName(2), "Queue2");
    EXPECT_EQ(GetShaderTagName(3), "<unknown tag>");
    EXPECT_EQ(GetShaderTagName(-1), "<unknown tag>");
    // Only A to Z fold; other bytes compare as they are.
    EXPECT_NE(GetShaderTagID("\xC3\x89"), GetShaderTagID("\xC3\xA9"));
    ClearShaderTags();
    EXPECT_EQ(GetShaderTagCount(), 0);
    // After the clear, "QUEUE" is the first spelling seen, so it becomes the stored one.
    EXPECT_EQ(GetShaderTagID("QUEUE"), 0);
    EXPECT_EQ(GetShaderTagName(0), "QUEUE");
}
