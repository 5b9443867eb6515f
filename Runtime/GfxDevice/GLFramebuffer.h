#pragma once
// What both GL devices read back from the framebuffer GL has bound.

#include "Runtime/GfxDevice/GLDispatch.h"

#include <cstdint>

// The render-texture format code of the bound framebuffer's colour channels, from their bit
// counts: 5 for 4444, 4 for 565, 6 for 5551, 0 (ARGB32) for 8888 and anything else.
std::int32_t ColorFormatOfBoundFramebufferGL();

// Reads a rectangle of the bound framebuffer into tightly packed RGBA8 rows. False, with nothing
// read, for a null destination, an empty rectangle or one with a negative corner, and for one
// reaching past the target when targetSize(width, height) can tell its size; false after a GL
// error, which is printed. setPackAlignment sends a pack alignment of 1 first, for devices that
// do not keep GL at that alignment.
bool ReadBoundFramebufferRGBA8GL(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
    std::uint8_t* rgba8Destination, bool setPackAlignment);

template <class TargetSize>
bool ReadFramebufferPixelsGL(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
    std::uint8_t* rgba8Destination, bool setPackAlignment, TargetSize targetSize)
{
    if (rgba8Destination == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0)
        return false;
    std::int32_t targetWidth = 0, targetHeight = 0;
    if (targetSize(targetWidth, targetHeight) &&
        (std::int64_t(x) + width > targetWidth || std::int64_t(y) + height > targetHeight))
        return false;
    return ReadBoundFramebufferRGBA8GL(x, y, width, height, rgba8Destination, setPackAlignment);
}

// The colour and depth parts of a clear, as both GL devices send them: the colour mask is opened
// fully (colour is cleared only into a colour target) and depth writes are turned on, each only
// when its shadow value differs, and the clear colour and depth are set. Stencil is the device's.
struct GLClearPreparation
{
    GLbitfield bits;         // GL_COLOR_BUFFER_BIT and GL_DEPTH_BUFFER_BIT to clear
    bool colorMaskChanged;   // the current blend object must be applied again in full
    bool depthStateTouched;  // so must the current depth object
};
GLClearPreparation PrepareColorDepthClearGL(std::uint32_t clearFlags, bool colorTarget, const float color[4],
    float depth, std::int32_t& colorWriteMask, std::int32_t& depthWrite);
