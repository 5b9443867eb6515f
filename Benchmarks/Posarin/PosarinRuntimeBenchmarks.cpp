// Posarin runtime benchmarks, through the tests' host.
//   HumanFrame       update and write pass of the test human (base layer with a 2D blend tree of
//                    five clips, an upper-body override layer, an additive layer, feet IK).
//   HumanDirect      the same clips sampled and blended directly with the core's operations, with
//                    the same muscle-to-skeleton conversion, IK and twist.
//   Humans64Jobs     64 such objects on a job scheduler of processors - 1 workers.
//   Humans64Serial   the same 64 objects evaluated one after another.
//   Generic100       a 100-node generic rig playing one clip on one layer.
// The program prints microseconds per object, the runtime's ratio to the direct path and the
// speed-up of the jobs.

#include "Benchmarks/Core/MathBenchmarkReporter.h"
#include "Runtime/Posarin/HumanIK.h"
#include "Runtime/Posarin/HumanSkeleton.h"
#include "Tests/Runtime/Posarin/PosarinRigs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <thread>

using namespace posarin;
using namespace posarin_test;

namespace
{
const float kStep = 1.f / 60;

HumanRig& Human()
{
    static HumanRig rig;
    return rig;
}

void BM_HumanFrame(benchmark::State& state)
{
    std::unique_ptr<TestHost> host = Human().Host();
    if (!host->Create())
    {
        state.SkipWithError("binding failed");
        return;
    }
    host->input->m_StabilizeFeet = true;
    for (auto _ : state)
        host->Frame(kStep);
    benchmark::DoNotOptimize(host->workspace->m_SkeletonPose->m_X[3]);
}
BENCHMARK(BM_HumanFrame);

// The clips of the human rig sampled, turned into poses, blended by the same weights, and the
// result placed, solved and twisted: what the runtime does, without its records and steps.
void BM_HumanDirect(benchmark::State& state)
{
    HumanRig& rig = Human();
    RecordingAllocator allocator(1 << 24);
    struct Played
    {
        const ClipMuscleConstant* clip;
        ClipMuscleOutput* output;
        ClipMuscleMemory* memory;
    };
    std::vector<Played> played;
    for (const std::vector<HostClip>& layer : rig.clips)
        for (const HostClip& leaf : layer)
            played.push_back({leaf.clip, CreateClipMuscleOutput(leaf.clip, allocator), CreateClipMuscleMemory(leaf.clip, 0, nullptr, allocator)});
    SkeletonPose* local = CreateSkeletonPose(rig.test.skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(rig.test.skeleton, allocator);
    SkeletonPose* scratch = CreateSkeletonPose(rig.test.skeleton, allocator);
    const float weights[5] = {0.4f, 0.3f, 0, 0.3f, 0};
    const HumanPoseMask upper = UpperBodyMask();
    HumanPose blended, goals;
    ZeroInitPose(blended);
    ZeroInitPose(goals);
    float time = 0;
    for (auto _ : state)
    {
        time += kStep;
        for (Played& p : played)
        {
            ClipInput input;
            input.m_Time = time - std::floor(time);
            EvaluateClip(p.clip->m_Clip.Get(), input, p.memory->m_Memory, p.output->m_ClipOutput);
            ClipGetHumanPose(*p.clip, *p.output);
        }
        const HumanPose* poses[5];
        for (int k = 0; k < 5; ++k)
            poses[k] = &played[k].output->m_Pose;
        HumanPoseBlend(blended, poses, weights, 5);
        HumanPoseBlendMasked(blended, played[5].output->m_Pose, 0.8f, upper);
        HumanPoseAddMasked(blended, played[6].output->m_Pose, 0.5f, upper);
        HumanPoseToWorldSkeleton(rig.test.human, blended, nullptr, xform(), goals, local, global);
        for (HumanGoal& goal : goals.m_GoalArray)
            goal.m_WeightT = goal.m_WeightR = 0;
        goals.m_GoalArray[0].m_WeightT = goals.m_GoalArray[1].m_WeightT = 1;
        HumanSolveIK(rig.test.human, goals, local, global, scratch);
        HumanTwistSolve(rig.test.human, local, scratch);
        benchmark::DoNotOptimize(local->m_X[3]);
    }
    for (Played& p : played)
    {
        DestroyClipMuscleMemory(p.memory, allocator);
        DestroyClipMuscleOutput(p.output, allocator);
    }
    DestroySkeletonPose(local, allocator);
    DestroySkeletonPose(global, allocator);
    DestroySkeletonPose(scratch, allocator);
}
BENCHMARK(BM_HumanDirect);

void RunHumans(benchmark::State& state, bool jobs)
{
    std::vector<std::unique_ptr<TestHost>> hosts;
    std::vector<TestHost*> list;
    for (int i = 0; i < 64; ++i)
    {
        hosts.push_back(Human().Host());
        if (!hosts.back()->Create())
        {
            state.SkipWithError("binding failed");
            return;
        }
        hosts.back()->input->m_StabilizeFeet = true;
        list.push_back(hosts.back().get());
    }
    const int workers = JobScheduler::WorkerCountForProcessors(static_cast<int>(std::thread::hardware_concurrency()));
    JobScheduler scheduler(workers, 4);
    for (auto _ : state)
        RunFrame(jobs ? &scheduler : nullptr, list, kStep);
    state.counters["workers"] = workers;
}
void BM_Humans64Jobs(benchmark::State& state) { RunHumans(state, true); }
void BM_Humans64Serial(benchmark::State& state) { RunHumans(state, false); }
BENCHMARK(BM_Humans64Jobs)->UseRealTime();
BENCHMARK(BM_Humans64Serial)->UseRealTime();

void BM_Generic100(benchmark::State& state)
{
    static GenericRig rig(100, false);
    std::unique_ptr<TestHost> host = rig.Host();
    if (!host->Create())
    {
        state.SkipWithError("binding failed");
        return;
    }
    for (auto _ : state)
        host->Frame(kStep);
    benchmark::DoNotOptimize(host->workspace->m_SkeletonPose->m_X[50]);
}
BENCHMARK(BM_Generic100);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double frame = 0, direct = 0, jobs = 0, serial = 0, generic = 0;
    if (reporter.Seconds("BM_HumanFrame", frame) && reporter.Seconds("BM_HumanDirect", direct))
        std::printf("test human, update and write: %.2f us per object; direct sampling and blending %.2f us; ratio %.2f\n",
            frame * 1e6, direct * 1e6, frame / direct);
    if (reporter.Seconds("BM_Humans64Jobs/real_time", jobs) && reporter.Seconds("BM_Humans64Serial/real_time", serial))
        std::printf("64 humans: jobs %.1f us, serial %.1f us per frame; speed-up %.2f with %d workers\n", jobs * 1e6,
            serial * 1e6, serial / jobs,
            JobScheduler::WorkerCountForProcessors(static_cast<int>(std::thread::hardware_concurrency())));
    if (reporter.Seconds("BM_Generic100", generic))
        std::printf("100-node generic rig, one layer: %.2f us per object\n", generic * 1e6);
    benchmark::Shutdown();
    return 0;
}
