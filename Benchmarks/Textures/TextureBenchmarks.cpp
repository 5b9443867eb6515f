// Texture costs on the OpenGL ES 2.0 device and on the CPU, each against its baseline in the same
// run:
//   - a 1024 x 1024 RGBA32 texture with its full mip chain uploaded through Texture2D, against
//     glTexImage2D of the same levels;
//   - the same texture as ARGB32 (converted on upload) against RGBA32;
//   - the blitter: 1024 x 1024 RGB565 to RGBA32, and a filtered halving of RGBA32 (1024 to 512),
//     each against memcpy of the destination bytes (ns per destination pixel and the ratio);
//   - software decoding of a 512 x 512 ETC2 RGB image (ns per pixel).

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/ImageDecompression.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/GfxDevice/HeadlessGLContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// Measures texture uploads through the GL device, and blits and ETC2 decoding on the CPU, with raw
// GL or memcpy runs as baselines. Each benchmark prepares its data, then hands the timed part to
// Measure, which files the average in gNanoseconds under a name. The CPU benchmarks share global
// source and destination buffers, while the upload benchmarks need the device that main installs
// beforehand. Once all have run, main combines the stored averages into ratios and per-pixel
// costs.
const int kSize = 1024;
// Set by main before the benchmarks run and deleted by it afterwards.
GfxDeviceGLES20* gDevice = nullptr;
std::map<std::string, double> gNanoseconds; // per iteration

// Average nanoseconds of one round of body; GPU rounds end with glFinish so the driver's work counts.
template<class Body>
void Measure(benchmark::State& state, const char* name, bool gpu, Body body)
{
    double total = 0.0;
    std::int64_t rounds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        body();
        if (gpu)
            glFinish();
        // Makes the compiler treat memory as read here, so writes to buffers that nobody inspects,
        // such as the memcpy results, are not optimised away.
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        total += std::chrono::duration<double, std::nano>(end - start).count();
        ++rounds;
    }
    gNanoseconds[name] = total / double(rounds);
}

Texture2D* MakeTexture(int format)
{
    Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemTexture);
    texture->InitTexture(kSize, kSize, format, 1, 1);
    std::uint8_t* data = texture->GetRawImageData();
    // Fills the image with a repeating byte ramp: index 9 gives 279, stored as 23. Even for a full
    // RGBA32 chain of 5592404 bytes the product stays within int.
    for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
        data[i] = std::uint8_t(i * 31);
    return texture;
}

void BM_Texture2DUploadRGBA32(benchmark::State& state)
{
    Texture2D* texture = MakeTexture(kTexFormatRGBA32);
    Measure(state, "texture2d-rgba32", true, [&] { texture->UploadTexture(true); });
    DeleteObjectMemory(texture);
}

void BM_Texture2DUploadARGB32(benchmark::State& state)
{
    Texture2D* texture = MakeTexture(kTexFormatARGB32);
    Measure(state, "texture2d-argb32", true, [&] { texture->UploadTexture(true); });
    DeleteObjectMemory(texture);
}

void BM_GLTexImageLevels(benchmark::State& state)
{
    // One block holds all levels back to back, largest first, which is the order the upload loop
    // walks.
    std::vector<std::uint8_t> chain(std::size_t(FullMipChainByteSize(kSize, kSize, kTexFormatRGBA32)), 0x5A);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    Measure(state, "gl-levels", true, [&] {
        const std::uint8_t* p = chain.data();
        int s = kSize;
        // Halving runs from 1024 to 1, levels 0 to 10; then 1 / 2 gives 0 and ends the loop.
        for (int level = 0; s >= 1; ++level, s /= 2)
        {
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, s, s, 0, GL_RGBA, GL_UNSIGNED_BYTE, p);
            p += std::size_t(s) * s * 4;
        }
    });
    glDeleteTextures(1, &name);
    // The raw calls above changed the texture binding and unpack alignment without the device
    // knowing, so its cached state has to be dropped before later benchmarks draw on it.
    gDevice->ForgetCachedState();
}

std::vector<std::uint8_t> gSource565(std::size_t(kSize) * kSize * 2, 0x3C);
std::vector<std::uint8_t> gSourceRGBA(std::size_t(kSize) * kSize * 4, 0x77);
// Sized for the largest result, 1024 x 1024 at 4 bytes; smaller results use the front of it.
std::vector<std::uint8_t> gDestination(std::size_t(kSize) * kSize * 4);

void BM_BlitRGB565ToRGBA32(benchmark::State& state)
{
    Measure(state, "blit-565", false, [] {
        // The third argument is the row length in bytes: 4 per pixel for the destination, 2 for
        // the RGB565 source.
        ImageView(kSize, kSize, kSize * 4, kTexFormatRGBA32, gDestination.data())
            .BlitFrom(ImageView(kSize, kSize, kSize * 2, kTexFormatRGB565, gSource565.data()));
    });
}

void BM_MemcpyRGBA32(benchmark::State& state)
{
    Measure(state, "memcpy-1024", false, [] { std::memcpy(gDestination.data(), gSourceRGBA.data(), gDestination.size()); });
}

void BM_BlitFilteredHalving(benchmark::State& state)
{
    Measure(state, "blit-halve", false, [] {
        // The destination row is 512 pixels of 4 bytes, hence kSize * 2 = 2048.
        ImageView(kSize / 2, kSize / 2, kSize * 2, kTexFormatRGBA32, gDestination.data())
            .BlitFrom(ImageView(kSize, kSize, kSize * 4, kTexFormatRGBA32, gSourceRGBA.data()), kBlitFiltered);
    });
}

void BM_MemcpyHalf(benchmark::State& state)
{
    // A quarter of the buffer is 1048576 bytes, exactly the 512 x 512 RGBA32 result of the
    // halving.
    Measure(state, "memcpy-512", false, [] { std::memcpy(gDestination.data(), gSourceRGBA.data(), gDestination.size() / 4); });
}

void BM_DecodeEtc2(benchmark::State& state)
{
    std::vector<std::uint8_t> blocks(std::size_t(ImageByteSize(512, 512, kTexFormatETC2_RGB4)));
    // Any non-zero start will do, but zero would stay zero through the shifts and XORs and make
    // every block identical. Being fixed, it yields the same blocks each run.
    std::uint64_t x = 88172645463325252ull;
    for (std::uint8_t& b : blocks)
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        b = std::uint8_t(x);
    }
    Measure(state, "etc2-512", false, [&] {
        DecompressCompressedImage(kTexFormatETC2_RGB4, 512, 512, blocks.data(), 512, 512, gDestination.data());
    });
}

BENCHMARK(BM_Texture2DUploadRGBA32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Texture2DUploadARGB32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GLTexImageLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitRGB565ToRGBA32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyRGBA32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlitFilteredHalving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyHalf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeEtc2)->Unit(benchmark::kMicrosecond);

// Looking up a name that was never measured, for instance one left out by a benchmark filter,
// inserts 0.0; a missing baseline therefore yields 0 instead of a division by zero.
double Ratio(const char* a, const char* b)
{
    return gNanoseconds[b] > 0.0 ? gNanoseconds[a] / gNanoseconds[b] : 0.0;
}
} // namespace

int main(int argc, char** argv)
{
    // Created before the device and destroyed after it, since the device is deleted explicitly
    // before main returns.
    gltest::HeadlessGLContext context(2, 64, 48);
    if (!context.IsValid())
    {
        std::fprintf(stderr, "no headless OpenGL ES 2.0 context\n");
        return 1;
    }
    gDevice = static_cast<GfxDeviceGLES20*>(NewGfxDeviceGLES20());
    InstallGfxDevice(gDevice);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double pixels = double(kSize) * kSize;
    std::printf("\n1024x1024 RGBA32 with its 11 mip levels:\n");
    std::printf("  through Texture2D: %.2f ms; glTexImage2D of the same levels: %.2f ms; ratio %.2f\n",
        gNanoseconds["texture2d-rgba32"] / 1e6, gNanoseconds["gl-levels"] / 1e6, Ratio("texture2d-rgba32", "gl-levels"));
    std::printf("  as ARGB32 (converted on upload): %.2f ms; ratio to RGBA32 %.2f\n", gNanoseconds["texture2d-argb32"] / 1e6,
        Ratio("texture2d-argb32", "texture2d-rgba32"));
    std::printf("Blitter (ns per destination pixel):\n");
    std::printf("  RGB565 to RGBA32 1024x1024: %.3f; memcpy of the destination: %.3f; ratio %.1f\n",
        gNanoseconds["blit-565"] / pixels, gNanoseconds["memcpy-1024"] / pixels, Ratio("blit-565", "memcpy-1024"));
    // Halving both sides leaves a quarter of the pixels, 262144, so both figures are divided by
    // that.
    std::printf("  RGBA32 filtered halving to 512x512: %.3f; memcpy of the destination: %.3f; ratio %.1f\n",
        gNanoseconds["blit-halve"] / (pixels / 4), gNanoseconds["memcpy-512"] / (pixels / 4), Ratio("blit-halve", "memcpy-512"));
    std::printf("ETC2 RGB 512x512 software decode: %.3f ns per pixel\n", gNanoseconds["etc2-512"] / (512.0 * 512.0));

    // Uninstalled first, so the engine is not left holding a pointer to a deleted device.
    InstallGfxDevice(nullptr);
    ORVEL_DELETE(gDevice, kMemGfxDevice);
    return 0;
}
