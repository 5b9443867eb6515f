#pragma once
// Texture format codes and their size rules: the pixel or block size of every code, the byte
// size of one image and of a mip chain. One table (TextureFormat.cpp) answers every per-format
// question; the device maps codes to its own formats, the blitter reads the bit layouts.
//
// Pure functions, safe from any thread. Sizes are computed in 64 bits and saturate at INT32_MAX,
// so a hostile width or height read from a file cannot wrap a size around to a small number.
// Block-compressed sizes always count whole 4x4 blocks (an image of 6x6 ETC pixels needs four
// blocks, 32 bytes), so decoders, block copies and uploads never read past a level.

#include <cstdint>

enum TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlphaLum16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatBGRA32 = 37,
    kTexFormatETC2_RGB4 = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatCodeCount = 48
};

// Codes 1-13 and 30-47.
bool IsValidTextureFormat(int format);
// 10-12, 30-36 and 38-47.
bool IsCompressedTextureFormat(int format);
// Codes a pixel pointer may be formed for: 1-8, 13 and 37.
bool IsPixelAddressableFormat(int format);
// Bytes of one pixel of the uncompressed codes (1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 37); 0 otherwise.
int GetBytesFromTextureFormat(int format);
// width x bytes per pixel.
int GetRowSize(int width, int format);
// 4 for the block formats 10-12, 34-36 and 41-47; 1 otherwise (PVRTC included).
int GetTextureFormatBlockSize(int format);
// Bytes of one 4x4 block of a block format: 8 for 10, 34, 35, 41, 42, 45, 46; 16 otherwise.
int GetCompressedBlockBytes(int format);
// Name of a code for messages ("RGBA32", "DXT1", ...); "" for codes without one.
const char* GetTextureFormatName(int format);

// Bytes of one image of width x height pixels (0 for negative sizes).
int ImageByteSize(int width, int height, int format);
// floor(log2(max(width, height, depth))) + 1, arguments taken as unsigned; 0 when all are 0.
int CalculateMipCount(int width, int height, int depth);
// Sum of the byte sizes of levels 0 .. levelCount-1; 0 for a zero size or no levels.
int MipLevelsByteSize(int width, int height, int format, int levelCount);
int FullMipChainByteSize(int width, int height, int format);
// Byte offset of mip level `level` within a chain (the sizes of the levels before it).
int MipLevelOffset(int width, int height, int format, int level);
