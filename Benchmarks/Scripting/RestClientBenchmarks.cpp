// 100 small JSON GETs from a loopback server one after another, on the real player loop (frames
// back to back, the main run loop turned between them): through RestKitClient (address building,
// its request coroutine on a surrogate, content-type check and JSON decoding, the completion
// starting the next request) against the same 100 through WWW in one coroutine alone. ms per
// request each and the ratio. The scripts are RestClientBenchmarks.dll over the build's engine
// API and REST kit.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "External/iOS/NSRunLoop.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Tests/Common/Http/HttpTestServer.h"

namespace
{
    const int kRequests = 100;

    // Engine time, handed to the frame managers through ReadClock. Only Frame moves it, by a
    // sixtieth of a second a frame, however long the frame really took; the measurements use
    // steady_clock instead.
    double gClock = 10.0;
    double ReadClock() { return gClock; }

    MonoImage* gScripts = nullptr;
    MonoClass* gLoops = nullptr;
    MonoClass* gSurrogate = nullptr;

    bool Start()
    {
        if (gScripts != nullptr)
            return true;
        gScripts = ManagedBenchmark::StartEngineWithAssembly("RestClientBenchmarks.dll");
        if (gScripts == nullptr)
            return false;
        gLoops = mono_class_from_name(gScripts, "RestClientBenchmarks", "RequestLoops");
        MonoAssembly* kit = mono_assembly_load_with_partial_name("Z48RestKit", nullptr);
        // A kit assembly that did not load leaves this null, which makes Start report failure
        // before a script component is made from it.
        gSurrogate = kit != nullptr ? mono_class_from_name(mono_assembly_get_image(kit), "", "CoroutineSurrogate") : nullptr;
        ManagedBenchmark::MakeFrameManagers(&ReadClock);
        return gLoops != nullptr && gSurrogate != nullptr;
    }

    void Frame()
    {
        gClock += 1.0 / 60.0;
        PlayerLoop();
    }

    // Finds a static method of the loops class by name and argument count, and returns false when
    // it is missing or the invocation fails. Pass value only for methods that return an int,
    // because the boxed result is read as one; a null result reads as 0.
    bool CallStatic(const char* name, void** arguments, int count, int* value = nullptr)
    {
        MonoMethod* method = mono_class_get_method_from_name(gLoops, name, count);
        MonoObject* result = nullptr;
        if (method == nullptr || !ManagedBenchmark::Invoke(method, arguments, &result))
            return false;
        if (value != nullptr)
            *value = result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : 0;
        return true;
    }

    // Frames until all requests are done; milliseconds, or a negative value on a failure.
    double RunUntilDone(const std::chrono::steady_clock::time_point& start)
    {
        const auto deadline = start + std::chrono::seconds(60);
        int done = 0;
        // Progress is polled once a frame, so the time is rounded up to the end of a frame and its
        // run loop turn. The loop also ends on a failed call, a negative count or 60 seconds from
        // start. Both halves of the benchmark wait here, so this overhead is in both figures.
        while (CallStatic("Done", nullptr, 0, &done) && done >= 0 && done < kRequests && std::chrono::steady_clock::now() < deadline)
        {
            Frame();
            NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0.0005, true);
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // A count of 99 at the deadline gives -1; exactly 100 gives the elapsed milliseconds.
        return done == kRequests ? ms : -1.0;
    }

    MonoBehaviour* AddScript(GameObject& holder, MonoClass* klass)
    {
        return static_cast<MonoBehaviour*>(AddComponentInternal(holder, ClassID(MonoBehaviour), CreateMonoScriptForClass(klass)));
    }

    void BM_HundredGets(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime or the benchmark scripts unavailable");
            return;
        }
        const std::string body = "{\"id\":\"1\",\"name\":\"Ann\",\"friends\":[1,2,3]}";
        // The handler holds body by reference, so body has to be declared before the server and
        // outlive it.
        HttpTestServer server([&body](const HttpRequestRecord&) {
            return MakeHttpAnswer(200, body, {{"Content-Type", "application/json"}});
        });
        const std::string base = server.Url("/gph/");

        GameObject* holder = NewGameObjectWithTransform("Request loops");
        MonoBehaviour* fetcher = AddScript(*holder, gLoops);
        MonoBehaviour* surrogate = AddScript(*holder, gSurrogate);
        // Both arguments are managed objects and go into the array as they are, unlike an int,
        // which would go by address.
        void* prepare[2] = { mono_string_new(mono_domain_get(), base.c_str()), surrogate->GetInstance() };
        if (!CallStatic("Prepare", prepare, 2))
        {
            state.SkipWithError("the client could not be made");
            return;
        }
        // Unmeasured frames, so that the first-frame work of the new components stays out of the
        // timings.
        for (int i = 0; i < 3; ++i)
            Frame();

        double clientTotal = 0, wwwTotal = 0;
        bool complete = true;
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            CallStatic("StartClientRequests", nullptr, 0);
            const double client = RunUntilDone(start);
            // Both halves are counted through the same Done. Without the reset the WWW half would
            // still see the client's 100 and end before its first frame. The clock is read again
            // afterwards, so the reset is not timed.
            CallStatic("Reset", nullptr, 0);
            start = std::chrono::steady_clock::now();
            fetcher->StartCoroutine("FetchAll", nullptr);
            const double www = RunUntilDone(start);
            // A failed half adds its -1 to the totals, but one failure in any iteration clears
            // this flag and no counters are reported.
            complete = complete && client >= 0 && www >= 0;
            clientTotal += client;
            wwwTotal += www;
            // Only the client's half becomes the benchmark's own time, in seconds; the WWW half
            // shows up just in the counters.
            state.SetIterationTime(client / 1000.0);
        }
        DestroyObjectWithChecks(holder);
        if (!complete)
        {
            state.SkipWithError("a request failed or did not finish");
            return;
        }
        const double iterations = static_cast<double>(state.iterations());
        const double clientMs = clientTotal / iterations / kRequests, wwwMs = wwwTotal / iterations / kRequests;
        state.counters["client_ms_per_request"] = clientMs;
        state.counters["www_ms_per_request"] = wwwMs;
        state.counters["ratio"] = wwwMs > 0 ? clientMs / wwwMs : 0;
        std::printf("100 GETs: %.3f ms per request through RestKitClient, %.3f ms through WWW and a coroutine, ratio %.2f\n",
            clientMs, wwwMs, wwwMs > 0 ? clientMs / wwwMs : 0.0);
    }
    // Manual time makes the library take the value given to SetIterationTime. The iteration count
    // is fixed, so the library does not choose it from the measured time.
    BENCHMARK(BM_HundredGets)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(FullOrBrief(5, 1));
}

BENCHMARK_MAIN();
