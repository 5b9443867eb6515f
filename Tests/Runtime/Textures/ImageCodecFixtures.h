#pragma once
// Image files the codec tests and benchmarks decode, written here with libpng and libjpeg's own
// writers (never taken from elsewhere), and a reader of PNG files for what the encoder wrote.
//
// Sample images are given as 8-bit values per channel, top row first, the way the files store
// them; the fixtures turn them into the file's depth.

#include <png.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace codecfixture
{
struct PNGPicture
{
    int width = 0;
    int height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    double gamma = 0.0;            // written as a gAMA chunk when > 0
    bool srgb = false;             // an sRGB chunk (no gAMA of our own)
    // Samples of the file's depth (16-bit samples in two bytes, high byte first), top row first,
    // channels interleaved as the colour type has them; palette images hold indices.
    std::vector<std::uint16_t> samples;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> paletteAlpha;  // tRNS of a palette image
    bool transparentColor = false;            // tRNS of a grey or RGB image
    png_color_16 transparent{};
};

inline int ChannelsOf(int colorType)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
    }
}

namespace detail
{
inline void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
inline void Flush(png_structp) {}

struct PNGWriteState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep>* rows = nullptr;
};

// No object with a destructor lives in this frame.
inline bool RunWrite(PNGWriteState& state, const PNGPicture& picture, std::vector<std::uint8_t>* out)
{
    if (setjmp(png_jmpbuf(state.png)) != 0)
        return false;
    png_set_write_fn(state.png, out, Append, Flush);
    png_set_IHDR(state.png, state.info, png_uint_32(picture.width), png_uint_32(picture.height), picture.bitDepth,
        picture.colorType, picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(state.png, state.info, picture.palette.data(), int(picture.palette.size()));
    if (!picture.paletteAlpha.empty())
        png_set_tRNS(state.png, state.info, picture.paletteAlpha.data(), int(picture.paletteAlpha.size()), nullptr);
    if (picture.transparentColor)
        png_set_tRNS(state.png, state.info, nullptr, 0, &picture.transparent);
    if (picture.gamma > 0.0)
        png_set_gAMA(state.png, state.info, picture.gamma);
    if (picture.srgb)
        png_set_sRGB(state.png, state.info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(state.png, state.info);
    png_write_image(state.png, state.rows->data());
    png_write_end(state.png, nullptr);
    return true;
}
} // namespace detail

// Packs the samples into rows of the file's depth and writes the file.
inline std::vector<std::uint8_t> WritePNG(const PNGPicture& picture)
{
    const int channels = ChannelsOf(picture.colorType);
    const int bitsPerPixel = channels * picture.bitDepth;
    const std::size_t rowBytes = (std::size_t(picture.width) * bitsPerPixel + 7) / 8;
    std::vector<std::vector<std::uint8_t>> packed(std::size_t(picture.height), std::vector<std::uint8_t>(rowBytes, 0));
    for (int y = 0; y < picture.height; ++y)
        for (int i = 0; i < picture.width * channels; ++i)
        {
            const std::uint16_t v = picture.samples[std::size_t(y) * picture.width * channels + i];
            std::vector<std::uint8_t>& row = packed[std::size_t(y)];
            if (picture.bitDepth == 16)
            {
                row[std::size_t(i) * 2] = std::uint8_t(v >> 8);
                row[std::size_t(i) * 2 + 1] = std::uint8_t(v);
            }
            else if (picture.bitDepth == 8)
                row[std::size_t(i)] = std::uint8_t(v);
            else
            {
                const int bit = i * picture.bitDepth;
                row[std::size_t(bit / 8)] |= std::uint8_t(v << (8 - picture.bitDepth - bit % 8));
            }
        }
    std::vector<png_bytep> rows;
    for (auto& row : packed)
        rows.push_back(row.data());
    std::vector<std::uint8_t> out;
    detail::PNGWriteState state;
    state.rows = &rows;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    state.info = png_create_info_struct(state.png);
    const bool ok = detail::RunWrite(state, picture, &out);
    png_destroy_write_struct(&state.png, &state.info);
    if (!ok)
        out.clear();
    return out;
}

// A decoded PNG file: its header and 8-bit RGBA pixels, top row first.
struct ReadPNG
{
    bool ok = false;
    int width = 0;
    int height = 0;
    int colorType = -1;
    int bitDepth = 0;
    std::vector<std::uint8_t> rgba;
};

inline ReadPNG ReadPNGBytes(const std::uint8_t* data, std::size_t size)
{
    ReadPNG out;
    if (size < 33)
        return out;
    // The header chunk sits at a fixed place: width, height, depth and colour type.
    auto be32 = [&](std::size_t at) {
        return int((std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) |
            (std::uint32_t(data[at + 2]) << 8) | data[at + 3]);
    };
    out.bitDepth = data[24];
    out.colorType = data[25];
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return out;
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    out.ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    out.ok = out.ok && be32(16) == out.width && be32(20) == out.height;
    return out;
}

inline ReadPNG ReadPNGFile(const char* path)
{
    std::vector<std::uint8_t> bytes;
    if (FILE* file = std::fopen(path, "rb"))
    {
        std::uint8_t buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
    }
    return ReadPNGBytes(bytes.data(), bytes.size());
}

// ---------------------------------------------------------------------------------------------
// JPEG

struct JPEGPicture
{
    int width = 0;
    int height = 0;
    int components = 3;                 // 1 grey, 3 colour, 4 CMYK
    J_COLOR_SPACE colorSpace = JCS_RGB;
    bool arithmetic = false;
    int quality = 95;
    std::vector<std::uint8_t> samples;  // top row first, interleaved
};

namespace detail
{
struct JPEGWriteError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};
[[noreturn]] inline void JPEGWriteErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JPEGWriteError*>(info->err)->jump, 1);
}
struct JPEGWriteState
{
    jpeg_compress_struct info;
    JPEGWriteError error;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};
// No object with a destructor lives in this frame.
inline bool RunJPEGWrite(JPEGWriteState& state, const JPEGPicture& picture)
{
    state.info.err = jpeg_std_error(&state.error.manager);
    state.error.manager.error_exit = JPEGWriteErrorExit;
    if (setjmp(state.error.jump) != 0)
        return false;
    jpeg_create_compress(&state.info);
    jpeg_mem_dest(&state.info, &state.buffer, &state.size);
    state.info.image_width = JDIMENSION(picture.width);
    state.info.image_height = JDIMENSION(picture.height);
    state.info.input_components = picture.components;
    state.info.in_color_space = picture.colorSpace;
    jpeg_set_defaults(&state.info);
    jpeg_set_quality(&state.info, picture.quality, TRUE);
    state.info.arith_code = picture.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&state.info, TRUE);
    while (state.info.next_scanline < state.info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(
            picture.samples.data() + std::size_t(state.info.next_scanline) * picture.width * picture.components);
        jpeg_write_scanlines(&state.info, &row, 1);
    }
    jpeg_finish_compress(&state.info);
    return true;
}
} // namespace detail

inline std::vector<std::uint8_t> WriteJPEG(const JPEGPicture& picture)
{
    detail::JPEGWriteState state;
    const bool ok = detail::RunJPEGWrite(state, picture);
    jpeg_destroy_compress(&state.info);
    std::vector<std::uint8_t> out;
    if (ok && state.buffer != nullptr)
        out.assign(state.buffer, state.buffer + state.size);
    std::free(state.buffer);
    return out;
}

// The offset of the first start-of-frame segment's precision byte (0xFFC0..0xFFC2, 0xFFC9, ...),
// or 0.
inline std::size_t FindStartOfFrame(const std::vector<std::uint8_t>& jpeg)
{
    for (std::size_t i = 2; i + 4 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && ((jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) || jpeg[i + 1] == 0xC9 || jpeg[i + 1] == 0xCA))
            return i + 4;
    return 0;
}
} // namespace codecfixture
