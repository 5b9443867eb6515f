/*
 * Plain arithmetic on the numbers a script passes, with no texture touched: a pixel block is
 * sorted into one of four outcomes, and a handle is narrowed only if it fits.
 */
#include "Runtime/Scripting/TextureBindingChecks.h"

#include <algorithm>
#include <limits>

PixelBlockCheck CheckPixelBlock(const PixelBlockRequest& request, int width, int height, int levelCount)
{
    if (request.mipLevel < 0 || request.mipLevel >= levelCount)
        return PixelBlockCheck::kInvalidMipLevel;
    // Levels count from a shift of at most 31 here: levelCount is at most 32 for int sizes.
    const std::int64_t levelWidth = std::max(width >> request.mipLevel, 1);
    // For a 256 x 64 texture, level 7 is 2 x 1: 64 >> 7 gives 0, raised to 1.
    const std::int64_t levelHeight = std::max(height >> request.mipLevel, 1);
    if (request.x < 0 || request.y < 0 || request.width < 0 || request.height < 0)
        return PixelBlockCheck::kOutsideLevel;
    if (std::int64_t(request.x) + request.width > levelWidth || std::int64_t(request.y) + request.height > levelHeight)
        return PixelBlockCheck::kOutsideLevel;
    // Tested after the edges, so an empty block at x == levelWidth is kEmpty, but one starting
    // further out is kOutsideLevel.
    if (request.width == 0 || request.height == 0)
        return PixelBlockCheck::kEmpty;
    return PixelBlockCheck::kReadable;
}

bool NativeTextureNameFromHandle(std::uintptr_t handle, std::uint32_t* name)
{
    if (handle > std::numeric_limits<std::uint32_t>::max())
        return false;
    *name = std::uint32_t(handle);
    return true;
}
