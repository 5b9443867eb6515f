#pragma once
// A player bundle written by code, as a build lays it out: "<bundle>/Data" with "mainData" (the
// global managers and level 0), the further levels and their shared assets, the built-in resource
// file "<bundle>/Data/orvel default resources", and an empty "Data/Managed" (the data folders here
// name no game assembly). The levels are those of the lifecycle tests' folder writer; a hook may
// change the player settings before they are written.

#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Runtime/Misc/Lifecycle/TestDataFolder.h"

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>

namespace ShellTest
{
    using PlayerSettingsAdjust = std::function<void(PlayerSettings&)>;

    // In the writing child: the data folder of the lifecycle writer, with the player settings
    // adjusted.
    inline bool WriteBundleData(const LifecycleTest::TestDataFolderOptions& options, const PlayerSettingsAdjust& adjust)
    {
        using namespace LifecycleTest;
        bool ok = true;
        {
            SerializedFileWriter writer("mainData");
            for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
            {
                const int classID = GetManagerContext().m_ManagerClassIDs[slot];
                if (!ClassHasCode(classID))
                    continue;
                Object* manager = Object::Produce(classID, 0, kMemManager, kCreateObjectDefault);
                manager->Reset();
                if (classID == ClassID(BuildSettings))
                    static_cast<BuildSettings*>(manager)->levels = options.levelNames;
                if (classID == ClassID(PlayerSettings) && adjust)
                    adjust(*static_cast<PlayerSettings*>(manager));
                writer.AddObject(*manager, slot + 1);
            }
            AddLevelObjects(writer, 0, options);
            ok = writer.WriteToFile("mainData") && ok;
        }
        for (int level = 0; level < int(options.levelNames.size()); ++level)
        {
            ok = WriteSharedAssets(level) && ok;
            if (level == 0)
                continue;
            const std::string name = LevelFileName(level);
            SerializedFileWriter writer(name);
            AddLevelObjects(writer, level, options);
            ok = writer.WriteToFile(name) && ok;
        }
        return WriteBuiltinResources() && ok;
    }

    // Writes the bundle from a child process; true when every file was written.
    inline bool WriteBundle(const std::string& bundle, const PlayerSettingsAdjust& adjust = nullptr,
        const LifecycleTest::TestDataFolderOptions& options = LifecycleTest::TestDataFolderOptions())
    {
        const std::string data = bundle + "/Data";
        mkdir(data.c_str(), 0755);
        mkdir((data + "/Managed").c_str(), 0755);
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child < 0)
            return false;
        if (child == 0)
        {
            PlayerRuntimeInitialize();
            InitPersistentManager();
            SetDataFolder(data);
            InitializeEngine();
            const bool ok = WriteBundleData(options, adjust);
            std::fflush(stdout);
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return false;
        // The writer puts the built-in resources below the data folder; the engine reads them
        // below the bundle.
        return std::rename((data + "/" + LifecycleTest::kBuiltinResourceFilePath).c_str(),
                   (bundle + "/" + LifecycleTest::kBuiltinResourceFilePath).c_str()) == 0;
    }
}
