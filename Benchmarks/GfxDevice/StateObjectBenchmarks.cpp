// Cost of applying render state objects on the OpenGL ES 2.0 device: a pass that alternates
// between two full state sets against a pass that applies the same set every time. Reports the GL
// calls sent per 1000 applications and the time, and the ratios of the two.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Tests/Runtime/GfxDevice/HeadlessGLContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace
{
// Applications in one round. The per-1000 figures divide by rounds alone, so they match their
// names only while this stays 1000.
const int kApplications = 1000;

// One state object of each of the four kinds, made before the benchmarks start, so that a pass
// measures applying state and not creating it.
struct StateSet
{
    const DeviceBlendState* blend;
    const DeviceDepthState* depth;
    const DeviceStencilState* stencil;
    const DeviceRasterState* raster;
};

// Set in main before the benchmarks run; the functions below use it without a null check.
GfxDeviceGLES20* gDevice = nullptr;
StateSet gSets[2];

// Kept outside the benchmark functions so that main can print both cases side by side. The library
// may call a benchmark several times while it settles the iteration count; each call overwrites
// these, so the last one is reported.
struct Result
{
    double firstApplicationCalls = 0.0;
    double callsPer1000 = 0.0;
    double nanosecondsPer1000 = 0.0;
};
Result gAlternating;
Result gSame;

// Fields not assigned here keep the descriptor's defaults, so the opaque set is four default
// descriptors and the transparent one changes something in all four kinds.
StateSet MakeSet(bool transparent)
{
    GfxBlendState blend;
    GfxDepthState depth;
    GfxStencilState stencil;
    GfxRasterState raster;
    if (transparent)
    {
        blend.srcBlend = blend.srcBlendAlpha = kBlendSrcAlpha;
        blend.dstBlend = blend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
        blend.renderTargetWriteMask = kColorWriteR | kColorWriteG | kColorWriteB;
        depth.depthWrite = false;
        depth.depthFunc = kFuncLEqual;
        stencil.stencilEnable = true;
        stencil.stencilFuncFront = stencil.stencilFuncBack = kFuncEqual;
        raster.cullMode = kCullOff;
        raster.depthBias = 1;
        raster.slopeScaledDepthBias = 1.0f;
    }
    return { gDevice->CreateBlendState(blend), gDevice->CreateDepthState(depth), gDevice->CreateStencilState(stencil),
        gDevice->CreateRasterState(raster) };
}

void Apply(const StateSet& set)
{
    // The extra arguments are the same for both sets, so two applications differ only in the state
    // objects passed.
    gDevice->SetBlendState(set.blend, 0.0f);
    gDevice->SetDepthState(set.depth);
    gDevice->SetStencilState(set.stencil, 1);
    gDevice->SetRasterState(set.raster);
}

void Run(benchmark::State& state, bool alternate, Result& result)
{
    // Steady state: the first application after a reset sends everything once.
    gDevice->ForgetCachedState();
    // The counter is a running total, hence the differences. This application stays out of the
    // loop's figures.
    const std::uint64_t beforeFirst = GetGLCallCount();
    Apply(gSets[0]);
    result.firstApplicationCalls = double(GetGLCallCount() - beforeFirst);
    std::uint64_t calls = 0;
    std::int64_t rounds = 0;
    double nanoseconds = 0.0;
    for (auto _ : state)
    {
        const std::uint64_t before = GetGLCallCount();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kApplications; ++i)
            Apply(gSets[alternate ? (i & 1) : 0]);
        const auto end = std::chrono::steady_clock::now();
        calls += GetGLCallCount() - before;
        nanoseconds += std::chrono::duration<double, std::nano>(end - start).count();
        ++rounds;
    }
    // With 3 rounds and 6000 calls in total this gives 2000 calls per round of 1000 applications.
    result.callsPer1000 = double(calls) / double(rounds);
    result.nanosecondsPer1000 = nanoseconds / double(rounds);
    state.counters["glCallsPer1000"] = result.callsPer1000;
    state.SetItemsProcessed(rounds * kApplications);
}

void BM_ApplyAlternatingStateObjects(benchmark::State& state) { Run(state, true, gAlternating); }
void BM_ApplySameStateObject(benchmark::State& state) { Run(state, false, gSame); }

BENCHMARK(BM_ApplyAlternatingStateObjects);
BENCHMARK(BM_ApplySameStateObject);
} // namespace

int main(int argc, char** argv)
{
    // Declared before the device is made and destroyed when main returns, so the context outlives
    // the device deleted below.
    gltest::HeadlessGLContext context(2, 64, 48);
    if (!context.IsValid())
    {
        std::fprintf(stderr, "no headless OpenGL ES 2.0 context\n");
        return 1;
    }
    gDevice = static_cast<GfxDeviceGLES20*>(NewGfxDeviceGLES20());
    gSets[0] = MakeSet(false);
    gSets[1] = MakeSet(true);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nApplying state objects %d times (blend, depth, stencil, raster each time), after a first\n"
                "application that sends %.0f GL calls:\n", kApplications, gSame.firstApplicationCalls);
    std::printf("  alternating two sets: %.0f GL calls, %.1f us\n", gAlternating.callsPer1000, gAlternating.nanosecondsPer1000 / 1000.0);
    std::printf("  one set every time:   %.0f GL calls, %.1f us\n", gSame.callsPer1000, gSame.nanosecondsPer1000 / 1000.0);
    // The time stays zero if a command-line filter leaves that benchmark out; the ratio is then
    // not printed.
    if (gSame.nanosecondsPer1000 > 0.0)
        std::printf("  time ratio alternating / same: %.1f\n", gAlternating.nanosecondsPer1000 / gSame.nanosecondsPer1000);

    ORVEL_DELETE(gDevice, kMemGfxDevice);
    return 0;
}
