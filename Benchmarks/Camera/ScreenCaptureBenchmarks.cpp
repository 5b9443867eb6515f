// The frame that takes a screen capture against an ordinary frame, on a 1024 x 768 headless ES 2.0
// context showing the 1 000-cube scene: a factor-1 capture (one read-back; converting, encoding and
// writing stay on the writer thread, which is waited for outside the timing) and a factor-2
// capture (four renders with sub-pixel offsets and their read-backs).
//
// The C library's allocator moves its heap-trimming and mapping thresholds up the first time a
// large block is freed. The first capture's image would do that for every frame measured after
// it, while the ordinary frame measured before it would pay, each frame, for the heap being
// trimmed and grown again around the renderer's per-frame memory: a baseline slower than the
// frames it is compared with. The thresholds are fixed before anything runs, at what that
// adjustment would reach, so the three frames run over the same allocator.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/CubeScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Textures/ScreenCapture.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>

namespace
{
using namespace cubescene;

std::map<std::string, double> gFrameNanoseconds;

CubeScene& Scene()
{
    static CubeScene scene(2, "Shader \"Bench/Red\" { SubShader { Pass { Color (1,0,0,1) } } }", 1024, 768);
    return scene;
}

std::string CapturePath()
{
    static std::string path = [] {
        char pattern[] = "/tmp/orvel-capture-bench-XXXXXX";
        const char* folder = mkdtemp(pattern);
        return std::string(folder != nullptr ? folder : "/tmp") + "/frame.png";
    }();
    return path;
}

// One frame: renderers, cameras, and (factor >= 0) the capture at present.
void Frame(benchmark::State& state, const char* name, int factor)
{
    CubeScene& scene = Scene();
    if (!scene.Ready())
    {
        state.SkipWithError("no headless OpenGL ES 2.0 context");
        return;
    }
    double total = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        UpdateAllRenderers();
        RenderCameras();
        if (factor >= 0)
        {
            QueueScreenshot(CapturePath().c_str(), factor);
            CaptureScreenshotNow();
        }
        glFinish();
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        ++frames;
        state.PauseTiming();
        WaitForScreenshotThread();
        state.ResumeTiming();
    }
    gFrameNanoseconds[name] = total / double(frames);
}

void BM_OrdinaryFrame(benchmark::State& state) { Frame(state, "ordinary", -1); }
void BM_FrameWithCapture(benchmark::State& state) { Frame(state, "factor-1", 1); }
void BM_FrameWithSuperSizedCapture(benchmark::State& state) { Frame(state, "factor-2", 2); }

BENCHMARK(BM_OrdinaryFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithCapture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithSuperSizedCapture)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Large enough for a factor-2 capture of the window (12 MB) to come from the heap.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    WaitForScreenshotThread();
    if (gFrameNanoseconds.count("ordinary") && gFrameNanoseconds["ordinary"] > 0.0)
    {
        const double ordinary = gFrameNanoseconds["ordinary"];
        std::printf("\n1024x768 frame of 1 000 cubes: ordinary %.2f ms\n", ordinary / 1e6);
        std::printf("  with a factor-1 capture: %.2f ms, ratio %.2f\n", gFrameNanoseconds["factor-1"] / 1e6,
            gFrameNanoseconds["factor-1"] / ordinary);
        std::printf("  with a factor-2 capture: %.2f ms, ratio %.2f\n", gFrameNanoseconds["factor-2"] / 1e6,
            gFrameNanoseconds["factor-2"] / ordinary);
    }
    std::remove(CapturePath().c_str());
    rmdir(CapturePath().substr(0, CapturePath().rfind('/')).c_str());
    return 0;
}
