// The start-up hardware report: its form body and digest, and when it is posted (to a loopback
// server named in a bundle of the test's own) and when not.

#include <gtest/gtest.h>

#include "External/iOS/NSBundle.h"
#include "External/iOS/NSUserDefaults.h"
#include "PlatformDependent/iOS/HardwareStatistics.h"
#include "PlatformDependent/iOS/PlatformServicesIPhone.h"
#include "PlatformDependent/iOS/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/Argv.h"
#include "Tests/Common/EngineClasses.h"
#include "Tests/Common/Http/HttpTestServer.h"
#include "Tests/Common/Http/RunLoopPump.h"
#include "Tests/External/iOS/IOSKitTestSupport.h"

TEST(HardwareStatisticsBody, EscapesEveryTextField)
{
    struct Case
    {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        { "640 x 960", "640+x+960" },
        { "@&;:<>=?\"'/\\!#%+", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b" },
        { "plain-text_1.2*(x)~", "plain-text_1.2*(x)~" },
        { "tab\tnew\nline", "tab%09new%0aline" },
        { "caf\xc3\xa9", "caf%c3%a9" },
        { "\x7f", "%7f" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.escaped, EscapeHardwareStatisticsField(c.text)) << c.text;
}

TEST(HardwareStatisticsBody, TheVersionLosesATrailingDriverButNotALeadingOne)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* result;
    };
    const Case cases[] = {
        { "OpenGL ES 2.0 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 2.0" },
        { "Mesa 22.3.6 OpenGL ES", "Mesa 22.3.6", "Mesa 22.3.6 OpenGL ES" },
        { "xMesa", "Mesa", "xMesa" },              // position 1: kept
        { "ab Mesa tail", "Mesa", "ab tail" },     // the character before it goes too
        { "OpenGL ES 2.0", "", "OpenGL ES 2.0" },
        { "OpenGL ES 2.0", "other", "OpenGL ES 2.0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, VersionWithoutDriver(c.version, c.driver)) << c.version;
}

TEST(HardwareStatisticsBody, TheDigestIsTheMd5OfTheSaltAndSixFields)
{
    HardwareStatisticsFields fields;
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", HardwareStatisticsDigest("", fields));
    fields.uuid = "b";
    fields.os = "c";
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", HardwareStatisticsDigest("a", fields));  // "abc"
    // Fields outside the six do not change it.
    fields.model = "iPhone3,1";
    fields.build = "2.0";
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", HardwareStatisticsDigest("a", fields));
    fields.uuid = "";
    fields.os = "";
    fields.cpu = "a";
    fields.gfxname = "b";
    fields.gfxvendor = "";
    fields.gfxversion = "c";
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", HardwareStatisticsDigest("", fields));
}

TEST(HardwareStatisticsBody, LaysTheFieldsOutInOrder)
{
    HardwareStatisticsFields fields;
    fields.os = "iPhone OS 6.1";
    fields.cpu = "armv7";
    fields.gfxname = "PowerVR SGX 535";
    fields.gfxvendor = "Imagination Technologies";
    fields.gfxversion = "OpenGL ES 2.0";
    fields.gfxdriver = "IMGSGX535-63.24";
    fields.cpucount = 1;
    fields.ram = 512;
    fields.vram = 64;
    fields.screenWidth = 640;
    fields.screenHeight = 960;
    fields.flags = 3;
    fields.build = "1.2&x=3";
    fields.appId = "com.example.game";
    fields.uuid = "";
    fields.model = "iPhone3,1";
    fields.engineVersion = "4.2.2f1";
    const std::string digest = HardwareStatisticsDigest("salt", fields);
    EXPECT_EQ("os=iPhone+OS+6.1&cpu=armv7&gfxname=PowerVR+SGX+535&gfxvendor=Imagination+Technologies"
              "&gfxversion=OpenGL+ES+2.0&gfxdriver=IMGSGX535-63.24&cpucount=1&ram=512&vram=64&screen=640+x+960"
              "&platform=8&flags=3&hash=" + digest + "&appId=com.example.game&uuid=&model=iPhone3,1"
              "&orvel=4.2.2f1&build=1.2%26x%3d3",
        HardwareStatisticsBody("salt", fields));
}

namespace
{
    // The report's done mark is a yes/no preference, which the core reads through the table the
    // platform installs at start-up.
    [[maybe_unused]] const bool gPlatformServicesInstalled = (InstallIPhonePlatformServices(), true);

    class HardwareStatisticsPost : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            StartEngineClassesOnce();
            m_SavedStore = NSUserDefaults::standardStorePath();
            NSUserDefaults::setStandardStorePath(m_Folder.File("prefs.json"));
            m_Settings = ProduceObject<PlayerSettings>();
            m_Settings->enableHWStatistics = true;
            SetManagerInContext(ManagerContext::kPlayerSettings, m_Settings);
            Interactive(true);
        }
        void TearDown() override
        {
            SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
            DestroySingleObject(m_Settings);
            NSBundle::mainBundle().setBundlePath("");
            NSBundle::mainBundle().reloadInfoForTesting();
            NSUserDefaults::setStandardStorePath(m_SavedStore);
            Interactive(true);
        }

        static void Interactive(bool interactive)
        {
            static const char* const plain[] = { "player" };
            static const char* const batch[] = { "player", "-batchmode" };
            if (interactive)
                ParseCommandLine(1, plain);
            else
                ParseCommandLine(2, batch);
        }

        void Bundle(const std::string& endpoint)
        {
            m_Folder.Write("Info.json", "{\"OrvelHardwareStatisticsURL\": \"" + endpoint + "\", \"OrvelHardwareStatisticsSalt\": \"pepper\"}");
            NSBundle::mainBundle().setBundlePath(m_Folder.Path());
            NSBundle::mainBundle().reloadInfoForTesting();
        }

        iostest::ScratchFolder m_Folder;
        std::string m_SavedStore;
        PlayerSettings* m_Settings = nullptr;
    };
}

TEST_F(HardwareStatisticsPost, PostsOnceWithTheMarkSetBeforeSending)
{
    HttpTestServer server([](const HttpRequestRecord&) { return MakeHttpAnswer(200, "thanks"); });
    Bundle(server.Url("/"));
    WWW* request = static_cast<WWW*>(PostHardwareStatisticsReport());
    ASSERT_NE(nullptr, request);
    EXPECT_EQ("yes", PlayerPrefs::GetString("StatsDone"));
    EXPECT_EQ(server.Url("/hwstats"), request->GetUrl());
    ASSERT_TRUE(PumpMainRunLoopUntil([&] { return request->HasFinished(); }));
    FreeHardwareStatisticsRequest(request);

    ASSERT_EQ(1u, server.RequestCount());
    const HttpRequestRecord sent = server.Requests()[0];
    EXPECT_EQ("POST", sent.method);
    EXPECT_EQ("/hwstats", sent.target);
    ASSERT_NE(nullptr, sent.Header("Content-Type"));
    EXPECT_EQ("application/x-www-form-urlencoded", *sent.Header("Content-Type"));
    EXPECT_EQ(HardwareStatisticsBody("pepper", CollectHardwareStatistics()), sent.body);
    EXPECT_EQ(0u, sent.body.find("os="));
    EXPECT_NE(std::string::npos, sent.body.find("&platform=8&"));
    EXPECT_NE(std::string::npos, sent.body.find("&orvel=4.2.2f1&"));

    // A second start sends nothing.
    EXPECT_EQ(nullptr, PostHardwareStatisticsReport());
    EXPECT_EQ(1u, server.RequestCount());
}

TEST_F(HardwareStatisticsPost, NothingIsSentAndNothingMarkedWhenAConditionFails)
{
    HttpTestServer server([](const HttpRequestRecord&) { return MakeHttpAnswer(200, "thanks"); });
    struct Case
    {
        const char* name;
        bool interactive;
        bool enabled;
        bool endpoint;
    };
    const Case cases[] = {
        { "batch mode", false, true, true },
        { "report off", true, false, true },
        { "no endpoint", true, true, false },
    };
    for (const Case& c : cases)
    {
        Interactive(c.interactive);
        m_Settings->enableHWStatistics = c.enabled;
        Bundle(c.endpoint ? server.Url("") : "");
        EXPECT_EQ(nullptr, PostHardwareStatisticsReport()) << c.name;
        EXPECT_FALSE(PlayerPrefs::HasKey("StatsDone")) << c.name;
    }
    EXPECT_EQ(0u, server.RequestCount());
}
