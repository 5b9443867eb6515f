#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include "External/iOS/NSUserDefaults.h"
#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "PlatformDependent/iOS/ConsoleHook.h"
#include "PlatformDependent/iOS/PlayerPrefs.h"
#include "PlatformDependent/iOS/SystemInfo.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Seconds this process has existed, from the kernel's records; negative when unknown.
    double ProcessLifetime()
    {
        std::ifstream uptimeFile("/proc/uptime");
        double uptime = -1;
        uptimeFile >> uptime;
        std::ifstream statFile("/proc/self/stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        size_t close = stat.rfind(')');
        if (uptime < 0 || close == std::string::npos)
            return -1;
        // Fields after the command name start with the state (field 3); the start time is field 22.
        const char* p = stat.c_str() + close + 2;
        for (int field = 3; field < 22 && *p; ++field)
        {
            while (*p && *p != ' ')
                ++p;
            while (*p == ' ')
                ++p;
        }
        double startTicks = std::strtod(p, nullptr);
        return uptime - startTicks / sysconf(_SC_CLK_TCK);
    }

    TEST(SystemInfo, ClockCountsFromItsFirstCallAndNeverGoesBack)
    {
        double first = GetTimeSinceStartup();
        double lifetime = ProcessLifetime();
        EXPECT_GE(first, 0.0);
        if (lifetime >= 0)
        {
            EXPECT_LE(first, lifetime + 0.5); // zero point inside this process, not at boot
        }

        double previous = first;
        for (int i = 0; i < 1000; ++i)
        {
            double now = GetTimeSinceStartup();
            ASSERT_GE(now, previous);
            previous = now;
        }
        Thread::Sleep(0.02);
        double later = GetTimeSinceStartup();
        EXPECT_GE(later - previous, 0.019);
        EXPECT_LT(later - previous, 5.0);
    }

    TEST(SystemInfo, ProcessorCountIsAtLeastOne)
    {
        int count = GetProcessorCount();
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 65536);
    }

    class PlayerPrefsTest : public ::testing::Test
    {
    protected:
        // An in-memory store: nothing of the user's own preferences is read or written.
        void SetUp() override
        {
            NSUserDefaults::setStandardStorePath("");
            PlayerPrefs::DeleteAll();
        }
        void TearDown() override { PlayerPrefs::DeleteAll(); }
    };

    TEST_F(PlayerPrefsTest, ValuesAndDefaultsByKind)
    {
        EXPECT_EQ("fallback", PlayerPrefs::GetString("Missing", "fallback"));
        EXPECT_EQ(-3, PlayerPrefs::GetInt("Missing", -3));
        EXPECT_FALSE(PlayerPrefs::HasKey("Missing"));

        EXPECT_TRUE(PlayerPrefs::SetString("Name", "Basket"));
        EXPECT_TRUE(PlayerPrefs::SetInt("OrvelGraphicsQuality", 2));
        EXPECT_EQ("Basket", PlayerPrefs::GetString("Name", "x"));
        EXPECT_EQ(2, PlayerPrefs::GetInt("OrvelGraphicsQuality", 5));

        // A value of the other kind gives the default, even a string that reads as a number.
        PlayerPrefs::SetString("Digits", "17");
        EXPECT_EQ(9, PlayerPrefs::GetInt("Digits", 9));
        EXPECT_EQ("none", PlayerPrefs::GetString("OrvelGraphicsQuality", "none"));

        // Setting replaces the value and its kind.
        PlayerPrefs::SetInt("Name", 4);
        EXPECT_EQ(4, PlayerPrefs::GetInt("Name", 0));
        EXPECT_EQ("gone", PlayerPrefs::GetString("Name", "gone"));
        PlayerPrefs::SetString("Name", "");
        EXPECT_EQ("", PlayerPrefs::GetString("Name", "default"));

        PlayerPrefs::DeleteKey("Name");
        EXPECT_FALSE(PlayerPrefs::HasKey("Name"));
        EXPECT_EQ("default", PlayerPrefs::GetString("Name", "default"));
        EXPECT_TRUE(PlayerPrefs::HasKey("Digits"));
    }

    TEST(ApplicationPaths, FoldersUnderTheBundleAndTheHome)
    {
        std::string savedBundle = GetBundlePath();
        std::string savedHome = GetApplicationHomePath();

        // By default the bundle is the folder of the running program.
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
        std::string program(self);
        EXPECT_EQ(program.substr(0, program.rfind('/')), savedBundle);

        SetBundlePath("/apps/Game.app/");
        EXPECT_EQ("/apps/Game.app", GetBundlePath());
        EXPECT_EQ("/apps/Game.app", GetApplicationContentsPath());

        SetApplicationHomePath("/home/player/");
        EXPECT_EQ("/home/player/Documents", GetDocumentsPath());
        EXPECT_EQ("/home/player/Library", GetLibraryPath());
        EXPECT_EQ("/home/player/Library/Caches", GetCachesPath());

        // Without a home of its own the application lives in the user's data folder.
        const char* savedXdg = getenv("XDG_DATA_HOME");
        std::string xdg = savedXdg ? savedXdg : "";
        setenv("XDG_DATA_HOME", "/data/share", 1);
        SetApplicationHomePath("");
        EXPECT_EQ("/data/share/orvel-player/Documents", GetDocumentsPath());
        unsetenv("XDG_DATA_HOME");
        setenv("HOME", getenv("HOME") ? getenv("HOME") : "/root", 1);
        std::string home = getenv("HOME");
        SetApplicationHomePath("");
        EXPECT_EQ(home + "/.local/share/orvel-player/Library/Caches", GetCachesPath());
        if (savedXdg)
            setenv("XDG_DATA_HOME", xdg.c_str(), 1);

        SetBundlePath(savedBundle);
        SetApplicationHomePath(savedHome);
    }

    TEST(ConsoleHook, InstalledOnlyWhenStandardOutputIsNoFile)
    {
        ConsoleCallback saved = GetConsoleCallback();
        SetConsoleCallback(nullptr);

        FILE* file = tmpfile();
        ASSERT_NE(nullptr, file);
        fputc('\n', file);
        EXPECT_FALSE(InstallConsoleHookUnlessFile(file));
        EXPECT_EQ(nullptr, GetConsoleCallback());
        fclose(file);

        int fds[2];
        ASSERT_EQ(0, pipe(fds));
        FILE* pipeStream = fdopen(fds[1], "w");
        ASSERT_NE(nullptr, pipeStream);
        EXPECT_TRUE(InstallConsoleHookUnlessFile(pipeStream));
        EXPECT_EQ(&ConsoleToSystemLog, GetConsoleCallback());
        fclose(pipeStream);
        close(fds[0]);

        SetConsoleCallback(saved);
    }
}
