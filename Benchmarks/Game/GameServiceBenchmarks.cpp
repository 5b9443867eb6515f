// The game's save file against the file operations under it, in one run:
//   - a forced Save of a 300-entry document against writing its bytes once with the same flush
//     to disk: the ratio (target at most 1.5);
//   - opening the document against reading its bytes and splitting them at the separators once;
//   - the sound manager's PlayClip plus StopSource: ns and managed bytes per pair (target 0 bytes).
// The loops are GameBenchmarks.dll (Benchmarks/Game/Managed) over the build's game assembly.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace
{
    const int kRounds = FullOrBrief(40, 3);
    constexpr int kPairs = 2000;

    MonoImage* gLoops = nullptr;
    double gClock = 10.0;
    double ReadClock() { return gClock; }
    std::string gFolder;

    bool Start()
    {
        if (gLoops != nullptr)
            return true;
        ManagedBenchmark::MakeFrameManagers(&ReadClock);
        gLoops = ManagedBenchmark::StartEngineWithAssembly("GameBenchmarks.dll", { "Assembly-Game.dll", "GameBenchmarks.dll" });
        if (gLoops == nullptr)
            return false;
        std::error_code error;
        gFolder = (std::filesystem::temp_directory_path(error) / "orvel-save-bench").string();
        std::filesystem::create_directories(gFolder, error);
        return !error;
    }

    const ManagedBenchmark::SceneClass gSaveFileLoops{ &gLoops, "GameBenchmarks", "SaveFileLoops" };

    // Calls SaveFileLoops.<name>(folder, rounds) and copies out the doubles it returns.
    bool Figures(const char* name, double* out, int count)
    {
        MonoString* folder = mono_string_new(mono_domain_get(), gFolder.c_str());
        int rounds = kRounds;
        void* arguments[2] = { folder, &rounds };
        return gSaveFileLoops.CallForDoubles(name, arguments, 2, out, count);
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

namespace
{
    // SoundLoops.<name> with the arguments; its boxed result in `result`.
    bool CallSound(const char* name, void** arguments, int count, MonoObject** result)
    {
        MonoClass* klass = mono_class_from_name(gLoops, "GameBenchmarks", "SoundLoops");
        MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, name, count) : nullptr;
        MonoObject* ignored = nullptr;
        return method != nullptr && ManagedBenchmark::Invoke(method, arguments, result != nullptr ? result : &ignored);
    }

    // The sound manager with the game's libraries in the resources (so that it finds its
    // settings instead of building a root on every call).
    bool SoundSetup()
    {
        if (!Start())
            return false;
        static bool listed = false;
        if (!listed)
        {
            MonoClass* scenes = mono_class_from_name(gLoops, "GameBenchmarks", "BagWorldScenes");
            MonoMethod* makeLibraries = scenes != nullptr ? mono_class_get_method_from_name(scenes, "MakeLibraries", 0) : nullptr;
            MonoMethod* makeSettings = scenes != nullptr ? mono_class_get_method_from_name(scenes, "MakeSettings", 0) : nullptr;
            MonoObject* libraries = nullptr;
            MonoObject* settings = nullptr;
            if (makeLibraries == nullptr || makeSettings == nullptr || !ManagedBenchmark::Invoke(makeLibraries, nullptr, &libraries)
                || !ManagedBenchmark::Invoke(makeSettings, nullptr, &settings))
                return false;
            ManagedBenchmark::ListResource("gamelibraries/libraries", libraries);
            ManagedBenchmark::ListResource("gamelibraries/settings", settings);
            listed = true;
        }
        MonoObject* made = nullptr;
        return CallSound("Setup", nullptr, 0, &made) && made != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(made));
    }

    bool SoundPairs()
    {
        int count = kPairs;
        void* arguments[1] = { &count };
        return CallSound("Pairs", arguments, 1, nullptr);
    }

    // Counted in a child before this process starts the runtime.
    double gBytesPerPair = -1.0;

    void BM_PlayAndStopClip(benchmark::State& state)
    {
        double ns = 0.0;
        for (auto _ : state)
        {
            int count = kPairs;
            int rounds = 10;
            void* arguments[2] = { &count, &rounds };
            MonoObject* result = nullptr;
            if (!SoundSetup() || !CallSound("NanosecondsPerPair", arguments, 2, &result) || result == nullptr)
            {
                state.SkipWithError("scripting runtime, game assembly or loops unavailable");
                return;
            }
            ns = *static_cast<double*>(mono_object_unbox(result));
            if (ns < 0.0)
            {
                state.SkipWithError("a pair found no free effect slot");
                return;
            }
        }
        state.counters["ns_per_pair"] = ns;
        state.counters["managed_bytes_per_pair"] = gBytesPerPair;
        std::printf("PlayClip plus StopSource: %.0f ns and %.2f managed bytes per pair (target 0 bytes)\n", ns, gBytesPerPair);
    }
    BENCHMARK(BM_PlayAndStopClip)->Unit(benchmark::kMillisecond)->Iterations(1);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Allocation events must be on before a runtime starts: counted in a child, first.
    const std::map<std::string, double> bytes = ManagedBenchmark::CountManagedBytesInChild(&SoundSetup, { { "pairs", &SoundPairs } });
    auto counted = bytes.find("pairs");
    gBytesPerPair = counted != bytes.end() ? counted->second / kPairs : -1.0;
    benchmark::RunSpecifiedBenchmarks();
    std::error_code error;
    if (!gFolder.empty())
        std::filesystem::remove_all(gFolder, error);
    return 0;
}
