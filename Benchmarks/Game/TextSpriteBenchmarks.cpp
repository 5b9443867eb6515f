// Text sprites against the plainest code that does the same work, in one run:
//   - the managed bytes one rebuild of a 500-character wrapped text with colour codes allocates
//     (counted by the runtime's allocation events in a child process), against its two result
//     strings, which are all it should allocate;
//   - setting that text (the preparation of its display string and the mesh build) against a loop
//     writing the same quads straight from the glyph table into the same arrays and mesh: the ratio;
//   - loading a 256-glyph definition with 200 kerning pairs: microseconds per load.
// The loops are GameBenchmarks.dll (Benchmarks/Game/Managed) over the build's game assembly.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace
{
    const int kRounds = FullOrBrief(30, 3);

    MonoImage* gLoops = nullptr;

    bool Start()
    {
        if (gLoops == nullptr)
            gLoops = ManagedBenchmark::StartEngineWithAssembly("GameBenchmarks.dll", { "Assembly-Game.dll", "GameBenchmarks.dll" });
        return gLoops != nullptr;
    }

    const ManagedBenchmark::SceneClass gTextLoops{ &gLoops, "GameBenchmarks", "TextSpriteLoops" };

    // Calls a parameterless static loop of TextSpriteLoops; false when it is missing or raised.
    bool Call(const char* name) { return gTextLoops.Call(name); }

    bool Figures(const char* name, double* out, int count)
    {
        int rounds = kRounds;
        void* arguments[1] = { &rounds };
        return Start() && gTextLoops.CallForDoubles(name, arguments, 1, out, count);
    }

    // Runs before the runtime starts in this process: the child that counts must start it itself.
    void BM_RebuildAllocations(benchmark::State& state)
    {
        std::map<std::string, double> bytes;
        for (auto _ : state)
            bytes = ManagedBenchmark::CountManagedBytesInChild([] { return Start() && Call("PrepareText"); },
                { { "text", [] { return Call("SetText"); } }, { "direct", [] { return Call("WriteDirect"); } } });
        double strings[4] = {};
        if (bytes.count("text") == 0 || !Figures("TextAgainstDirectQuads", strings, 4))
        {
            state.SkipWithError("scripting runtime, game assembly or loops unavailable");
            return;
        }
        state.counters["bytes_per_rebuild"] = bytes["text"];
        state.counters["result_string_bytes"] = strings[2];
        state.counters["direct_bytes"] = bytes["direct"];
        std::printf("Rebuilding a %.0f-character wrapped text with colour codes: %.0f managed bytes, of which the two result "
            "strings %.0f; the direct quad loop: %.0f\n", strings[3], bytes["text"], strings[2], bytes["direct"]);
    }
    BENCHMARK(BM_RebuildAllocations)->Iterations(1);

    void BM_TextAgainstDirectQuads(benchmark::State& state)
    {
        double figures[4] = {};
        for (auto _ : state)
        {
            if (!Figures("TextAgainstDirectQuads", figures, 4))
            {
                state.SkipWithError("scripting runtime, game assembly or loops unavailable");
                return;
            }
        }
        state.counters["text_us"] = figures[0] / 1000.0;
        state.counters["direct_us"] = figures[1] / 1000.0;
        state.counters["ratio"] = figures[0] / figures[1];
        std::printf("Setting a %.0f-character wrapped text with colour codes: %.1f us; writing the same quads from the glyph "
            "table: %.1f us; ratio %.2fx\n", figures[3], figures[0] / 1000.0, figures[1] / 1000.0, figures[0] / figures[1]);
    }
    BENCHMARK(BM_TextAgainstDirectQuads)->Unit(benchmark::kMillisecond)->Iterations(1);

    void BM_ParseDefinition(benchmark::State& state)
    {
        double figures[2] = {};
        for (auto _ : state)
        {
            if (!Figures("ParseDefinition", figures, 2))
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
