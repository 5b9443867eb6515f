/*
 * Checks that version text packs into one 32-bit number whose fields run from major down to build,
 * so that plain integer comparison orders releases.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/VersionNumber.h"

namespace
{
TEST(VersionNumber, PacksDigitsIntoNibbles)
{
    struct Case { const char* text; std::uint32_t packed; };
    // "4.2.2f1" packs as 04, 2, 2, 8, 001: two major digits, minor, patch, release type and three
    // build digits. Missing parts are 0 but a missing type counts as 8, and a fourth build digit
    // is dropped.
    const Case cases[] = {
        {"4.2.2f1", 0x04228001}, {"3.5.7f6", 0x03578006}, {"4.2.0b4", 0x04206004}, {"4.3.0a12", 0x04304012},
        {"4.2", 0x04208000},     {"4", 0x04008000},       {"10.1", 0x10108000},    {"4.2.2p3", 0x04220003},
        {"4.2.2d2", 0x04222002}, {"4.2.2r1", 0x04228001}, {"4.2.2F1", 0x04228001}, {"4.2.", 0x04208000},
        {"4.2.2f1234", 0x04228123}, {"9.1", 0x09108000}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseVersionString(c.text), c.packed) << c.text;
}

TEST(VersionNumber, LaterReleasesCompareGreater)
{
    EXPECT_LT(ParseVersionString("4.2.1f4"), ParseVersionString("4.2.2f1"));
    EXPECT_LT(ParseVersionString("4.2.2f1"), ParseVersionString("4.2.2f10"));
    EXPECT_LT(ParseVersionString("4.2.2b9"), ParseVersionString("4.2.2f1"));
    // Compares 0x04908000 with 0x10008000: with two nibbles for the major number, 10 sorts above
    // 4.
    EXPECT_LT(ParseVersionString("4.9"), ParseVersionString("10.0"));
    EXPECT_EQ(GetVersionReleaseType(ParseVersionString("4.2.2p3")), std::uint32_t(kVersionReleaseOther));
}
} // namespace
