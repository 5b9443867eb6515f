#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"
#include "TestPaths.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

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
        std::mutex g_CaptureMutex;
        int g_CaptureDepth = 0;
        std::string g_Console;
        std::vector<LoggedEntry> g_Entries;
        StartupRecord g_Startup;
        MonoManager* g_Manager = nullptr;

        void RecordConsole(int level, const char* format, va_list args)
        {
            (void)level;
            char buffer[16384];
            std::vsnprintf(buffer, sizeof(buffer), format, args);
            std::lock_guard<std::mutex> lock(g_CaptureMutex);
            g_Console += buffer;
        }

        void RecordLog(const char* message, const char* stackTrace, LogType type)
        {
            std::lock_guard<std::mutex> lock(g_CaptureMutex);
            g_Entries.push_back(LoggedEntry{ message ? message : "", stackTrace ? stackTrace : "", (int)type });
        }

        void Drain(std::string& console, std::vector<LoggedEntry>& entries)
        {
            std::lock_guard<std::mutex> lock(g_CaptureMutex);
            console = g_Console;
            entries = g_Entries;
            g_Console.clear();
            g_Entries.clear();
        }

        bool CapturedConsoleHas(const std::string& text)
        {
            std::lock_guard<std::mutex> lock(g_CaptureMutex);
            return g_Console.find(text) != std::string::npos;
        }

        bool CapturedLogHasPart(const std::string& text)
        {
            std::lock_guard<std::mutex> lock(g_CaptureMutex);
            for (const LoggedEntry& entry : g_Entries)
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
                g_Startup.started = StartRuntime(FixtureDataFolder());
                Drain(g_Startup.consoleBeforeLoads, ignored);
                if (!g_Startup.started)
                    return;

                // A damaged assembly written for the test: a file that is no image at all.
                const std::string damaged = FixtureDataFolder() + "/Managed/Damaged.dll";
                const char junk[] = "MZ this is not an assembly";
                WriteBytesToFile(junk, sizeof(junk), damaged);

                RecordingLoad* loads[2];
                for (int i = 0; i < 2; ++i)
                {
                    loads[i] = new RecordingLoad(g_Startup.queuedLoads[i]);
                    GetPreloadManager().AddToQueue(loads[i]);
                }
                MonoManager* missing = CreateMonoManager({ "NoSuchEngine.dll" });
                g_Startup.resultMissingEngine = missing->ReloadAssembly(missing->BuildLoadableAssemblyMask());
                for (int i = 0; i < 2; ++i)
                {
                    g_Startup.queuedLoads[i].done = loads[i]->IsDone();
                    loads[i]->Release();
                }
                g_Startup.preloadThreadRunningAfterReload = GetPreloadManager().IsThreadRunning();
                g_Startup.preloadQueueAfterReload = GetPreloadManager().GetQueuedOperationCount();
                Drain(g_Startup.consoleMissingEngine, g_Startup.logMissingEngine);
                DestroySingleObject(missing);

                MonoManager* withDamaged = CreateMonoManager({ "OrvelEngine.dll", "", "Damaged.dll" });
                g_Startup.resultDamaged = withDamaged->ReloadAssembly(withDamaged->BuildLoadableAssemblyMask());
                Drain(g_Startup.consoleDamaged, g_Startup.logDamaged);
                DestroySingleObject(withDamaged);

                // Index 1 names an existing file that must never be loaded; the last entry is listed but
                // absent.
                g_Manager = CreateMonoManager({ "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Fixture.dll", "Absent.dll" });
                g_Startup.resultMain = g_Manager->ReloadAssembly(g_Manager->BuildLoadableAssemblyMask());
                Drain(g_Startup.consoleMain, g_Startup.logMain);
            }

            void TearDown() override
            {
                if (g_Manager != nullptr)
                    DestroySingleObject(g_Manager);
                g_Manager = nullptr;
                DestroyPreloadManager();
                CleanupMonoRuntime();
                SetLogCallback(nullptr);
                SetConsoleCallback(nullptr);
            }
        };

        ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new Environment);
    }

    const StartupRecord& Startup() { return g_Startup; }
    MonoManager& Manager() { return *g_Manager; }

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
        std::lock_guard<std::mutex> lock(g_CaptureMutex);
        if (g_CaptureDepth++ == 0)
        {
            g_Console.clear();
            g_Entries.clear();
        }
    }

    Capture::~Capture()
    {
        std::lock_guard<std::mutex> lock(g_CaptureMutex);
        --g_CaptureDepth;
    }

    const std::string& Capture::Console() const { return g_Console; }
    const std::vector<LoggedEntry>& Capture::Entries() const { return g_Entries; }

    bool Capture::HasEntry(const std::string& message) const
    {
        std::lock_guard<std::mutex> lock(g_CaptureMutex);
        for (const LoggedEntry& entry : g_Entries)
            if (entry.message == message)
                return true;
        return false;
    }

    bool Capture::FindLocation(const std::string& message, std::string& file, int& line) const
    {
        std::lock_guard<std::mutex> lock(g_CaptureMutex);
        const size_t at = g_Console.find(message);
        if (at == std::string::npos)
            return false;
        const size_t trailer = g_Console.find("(Filename: ", at);
        if (trailer == std::string::npos)
            return false;
        const size_t lineAt = g_Console.find(" Line: ", trailer);
        if (lineAt == std::string::npos)
            return false;
        file = g_Console.substr(trailer + 11, lineAt - trailer - 11);
        line = std::atoi(g_Console.c_str() + lineAt + 7);
        return true;
    }

    MonoClass* FixtureClass(const char* name)
    {
        MonoImage* image = g_Manager ? g_Manager->GetAssemblyImage(2) : nullptr;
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
