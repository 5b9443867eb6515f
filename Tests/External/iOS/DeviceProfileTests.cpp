#include "Tests/External/iOS/IOSKitTestSupport.h"

#include "External/iOS/DeviceProfile.h"
#include "External/iOS/NSBundle.h"
#include "External/iOS/UIDevice.h"

#include <gtest/gtest.h>

using namespace iostest;

TEST(DeviceProfile, BuiltInProfileIsAGenerationEightPhoneOnSystemSixOne)
{
    const DeviceProfile profile;
    EXPECT_EQ(profile.model, "iPhone3,1");
    EXPECT_EQ(profile.systemVersion, "6.1");
    ASSERT_EQ(profile.screens.size(), 1u);
    EXPECT_EQ(profile.screens[0].width * profile.screens[0].scale, 640);
    EXPECT_EQ(profile.screens[0].height * profile.screens[0].scale, 960);
    EXPECT_FALSE(profile.reachability.has_value());
    EXPECT_FALSE(profile.advertisingTrackingEnabled);
}

TEST(DeviceProfile, ReadsEveryField)
{
    ScratchFolder folder;
    const std::string path = folder.Write("profile.json", R"({
        "model": "iPad3,4", "systemName": "iOS", "systemVersion": "7.0.2", "idiom": "pad",
        "languages": ["pt-PT", "en"],
        "screens": [ { "width": 768, "height": 1024, "scale": 2, "modes": [[1536, 2048]] },
                     { "width": 1280, "height": 720, "scale": 1 } ],
        "identifierForVendor": "0A1B2C3D-0000-4000-8000-00000000ABCD",
        "advertisingIdentifier": "11111111-2222-4333-8444-555555555555",
        "advertisingTrackingEnabled": true, "reachability": 1 })");
    SystemLogCapture log;
    const DeviceProfile profile = ReadDeviceProfile(path);
    EXPECT_TRUE(log.Lines().empty()) << log.Text();
    EXPECT_EQ(profile.model, "iPad3,4");
    EXPECT_EQ(profile.systemName, "iOS");
    EXPECT_EQ(profile.systemVersion, "7.0.2");
    EXPECT_TRUE(profile.padIdiom);
    EXPECT_EQ(profile.languages, (std::vector<std::string>{ "pt-PT", "en" }));
    ASSERT_EQ(profile.screens.size(), 2u);
    ASSERT_EQ(profile.screens[0].modes.size(), 1u);
    EXPECT_EQ(profile.screens[0].modes[0].width, 1536);
    EXPECT_EQ(profile.screens[1].width, 1280);
    EXPECT_EQ(profile.identifierForVendor, "0A1B2C3D-0000-4000-8000-00000000ABCD");
    EXPECT_EQ(profile.advertisingIdentifier, "11111111-2222-4333-8444-555555555555");
    EXPECT_TRUE(profile.advertisingTrackingEnabled);
    EXPECT_EQ(profile.reachability, 1);
}

// Each hostile file gives one line naming the file and the field, and the built-in value of that
// field, while the file's other fields are still read.
TEST(DeviceProfile, HostileFieldsAreReportedAndKeepTheirDefaults)
{
    struct Case
    {
        const char* body;
        const char* field;
    };
    const std::string longModel(300, 'X');
    const std::string longModelBody = "\"model\": \"" + longModel + "\"";
    const Case cases[] = {
        { "\"systemVersion\": \"abc\"", "systemVersion" },
        { "\"systemVersion\": 6.1", "systemVersion" },
        { longModelBody.c_str(), "model" },
        { "\"model\": \"\\u0007bell\"", "model" },
        { "\"idiom\": \"watch\"", "idiom" },
        { "\"languages\": \"en\"", "languages" },
        { "\"languages\": [1, 2]", "languages" },
        { "\"screens\": []", "screens" },
        { "\"screens\": [ { \"width\": -5 } ]", "screens[0].width" },
        { "\"screens\": [ { \"modes\": [[0, 10]] } ]", "screens[0].modes" },
        { "\"identifierForVendor\": \"not-a-uuid\"", "identifierForVendor" },
        { "\"advertisingTrackingEnabled\": \"yes\"", "advertisingTrackingEnabled" },
        { "\"reachability\": 7", "reachability" },
    };
    const DeviceProfile defaults;
    for (const Case& c : cases)
    {
        ScratchFolder folder;
        const std::string path = folder.Write("p.json", std::string("{ \"systemName\": \"Kept\", ") + c.body + " }");
        SystemLogCapture log;
        const DeviceProfile profile = ReadDeviceProfile(path);
        ASSERT_EQ(log.Lines().size(), 1u) << c.body << "\n" << log.Text();
        EXPECT_NE(log.Lines()[0].find(path), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(std::string("field \"") + c.field + "\""), std::string::npos) << log.Lines()[0];
        EXPECT_EQ(profile.systemName, "Kept") << c.body;
        EXPECT_EQ(profile.model, defaults.model) << c.body;
        EXPECT_EQ(profile.systemVersion, defaults.systemVersion) << c.body;
        EXPECT_EQ(profile.screens.size(), 1u) << c.body;
        EXPECT_EQ(profile.identifierForVendor, "") << c.body;
        EXPECT_FALSE(profile.reachability.has_value()) << c.body;
    }
}

TEST(DeviceProfile, AnEmptyLanguageListIsReportedAndMeansNoPreferredLanguage)
{
    ScratchFolder folder;
    const std::string path = folder.Write("p.json", R"({ "languages": [] })");
    SystemLogCapture log;
    EXPECT_TRUE(ReadDeviceProfile(path).languages.empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("field \"languages\""), std::string::npos);
}

TEST(DeviceProfile, UnreadableFilesGiveTheBuiltInProfile)
{
    ScratchFolder folder;
    const std::string cases[] = { folder.File("missing.json"), folder.Write("truncated.json", R"({ "model": "iPad2,5", )"),
        folder.Write("array.json", "[1, 2]"), folder.Write("binary.json", std::string("\0\xff\xfe", 3)) };
    for (const std::string& path : cases)
    {
        SystemLogCapture log;
        const DeviceProfile profile = ReadDeviceProfile(path);
        ASSERT_EQ(log.Lines().size(), 1u) << path;
        EXPECT_NE(log.Lines()[0].find(path), std::string::npos);
        EXPECT_EQ(profile.model, "iPhone3,1");
    }
}

TEST(DeviceProfile, TheHostsFileReplacesTheBundlesProfile)
{
    ScratchFolder bundle;
    bundle.Write(kDeviceProfileFileName, R"({ "model": "iPod5,1" })");
    const std::string hostFile = bundle.Write("host.json", R"({ "model": "iPad1,1" })");
    const std::string savedBundle = NSBundle::mainBundle().bundlePath();
    NSBundle::mainBundle().setBundlePath(bundle.Path());

    UIDevice::useProfileFile("");
    EXPECT_EQ(UIDevice::currentDevice().machine(), "iPod5,1");
    EXPECT_EQ(UIDevice::currentDevice().model(), "iPod");
    UIDevice::useProfileFile(hostFile);
    EXPECT_EQ(UIDevice::currentDevice().machine(), "iPad1,1");

    NSBundle::mainBundle().setBundlePath(savedBundle);
    UIDevice::useProfileFile("");
    UIDevice::setProfileForTesting(DeviceProfile());
}

TEST(DeviceProfile, NumericComparisonOfVersionTexts)
{
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        { "10.0", "4.3", NSOrderedDescending }, { "4.3", "4.3", NSOrderedSame }, { "4.2.1", "4.3", NSOrderedAscending },
        { "6.1", "6.01", NSOrderedSame }, { "7.0", "7.0.1", NSOrderedAscending }, { "5.10", "5.9", NSOrderedDescending },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NSStringCompareNumeric(c.a, c.b), c.order) << c.a << " vs " << c.b;
}
