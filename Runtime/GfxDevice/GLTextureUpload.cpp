/*
 * Turns texture data into something GL accepts and reads framebuffer pixels back into images. For
 * an upload, CheckTexture2DUpload() rejects unusable input, ChooseUploadFormatGL() picks the
 * format, and PrepareTextureLevel() then yields each level's bytes according to that choice.
 * Converted levels share one TextureUploadScratch, so a level has to be sent to GL before the next
 * is prepared. The sampler functions act on whatever texture is bound, so binding comes first.
 * Reading back clips the rectangle, then reads straight into the image or goes through an RGBA32
 * copy.
 */
#include "Runtime/GfxDevice/GLTextureUpload.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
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
void ConvertFloatsToRGBA32(const std::uint8_t* source, int pixels, std::uint8_t* destination)
{
    for (int i = 0; i < pixels; ++i)
    {
        float v[4];
        // Copied out rather than cast, so the source bytes need no float alignment.
        std::memcpy(v, source + std::size_t(i) * 16, 16);
        const float rgba[4] = { v[1], v[2], v[3], v[0] }; // slots: alpha 0, red 1, green 2, blue 3
        for (int c = 0; c < 4; ++c)
        {
            // NaN would pass through clamp unchanged, and converting it to an integer is
            // undefined, so it becomes 0 first. Adding 0.5 rounds to nearest: 0.5 gives 128, and
            // 1.0 gives 255.5, which truncates to 255.
            const float f = std::isnan(rgba[c]) ? 0.0f : std::clamp(rgba[c], 0.0f, 1.0f);
            destination[std::size_t(i) * 4 + c] = std::uint8_t(f * 255.0f + 0.5f);
        }
    }
}

// GL format and type of the read-back formats when they are read straight (0 for none).
void ReadFormatOf(std::int32_t format, GLenum& glFormat, GLenum& glType)
{
    glType = GL_UNSIGNED_BYTE;
    switch (format)
    {
    case kTexFormatAlpha8: glFormat = GL_ALPHA; break;
    case kTexFormatRGB24: glFormat = GL_RGB; break;
    case kTexFormatRGBA32: glFormat = GL_RGBA; break;
    case kTexFormatRGB565:
        glFormat = GL_RGB;
        glType = GL_UNSIGNED_SHORT_5_6_5;
        break;
    // ARGB32 lands here, which sends its read through the RGBA32 copy in
    // ReadFramebufferIntoImage().
    default: glFormat = 0; break;
    }
}
} // namespace

void PrintTextureDecompressionWarning(std::int32_t format)
{
    // The range tests rely on the formats of a family having adjacent values in the enum. A format
    // outside the listed families prints nothing.
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
        PrintConsole("WARNING: PVRTC texture format is not supported, decompressing texture\n");
    else if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        PrintConsole("WARNING: DXT texture format is not supported, decompressing texture\n");
    else if (format == kTexFormatETC_RGB4)
        PrintConsole("WARNING: ETC texture format is not supported, decompressing texture\n");
    else if (format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
        PrintConsole("WARNING: ATC texture format is not supported, decompressing texture\n");
}

TextureUploadScratch::~TextureUploadScratch()
{
    if (m_Data != nullptr)
        ORVEL_FREE(kMemTexture, m_Data);
}

std::uint8_t* TextureUploadScratch::Get(std::size_t bytes)
{
    // Growing frees the old block first and does not keep its contents, so pointers from earlier
    // calls become invalid. A smaller request returns the same block, with the previous level's
    // bytes still in it.
    if (bytes > m_Size)
    {
        if (m_Data != nullptr)
            ORVEL_FREE(kMemTexture, m_Data);
        m_Data = static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED(kMemTexture, bytes, 16));
        m_Size = bytes;
    }
    return m_Data;
}

// The result points either at the caller's data or into the scratch area, so the caller must not
// free it, and it is good only until the next use of that scratch area.
const std::uint8_t* PrepareTextureLevel(const UploadFormatChoice& choice, std::int32_t format, const std::uint8_t* data,
    int width, int height, TextureUploadScratch& scratch)
{
    if (choice.mustDecompress)
    {
        // Block formats decode in 4x4 blocks, so sizes round up to multiples of 4. A 5x3 level
        // becomes 8x4 and takes 128 bytes at four per pixel. Packing then moves row 1 from byte 32
        // to byte 20. Those ranges overlap, hence memmove, and going from the top down never
        // overwrites a row still to be moved.
        const int padW = (width + 3) & ~3, padH = (height + 3) & ~3;
        std::uint8_t* out = scratch.Get(std::size_t(std::max(padW, 4)) * std::max(padH, 4) * 4);
        if (!DecompressCompressedImage(format, width, height, data, padW, padH, out))
        {
            char message[128];
            std::snprintf(message, sizeof(message), "Texture format %s can not be decompressed; nothing is uploaded",
                GetTextureFormatName(format));
            ErrorString(message);
            return nullptr;
        }
        // The block decoders write rows of the padded width: pack them to the level's width.
        if (format >= kTexFormatETC2_RGB4 && padW != width)
            for (int y = 1; y < height; ++y)
                std::memmove(out + std::size_t(y) * width * 4, out + std::size_t(y) * padW * 4, std::size_t(width) * 4);
        return out;
    }
    // No copy is made when the formats agree. This also holds for compressed data that goes up as
    // it is.
    if (choice.uploadFormat == format)
        return data;
    std::uint8_t* out = scratch.Get(std::size_t(ImageByteSize(width, height, choice.uploadFormat)) + 16);
    if (format == kTexFormatARGBFloat)
    {
        ConvertFloatsToRGBA32(data, width * height, out);
        return out;
    }
    // The view takes a non-const pointer, hence the cast; the data serves only as the source of
    // the blit.
    ImageView(width, height, GetRowSize(width, choice.uploadFormat), choice.uploadFormat, out)
        .BlitFrom(ImageView(width, height, GetRowSize(width, format), format, const_cast<std::uint8_t*>(data)));
    return out;
}

bool RefuseShortTextureData(const char* what, std::int64_t needed, std::int64_t available)
{
    if (needed <= available)
        return false;
    char message[160];
    std::snprintf(message, sizeof(message), "%s: the mip chain needs %lld bytes but the texture holds %lld", what,
        static_cast<long long>(needed), static_cast<long long>(available));
    ErrorString(message);
    return true;
}

GLuint EnsureGLTextureName(std::int32_t textureID)
{
    GLuint name = TextureIdMap::Query(textureID);
    // A name of 0 means the ID has no GL texture yet. The new name is recorded at once so that the
    // next call finds it; binding is left to the caller.
    if (name == 0)
    {
        GLES_CALL(glGenTextures, 1, &name);
        TextureIdMap::Update(textureID, name);
    }
    return name;
}

void ApplySamplerParamsGL(GLenum target, std::int32_t filterMode, std::int32_t wrapMode, std::int32_t anisoLevel,
    bool hasMipmaps)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.hasAnisoFilter)
        GLES_CALL(glTexParameterf, target, GL_TEXTURE_MAX_ANISOTROPY_EXT, GLfloat(std::min(anisoLevel, caps.maxAnisoLevel)));
    const GLint wrap = wrapMode == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    GLES_CALL(glTexParameteri, target, GL_TEXTURE_WRAP_S, wrap);
    GLES_CALL(glTexParameteri, target, GL_TEXTURE_WRAP_T, wrap);
    if (filterMode == 2 && !hasMipmaps)
        filterMode = 1;
    const GLint mag = filterMode == 0 ? GL_NEAREST : GL_LINEAR;
    static const GLint kMipFilters[3] = { GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR };
    // A mipmap filter on a texture without its mip chain makes it incomplete in GL, so without
    // mips the minification filter equals the magnification one. With mips, mode 1 gives
    // GL_LINEAR_MIPMAP_NEAREST. The clamp keeps an unexpected mode inside the table.
    const GLint min = hasMipmaps ? kMipFilters[std::clamp(filterMode, 0, 2)] : mag;
    GLES_CALL(glTexParameteri, target, GL_TEXTURE_MAG_FILTER, mag);
    GLES_CALL(glTexParameteri, target, GL_TEXTURE_MIN_FILTER, min);
}

bool ReadFramebufferIntoImage(ImageView& image, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
    std::int32_t destX, std::int32_t destY, std::int32_t targetWidth, std::int32_t targetHeight)
{
    const std::int32_t format = image.GetFormat();
    if (format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatRGBA32 &&
        format != kTexFormatARGB32 && format != kTexFormatRGB565)
        return false;
    if (!image.HasPixels())
        return false;

    // Clip to the framebuffer (when its size can be told), then to the image, moving the other
    // rectangle by the same amount.
    std::int64_t sx = x, sy = y, dx = destX, dy = destY, w = width, h = height;
    // Cuts one axis to 0..limit and shifts the other rectangle's start to match. With a start of
    // -10, an extent of 100, a limit of 64 and the other start at 0, the extent becomes 90, the
    // other start 10, and the extent is then cut to 64.
    auto clip = [&](std::int64_t& a, std::int64_t& other, std::int64_t& extent, std::int64_t limit) {
        if (a < 0)
        {
            extent += a;
            other -= a;
            a = 0;
        }
        extent = std::min(extent, limit - a);
    };
    if (targetWidth > 0 && targetHeight > 0)
    {
        clip(sx, dx, w, targetWidth);
        clip(sy, dy, h, targetHeight);
    }
    clip(dx, sx, w, image.GetWidth());
    clip(dy, sy, h, image.GetHeight());
    // The source can still be negative here when the framebuffer size was unknown and the first
    // clipping was skipped.
    if (w <= 0 || h <= 0 || sx < 0 || sy < 0)
        return false;

    GLES_CALL(glGetError); // start from a clean error state
    GLES_CALL(glPixelStorei, GL_PACK_ALIGNMENT, 1);
    GLint readFormat = 0, readType = 0;
    GLES_CALL(glGetIntegerv, GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    GLES_CALL(glGetIntegerv, GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    GLenum glFormat = 0, glType = 0;
    ReadFormatOf(format, glFormat, glType);
    // GL writes tightly packed rows at pack alignment 1, so a direct read fits only an image whose
    // rows have no padding and are covered completely.
    const bool wholeRows = dx == 0 && w == image.GetWidth() && image.GetRowBytes() == GetRowSize(image.GetWidth(), format);
    if (glFormat != 0 && GLenum(readFormat) == glFormat && GLenum(readType) == glType && wholeRows)
    {
        GLES_CALL(glReadPixels, GLint(sx), GLint(sy), GLsizei(w), GLsizei(h), glFormat, glType, image.GetRowPtr(int(dy)));
    }
    else
    {
        // RGBA with unsigned bytes is a pair GL ES accepts for ordinary colour buffers, so it
        // serves every remaining case; the blit converts to the image's format.
        OwnedImage scratch(int(w), int(h), kTexFormatRGBA32);
        if (!scratch.HasPixels())
            return false;
        GLES_CALL(glReadPixels, GLint(sx), GLint(sy), GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, scratch.GetImageData());
        // Checked before the blit, so a failed read leaves the image unchanged.
        if (GLES_CALL(glGetError) != GL_NO_ERROR)
            return false;
        ImageView::SubView(image, int(dx), int(dy), int(w), int(h)).BlitFrom(scratch);
        return true;
    }
    return GLES_CALL(glGetError) == GL_NO_ERROR;
}

void SetNearestClampParamsGL()
{
    GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

UploadFormatChoice ChooseUploadFormatGL(std::int32_t format, bool compressed, bool hasGLFormat, std::int32_t fallback)
{
    UploadFormatChoice choice = { format, compressed, false };
    // The range check guards the table index, so an unknown format simply counts as unsupported.
    const bool supported = format >= 0 && format < kTexFormatCount && GetGraphicsCaps().supportsTextureFormat[format];
    if (hasGLFormat && supported)
        return choice;
    if (choice.compressed)
    {
        choice.compressed = false;
        choice.mustDecompress = true;
        PrintTextureDecompressionWarning(format);
    }
    // An unsupported compressed format with fallback 0 gives RGBA32, compressed false and
    // mustDecompress true. An uncompressed one differs only in mustDecompress staying false, so
    // PrepareTextureLevel() converts it instead of decoding.
    choice.uploadFormat = fallback != 0 ? fallback : kTexFormatRGBA32;
    return choice;
}

bool CheckTexture2DUpload(std::int32_t dimension, const std::uint8_t* data, std::int32_t dataSize, std::int32_t width,
    std::int32_t height, std::int32_t format, std::int32_t mipCount)
{
    if (dimension != 2)
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Incorrect texture dimension! (dimension = %d)", dimension);
        ErrorString(message);
        return false;
    }
    // The order matters: the mip chain is measured only once the data and sizes are known to be
    // usable. Missing data or sizes fail without a message, while short data is logged.
    return !(data == nullptr || width <= 0 || height <= 0 || mipCount <= 0 ||
        RefuseShortTextureData("Texture upload", MipLevelsByteSize(width, height, format, mipCount), dataSize));
}
