#include <gtest/gtest.h>

#include "PlatformDependent/iOS/PlatformServicesIPhone.h"
#include "PlatformDependent/iOS/PlayerPrefs.h"
#include "Runtime/Utilities/Utility.h"

namespace
{
// The core reaches the platform's preferences through the table the platform installs at start-up.
[[maybe_unused]] const bool gPlatformServicesInstalled = (InstallIPhonePlatformServices(), true);
TEST(Utility, YesNoPreferencesCompareExactly)
{
    const char* key = "OrvelTestYesNo";
    PlayerPrefs::DeleteKey(key);
    EXPECT_TRUE(StringToBoolYesNo(key, true));
    EXPECT_FALSE(StringToBoolYesNo(key, false));

    BoolToYesNoString(key, true);
    EXPECT_EQ(PlayerPrefs::GetString(key), "yes");
    EXPECT_TRUE(StringToBoolYesNo(key, false));
    BoolToYesNoString(key, false);
    EXPECT_EQ(PlayerPrefs::GetString(key), "no");
    EXPECT_FALSE(StringToBoolYesNo(key, true));

    PlayerPrefs::SetString(key, "YES");
    EXPECT_FALSE(StringToBoolYesNo(key, false)); // capitals give the default
    EXPECT_TRUE(StringToBoolYesNo(key, true));
    PlayerPrefs::DeleteKey(key);
}
} // namespace
