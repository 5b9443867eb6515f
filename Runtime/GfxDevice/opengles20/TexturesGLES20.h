#pragma once
// Texture upload of the ES 2.0 device: every TextureFormat maps to a GL format and type; a format
// the context cannot take is converted on the CPU to a fallback, and a compressed format it
// cannot sample is decoded in software. The GfxDeviceGLES20 members LoadTexture2D,
// LoadTexture2DRegion, LoadTextureCube, SetSamplerParams, FreeTexture and ReadPixelsInto are
// implemented beside these functions (TexturesGLES20.cpp).
//
// Main thread only. Uploads never read past the data they are given: a mip chain longer than
// the data is refused with an error, and a level the software decoder refuses uploads nothing
// (instead of an unwritten scratch area).
//
// Differences from a plain table lookup, both because the GL layouts do not match ours:
// `ARGB4444` goes up converted to `RGBA4444` (GL's 4-4-4-4 type is red first), and `ARGBFloat`
// is converted to RGBA32 bytes (GL's half floats would misread 32-bit floats).

#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/GLTextureUpload.h"

#include <cstdint>

class GfxDeviceGLES20;
class ImageView;

// The format a texture of `format` goes up in (prints the decompression warning when a
// compressed format must be decoded).
UploadFormatChoice ChooseUploadFormatGLES20(std::int32_t format);

// GL format (linear or, for colour space 1 and 2, sRGB), type and internal format of a
// TextureFormat; 0 where GL has none.
struct GLTextureFormat
{
    GLenum format;
    GLenum internalFormat;
    GLenum type;
};
GLTextureFormat GetGLTextureFormatGLES20(std::int32_t format, std::int32_t colorSpace);

// Reads a rectangle of the bound framebuffer into the image at (destX, destY); the rectangle is
// clipped to the framebuffer and to the image. False for an unsupported image format, an empty
// clipped rectangle or a GL error.
bool ReadPixelsToImageGLES20(ImageView& image, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
    std::int32_t destX, std::int32_t destY);
