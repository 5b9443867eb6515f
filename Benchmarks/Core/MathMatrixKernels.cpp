// 4x4 matrix product kernels: the vector form against the scalar form of the same contract.
// Prints the scalar/vector time ratio of the single product and of the array products.

#include <cstdio>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Core/MathBenchmarkReporter.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MatrixKernels.h"

namespace
{
const int kMatrixCount = 256;   // 3 x 16 KB: stays in the first-level cache

// Operands shared by the kernels under test. Results go to `out` and are never read back as input,
// so values do not grow from one iteration to the next.
struct MatrixSet
{
    std::vector<Matrix4x4f> a, b, out;
    Matrix4x4f base;

    MatrixSet() : a(kMatrixCount), b(kMatrixCount), out(kMatrixCount)
    {
        // The fixed seed gives the same operands in every run, which keeps vector and scalar
        // timings comparable.
        std::mt19937 engine(7);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        for (int i = 0; i < kMatrixCount; ++i)
            for (int e = 0; e < 16; ++e)
            {
                a[i].m_Data[e] = value(engine);
                b[i].m_Data[e] = value(engine);
            }
        for (float& e : base.m_Data)
            e = value(engine);
    }
};

MatrixSet& Matrices()
{
    // Built on the first call, which each benchmark makes before its timed loop.
    static MatrixSet set;
    return set;
}

// The kernel is a template argument, so the call target is known at compile time and both forms
// run through an identical loop.
template<void (*Product)(const Matrix4x4f*, const Matrix4x4f*, Matrix4x4f*)>
void BM_Product(benchmark::State& state)
{
    MatrixSet& m = Matrices();
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrixCount; ++i)
            Product(&m.a[i], &m.b[i], &m.out[i]);
        // Treats memory as read here, so the stores to `out` cannot be optimised away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

// One call handles all 256 products, whereas BM_Product makes 256 calls; the difference shows the
// cost of calling per matrix.
template<void (*Array)(const Matrix4x4f*, const Matrix4x4f*, Matrix4x4f*, int)>
void BM_Array(benchmark::State& state)
{
    MatrixSet& m = Matrices();
    for (auto _ : state)
    {
        Array(m.a.data(), m.b.data(), m.out.data(), kMatrixCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

// Like BM_Array, with the same `base` matrix passed for the whole array.
template<void (*WithBase)(const Matrix4x4f*, const Matrix4x4f*, const Matrix4x4f*, Matrix4x4f*, int)>
void BM_ArrayWithBase(benchmark::State& state)
{
    MatrixSet& m = Matrices();
    for (auto _ : state)
    {
        WithBase(&m.base, m.a.data(), m.b.data(), m.out.data(), kMatrixCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

// The names are lookup keys: main joins a kernel name with "/vector" or "/scalar", so a change
// here must be made there too.
BENCHMARK(BM_Product<MultiplyMatrices4x4>)->Name("MultiplyMatrices4x4/vector");
BENCHMARK(BM_Product<MultiplyMatrices4x4Scalar>)->Name("MultiplyMatrices4x4/scalar");
BENCHMARK(BM_Array<MultiplyMatrixArray4x4>)->Name("MultiplyMatrixArray4x4/vector");
BENCHMARK(BM_Array<MultiplyMatrixArray4x4Scalar>)->Name("MultiplyMatrixArray4x4/scalar");
BENCHMARK(BM_ArrayWithBase<MultiplyMatrixArrayWithBase4x4>)->Name("MultiplyMatrixArrayWithBase4x4/vector");
BENCHMARK(BM_ArrayWithBase<MultiplyMatrixArrayWithBase4x4Scalar>)->Name("MultiplyMatrixArrayWithBase4x4/scalar");
} // namespace

int main(int argc, char** argv)
{
    RecordingReporter reporter;
    if (!RunBenchmarks(argc, argv, reporter))
        return 1;

    std::printf("\n4x4 product kernels, %d products per iteration:\n", kMatrixCount);
    for (const char* kernel : {"MultiplyMatrices4x4", "MultiplyMatrixArray4x4", "MultiplyMatrixArrayWithBase4x4"})
    {
        double vectorSeconds, scalarSeconds;
        // A kernel is left out when either form has no recorded time, for example when a
        // command-line filter excluded it. This also keeps the two variables from being read
        // unset.
        if (!reporter.Seconds(std::string(kernel) + "/vector", vectorSeconds) ||
            !reporter.Seconds(std::string(kernel) + "/scalar", scalarSeconds))
            continue;
        // Recorded times cover one iteration of 256 products. With 512 ns vector and 1536 ns
        // scalar, the line shows 2.00 ns, 6.00 ns and 3.00x. A ratio under 2 adds a note to the
        // line but does not change the exit code.
        const double ratio = scalarSeconds / vectorSeconds;
        std::printf("  %-32s vector %6.2f ns, scalar %6.2f ns per product: vector %.2fx faster%s\n", kernel,
                    vectorSeconds * 1e9 / kMatrixCount, scalarSeconds * 1e9 / kMatrixCount, ratio,
                    ratio >= 2.0 ? "" : "  (below the 2x target)");
    }
    return 0;
}
