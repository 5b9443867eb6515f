#include "Classes/MenuWarmup.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/ManagedCompileTimer.h"
#include "Runtime/Mono/ManagedWarmup.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    const char* const kMenuWarmupList[] = {
#include "Classes/MenuWarmupList.inc"
        nullptr,   // the end (the list may be empty)
    };

    std::string gRecordPath;
    bool gRecordingFrame = false;
    int gLevelAtFrameStart = -1;
    ManagedCompileTotals gCompiledAtFrameStart;
    bool gEnabled = true;

    // How often the frame's warm-up looks whether the loading thread is still reading.
    const double kReadCheckSeconds = 0.001;

    // The loading thread is working on an operation that does not wait for the main thread yet.
    bool LoadingThreadReads()
    {
        PreloadManager* manager = GetPreloadManagerPtr();
        return manager != nullptr && manager->IsLoading() && !manager->HasWaitingOperation();
    }

    // A load waits for its main-thread part: a level's activation comes in the next frame.
    bool ActivationComesNext()
    {
        PreloadManager* manager = GetPreloadManagerPtr();
        return manager != nullptr && manager->HasWaitingOperation();
    }

    bool WarmupWhileLoading(double budgetSeconds)
    {
        RunManagedWarmupStep(budgetSeconds);
        return HasManagedWarmupWork();
    }
}

const char* const* GetMenuWarmupList(std::size_t& count)
{
    count = sizeof(kMenuWarmupList) / sizeof(kMenuWarmupList[0]) - 1;
    return kMenuWarmupList;
}

void SetMenuWarmupEnabled(bool enabled)
{
    gEnabled = enabled;
}

void StartMenuWarmup()
{
    const char* record = std::getenv("ORVEL_RECORD_MENU_COMPILES");
    if (record != nullptr && record[0] != '\0')
        gRecordPath = record;
    const char* enabled = std::getenv("ORVEL_MENU_WARMUP");
    if (!gEnabled || (enabled != nullptr && std::string(enabled) == "0"))
        return;
    std::size_t count = 0;
    const char* const* lines = GetMenuWarmupList(count);
    QueueManagedWarmup(lines, count);
    // The main thread's waits for the loading thread (the boot scene's read) compile too.
    SetPreloadWaitWork(&WarmupWhileLoading);
}

void StopMenuWarmup()
{
    SetPreloadWaitWork(nullptr);
    ClearManagedWarmup();
    if (gRecordingFrame)
        EndManagedCompileRecording();
    gRecordingFrame = false;
    gRecordPath.clear();
}

void MenuWarmupFrameStarts()
{
    if (gRecordPath.empty())
        return;
    gLevelAtFrameStart = GetLoadedLevelIndex();
    gCompiledAtFrameStart = GetManagedCompileTotals();
    BeginManagedCompileRecording();
    gRecordingFrame = true;
}

void MenuWarmupFrameEnds()
{
    if (gRecordingFrame)
    {
        gRecordingFrame = false;
        const std::int64_t compiled = GetManagedCompileTotals().mainThreadMethods -
            gCompiledAtFrameStart.mainThreadMethods;
        const std::vector<std::string> lines = EndManagedCompileRecording();
        if (GetLoadedLevelIndex() != gLevelAtFrameStart)
        {
            std::ofstream out(gRecordPath, std::ios::trunc);
            out << "// compiled " << compiled << '\n';
            for (const std::string& line : lines)
                out << line << '\n';
            out.close();
            if (!out)
                ErrorString(("Could not write the menu's compiled methods to '" + gRecordPath + "'").c_str());
            gRecordPath.clear();
        }
    }
    if (!HasManagedWarmupWork())
        return;
    const auto start = std::chrono::steady_clock::now();
    RunManagedWarmupStep(kMenuWarmupSecondsPerFrame);
    while (HasManagedWarmupWork() && LoadingThreadReads() &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kMenuWarmupSecondsPerFrameWhileReading)
        RunManagedWarmupStep(kReadCheckSeconds);
    // The menu activates in the frame that integrates its load: what is left is compiled before
    // that frame, in this one, which only shows the boot screen.
    if (HasManagedWarmupWork() && ActivationComesNext())
        RunManagedWarmupStep(kMenuWarmupSecondsBeforeActivation);
}
