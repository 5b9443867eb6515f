#pragma once
// Random UUIDs from the system's UUID service, and their text form (unique file names in the
// download cache, for example).

#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

enum { kUUIDByteCount = 16 };

// 16 bytes of a newly generated random UUID.
void CreateUUIDBytes(std::uint8_t (&bytes)[kUUIDByteCount]);

// 32 lower-case hexadecimal digits: the bytes read as four 32-bit little-endian words, each
// written most significant digit first (bytes 3, 2, 1, 0, then 7-4, 11-8 and 15-12).
EngineString UUIDBytesToHexString(const std::uint8_t (&bytes)[kUUIDByteCount]);
