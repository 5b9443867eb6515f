/*
 * Both hashes consume the input in whole blocks assembled byte by byte, fold in the few bytes left
 * over, and finish with shifts and multiplies that spread the last changes over the result. The
 * 32-bit one sends blocks, tail and length through the same mixing step; the 64-bit one puts the
 * length into its starting value and mixes inline. Neither keeps state between calls or needs
 * aligned data.
 */
#include "Runtime/Utilities/Hash.h"


namespace
{
inline std::uint32_t LoadLE32(const unsigned char* p)
{
    // Each byte is widened before its shift, since a byte of 0x80 or more promoted to int would
    // not fit after << 24. Bytes 01 02 03 04 give 0x04030201.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

inline std::uint64_t LoadLE64(const unsigned char* p)
{
    return std::uint64_t(LoadLE32(p)) | (std::uint64_t(LoadLE32(p + 4)) << 32);
}

constexpr std::uint32_t kM32 = 0x5bd1e995u;
constexpr int kR32 = 24;

inline void Mix32(std::uint32_t& h, std::uint32_t k)
{
    k *= kM32;
    k ^= k >> kR32;
    k *= kM32;
    h *= kM32;
    h ^= k;
}
} // namespace

std::uint32_t HashBytes32(const void* data, std::size_t length, std::uint32_t seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // The algorithm mixes the length in as a 32-bit word.
    const std::uint32_t lengthWord = static_cast<std::uint32_t>(length);
    std::uint32_t h = seed;

    std::size_t remaining = length;
    while (remaining >= 4)
    {
        Mix32(h, LoadLE32(bytes));
        bytes += 4;
        remaining -= 4;
    }

    std::uint32_t tail = 0;
    switch (remaining)
    {
    case 3: tail ^= std::uint32_t(bytes[2]) << 16; [[fallthrough]];
    case 2: tail ^= std::uint32_t(bytes[1]) << 8; [[fallthrough]];
    case 1: tail ^= std::uint32_t(bytes[0]); break;
    default: break;
    }

    // Mixed in even when no bytes are left and tail is 0, so dropping it for such lengths would
    // change their hashes.
    Mix32(h, tail);
    Mix32(h, lengthWord);

    h ^= h >> 13;
    h *= kM32;
    h ^= h >> 15;
    return h;
}

std::uint64_t HashBytes64(const void* data, std::size_t length, std::uint64_t seed)
{
    constexpr std::uint64_t m = 0xc6a4a7935bd1e995ull;
    constexpr int r = 47;

    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t h = seed ^ (std::uint64_t(length) * m);

    const std::size_t blocks = length / 8;
    for (std::size_t i = 0; i < blocks; ++i, bytes += 8)
    {
        std::uint64_t k = LoadLE64(bytes);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    switch (length & 7)
    {
    case 7: h ^= std::uint64_t(bytes[6]) << 48; [[fallthrough]];
    case 6: h ^= std::uint64_t(bytes[5]) << 40; [[fallthrough]];
    case 5: h ^= std::uint64_t(bytes[4]) << 32; [[fallthrough]];
    case 4: h ^= std::uint64_t(bytes[3]) << 24; [[fallthrough]];
    case 3: h ^= std::uint64_t(bytes[2]) << 16; [[fallthrough]];
    case 2: h ^= std::uint64_t(bytes[1]) << 8; [[fallthrough]];
    // Cases 7 to 2 fall through to here, so a tail is multiplied in once; a length divisible by 8
    // skips it.
    case 1:
        h ^= std::uint64_t(bytes[0]);
        h *= m;
        break;
    default: break;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
