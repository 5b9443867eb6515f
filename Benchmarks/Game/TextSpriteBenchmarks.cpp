// Text sprites against the plainest code that does the same work, in one run:
//   - setting a 500-character wrapped text with colour codes (the preparation of its display string
//     and the mesh build) against a loop writing the same quads straight from the glyph table into
//     the same arrays and mesh: the time ratio, and the managed bytes each rebuild allocates beside
//     its two result strings;
//   - loading a 256-glyph definition with 200 kerning pairs: microseconds per load.
// The loops are GameBenchmarks.dll (Benchmarks/Game/Managed) over the build's game assembly.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace
{
    constexpr int kRounds = 30;

    MonoImage* g_Loops = nullptr;

    bool Start()
    {
        if (g_Loops == nullptr)
            g_Loops = ManagedBenchmark::StartEngineWithAssembly("GameBenchmarks.dll", { "Assembly-Game.dll", "GameBenchmarks.dll" });
        return g_Loops != nullptr;
    }

    // Calls TextSpriteLoops.<name>(rounds) and copies out the doubles it returns.
    bool Figures(const char* name, double* out, int count)
    {
        MonoClass* klass = mono_class_from_name(g_Loops, "GameBenchmarks", "TextSpriteLoops");
        MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, name, 1) : nullptr;
        if (method == nullptr)
            return false;
        int rounds = kRounds;
        void* arguments[1] = { &rounds };
        MonoObject* result = nullptr;
        if (!ManagedBenchmark::Invoke(method, arguments, &result) || result == nullptr)
            return false;
        MonoArray* values = reinterpret_cast<MonoArray*>(result);
        if (static_cast<int>(mono_array_length(values)) < count)
            return false;
        for (int i = 0; i < count; ++i)
            out[i] = mono_array_get(values, double, i);
        return true;
    }

    void BM_TextAgainstDirectQuads(benchmark::State& state)
    {
        double figures[6] = {};
        for (auto _ : state)
        {
            if (!Start() || !Figures("TextAgainstDirectQuads", figures, 6))
            {
                state.SkipWithError("scripting runtime, game assembly or loops unavailable");
                return;
            }
        }
        state.counters["text_us"] = figures[0] / 1000.0;
        state.counters["direct_us"] = figures[1] / 1000.0;
        state.counters["ratio"] = figures[0] / figures[1];
        state.counters["bytes_per_rebuild"] = figures[2];
        state.counters["direct_bytes"] = figures[5];
        std::printf("Setting a %.0f-character wrapped text with colour codes: %.1f us; writing the same quads from the glyph "
            "table: %.1f us; ratio %.2fx. Managed bytes per rebuild: %.0f, of which the two result strings %.0f (the direct "
            "loop measured the same way: %.0f)\n",
            figures[4], figures[0] / 1000.0, figures[1] / 1000.0, figures[0] / figures[1], figures[2], figures[3], figures[5]);
    }
    BENCHMARK(BM_TextAgainstDirectQuads)->Unit(benchmark::kMillisecond)->Iterations(1);

    void BM_ParseDefinition(benchmark::State& state)
    {
        double figures[2] = {};
        for (auto _ : state)
        {
            if (!Start() || !Figures("ParseDefinition", figures, 2))
            {
                state.SkipWithError("scripting runtime, game assembly or loops unavailable");
                return;
            }
        }
        state.counters["load_us"] = figures[0] / 1000.0;
        std::printf("Loading a %.0f-glyph definition with 200 kerning pairs: %.1f us per load\n", figures[1], figures[0] / 1000.0);
    }
    BENCHMARK(BM_ParseDefinition)->Unit(benchmark::kMillisecond)->Iterations(1);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
