#pragma once
// The standard reflected CRC-32 (polynomial 0xEDB88320, initial value 0xFFFFFFFF, final
// complement: the one of zlib) that Posarin value IDs are computed with.
//
// The 256-entry table is built once, on first use, under the one-time guard of a function-local
// static, so concurrent first calls from evaluation jobs build it once and never see it half
// filled. InitCRC32Table builds it ahead of time; ComputeCRC32 builds it itself when needed.

#include <cstddef>
#include <cstdint>

void InitCRC32Table();
const std::uint32_t* GetCRC32Table();
std::uint32_t ComputeCRC32(const void* data, std::size_t length);
std::uint32_t ComputeCRC32(const char* text);
