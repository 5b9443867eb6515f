// CPU skinning of 100 000 vertices (position and normal, 24-byte stride) with 1, 2 and 4 bones
// per vertex: nanoseconds per vertex for the vector and the scalar form, and the vector form's
// throughput as a fraction of memcpy bandwidth, memcpy moving the same number of bytes in the
// same run (it reads and writes half of the bytes the kernel reads and writes).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <benchmark/benchmark.h>

#include "Benchmarks/Core/MathBenchmarkReporter.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SkinningKernels.h"

namespace
{
// Runs the skinning kernels and a memcpy of matching traffic over one shared set of buffers, then
// prints a comparison for each bone count. The buffers are filled on the first call of Data(),
// which each benchmark makes before its timing loop. The byte counts from KernelTraffic feed the
// throughput figures, the memcpy size and the final table, so a change to the vertex or influence
// layout has to reach that function. main finds the measured times by benchmark name, so the
// registered names and its strings must agree.
const int kVertexCount = 100000;
const int kBoneCount = 64;
const std::size_t kStride = 24;

// Returns a block aligned to 64 bytes. The size is rounded up to a multiple of 64, as
// aligned_alloc traditionally demands: 100 bytes become 128, while 128 stay 128.
void* AlignedBytes(std::size_t bytes)
{
    return std::aligned_alloc(64, (bytes + 63) & ~std::size_t(63));
}

// Holds the input and output arrays for all three bone counts. The random engine has a fixed seed,
// so the poses, vertices and bone choices are repeated from run to run. The blocks stay allocated
// until the process ends.
struct SkinData
{
    Matrix4x4f* poses;
    float* source;
    float* destination;
    std::int32_t* indices1;
    BoneInfluence2* influences2;
    BoneInfluence* influences4;
    unsigned char* copySource;
    unsigned char* copyDestination;

    SkinData()
    {
        std::mt19937 engine(11);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        // This distribution includes its upper bound, hence the minus one: indices run from 0 to
        // 63 and stay inside poses.
        std::uniform_int_distribution<int> bone(0, kBoneCount - 1);
        poses = static_cast<Matrix4x4f*>(AlignedBytes(kBoneCount * sizeof(Matrix4x4f)));
        for (int i = 0; i < kBoneCount; ++i)
            for (float& e : poses[i].m_Data)
                e = value(engine);
        source = static_cast<float*>(AlignedBytes(kVertexCount * kStride));
        destination = static_cast<float*>(AlignedBytes(kVertexCount * kStride));
        // The stride is in bytes and the array holds floats: 100000 * 24 / 4 = 600000 values, six
        // per vertex.
        for (std::size_t i = 0; i < kVertexCount * kStride / 4; ++i)
            source[i] = value(engine) * 10.0f;
        indices1 = static_cast<std::int32_t*>(AlignedBytes(kVertexCount * sizeof(std::int32_t)));
        influences2 = static_cast<BoneInfluence2*>(AlignedBytes(kVertexCount * sizeof(BoneInfluence2)));
        influences4 = static_cast<BoneInfluence*>(AlignedBytes(kVertexCount * sizeof(BoneInfluence)));
        for (int v = 0; v < kVertexCount; ++v)
        {
            indices1[v] = bone(engine);
            // The weights of a vertex add up to one in both layouts: 2 * 0.5 here and 4 * 0.25
            // below.
            for (int k = 0; k < 2; ++k)
            {
                influences2[v].weight[k] = 0.5f;
                influences2[v].boneIndex[k] = bone(engine);
            }
            for (int k = 0; k < 4; ++k)
            {
                influences4[v].weight[k] = 0.25f;
                influences4[v].boneIndex[k] = bone(engine);
            }
        }
        // One pair of copy buffers serves all bone counts, so it is sized for four bones, the
        // largest influence record. Writing to both buffers here keeps the first touch of their
        // memory out of the memcpy timing.
        const std::size_t largest = CopyBytes(4);
        copySource = static_cast<unsigned char*>(AlignedBytes(largest));
        copyDestination = static_cast<unsigned char*>(AlignedBytes(largest));
        std::memset(copySource, 1, largest);
        std::memset(copyDestination, 0, largest);
    }

    // The kernels take influences as an untyped pointer, so the array must match the bone count
    // the kernel was chosen for. Any count other than 1 or 2 gets the four-bone array.
    const void* Influences(int bones) const
    {
        return bones == 1 ? static_cast<const void*>(indices1) : bones == 2 ? static_cast<const void*>(influences2)
                                                                            : static_cast<const void*>(influences4);
    }

    // Bytes a kernel reads (source and influences) and writes (destination).
    static std::size_t KernelTraffic(int bones)
    {
        // With one bone the influence is a bare 4-byte index: 24 + 4 + 24 = 52 bytes per vertex,
        // 5.2 MB in all, so CopyBytes gives 2.6 MB.
        const std::size_t influence = bones == 1 ? 4 : bones == 2 ? sizeof(BoneInfluence2) : sizeof(BoneInfluence);
        return std::size_t(kVertexCount) * (kStride + influence + kStride);
    }
    // memcpy of this many bytes reads and writes as many bytes as the kernel.
    static std::size_t CopyBytes(int bones) { return KernelTraffic(bones) / 2; }
};

SkinData& Data()
{
    static SkinData data;
    return data;
}

void Skin(benchmark::State& state, bool vectorForm)
{
    SkinData& d = Data();
    const int bones = int(state.range(0));
    // Chosen once, outside the timed loop, and with the same flags for both forms.
    const SkinVerticesKernel kernel = vectorForm ? GetSkinningKernel(bones, true, false) : GetSkinningKernelScalar(bones, true, false);
    const char* begin = reinterpret_cast<const char*>(d.source);
    for (auto _ : state)
    {
        kernel(d.poses, begin, begin + kVertexCount * kStride, d.Influences(bones), d.destination);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(SkinData::KernelTraffic(bones)));
    // Rate and invert together turn a vertex count into seconds per vertex: 1e8 vertices in 0.2 s
    // is 5e8 per second, inverted 2e-9, shown as 2n.
    state.counters["ns/vertex"] = benchmark::Counter(double(kVertexCount) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SkinVector(benchmark::State& state) { Skin(state, true); }
void BM_SkinScalar(benchmark::State& state) { Skin(state, false); }

void BM_MemcpySameTraffic(benchmark::State& state)
{
    SkinData& d = Data();
    const std::size_t bytes = SkinData::CopyBytes(int(state.range(0)));
    for (auto _ : state)
    {
        std::memcpy(d.copyDestination, d.copySource, bytes);
        benchmark::ClobberMemory();
    }
    // Counts each copied byte twice, as read and as written, to match KernelTraffic.
    state.SetBytesProcessed(state.iterations() * std::int64_t(2 * bytes));
}

BENCHMARK(BM_SkinVector)->Name("SkinVector")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinScalar)->Name("SkinScalar")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpySameTraffic)->Name("MemcpySameTraffic")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    RecordingReporter reporter;
    if (!RunBenchmarks(argc, argv, reporter))
        return 1;

    std::printf("\nSkinning %d vertices, position and normal:\n", kVertexCount);
    for (int bones : {1, 2, 4})
    {
        const std::string arg = "/" + std::to_string(bones);
        double vectorSeconds, scalarSeconds, copySeconds;
        // A row needs all three times; if a filter left one of the benchmarks out, that bone count
        // is skipped.
        if (!reporter.Seconds("SkinVector" + arg, vectorSeconds) || !reporter.Seconds("SkinScalar" + arg, scalarSeconds) ||
            !reporter.Seconds("MemcpySameTraffic" + arg, copySeconds))
            continue;
        const double traffic = double(SkinData::KernelTraffic(bones));
        // Kernel and memcpy move the same traffic, so the bandwidth fraction reduces to copy time
        // over vector time: 0.2 ms against 0.4 ms is 50%.
        std::printf("  %d bone%s: vector %.3f ns/vertex, scalar %.3f ns/vertex (vector %.2fx faster); "
                    "vector %.2f GB/s = %.0f%% of memcpy's %.2f GB/s over the same %.1f MB\n",
                    bones, bones == 1 ? " " : "s", vectorSeconds * 1e9 / kVertexCount, scalarSeconds * 1e9 / kVertexCount,
                    scalarSeconds / vectorSeconds, traffic / vectorSeconds * 1e-9, 100.0 * copySeconds / vectorSeconds,
                    traffic / copySeconds * 1e-9, traffic / 1e6);
    }
    return 0;
}
