/*
 * Turns engine texture data into GL texture objects and reads the framebuffer back into images. A
 * format table decides how pixels go up; the two full loads then walk the source level by level,
 * converting or decoding on the CPU where needed. Both follow one sequence: check the data,
 * BeginUpload, then PrepareTextureLevel and SendLevel per level, and last the memory record under
 * the texture's ID. Uploads and sampler changes bind through texture unit 0, so they replace what
 * that unit held. Offsets into the source follow the source format, while the GL calls take the
 * upload format.
 */
#include "Runtime/GfxDevice/opengles20/TexturesGLES20.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/ImageDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// A zero in linear means that GL takes no such format directly, and fallback then names the format
// to convert to. type stays 0 for compressed formats, since glCompressedTexImage2D has no such
// argument.
struct FormatRow
{
    GLenum linear;
    GLenum srgb;
    GLenum type;
    std::int32_t fallback; // 0: RGBA32
};

FormatRow Row(std::int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return { GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0 };
    // GL's 4-4-4-4 is red first; ours is alpha first: converted to RGBA4444.
    case kTexFormatARGB4444: return { 0, 0, 0, kTexFormatRGBA4444 };
    case kTexFormatRGB24: return { GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 0 };
    case kTexFormatRGBA32: return { GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 0 };
    case kTexFormatARGB32: return { 0, 0, 0, kTexFormatRGBA32 };
    // 32-bit floats cannot go up as half floats: converted to RGBA32 bytes.
    case kTexFormatARGBFloat: return { 0, 0, 0, kTexFormatRGBA32 };
    case kTexFormatRGB565: return { GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0 };
    case kTexFormatBGR24: return { 0, 0, 0, kTexFormatRGB24 };
    case kTexFormatAlphaLum16: return { 0, 0, 0, kTexFormatAlpha8 };
    case kTexFormatDXT1: return { GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_NV, 0, 0 };
    case kTexFormatDXT3: return { GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_NV, 0, 0 };
    case kTexFormatDXT5: return { GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_NV, 0, 0 };
    case kTexFormatRGBA4444: return { GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0 };
    // The PVRTC, ETC and ATC rows have no sRGB entry. Sent undecoded with colour space 1 or 2,
    // they look up as format 0, and SendLevel reports them as not supported.
    case kTexFormatPVRTC_RGB2: return { GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 0 };
    case kTexFormatPVRTC_RGBA2: return { GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 0 };
    case kTexFormatPVRTC_RGB4: return { GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 0 };
    case kTexFormatPVRTC_RGBA4: return { GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 0 };
    case kTexFormatETC_RGB4: return { GL_ETC1_RGB8_OES, 0, 0, 0 };
    case kTexFormatATC_RGB4: return { GL_ATC_RGB_AMD, 0, 0, 0 };
    case kTexFormatATC_RGBA8: return { GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, 0 };
    case kTexFormatBGRA32: return { GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0 };
    default: return { 0, 0, 0, 0 };
    }
}

// Sends one prepared level; false after an error (logged).
bool SendLevel(GLenum target, int glLevel, const UploadFormatChoice& choice, std::int32_t colorSpace, int width,
    int height, const std::uint8_t* pixels)
{
    // The lookup goes by the upload format, not the source format, because pixels already hold the
    // converted or decoded data.
    const GLTextureFormat gl = GetGLTextureFormatGLES20(choice.uploadFormat, colorSpace);
    if (gl.format == 0)
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Format not supported: %u!", unsigned(choice.uploadFormat));
        ErrorString(message);
        return false;
    }
    // The compressed call needs the level's byte count, computed from the upload format. The plain
    // call has no size argument and relies on the dimensions and the unpack alignment that
    // BeginUpload sets.
    if (choice.compressed)
        GLES_CALL(glCompressedTexImage2D, target, glLevel, gl.internalFormat, width, height, 0,
            ImageByteSize(width, height, choice.uploadFormat), pixels);
    else
        GLES_CALL(glTexImage2D, target, glLevel, GLint(gl.internalFormat), width, height, 0, gl.format, gl.type, pixels);
    return true;
}

// The steps before any level goes up: the upload format, the texture's old memory record gone,
// its GL name made and bound on unit 0, rows unpacked byte-aligned.
UploadFormatChoice BeginUpload(GfxDeviceGLES20& device, std::int32_t textureID, std::int32_t dimension, std::int32_t format)
{
    const UploadFormatChoice choice = ChooseUploadFormatGLES20(format);
    // The loads register the new size under this same ID once their levels are through, so the old
    // record has to go first.
    UnregisterGpuAllocation(GetTextureMemoryID(textureID));
    EnsureGLTextureName(textureID);
    device.SetTexture(0, 0, -1, textureID, dimension, 0.0f);
    // GL's default alignment of 4 expects padding after short rows: a row of three RGB24 pixels
    // has 9 bytes but would be stepped over as 12, shifting the rows after it.
    GLES_CALL(glPixelStorei, GL_UNPACK_ALIGNMENT, 1);
    return choice;
}
} // namespace

UploadFormatChoice ChooseUploadFormatGLES20(std::int32_t format)
{
    const FormatRow row = Row(format);
    // BGRA32 is passed on as uncompressed whatever IsCompressedTextureFormat answers, because its
    // row has a pixel type and it goes up through glTexImage2D.
    return ChooseUploadFormatGL(format, IsCompressedTextureFormat(format) && format != kTexFormatBGRA32, row.linear != 0,
        row.fallback);
}

GLTextureFormat GetGLTextureFormatGLES20(std::int32_t format, std::int32_t colorSpace)
{
    const FormatRow row = Row(format);
    const GLenum glFormat = (colorSpace == 1 || colorSpace == 2) ? row.srgb : row.linear;
    // BGRA32 is the one format whose two GL formats differ: its pixels are described as BGRA and
    // stored as RGBA.
    const GLenum internalFormat = format == kTexFormatBGRA32 ? GLenum(GL_RGBA) : glFormat;
    // A missing GL format clears the internal format too, so callers need to test format alone.
    return { glFormat, glFormat == 0 ? 0 : internalFormat, row.type };
}

// ------------------------------------------------------------------------------------------------
// Device members

void GfxDeviceGLES20::LoadTexture2D(std::int32_t textureID, std::int32_t dimension, const std::uint8_t* data,
    std::int32_t dataSize, std::int32_t width, std::int32_t height, std::int32_t format, std::int32_t mipCount,
    std::uint32_t, std::int32_t levelsToSkip, std::int32_t, std::int32_t colorSpace)
{
    // A refused upload returns before BeginUpload, so the texture keeps its earlier contents and
    // memory record.
    if (!CheckTexture2DUpload(dimension, data, dataSize, width, height, format, mipCount))
        return;

    const UploadFormatChoice choice = BeginUpload(*this, textureID, 2, format);

    const int last = mipCount - 1;
    // Clamping leaves at least the last level to send: with mipCount 4, a levelsToSkip of 9 gives
    // first = 3.
    const int first = std::clamp(levelsToSkip, 0, last);
    if (GetGraphicsCaps().hasMipMaxLevel)
        GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, last);

    const int maxSize = GetGraphicsCaps().maxTextureSize;
    TextureUploadScratch scratch;
    int skippedForSize = 0;
    int w = width, h = height;
    std::int64_t recorded = 0;
    for (int i = 0; i <= last; ++i)
    {
        // The walk through data uses source-format sizes even for levels that are not sent, since
        // their bytes must still be stepped over to reach the next level.
        const int levelBytes = ImageByteSize(w, h, format);
        recorded += levelBytes;
        const std::uint8_t* level = data;
        data += levelBytes;
        const int lw = w, lh = h;
        // Each side halves on its own and stops at 1: an 8x2 texture goes 8x2, 4x1, 2x1, 1x1.
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        if (i < first)
            continue;
        // Levels beyond the GL size limit are left out and the rest move up. With first = 1 and
        // source level 1 too large, source level 2 is sent as GL level 2 - 1 - 1 = 0.
        if (lw > maxSize || lh > maxSize)
        {
            ++skippedForSize;
            continue;
        }
        const std::uint8_t* pixels = PrepareTextureLevel(choice, format, level, lw, lh, scratch);
        // The first failure ends the load; levels sent before it stay in the texture.
        if (pixels == nullptr || !SendLevel(GL_TEXTURE_2D, i - first - skippedForSize, choice, colorSpace, lw, lh, pixels))
            break;
    }
    // The sum is kept in 64 bits and capped at the largest int, so a huge chain cannot turn into a
    // negative size.
    RegisterGpuAllocation(GetTextureMemoryID(textureID), int(std::min<std::int64_t>(recorded, 0x7FFFFFFF)), nullptr,
        __FILE__, __LINE__);
}

void GfxDeviceGLES20::LoadTexture2DRegion(std::int32_t textureID, std::int32_t mipLevel, std::int32_t x, std::int32_t y,
    std::int32_t width, std::int32_t height, std::int32_t format, const std::uint8_t* data, std::int32_t colorSpace)
{
    // Unlike the full loads, this makes no GL name: a texture that does not exist yet is left
    // alone.
    if (TextureIdMap::Query(textureID) == 0 || data == nullptr || width <= 0 || height <= 0)
        return;
    const UploadFormatChoice choice = ChooseUploadFormatGLES20(format);
    if (choice.compressed || choice.mustDecompress)
        return; // region uploads take uncompressed formats only
    SetTexture(0, 0, -1, textureID, 2, 0.0f);
    GLES_CALL(glPixelStorei, GL_UNPACK_ALIGNMENT, 1);
    TextureUploadScratch scratch;
    const std::uint8_t* pixels = PrepareTextureLevel(choice, format, data, width, height, scratch);
    const GLTextureFormat gl = GetGLTextureFormatGLES20(choice.uploadFormat, colorSpace);
    if (pixels == nullptr || gl.format == 0)
        return;
    // glTexSubImage2D replaces pixels inside existing storage, so the level must have been loaded
    // before in a matching format. The storage does not grow, and the memory record stays as it
    // is.
    GLES_CALL(glTexSubImage2D, GL_TEXTURE_2D, mipLevel, x, y, width, height, gl.format, gl.type, pixels);
}

// dataSize is the size of one face (faces follow each other).
void GfxDeviceGLES20::LoadTextureCube(std::int32_t textureID, std::int32_t, const std::uint8_t* data,
    std::int32_t dataSize, std::int32_t size, std::int32_t format, std::int32_t mipCount, std::uint32_t,
    std::int32_t colorSpace)
{
    // The required size is the mip chain of a single face, because dataSize counts a single face
    // too.
    if (data == nullptr || size <= 0 || mipCount <= 0 ||
        RefuseShortTextureData("Cube map upload", MipLevelsByteSize(size, size, format, mipCount), dataSize))
        return;
    const UploadFormatChoice choice = BeginUpload(*this, textureID, 4, format);
    TextureUploadScratch scratch;
    std::int64_t recorded = 0;
    for (int face = 0; face < 6; ++face)
    {
        // Faces start at multiples of dataSize, so bytes left over after a face's last level are
        // stepped across.
        const std::uint8_t* level = data + std::size_t(face) * std::size_t(dataSize);
        int s = size;
        for (int i = 0; i < mipCount; ++i)
        {
            const int levelBytes = ImageByteSize(s, s, format);
            recorded += levelBytes;
            const std::uint8_t* pixels = PrepareTextureLevel(choice, format, level, s, s, scratch);
            if (pixels == nullptr ||
                !SendLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face), i, choice, colorSpace, s, s, pixels))
            {
                // The break leaves just the level loop; setting face to 6 makes the face loop end
                // as well.
                face = 6;
                break;
            }
            level += levelBytes;
            s = std::max(s / 2, 1);
        }
    }
    RegisterGpuAllocation(GetTextureMemoryID(textureID), int(std::min<std::int64_t>(recorded, 0x7FFFFFFF)), nullptr,
        __FILE__, __LINE__);
}

void GfxDeviceGLES20::SetSamplerParams(std::int32_t textureID, std::int32_t dimension, std::int32_t filterMode,
    std::int32_t wrapMode, std::int32_t anisoLevel, bool hasMipmaps, std::int32_t)
{
    EnsureGLTextureName(textureID);
    // In ES 2.0 the filter and wrap settings belong to the texture object, so the texture has to
    // be bound before they are applied.
    SetTexture(0, 0, -1, textureID, dimension, 0.0f);
    ApplySamplerParamsGL(dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, filterMode, wrapMode, anisoLevel, hasMipmaps);
}

void GfxDeviceGLES20::FreeTexture(std::int32_t textureID)
{
    GLuint name = TextureIdMap::Query(textureID);
    if (name == 0)
        return;
    UnregisterGpuAllocation(GetTextureMemoryID(textureID));
    GLES_CALL(glDeleteTextures, 1, &name);
    // GL may hand the deleted name out again. A unit that still remembered it could take the new
    // texture for one already bound, so matching units are reset.
    for (TextureUnitStateGLES20& unit : m_State.textures)
        if (unit.glName == std::int32_t(name))
            unit.Reset();
    TextureIdMap::Remove(textureID);
}

bool GfxDeviceGLES20::ReadPixelsInto(ImageView& image, std::int32_t x, std::int32_t y, std::int32_t width,
    std::int32_t height, std::int32_t destX, std::int32_t destY)
{
    return ReadPixelsToImageGLES20(image, x, y, width, height, destX, destY);
}

bool ReadPixelsToImageGLES20(ImageView& image, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
    std::int32_t destX, std::int32_t destY)
{
    std::int32_t targetW = 0, targetH = 0;
    // An unknown target size becomes 0 by 0: clipping then leaves an empty rectangle and the read
    // returns false.
    if (!GetCurrentTargetSizeGLES20(targetW, targetH))
        targetW = targetH = 0;
    return ReadFramebufferIntoImage(image, x, y, width, height, destX, destY, targetW, targetH);
}
