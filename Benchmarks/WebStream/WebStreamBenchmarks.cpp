// Streamed web files through the loader. A 16 MB payload packed as "OrvelWeb" (8 MB dictionary)
// is fed in 16 KB pieces and decoded on the stream's thread, against liblzma's raw decode of the
// same bytes into one buffer in the same iteration (ratio: the cost of blocks, threads and
// streaming); the same download written to the disk cache against the memory stream (ratio);
// and the main thread's per-frame update while 8 streams decode. A brief run (as CTest runs it)
// packs a 2 MB payload instead, with the same dictionary, and loads it once.

#include <benchmark/benchmark.h>

#include <lzma.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <thread>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "PlatformDependent/CommonWebPlugin/DownloadCache.h"
#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"
#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebFileWriter.h"

namespace
{
    const std::size_t kPayloadSize = FullOrBrief<std::size_t>(16u << 20, 2u << 20);
    const std::size_t kPiece = 16u << 10;

    const Bytes& Payload()
    {
        // The content is generated 64 bytes short of kPayloadSize and then wrapped by
        // BuildWebPayload, so code that needs the exact unpacked length asks Payload().size()
        // instead of using the constant.
        static const Bytes payload = BuildWebPayload({{"CAB-main", MakeTestBytes(kPayloadSize - 64, 51)}});
        return payload;
    }

    const Bytes& File()
    {
        // Built on the first call and kept for the rest of the process. Each benchmark calls
        // File() before its loop, so that generating and packing the payload is not counted in a
        // measured time.
        static const Bytes file = [] {
            WebFileOptions options;
            // The body is compressed before the header is built, because the header records the
            // packed size as well as the unpacked one.
            const Bytes body = CompressLzma(Payload(), 8u << 20, 1);
            Bytes bytes = BuildWebHeader(options, (std::uint32_t)Payload().size(), (std::uint32_t)body.size());
            bytes.insert(bytes.end(), body.begin(), body.end());
            return bytes;
        }();
        return file;
    }

    double Seconds(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Feeds the whole file in 16 KB pieces and waits for the decoder; false on an error.
    bool LoadThroughStream(const char* cacheUrl)
    {
        const Bytes& file = File();
        OrvelWebStream* stream = new OrvelWebStream(cacheUrl, 1, 0);
        // This reference is held until the result has been read. The stream must not be touched
        // after the Release below.
        stream->Retain();
        for (std::size_t at = 0; at < file.size(); at += kPiece)
        {
            // The last piece may be shorter, and it alone carries the end flag. A file of 40,000
            // bytes goes in as 16,384, 16,384 and 7,232 bytes, and only the third call has at +
            // length reach the file size.
            const std::size_t length = std::min(kPiece, file.size() - at);
            stream->FeedDownloadData(file.data() + at, (std::uint32_t)length, at + length >= file.size());
        }
        // Feeding can end before decoding does, so the error and the level count are read only
        // after this wait.
        stream->WaitForDecoderAndUpdate();
        const bool ok = stream->GetError().empty() && stream->GetLevelsAvailable() == 1;
        stream->Release();
        return ok;
    }

    // Decodes the body of File() in one call into out, which the caller must already have sized to
    // the unpacked payload: its size is what the decoder is told to expect.
    bool RawDecode(Bytes& out)
    {
        const Bytes& file = File();
        WebStreamHeader header;
        ParseWebStreamHeader(header, file.data(), file.data() + file.size());
        const std::uint8_t* lzma = file.data() + header.headerSize;
        // The properties are parsed as plain LZMA1, then the same options are handed to the
        // LZMA1EXT filter, which also accepts a known unpacked size. With ALLOW_EOPM an end marker
        // is permitted but not required.
        lzma_filter filter = {LZMA_FILTER_LZMA1, nullptr};
        if (lzma_properties_decode(&filter, nullptr, lzma, 5) != LZMA_OK)
            return false;
        lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filter.options);
        options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        // The expected size is a 64-bit value in two halves. The payload is far below 4 GB, so the
        // high half is zero.
        options->ext_size_low = (std::uint32_t)out.size();
        options->ext_size_high = 0;
        const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, options}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_stream stream = LZMA_STREAM_INIT;
        const bool started = lzma_raw_decoder(&stream, filters) == LZMA_OK;
        // liblzma allocated the options with malloc, as no allocator was passed, and leaves them
        // to the caller. Freeing them before the check covers the failed start too.
        free(options);
        if (!started)
            return false;
        // The body starts with a 13-byte .lzma header, 5 bytes of properties and 8 of unpacked
        // size. A raw decoder does not understand it, so input begins after it.
        stream.next_in = lzma + 13;
        stream.avail_in = file.size() - header.headerSize - 13;
        stream.next_out = out.data();
        stream.avail_out = out.size();
        const lzma_ret result = lzma_code(&stream, LZMA_RUN);
        lzma_end(&stream);
        // The single call may fill the buffer without reporting the end of the stream, so LZMA_OK
        // is accepted too. The full output buffer is what proves that nothing is missing.
        return (result == LZMA_OK || result == LZMA_STREAM_END) && stream.avail_out == 0;
    }

    // A temporary application home for the disk cache, removed at exit.
    struct CacheHome
    {
        std::string path;
        CacheHome()
        {
            // mkdtemp writes the chosen name over the X characters, so this has to be a writable
            // array and not a pointer to a literal.
            char pattern[] = "/tmp/orvel-bench-cache-XXXXXX";
            path = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
            SetApplicationHomePath(path);
        }
        ~CacheHome()
        {
            DestroyDownloadCacheManager();
            std::filesystem::remove_all(path);
        }
    };
}

static void BM_LoaderAgainstRawDecode(benchmark::State& state)
{
    File();
    // Allocated once and reused, so the raw decode is not charged for the buffer.
    Bytes out(Payload().size());
    double loader = 0, raw = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        // SkipWithError marks the run as failed but does not leave the loop body, so the rest of
        // this pass still runs.
        if (!LoadThroughStream(nullptr))
            state.SkipWithError("the loader failed");
        loader += Seconds(start);
        start = std::chrono::steady_clock::now();
        if (!RawDecode(out))
            state.SkipWithError("the raw decode failed");
        raw += Seconds(start);
    }
    // The sums are in seconds: 0.6 s over 3 iterations gives 200 ms. The throughput counts
    // unpacked bytes in decimal megabytes, so the full payload in the same time gives 16.78 * 3 /
    // 0.6, about 84 MB/s.
    state.counters["loader_ms"] = loader * 1000 / state.iterations();
    state.counters["raw_ms"] = raw * 1000 / state.iterations();
    state.counters["ratio"] = loader / raw;
    state.counters["loader_MBps"] = kPayloadSize / 1e6 * state.iterations() / loader;
}
// Real time is needed because the decoding happens on another thread, whose work the main thread's
// CPU time would miss.
BENCHMARK(BM_LoaderAgainstRawDecode)->Unit(benchmark::kMillisecond)->Iterations(FullOrBrief(3, 1))->UseRealTime();

static void BM_DiskCacheAgainstMemory(benchmark::State& state)
{
    File();
    CacheHome home;
    double disk = 0, memory = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        // The bytes still come from File(); the address is only passed on as the stream's
        // cacheUrl, where the memory run passes null.
        if (!LoadThroughStream("http://127.0.0.1/bench/payload.orvel3d"))
            state.SkipWithError("the cached download failed");
        disk += Seconds(start);
        start = std::chrono::steady_clock::now();
        if (!LoadThroughStream(nullptr))
            state.SkipWithError("the memory download failed");
        memory += Seconds(start);
    }
    state.counters["disk_ms"] = disk * 1000 / state.iterations();
    state.counters["memory_ms"] = memory * 1000 / state.iterations();
    state.counters["ratio"] = disk / memory;
}
BENCHMARK(BM_DiskCacheAgainstMemory)->Unit(benchmark::kMillisecond)->Iterations(FullOrBrief(3, 1))->UseRealTime();

static void BM_UpdateAllStreamsWithEightDecoding(benchmark::State& state)
{
    const Bytes& file = File();
    double updateSeconds = 0;
    std::int64_t updates = 0;
    for (auto _ : state)
    {
        std::vector<OrvelWebStream*> streams;
        for (int i = 0; i < 8; ++i)
        {
            streams.push_back(new OrvelWebStream(nullptr, 0, 0));
            streams.back()->Retain();
        }
        // Each feeder pushes its download while the main thread updates once per "frame".
        std::vector<std::thread> feeders;
        // The stream pointer is captured by value because the loop variable changes; the file is a
        // static that outlives the threads.
        for (OrvelWebStream* stream : streams)
            feeders.emplace_back([stream, &file] {
                for (std::size_t at = 0; at < file.size(); at += kPiece)
                {
                    const std::size_t length = std::min(kPiece, file.size() - at);
                    stream->FeedDownloadData(file.data() + at, (std::uint32_t)length, at + length >= file.size());
                }
            });
        bool allDone = false;
        while (!allDone)
        {
            // Only the update call is timed. Polling the streams and the 16 ms sleep stay outside
            // the sum.
            const auto start = std::chrono::steady_clock::now();
            OrvelWebStream::UpdateAllStreams();
            updateSeconds += Seconds(start);
            ++updates;
            // A failed stream counts as done, so one failure cannot keep this loop running; it is
            // reported by the level check further down.
            allDone = true;
            for (OrvelWebStream* stream : streams)
                allDone = allDone && (stream->IsFinished() || stream->IsFailed());
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        // The feeders use the raw stream pointers, so they must all have ended before any stream
        // is released.
        for (std::thread& feeder : feeders)
            feeder.join();
        for (OrvelWebStream* stream : streams)
        {
            stream->WaitForDecoderAndUpdate();
            if (stream->GetLevelsAvailable() != 1)
                state.SkipWithError("a stream did not finish");
            stream->Release();
        }
    }
    // An average in microseconds: 0.002 s spent over 100 updates gives 20.
    state.counters["update_us_per_frame"] = updateSeconds * 1e6 / (double)std::max<std::int64_t>(1, updates);
    state.counters["frames"] = (double)updates / state.iterations();
}
BENCHMARK(BM_UpdateAllStreamsWithEightDecoding)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
