// The camera's copy of a 1280 x 720 BGRA frame, flipped into the owner's buffer (alone, and through
// the frame callback with its lock), against one copy of the same bytes.
#include "External/iOS/AVFoundation.h"
#include "PlatformDependent/iOS/Media/CameraCapture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// A tightly packed row: 1280 pixels of 4 bytes give 5120 bytes, so a destination of kStride *
// kHeight holds 3,686,400 bytes.
constexpr std::size_t kStride = kWidth * 4;

void BM_CameraCopyFlipped(benchmark::State& state)
{
    CVPixelBufferRef frame = MakeSyntheticBGRAFrame(kWidth, kHeight, 1);
    std::vector<std::uint8_t> destination(kStride * kHeight);
    for (auto _ : state)
    {
        // The lock and unlock sit inside the timed loop, so their cost counts towards the copy;
        // the base address is read only between the two.
        frame->lockBaseAddress(0);
        // The source stride comes from the frame rather than from kStride, so the two row lengths
        // need not agree. The destination's stride and total size are passed as well.
        const bool copied = CopyFrameFlipped(static_cast<const std::uint8_t*>(frame->baseAddress()), frame->bytesPerRow(),
            kHeight, destination.data(), kStride, destination.size());
        frame->unlockBaseAddress(0);
        benchmark::DoNotOptimize(copied);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(destination.size()));
}
BENCHMARK(BM_CameraCopyFlipped);

void BM_CameraFrameCallback(benchmark::State& state)
{
    MyAVController controller;
    if (!controller.initCapture(0, kWidth, kHeight, 30, true))
    {
        state.SkipWithError("no capture");
        return;
    }
    std::vector<std::uint8_t> destination(kStride * kHeight);
    // The buffer and its stride are handed over before the first captureOutput, since the callback
    // itself takes only the sample.
    controller.initTexture(destination.data(), destination.size(), kStride);
    auto sample = std::make_shared<CMSampleBuffer>();
    // One sample, with presentation time 0/30, is delivered again on every iteration, so building
    // the frame stays out of the timing.
    sample->presentationTime = CMTimeMake(0, 30);
    sample->imageBuffer = MakeSyntheticBGRAFrame(kWidth, kHeight, 2);
    for (auto _ : state)
    {
        controller.captureOutput(sample);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(destination.size()));
}
BENCHMARK(BM_CameraFrameCallback);

void BM_PlainFrameCopy(benchmark::State& state)
{
    CVPixelBufferRef frame = MakeSyntheticBGRAFrame(kWidth, kHeight, 1);
    std::vector<std::uint8_t> destination(kStride * kHeight);
    for (auto _ : state)
    {
        // One block copy with no lock and no flip. It reads destination.size() bytes from the
        // frame, so the frame must hold at least that many.
        std::memcpy(destination.data(), frame->bytes().data(), destination.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(destination.size()));
}
BENCHMARK(BM_PlainFrameCopy);
} // namespace

BENCHMARK_MAIN();
