// Player start-up and level loading on a written data folder.
//
// StartupToFirstFrame: runtime initialisation, engine start-up without and with graphics, the
// first level ("mainData", 10 000 objects: 5 000 game objects with a Transform each) and the
// first frame. Start-up happens once per process, so it is measured in one iteration. Counters:
// the phases in milliseconds, and the shares of the whole spent reading the level (the preload
// thread's part, which the main thread waits for) and integrating and waking its objects on the
// main thread.
//
// LevelLoadFrames: a replacing load of level 1 (another 10 000 objects) on the preload thread
// while frames run. Counters: the largest main-thread frame, the frame that activates the level
// (its objects are integrated and woken in that frame), the largest of the other frames, and
// the per-step integration budget they are held to.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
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

    void QuietConsole(int, const char*, va_list) {}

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
            const auto start = std::chrono::steady_clock::now();
            PlayerRuntimeInitialize();
            if (!PlayerInitEngineNoGraphics(gFolder->Path(), gFolder->Path()) || !PlayerInitEngineGraphics())
            {
                state.SkipWithError("start-up failed");
                return;
            }
            const double engineMs = MillisecondsSince(start);
            const auto levelStart = std::chrono::steady_clock::now();
            PlayerLoadFirstLevel();
            const double levelMs = MillisecondsSince(levelStart);
            const LevelIntegrationTiming integration = GetLastLevelIntegrationTiming();
            const auto frameStart = std::chrono::steady_clock::now();
            PlayerLoop();
            const double frameMs = MillisecondsSince(frameStart);
            const double totalMs = MillisecondsSince(start);
            gStarted = true;

            const double integrateMs = integration.integrateSeconds * 1000.0;
            const double readMs = std::max(0.0, levelMs - integrateMs);
            state.SetIterationTime(totalMs / 1000.0);
            state.counters["startup_ms"] = totalMs;
            state.counters["engine_init_ms"] = engineMs;
            state.counters["first_level_ms"] = levelMs;
            state.counters["read_ms"] = readMs;
            state.counters["integrate_ms"] = integrateMs;
            state.counters["awake_ms"] = integration.awakeSeconds * 1000.0;
            state.counters["first_frame_ms"] = frameMs;
            state.counters["read_share"] = readMs / totalMs;
            state.counters["integrate_share"] = integrateMs / totalMs;
            state.counters["objects"] = integration.objectCount;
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
}

int main(int argc, char** argv)
{
    // The folder is written by a child process before this process starts any thread.
    TemporaryFolder folder;
    gFolder = &folder;
    LifecycleTest::TestDataFolderOptions options;
    options.objectsPerLevel = kGameObjectsPerLevel;
    options.groupSize = 10;
    options.levelNames = { "Levels/Start.level", "Levels/Market.level" };
    gFolderWritten = LifecycleTest::WriteTestDataFolderInChildProcess(folder.Path(), options);

    SetConsoleCallback(&QuietConsole);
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
