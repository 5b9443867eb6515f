/*
 * Checks the 32-bit and 64-bit byte hashes against known verification values, then checks that the
 * address of the data has no influence and that the seed has.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Utilities/Hash.h"

namespace
{
// The published verification of both hashes: hash the keys {}, {0}, {0,1}, ... {0..254} with
// seeds 256 - length, hash the concatenated results with seed 0 and take its first 32 bits.
template<class Hash, class Result>
std::uint32_t VerificationValue(Hash hash)
{
    std::uint8_t key[256];
    std::vector<std::uint8_t> results(256 * sizeof(Result));
    for (int i = 0; i < 256; ++i)
    {
        // Key i has length i, so the byte stored here is first hashed in the next round; round 0
        // hashes no bytes at all, with seed 256.
        key[i] = std::uint8_t(i);
        const Result r = hash(key, std::size_t(i), Result(256 - i));
        std::memcpy(&results[std::size_t(i) * sizeof(Result)], &r, sizeof(Result));
    }
    const Result final = hash(results.data(), results.size(), Result(0));
    // The mask changes nothing for the 32-bit hash and keeps the low half of the 64-bit one.
    return std::uint32_t(final & 0xFFFFFFFFu);
}

TEST(Hash, MatchesThePublishedVerificationValues)
{
    EXPECT_EQ((VerificationValue<decltype(&HashBytes32), std::uint32_t>(&HashBytes32)), 0x7FBD4396u);
    EXPECT_EQ((VerificationValue<decltype(&HashBytes64), std::uint64_t>(&HashBytes64)), 0x1F0D3804u);
}

TEST(Hash, ResultDoesNotDependOnAlignmentAndSeedMatters)
{
    alignas(16) std::uint8_t buffer[64];
    for (int i = 0; i < 64; ++i)
        buffer[i] = std::uint8_t(i * 7 + 3);
    // Length 23 is a multiple of neither 4 nor 8, so leftover bytes at the end are covered as
    // well.
    const std::uint32_t aligned32 = HashBytes32(buffer, 23, 0x9747b28c);
    const std::uint64_t aligned64 = HashBytes64(buffer, 23, 1);
    // Source and target overlap by 22 bytes, which memmove allows and memcpy does not.
    std::memmove(buffer + 1, buffer, 23);
    EXPECT_EQ(HashBytes32(buffer + 1, 23, 0x9747b28c), aligned32);
    EXPECT_EQ(HashBytes64(buffer + 1, 23, 1), aligned64);
    EXPECT_NE(HashBytes32(buffer + 1, 23, 0), aligned32);
    EXPECT_NE(HashBytes64(buffer + 1, 23, 2), aligned64);
}
} // namespace
