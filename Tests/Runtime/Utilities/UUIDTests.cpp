/*
 * Checks how the sixteen bytes of a UUID become 32 hex digits, and that new UUIDs carry the
 * version and variant bits and differ from each other.
 */
#include <gtest/gtest.h>

#include <set>

#include "Runtime/Utilities/UUID.h"

namespace
{
TEST(UUID, HexTextWritesFourLittleEndianWords)
{
    std::uint8_t bytes[kUUIDByteCount];
    for (int i = 0; i < kUUIDByteCount; ++i)
        bytes[i] = std::uint8_t(i);
    // Bytes 00 01 02 03 are read as the word 0x03020100, so every group of four appears reversed.
    EXPECT_EQ(UUIDBytesToHexString(bytes), "03020100070605040b0a09080f0e0d0c");
    // Byte 3 is the top byte of the first word and so supplies its first two digits.
    bytes[3] = 0xAB;
    EXPECT_EQ(UUIDBytesToHexString(bytes).substr(0, 8), "ab020100");
}

TEST(UUID, NewUUIDsAreRandomVersionFour)
{
    std::set<EngineString> seen;
    for (int i = 0; i < 32; ++i)
    {
        std::uint8_t bytes[kUUIDByteCount];
        CreateUUIDBytes(bytes);
        EXPECT_EQ(bytes[6] >> 4, 4);          // version: random
        // Only the top two bits are fixed, as binary 10; the byte may be anything from 0x80 to
        // 0xBF.
        EXPECT_EQ(bytes[8] & 0xC0, 0x80);     // variant
        const EngineString text = UUIDBytesToHexString(bytes);
        EXPECT_EQ(text.size(), 32u);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), EngineString::npos);
        seen.insert(text);
    }
    // The set drops duplicates, so a full count means no text came up twice.
    EXPECT_EQ(seen.size(), 32u);
}
} // namespace
