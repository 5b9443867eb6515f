#pragma once
// Texture-upload steps shared by both GL devices: the choice record of the format a texture goes
// up in, the decompression warnings, one mip level prepared in that format (decoded or converted
// into a scratch area reused for the levels of one upload), the texture's GPU memory record and
// its GL name. The devices keep their own format tables: ES 1.1 and ES 2.0 differ in what they
// take natively.
//
// Main thread only.

#include "Runtime/GfxDevice/GLDispatch.h"

#include <cstddef>
#include <cstdint>

struct UploadFormatChoice
{
    std::int32_t uploadFormat;
    bool compressed;
    bool mustDecompress;
};

// Prints the console warning of the compressed family that must be decoded in software.
void PrintTextureDecompressionWarning(std::int32_t format);

// The upload choice of a format: as it is when GL takes it natively (hasGLFormat) and the device
// supports it; otherwise `fallback` (RGBA32 when 0), a compressed format then decoded in software
// (with the decompression warning). compressed: whether the format goes up as compressed data.
UploadFormatChoice ChooseUploadFormatGL(std::int32_t format, bool compressed, bool hasGLFormat, std::int32_t fallback);

// The checks before a 2D texture upload: an error for a dimension other than 2D and false, with
// nothing sent, for it, for missing data or sizes, and for data shorter than the mip chain.
bool CheckTexture2DUpload(std::int32_t dimension, const std::uint8_t* data, std::int32_t dataSize, std::int32_t width,
    std::int32_t height, std::int32_t format, std::int32_t mipCount);

// A scratch area reused for the levels of one upload (the first level that needs it is the
// largest, so it is allocated once).
class TextureUploadScratch
{
public:
    TextureUploadScratch() = default;
    ~TextureUploadScratch();
    TextureUploadScratch(const TextureUploadScratch&) = delete;
    TextureUploadScratch& operator=(const TextureUploadScratch&) = delete;
    std::uint8_t* Get(std::size_t bytes);

private:
    std::uint8_t* m_Data = nullptr;
    std::size_t m_Size = 0;
};

// One level in the upload format: decoded or converted into the scratch area, or the source
// itself. Null after a failure (logged): a level the software decoder refuses uploads nothing,
// never an unwritten scratch area.
const std::uint8_t* PrepareTextureLevel(const UploadFormatChoice& choice, std::int32_t format, const std::uint8_t* data,
    int width, int height, TextureUploadScratch& scratch);

// Refuses (with an error naming what) a mip chain that needs more bytes than are available.
bool RefuseShortTextureData(const char* what, std::int64_t needed, std::int64_t available);

// Engine texture ID as the key of its GPU memory record.
inline const void* GetTextureMemoryID(std::int32_t textureID)
{
    return reinterpret_cast<const void*>(std::intptr_t(textureID));
}

// The GL name of a texture ID, generated and recorded when there is none yet.
GLuint EnsureGLTextureName(std::int32_t textureID);

// Wrapping (0 repeat, else clamp), filtering (0 point, 1 bilinear, 2 trilinear: bilinear without
// mips) and anisotropy (up to the device's maximum, when it filters anisotropically) of the texture
// bound to `target` on the active unit.
void ApplySamplerParamsGL(GLenum target, std::int32_t filterMode, std::int32_t wrapMode, std::int32_t anisoLevel,
    bool hasMipmaps);

// Point filtering and edge clamping for the 2D texture bound on the active unit: how render
// targets and the render-target format probes are sampled.
void SetNearestClampParamsGL();

// Reads a rectangle of the bound framebuffer (of the given size; a size of 0 when it cannot be
// told) into the image at (destX, destY). The rectangle is clipped to the framebuffer and the
// image; rows go straight into the image only when they are whole rows starting at x 0 and GL's
// read format matches. Only the formats Alpha8, RGB24, RGBA32, ARGB32 and RGB565 are accepted.
// False for another format, an empty clipped rectangle or a GL error.
bool ReadFramebufferIntoImage(class ImageView& image, std::int32_t x, std::int32_t y, std::int32_t width,
    std::int32_t height, std::int32_t destX, std::int32_t destY, std::int32_t targetWidth, std::int32_t targetHeight);
