#pragma once
// Checks the texture bindings make on what a script passes, before anything is allocated or
// handed to the texture: the numbers come from script code, and a pixel block's size decides
// how large the managed array would be.

#include <cstdint>

enum class PixelBlockCheck
{
    kReadable,          // inside the level: read it
    kEmpty,             // a zero width or height inside the level: an empty array
    kInvalidMipLevel,   // no such level in memory: logged, an empty array
    kOutsideLevel       // a negative size or coordinate, or a block past the level's edge
};

struct PixelBlockRequest
{
    int x, y, width, height, mipLevel;
};

// The request held against a texture of `width` x `height` whose memory copy has `levelCount`
// levels; a level is the texture's size shifted by the level, at least 1. Edges are compared in
// 64 bits, so no sum can wrap.
PixelBlockCheck CheckPixelBlock(const PixelBlockRequest& request, int width, int height, int levelCount);

// The GL name a pointer-sized native texture handle carries; false, leaving *name alone, when the
// handle does not fit the 32 bits of a GL name (it is refused, never truncated).
bool NativeTextureNameFromHandle(std::uintptr_t handle, std::uint32_t* name);
