#pragma once
// The pixel blitter: copies a rectangle of pixels between two surfaces whose integer bit layouts
// are described by channel masks, converting and optionally scaling (nearest or bilinear).
//
// A blit picks one row routine up front (plain copy, a specialised routine for a pair of common
// layouts, or the general mask-and-shift routine) and runs it once per destination row, so the
// per-pixel work never branches on the format. The general routine keeps each channel's top bits
// (narrowing drops low bits, widening fills zeros); the specialised routines give the same
// results except where alpha widens from 1 or 4 bits, which they replicate. Filtering between
// equal layouts only; a scaled conversion samples the nearest pixel.
//
// Runs on the caller's thread (main thread, capture worker). The only shared state, the layout
// list and the luminance weights, is built once behind a thread-safe guard.
//
// The alternative, converting through a float RGBA intermediate, lost: it is several times
// slower on the upload path and rounds where the stored formats expect truncation.

#include <cstdint>

struct PixelFormatDescriptor
{
    // Bits per pixel in bits 0-15; the flag bits below.
    std::uint32_t format;
    std::uint32_t redMask;
    std::uint32_t greenMask;
    std::uint32_t blueMask; // the luminance channel in the luminance form
    std::uint32_t alphaMask;

    int BitsPerPixel() const { return int(format & 0xFFFF); }
    int BytesPerPixel() const { return int((format & 0xFFF8) >> 3); }
    bool IsLuminance() const { return (format & kLuminanceForm) != 0; }
    bool IsInteger() const { return (format & kIntegerLayout) != 0; }

    static constexpr std::uint32_t kLuminanceForm = 1u << 27;
    static constexpr std::uint32_t kMaskForm = 1u << 28;
    static constexpr std::uint32_t kFloatLayout = 1u << 29;
    static constexpr std::uint32_t kIntegerLayout = 1u << 31;
};

inline bool operator==(const PixelFormatDescriptor& a, const PixelFormatDescriptor& b)
{
    return a.format == b.format && a.redMask == b.redMask && a.greenMask == b.greenMask &&
        a.blueMask == b.blueMask && a.alphaMask == b.alphaMask;
}
inline bool operator!=(const PixelFormatDescriptor& a, const PixelFormatDescriptor& b) { return !(a == b); }

PixelFormatDescriptor GetPixelFormatDescriptor(int textureFormat);
PixelFormatDescriptor MakeMaskDescriptor(int bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask,
    std::uint32_t blueMask, std::uint32_t alphaMask, std::uint32_t flags);
PixelFormatDescriptor MakeLuminanceDescriptor(int bitsPerPixel, std::uint32_t luminanceMask, std::uint32_t alphaMask,
    std::uint32_t flags);

struct BlitSurface
{
    int width;
    int height;
    int rowBytes;
    PixelFormatDescriptor descriptor;
    std::uint8_t* pixels; // first byte of row 0; not owned
};

enum BlitMode
{
    kBlitNoScaling = 0, // the common top-left rectangle is copied
    kBlitNearest = 1,
    kBlitFiltered = 2
};

// Writes into the destination pixels only. Empty or pointer-less surfaces write nothing.
void BlitPixels(const BlitSurface& destination, const BlitSurface& source, int mode);

// 256 entries of (blue, green, red, 0) weights: trunc(i * 0.114), trunc(i * 0.587), trunc(i * 0.299).
const std::uint8_t (&GetLuminanceWeightTable())[256][4];
