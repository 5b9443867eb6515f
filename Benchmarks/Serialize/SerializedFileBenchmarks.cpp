// Loading serialized files through the persistent manager: a file of 10 000 small objects
// (objects per second), and a file holding one large array, whose load speed is compared with
// one fread of the same file into memory in the same run (required: at least half of it).
//
// The large array is 64 MB; a brief run (as CTest runs it) uses 4 MB.

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // The one ID that registration, GetClassID, Object::Produce and the search in
    // DestroyBenchObjects share; they must agree for objects to be created and found.
    const int kBenchAssetClassID = 201;
    const int kSmallObjectCount = 10000;
    // A full run gives 64 << 20 = 67,108,864 bytes, which is 16,777,216 SInt32 elements; a brief
    // one gives 4,194,304 bytes, or 1,048,576 elements.
    const std::size_t gArrayBytes = FullOrBrief<std::size_t>(64, 4) << 20;
    std::string gFolder;

    // The three virtual transfer functions all forward to one template, so writing, reading and
    // remapping visit the same fields in the same order. A new field needs adding only there.
    class BenchAsset : public Object
    {
    public:
        explicit BenchAsset(MemLabelId label) : Object(label) {}
        int GetClassID() const override { return kBenchAssetClassID; }
        void TransferWrite(BinaryWriteTransfer& transfer) override { Transfer(transfer); }
        void TransferRead(BinaryReadTransfer& transfer) override { Transfer(transfer); }
        void TransferRemap(PPtrRemapTransfer& transfer) override { Transfer(transfer); }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The binary data follows the order of these calls, so changing it changes the layout
            // for the writer and the reader together.
            transfer.Transfer(value, "m_Value");
            transfer.Transfer(name, "m_Name");
            transfer.Transfer(data, "m_Data");
        }
        static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<BenchAsset>(label); }

        SInt32 value = 0;
        std::string name;
        std::vector<SInt32> data;
    };

    // Handed to RegisterClassCallbacks as a callback, not called directly. It ties the class ID to
    // the Create factory, with Object as the base class.
    void RegisterBenchAsset()
    {
        RegisterClass(kBenchAssetClassID, ClassID(Object), "BenchAsset", int(sizeof(BenchAsset)), &BenchAsset::Create, false);
    }

    // The order matters: the main thread is recorded and the object registry set up first, then
    // the engine's classes and BenchAsset are registered, and only then is the class registry
    // initialized, so that BenchAsset takes part in it like any engine class. The persistent
    // manager comes last, after the data folder is set.
    void Initialize()
    {
        Thread::RecordMainThread();
        InitializeObjectRegistry();
        RegisterAllClasses();
        RegisterClassCallbacks(kBenchAssetClassID, &RegisterBenchAsset, nullptr, nullptr, nullptr);
        InitializeClassRegistry();
        GetManagerContext().InitializeClassIDs();
        CallClassInitializers();
        CallClassPostInitializers();
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal. If it fails, gFolder stays empty, which main tests before deleting
        // anything.
        char pattern[] = "/tmp/orvel-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            gFolder = pattern;
        SetDataFolder(gFolder);
        // The pointer is not kept: the benchmarks reach the manager through
        // GetPersistentManager(), and main ends with CleanupPersistentManager().
        new PathNamePersistentManager(2);
    }

    BenchAsset* MakeAsset()
    {
        return static_cast<BenchAsset*>(Object::Produce(kBenchAssetClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }

    void DestroyBenchObjects()
    {
        // The pointers are collected first and destroyed afterwards, so no object disappears while
        // the search is still going on.
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(kBenchAssetClassID, &objects, false);
        for (Object* object : objects)
            DestroySingleObject(object);
    }

    bool WriteSmallObjectFile()
    {
        SerializedFileWriter writer("small.assets");
        for (int i = 0; i < kSmallObjectCount; ++i)
        {
            BenchAsset* asset = MakeAsset();
            asset->value = i;
            asset->name = "object" + std::to_string(i);
            // Local IDs start at 1: object 0 gets ID 1 and object 9999 gets ID 10000, the range
            // the load loop walks.
            writer.AddObject(*asset, i + 1);
        }
        const bool ok = writer.WriteToFile("small.assets");
        // The writer was given the live objects, so they are destroyed only after WriteToFile.
        // They must be gone before the benchmark starts, so that its loads create new ones from
        // the file.
        DestroyBenchObjects();
        return ok;
    }

    bool WriteLargeArrayFile()
    {
        SerializedFileWriter writer("large.assets");
        BenchAsset* asset = MakeAsset();
        asset->data.assign(gArrayBytes / sizeof(SInt32), 0);
        // Every 1024th element holds its own index and the rest are 0. Element 1024 therefore
        // holds 1024, which the load benchmark uses to tell real data from a merely zeroed array.
        for (std::size_t i = 0; i < asset->data.size(); i += 1024)
            asset->data[i] = SInt32(i);
        writer.AddObject(*asset, 1);
        const bool ok = writer.WriteToFile("large.assets");
        DestroyBenchObjects();
        return ok;
    }

    // Forgets the file's objects and closes it, so the next load reads it from disk again.
    void Unload(const std::string& path)
    {
        // The objects go first, then the manager's mappings for the path, then the open file. If
        // the objects stayed, the next dereference could return them without touching the file,
        // and the benchmark would time a lookup.
        DestroyBenchObjects();
        PersistentManager& manager = GetPersistentManager();
        manager.RemoveFileMappings(path);
        manager.CloseFile(manager.PathToFileIndex(path, false));
    }

    // These carry results from the benchmark functions to the summary in main. The framework may
    // call a function several times with growing iteration counts; each call assigns them afresh,
    // so the last one's figures are printed.
    double gLoadSeconds = 0;
    double gFreadSeconds = 0;
    double gObjectsPerSecond = 0;
    std::size_t gFileBytes = 0;
    double gLoads = 0;
}

static void BM_LoadTenThousandSmallObjects(benchmark::State& state)
{
    if (!WriteSmallObjectFile())
    {
        state.SkipWithError("could not write the file");
        return;
    }
    PersistentManager& manager = GetPersistentManager();
    std::int64_t loaded = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 1; i <= kSmallObjectCount; ++i)
        {
            // The path and local ID are turned into an instance ID, and dereferencing that ID
            // brings the object in. Both steps are part of the measured load.
            Object* object = PPtrDereference(manager.GetInstanceIDFromPathAndLocalID("small.assets", i));
            benchmark::DoNotOptimize(object);
            loaded += object != nullptr;
        }
        // Stops before Unload, so this total leaves out the same work that PauseTiming hides from
        // the framework.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        Unload("small.assets");
        state.ResumeTiming();
    }
    // A null object adds nothing to loaded, so one failed load in any iteration shows here: three
    // iterations must give exactly 30,000.
    if (loaded != std::int64_t(state.iterations()) * kSmallObjectCount)
        state.SkipWithError("not every object loaded");
    // Counts only time spent loading: 10,000 objects in 0.02 s would be 500,000 objects per
    // second.
    gObjectsPerSecond = seconds > 0 ? double(loaded) / seconds : 0;
    state.counters["objects_per_second"] = gObjectsPerSecond;
}

static void BM_LoadOneLargeArrayAgainstFread(benchmark::State& state)
{
    if (!WriteLargeArrayFile())
    {
        state.SkipWithError("could not write the file");
        return;
    }
    // fopen needs the full path, while the manager is given the bare name, with gFolder set as the
    // data folder in Initialize().
    const std::string path = gFolder + "/large.assets";
    gFileBytes = std::size_t(GetFileLength(path));
    std::vector<unsigned char> buffer;
    PersistentManager& manager = GetPersistentManager();
    double loadSeconds = 0;
    double freadSeconds = 0;
    for (auto _ : state)
    {
        // The baseline: one fread of the whole file into fresh memory.
        auto start = std::chrono::steady_clock::now();
        // The allocation is inside the timing because the load also has to get memory for the
        // array of its new object.
        unsigned char* raw = static_cast<unsigned char*>(std::malloc(gFileBytes));
        FILE* file = std::fopen(path.c_str(), "rb");
        // A failed open or allocation counts as zero bytes read, so the single length comparison
        // below covers those cases as well as a short read.
        const std::size_t read = file != nullptr && raw != nullptr ? std::fread(raw, 1, gFileBytes, file) : 0;
        if (file != nullptr)
            std::fclose(file);
        benchmark::DoNotOptimize(raw);
        freadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::free(raw);
        if (read != gFileBytes)
            state.SkipWithError("fread fell short");

        start = std::chrono::steady_clock::now();
        BenchAsset* asset = static_cast<BenchAsset*>(PPtrDereference(manager.GetInstanceIDFromPathAndLocalID("large.assets", 1)));
        loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The tests depend on their order: a null asset is ruled out before its data is touched,
        // and the size is confirmed before element 1024 is indexed.
        if (asset == nullptr || asset->data.size() != gArrayBytes / sizeof(SInt32) || asset->data[1024] != 1024)
            state.SkipWithError("the array did not load");
        state.PauseTiming();
        Unload("large.assets");
        state.ResumeTiming();
    }
    // Kept as a double because main multiplies it by the file size to get the total bytes behind
    // each bandwidth figure.
    gLoads = double(state.iterations());
    gLoadSeconds = loadSeconds;
    gFreadSeconds = freadSeconds;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(gFileBytes));
    // Both times cover the same file the same number of times, so fread time over load time equals
    // load bandwidth over fread bandwidth. With 0.010 s of fread and 0.016 s of loading the
    // fraction is 0.625.
    state.counters["fraction_of_fread"] = loadSeconds > 0 ? freadSeconds / loadSeconds : 0;
}

BENCHMARK(BM_LoadTenThousandSmallObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOneLargeArrayAgainstFread)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before the benchmarks run, since they create objects and use the persistent
    // manager from their first lines.
    Initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("small objects: %.0f objects/s\n", gObjectsPerSecond);
    // Both totals stay 0 when the large-array benchmark was filtered out on the command line; the
    // comparison is then left unprinted.
    if (gLoadSeconds > 0 && gFreadSeconds > 0)
    {
        const double fraction = gFreadSeconds / gLoadSeconds;
        std::printf("one %zu-byte array: load %.2f GB/s, fread %.2f GB/s, load / fread %.3f (required >= 0.5): %s\n",
            gFileBytes, double(gFileBytes) * gLoads / gLoadSeconds / 1e9, double(gFileBytes) * gLoads / gFreadSeconds / 1e9,
            fraction, fraction >= 0.5 ? "met" : "NOT met");
    }
    // The manager is shut down before its data folder is deleted, so it no longer works with files
    // there when they go.
    CleanupPersistentManager();
    if (!gFolder.empty())
        DeleteFileOrDirectory(gFolder);
    return 0;
}
