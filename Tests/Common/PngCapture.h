#pragma once
// A player's screen capture read back for tests: the PNG the capture folder holds, decoded with
// libpng's simplified reader into RGBA rows from the top.

#include <png.h>

#include <cstddef>
#include <string>
#include <vector>

struct PngCapture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    // The pixel at column x of row y, rows counted from the top. Outside the picture, and in a
    // capture that could not be read, a transparent black pixel: a test of a missing capture fails
    // on what it expects to see instead of reading past the pixels.
    const unsigned char* At(int x, int y) const
    {
        static const unsigned char kNone[4] = { 0, 0, 0, 0 };
        if (x < 0 || y < 0 || x >= width || y >= height || rgba.size() < std::size_t(width) * std::size_t(height) * 4)
            return kNone;
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
};

// False when the file is missing or no readable PNG.
inline bool DecodePngCapture(const std::string& path, PngCapture& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}
