// 64 Animators on the 20-node generic rig through the frame passes, with processors - 1 workers
// and with none, against the evaluation steps of the same objects run alone by the tests' host
// (the ratio is the cost of the building checks, root motion, write-back and notifications the
// Animator adds around them); and building one Animator (bind, create, pack) for the same rig.
// The program prints the figures after the benchmark runs.

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/Animator/AnimatorTestScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

using namespace animator_test;

namespace
{
const int kAnimatorCount = 64;
const float kDeltaTime = 1.0f / 60.0f;

// Shared by every benchmark and by main. It holds each Animator next to a test host for the same
// rig, so both sides of the comparison do their work on equal input.
struct Scene
{
    posarin_test::GenericRig rig{20, true};
    RigAssets assets;
    // A deque leaves its existing elements in place when emplace_back adds another, so addresses
    // of earlier objects stay valid while the scene grows.
    std::deque<RigObject> objects;
    std::vector<Animator*> animators;
    std::vector<std::unique_ptr<posarin_test::TestHost>> hostStorage;
    // Raw pointers into hostStorage, which owns the hosts, in the form RunFrame takes.
    std::vector<posarin_test::TestHost*> hosts;
    std::unique_ptr<JobScheduler> scheduler;
    TimeManager* time = nullptr;

    Scene()
    {
        // The classes are started before the first object is made, and the time manager is in the
        // context before any Animator is added.
        StartAnimatorTestClasses();
        time = NewObjectWithLabel<TimeManager>(kMemAnimation);
        AllocateAndRegisterInstanceID(time);
        time->ResetTime();
        SetManagerInContext(ManagerContext::kTimeManager, time);
        assets.Make(rig);
        for (int i = 0; i < kAnimatorCount; ++i)
        {
            objects.emplace_back();
            objects.back().Make(*rig.avatar->m_AvatarSkeleton.Get(), "Bench");
            animators.push_back(objects.back().AddAnimator(assets));
            hostStorage.push_back(rig.Host());
            // A host or Animator that failed to build would make the timings meaningless, so the
            // program stops here instead.
            if (!hostStorage.back()->Create() || !animators.back()->IsBuilt())
                std::abort();
            hosts.push_back(hostStorage.back().get());
        }
        const int processors = int(std::thread::hardware_concurrency());
        // One processor is left for the calling thread: 8 processors give 7 workers.
        // hardware_concurrency may return 0 when the count is unknown, and then one worker is
        // used.
        scheduler.reset(new JobScheduler(processors > 1 ? processors - 1 : 1, 8));
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// One frame is two passes over the same Animators, with the last two flags swapped between the
// calls. A null scheduler runs the frame without workers.
void AnimatorFrame(JobScheduler* scheduler)
{
    Scene& scene = GetScene();
    UpdateAnimatorsWithScheduler(scheduler, scene.animators.data(), kAnimatorCount, kDeltaTime, true, false);
    UpdateAnimatorsWithScheduler(scheduler, scene.animators.data(), kAnimatorCount, kDeltaTime, false, true);
}

void HostFrame(JobScheduler* scheduler)
{
    posarin_test::RunFrame(scheduler, GetScene().hosts, kDeltaTime);
}

// Animator 0 was already built by the scene, so this times building it again, and later frames run
// on the rebuilt one.
void BuildOne()
{
    GetScene().animators[0]->CreateObject();
}

void BM_AnimatorPassesWorkers(benchmark::State& state)
{
    for (auto _ : state)
        AnimatorFrame(GetScene().scheduler.get());
}
BENCHMARK(BM_AnimatorPassesWorkers);

void BM_AnimatorPassesNoWorkers(benchmark::State& state)
{
    for (auto _ : state)
        AnimatorFrame(nullptr);
}
BENCHMARK(BM_AnimatorPassesNoWorkers);

void BM_HostEvaluationNoWorkers(benchmark::State& state)
{
    for (auto _ : state)
        HostFrame(nullptr);
}
BENCHMARK(BM_HostEvaluationNoWorkers);

void BM_BuildOneAnimator(benchmark::State& state)
{
    for (auto _ : state)
        BuildOne();
}
BENCHMARK(BM_BuildOneAnimator);
} // namespace

int main(int argc, char** argv)
{
    // Builds the scene up front, so that its setup is not timed as part of whichever benchmark
    // runs first.
    GetScene();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Scene& scene = GetScene();
    const int frames = 20;
    // Each measurement runs 20 frames and the result is divided by 20, which leaves nanoseconds
    // per frame.
    const double workers = BestNanoseconds([&] { for (int i = 0; i < frames; ++i) AnimatorFrame(scene.scheduler.get()); }, 5) / frames;
    const double serial = BestNanoseconds([&] { for (int i = 0; i < frames; ++i) AnimatorFrame(nullptr); }, 5) / frames;
    const double hostSerial = BestNanoseconds([&] { for (int i = 0; i < frames; ++i) HostFrame(nullptr); }, 5) / frames;
    const double hostWorkers =
        BestNanoseconds([&] { for (int i = 0; i < frames; ++i) HostFrame(scene.scheduler.get()); }, 5) / frames;
    const double build = BestNanoseconds([&] { for (int i = 0; i < 50; ++i) BuildOne(); }, 5) / 50;
    // The speed-up is serial time over worker time: 3000 us against 1000 us prints 3.00x. A zero
    // divisor prints 0 instead.
    std::printf("%d Animators, 20-node generic rig: %.1f us per frame with %d workers, %.1f us with none "
                "(speed-up %.2fx)\n",
        kAnimatorCount, workers / 1000.0, scene.scheduler->GetWorkerCount(), serial / 1000.0,
        workers > 0 ? serial / workers : 0.0);
    std::printf("the host's evaluation alone: %.1f us with none (Animator / host %.2fx), %.1f us with workers "
                "(%.2fx)\n",
        hostSerial / 1000.0, hostSerial > 0 ? serial / hostSerial : 0.0, hostWorkers / 1000.0,
        hostWorkers > 0 ? workers / hostWorkers : 0.0);
    std::printf("building one Animator (bind, create, pack): %.1f us\n", build / 1000.0);
    // The scene is a static that lives until after main returns. Resetting the scheduler here ends
    // it while the Animators and hosts still exist.
    scene.scheduler.reset();
    return 0;
}
