#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"
#include "TestPaths.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace ScriptingTest
{
    namespace
    {
        std::mutex gCaptureMutex;
        int gCaptureDepth = 0;
        std::string gConsole;
        std::vector<LoggedEntry> gEntries;
        StartupRecord gStartup;
        MonoManager* gManager = nullptr;

        void RecordConsole(int level, const char* format, va_list args)
        {
            (void)level;
            char buffer[16384];
            std::vsnprintf(buffer, sizeof(buffer), format, args);
            std::lock_guard<std::mutex> lock(gCaptureMutex);
            gConsole += buffer;
        }

        void RecordLog(const char* message, const char* stackTrace, LogType type)
        {
            std::lock_guard<std::mutex> lock(gCaptureMutex);
            gEntries.push_back(LoggedEntry{ message ? message : "", stackTrace ? stackTrace : "", (int)type });
        }

        void Drain(std::string& console, std::vector<LoggedEntry>& entries)
        {
            std::lock_guard<std::mutex> lock(gCaptureMutex);
            console = gConsole;
            entries = gEntries;
            gConsole.clear();
            gEntries.clear();
        }

        bool CapturedConsoleHas(const std::string& text)
        {
            std::lock_guard<std::mutex> lock(gCaptureMutex);
            return gConsole.find(text) != std::string::npos;
        }

        bool CapturedLogHasPart(const std::string& text)
        {
            std::lock_guard<std::mutex> lock(gCaptureMutex);
            for (const LoggedEntry& entry : gEntries)
                if (entry.message.find(text) != std::string::npos)
                    return true;
            return false;
        }

        // A load with a part on each thread that notes what it saw into its record.
        class RecordingLoad : public PreloadManagerOperation
        {
        public:
            explicit RecordingLoad(StartupRecord::QueuedLoad& record) : m_Record(record) {}

            void Perform() override { m_Record.performedOnLoadingThread = !Thread::CurrentThreadIsMainThread(); }
            bool HasIntegrateMainThread() override { return true; }
            void IntegrateMainThread() override
            {
                m_Record.integrated = true;
                m_Record.reloadBegun = CapturedConsoleHas("Begin MonoManager ReloadAssembly\n");
                m_Record.assembliesReported = CapturedLogHasPart("Loading script assembly");
                MarkDone();
            }

        private:
            StartupRecord::QueuedLoad& m_Record;
        };

        class Environment : public ::testing::Environment
        {
        public:
            void SetUp() override
            {
                SetConsoleCallback(&RecordConsole);
                SetLogCallback(&RecordLog, true);
                std::vector<LoggedEntry> ignored;
                gStartup.started = StartRuntime(FixtureDataFolder());
                Drain(gStartup.consoleBeforeLoads, ignored);
                if (!gStartup.started)
                    return;

                // A damaged assembly written for the test: a file that is no image at all. It is
                // written beside its place and renamed into it, so another run of these tests
                // loading it at the same moment reads the whole file, never a truncated one.
                const std::string damaged = FixtureDataFolder() + "/Managed/Damaged.dll";
                const std::string writing = damaged + "." + std::to_string(getpid());
                const char junk[] = "MZ this is not an assembly";
                if (!WriteBytesToFile(junk, sizeof(junk), writing) || std::rename(writing.c_str(), damaged.c_str()) != 0)
                    std::remove(writing.c_str());

                RecordingLoad* loads[2];
                for (int i = 0; i < 2; ++i)
                {
                    loads[i] = new RecordingLoad(gStartup.queuedLoads[i]);
                    GetPreloadManager().AddToQueue(loads[i]);
                }
                MonoManager* missing = CreateMonoManager({ "NoSuchEngine.dll" });
                gStartup.resultMissingEngine = missing->ReloadAssembly(missing->BuildLoadableAssemblyMask());
                for (int i = 0; i < 2; ++i)
                {
                    gStartup.queuedLoads[i].done = loads[i]->IsDone();
                    loads[i]->Release();
                }
                gStartup.preloadThreadRunningAfterReload = GetPreloadManager().IsThreadRunning();
                gStartup.preloadQueueAfterReload = GetPreloadManager().GetQueuedOperationCount();
                Drain(gStartup.consoleMissingEngine, gStartup.logMissingEngine);
                DestroySingleObject(missing);

                MonoManager* withDamaged = CreateMonoManager({ "OrvelEngine.dll", "", "Damaged.dll" });
                gStartup.resultDamaged = withDamaged->ReloadAssembly(withDamaged->BuildLoadableAssemblyMask());
                Drain(gStartup.consoleDamaged, gStartup.logDamaged);
                DestroySingleObject(withDamaged);

                // Index 1 names an existing file that must never be loaded; the last entry is listed but
                // absent.
                gManager = CreateMonoManager({ "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Fixture.dll", "Absent.dll" });
                gStartup.resultMain = gManager->ReloadAssembly(gManager->BuildLoadableAssemblyMask());
                Drain(gStartup.consoleMain, gStartup.logMain);
            }

            void TearDown() override
            {
                if (gManager != nullptr)
                    DestroySingleObject(gManager);
                gManager = nullptr;
                DestroyPreloadManager();
                CleanupMonoRuntime();
                SetLogCallback(nullptr);
                SetConsoleCallback(nullptr);
            }
        };

        ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);
    }

    const StartupRecord& Startup() { return gStartup; }
    MonoManager& Manager() { return *gManager; }

    std::string FixtureDataFolder()
    {
#ifdef ORVEL_SCRIPTING_FIXTURE_DATA
        return ORVEL_SCRIPTING_FIXTURE_DATA;
#else
        return "";
#endif
    }

    Capture::Capture()
    {
        std::lock_guard<std::mutex> lock(gCaptureMutex);
        if (gCaptureDepth++ == 0)
        {
            gConsole.clear();
            gEntries.clear();
        }
    }

    Capture::~Capture()
    {
        std::lock_guard<std::mutex> lock(gCaptureMutex);
        --gCaptureDepth;
    }

    const std::string& Capture::Console() const { return gConsole; }
    const std::vector<LoggedEntry>& Capture::Entries() const { return gEntries; }

    bool Capture::HasEntry(const std::string& message) const
    {
        std::lock_guard<std::mutex> lock(gCaptureMutex);
        for (const LoggedEntry& entry : gEntries)
            if (entry.message == message)
                return true;
        return false;
    }

    bool Capture::FindLocation(const std::string& message, std::string& file, int& line) const
    {
        std::lock_guard<std::mutex> lock(gCaptureMutex);
        const size_t at = gConsole.find(message);
        if (at == std::string::npos)
            return false;
        const size_t trailer = gConsole.find("(Filename: ", at);
        if (trailer == std::string::npos)
            return false;
        const size_t lineAt = gConsole.find(" Line: ", trailer);
        if (lineAt == std::string::npos)
            return false;
        file = gConsole.substr(trailer + 11, lineAt - trailer - 11);
        line = std::atoi(gConsole.c_str() + lineAt + 7);
        return true;
    }

    MonoClass* FixtureClass(const char* name)
    {
        MonoImage* image = gManager ? gManager->GetAssemblyImage(2) : nullptr;
        return image ? mono_class_from_name(image, "Fixtures", name) : nullptr;
    }

    MonoMethod* FixtureMethod(const char* className, const char* methodName, int parameterCount)
    {
        MonoClass* klass = FixtureClass(className);
        return klass ? mono_class_get_method_from_name(klass, methodName, parameterCount) : nullptr;
    }

    std::string CallsLast()
    {
        MonoClass* klass = FixtureClass("Calls");
        MonoClassField* field = klass ? mono_class_get_field_from_name(klass, "Last") : nullptr;
        if (field == nullptr)
            return "<no field>";
        MonoString* value = nullptr;
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), field, &value);
        return ManagedStringToUTF8(value);
    }

    void ResetCallsLast()
    {
        MonoClass* klass = FixtureClass("Calls");
        MonoClassField* field = klass ? mono_class_get_field_from_name(klass, "Last") : nullptr;
        if (field == nullptr)
            return;
        mono_field_static_set_value(mono_class_vtable(mono_domain_get(), klass), field, mono_string_new(mono_domain_get(), ""));
    }
}
