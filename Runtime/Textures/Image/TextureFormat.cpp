/*
 * Answers questions about texture format codes and computes the byte sizes of images and mip
 * chains. A table built at compile time holds one entry per code, and Info guards access to it, so
 * unknown codes get a harmless empty entry. Sizes follow the entry's counting rule in 64-bit
 * arithmetic and are clamped to int; the mip functions add up ImageByteSize over successively
 * halved levels.
 */
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>
#include <climits>

namespace
{
// How ImageByteSize counts a code.
enum SizeRule : std::uint8_t
{
    kSizeNone,       // no image bytes (invalid codes, 38-40)
    kSizePixels,     // width x height x bytes per pixel
    kSizeBlocks8,    // 8-byte 4x4 blocks
    kSizeBlocks16,   // 16-byte 4x4 blocks
    kSizePVRTC2,     // 2 bits per pixel, at least 16 x 8 pixels
    kSizePVRTC4      // 4 bits per pixel, at least 8 x 8 pixels
};

// bytesPerPixel is 0 for block and PVRTC formats, so their sizes have to come from the rule.
struct FormatInfo
{
    const char* name;
    std::uint8_t bytesPerPixel;
    SizeRule rule;
    bool compressed;
    bool addressable;
};

constexpr FormatInfo kInvalid = { "", 0, kSizeNone, false, false };

constexpr FormatInfo MakeTable(int code)
{
    switch (code)
    {
    case 1: return { "Alpha8", 1, kSizePixels, false, true };
    case 2: return { "ARGB4444", 2, kSizePixels, false, true };
    case 3: return { "RGB24", 3, kSizePixels, false, true };
    case 4: return { "RGBA32", 4, kSizePixels, false, true };
    case 5: return { "ARGB32", 4, kSizePixels, false, true };
    case 6: return { "ARGBFloat", 16, kSizePixels, false, true };
    case 7: return { "RGB565", 2, kSizePixels, false, true };
    case 8: return { "BGR24", 3, kSizePixels, false, true };
    case 9: return { "AlphaLum16", 2, kSizePixels, false, false };
    case 10: return { "DXT1", 0, kSizeBlocks8, true, false };
    case 11: return { "DXT3", 0, kSizeBlocks16, true, false };
    case 12: return { "DXT5", 0, kSizeBlocks16, true, false };
    case 13: return { "RGBA4444", 2, kSizePixels, false, true };
    case 30: return { "PVRTC_RGB2", 0, kSizePVRTC2, true, false };
    case 31: return { "PVRTC_RGBA2", 0, kSizePVRTC2, true, false };
    case 32: return { "PVRTC_RGB4", 0, kSizePVRTC4, true, false };
    case 33: return { "PVRTC_RGBA4", 0, kSizePVRTC4, true, false };
    case 34: return { "ETC_RGB4", 0, kSizeBlocks8, true, false };
    case 35: return { "ATC_RGB4", 0, kSizeBlocks8, true, false };
    case 36: return { "ATC_RGBA8", 0, kSizeBlocks16, true, false };
    case 37: return { "BGRA32", 4, kSizePixels, false, true };
    // These codes pass IsValidTextureFormat and count as compressed, yet ImageByteSize gives 0 for
    // them.
    case 38: case 39: case 40: return { "", 0, kSizeNone, true, false };
    case 41: case 42: return { "", 0, kSizeBlocks8, true, false };
    case 43: case 44: return { "", 0, kSizeBlocks16, true, false };
    case 45: return { "ETC2_RGB4", 0, kSizeBlocks8, true, false };
    case 46: return { "ETC2_RGBA1", 0, kSizeBlocks8, true, false };
    case 47: return { "ETC2_RGBA8", 0, kSizeBlocks16, true, false };
    default: return kInvalid;
    }
}

struct FormatTable
{
    FormatInfo entries[kTexFormatCodeCount];
    constexpr FormatTable() : entries()
    {
        for (int i = 0; i < kTexFormatCodeCount; ++i)
            entries[i] = MakeTable(i);
    }
};

constexpr FormatTable kTable;

// The reference points to static data and stays valid; callers need no range check of their own.
const FormatInfo& Info(int format)
{
    return (format >= 0 && format < kTexFormatCodeCount) ? kTable.entries[format] : kInvalid;
}

// Limits only the upper end, so callers pass values that are not negative. 32768 x 32768 pixels of
// 4 bytes make 4294967296, returned as INT_MAX instead of wrapping to 0.
int Saturate(std::int64_t value)
{
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
} // namespace

bool IsValidTextureFormat(int format)
{
    return (format >= 1 && format <= 13) || (format >= 30 && format <= 47);
}

bool IsCompressedTextureFormat(int format)
{
    return Info(format).compressed;
}

bool IsPixelAddressableFormat(int format)
{
    return Info(format).addressable;
}

int GetBytesFromTextureFormat(int format)
{
    return Info(format).bytesPerPixel;
}

// Negative widths count as 0, and formats without a per-pixel size also give 0.
int GetRowSize(int width, int format)
{
    return Saturate(std::int64_t(std::max(width, 0)) * GetBytesFromTextureFormat(format));
}

// PVRTC codes return 1 even though they are compressed, so this cannot stand in for
// IsCompressedTextureFormat.
int GetTextureFormatBlockSize(int format)
{
    return ((format >= 10 && format <= 12) || (format >= 34 && format <= 36) || (format >= 41 && format <= 47)) ? 4 : 1;
}

// Every code without the 8-byte rule gets 16, including uncompressed ones, so the result means
// something only for 4x4 block formats.
int GetCompressedBlockBytes(int format)
{
    return Info(format).rule == kSizeBlocks8 ? 8 : 16;
}

const char* GetTextureFormatName(int format)
{
    return Info(format).name;
}

int ImageByteSize(int width, int height, int format)
{
    if (width < 0 || height < 0)
        return 0;
    const std::int64_t w = width, h = height;
    // Partial blocks round up: 5 x 5 pixels need 2 x 2 blocks. A zero side gives no blocks.
    const std::int64_t blocks = ((h + 3) / 4) * ((w + 3) / 4);
    const FormatInfo& info = Info(format);
    switch (info.rule)
    {
    case kSizePixels: return Saturate(w * h * info.bytesPerPixel);
    case kSizeBlocks8: return Saturate(blocks * 8);
    case kSizeBlocks16: return Saturate(blocks * 16);
    // The minimum matches the 2 x 2 word grid the PVRTC decoder reads: a 4 x 4 image counts as 16
    // x 8, giving 256 bits or 32 bytes, four 8-byte words.
    case kSizePVRTC2: return Saturate((std::max<std::int64_t>(w, 16) * 2 * std::max<std::int64_t>(h, 8) + 7) / 8);
    case kSizePVRTC4: return Saturate((std::max<std::int64_t>(w, 8) * 4 * std::max<std::int64_t>(h, 8) + 7) / 8);
    case kSizeNone: break;
    }
    return 0;
}

// Counts the bits of the largest side, which equals the halvings down to 1 plus the base level:
// 300 x 200 gives 9.
int CalculateMipCount(int width, int height, int depth)
{
    const std::uint32_t largest = std::max({ std::uint32_t(width), std::uint32_t(height), std::uint32_t(depth) });
    if (largest == 0)
        return 0;
    int count = 0;
    for (std::uint32_t v = largest; v != 0; v >>= 1)
        ++count;
    return count;
}

// Levels are packed without gaps: 4 x 2 in RGBA32 takes 32 + 8 + 4 = 44 bytes for three levels.
// Levels requested beyond 1 x 1 each add another 1 x 1 image.
int MipLevelsByteSize(int width, int height, int format, int levelCount)
{
    if (width <= 0 || height <= 0 || levelCount <= 0)
        return 0;
    std::int64_t total = 0;
    // Stopping once the total passes INT_MAX keeps the sum far from 64-bit overflow, and Saturate
    // clamps it anyway.
    for (int i = 0; i < levelCount && total <= INT_MAX; ++i)
    {
        // Shifting a 32-bit int by 32 or more is undefined, so long chains stay at 31.
        const int s = std::min(i, 31);
        total += ImageByteSize(std::max(width >> s, 1), std::max(height >> s, 1), format);
    }
    return Saturate(total);
}

int FullMipChainByteSize(int width, int height, int format)
{
    return MipLevelsByteSize(width, height, format, CalculateMipCount(width, height, 1));
}

// A level starts where the ones before it end, so their count is the level number: level 0 gives
// 0, and level 2 of a 4 x 2 RGBA32 image starts at 40.
int MipLevelOffset(int width, int height, int format, int level)
{
    return MipLevelsByteSize(width, height, format, level);
}
