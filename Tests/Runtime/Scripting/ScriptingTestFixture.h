#pragma once

// The shared runtime of the scripting host's tests. The runtime starts once per process, so one
// global environment starts it over the fixture data folder (the C# fixtures of
// Tests/Runtime/Scripting/Managed) and runs three assembly loads in turn: one whose engine API
// is missing, one with a damaged script assembly, and the manager the tests then use, which
// loads the fixture engine API and "Assembly-Fixture.dll". Two asynchronous loads are queued
// before the first reload, which must see them through before it starts. Console text and log
// entries are recorded for the tests to inspect.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

namespace ScriptingTest
{
    struct LoggedEntry
    {
        std::string message;
        std::string stackTrace;
        int type;
    };

    struct StartupRecord
    {
        std::string consoleBeforeLoads;   // runtime start-up lines
        std::string consoleMissingEngine; // the load without engine API
        std::string consoleDamaged;       // the load with a damaged assembly
        std::string consoleMain;          // the main load
        int resultMissingEngine = -1;
        int resultDamaged = -1;
        int resultMain = -1;
        std::vector<LoggedEntry> logMissingEngine;
        std::vector<LoggedEntry> logDamaged;
        std::vector<LoggedEntry> logMain;
        bool started = false;

        // Two loads queued before the first reload, as the loading thread would still hold them.
        struct QueuedLoad
        {
            bool performedOnLoadingThread = false;
            bool integrated = false;
            bool done = false;
            // At the load's main-thread part: whether the reload had begun, and whether it had
            // already reported the assemblies it could not load.
            bool reloadBegun = false;
            bool assembliesReported = false;
        };
        QueuedLoad queuedLoads[2];
        bool preloadThreadRunningAfterReload = true;
        int preloadQueueAfterReload = -1;
    };

    const StartupRecord& Startup();
    MonoManager& Manager();
    std::string FixtureDataFolder();

    // Console text and log entries from the construction of a capture until it is destroyed.
    class Capture
    {
    public:
        Capture();
        ~Capture();
        const std::string& Console() const;
        const std::vector<LoggedEntry>& Entries() const;
        bool HasEntry(const std::string& message) const;
        // The "(Filename: X Line: N)" console trailer of the entry whose console text contains message.
        bool FindLocation(const std::string& message, std::string& file, int& line) const;
    };

    // The native function registered under the internal-call name; a test failure when none is.
    template<class Function>
    Function FindInternalCall(const char* name)
    {
        for (const InternalCallEntry* call : GetAllInternalCalls())
            if (std::strcmp(call->name, name) == 0)
                return reinterpret_cast<Function>(const_cast<void*>(call->function));
        ADD_FAILURE() << name << " is not registered";
        return nullptr;
    }

    MonoClass* FixtureClass(const char* name);
    MonoMethod* FixtureMethod(const char* className, const char* methodName, int parameterCount = -1);
    // Reads a static string field of Fixtures.Calls ("Last").
    std::string CallsLast();
    void ResetCallsLast();
}
