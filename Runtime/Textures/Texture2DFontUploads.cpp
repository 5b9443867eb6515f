// The Alpha8 image a dynamic font packs its glyphs into.

#include "Runtime/Textures/Texture2DFontUploads.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

#include <cstring>
#include <vector>

namespace
{
    // Updated in pieces, the image either keeps its pixel copy for whole uploads (on devices that
    // avoid partial uploads) or stays on the device through texture unloads, since it has no file
    // to be reloaded from.
    void PrepareForGlyphUpdates(Texture2D& texture)
    {
        if (GetGraphicsCaps().avoidPartialTextureUploads)
            texture.SetIsReadable(true);
        else
            texture.SetIsUnreloadable(true);
    }
}

bool Texture2DInitAlpha8Image(Object& object, int width, int height)
{
    Texture2D* texture = DynamicCastByClassID<Texture2D>(&object);
    if (texture == nullptr || width < 0 || height < 0)
        return false;
    PrepareForGlyphUpdates(*texture);
    if (!texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1))
        return false;
    texture->UpdateImageData();
    return true;
}

bool Texture2DHasAlpha8ImageOfSize(Object& object, int width, int height)
{
    Texture2D* texture = DynamicCastByClassID<Texture2D>(&object);
    if (texture == nullptr)
        return false;
    PrepareForGlyphUpdates(*texture);
    return texture->GetTextureFormat() == kTexFormatAlpha8 && texture->GetDataWidth() == width &&
        texture->GetDataHeight() == height && texture->IsUploaded();
}

void Texture2DUploadAlpha8Region(Object& object, const std::uint8_t* pixels, int pitch, int x, int y, int width, int height)
{
    Texture2D* texture = DynamicCastByClassID<Texture2D>(&object);
    if (texture == nullptr || pixels == nullptr || texture->GetTextureFormat() != kTexFormatAlpha8)
        return;
    // The rectangle must lie inside mip 0 and every row inside the caller's rows.
    const int textureWidth = texture->GetDataWidth(), textureHeight = texture->GetDataHeight();
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || pitch < width || width > textureWidth - x || height > textureHeight - y)
        return;

    if (std::uint8_t* copy = texture->GetRawImageData())
        for (int row = 0; row < height; ++row)
            std::memcpy(copy + std::size_t(y + row) * std::size_t(textureWidth) + std::size_t(x),
                pixels + std::size_t(row) * std::size_t(pitch), std::size_t(width));

    if (GetGraphicsCaps().avoidPartialTextureUploads || !texture->IsUploaded())
        return;
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    const std::uint8_t* rows = pixels;
    std::vector<std::uint8_t> packed;
    if (pitch != width)
    {
        packed.resize(std::size_t(width) * std::size_t(height));
        for (int row = 0; row < height; ++row)
            std::memcpy(packed.data() + std::size_t(row) * std::size_t(width), pixels + std::size_t(row) * std::size_t(pitch),
                std::size_t(width));
        rows = packed.data();
    }
    device->LoadTexture2DRegion(texture->GetTextureID(), 0, x, y, width, height, kTexFormatAlpha8, rows,
        texture->GetActiveTextureColorSpace());
}

void Texture2DApplyPixelCopy(Object& object)
{
    Texture2D* texture = DynamicCastByClassID<Texture2D>(&object);
    if (texture == nullptr || texture->GetRawImageData() == nullptr)
        return;
    // Regions went to the device as they came, except on devices that avoid partial uploads and
    // for a texture not on the device yet.
    if (GetGraphicsCaps().avoidPartialTextureUploads || !texture->IsUploaded())
        texture->UpdateImageData();
}
