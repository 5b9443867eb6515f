// Posarin core benchmarks.
//   LocalToGlobalXform     local-to-global of a 100-node pose (xform products).
//   LocalToGlobalMatrix    the same hierarchy walk as 4x4 matrix products (the engine's Matrix4x4f).
//   StreamedClip64         sampling 64 streamed curves, stepping 1/60 s (rewinding at the end).
//   DenseClip64            sampling the same 64 curves stored dense.
//   HumanConversion        the test human's muscle-space to world skeleton conversion.
//   HumanConversionIK      the conversion, IK (four goals and look-at) and twist distribution.
// The program prints the ratios, nanoseconds per curve and microseconds per human.

#include "Benchmarks/Core/MathBenchmarkReporter.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Posarin/HumanIK.h"
#include "Runtime/Posarin/HumanSkeleton.h"
#include "Tests/Runtime/Posarin/PosarinTestBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace posarin;
using namespace posarin_test;

namespace
{
const int kNodes = 100;
const UInt32 kCurves = 64;
// Four seconds at 30 keys per second, with both ends included, give 121 frames; 64 curves then
// make 7744 values per clip.
const float kClipLength = 4.f;
const float kKeyRate = 30.f;

// Holds one random pose in two forms, as xforms and as matrices, so that both local-to-global
// benchmarks walk the same tree with the same transforms. The global results are left for the
// benchmarks to fill.
struct Hierarchy
{
    ConstantBlock block;
    Skeleton* skeleton = nullptr;
    RecordingAllocator allocator;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;
    std::vector<SInt32> parents;
    std::vector<Matrix4x4f> localMatrices, globalMatrices;

    Hierarchy()
    {
        // The fixed seed gives each Hierarchy the same parents and pose, which keeps the two
        // timings comparable.
        std::mt19937 random(1);
        std::uniform_real_distribution<float> value(-1, 1);
        // Node i draws its parent from 0 to i - 1, so a parent always comes before its children;
        // node 1, for example, always hangs from node 0. The matrix walk relies on this order to
        // finish in a single pass. The root is marked with -1.
        for (int i = 0; i < kNodes; ++i)
            parents.push_back(i == 0 ? -1 : static_cast<SInt32>(random() % static_cast<unsigned>(i)));
        skeleton = BuildSkeleton(block, parents);
        local = CreateSkeletonPose(skeleton, allocator);
        global = CreateSkeletonPose(skeleton, allocator);
        localMatrices.resize(kNodes);
        globalMatrices.resize(kNodes);
        for (int i = 0; i < kNodes; ++i)
        {
            xform& x = local->m_X[i];
            x.t = float4(value(random), value(random), value(random), 0);
            // With w fixed at 1 the length before normalising is at least 1, so there is never a
            // division by something near zero. For example, (1, 1, 1, 1) has length 2 and becomes
            // 0.5 in each component.
            x.q = quatNormalize(float4(value(random), value(random), value(random), 1));
            // Only x is scaled, between 0.9 and 1.1, so the scale is generally not uniform.
            x.s = float4(1 + 0.1f * value(random), 1, 1, 1);
            localMatrices[i].SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w),
                Vector3f(x.s.x, x.s.y, x.s.z));
        }
    }
};

std::vector<StreamFrame> Frames()
{
    std::vector<StreamFrame> frames;
    const int count = static_cast<int>(kClipLength * kKeyRate);
    // The end is included: count is 120, and frame 120 falls at 4.0 s, the end of the clip.
    for (int f = 0; f <= count; ++f)
    {
        StreamFrame frame;
        frame.time = static_cast<float>(f) / kKeyRate;
        // Every curve gets a key on every frame. The last number of a key is the same sine that
        // the dense clip stores for that frame and curve.
        for (UInt32 c = 0; c < kCurves; ++c)
            frame.keys.push_back({static_cast<SInt32>(c), 0.01f * c, -0.02f, 0.5f, std::sin(0.1f * f + c)});
        frames.push_back(frame);
    }
    return frames;
}

struct Clips
{
    ConstantBlock block{8 << 20};
    Clip* streamed = nullptr;
    Clip* dense = nullptr;
    Clips()
    {
        streamed = BuildStreamedClip(block, kCurves, Frames());
        // The extra one matches the inclusive loop in Frames, so both clips have 121 frames.
        const int frames = static_cast<int>(kClipLength * kKeyRate) + 1;
        std::vector<float> samples;
        // Samples are laid out frame by frame, with the 64 curves side by side: curve 5 of frame 2
        // is at index 2 * 64 + 5 = 133.
        for (int f = 0; f < frames; ++f)
            for (UInt32 c = 0; c < kCurves; ++c)
                samples.push_back(std::sin(0.1f * f + c));
        dense = BuildDenseClip(block, frames, kCurves, kKeyRate, 0, samples);
    }
};

// Shared by both clip benchmarks, so the streamed and dense runs differ only in the clip passed
// in. Memory and output are created once and reused by every evaluation, which keeps their
// allocation out of the timing.
void SampleLoop(benchmark::State& state, const Clip* clip)
{
    RecordingAllocator allocator(1 << 20);
    ClipMemory* memory = CreateClipMemory(clip, allocator);
    ClipOutput* output = CreateClipOutput(clip, allocator);
    ClipInput input;
    for (auto _ : state)
    {
        input.m_Time += 1.f / 60.f;
        // Time passes the 4 s end after about 240 steps of 1/60 s and restarts at 0, so the loop
        // can run for any number of iterations, and the cost of the jump back is part of the
        // average.
        if (input.m_Time > kClipLength)
            input.m_Time = 0;
        EvaluateClip(clip, input, memory, output);
        benchmark::DoNotOptimize(output->m_Values->m_FloatValues[kCurves - 1]);
    }
    DestroyClipMemory(memory, allocator);
    DestroyClipOutput(output, allocator);
}

// The member initialisers depend on declaration order: the block must exist before the test human
// is built in it, and the human and the allocator before the three poses. Reordering the members
// would break that.
struct HumanRun
{
    ConstantBlock block;
    TestHuman test = BuildTestHuman(block);
    RecordingAllocator allocator;
    SkeletonPose* local = CreateSkeletonPose(test.skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(test.skeleton, allocator);
    SkeletonPose* scratch = CreateSkeletonPose(test.skeleton, allocator);
    HumanPose pose, world;
    HumanRun()
    {
        ZeroInitPose(pose);
        ZeroInitPose(world);
        // A fixed spread of muscle values between -0.4 and 0.4, the same in each run; muscle 0
        // gets exactly 0.
        for (int m = 0; m < kHumanMuscleCount; ++m)
            pose.m_DoFArray[m] = 0.4f * std::sin(static_cast<float>(m));
        const float4 goals[] = {float4(-0.15f, 0.1f, 0.1f, 0), float4(0.15f, 0.1f, -0.1f, 0), float4(-0.5f, 1.2f, 0.3f, 0),
            float4(0.5f, 1.1f, 0.2f, 0)};
        // Goal positions and rotations go into the input pose, while the weights go into the world
        // pose that is handed to the IK solver. The rotation angles about the Y axis are 0, 20, 40
        // and 60.
        for (int g = 0; g < kHumanGoalCount; ++g)
        {
            pose.m_GoalArray[g].m_X.t = goals[g];
            pose.m_GoalArray[g].m_X.q = AxisAngle(0, 1, 0, 20.f * g);
            world.m_GoalArray[g].m_WeightT = 1;
            world.m_GoalArray[g].m_WeightR = 1;
        }
        world.m_LookAtPosition = float4(1, 1.6f, 2, 0);
        world.m_LookAtWeight = float4(0.5f, 0.5f, 0.8f, 1);
    }
};
}

static void BM_LocalToGlobalXform(benchmark::State& state)
{
    Hierarchy h;
    for (auto _ : state)
    {
        SkeletonPoseComputeGlobal(h.skeleton, h.local, h.global);
        benchmark::DoNotOptimize(h.global->m_X[kNodes - 1].t.x);
    }
}
BENCHMARK(BM_LocalToGlobalXform);

static void BM_LocalToGlobalMatrix(benchmark::State& state)
{
    Hierarchy h;
    for (auto _ : state)
    {
        // The root has no parent, so its global matrix is its local one. It is set apart because
        // parents[0] is -1 and cannot be used as an index.
        h.globalMatrices[0] = h.localMatrices[0];
        // Each parent index is lower than i, so the parent's global matrix has already been
        // computed in this pass.
        for (int i = 1; i < kNodes; ++i)
            MultiplyMatrices4x4(&h.globalMatrices[h.parents[i]], &h.localMatrices[i], &h.globalMatrices[i]);
        benchmark::DoNotOptimize(h.globalMatrices[kNodes - 1].Get(0, 3));
    }
}
BENCHMARK(BM_LocalToGlobalMatrix);

static void BM_StreamedClip64(benchmark::State& state)
{
    // Both clips are built here although only one is sampled; this happens before the timed loop.
    Clips clips;
    SampleLoop(state, clips.streamed);
}
BENCHMARK(BM_StreamedClip64);

static void BM_DenseClip64(benchmark::State& state)
{
    Clips clips;
    SampleLoop(state, clips.dense);
}
BENCHMARK(BM_DenseClip64);

static void BM_HumanConversion(benchmark::State& state)
{
    HumanRun run;
    for (auto _ : state)
    {
        HumanPoseToWorldSkeleton(run.test.human, run.pose, nullptr, xform(), run.world, run.local, run.global);
        benchmark::DoNotOptimize(run.global->m_X[20].t.x);
    }
}
BENCHMARK(BM_HumanConversion);

static void BM_HumanConversionIK(benchmark::State& state)
{
    HumanRun run;
    for (auto _ : state)
    {
        // The conversion is repeated on every pass so that IK and twist start from a freshly
        // converted pose and not from the previous pass's result. Its time is therefore included,
        // and main reports the ratio against the conversion alone.
        HumanPoseToWorldSkeleton(run.test.human, run.pose, nullptr, xform(), run.world, run.local, run.global);
        HumanSolveIK(run.test.human, run.world, run.local, run.global, run.scratch);
        HumanTwistSolve(run.test.human, run.local, run.scratch);
        benchmark::DoNotOptimize(run.local->m_X[20].q.x);
    }
}
BENCHMARK(BM_HumanConversionIK);

int main(int argc, char** argv)
{
    RecordingReporter reporter;
    if (!RunBenchmarks(argc, argv, reporter))
        return 1;
    double xformTime = 0, matrixTime = 0, streamed = 0, dense = 0, conversion = 0, full = 0;
    // A line is printed only if both of its benchmarks have a recorded time, so a run that leaves
    // one out skips the comparison. The test on the divisor comes last and guards the ratio.
    if (reporter.Seconds("BM_LocalToGlobalXform", xformTime) && reporter.Seconds("BM_LocalToGlobalMatrix", matrixTime) &&
        matrixTime > 0)
        std::printf("100-node local to global: xform %.0f ns, 4x4 matrices %.0f ns, ratio %.2f\n", xformTime * 1e9,
            matrixTime * 1e9, xformTime / matrixTime);
    // Each pass samples all 64 curves, so its time is divided by 64: a pass of 640 ns prints as
    // 10.00 ns/curve.
    if (reporter.Seconds("BM_StreamedClip64", streamed) && reporter.Seconds("BM_DenseClip64", dense) && dense > 0)
        std::printf("64 curves at 1/60 s: streamed %.2f ns/curve, dense %.2f ns/curve, ratio %.2f\n",
            streamed * 1e9 / kCurves, dense * 1e9 / kCurves, streamed / dense);
    if (reporter.Seconds("BM_HumanConversion", conversion) && reporter.Seconds("BM_HumanConversionIK", full) && conversion > 0)
        std::printf("test human: conversion %.2f us, with IK, look-at and twist %.2f us, ratio %.2f\n", conversion * 1e6,
            full * 1e6, full / conversion);
    return 0;
}
