// The script-field walk, measured in one run:
//   - write then read of one script instance with 64 mixed fields (ints, floats, strings, vectors,
//     references, quaternions, one nested class, two arrays) against a native record that stores
//     the same fields, and so the same bytes, through its own transfer: µs each and the ratio;
//   - read of a 100 000-element float array field against memcpy of the same bytes: the share
//     of memcpy's bandwidth.
// The scripts are Assembly-ScriptFields.dll of the script-field tests over the build's engine API.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace
{
    // Image of the script assembly, which NewScript looks classes up in. It also tells Start that
    // the runtime is already up, so both benchmarks share one runtime.
    MonoImage* gScripts = nullptr;

    // Boots the runtime on the first call and returns at once on later ones. A false result makes
    // the calling benchmark report an error instead of timing.
    bool Start()
    {
        if (gScripts != nullptr)
            return true;
        const std::string data = BenchmarkBuildFolder() + "/Tests/ScriptFieldData";
        if (!ScriptingTest::StartRuntime(data))
            return false;
        MonoManager* manager = ScriptingTest::CreateMonoManager({ "OrvelEngine.dll", "", "Assembly-ScriptFields.dll" });
        manager->ReloadAssembly(manager->BuildLoadableAssemblyMask());
        // Index 2 is the position in the name list above: 0 is the engine API, 1 the empty entry,
        // 2 the script assembly. Reordering that list means changing this index.
        gScripts = manager->GetAssemblyImage(2);
        return gScripts != nullptr;
    }

    // Looks the class up in the global namespace and runs its default constructor, so the fields
    // hold what the script's own initialisers set before anything is written. Start must have
    // succeeded first, because gScripts is used unchecked.
    MonoObject* NewScript(const char* name)
    {
        MonoObject* object = NewManagedObject(mono_class_from_name(gScripts, "", name));
        InvokeDefaultConstructorAndLog(object);
        return object;
    }

    // The native record with the script's stored layout.
    struct NativeRecord
    {
        struct Inner
        {
            SInt32 a = 1;
            float b = 2;
            Vector3f c = Vector3f(0, 0, 0);
            std::string d = "inner";
            static const char* GetTypeString() { return "Inner"; }
            template<class T>
            void Transfer(T& transfer)
            {
                transfer.Transfer(a, "a");
                transfer.Transfer(b, "b");
                transfer.Transfer(c, "c");
                transfer.Transfer(d, "d");
            }
        };
        // The members add up to the script's 64 fields: 16 ints, 16 floats, 8 strings, 8 vectors,
        // 8 references, 5 rotations, the nested record and 2 arrays.
        SInt32 ints[16];
        float floats[16];
        std::string strings[8];
        Vector3f vectors[8];
        PPtr<Object> references[8];
        Quaternionf rotations[5];
        Inner inner;
        std::vector<SInt32> intArray = std::vector<SInt32>(16);
        std::vector<float> floatArray = std::vector<float>(16);

        NativeRecord()
        {
            for (int i = 0; i < 16; ++i)
            {
                ints[i] = i;
                floats[i] = float(i) + 0.5f;
            }
            for (int i = 0; i < 8; ++i)
            {
                // Text lengths count towards the stored size, so these five-character values
                // ("text0" to "text7") have to be as long as the script's own strings for the size
                // check to pass.
                strings[i] = "text" + std::to_string(i);
                vectors[i] = Vector3f(0, 0, 0);
            }
            for (Quaternionf& q : rotations)
                q = Quaternionf(0, 0, 0, 0);
        }
        static const char* GetTypeString() { return "NativeRecord"; }
        template<class T>
        void Transfer(T& transfer)
        {
            for (SInt32& value : ints) transfer.Transfer(value, "i");
            for (float& value : floats) transfer.Transfer(value, "f");
            for (std::string& value : strings) transfer.Transfer(value, "s");
            for (Vector3f& value : vectors) transfer.Transfer(value, "v");
            for (PPtr<Object>& value : references) transfer.Transfer(value, "t");
            for (Quaternionf& value : rotations) transfer.Transfer(value, "q");
            transfer.Transfer(inner, "inner");
            transfer.Transfer(intArray, "ints");
            transfer.Transfer(floatArray, "floats");
        }
    };

    template<class WriteFn>
    dynamic_array<UInt8> WriteWith(WriteFn write)
    {
        dynamic_array<UInt8> buffer(kMemTempAlloc);
        MemoryCacheWriter writer(buffer);
        BinaryWriteTransfer transfer;
        transfer.SetCachedWriter(writer);
        write(transfer);
        // Completes the cached write before the buffer is handed back; the callers take its size
        // as the full stored size.
        transfer.CompleteWriting();
        return buffer;
    }

    template<class ReadFn>
    void ReadWith(const dynamic_array<UInt8>& bytes, ReadFn read)
    {
        MemoryCacheReader reader(bytes.data(), bytes.size());
        BinaryReadTransfer transfer;
        transfer.SetCachedReader(reader, 0, bytes.size());
        read(transfer);
        transfer.EndReading();
    }

    void BM_ScriptFieldsAgainstNativeTransfer(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("the script-field assemblies did not load");
            return;
        }
        MonoObject* script = NewScript("Bench64");
        MonoClass* klass = mono_object_get_class(script);
        NativeRecord record;
        const dynamic_array<UInt8> scriptBytes = WriteWith([&](BinaryWriteTransfer& t) { WriteScriptFields(t, script, klass); });
        const dynamic_array<UInt8> nativeBytes = WriteWith([&](BinaryWriteTransfer& t) { record.Transfer(t); });
        // The ratios mean something only if both sides move the same amount of data. The check
        // compares sizes, not contents, and a field added to just one side normally ends the
        // benchmark here.
        if (scriptBytes.size() != nativeBytes.size())
        {
            state.SkipWithError("the native record does not store the script's bytes");
            return;
        }
        // Repeats for each of the four measurements. BestNanoseconds does the repeating, which is
        // why the benchmark is registered with a single iteration; with more, the counters would
        // show the last one only.
        const int kRounds = 200;
        double scriptWrite = 0, scriptRead = 0, nativeWrite = 0, nativeRead = 0;
        for (auto _ : state)
        {
            scriptWrite = BestNanoseconds([&] { benchmark::DoNotOptimize(WriteWith([&](BinaryWriteTransfer& t) { WriteScriptFields(t, script, klass); })); }, kRounds);
            nativeWrite = BestNanoseconds([&] { benchmark::DoNotOptimize(WriteWith([&](BinaryWriteTransfer& t) { record.Transfer(t); })); }, kRounds);
            // Each read stores back the values the same object was written from, so the object is
            // in the same state for every round.
            scriptRead = BestNanoseconds([&] { ReadWith(scriptBytes, [&](BinaryReadTransfer& t) { ReadScriptFields(t, script, klass); }); }, kRounds);
            nativeRead = BestNanoseconds([&] { ReadWith(nativeBytes, [&](BinaryReadTransfer& t) { record.Transfer(t); }); }, kRounds);
        }
        state.counters["bytes"] = double(scriptBytes.size());
        state.counters["script_write_us"] = scriptWrite / 1000.0;
        state.counters["native_write_us"] = nativeWrite / 1000.0;
        // Both times are in nanoseconds, so the unit cancels out: 6000 ns for the script against
        // 2000 ns for the record gives 3, and larger means slower scripts.
        state.counters["write_ratio"] = scriptWrite / nativeWrite;
        state.counters["script_read_us"] = scriptRead / 1000.0;
        state.counters["native_read_us"] = nativeRead / 1000.0;
        state.counters["read_ratio"] = scriptRead / nativeRead;
    }
    BENCHMARK(BM_ScriptFieldsAgainstNativeTransfer)->Iterations(1)->Unit(benchmark::kMicrosecond);

    void BM_FloatArrayReadAgainstMemcpy(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("the script-field assemblies did not load");
            return;
        }
        MonoObject* script = NewScript("FloatArray");
        MonoClass* klass = mono_object_get_class(script);
        const dynamic_array<UInt8> bytes = WriteWith([&](BinaryWriteTransfer& t) { WriteScriptFields(t, script, klass); });
        // Filling the vector with zeros touches its memory before timing starts, so the first copy
        // doesn't pay for fresh pages. It is sized to the whole stream, including whatever is
        // stored around the array elements.
        std::vector<UInt8> target(bytes.size());
        const int kRounds = 50;
        double read = 0, copy = 0;
        for (auto _ : state)
        {
            read = BestNanoseconds([&] { ReadWith(bytes, [&](BinaryReadTransfer& t) { ReadScriptFields(t, script, klass); }); }, kRounds);
            copy = BestNanoseconds([&] {
                std::memcpy(target.data(), bytes.data(), bytes.size());
                // Together with the clobber below, this makes the copied bytes count as used.
                // Without them the compiler could drop a memcpy whose result is never read.
                benchmark::DoNotOptimize(target.data());
                benchmark::ClobberMemory();
            }, kRounds);
        }
        state.counters["read_us"] = read / 1000.0;
        state.counters["memcpy_us"] = copy / 1000.0;
        // Both sides handle the same number of bytes, so the bandwidth ratio is the inverse of the
        // time ratio: a 50 µs copy against a 100 µs read gives 0.5, half of memcpy's bandwidth.
        state.counters["share_of_memcpy"] = copy / read;
    }
    BENCHMARK(BM_FloatArrayReadAgainstMemcpy)->Iterations(1)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
