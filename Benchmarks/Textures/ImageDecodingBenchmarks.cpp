// DecodeImageIntoTexture of a 1024 x 1024 RGBA PNG and of a 1024 x 1024 JPEG (decode, rows into
// the texture, upload to the ES 2.0 device), each against its library decoding the same bytes into
// a plain buffer (libpng's simplified reader into RGBA, libjpeg's scanlines into RGB): the ratio
// is what the engine's path costs over the bare decoder. A brief run (as CTest runs it) decodes
// 256 x 256 pictures.

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Common/HeadlessES20Device.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/Textures/ImageCodecFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// Times the engine's image decoding against libpng and libjpeg on the same generated files.
// PNGFile and JPEGFile each encode their picture once, on first use, and keep the bytes for later
// callers. The four benchmarks pass their work to Measure, which stores an average under a name in
// gNanoseconds. After all benchmarks have run, main reads those names back to print times and
// ratios, so the strings there must match the ones given to Measure.
const int kSize = FullOrBrief(1024, 256);
std::map<std::string, double> gNanoseconds;

// Keeps its own clock because main needs the averages after the library has finished. The library
// may call a benchmark several times while it settles the iteration count; each call overwrites
// the entry, so the last one stays.
template<class Body>
void Measure(benchmark::State& state, const char* name, Body body)
{
    double total = 0.0;
    std::int64_t rounds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        body();
        // Waits for uploads the driver has queued. The buffer benchmarks issue no GL work of their
        // own but go through the same call, so both sides are timed alike.
        glFinish();
        benchmark::ClobberMemory();
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        ++rounds;
    }
    gNanoseconds[name] = total / double(rounds);
}

// A picture with gradients and some noise, so both codecs have real work.
std::vector<std::uint8_t>& PNGFile()
{
    // A function-local static: the benchmarks fetch the file before they enter Measure, so making
    // the picture and encoding it are not timed.
    static std::vector<std::uint8_t> file = [] {
        codecfixture::PNGPicture picture;
        picture.width = picture.height = kSize;
        picture.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        // The fixed seed gives the same noise, and so the same picture, in every run.
        std::uint32_t state = 7;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                state = state * 1664525u + 1013904223u;
                // Red, green and blue are ramps that wrap at 256. Alpha takes the top byte of the
                // noise with its high bit set, so it lies in 128 to 255: 0x25 becomes 0xA5.
                picture.samples.insert(picture.samples.end(), { std::uint16_t(x & 255), std::uint16_t(y & 255),
                    std::uint16_t((x + y) & 255), std::uint16_t((state >> 24) | 0x80) });
            }
        return codecfixture::WritePNG(picture);
    }();
    return file;
}

std::vector<std::uint8_t>& JPEGFile()
{
    static std::vector<std::uint8_t> file = [] {
        codecfixture::JPEGPicture picture;
        picture.width = picture.height = kSize;
        picture.quality = 90;
        std::uint32_t state = 3;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                state = state * 1664525u + 1013904223u;
                // Blue cannot wrap: the halved pattern reaches at most 127 and the six noise bits
                // at most 63, together 190.
                picture.samples.insert(picture.samples.end(), { std::uint8_t(x & 255), std::uint8_t(y & 255),
                    std::uint8_t(((x ^ y) & 255) / 2 + (state >> 26)) });
            }
        return codecfixture::WriteJPEG(picture);
    }();
    return file;
}

void DecodeIntoTexture(benchmark::State& state, const char* name, const std::vector<std::uint8_t>& file)
{
    // One texture serves all rounds and is made and deleted outside the timing, so a round covers
    // the decoding and upload but not the object's creation.
    Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemTexture);
    Measure(state, name, [&] { DecodeImageIntoTexture(*texture, file.data(), file.size(), false, 0); });
    DeleteObjectMemory(texture);
}

void BM_DecodePNGIntoTexture(benchmark::State& state) { DecodeIntoTexture(state, "png-texture", PNGFile()); }
void BM_DecodeJPEGIntoTexture(benchmark::State& state) { DecodeIntoTexture(state, "jpeg-texture", JPEGFile()); }

void BM_LibpngIntoBuffer(benchmark::State& state)
{
    const std::vector<std::uint8_t>& file = PNGFile();
    std::vector<std::uint8_t> pixels(std::size_t(kSize) * kSize * 4);
    Measure(state, "png-buffer", [&] {
        // libpng's simplified API requires a zeroed structure with the version set before reading
        // begins.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        image.format = PNG_FORMAT_ARGB;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        png_image_free(&image);
    });
}

void BM_LibjpegIntoBuffer(benchmark::State& state)
{
    const std::vector<std::uint8_t>& file = JPEGFile();
    std::vector<std::uint8_t> pixels(std::size_t(kSize) * kSize * 3);
    Measure(state, "jpeg-buffer", [&] {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        // The error manager has to be in place before jpeg_create_decompress, which can already
        // report errors through it. The standard one ends the process on a fatal error.
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&info, TRUE);
        // Must stand between these two calls: jpeg_read_header fills in the default output
        // settings, and jpeg_start_decompress fixes them.
        info.out_color_space = JCS_EXT_RGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height)
        {
            // output_scanline advances with each row read, so the target is worked out anew: at
            // size 1024, row 2 starts at byte 2 * 1024 * 3 = 6144.
            JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * kSize * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
    });
}

BENCHMARK(BM_DecodePNGIntoTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngIntoBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJPEGIntoTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegIntoBuffer)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Declared first in main, so it outlives every benchmark that calls GL.
    HeadlessES20Device headless(64);
    if (!headless.Ready())
    {
        std::fprintf(stderr, "no headless OpenGL ES 2.0 context\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto ratio = [](const char* a, const char* b) { return gNanoseconds[a] / gNanoseconds[b]; };
    std::printf("\n1024x1024 images, DecodeImageIntoTexture (decode, rows, upload) against the library alone:\n");
    std::printf("  PNG RGBA (%zu bytes): %.2f ms; libpng into a buffer %.2f ms; ratio %.2f\n", PNGFile().size(),
        gNanoseconds["png-texture"] / 1e6, gNanoseconds["png-buffer"] / 1e6, ratio("png-texture", "png-buffer"));
    std::printf("  JPEG (%zu bytes): %.2f ms; libjpeg into a buffer %.2f ms; ratio %.2f\n", JPEGFile().size(),
        gNanoseconds["jpeg-texture"] / 1e6, gNanoseconds["jpeg-buffer"] / 1e6, ratio("jpeg-texture", "jpeg-buffer"));
    return 0;
}
