// The game's save file against the file operations under it, in one run:
//   - a forced Save of a 300-entry document against writing its bytes once with the same flush
//     to disk: the ratio (target at most 1.5);
//   - opening the document against reading its bytes and splitting them at the separators once.
// The loops are GameBenchmarks.dll (Benchmarks/Game/Managed) over the build's game assembly.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace
{
    constexpr int kRounds = 40;

    MonoImage* g_Loops = nullptr;
    std::string g_Folder;

    bool Start()
    {
        if (g_Loops != nullptr)
            return true;
        g_Loops = ManagedBenchmark::StartEngineWithAssembly("GameBenchmarks.dll", { "Assembly-Game.dll", "GameBenchmarks.dll" });
        if (g_Loops == nullptr)
            return false;
        std::error_code error;
        g_Folder = (std::filesystem::temp_directory_path(error) / "orvel-save-bench").string();
        std::filesystem::create_directories(g_Folder, error);
        return !error;
    }

    // Calls SaveFileLoops.<name>(folder, rounds) and copies out the doubles it returns.
    bool Figures(const char* name, double* out, int count)
    {
        MonoString* folder = mono_string_new(mono_domain_get(), g_Folder.c_str());
        int rounds = kRounds;
        void* arguments[2] = { folder, &rounds };
        return ManagedBenchmark::CallForDoubles(g_Loops, "GameBenchmarks", "SaveFileLoops", name, arguments, 2, out, count);
    }

    void BM_SaveAgainstWrite(benchmark::State& state)
    {
        double figures[4] = {};
        for (auto _ : state)
        {
            if (!Start() || !Figures("SaveAgainstWrite", figures, 4))
            {
                state.SkipWithError("scripting runtime, game assembly or loops unavailable");
                return;
            }
        }
        state.counters["save_us"] = figures[0] / 1000.0;
        state.counters["write_us"] = figures[1] / 1000.0;
        state.counters["serialise_us"] = figures[3] / 1000.0;
        state.counters["ratio"] = figures[0] / figures[1];
        std::printf("Forced save of 300 entries (%.0f bytes): %.1f us (%.1f us of it serialising); writing the bytes with the "
            "same flush: %.1f us; ratio %.2fx (target at most 1.5)\n", figures[2], figures[0] / 1000.0, figures[3] / 1000.0,
            figures[1] / 1000.0, figures[0] / figures[1]);
    }
    BENCHMARK(BM_SaveAgainstWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

    void BM_OpenAgainstRead(benchmark::State& state)
    {
        double figures[2] = {};
        for (auto _ : state)
        {
            if (!Start() || !Figures("OpenAgainstRead", figures, 2))
            {
                state.SkipWithError("scripting runtime, game assembly or loops unavailable");
                return;
            }
        }
        state.counters["open_us"] = figures[0] / 1000.0;
        state.counters["read_us"] = figures[1] / 1000.0;
        state.counters["ratio"] = figures[0] / figures[1];
        std::printf("Opening the 300-entry document: %.1f us; reading and splitting its bytes: %.1f us; ratio %.2fx\n",
            figures[0] / 1000.0, figures[1] / 1000.0, figures[0] / figures[1]);
    }
    BENCHMARK(BM_OpenAgainstRead)->Unit(benchmark::kMillisecond)->Iterations(1);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::error_code error;
    if (!g_Folder.empty())
        std::filesystem::remove_all(g_Folder, error);
    return 0;
}
