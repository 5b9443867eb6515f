// Texture upload and read-back of the ES 1.1 device. Each TextureFormat has a row of GL internal
// format, format, type and fallback; a format the context cannot take goes up converted to its
// fallback, and a compressed one it cannot sample is decoded in software first.
//
// Two differences from a plain table, both because GL's layouts do not match ours: `ARGB4444`
// goes up converted to `RGBA4444` (GL's 4-4-4-4 type is red first), and levels skipped because
// they exceed the maximum texture size are renumbered as the skipped mips are, so the first level
// sent is always GL level 0 (a texture without level 0 samples black).

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GLTextureUpload.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace
{
struct UploadRowGLES
{
    bool present;          // the code has a row at all
    GLenum internalFormat; // 0: none (the fallback goes up instead)
    GLenum format;
    GLenum type;
    std::int32_t fallback; // 0: RGBA32
};

UploadRowGLES Row(std::int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return { true, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0 };
    case kTexFormatARGB4444: return { true, 0, 0, 0, kTexFormatRGBA4444 };
    case kTexFormatRGB24: return { true, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 0 };
    case kTexFormatRGBA32: return { true, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0 };
    case kTexFormatARGB32: return { true, 0, 0, 0, kTexFormatRGBA32 };
    case kTexFormatRGB565: return { true, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0 };
    case kTexFormatBGR24: return { true, 0, 0, 0, kTexFormatRGB24 };
    case kTexFormatAlphaLum16: return { true, 0, 0, 0, kTexFormatAlpha8 };
    case kTexFormatDXT1: return { true, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, 0 };
    case kTexFormatDXT3: return { true, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0 };
    case kTexFormatDXT5: return { true, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0 };
    case kTexFormatRGBA4444: return { true, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0 };
    case kTexFormatPVRTC_RGB2: return { true, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 0 };
    case kTexFormatPVRTC_RGBA2: return { true, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 0 };
    case kTexFormatPVRTC_RGB4: return { true, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 0 };
    case kTexFormatPVRTC_RGBA4: return { true, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 0 };
    case kTexFormatETC_RGB4: return { true, GL_ETC1_RGB8_OES, 0, 0, 0 };
    case kTexFormatATC_RGB4:
    case kTexFormatATC_RGBA8: return { true, 0, 0, 0, 0 };
    case kTexFormatBGRA32: return { true, GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0 };
    default: return { false, 0, 0, 0, 0 };
    }
}

bool IsCompressed(std::int32_t format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
        (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatATC_RGBA8) || (format >= 38 && format <= 47);
}

// The format the texture goes up in; uploadFormat -1 when the code has no row at all.
UploadFormatChoice ChooseUploadFormatGLES(std::int32_t format)
{
    const UploadRowGLES row = Row(format);
    if (!row.present)
        return UploadFormatChoice{ -1, IsCompressed(format), false };
    return ChooseUploadFormatGL(format, IsCompressed(format), row.internalFormat != 0, row.fallback);
}

void ReportUnsupportedFormat(std::int32_t format)
{
    char message[64];
    std::snprintf(message, sizeof(message), "Format not supported: %d!", format);
    ErrorString(message);
}

// DXT3 and DXT5 decoded on this device's path come out with their bytes in the opposite order
// of what GL reads.
void SwapDXTChannels(std::uint8_t* pixels, int width, int height)
{
    PrintConsole("swapping DXT channels\n");
    for (std::size_t i = 0, n = std::size_t(width) * height; i < n; ++i)
    {
        std::uint8_t* p = pixels + i * 4;
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}
} // namespace

void GfxDeviceGLES::LoadTexture2D(std::int32_t textureID, std::int32_t dimension, const std::uint8_t* data,
    std::int32_t dataSize, std::int32_t width, std::int32_t height, std::int32_t format, std::int32_t mipCount,
    std::uint32_t, std::int32_t mipsToSkip, std::int32_t, std::int32_t)
{
    if (!CheckTexture2DUpload(dimension, data, dataSize, width, height, format, mipCount))
        return;
    const UploadFormatChoice choice = ChooseUploadFormatGLES(format);
    if (choice.uploadFormat < 0)
    {
        ReportUnsupportedFormat(format);
        return;
    }
    const UploadRowGLES row = Row(choice.uploadFormat);

    UnregisterGpuAllocation(GetTextureMemoryID(textureID));
    EnsureGLTextureName(textureID);
    SetTexture(0, 0, 0, textureID, 2, std::numeric_limits<float>::infinity());
    GLES_CALL(glPixelStorei, GL_UNPACK_ALIGNMENT, 1);

    const int last = mipCount - 1;
    const int base = std::clamp(mipsToSkip, 0, last);
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.hasMipMaxLevel)
        GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, last);
    // Highest GL level: log2 of the maximum size, counted with integers.
    int highest = 0;
    for (int size = std::max(caps.maxTextureSize, 1); size > 1; size >>= 1)
        ++highest;

    TextureUploadScratch scratch;
    int sent = 0;
    int w = width, h = height;
    std::int64_t recorded = 0;
    for (int level = 0; level <= last; ++level)
    {
        const int levelBytes = ImageByteSize(w, h, format);
        recorded += levelBytes;
        const std::uint8_t* source = data;
        data += levelBytes;
        const int lw = w, lh = h;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        if (level < base || lw > caps.maxTextureSize || lh > caps.maxTextureSize)
            continue;
        const int glLevel = sent++;
        if (glLevel > highest)
            break;
        if (row.internalFormat == 0)
        {
            ReportUnsupportedFormat(choice.uploadFormat);
            break;
        }
        const std::uint8_t* pixels = PrepareTextureLevel(choice, format, source, lw, lh, scratch);
        if (pixels == nullptr)
            break;
        if (choice.mustDecompress && (format == kTexFormatDXT3 || format == kTexFormatDXT5))
            SwapDXTChannels(const_cast<std::uint8_t*>(pixels), lw, lh);
        if (choice.compressed)
            GLES_CALL(glCompressedTexImage2D, GL_TEXTURE_2D, glLevel, row.internalFormat, lw, lh, 0,
                ImageByteSize(lw, lh, choice.uploadFormat), pixels);
        else
            GLES_CALL(glTexImage2D, GL_TEXTURE_2D, glLevel, GLint(row.internalFormat), lw, lh, 0, row.format, row.type,
                pixels);
    }
    RegisterGpuAllocation(GetTextureMemoryID(textureID), int(std::min<std::int64_t>(recorded, 0x7FFFFFFF)), nullptr,
        __FILE__, __LINE__);
}

void GfxDeviceGLES::LoadTexture2DRegion(std::int32_t textureID, std::int32_t mipLevel, std::int32_t x, std::int32_t y,
    std::int32_t width, std::int32_t height, std::int32_t format, const std::uint8_t* data, std::int32_t)
{
    if (TextureIdMap::Query(textureID) == 0 || data == nullptr || width <= 0 || height <= 0)
        return;
    const UploadFormatChoice choice = ChooseUploadFormatGLES(format);
    if (choice.uploadFormat < 0)
    {
        ReportUnsupportedFormat(format);
        return;
    }
    if (choice.compressed || choice.mustDecompress)
        return; // region uploads take uncompressed formats only
    const UploadRowGLES row = Row(choice.uploadFormat);
    SetTexture(0, 0, 0, textureID, 2, std::numeric_limits<float>::infinity());
    MakeTextureUnitActive(0);
    GLES_CALL(glPixelStorei, GL_UNPACK_ALIGNMENT, 1);
    TextureUploadScratch scratch;
    const std::uint8_t* pixels = PrepareTextureLevel(choice, format, data, width, height, scratch);
    if (pixels == nullptr || row.format == 0)
        return;
    GLES_CALL(glTexSubImage2D, GL_TEXTURE_2D, mipLevel, x, y, width, height, row.format, row.type, pixels);
}

void GfxDeviceGLES::LoadTextureCube(std::int32_t, std::int32_t, const std::uint8_t*, std::int32_t, std::int32_t,
    std::int32_t, std::int32_t, std::uint32_t, std::int32_t)
{
    ErrorString("Cube textures are not supported by OpenGLES!");
}

void GfxDeviceGLES::SetSamplerParams(std::int32_t textureID, std::int32_t, std::int32_t filterMode,
    std::int32_t wrapMode, std::int32_t anisoLevel, bool hasMipmaps, std::int32_t)
{
    EnsureGLTextureName(textureID);
    SetTexture(0, 0, 0, textureID, 2, std::numeric_limits<float>::infinity());
    ApplySamplerParamsGL(GL_TEXTURE_2D, filterMode, wrapMode, anisoLevel, hasMipmaps);
}

void GfxDeviceGLES::FreeTexture(std::int32_t textureID)
{
    GLuint name = TextureIdMap::Query(textureID);
    if (name == 0)
        return;
    UnregisterGpuAllocation(GetTextureMemoryID(textureID));
    GLES_CALL(glDeleteTextures, 1, &name);
    for (int i = 0; i < kMaxTextureUnitsGLES; ++i)
    {
        TextureUnitStateGLES& unit = m_State.textures[i];
        if (unit.glName == std::int32_t(name))
        {
            const bool enabled = unit.enabled;
            unit.Reset();
            // GL keeps the unit enabled with its texture gone: the shadow says so.
            unit.enabled = enabled;
            UpdateTexGenMasks(i);
        }
    }
    TextureIdMap::Remove(textureID);
}

bool GfxDeviceGLES::ReadPixelsInto(ImageView& image, std::int32_t x, std::int32_t y, std::int32_t width,
    std::int32_t height, std::int32_t destX, std::int32_t destY)
{
    std::int32_t targetWidth = 0, targetHeight = 0;
    if (GetCurrentTargetSize(targetWidth, targetHeight))
    {
        // A rectangle outside the target reads nothing.
        if (x < 0 || y < 0 || std::int64_t(x) + width > targetWidth || std::int64_t(y) + height > targetHeight)
            return false;
    }
    else
        targetWidth = targetHeight = 0;
    return ReadFramebufferIntoImage(image, x, y, width, height, destX, destY, targetWidth, targetHeight);
}
