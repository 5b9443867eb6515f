// Binary write then read of an object holding a 1 MB float array, against memcpy of the same
// bytes. Both are timed in the same run; the program prints their bandwidths and the ratio
// (the transfer must reach at least 25% of memcpy's bandwidth).

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
    // 1,048,576 bytes at 4 bytes per float is 262,144 elements.
    constexpr std::size_t kFloatCount = 1024 * 1024 / sizeof(float);
    constexpr double kBytes = double(kFloatCount * sizeof(float));

    // One transfer body serves both directions: BinaryWriteTransfer and BinaryReadTransfer are
    // each passed through it, so version and then values are read back in the order they were
    // written.
    struct FloatArrayObject
    {
        SInt32 version = 1;
        dynamic_array<float> values{kMemSerialization};
        DECLARE_TRANSFER_TYPE(FloatArrayObject)
        {
            transfer.Transfer(version, "version");
            transfer.Transfer(values, "values");
        }
    };

    // Sums over every call of a benchmark function, including the framework's shorter trial runs.
    // Since Bandwidth() divides the sums, extra runs add to both sides. It gives 0 for a benchmark
    // that never ran, which main uses to leave out the comparison.
    struct Totals
    {
        double seconds = 0;
        double bytes = 0;
        double Bandwidth() const { return seconds > 0 ? bytes / seconds : 0; }
    };
    Totals gMemcpy;
    Totals gTransfer;

    void BM_MemcpyOneMegabyte(benchmark::State& state)
    {
        std::vector<float> source(kFloatCount, 1.25f);
        // Filling both vectors before the loop touches their memory, so first-use page costs do
        // not fall into the timed copies.
        std::vector<float> target(kFloatCount, 0.0f);
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            std::memcpy(target.data(), source.data(), kFloatCount * sizeof(float));
            // The copied data is never read afterwards. This call and ClobberMemory make the
            // compiler treat it as used, or it could drop the memcpy.
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
            gMemcpy.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            gMemcpy.bytes += kBytes;
        }
        state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
    }

    void BM_BinaryWriteThenReadOneMegabyteFloatArray(benchmark::State& state)
    {
        FloatArrayObject source;
        source.values.resize_initialized(kFloatCount, 1.25f);
        FloatArrayObject target;
        dynamic_array<UInt8> buffer(kMemSerialization);
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            // The buffer lives outside the loop, so it is emptied here; each pass then writes its
            // object from the start of the buffer.
            buffer.clear();
            {
                // The inner scope ends the writer's life before a reader is opened on the same
                // buffer. Within it, the cached writer is attached before the transfer, and
                // CompleteWriting comes last, so the buffer's size can be relied on below.
                MemoryCacheWriter writer(buffer);
                BinaryWriteTransfer write(0);
                write.SetCachedWriter(writer);
                source.Transfer(write);
                write.CompleteWriting();
            }
            {
                MemoryCacheReader reader(buffer);
                BinaryReadTransfer read(0);
                // The reader is given the range from 0 to the buffer's size, which is exactly what
                // this pass wrote.
                read.SetCachedReader(reader, 0, buffer.size());
                target.Transfer(read);
                read.EndReading();
            }
            benchmark::DoNotOptimize(target.values.data());
            benchmark::ClobberMemory();
            gTransfer.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The time covers a write and a read, yet the bytes are counted once. The ratio thus
            // compares the whole round trip with a single memcpy: 1 MB in 0.4 ms counts as about
            // 2.6 GB/s.
            gTransfer.bytes += kBytes;
        }
        // The size is tested first, so the last element is indexed only when it exists. 1.25 is
        // exact in binary floating point, so a plain comparison suffices.
        if (target.values.size() != kFloatCount || target.values[kFloatCount - 1] != 1.25f)
            state.SkipWithError("the read did not reproduce the array");
        state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
    }
}

BENCHMARK(BM_MemcpyOneMegabyte);
BENCHMARK(BM_BinaryWriteThenReadOneMegabyteFloatArray);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double memcpyBandwidth = gMemcpy.Bandwidth();
    const double transferBandwidth = gTransfer.Bandwidth();
    // Either figure is 0 if its benchmark was filtered out, and then there is nothing to compare.
    if (memcpyBandwidth > 0 && transferBandwidth > 0)
    {
        // With memcpy at 10 GB/s and the transfer at 2.6 GB/s this is 0.26, just above the
        // required 0.25.
        const double ratio = transferBandwidth / memcpyBandwidth;
        std::printf("memcpy of 1 MB: %.2f GB/s; binary write then read of the same bytes: %.2f GB/s\n",
            memcpyBandwidth / 1e9, transferBandwidth / 1e9);
        std::printf("transfer / memcpy bandwidth: %.3f (required >= 0.25): %s\n", ratio, ratio >= 0.25 ? "met" : "NOT met");
    }
    return 0;
}
