#pragma once
// Byte-range hashes used for keys and content checks (shader programs, collision cells, ...).
// Both are the published Murmur hashes, read little-endian, so results are the same on every
// machine the engine runs on.

#include <cstddef>
#include <cstdint>

// MurmurHash2A: 32-bit result, multiplier 0x5bd1e995, the length mixed in at the end.
std::uint32_t HashBytes32(const void* data, std::size_t length, std::uint32_t seed);

// MurmurHash64A: 64-bit result, multiplier 0xc6a4a7935bd1e995.
std::uint64_t HashBytes64(const void* data, std::size_t length, std::uint64_t seed);
