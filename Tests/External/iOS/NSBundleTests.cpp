#include "Tests/External/iOS/IOSKitTestSupport.h"

#include "External/iOS/NSBundle.h"

#include <gtest/gtest.h>

using namespace iostest;

namespace
{
class BundleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = NSBundle::mainBundle().bundlePath();
        NSBundle::mainBundle().setBundlePath(m_Folder.Path() + "/");
    }
    void TearDown() override { NSBundle::mainBundle().setBundlePath(m_Saved); }

    ScratchFolder m_Folder;
    std::string m_Saved;
};
} // namespace

TEST_F(BundleTest, PropertyListKeysByKind)
{
    EXPECT_EQ(NSBundle::mainBundle().bundlePath(), m_Folder.Path());
    m_Folder.Write(NSBundle::kInfoFileName, R"({ "CFBundleIdentifier": "com.example.bagger",
        "Orvel_LoadingActivityIndicatorStyle": 2, "UIStatusBarHidden": false,
        "UIStatusBarStyle": "UIStatusBarStyleBlackTranslucent",
        "UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait"] })");
    NSBundle& bundle = NSBundle::mainBundle();
    bundle.reloadInfoForTesting();
    long long style = -1;
    bool hidden = true;
    std::string text;
    std::vector<std::string> orientations;
    EXPECT_TRUE(bundle.infoInt("Orvel_LoadingActivityIndicatorStyle", style));
    EXPECT_EQ(style, 2);
    EXPECT_TRUE(bundle.infoBool("UIStatusBarHidden", hidden));
    EXPECT_FALSE(hidden);
    EXPECT_TRUE(bundle.infoString("UIStatusBarStyle", text));
    EXPECT_EQ(text, "UIStatusBarStyleBlackTranslucent");
    EXPECT_TRUE(bundle.infoStringArray("UISupportedInterfaceOrientations", orientations));
    EXPECT_EQ(orientations.size(), 1u);
    EXPECT_EQ(bundle.bundleIdentifier(), "com.example.bagger");
    // Asking for another kind than the stored one answers nothing.
    EXPECT_FALSE(bundle.infoBool("Orvel_LoadingActivityIndicatorStyle", hidden));
    EXPECT_FALSE(bundle.infoInt("Absent", style));
}

TEST_F(BundleTest, WrongKindsAreReportedAndReadAsAbsent)
{
    m_Folder.Write(NSBundle::kInfoFileName, R"({ "Orvel_LoadingActivityIndicatorStyle": "large",
        "UIStatusBarHidden": 1, "UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait", 3],
        "UIStatusBarStyle": "UIStatusBarStyleDefault" })");
    NSBundle& bundle = NSBundle::mainBundle();
    bundle.reloadInfoForTesting();
    SystemLogCapture log;
    long long style = -1;
    bool hidden = true;
    std::vector<std::string> orientations;
    std::string text;
    EXPECT_FALSE(bundle.infoInt("Orvel_LoadingActivityIndicatorStyle", style));
    EXPECT_FALSE(bundle.infoBool("UIStatusBarHidden", hidden));
    EXPECT_FALSE(bundle.infoStringArray("UISupportedInterfaceOrientations", orientations));
    EXPECT_TRUE(bundle.infoString("UIStatusBarStyle", text));
    ASSERT_EQ(log.Lines().size(), 3u) << log.Text();
    for (const char* key : { "Orvel_LoadingActivityIndicatorStyle", "UIStatusBarHidden", "UISupportedInterfaceOrientations" })
        EXPECT_NE(log.Text().find(std::string("field \"") + key + "\""), std::string::npos) << key;
    EXPECT_NE(log.Lines()[0].find(m_Folder.File(NSBundle::kInfoFileName)), std::string::npos);
}

TEST_F(BundleTest, MissingOrMalformedPropertyLists)
{
    NSBundle& bundle = NSBundle::mainBundle();
    std::string text;
    {
        SystemLogCapture log; // no file: every key absent, nothing to report
        EXPECT_FALSE(bundle.infoString("UIStatusBarStyle", text));
        EXPECT_TRUE(log.Lines().empty());
    }
    m_Folder.Write(NSBundle::kInfoFileName, R"({ "UIStatusBarStyle": )");
    bundle.reloadInfoForTesting();
    SystemLogCapture log;
    EXPECT_FALSE(bundle.infoString("UIStatusBarStyle", text));
    EXPECT_FALSE(bundle.infoString("UIStatusBarStyle", text)); // read once, reported once
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("is not valid JSON"), std::string::npos);
}
