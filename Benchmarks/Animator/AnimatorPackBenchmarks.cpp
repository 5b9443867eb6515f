// Packing an Animator's avatar memory for the 20-node generic rig (controller memory with its
// state machines, blending states and poses, values) into one block, against a plain copy of the
// same number of bytes. The program prints the block size, microseconds per pack and the ratio.

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Runtime/Animator/PackedAvatarMemory.h"
#include "Tests/Runtime/Posarin/PosarinRigs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace posarin;
using namespace posarin_test;

namespace
{
struct PackedRig
{
    GenericRig rig{20, true};
    std::vector<UInt8> buffer = std::vector<UInt8>(1 << 22);
    memory::InPlaceAllocator records{buffer.data(), buffer.size()};
    AvatarMemory* memory = nullptr;
    dynamic_array<UInt8> bytes{kMemTempAlloc};

    PackedRig()
    {
        memory = CreateAvatarMemory(rig.avatar, records);
        ControllerMemory* controller = CreateControllerMemory(rig.controller, rig.avatar, records);
        if (memory == nullptr || controller == nullptr || !memory->m_ControllerMemory.Set(controller))
            std::abort();
        WritePackedAvatarMemory(*memory, bytes);
    }
};

PackedRig& Rig()
{
    static PackedRig rig;
    return rig;
}

// Every pack goes into a fresh bump allocator over one reused buffer.
void PackOnce(std::vector<UInt8>& target)
{
    memory::InPlaceAllocator allocator(target.data(), target.size());
    SInt32 size = 0;
    benchmark::DoNotOptimize(PackAvatarMemory(*Rig().memory, allocator, size));
}

void BM_PackAvatarMemory(benchmark::State& state)
{
    std::vector<UInt8> target(1 << 20);
    for (auto _ : state)
        PackOnce(target);
}
BENCHMARK(BM_PackAvatarMemory);

void BM_PlainCopySameBytes(benchmark::State& state)
{
    const dynamic_array<UInt8>& source = Rig().bytes;
    std::vector<UInt8> target(source.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainCopySameBytes);
} // namespace

int main(int argc, char** argv)
{
    Rig();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const dynamic_array<UInt8>& source = Rig().bytes;
    std::vector<UInt8> packTarget(1 << 20);
    std::vector<UInt8> copyTarget(source.size());
    const int repeats = 200;
    const double pack = BestNanoseconds([&] { for (int i = 0; i < repeats; ++i) PackOnce(packTarget); }, 5) / repeats;
    const double copy = BestNanoseconds([&] {
        for (int i = 0; i < repeats; ++i)
        {
            std::memcpy(copyTarget.data(), source.data(), source.size());
            benchmark::ClobberMemory();
        }
    }, 5) / repeats;
    std::printf("packed avatar memory (20-node generic rig): %zu bytes, %.2f us per pack, %.1fx a plain copy\n",
        static_cast<std::size_t>(source.size()), pack / 1000.0, copy > 0 ? pack / copy : 0.0);
    return 0;
}
