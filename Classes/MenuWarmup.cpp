#include "Classes/MenuWarmup.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadManager.h"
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
    bool gEnabled = true;

    // How often the frame's warm-up looks whether the loading thread is still reading.
    const double kReadCheckSeconds = 0.001;

    // The loading thread is working on an operation that does not wait for the main thread yet.
    bool LoadingThreadReads()
    {
        PreloadManager* manager = GetPreloadManagerPtr();
        return manager != nullptr && manager->IsLoading() && !manager->HasWaitingOperation();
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
    {
        gRecordPath = record;
        return;
    }
    if (!gEnabled)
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
    BeginManagedCompileRecording();
    gRecordingFrame = true;
}

void MenuWarmupFrameEnds()
{
    if (gRecordingFrame)
    {
        gRecordingFrame = false;
        const std::vector<std::string> lines = EndManagedCompileRecording();
        if (GetLoadedLevelIndex() == gLevelAtFrameStart)
            return;
        std::ofstream out(gRecordPath, std::ios::trunc);
        for (const std::string& line : lines)
            out << line << '\n';
        out.close();
        if (!out)
            ErrorString(("Could not write the menu's compiled methods to '" + gRecordPath + "'").c_str());
        gRecordPath.clear();
        return;
    }
    if (!HasManagedWarmupWork())
        return;
    const auto start = std::chrono::steady_clock::now();
    RunManagedWarmupStep(kMenuWarmupSecondsPerFrame);
    while (HasManagedWarmupWork() && LoadingThreadReads() &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kMenuWarmupSecondsPerFrameWhileReading)
        RunManagedWarmupStep(kReadCheckSeconds);
}
