// SubstanceSystem::Update integrating 40 finished records of 256 x 256 RGBA outputs with their
// full mip chains (each uploaded to the ES 2.0 device of a headless context): time per call, and
// per output. The records are made outside the timing.

#include "Benchmarks/Common/HeadlessES20Device.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Substance/ProceduralTexture.h"
#include "Runtime/Textures/Substance/SubstanceSystem.h"
#include "Tests/Common/EngineClasses.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Times SubstanceSystem::Update on batches of hand-built finished records, one RGBA32 output per
// texture. The system and textures are set up once per benchmark run, and every iteration queues
// fresh records while timing is paused. The function leaves its average in gUpdateNanoseconds,
// which main prints after the run. A GL context and the started engine classes must exist before
// it runs.
const int kSize = 256;
const int kRecords = SubstanceSystem::kMaxIntegratedPerUpdate;
double gUpdateNanoseconds = 0.0;

void BM_UpdateIntegratingFortyOutputs(benchmark::State& state)
{
    CreateSubstanceSystem();
    SubstanceSystem& system = *GetSubstanceSystem();
    // Paused before any record exists; the records reach the system through AddFinished alone.
    system.SetWorkerPaused(true);
    std::vector<ProceduralTexture*> textures;
    for (int i = 0; i < kRecords; ++i)
    {
        ProceduralTexture* texture = ProceduralTexture::Produce(kMemTexture);
        texture->SetStoredFormat(1);
        texture->ThreadAwake();
        textures.push_back(texture);
    }
    const int mips = CalculateMipCount(kSize, kSize, 1);
    // Nine levels, 256 down to 1, hold 87381 pixels, so at 4 bytes each an output takes 349524
    // bytes.
    const std::size_t bytes = std::size_t(MipLevelsByteSize(kSize, kSize, kTexFormatRGBA32, mips));
    double total = 0.0;
    std::int64_t calls = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (ProceduralTexture* texture : textures)
        {
            // Nothing here frees the record or its pixels after AddFinished, so each iteration
            // allocates new ones.
            SubstanceWorkRecord* record = new SubstanceWorkRecord();
            SubstanceOutputImage image;
            image.pixels = static_cast<std::uint8_t*>(ORVEL_MALLOC(kMemSubstance, bytes));
            std::memset(image.pixels, 0x7F, bytes);
            image.width = image.height = kSize;
            image.mipCount = std::uint8_t(mips);
            record->outputs[texture] = image;
            system.AddFinished(record);
        }
        state.ResumeTiming();
        // This clock starts after ResumeTiming, so the cost of pausing stays out of total;
        // glFinish then makes the queued GL work count.
        const auto start = std::chrono::steady_clock::now();
        system.Update(false);
        glFinish();
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        ++calls;
    }
    gUpdateNanoseconds = total / double(calls);
    for (ProceduralTexture* texture : textures)
        DestroySingleObject(texture);
    DestroySubstanceSystem();
}
BENCHMARK(BM_UpdateIntegratingFortyOutputs)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    HeadlessES20Device headless(64);
    if (!headless.Ready())
    {
        std::fprintf(stderr, "no headless OpenGL ES 2.0 context\n");
        // Zero, so a machine without a context does not fail the run.
        return 0;
    }
    StartEngineClassesOnce();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nSubstanceSystem::Update integrating %d finished 256x256 outputs (full mip chains): %.2f ms per call, "
                "%.3f ms per output\n", kRecords, gUpdateNanoseconds / 1e6, gUpdateNanoseconds / 1e6 / kRecords);
    return 0;
}
