// A 64 MB download from a loopback server through this platform's WWW (the run loop pumped on the
// main thread, the delegate's receive buffer), with and without a length in the answer, against a
// bare libcurl transfer of the same answer into one buffer, in the same iteration. Counters: the
// ratio of the two times, the receive buffer's reallocations and the WWW's throughput. A brief run
// (as CTest runs it) downloads 8 MB.

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <chrono>
#include <string>
#include <thread>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "External/iOS/NSRunLoop.h"
#include "PlatformDependent/iOS/iPhoneWWW.h"
#include "Runtime/Export/WWWUpperServices.h"
#include "Tests/Common/Http/HttpTestServer.h"

namespace
{
    const size_t kBodySize = FullOrBrief<size_t>(64u << 20, 8u << 20);

    // Plain downloads only: this program holds no web-stream loader, and its double recognises no
    // streamed web file.
    const bool gWebStreamLoaderDouble = [] {
        GetWWWUpperServices().parseWebStreamHeader = [](const unsigned char*, const unsigned char*) { return 2; };
        return true;
    }();

    const std::string& Body()
    {
        static const std::string body = [] {
            std::string text(kBodySize, '\0');
            for (size_t i = 0; i < text.size(); ++i)
                text[i] = (char)(i * 31 + (i >> 12));
            return text;
        }();
        return body;
    }

    HttpAnswer Answer(bool withLength)
    {
        HttpAnswer answer;
        answer.head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (withLength)
            answer.head += "Content-Length: " + std::to_string(kBodySize) + "\r\n";
        answer.parts = { Body() };
        return answer;
    }

    size_t AppendToBuffer(char* bytes, size_t size, size_t count, void* user)
    {
        std::string& buffer = *static_cast<std::string*>(user);
        buffer.append(bytes, size * count);
        return size * count;
    }

    // The baseline: one easy transfer into a buffer reserved for the whole body.
    double BareCurlSeconds(const std::string& url)
    {
        std::string buffer;
        buffer.reserve(kBodySize);
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendToBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &buffer);
        const auto start = std::chrono::steady_clock::now();
        curl_easy_perform(easy);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        curl_easy_cleanup(easy);
        benchmark::DoNotOptimize(buffer.data());
        return seconds;
    }

    double WWWSeconds(const std::string& url, int& reallocations, bool& complete)
    {
        // A display-link-like timer keeps the loop waiting for the transfers' tasks between frames,
        // as the player's loop does, instead of returning at once with nothing to run.
        std::shared_ptr<NSTimer> frames = NSRunLoop::mainRunLoop().scheduleTimer(1.0 / 60.0, true, [](NSTimer&) {});
        const auto start = std::chrono::steady_clock::now();
        WWW* www = WWW::Create(url.c_str(), nullptr, -1, {});
        while (!www->HasFinished())
            NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0.01, true);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames->invalidate();
        reallocations = static_cast<iPhoneWWW*>(www)->GetReceiveBufferReallocations();
        complete = www->GetError() == nullptr && (size_t)www->GetSize() == kBodySize;
        www->Release();
        return seconds;
    }

    void DownloadThroughWWW(benchmark::State& state)
    {
        const bool withLength = state.range(0) != 0;
        HttpTestServer server([withLength](const HttpRequestRecord&) { return Answer(withLength); });
        const std::string url = server.Url("/big");
        double wwwTotal = 0, curlTotal = 0;
        int reallocations = 0;
        bool complete = true;
        for (auto _ : state)
        {
            bool whole = false;
            const double www = WWWSeconds(url, reallocations, whole);
            complete = complete && whole;
            const double bare = BareCurlSeconds(url);
            wwwTotal += www;
            curlTotal += bare;
            state.SetIterationTime(www);
        }
        if (!complete)
            state.SkipWithError("the download did not arrive whole");
        state.counters["ratio_to_bare_curl"] = curlTotal > 0 ? wwwTotal / curlTotal : 0;
        state.counters["reallocations"] = reallocations;
        state.counters["www_MB_per_s"] = wwwTotal > 0 ? state.iterations() * 64.0 / wwwTotal : 0;
        state.counters["bare_curl_MB_per_s"] = curlTotal > 0 ? state.iterations() * 64.0 / curlTotal : 0;
    }
}

BENCHMARK(DownloadThroughWWW)->ArgName("with_length")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
