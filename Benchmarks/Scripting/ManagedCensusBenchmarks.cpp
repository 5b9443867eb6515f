// The managed census over 100 000 managed objects (instances, lists, arrays of structs and 1 000
// engine wrappers) against a plain reflection walk of the same graph in the same process (field by
// field through the runtime's reflection calls, no filter, no batches, no reports): ms each and
// their ratio. Then UnloadUnusedAssets over 10 000 assets with and without the census: the
// census's share of the pass. The graphs are EngineBenchmarks.dll's CensusLoops.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoLiveness.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
    using ManagedBenchmark::Invoke;

    // The graph size is also the object count handed to liveness_state_new, so graph and census
    // are sized by the same number.
    constexpr int kObjects = 100000;
    // main compares the census's total with this number, so BuildGraph has to put exactly this
    // many wrappers within the root's reach.
    constexpr int kWrappers = 1000;
    constexpr int kAssets = 10000;

    MonoImage* gLoops = nullptr;
    MonoObject* gGraph = nullptr;
    MonoClass* gEngineObject = nullptr;
    // -1 marks a benchmark that has not run, for instance because a filter left it out; main then
    // skips the check on the count.
    int gCensusReported = -1;
    int gPlainWalked = -1;
    bool gAssetsMade = false;

    MonoMethod* Loop(const char* name, int parameters)
    {
        MonoClass* klass = gLoops != nullptr ? mono_class_from_name(gLoops, "EngineBenchmarks", "CensusLoops") : nullptr;
        return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
    }

    // Builds the graph once and shares it between benchmarks. The library may call a benchmark
    // function several times to settle its iteration count, so later calls return at the first
    // test. gGraph is assigned last, which means a failed attempt leaves it null and the next
    // caller tries again.
    bool Start()
    {
        if (gGraph != nullptr)
            return true;
        if (gLoops == nullptr)
            gLoops = ManagedBenchmark::StartEngineWithAssembly("EngineBenchmarks.dll");
        MonoMethod* build = Loop("BuildGraph", 2);
        MonoManager* manager = GetMonoManagerPtr();
        if (build == nullptr || manager == nullptr)
            return false;
        gEngineObject = manager->GetCommonClasses().engineObject;
        // Mono takes value-type arguments as pointers to the values, so both ints need storage
        // that lives through the call.
        int objects = kObjects, wrappers = kWrappers;
        void* arguments[2] = { &objects, &wrappers };
        MonoObject* graph = nullptr;
        if (!Invoke(build, arguments, &graph) || graph == nullptr || gEngineObject == nullptr)
            return false;
        // Held by the benchmark alone from here: the unload runs see only their own assets.
        mono_gchandle_new(graph, true);
        // The static field would be a second root for the graph. It is cleared only after the
        // handle exists, so the graph is reachable at every moment. The handle is pinned, so the
        // raw pointer in gGraph stays valid across collections.
        MonoClass* loops = mono_class_from_name(gLoops, "EngineBenchmarks", "CensusLoops");
        mono_field_static_set_value(mono_class_vtable(mono_domain_get(), loops), mono_class_get_field_from_name(loops, "Graph"), nullptr);
        gGraph = graph;
        return true;
    }

    // The census reports objects in batches, possibly several in one pass, so the counts are
    // summed: batches of 600 and 400 give 1000. The counter must start at zero for each pass.
    void CountReports(MonoObject**, int count, void* userData) { *static_cast<int*>(userData) += count; }

    // The baseline: every object the root reaches, through the reflection calls, one field at a time.
    int PlainReflectionWalk(MonoObject* root)
    {
        // An object is marked when it is pushed, not when it is popped, so it enters the stack
        // once however many references lead to it, and cycles end. The explicit stack also keeps
        // long chains, such as linked lists, from deepening the native call stack.
        std::unordered_set<MonoObject*> visited;
        std::vector<MonoObject*> stack;
        stack.push_back(root);
        visited.insert(root);
        auto visit = [&](MonoObject* object) {
            if (object != nullptr && visited.insert(object).second)
                stack.push_back(object);
        };
        while (!stack.empty())
        {
            MonoObject* object = stack.back();
            stack.pop_back();
            MonoClass* klass = mono_object_get_class(object);
            // Arrays are handled apart because their contents are elements, not fields that
            // mono_class_get_fields would list.
            if (mono_class_get_rank(klass) > 0)
            {
                MonoClass* element = mono_class_get_element_class(klass);
                MonoArray* array = reinterpret_cast<MonoArray*>(object);
                const uintptr_t length = mono_array_length(array);
                if (!mono_class_is_valuetype(element))
                {
                    for (uintptr_t i = 0; i < length; ++i)
                        visit(mono_array_get(array, MonoObject*, i));
                    continue;
                }
                // Value elements: each field of each element read through its class's fields.
                const int size = mono_class_array_element_size(element);
                for (uintptr_t i = 0; i < length; ++i)
                {
                    const char* value = mono_array_addr_with_size(array, size, i);
                    void* iterator = nullptr;
                    while (MonoClassField* field = mono_class_get_fields(element, &iterator))
                    {
                        if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
                            continue;
                        if (!mono_type_is_reference(mono_field_get_type(field)))
                            continue;
                        // Mono gives a value type's field offsets as if the value were boxed,
                        // counting the object header of two pointers. Elements in an array have no
                        // header, so it is taken off: with 8-byte pointers, an offset of 24
                        // becomes 8 bytes into the element.
                        const int offset = mono_field_get_offset(field) - int(2 * sizeof(void*));
                        visit(*reinterpret_cast<MonoObject* const*>(value + offset));
                    }
                }
                continue;
            }
            // mono_class_get_fields lists only the fields a class declares itself, so inherited
            // ones are reached by climbing the parents until null.
            for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
            {
                void* iterator = nullptr;
                while (MonoClassField* field = mono_class_get_fields(current, &iterator))
                {
                    if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
                        continue;
                    MonoType* type = mono_field_get_type(field);
                    // A string counts as a reference type but holds no references, so one found in
                    // an instance's field is neither followed nor counted.
                    if (!mono_type_is_reference(type) || mono_type_get_type(type) == MONO_TYPE_STRING)
                        continue;
                    MonoObject* value = nullptr;
                    // For a reference field Mono copies the pointer itself into value; visit
                    // ignores it when null.
                    mono_field_get_value(object, field, &value);
                    visit(value);
                }
            }
        }
        // The total includes the root, which was inserted before the loop.
        return (int)visited.size();
    }

    void BM_ManagedCensus(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime, engine assemblies or graph unavailable");
            return;
        }
        for (auto _ : state)
        {
            // Starting from zero in each iteration makes the kept figure that of one pass, not a
            // sum over the run.
            int reported = 0;
            // Creating and freeing the census state happen inside the timed loop, so their cost is
            // part of the measured time.
            LivenessState* census = liveness_state_new(gEngineObject, kObjects, &CountReports, &reported);
            liveness_from_root(gGraph, census);
            liveness_state_free(census);
            gCensusReported = reported;
        }
        state.counters["reported"] = gCensusReported;
    }

    void BM_PlainReflectionWalk(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime, engine assemblies or graph unavailable");
            return;
        }
        for (auto _ : state)
            gPlainWalked = PlainReflectionWalk(gGraph);
        state.counters["walked"] = gPlainWalked;
    }

    // 10 000 textures the pass keeps (hidden from unloading), each also held by a script's array.
    bool MakeAssets()
    {
        // The assets are made once and serve both arguments of BM_UnloadUnusedAssets, so the
        // passes with and without the census work on the same set.
        if (gAssetsMade)
            return true;
        MonoMethod* hold = Start() ? Loop("Hold", 1) : nullptr;
        if (hold == nullptr)
            return false;
        MonoArray* wrappers = mono_array_new(mono_domain_get(), gEngineObject, kAssets);
        for (int i = 0; i < kAssets; ++i)
        {
            Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemBaseObject);
            // The instance ID has to exist before the wrapper is requested below, because the
            // wrapper is looked up by that ID.
            AllocateAndRegisterInstanceID(texture);
            texture->Reset();
            texture->InitTexture(4, 4, 5, 0, 1);
            // The flag is added to those already set. It keeps the textures alive through each
            // pass, so later iterations have as much to examine as the first.
            texture->SetHideFlags(texture->GetHideFlags() | Object::kHideFlagDontUnload);
            // mono_array_setref stores through the collector's write barrier, which a plain
            // pointer write into the array would bypass.
            mono_array_setref(wrappers, i, ManagedWrapperForInstanceID(texture->GetInstanceID()));
        }
        void* arguments[1] = { wrappers };
        MonoObject* result = nullptr;
        gAssetsMade = Invoke(hold, arguments, &result);
        return gAssetsMade;
    }

    void BM_UnloadUnusedAssets(benchmark::State& state)
    {
        if (!MakeAssets())
        {
            state.SkipWithError("scripting runtime, engine assemblies or assets unavailable");
            return;
        }
        // The registered argument chooses the variant: 0 runs the pass without the census, 1 with
        // it.
        const bool census = state.range(0) != 0;
        for (auto _ : state)
            UnloadUnusedAssets(census);
        // The statistics describe the last pass only, which is enough to confirm that the
        // requested variant ran.
        state.counters["census_ran"] = GetLastUnloadUnusedAssetsStatistics().ranManagedCensus ? 1 : 0;
        state.counters["records"] = GetLastUnloadUnusedAssetsStatistics().recordCount;
    }

    // Times per run in ms by benchmark name.
    class MillisecondsReporter : public benchmark::ConsoleReporter
    {
    public:
        // Keeps the usual console output and stores each time for main's summary. The adjusted
        // time comes in the run's own unit: milliseconds are kept and anything else is taken as
        // nanoseconds, so 2 000 000 becomes 2.0. A benchmark registered in another unit would need
        // its own factor.
        void ReportRuns(const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& run : runs)
                if (run.iterations > 0)
                    ms[run.benchmark_name()] = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond ? 1.0 : 1e-6);
        }

        std::map<std::string, double> ms;
    };
}

BENCHMARK(BM_ManagedCensus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReflectionWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnloadUnusedAssets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MillisecondsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::map<std::string, double>& ms = reporter.ms;
    // The keys are the registered function names; renaming a benchmark without changing them here
    // would silently drop the summary line.
    auto census = ms.find("BM_ManagedCensus"), plain = ms.find("BM_PlainReflectionWalk");
    if (census != ms.end() && plain != ms.end() && plain->second > 0.0)
        std::printf("Census of %d objects: %.2f ms (%d wrappers reported); plain reflection walk %.2f ms (%d objects); ratio %.2f\n",
            kObjects, census->second, gCensusReported, plain->second, gPlainWalked, census->second / plain->second);
    // The library appends the argument to the name, hence /0 and /1. The share is the added time
    // over the full time: 10 ms with and 8 ms without give 20%. Noise can make it negative when
    // the two are close.
    auto without = ms.find("BM_UnloadUnusedAssets/0"), with = ms.find("BM_UnloadUnusedAssets/1");
    if (without != ms.end() && with != ms.end() && with->second > 0.0)
        std::printf("UnloadUnusedAssets of %d assets: %.2f ms with the census, %.2f ms without; the census's share %.0f%%\n",
            kAssets, with->second, without->second, 100.0 * (with->second - without->second) / with->second);
    benchmark::Shutdown();
    // A wrong count makes the timing meaningless, so it fails the process with exit code 1, after
    // the results have been printed.
    if (gCensusReported >= 0 && gCensusReported != kWrappers)
    {
        std::fprintf(stderr, "the census reported %d wrappers of %d\n", gCensusReported, kWrappers);
        return 1;
    }
    return 0;
}
