#pragma once

// Start-up of the engine pieces that scripting tests need, in the order engine start-up runs
// them: main thread, object registry, class list and message handlers, then the managed runtime over a data
// folder and a MonoManager that loads the listed assemblies. The runtime can be started only
// once per process, so test programs start it once and share it.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Tests/Common/EngineClasses.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"

namespace ScriptingTest
{
    inline void InitializeEngineClasses()
    {
        StartEngineClassesOnce();
    }

    // The runtime over dataFolder/Managed plus the extra search folders, with the internal calls
    // installed (a program over the shell installs the shell's services for them first).
    inline bool StartRuntime(const std::string& dataFolder, const std::vector<std::string>& extraSearchPaths = {})
    {
        InitializeEngineClasses();
        InstallScriptingBindings();
        SetDataFolder(dataFolder);
        std::vector<std::string> paths;
        paths.push_back(dataFolder + "/Managed");
        paths.insert(paths.end(), extraSearchPaths.begin(), extraSearchPaths.end());
        return InitializeMonoRuntime(paths, dataFolder + "/Managed");
    }

    // A MonoManager in slot 5 with the given assembly list (index 1 is never loaded).
    inline MonoManager* CreateMonoManager(const std::vector<std::string>& assemblyNames)
    {
        MonoManager* manager = NewObjectWithLabel<MonoManager>(kMemScriptManager);
        AllocateAndRegisterInstanceID(manager);
        manager->SetAssemblyNames(assemblyNames);
        return manager;
    }
}
