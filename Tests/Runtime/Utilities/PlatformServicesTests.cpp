// The core's platform services: a call with nothing installed is a logged error naming the
// service and answers the neutral value; an installed table gets the call and its arguments.

#include <gtest/gtest.h>

#include "Runtime/Utilities/PlatformServices.h"
#include "Runtime/Utilities/StandardFolders.h"
#include "Runtime/Utilities/Utility.h"
#include "Tests/Common/LogCapture.h"

#include <functional>
#include <string>

namespace
{
// Installs a table for one test and puts back whatever was installed before.
class InstalledServices
{
public:
    explicit InstalledServices(const PlatformServices& services) : m_Previous(GetPlatformServices())
    {
        InstallPlatformServices(services);
    }
    ~InstalledServices() { InstallPlatformServices(m_Previous); }

private:
    PlatformServices m_Previous;
};

TEST(PlatformServices, EveryCallWithNothingInstalledLogsAnErrorAndAnswersTheNeutralValue)
{
    InstalledServices none{ PlatformServices() };
    const struct
    {
        const char* service;
        std::function<bool()> answersNeutral;
    } cases[] = {
        { "getApplicationContentsPath", [] { return PlatformApplicationContentsPath().empty(); } },
        { "getDocumentsPath", [] { return PlatformDocumentsPath().empty(); } },
        { "getCachesPath", [] { return PlatformCachesPath().empty(); } },
        { "getPreferenceString", [] { return PlatformPreferenceString("k", "fallback") == "fallback"; } },
        { "setPreferenceString", [] { return !SetPlatformPreferenceString("k", "v"); } },
        { "getPreferenceInt", [] { return PlatformPreferenceInt("k", 7) == 7; } },
        // The core's own users of the services report the same way.
        { "getDocumentsPath", [] { return GetPersistentDataPath().empty(); } },
        { "getPreferenceString", [] { return StringToBoolYesNo("k", true); } },
    };
    for (const auto& test : cases)
    {
        LogCapture log;
        EXPECT_TRUE(test.answersNeutral()) << test.service;
        ASSERT_EQ(log.Count(), 1u) << test.service;
        EXPECT_EQ(log.CountContaining(std::string("Platform service ") + test.service + " is not installed"), 1u)
            << log.GetMessages()[0];
    }
    // Asked again, it is reported again: a missing service is never silent.
    LogCapture log;
    PlatformPreferenceInt("k", 0);
    PlatformPreferenceInt("k", 0);
    EXPECT_EQ(log.Count(), 2u);
}

// What the double was asked, in order.
std::string& Asked()
{
    static std::string asked;
    return asked;
}

TEST(PlatformServices, AnInstalledTableAnswersWithoutALogLine)
{
    PlatformServices services;
    services.getApplicationContentsPath = [] { return std::string("/apps/Bag.app"); };
    services.getDocumentsPath = [] { return std::string(); };
    services.getCachesPath = [] { return std::string("/no/such/caches"); };
    services.getPreferenceString = [](const std::string& key, const std::string& defaultValue) {
        Asked() += "get " + key + " " + defaultValue + ";";
        return std::string("yes");
    };
    services.setPreferenceString = [](const std::string& key, const std::string& value) {
        Asked() += "set " + key + " " + value + ";";
        return true;
    };
    services.getPreferenceInt = [](const std::string& key, int defaultValue) {
        Asked() += "int " + key + " " + std::to_string(defaultValue) + ";";
        return 3;
    };
    InstalledServices installed(services);
    Asked().clear();

    LogCapture log;
    EXPECT_EQ(GetDataPath(), "/apps/Bag.app/Data");
    EXPECT_EQ(GetStreamingAssetsPath(), "/apps/Bag.app/Data/Raw");
    EXPECT_EQ(GetPersistentDataPath(), "");  // no documents folder to name
    EXPECT_TRUE(StringToBoolYesNo("Sound", false));
    BoolToYesNoString("Music", false);
    EXPECT_EQ(PlatformPreferenceInt("Quality", 1), 3);
    EXPECT_EQ(Asked(), "get Sound ;set Music no;int Quality 1;");
    EXPECT_EQ(log.Count(), 0u);
}

TEST(PlatformServices, TheClockAndTheProcessorCountNeedNoPlatform)
{
    InstalledServices none{ PlatformServices() };
    LogCapture log;
    const double first = GetTimeSinceStartup();
    const double second = GetTimeSinceStartup();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(second, first);
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_EQ(log.Count(), 0u);
}
} // namespace
