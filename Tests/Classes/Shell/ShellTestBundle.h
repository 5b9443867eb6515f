#pragma once
// A player bundle written by code, as a build lays it out: "<bundle>/Data" with "mainData" (the
// global managers and level 0), the further levels and their shared assets (the lifecycle tests'
// folder writer), the built-in resource file "<bundle>/Data/orvel default resources", and an empty
// "Data/Managed" (these data folders name no game assembly). A hook may change the player settings
// before they are written.

#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Runtime/Misc/Lifecycle/TestDataFolder.h"

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>

namespace ShellTest
{
    using PlayerSettingsAdjust = std::function<void(PlayerSettings&)>;

    // Writes the bundle from a child process; true when every file was written.
    inline bool WriteBundle(const std::string& bundle, const PlayerSettingsAdjust& adjust = nullptr,
        LifecycleTest::TestDataFolderOptions options = LifecycleTest::TestDataFolderOptions())
    {
        const std::string data = bundle + "/Data";
        mkdir(data.c_str(), 0755);
        mkdir((data + "/Managed").c_str(), 0755);
        if (adjust)
            options.adjustManager = [adjust](Object& manager) {
                if (manager.GetClassID() == ClassID(PlayerSettings))
                    adjust(static_cast<PlayerSettings&>(manager));
            };
        if (!LifecycleTest::WriteTestDataFolderInChildProcess(data, options))
            return false;
        // The writer puts the built-in resources below the data folder; the engine reads them
        // below the bundle.
        return std::rename((data + "/" + LifecycleTest::kBuiltinResourceFilePath).c_str(),
                   (bundle + "/" + LifecycleTest::kBuiltinResourceFilePath).c_str()) == 0;
    }
}
