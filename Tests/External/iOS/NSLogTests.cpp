// The system log on this host: the problems of the files a headless run reads (property list,
// device profile, preferences) reach standard error as well, one line each, while the console
// hook's copy of console text stays out of it.

#include "Tests/External/iOS/IOSKitTestSupport.h"

#include "External/iOS/DeviceProfile.h"
#include "External/iOS/NSBundle.h"
#include "External/iOS/NSLog.h"
#include "External/iOS/NSUserDefaults.h"
#include "PlatformDependent/iOS/ConsoleHook.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace iostest;

namespace
{
    // What standard error received while `body` ran.
    std::string StandardErrorOf(const std::function<void()>& body)
    {
        testing::internal::CaptureStderr();
        body();
        return testing::internal::GetCapturedStderr();
    }
}

TEST(SystemLog, MalformedFilesAreExplainedOnStandardError)
{
    ScratchFolder folder;
    struct Case
    {
        const char* what;
        std::function<void()> read;
        std::string expected;
    };
    const std::string info = folder.Write(NSBundle::kInfoFileName, R"({ "UIStatusBarStyle": )");
    const std::string profile = folder.Write("DeviceProfile.json", "{ not json");
    const std::string preferences = folder.Write("prefs.json", "[1, 2");
    const std::string savedBundle = NSBundle::mainBundle().bundlePath();
    const Case cases[] = {
        { "property list",
            [&] {
                NSBundle::mainBundle().setBundlePath(folder.Path() + "/");
                NSBundle::mainBundle().reloadInfoForTesting();
                std::string text;
                NSBundle::mainBundle().infoString("UIStatusBarStyle", text);
            },
            info },
        { "device profile", [&] { ReadDeviceProfile(profile); }, profile },
        { "preferences", [&] { NSUserDefaults(preferences).allKeys(); }, preferences },
    };
    for (const Case& c : cases)
    {
        // One line, ended by a line feed, naming the file.
        const std::string printed = StandardErrorOf(c.read);
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.what << ": " << printed;
        EXPECT_EQ(printed.back(), '\n') << c.what;
        EXPECT_NE(printed.find(c.expected), std::string::npos) << c.what << ": " << printed;
    }
    // A test's capture takes the lines instead.
    {
        SystemLogCapture log;
        EXPECT_EQ(StandardErrorOf([&] { ReadDeviceProfile(profile); }), "");
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    NSBundle::mainBundle().setBundlePath(savedBundle);
    NSBundle::mainBundle().reloadInfoForTesting();
}

TEST(SystemLog, ConsoleTextMirroredToTheLogIsNotPrintedAgain)
{
    const ConsoleCallback saved = GetConsoleCallback();
    SetConsoleCallback(&ConsoleToSystemLog);
    testing::internal::CaptureStdout();
    const std::string errors = StandardErrorOf([] { PrintConsole("frame %d\n", 3); });
    const std::string out = testing::internal::GetCapturedStdout();
    SetConsoleCallback(saved);
    EXPECT_EQ(out, "frame 3\n");
    EXPECT_EQ(errors, "");
    // A line that already ends in a line feed gets no second one.
    EXPECT_EQ(StandardErrorOf([] { NSLog("done\n"); }), "done\n");
}
