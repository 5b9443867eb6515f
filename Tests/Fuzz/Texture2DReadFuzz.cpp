// Arbitrary bytes read as a stored Texture2D, then used the way the engine uses a loaded texture
// without a device: its image extracted (stretched and padded), colours read from every level,
// and its blocks decoded. The first byte also picks a format and a size for decoding the rest of
// the input directly. Nothing may read or write outside the texture's buffer or the input.

#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/ImageDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
void Quiet(const char*, const char*, LogType) {}
void QuietConsole(int, const char*, va_list) {}

const int kDecodableFormats[] = { kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGB4,
    kTexFormatPVRTC_RGBA4, kTexFormatETC2_RGB4, kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA8, kTexFormatDXT1 };

void DecodeDirectly(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return;
    const int format = kDecodableFormats[data[0] % 8];
    const int width = 1 << (data[1] & 7), height = 1 << ((data[1] >> 3) & 7);
    const std::size_t needed = std::size_t(ImageByteSize(width, height, format));
    if (size - 2 < needed)
        return;
    const int padW = (width + 3) & ~3, padH = (height + 3) & ~3;
    std::vector<std::uint8_t> out(std::size_t(padW) * padH * 4);
    DecompressCompressedImage(format, width, height, data + 2, padW, padH, out.data());
}

void UseTexture(Texture2D& texture)
{
    OwnedImage stretched(17, 9, kTexFormatRGBA32);
    texture.ExtractImage(stretched, 0);
    OwnedImage small(3, 2, kTexFormatRGB24);
    texture.ExtractImage(small, 0);
    std::vector<ColorRGBAf> colors(64);
    for (int level = 0; level < 16; ++level)
    {
        texture.GetPixels(0, 0, 2, 2, level, colors.data());
        texture.GetPixels(texture.GetDataWidth() - 1, texture.GetDataHeight() - 1, 1, 1, level, colors.data());
    }
    texture.RebuildMipMap();
    ImageView view;
    texture.GetImageReference(&view, 0, 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetLogCallback(&Quiet, true);
    SetConsoleCallback(&QuietConsole);
    DecodeDirectly(data, size);

    Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemTexture);
    {
        MemoryCacheReader reader(data, size);
        BinaryReadTransfer transfer;
        transfer.SetCachedReader(reader, 0, size);
        texture->TransferRead(transfer);
        transfer.EndReading();
    }
    UseTexture(*texture);
    DeleteObjectMemory(texture);
    return 0;
}
