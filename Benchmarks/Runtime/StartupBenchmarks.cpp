// Player start-up and level loading on a written data folder.
//
// StartupToFirstFrame: runtime initialisation, engine start-up without and with graphics, the
// first level ("mainData", 10 000 objects: 5 000 game objects with a Transform each) and the
// first frame. Start-up happens once per process, so it is measured in one iteration. Counters:
// the phases in milliseconds (the engine's start with the part of it spent waiting for the loading
// thread's set-up, which the start finishes before the first level is queued); the first level's
// time per object read (a small level's fixed costs show against a large one's); the first level
// split into its measured parts: waiting (the
// loading thread's delay before it starts reading, the handover of the read to the main thread
// and the finish after the main-thread part: the times when neither thread works on the load),
// the loading thread's read (wall and CPU time), integrating and waking the objects; how long the
// main thread was blocked in the loading waits (most of it while the thread reads); the loading
// waits that ran out of time instead of being woken; and the level's time against a whole-file
// load of 10 000 plain objects through the persistent manager in the same process (the
// serialized-file benchmark's measure).
//
// LevelLoadFrames: a replacing load of level 1 (another 10 000 objects) on the preload thread
// while frames run. Counters: the largest main-thread frame, the frame that activates the level
// (its objects are integrated and woken in that frame), the largest of the other frames, and
// the per-step integration budget they are held to.
//
// IdleThread: with the loading thread idle, a synchronous load of the first level again (how soon
// the thread starts reading) and a stop of the idle thread.
//
// ORVEL_BENCH_LEVEL_GAME_OBJECTS=N in the environment gives each level N game objects (each with
// a Transform) in place of 5 000: the small level's load hand-over is measured with 500.
//
// With ORVEL_BENCH_TIMED_WAITS=1 in the environment every loading wake-up is dropped, so each
// loading wait runs to its interval as a timed poll would: the same counters then show what the
// waits cost without their wake-ups.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/iOS/PlatformServicesIPhone.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Misc/Lifecycle/TestDataFolder.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    const int kGameObjectsPerLevel = 5000;   // each with a Transform: 10 000 objects

    TemporaryFolder* gFolder = nullptr;
    bool gFolderWritten = false;
    bool gStarted = false;

    double MillisecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    double ThreadCpuMilliseconds()
    {
        timespec now{};
        if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
            return 0.0;
        return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) * 1e-6;
    }

    void QuietConsole(int, const char*, va_list) {}

    const int kPlainObjectCount = 10000;
    const char* const kPlainFile = "plain.assets";

    // The serialized-file benchmark's measure in this process: a file of 10 000 small objects
    // (named preload lists, empty) written, then every object loaded through the persistent manager.
    // Milliseconds, or a negative value when the file could not be written or read; cpuMs gets
    // the main thread's CPU time in the load.
    double WholeFileLoadOfPlainObjectsMs(double& cpuMs)
    {
        cpuMs = 0.0;
        {
            SerializedFileWriter writer(kPlainFile);
            std::vector<Object*> made;
            for (int i = 0; i < kPlainObjectCount; ++i)
            {
                Object* asset = Object::Produce(ClassID(PreloadData), 0, kMemBaseObject, kCreateObjectDefault);
                if (asset == nullptr)
                    return -1.0;
                asset->SetName(("object" + std::to_string(i)).c_str());
                writer.AddObject(*asset, i + 1);
                made.push_back(asset);
            }
            const bool written = writer.WriteToFile(kPlainFile);
            for (Object* object : made)
                DestroySingleObject(object);
            if (!written)
                return -1.0;
        }
        PersistentManager& manager = GetPersistentManager();
        const double cpuStart = ThreadCpuMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        int loaded = 0;
        for (int i = 1; i <= kPlainObjectCount; ++i)
            loaded += PPtrDereference(manager.GetInstanceIDFromPathAndLocalID(kPlainFile, i)) != nullptr;
        const double ms = MillisecondsSince(start);
        cpuMs = ThreadCpuMilliseconds() - cpuStart;
        for (int i = 1; i <= kPlainObjectCount; ++i)
            if (Object* object = Object::IDToPointer(manager.GetInstanceIDFromPathAndLocalID(kPlainFile, i)))
                DestroySingleObject(object);
        return loaded == kPlainObjectCount ? ms : -1.0;
    }

    void BM_StartupToFirstFrame(benchmark::State& state)
    {
        if (!gFolderWritten)
        {
            state.SkipWithError("the data folder could not be written");
            return;
        }
        for (auto _ : state)
        {
            if (gStarted)
            {
                state.SkipWithError("start-up runs once per process");
                return;
            }
            // The engine's folders and preferences are the platform's, as the shell installs them.
            InstallIPhonePlatformServices();
            const auto start = std::chrono::steady_clock::now();
            PlayerRuntimeInitialize();
            if (!PlayerInitEngineNoGraphics(gFolder->Path(), gFolder->Path()) || !PlayerInitEngineGraphics())
            {
                state.SkipWithError("start-up failed");
                return;
            }
            const double engineMs = MillisecondsSince(start);
            WakeupEvent& wakeup = GetLoadingWakeup();
            const std::uint64_t timedOutBefore = wakeup.GetTimedOutWaitCount();
            const double waitedBefore = GetPreloadManager().GetMainThreadWaitSeconds();
            const auto levelStart = std::chrono::steady_clock::now();
            PlayerLoadFirstLevel();
            const double levelMs = MillisecondsSince(levelStart);
            const double waitMs = (GetPreloadManager().GetMainThreadWaitSeconds() - waitedBefore) * 1000.0;
            const std::uint64_t timedOut = wakeup.GetTimedOutWaitCount() - timedOutBefore;
            const LevelIntegrationTiming integration = GetLastLevelIntegrationTiming();
            const PreloadLevelTiming loading = GetLastPreloadLevelTiming();
            const auto frameStart = std::chrono::steady_clock::now();
            PlayerLoop();
            const double frameMs = MillisecondsSince(frameStart);
            const double totalMs = MillisecondsSince(start);
            gStarted = true;

            const double integrateMs = integration.integrateSeconds * 1000.0;
            const double readMs = loading.readSeconds * 1000.0;
            double plainCpuMs = 0.0;
            const double plainMs = WholeFileLoadOfPlainObjectsMs(plainCpuMs);
            state.SetIterationTime(totalMs / 1000.0);
            state.counters["startup_ms"] = totalMs;
            state.counters["engine_init_ms"] = engineMs;
            // Part of the engine's start: the wait for what was left of the loading thread's set-up.
            state.counters["engine_loading_thread_wait_ms"] = GetPlayerStartTiming().loadingThreadWaitSeconds * 1000.0;
            state.counters["first_level_ms"] = levelMs;
            const double waitingMs = loading.WaitingSeconds() * 1000.0;
            state.counters["level_main_blocked_ms"] = waitMs;
            state.counters["level_wait_ms"] = waitingMs;
            state.counters["level_start_delay_ms"] = loading.startDelaySeconds * 1000.0;
            state.counters["level_read_ms"] = readMs;
            state.counters["level_read_cpu_ms"] = loading.readCpuSeconds * 1000.0;
            state.counters["level_handover_ms"] = loading.handoverSeconds * 1000.0;
            state.counters["level_finish_ms"] = loading.finishSeconds * 1000.0;
            state.counters["level_integrate_ms"] = integrateMs;
            state.counters["level_awake_ms"] = integration.awakeSeconds * 1000.0;
            state.counters["level_wait_share"] = waitingMs / levelMs;
            state.counters["level_timed_out_waits"] = double(timedOut);
            state.counters["plain_file_load_ms"] = plainMs;
            state.counters["plain_file_load_cpu_ms"] = plainCpuMs;
            state.counters["level_vs_plain_file"] = plainMs > 0 ? levelMs / plainMs : 0.0;
            state.counters["first_frame_ms"] = frameMs;
            state.counters["objects"] = integration.objectCount;
            // The small level's fixed costs show against a large level's in this figure.
            state.counters["first_level_us_per_object"] =
                integration.objectCount > 0 ? levelMs * 1000.0 / double(integration.objectCount) : 0.0;
        }
    }
    BENCHMARK(BM_StartupToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

    void BM_LevelLoadFrames(benchmark::State& state)
    {
        if (!gStarted)
        {
            state.SkipWithError("needs the started player");
            return;
        }
        for (auto _ : state)
        {
            PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(LifecycleTest::LevelFileName(1),
                LifecycleTest::SharedAssetsFileName(1), 1, PreloadLevelOperation::kLoadLevel, false);
            const double budgetMs = PreloadManager::GetIntegrationBudget(GetPreloadManager().GetThreadPriority()) * 1000.0;
            double largest = 0.0, activation = 0.0, largestOther = 0.0, total = 0.0;
            int frames = 0, overBudget = 0, largestOtherFrame = -1;
            while (!operation->IsDone() && frames < 1000000)
            {
                const auto start = std::chrono::steady_clock::now();
                PlayerLoop();
                const double ms = MillisecondsSince(start);
                ++frames;
                total += ms;
                largest = std::max(largest, ms);
                if (operation->IsDone())
                    activation = ms;
                else
                {
                    if (ms > largestOther)
                    {
                        largestOther = ms;
                        largestOtherFrame = frames;
                    }
                    overBudget += ms > budgetMs ? 1 : 0;
                }
            }
            const bool done = operation->IsDone();
            operation->Release();
            if (!done)
            {
                state.SkipWithError("the level did not finish loading");
                return;
            }
            state.SetIterationTime(total / 1000.0);
            state.counters["frames"] = frames;
            state.counters["largest_frame_ms"] = largest;
            state.counters["activation_frame_ms"] = activation;
            state.counters["largest_other_frame_ms"] = largestOther;
            state.counters["largest_other_frame_index"] = largestOtherFrame;
            state.counters["other_frames_over_budget"] = overBudget;
            state.counters["budget_ms"] = budgetMs;
            state.counters["objects"] = GetLastLevelIntegrationTiming().objectCount;
        }
    }
    BENCHMARK(BM_LevelLoadFrames)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

    void BM_IdleThread(benchmark::State& state)
    {
        if (!gStarted)
        {
            state.SkipWithError("needs the started player");
            return;
        }
        for (auto _ : state)
        {
            PreloadManager& manager = GetPreloadManager();
            // Let the thread finish what it did and fall idle.
            manager.WaitForAllAsyncOperationsToComplete();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const auto start = std::chrono::steady_clock::now();
            PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(LifecycleTest::LevelFileName(0),
                LifecycleTest::SharedAssetsFileName(0), 0, PreloadLevelOperation::kLoadLevel, true);
            manager.UpdatePreloading();
            const double levelMs = MillisecondsSince(start);
            const bool done = operation->IsDone();
            operation->Release();
            if (!done)
            {
                state.SkipWithError("the level did not finish loading");
                return;
            }
            const double startDelayMs = GetLastPreloadLevelTiming().startDelaySeconds * 1000.0;
            const double readMs = GetLastPreloadLevelTiming().readSeconds * 1000.0;
            const double readCpuMs = GetLastPreloadLevelTiming().readCpuSeconds * 1000.0;

            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const auto stopStart = std::chrono::steady_clock::now();
            manager.Stop();
            const double stopMs = MillisecondsSince(stopStart);
            state.SetIterationTime((levelMs + stopMs) / 1000.0);
            state.counters["sync_level_ms"] = levelMs;
            state.counters["sync_start_delay_ms"] = startDelayMs;
            state.counters["sync_read_ms"] = readMs;
            state.counters["sync_read_cpu_ms"] = readCpuMs;
            state.counters["idle_stop_ms"] = stopMs;
        }
    }
    BENCHMARK(BM_IdleThread)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    // The folder is written by a child process before this process starts any thread.
    TemporaryFolder folder;
    gFolder = &folder;
    LifecycleTest::TestDataFolderOptions options;
    const char* levelGameObjects = std::getenv("ORVEL_BENCH_LEVEL_GAME_OBJECTS");
    options.objectsPerLevel = levelGameObjects != nullptr && std::atoi(levelGameObjects) > 0 ? std::atoi(levelGameObjects)
                                                                                           : kGameObjectsPerLevel;
    options.groupSize = 10;
    options.levelNames = { "Levels/Start.level", "Levels/Market.level" };
    gFolderWritten = LifecycleTest::WriteTestDataFolderInChildProcess(folder.Path(), options);

    SetConsoleCallback(&QuietConsole);
    const char* timedWaits = std::getenv("ORVEL_BENCH_TIMED_WAITS");
    if (timedWaits != nullptr && std::string(timedWaits) == "1")
        GetLoadingWakeup().SetDropSignalsForTesting(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gStarted)
    {
        PlayerCleanup(true, true);
        PlayerRuntimeCleanup();
    }
    return 0;
}
