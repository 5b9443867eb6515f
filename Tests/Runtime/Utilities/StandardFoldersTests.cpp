#include <gtest/gtest.h>

#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "PlatformDependent/iOS/PlatformServicesIPhone.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/StandardFolders.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
// The core reaches the platform's folders through the table the platform installs at start-up.
[[maybe_unused]] const bool gPlatformServicesInstalled = (InstallIPhonePlatformServices(), true);
// Points the platform folders somewhere for one test and back to their defaults afterwards.
struct PlatformFolders
{
    PlatformFolders(const std::string& bundle, const std::string& home)
    {
        SetBundlePath(bundle);
        SetApplicationHomePath(home);
    }
    ~PlatformFolders()
    {
        SetBundlePath("");
        SetApplicationHomePath("");
    }
};

TEST(StandardFolders, DataFoldersHangOffTheBundle)
{
    PlatformFolders folders("/apps/Grocery.app", "/tmp");
    EXPECT_EQ(GetDataPath(), "/apps/Grocery.app/Data");
    EXPECT_EQ(GetStreamingAssetsPath(), "/apps/Grocery.app/Data/Raw");
}

TEST(StandardFolders, PersistentAndCacheFoldersAreCreatedOrEmpty)
{
    TemporaryFolder home;
    {
        PlatformFolders folders("/apps/Grocery.app", home.Path());
        EXPECT_EQ(GetPersistentDataPath(), home / "Documents");
        EXPECT_TRUE(IsDirectoryCreated(home / "Documents"));
        EXPECT_EQ(GetTemporaryCachePath(), home / "Library/Caches");
        EXPECT_TRUE(IsDirectoryCreated(home / "Library/Caches"));
    }
    {
        // A file where the home folder should be: nothing can be created below it.
        PlatformFolders folders("/apps/Grocery.app", home.Write("blocked", "x"));
        EXPECT_EQ(GetPersistentDataPath(), "");
        EXPECT_EQ(GetTemporaryCachePath(), "");
    }
}
} // namespace
