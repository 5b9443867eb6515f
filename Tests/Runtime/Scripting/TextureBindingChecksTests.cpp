// The checks the texture bindings make on script numbers before anything is allocated.

#include "Runtime/Scripting/TextureBindingChecks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace
{
// The request is given as x, y, width, height and mip level; the texture's width and height are
// those of level 0.
struct BlockCase
{
    PixelBlockRequest request;
    int width, height, levels;
    PixelBlockCheck expected;
};

// A level's sides are the texture's halved once per level, but at least 1: level 5 of 64 x 32 is 2
// x 1, so a block two high falls outside, and level 6 is 1 x 1. Valid levels run from 0 to levels
// - 1. The huge values catch 32-bit arithmetic: 65536 * 65536 wraps to 0, and INT_MAX + 2
// overflows. An empty block may start on the far edge, at 4 of 4, but not beyond it, at 5.
const BlockCase kBlockCases[] = {
    { { 0, 0, 4, 4, 0 }, 4, 4, 3, PixelBlockCheck::kReadable },
    { { -1, 0, 4, 4, 0 }, 4, 4, 3, PixelBlockCheck::kOutsideLevel },
    { { 0, 0, 65536, 65536, 0 }, 4, 4, 3, PixelBlockCheck::kOutsideLevel },
    { { 3, 3, 2, 2, 0 }, 4, 4, 3, PixelBlockCheck::kOutsideLevel },
    { { 0, 0, 4, 4, 31 }, 4, 4, 3, PixelBlockCheck::kInvalidMipLevel },
    { { 0, 0, 1, 1, 3 }, 4, 4, 3, PixelBlockCheck::kInvalidMipLevel },
    { { 0, 0, 1, 1, -1 }, 4, 4, 3, PixelBlockCheck::kInvalidMipLevel },
    { { 0, 0, 2, 2, 1 }, 4, 4, 3, PixelBlockCheck::kReadable },
    { { 1, 0, 2, 1, 1 }, 4, 4, 3, PixelBlockCheck::kOutsideLevel },
    { { 0, 0, 1, 1, 6 }, 64, 32, 7, PixelBlockCheck::kReadable },
    { { 0, 0, 1, 2, 5 }, 64, 32, 7, PixelBlockCheck::kOutsideLevel },
    { { 0, 0, -1, 4, 0 }, 4, 4, 1, PixelBlockCheck::kOutsideLevel },
    { { 0, 0, 4, INT_MIN, 0 }, 4, 4, 1, PixelBlockCheck::kOutsideLevel },
    { { INT_MAX, 0, 2, 1, 0 }, 4, 4, 1, PixelBlockCheck::kOutsideLevel },
    { { 2, INT_MAX, 1, INT_MAX, 0 }, 4, 4, 1, PixelBlockCheck::kOutsideLevel },
    { { 4, 4, 0, 0, 0 }, 4, 4, 1, PixelBlockCheck::kEmpty },
    { { 0, 0, 0, 3, 0 }, 4, 4, 1, PixelBlockCheck::kEmpty },
    { { 5, 0, 0, 0, 0 }, 4, 4, 1, PixelBlockCheck::kOutsideLevel },
    // A texture without pixels has a 1 x 1 level of nothing: a 1 x 1 block is still inside.
    { { 0, 0, 1, 1, 0 }, 0, 0, 1, PixelBlockCheck::kReadable },
};
} // namespace

TEST(TextureBindingChecks, PixelBlocksAreHeldAgainstTheirLevel)
{
    for (const BlockCase& c : kBlockCases)
        EXPECT_EQ(CheckPixelBlock(c.request, c.width, c.height, c.levels), c.expected)
            << "block (" << c.request.x << ", " << c.request.y << ", " << c.request.width << ", " << c.request.height
            << ") level " << c.request.mipLevel << " of " << c.width << "x" << c.height;
}

TEST(TextureBindingChecks, NativeHandlesWiderThanAGLNameAreRefused)
{
    // A start value that is neither expected result, so accepting handle 0 must really write the
    // name.
    std::uint32_t name = 77;
    EXPECT_TRUE(NativeTextureNameFromHandle(0, &name));
    EXPECT_EQ(name, 0u);
    EXPECT_TRUE(NativeTextureNameFromHandle(0xffffffffu, &name));
    EXPECT_EQ(name, 0xffffffffu);
    // Where pointers have 32 bits the cast below would cut 0x100000005 down to 5, an acceptable
    // name, so the wide handles are tried only with wider pointers.
    if (sizeof(std::uintptr_t) > 4)
    {
        name = 77;
        // The lower halves are 0, 5 and 0xffffffff, which all fit a name; a conversion that merely
        // truncated would accept them.
        for (std::uint64_t handle : { std::uint64_t(0x100000000ull), std::uint64_t(0x100000005ull), ~std::uint64_t(0) })
        {
            EXPECT_FALSE(NativeTextureNameFromHandle(std::uintptr_t(handle), &name)) << std::hex << handle;
            EXPECT_EQ(name, 77u) << "a refused handle leaves the name alone";
        }
    }
}
