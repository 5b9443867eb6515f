// The plug-in layer inside the engine's runtime, each against a baseline in the same runtime:
//   - a binding call with two text arguments (ChartBoostBinding.init: the platform check, then
//     the native call through "__Internal" into the service plug-ins with their journal off),
//     against an empty native function of the same signature imported the same way (ns per call,
//     ratio);
//   - RestKitJson.decode of a 1 MB document against a plain character loop over the same text
//     (ms, ratio, managed bytes per MB);
//   - RestKitJson.encode of the decoded tree against hand appends to a string builder (ratio);
//   - ReflectiveJson.encode of 10 000 records with their member maps built against
//     RestKitJson.encode of the same records (ratio), and a call that builds the maps first
//     (a new strategy) against the warm one (ratio);
//   - PlainJson.Decode of the same 1 MB document against the analytics client's JSON library
//     reading it into its value model (ms, ratio, managed bytes per MB);
//   - JpegEncoder on a 512 x 512 picture at quality 75 against the system JPEG library's
//     float-DCT compressor without subsampling on the same pixels at the same quality (ratio).
// The loops are PluginBenchmarks.dll beside this program; the kit and the bindings are the
// build's. Managed bytes are counted by the runtime's allocation events in a child process. A brief
// run (as CTest runs it) makes 10 000 calls, a 128 KB document and 1 000 records.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Classes/RegisterMonoModules.h"
#include "External/Plugins/ServicePlugins.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <jpeglib.h>

namespace
{
    using ManagedBenchmark::Invoke;

    // The baseline's native side: the signature of the measured entry point, doing nothing.
    void EmptyTwoTextFunction(const char*, const char*) {}

    const char* const kLoops[] = { "BindingCalls", "EmptyCalls", "Decode", "CharacterLoop", "Encode", "HandAppends", "ReflectiveWarm", "ReflectiveFirst",
        "PlainRecords", "JpegEncode", "PlainDecode", "MappingDecode" };
    const int kCalls = FullOrBrief(100000, 10000);
    const int kRecords = FullOrBrief(10000, 1000);
    MonoImage* gLoops = nullptr;
    std::map<std::string, double> gBytes;
    std::map<std::string, double> gMs;
    double gDocumentMegabytes = 0;

    MonoMethod* Method(const char* name, int parameters)
    {
        MonoClass* klass = gLoops ? mono_class_from_name(gLoops, "PluginBenchmarks", "Loops") : nullptr;
        return klass ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
    }

    double TimeOnce(const char* loop) { return ManagedBenchmark::TimeNamedLoop(Method("Run", 1), loop); }

    bool OpenLoops()
    {
        RegisterMonoModules();
        SetNativePluginEntryPointForTesting("_twitterInit", reinterpret_cast<void*>(&EmptyTwoTextFunction));
        ServicePlugins::SetJournalEnabled(false);
        gLoops = ManagedBenchmark::StartEngineWithAssembly("PluginBenchmarks.dll");
        if (gLoops == nullptr)
            return false;
        int calls = kCalls, documentLength = FullOrBrief(1 << 20, 1 << 17), records = kRecords;
        void* sizes[3] = { &calls, &documentLength, &records };
        MonoObject* ignored = nullptr;
        return Invoke(Method("Sizes", 3), sizes, &ignored);
    }

    bool Start()
    {
        if (gLoops != nullptr)
            return true;
        std::vector<std::pair<std::string, std::function<bool()>>> runs;
        for (const char* loop : kLoops)
            runs.emplace_back(loop, [loop] { return TimeOnce(loop) >= 0; });
        gBytes = ManagedBenchmark::CountManagedBytesInChild(&OpenLoops, runs);
        if (!OpenLoops())
            return false;
        MonoObject* bytes = nullptr;
        if (!Invoke(Method("DocumentBytes", 0), nullptr, &bytes) || bytes == nullptr)
            return false;
        gDocumentMegabytes = *static_cast<int*>(mono_object_unbox(bytes)) / double(1 << 20);
        // Warm: the first call of each loop compiles it.
        for (const char* loop : kLoops)
            if (TimeOnce(loop) < 0)
                return false;
        return true;
    }

    void RunLoop(benchmark::State& state, const char* loop, bool calls)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime or the plug-in assemblies unavailable");
            return;
        }
        const double ms = ManagedBenchmark::TimeNamedLoopIterations(state, Method("Run", 1), loop);
        if (ms < 0)
            return;
        gMs[loop] = ms;
        if (calls)
            state.counters["ns_per_call"] = ms * 1e6 / kCalls;
        else
            state.counters["ms"] = ms;
        auto bytes = gBytes.find(loop);
        if (bytes != gBytes.end() && std::string(loop) == "JpegEncode")
            state.counters["managed_bytes_per_encoding"] = bytes->second;
        else if (bytes != gBytes.end() && !calls && gDocumentMegabytes > 0)
            state.counters["managed_bytes_per_MB"] = bytes->second / gDocumentMegabytes;
    }

    // The same picture as the managed loop, compressed by the system library: quality 75, float
    // DCT, every component at full resolution, into memory.
    constexpr int kJpegSize = 512;

    unsigned long NativeJpegEncode(const std::vector<unsigned char>& rgb)
    {
        jpeg_compress_struct compressor;
        jpeg_error_mgr errors;
        compressor.err = jpeg_std_error(&errors);
        jpeg_create_compress(&compressor);
        unsigned char* output = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&compressor, &output, &size);
        compressor.image_width = kJpegSize;
        compressor.image_height = kJpegSize;
        compressor.input_components = 3;
        compressor.in_color_space = JCS_RGB;
        jpeg_set_defaults(&compressor);
        jpeg_set_quality(&compressor, 75, TRUE);
        compressor.dct_method = JDCT_FLOAT;
        for (int c = 0; c < 3; ++c)
        {
            compressor.comp_info[c].h_samp_factor = 1;
            compressor.comp_info[c].v_samp_factor = 1;
        }
        jpeg_start_compress(&compressor, TRUE);
        while (compressor.next_scanline < compressor.image_height)
        {
            JSAMPROW row = const_cast<unsigned char*>(&rgb[size_t(compressor.next_scanline) * kJpegSize * 3]);
            jpeg_write_scanlines(&compressor, &row, 1);
        }
        jpeg_finish_compress(&compressor);
        jpeg_destroy_compress(&compressor);
        std::free(output);
        return size;
    }

    void BM_NativeJpegEncodeBaseline(benchmark::State& state)
    {
        std::vector<unsigned char> rgb(size_t(kJpegSize) * kJpegSize * 3);
        for (int y = 0; y < kJpegSize; ++y)
            for (int x = 0; x < kJpegSize; ++x)
            {
                unsigned char* pixel = &rgb[(size_t(y) * kJpegSize + x) * 3];
                pixel[0] = static_cast<unsigned char>((3 * x + y) & 255);
                pixel[1] = static_cast<unsigned char>((x ^ y) & 255);
                pixel[2] = static_cast<unsigned char>(((x * y) >> 4) & 255);
            }
        double total = 0;
        unsigned long size = 0;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            size = NativeJpegEncode(rgb);
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        gMs["NativeJpegEncode"] = total / double(state.iterations());
        state.counters["ms"] = gMs["NativeJpegEncode"];
        state.counters["bytes"] = double(size);
    }

    void BM_BindingCallTwoTexts(benchmark::State& state) { RunLoop(state, "BindingCalls", true); }
    void BM_EmptyImportedCallBaseline(benchmark::State& state) { RunLoop(state, "EmptyCalls", true); }
    void BM_DecodeOneMegabyte(benchmark::State& state) { RunLoop(state, "Decode", false); }
    void BM_CharacterLoopBaseline(benchmark::State& state) { RunLoop(state, "CharacterLoop", false); }
    void BM_EncodeTree(benchmark::State& state) { RunLoop(state, "Encode", false); }
    void BM_HandAppendsBaseline(benchmark::State& state) { RunLoop(state, "HandAppends", false); }
    void BM_ReflectiveEncodeWarmMaps(benchmark::State& state) { RunLoop(state, "ReflectiveWarm", false); }
    void BM_ReflectiveEncodeBuildingMaps(benchmark::State& state) { RunLoop(state, "ReflectiveFirst", false); }
    void BM_PlainEncodeRecordsBaseline(benchmark::State& state) { RunLoop(state, "PlainRecords", false); }
    void BM_ManagedJpegEncode(benchmark::State& state) { RunLoop(state, "JpegEncode", false); }
    void BM_PlainJsonDecodeOneMegabyte(benchmark::State& state) { RunLoop(state, "PlainDecode", false); }
    void BM_MappingDecodeBaseline(benchmark::State& state) { RunLoop(state, "MappingDecode", false); }
}

BENCHMARK(BM_BindingCallTwoTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyImportedCallBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOneMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CharacterLoopBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandAppendsBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReflectiveEncodeWarmMaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReflectiveEncodeBuildingMaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEncodeRecordsBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagedJpegEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeJpegEncodeBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainJsonDecodeOneMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MappingDecodeBaseline)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    auto ratio = [](const char* a, const char* b) { return ManagedBenchmark::Ratio(gMs, a, b); };
    auto ns = [](const char* loop) {
        auto found = gMs.find(loop);
        return found != gMs.end() ? found->second * 1e6 / kCalls : 0.0;
    };
    std::printf("binding call: %.1f ns, empty imported call: %.1f ns, ratio %.2f\n", ns("BindingCalls"), ns("EmptyCalls"),
        ratio("BindingCalls", "EmptyCalls"));
    std::printf("document: %.2f MB\n", gDocumentMegabytes);
    std::printf("JPEG 512 x 512 at quality 75: managed encoder %.1f ms, system library (float DCT, no subsampling) %.1f ms, "
        "ratio %.2f\n", gMs["JpegEncode"], gMs["NativeJpegEncode"], ratio("JpegEncode", "NativeJpegEncode"));
    std::printf("decode / character loop: %.2f\n", ratio("Decode", "CharacterLoop"));
    auto decodeBytes = gBytes.find("Decode");
    if (decodeBytes != gBytes.end() && gDocumentMegabytes > 0)
        std::printf("decode managed bytes per MB: %.0f\n", decodeBytes->second / gDocumentMegabytes);
    auto perMegabyte = [](const char* loop) {
        auto found = gBytes.find(loop);
        return found != gBytes.end() && gDocumentMegabytes > 0 ? found->second / gDocumentMegabytes : 0.0;
    };
    std::printf("plain JSON decode %.1f ms, JSON library read %.1f ms, ratio %.2f; managed bytes per MB %.0f and %.0f\n",
        gMs["PlainDecode"], gMs["MappingDecode"], ratio("PlainDecode", "MappingDecode"), perMegabyte("PlainDecode"),
        perMegabyte("MappingDecode"));
    std::printf("encode / hand appends: %.2f\n", ratio("Encode", "HandAppends"));
    std::printf("reflective encode of %d records: warm maps %.2f ms, building maps %.2f ms, kit writer %.2f ms\n",
        kRecords, gMs["ReflectiveWarm"], gMs["ReflectiveFirst"], gMs["PlainRecords"]);
    std::printf("reflective (warm) / kit writer: %.2f, building maps / warm: %.2f\n", ratio("ReflectiveWarm", "PlainRecords"),
        ratio("ReflectiveFirst", "ReflectiveWarm"));
    benchmark::Shutdown();
    return 0;
}
