// Arbitrary bytes decoded into a texture (no device: nothing is uploaded), and, so the fuzzer
// reaches deep into both decoders without checked-in files, well-formed PNG and JPEG files made
// from the input's bytes (the engine's encoder, libjpeg's compressor) with some of their bytes
// then overwritten or cut as the input says. Every decode must end with an image whose buffer
// matches its size and format; nothing may read or write outside a buffer.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Textures/ImageCodecFixtures.h"

#include <cstdlib>
#include <vector>

namespace
{
void Quiet(const char*, const char*, LogType) {}
void QuietConsole(int, const char*, va_list) {}

void DecodeAndCheck(const std::uint8_t* data, std::size_t size)
{
    Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemTexture);
    DecodeImageIntoTexture(*texture, data, size, false, 0);
    ImageView view;
    if (!texture->GetImageReference(&view) || view.GetWidth() != texture->GetDataWidth() ||
        view.GetHeight() != texture->GetDataHeight())
        std::abort();
    // Touch the last byte of the image: it must lie inside the buffer.
    volatile std::uint8_t last = view.GetRowPtr(view.GetHeight() - 1)[view.GetRowBytes() - 1];
    (void)last;
    DeleteObjectMemory(texture);
}

// Overwrites bytes of `file` at the places the rest of the input gives, then cuts it.
void Damage(std::vector<std::uint8_t>& file, const std::uint8_t* edits, std::size_t count)
{
    for (std::size_t i = 0; i + 2 < count && !file.empty(); i += 3)
        file[(std::size_t(edits[i]) << 8 | edits[i + 1]) % file.size()] = edits[i + 2];
    if (count % 3 == 1 && !file.empty())
        file.resize(file.size() - file.size() * edits[count - 1] / 512);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetLogCallback(&Quiet, true);
    SetConsoleCallback(&QuietConsole);
    DecodeAndCheck(size > 0 ? data : nullptr, size);
    if (size < 3)
        return 0;

    // A small image from the input: width and height 1..16, pixels cycling through the input.
    const int width = 1 + data[0] % 16, height = 1 + data[1] % 16;
    const int kind = data[2] % 4;
    const std::uint8_t* rest = data + 3;
    const std::size_t restSize = size - 3;
    const std::size_t editBytes = restSize / 2;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = restSize > editBytes ? rest[editBytes + i % (restSize - editBytes)] : std::uint8_t(i);

    std::vector<std::uint8_t> file;
    if (kind < 2)
    {
        const int format = kind == 0 ? kTexFormatARGB32 : kTexFormatRGB24;
        const ImageView image(width, height, width * GetBytesFromTextureFormat(format), format, pixels.data());
        dynamic_array<std::uint8_t> encoded;
        if (EncodeImageAsPNG(image, encoded))
            file.assign(encoded.begin(), encoded.end());
    }
    else
    {
        codecfixture::JPEGPicture picture;
        picture.width = width;
        picture.height = height;
        picture.components = kind == 2 ? 3 : 1;
        picture.colorSpace = kind == 2 ? JCS_RGB : JCS_GRAYSCALE;
        picture.arithmetic = (data[0] & 0x80) != 0;
        picture.samples.assign(pixels.begin(), pixels.begin() + std::ptrdiff_t(width * height * picture.components));
        file = codecfixture::WriteJPEG(picture);
    }
    Damage(file, rest, editBytes);
    DecodeAndCheck(file.empty() ? nullptr : file.data(), file.size());
    return 0;
}
