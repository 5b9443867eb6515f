/*
 * Interns shader property names as integer IDs and looks the names up again. User names are
 * numbered from 0 in order of first use, while built-in names get IDs with tag bits at the top and
 * use up no user number. The table is shared by the whole program, so the test empties it first to
 * get predictable numbers and empties it again at the end.
 */
#include "Runtime/Shaders/FastPropertyName.h"

#include <gtest/gtest.h>

TEST(FastPropertyName, UserNamesAndBuiltinNames)
{
    FastPropertyName::Cleanup();
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
    const int mainTex = FastPropertyName::Intern("_MainTex");
    EXPECT_EQ(mainTex, 0);
    EXPECT_EQ(FastPropertyName::Intern("_MainTex"), mainTex);
    EXPECT_EQ(FastPropertyName::Intern("_maintex"), 1); // case-sensitive
    EXPECT_STREQ(FastPropertyName::GetName(mainTex), "_MainTex");
    EXPECT_STREQ(FastPropertyName::GetName(7), "<noninit>");

    // Built-in parameters get tagged IDs and keep the user numbering dense.
    const int fogStart = FastPropertyName::Intern("orvel_FogStart");
    EXPECT_EQ(std::uint32_t(fogStart), 0x40000000u + 73u);
    EXPECT_TRUE(FastPropertyName::IsBuiltinID(fogStart));
    EXPECT_STREQ(FastPropertyName::GetName(fogStart), "orvel_FogStart");
    const int shadow = FastPropertyName::Intern("orvel_World2Shadow0");
    EXPECT_EQ(std::uint32_t(shadow), 0x80000000u + 5u);
    EXPECT_STREQ(FastPropertyName::GetName(shadow), "_World2Shadow");
    const int white = FastPropertyName::Intern("white");
    EXPECT_EQ(std::uint32_t(white), 0xC0000000u);
    EXPECT_EQ(FastPropertyName::GetBuiltinTag(white), FastPropertyName::kBuiltinTexEnvTag);
    EXPECT_EQ(FastPropertyName::Intern("_Color"), 2);
    EXPECT_FALSE(FastPropertyName::IsBuiltinID(2));
    // As bits, -1 has both top bits set like a texture-environment ID, so it needs to be told
    // apart from the tagged IDs.
    EXPECT_FALSE(FastPropertyName::IsBuiltinID(-1));

    FastPropertyName name("_Color");
    EXPECT_EQ(name.index, 2);
    EXPECT_STREQ(name.GetName(), "_Color");

    FastPropertyName::Cleanup();
    EXPECT_EQ(FastPropertyName::GetUserNameCount(), 0);
    // Numbering restarts after a cleanup: _Color was 2 and is now 0, so IDs kept from before no
    // longer fit.
    EXPECT_EQ(FastPropertyName::Intern("_Color"), 0);
    FastPropertyName::Cleanup();
}
