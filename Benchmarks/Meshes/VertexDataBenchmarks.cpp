// TransformVertices on 100 000 vertices of the sprite layout (position, colour, TexCoord0):
// vertices per second through the fast kernel, through the generic loop, and a plain copy of the
// same bytes as the floor.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/VertexData.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
    // Compares two paths through TransformVertices with a raw memory copy over the same vertex
    // buffer. The source vertices, the matrix and the output buffer are built once, on first use,
    // and shared by the three benchmarks, which overwrite the same output. Both transform
    // benchmarks go through one helper and differ only in a flag that selects the generic loop.
    const std::uint32_t kVertices = 100000;
    const std::uint32_t kSpriteChannels = kVertexChannelMaskVertex | kVertexChannelMaskColor | kVertexChannelMaskTexCoord0;

    struct Sprites
    {
        VertexData data;
        Matrix4x4f matrix;
        std::vector<std::uint8_t> out;
        Sprites()
        {
            data.Resize(kVertices, kSpriteChannels, VertexStreamsStatic, VertexFormatsFloat);
            // The bytes are a repeating pattern, not meaningful coordinates: byte 20 is 260
            // truncated to 4.
            for (std::uint32_t i = 0; i < data.GetDataSize(); ++i)
                data.GetDataPointer()[i] = std::uint8_t(i * 13);
            matrix.SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f), Vector3f(1, 1, 1));
            // 24 bytes per vertex: 12 for the position, 4 for the colour and 8 for the UV. The
            // plain copy uses the same size, so a layout change must update both.
            out.resize(std::size_t(kVertices) * 24);
        }
    };

    Sprites& Shared()
    {
        static Sprites sprites;
        return sprites;
    }

    void Transform(benchmark::State& state, bool generic)
    {
        Sprites& s = Shared();
        for (auto _ : state)
        {
            // Default-constructed iterators fill the places of attributes that the sprite layout
            // doesn't have.
            TransformVertices(s.data.MakeStrideIterator<float>(0), StrideIterator<float>(),
                s.data.MakeStrideIterator<std::uint32_t>(kVertexChannelColor), s.data.MakeStrideIterator<float>(3),
                StrideIterator<float>(), StrideIterator<float>(), s.out.data(), s.matrix, kVertices, generic);
            benchmark::DoNotOptimize(s.out.data());
        }
        state.counters["vertices_per_second"] =
            benchmark::Counter(double(kVertices) * double(state.iterations()), benchmark::Counter::kIsRate);
    }

    void BM_TransformVerticesKernel(benchmark::State& state) { Transform(state, false); }
    void BM_TransformVerticesGeneric(benchmark::State& state) { Transform(state, true); }

    void BM_PlainCopy(benchmark::State& state)
    {
        Sprites& s = Shared();
        for (auto _ : state)
        {
            // Moves 2400000 bytes per pass, as many as the transform writes, but does no
            // arithmetic.
            std::memcpy(s.out.data(), s.data.GetDataPointer(), std::size_t(kVertices) * 24);
            benchmark::DoNotOptimize(s.out.data());
        }
        state.counters["vertices_per_second"] =
            benchmark::Counter(double(kVertices) * double(state.iterations()), benchmark::Counter::kIsRate);
    }
}

BENCHMARK(BM_TransformVerticesKernel);
BENCHMARK(BM_TransformVerticesGeneric);
BENCHMARK(BM_PlainCopy);
BENCHMARK_MAIN();
