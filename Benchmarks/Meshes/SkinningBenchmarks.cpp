// Skinning 20 renderers' worth of jobs (2 000 vertices, 4 bones per vertex, normals and tangents)
// through the device's skin jobs on the job scheduler's workers, against the same jobs run one
// after another on the calling thread with the portable kernel: the ratio of the two times
// ("parallel_speedup"). And one job through the vector kernel against the portable one: vertices
// per second of each and their ratio.

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Common/HeadlessES20Device.h"
#include "Runtime/Meshes/SkinJob.h"
#include "Runtime/Threads/JobScheduler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
    // Measures skinning in two ways: a batch of jobs run through the device against the same batch
    // run serially, and a single job through each of two kernels. Each renderer owns its random
    // source vertices, influences, bones and output buffer, and builds a job that points into
    // them. The batch functions make new jobs on every pass, so job setup counts on both sides of
    // that comparison. The single-job benchmark builds its job once and times the kernel alone.
    const int kRenderers = 20;
    const int kVertices = 2000;
    const int kBones = 32;
    // Bytes per vertex: a 12-byte position, a 12-byte normal at offset 12 and a 16-byte tangent at
    // offset 24, so 24 + 16 = 40. MakeJob's offsets must change together with this.
    const int kStride = 40;

    struct Influence
    {
        float weight[4];
        std::int32_t boneIndex[4];
    };

    // One renderer's source stream, influences and output.
    struct SkinData
    {
        // The source must stay declared before the destination: members are initialized in
        // declaration order, and the destination takes its size from the source.
        std::vector<std::uint8_t> source, destination;
        std::vector<Influence> influences;
        std::vector<Matrix4x4f> bones;

        explicit SkinData(unsigned seed) : source(std::size_t(kVertices) * kStride), destination(source.size()), influences(kVertices), bones(kBones)
        {
            std::mt19937 random(seed);
            std::uniform_real_distribution<float> value(-1.0f, 1.0f), weight(0.0f, 1.0f);
            // The stream is filled as 20000 consecutive floats (2000 x 40 / 4), without regard to
            // which attribute they fall in. The normals and tangents are therefore not unit
            // length.
            for (std::size_t i = 0; i < source.size() / 4; ++i)
            {
                const float v = value(random);
                std::memcpy(source.data() + i * 4, &v, 4);
            }
            for (Influence& influence : influences)
            {
                float sum = 0;
                for (int k = 0; k < 4; ++k)
                {
                    influence.weight[k] = weight(random);
                    sum += influence.weight[k];
                    influence.boneIndex[k] = int(random() % kBones);
                }
                // Dividing by the sum makes the four weights add up to 1: weights 0.2, 0.4, 0.6
                // and 0.8 have sum 2 and become 0.1, 0.2, 0.3 and 0.4.
                for (float& w : influence.weight)
                    w /= sum;
            }
            for (Matrix4x4f& m : bones)
            {
                m = Matrix4x4f::identity;
                m.SetPosition(Vector3f(value(random), value(random), value(random)));
            }
        }

        SkinJob MakeJob()
        {
            // The job borrows the influence, source and destination buffers, so this object must
            // outlive it. The bone matrices are the exception: they get storage of their own and
            // are copied in.
            SkinJob job;
            job.Clear();
            job.bonesPerVertex = 4;
            job.influences = influences.data();
            job.boneCount = kBones;
            job.source = source.data();
            job.destination = destination.data();
            job.sourceStride = job.destinationStride = kStride;
            job.hasNormals = job.hasTangents = true;
            job.normalOffset = 12;
            job.tangentOffset = 24;
            job.vertexCount = kVertices;
            // Must come before the copy, which writes through the pointer this call sets up.
            job.AllocateBoneMatrices(kBones);
            std::memcpy(static_cast<void*>(job.boneMatrices), bones.data(), sizeof(Matrix4x4f) * kBones);
            return job;
        }
    };

    struct SkinFixture : HeadlessES20Device
    {
        SkinFixture() : HeadlessES20Device(4)
        {
            // A scheduler that already exists is kept.
            if (GetJobScheduler() == nullptr)
                CreateJobScheduler();
            for (int r = 0; r < kRenderers; ++r)
                renderers.emplace_back(unsigned(r + 1));
        }
        std::vector<SkinData> renderers;
    };

    void DeviceJobs(SkinFixture& f)
    {
        f.device->BeginSkinJobs(kRenderers);
        for (SkinData& data : f.renderers)
        {
            SkinJob job = data.MakeJob();
            f.device->QueueSkinJob(job, nullptr);
        }
        // Waiting belongs to the timed work: without it the time would cover only queueing, and
        // the next pass could write to destinations still in use.
        f.device->WaitSkinJobs();
    }

    void SerialPortable(SkinFixture& f)
    {
        for (SkinData& data : f.renderers)
        {
            SkinJob job = data.MakeJob();
            job.RunPortable();
            // MakeJob allocates bone matrices on every pass, so they are released here on every
            // pass too.
            job.FreeBuffers();
        }
    }

    void BM_SkinTwentyRenderers(benchmark::State& state)
    {
        SkinFixture* f = ReadyDevice<SkinFixture>(state);
        if (f == nullptr)
            return;
        for (auto _ : state)
        {
            if (state.range(0) == 1)
                DeviceJobs(*f);
            else
                SerialPortable(*f);
            benchmark::ClobberMemory();
        }
        // Both ways are timed again here regardless of the argument, so either run yields the
        // speedup. 300 us serial against 100 us parallel gives 3.
        const double parallel = BestNanoseconds([f] { DeviceJobs(*f); }, 5);
        const double serial = BestNanoseconds([f] { SerialPortable(*f); }, 5);
        state.counters["parallel_speedup"] = serial / parallel;
        state.counters["workers"] = GetJobScheduler()->GetWorkerCount();
        state.SetLabel(state.range(0) == 1 ? "device skin jobs on the scheduler" : "one after another, portable kernel");
    }
    BENCHMARK(BM_SkinTwentyRenderers)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

    void BM_SkinOneJobKernel(benchmark::State& state)
    {
        static SkinData data(99);
        const bool vector = state.range(0) == 1;
        // One job serves the loop and both measurements below, which is why its buffers are freed
        // only after the last of them. Both kernels read the same input and overwrite the same
        // output.
        SkinJob job = data.MakeJob();
        for (auto _ : state)
        {
            if (vector)
                job.RunVector();
            else
                job.RunPortable();
            benchmark::ClobberMemory();
        }
        const double vectorNs = BestNanoseconds([&job] { job.RunVector(); }, 20);
        const double portableNs = BestNanoseconds([&job] { job.RunPortable(); }, 20);
        job.FreeBuffers();
        state.counters["vertices_per_second"] = benchmark::Counter(double(kVertices) * double(state.iterations()), benchmark::Counter::kIsRate);
        // Portable time over vector time, so a value above 1 means the vector kernel is faster.
        state.counters["vector_over_portable"] = portableNs / vectorNs;
        state.SetLabel(vector ? "SSE2 kernel" : "portable kernel");
    }
    BENCHMARK(BM_SkinOneJobKernel)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
}
BENCHMARK_MAIN();
