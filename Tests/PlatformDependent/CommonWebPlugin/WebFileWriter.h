#pragma once
// The web stream tests' files: the engine's writer of streamed web files (with every option a
// test needs to make odd files) and deterministic contents.

#include <cstdint>

#include "PlatformDependent/CommonWebPlugin/WebFileWriter.h"

// The CRC the loader checks: over the files' bytes in directory order.
std::uint32_t ComputeFilesCrc(const std::vector<WebFileEntry>& files);
// Deterministic bytes that compress somewhat.
Bytes MakeTestBytes(std::size_t size, std::uint32_t seed);
