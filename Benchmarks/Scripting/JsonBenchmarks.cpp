// The script layer's JSON library inside the engine's runtime, each against a baseline in the
// same runtime:
//   - a 1 MB document read into JsonData and through the token reader alone, against a plain
//     character loop that classifies the characters and counts tokens (ms, ratios, managed bytes
//     per MB);
//   - the object mapper writing 10 000 records, against hand appends to a string builder (ratio,
//     and the first call with empty caches against later ones).
// The loops are JsonBenchmarks.dll beside this program; JsonMapping.dll is the build's. Managed
// bytes are counted by the runtime's allocation events in a child process of their own, since
// listening to every allocation slows the runtime that the timings use. A brief run (as CTest runs
// it) reads a 128 KB document and writes 1 000 records.

#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace
{
    using ManagedBenchmark::Invoke;

    const char* const kLoops[] = { "ReadIntoJsonData", "ReadTokens", "CharacterLoop", "MapperToJson", "HandAppends" };
    MonoImage* gLoops = nullptr;
    std::map<std::string, double> gBytes;
    std::map<std::string, double> gMs;
    double gDocumentMegabytes = 0;
    double gFirstMapperMs = -1;


    MonoMethod* Method(const char* name, int parameters)
    {
        MonoClass* klass = gLoops ? mono_class_from_name(gLoops, "JsonBenchmarks", "Loops") : nullptr;
        return klass ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
    }


    double TimeOnce(const char* loop) { return ManagedBenchmark::TimeNamedLoop(Method("Run", 1), loop); }

    bool OpenLoops()
    {
        const std::string build = BenchmarkBuildFolder();
        if (!ScriptingTest::StartRuntime(build + "/Data", { build + "/Benchmarks/Managed" }))
            return false;
        MonoAssembly* loops = mono_domain_assembly_open(mono_domain_get(), (build + "/Benchmarks/Managed/JsonBenchmarks.dll").c_str());
        if (loops == nullptr)
            return false;
        gLoops = mono_assembly_get_image(loops);
        int documentLength = FullOrBrief(1 << 20, 1 << 17), records = FullOrBrief(10000, 1000);
        void* sizes[2] = { &documentLength, &records };
        MonoObject* ignored = nullptr;
        return Invoke(Method("Sizes", 2), sizes, &ignored);
    }

    // The managed bytes of each loop, counted in a child with the runtime's allocation events on.
    void CountBytesInAChild()
    {
        std::vector<std::pair<std::string, std::function<bool()>>> runs;
        for (const char* loop : kLoops)
            runs.emplace_back(loop, [loop] { return TimeOnce(loop) >= 0; });
        gBytes = ManagedBenchmark::CountManagedBytesInChild(&OpenLoops, runs);
    }

    bool Start()
    {
        if (gLoops != nullptr)
            return true;
        CountBytesInAChild();
        if (!OpenLoops())
            return false;
        MonoObject* bytes = nullptr;
        if (!Invoke(Method("DocumentBytes", 0), nullptr, &bytes) || bytes == nullptr)
            return false;
        gDocumentMegabytes = *static_cast<int*>(mono_object_unbox(bytes)) / double(1 << 20);
        // The mapper's first call, with its metadata caches still empty.
        gFirstMapperMs = TimeOnce("MapperToJson");
        return gFirstMapperMs >= 0;
    }

    void RunLoop(benchmark::State& state, const char* loop, bool perMegabyte)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime or the JSON assemblies unavailable");
            return;
        }
        const double ms = ManagedBenchmark::TimeNamedLoopIterations(state, Method("Run", 1), loop);
        if (ms < 0)
            return;
        gMs[loop] = ms;
        state.counters["ms"] = ms;
        auto bytes = gBytes.find(loop);
        if (bytes != gBytes.end())
        {
            if (perMegabyte && gDocumentMegabytes > 0)
                state.counters["managed_bytes_per_MB"] = bytes->second / gDocumentMegabytes;
            else
                state.counters["managed_bytes"] = bytes->second;
        }
    }

    void BM_ReadIntoJsonData(benchmark::State& state) { RunLoop(state, "ReadIntoJsonData", true); }
    void BM_ReadTokensOnly(benchmark::State& state) { RunLoop(state, "ReadTokens", true); }
    void BM_CharacterLoopBaseline(benchmark::State& state) { RunLoop(state, "CharacterLoop", true); }
    void BM_MapperToJson10000Records(benchmark::State& state) { RunLoop(state, "MapperToJson", false); }
    void BM_HandAppends10000Records(benchmark::State& state) { RunLoop(state, "HandAppends", false); }
}

BENCHMARK(BM_ReadIntoJsonData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTokensOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharacterLoopBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapperToJson10000Records)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandAppends10000Records)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    auto ratio = [](const char* a, const char* b) { return ManagedBenchmark::Ratio(gMs, a, b); };
    std::printf("document: %.2f MB\n", gDocumentMegabytes);
    std::printf("read into JsonData / character loop: %.2f\n", ratio("ReadIntoJsonData", "CharacterLoop"));
    std::printf("token reader alone / character loop: %.2f\n", ratio("ReadTokens", "CharacterLoop"));
    std::printf("mapper / hand appends: %.2f\n", ratio("MapperToJson", "HandAppends"));
    auto later = gMs.find("MapperToJson");
    if (later != gMs.end() && later->second > 0)
        std::printf("mapper first call %.2f ms against %.2f ms later (%.2f)\n", gFirstMapperMs, later->second,
            gFirstMapperMs / later->second);
    benchmark::Shutdown();
    return 0;
}
