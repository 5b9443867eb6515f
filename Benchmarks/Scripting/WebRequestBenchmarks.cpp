// A 1 MB GET from a loopback server through the scripts' WWW, waited for by a coroutine on the
// real player loop (frames run back to back, the main run loop turned between them), against the
// same transfer through the download object alone, the run loop turned until it has finished, in
// the same iteration: ms each and the ratio. The script is EngineBenchmarks.dll
// (Benchmarks/Scripting/Managed) over the build's engine API.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "External/iOS/NSRunLoop.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptServices.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Common/Http/HttpTestServer.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace
{
    // 1u << 20 is 1,048,576 bytes. Both transfers are checked against this value, and it fits an
    // int, so the cast in the check of received loses nothing.
    const std::size_t kBodySize = 1u << 20;

    // Game time, separate from the steady_clock that does the measuring. Only Frame() moves it, so
    // a slow machine runs fewer frames but never sees a longer game-time step.
    double gClock = 10.0;
    double ReadClock() { return gClock; }

    // A non-null image also marks the runtime as started: Start() runs again on each call of the
    // benchmark function, and the engine must not be brought up twice in one process.
    MonoImage* gScripts = nullptr;
    MonoClass* gFetcher = nullptr;

    bool Start()
    {
        if (gScripts != nullptr)
            return true;
        gScripts = ManagedBenchmark::StartEngineWithAssembly("EngineBenchmarks.dll");
        if (gScripts == nullptr)
            return false;
        gFetcher = mono_class_from_name(gScripts, "EngineBenchmarks", "WebFetcher");
        // The managers are given ReadClock as their time source, which ties the player loop's time
        // to gClock.
        ManagedBenchmark::MakeFrameManagers(&ReadClock);
        return gFetcher != nullptr;
    }

    void Frame()
    {
        // The clock moves before the loop runs, so each frame sees time advance by a sixtieth of a
        // second. Sixty calls add one second of game time, however quickly they follow one
        // another.
        gClock += 1.0 / 60.0;
        PlayerLoop();
    }

    // Finds the method by name and argument count and returns its unboxed int. A call that yields
    // no object, as a void method does, gives 0; a missing method or a failed invocation gives -3.
    // Because only -1 keeps ScriptMilliseconds waiting, -3 ends that wait at once and then fails
    // the size check.
    int CallStatic(const char* name, void** arguments, int count)
    {
        MonoMethod* method = mono_class_get_method_from_name(gFetcher, name, count);
        MonoObject* result = nullptr;
        if (method == nullptr || !ManagedBenchmark::Invoke(method, arguments, &result))
            return -3;
        return result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : 0;
    }

    // Milliseconds from the coroutine's start to its resumption; received is the body's length.
    double ScriptMilliseconds(MonoBehaviour& fetcher, const std::string& url, int& received)
    {
        // A managed string is a reference type, so the argument array holds the object pointer
        // itself, not a pointer to it.
        void* prepare[1] = { mono_string_new(mono_domain_get(), url.c_str()) };
        CallStatic("Prepare", prepare, 1);
        // The clock starts after Prepare, which keeps making the managed string and handing over
        // the URL out of the measured time.
        const auto start = std::chrono::steady_clock::now();
        fetcher.StartCoroutine("Fetch", nullptr);
        const auto deadline = start + std::chrono::seconds(30);
        // Received yields -1 while the coroutine is still waiting, and the value is stored on each
        // check. If 30 seconds pass first, received stays -1, which cannot equal kBodySize, so the
        // caller counts the transfer as incomplete.
        while ((received = CallStatic("Received", nullptr, 0)) == -1 && std::chrono::steady_clock::now() < deadline)
        {
            Frame();
            // The download baseline turns this run loop without any frames. Here both must turn in
            // the same wait, since the coroutine is resumed from the player loop.
            NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0.001, true);
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    double DownloadMilliseconds(const std::string& url, bool& whole)
    {
        const auto start = std::chrono::steady_clock::now();
        WWW* www = WWW::Create(url.c_str(), nullptr, -1, {});
        while (!www->HasFinished())
            NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0.001, true);
        // Taken before the error and size checks and before Release(), so the figure covers
        // creation and transfer only.
        const double milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        whole = www->GetError() == nullptr && static_cast<std::size_t>(www->GetSize()) == kBodySize;
        www->Release();
        return milliseconds;
    }

    void BM_OneMegabyteGet(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime or the benchmark scripts unavailable");
            return;
        }
        std::string body(kBodySize, '\0');
        // i * 31 alone would repeat every 256 bytes; adding i >> 12 shifts the pattern by one in
        // each 4096-byte block. Byte 0 is 0, while byte 4096 is 1, because 4096 * 31 is a multiple
        // of 256.
        for (std::size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(i * 31 + (i >> 12));
        // The handler captures body by reference, so body has to be declared before the server and
        // outlive it.
        HttpTestServer server([&body](const HttpRequestRecord&) { return MakeHttpAnswer(200, body); });
        const std::string url = server.Url("/megabyte");

        GameObject* holder = NewGameObjectWithTransform("Fetcher");
        MonoClass* klass = gFetcher;
        MonoBehaviour* fetcher = static_cast<MonoBehaviour*>(
            AddComponentInternal(*holder, ClassID(MonoBehaviour), CreateMonoScriptForClass(klass)));
        // Three frames pass before the first measurement, so what the new component does in its
        // first frames stays out of the times.
        for (int i = 0; i < 3; ++i)
            Frame();

        double scriptTotal = 0, downloadTotal = 0;
        bool complete = true;
        for (auto _ : state)
        {
            int received = 0;
            const double script = ScriptMilliseconds(*fetcher, url, received);
            bool whole = false;
            const double download = DownloadMilliseconds(url, whole);
            // Once false, this stays false: a single short or failed transfer in any iteration
            // makes the whole benchmark report an error instead of averages.
            complete = complete && whole && received == static_cast<int>(kBodySize);
            scriptTotal += script;
            downloadTotal += download;
            // The framework's own time is the script path alone, in seconds. The download object's
            // time appears only in the counters.
            state.SetIterationTime(script / 1000.0);
        }
        // Comes before the completeness check, so the object is destroyed on the error path too.
        DestroyObjectWithChecks(holder);
        if (!complete)
        {
            state.SkipWithError("a transfer did not arrive whole");
            return;
        }
        const double iterations = static_cast<double>(state.iterations());
        state.counters["www_coroutine_ms"] = scriptTotal / iterations;
        state.counters["download_object_ms"] = downloadTotal / iterations;
        // With averages of 12 ms and 10 ms the ratio is 1.2: the coroutine path took a fifth
        // longer. A zero download total gives 0 instead of a division by zero.
        state.counters["ratio"] = downloadTotal > 0 ? scriptTotal / downloadTotal : 0;
        std::printf("1 MB GET: %.2f ms through WWW and a coroutine, %.2f ms through the download object, ratio %.2f\n",
            scriptTotal / iterations, downloadTotal / iterations, downloadTotal > 0 ? scriptTotal / downloadTotal : 0.0);
    }
    // UseManualTime is what makes SetIterationTime count. The iteration count is fixed, 20 in a
    // full run and 2 in a brief one, so the framework does not search for its own.
    BENCHMARK(BM_OneMegabyteGet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(FullOrBrief(20, 2));
}

BENCHMARK_MAIN();
