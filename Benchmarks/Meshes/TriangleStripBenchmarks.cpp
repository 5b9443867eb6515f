// BuildTriangleStrip on a grid of 100 x 100 vertices (99 x 99 cells, 19 602 triangles): time per
// triangle of the whole build, and the share of it spent building the triangle adjacency.

#include "Runtime/Meshes/TriangleStripifier.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    // Times turning a regular grid's triangle list into a strip, and separately times the
    // adjacency step on the same list. Both benchmarks generate the grid before their loop, so
    // only the library calls are measured, and both divide by the triangle count to make their
    // figures comparable.
    std::vector<std::int32_t> Grid()
    {
        const int n = 100;
        std::vector<std::int32_t> triangles;
        for (int y = 0; y + 1 < n; ++y)
            for (int x = 0; x + 1 < n; ++x)
            {
                // Cell (0, 0) has corners a = 0, b = 1, c = 101 and d = 100, giving triangles 0 1
                // 101 and 0 101 100, which share the diagonal a-c.
                const int a = y * n + x, b = a + 1, c = a + n + 1, d = a + n;
                triangles.insert(triangles.end(), { a, b, c, a, c, d });
            }
        return triangles;
    }

    void BM_BuildTriangleStripGrid(benchmark::State& state)
    {
        const std::vector<std::int32_t> triangles = Grid();
        const int count = int(triangles.size()) / 3;
        std::vector<std::uint32_t> strip;
        for (auto _ : state)
        {
            if (!BuildTriangleStrip(triangles.data(), int(triangles.size()), strip))
            {
                state.SkipWithError("stripification failed");
                return;
            }
            benchmark::DoNotOptimize(strip.data());
        }
        // The rate is triangles per second and kInvert turns it into time per triangle: 19602
        // triangles in 1.9602 ms come to 100 ns each.
        state.counters["ns_per_triangle"] = benchmark::Counter(double(count) * double(state.iterations()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["strip_length"] = double(strip.size());
    }
    BENCHMARK(BM_BuildTriangleStripGrid)->Unit(benchmark::kMillisecond);

    void BM_TriangleAdjacencyGrid(benchmark::State& state)
    {
        const std::vector<std::int32_t> triangles = Grid();
        const int count = int(triangles.size()) / 3;
        for (auto _ : state)
        {
            // Constructed inside the loop, so each pass starts from a new object, and its
            // construction and destruction are timed as well.
            TriangleAdjacency adjacency;
            benchmark::DoNotOptimize(adjacency.Init(triangles.data(), count));
        }
        state.counters["ns_per_triangle"] = benchmark::Counter(double(count) * double(state.iterations()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    BENCHMARK(BM_TriangleAdjacencyGrid)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
