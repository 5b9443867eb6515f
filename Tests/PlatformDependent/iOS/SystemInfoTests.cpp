#include "Tests/External/iOS/IOSKitTestSupport.h"

#include "External/iOS/SCNetworkReachability.h"
#include "External/iOS/UIApplication.h"
#include "PlatformDependent/iOS/SystemInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using namespace iostest;

TEST(SystemInfo, DeviceGenerationTable)
{
    struct Case
    {
        const char* model;
        std::int32_t generation;
    };
    const Case cases[] = {
        { "iPhone1,1", 1 }, { "iPhone1,2", 2 }, { "iPhone2,1", 3 }, { "iPhone3,1", 8 }, { "iPhone3,3", 8 },
        { "iPhone4,1", 11 }, { "iPhone6,2", 18 }, { "iPod1,1", 4 }, { "iPod2,1", 5 }, { "iPod3,1", 6 },
        { "iPod4,1", 9 }, { "iPod5,1", 14 }, { "iPad1,1", 7 }, { "iPhone5,1", 13 }, { "iPhone5,2", 13 },
        { "iPhone5,3", 17 }, { "iPhone5,4", 17 }, { "iPad2,1", 10 }, { "iPad2,4", 10 }, { "iPad2,5", 15 },
        { "iPad3,1", 12 }, { "iPad3,3", 12 }, { "iPad3,4", 16 }, { "iPhone7,1", 10001 }, { "iPhone1,3", 10001 },
        { "iPad4,1", 10002 }, { "iPad1,2", 10002 }, { "iPod6,1", 10003 }, { "iPod1,2", 10003 },
        { "x86_64", 0 }, { "", 0 }, { "iphone3,1", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceGenerationFromModel(c.model), c.generation) << c.model;
}

TEST(SystemInfo, LanguageTable)
{
    struct Case
    {
        std::vector<std::string> languages;
        std::int32_t code;
    };
    const Case cases[] = {
        { { "pt-PT" }, 28 }, { { "EN" }, 10 }, { { "xx" }, 40 }, { {}, 40 }, { { "e" }, 40 }, { { "fr", "en" }, 14 },
        { { "hr" }, 31 }, { { "sr-Latn" }, 31 }, { { "he" }, 17 }, { { "iw" }, 17 }, { { "id" }, 20 }, { { "in" }, 20 },
        { { "af" }, 0 }, { { "vi" }, 39 }, { { "zh-Hans" }, 6 }, { { "De-de" }, 15 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageCodeFromPreferredLanguages(c.languages), c.code) << (c.languages.empty() ? "none" : c.languages[0]);
}

TEST(SystemInfo, ScreenDensity)
{
    EXPECT_EQ(ScreenDPIFor("iPad2,5", 15, 1), 167);
    EXPECT_EQ(ScreenDPIFor("iPad3,4", 16, 2), 260);
    EXPECT_EQ(ScreenDPIFor("iPhone3,1", 8, 2), 320);
    EXPECT_EQ(ScreenDPIFor("iPod4,1", 9, 1), 160);
    // This device plays the built-in profile: a phone of scale 2.
    EXPECT_EQ(GetScreenDPI(), 320);
}

TEST(SystemInfo, ReachabilityFromFlags)
{
    const std::uint32_t reachable = kSCNetworkReachabilityFlagsReachable;
    const std::uint32_t required = kSCNetworkReachabilityFlagsConnectionRequired;
    const std::uint32_t carrier = kSCNetworkReachabilityFlagsIsWWAN;
    EXPECT_EQ(ReachabilityFromFlags(false, reachable), kNotReachable);
    EXPECT_EQ(ReachabilityFromFlags(true, 0), kNotReachable);
    EXPECT_EQ(ReachabilityFromFlags(true, carrier), kNotReachable);
    EXPECT_EQ(ReachabilityFromFlags(true, reachable | required), kNotReachable);
    EXPECT_EQ(ReachabilityFromFlags(true, reachable | required | carrier), kReachableViaCarrierDataNetwork);
    EXPECT_EQ(ReachabilityFromFlags(true, reachable | carrier), kReachableViaCarrierDataNetwork);
    EXPECT_EQ(ReachabilityFromFlags(true, reachable), kReachableViaLocalAreaNetwork);
}

TEST(SystemInfo, ReachabilityIsFixedByTheProfileElseTakenFromTheInterfaces)
{
    for (int fixed : { 0, 1, 2 })
    {
        DeviceProfile profile;
        profile.reachability = fixed;
        ProfileScope scope(profile);
        EXPECT_EQ(GetInternetReachability(), fixed);
    }
    // The machine's own answer: 2 exactly when an interface other than loopback is up with an address.
    ifaddrs* interfaces = nullptr;
    ASSERT_EQ(getifaddrs(&interfaces), 0);
    bool network = false;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next)
        network |= (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING) && !(entry->ifa_flags & IFF_LOOPBACK) &&
            entry->ifa_addr && (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
    freeifaddrs(interfaces);
    EXPECT_EQ(GetInternetReachability(), network ? kReachableViaLocalAreaNetwork : kNotReachable);
}

TEST(SystemInfo, SystemVersionAndOperatingSystemOfTheBuiltInProfile)
{
    EXPECT_EQ(GetSystemVersion(), "6.1");
    EXPECT_EQ(GetOperatingSystemString(), "iPhone OS 6.1");
    EXPECT_EQ(GetDeviceModelString(), "iPhone3,1");
    EXPECT_EQ(GetIOSDeviceGeneration(), 8);
    EXPECT_EQ(GetSystemLanguage(), 10);
    EXPECT_TRUE(CompareSystemVersion("6.0", "7.0"));
    EXPECT_TRUE(CompareSystemVersion("6.1", "6.1.1"));
    EXPECT_FALSE(CompareSystemVersion("6.1.1", "7.0"));
    EXPECT_FALSE(CompareSystemVersion("4.3", "6.1")); // below is exclusive
    EXPECT_FALSE(CompareSystemVersion("10.0", "11.0")); // numeric: 6 is below 10
}

TEST(SystemInfo, RealMachineFacts)
{
    EXPECT_EQ(GetProcessorCount(), static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    const std::uint64_t bytes = static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    // Within a few megabytes of the page count (the kernel's two views may differ slightly), and
    // right above 4 GiB, where a 32-bit product would wrap.
    EXPECT_NEAR(GetPhysicalMemoryMB(), static_cast<double>(bytes >> 20), 64.0);
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
    struct utsname system;
    ASSERT_EQ(uname(&system), 0);
    EXPECT_EQ(GetArchitectureName(), system.machine);
}

TEST(SystemInfo, CachedAnswersAreTheSameFromManyThreads)
{
    std::vector<std::thread> threads;
    std::vector<std::string> identifiers(8);
    std::vector<std::int32_t> generations(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            identifiers[i] = GetDeviceUniqueIdentifier();
            generations[i] = GetIOSDeviceGeneration();
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 1; i < 8; ++i)
    {
        EXPECT_EQ(identifiers[i], identifiers[0]);
        EXPECT_EQ(generations[i], 8);
    }
}

TEST(SystemInfo, DeviceIdentifierIsKeptPerApplicationAndNeverFromHardware)
{
    ScratchFolder library;
    const std::string first = ComputeDeviceUniqueIdentifier(library.Path() + "/Library");
    ASSERT_TRUE(IsUUIDText(first)) << first;
    // Kept: the same on the next start, a new one for another installation.
    EXPECT_EQ(ComputeDeviceUniqueIdentifier(library.Path() + "/Library"), first);
    ScratchFolder other;
    EXPECT_NE(ComputeDeviceUniqueIdentifier(other.Path()), first);

    // A damaged file is replaced by a new identifier, with a log line.
    library.Write("Library/OrvelDeviceIdentifier", "garbage");
    const std::string replaced = ComputeDeviceUniqueIdentifier(library.Path() + "/Library");
    EXPECT_TRUE(IsUUIDText(replaced));
    EXPECT_NE(replaced, first);

    DeviceProfile profile;
    profile.identifierForVendor = "0A1B2C3D-0000-4000-8000-00000000ABCD";
    profile.advertisingIdentifier = "11111111-2222-4333-8444-555555555555";
    {
        ProfileScope scope(profile);
        EXPECT_EQ(ComputeDeviceUniqueIdentifier(library.Path()), profile.identifierForVendor);
    }
    // Without a folder to keep one in, the advertising identifier serves only with tracking allowed.
    profile.identifierForVendor.clear();
    {
        ProfileScope scope(profile);
        EXPECT_EQ(ComputeDeviceUniqueIdentifier(""), "");
    }
    profile.advertisingTrackingEnabled = true;
    {
        ProfileScope scope(profile);
        EXPECT_EQ(ComputeDeviceUniqueIdentifier(""), profile.advertisingIdentifier);
    }
}

TEST(SystemInfo, DoNotBackUpAttributeGoesToTheUserNamespace)
{
    ScratchFolder folder;
    const std::string file = folder.Write("cached.bin", "data");
    const int result = SetDoNotBackUpAttribute(file);
    if (result != 0 && errno == ENOTSUP)
        GTEST_SKIP() << "the scratch file system keeps no user attributes";
    ASSERT_EQ(result, 0);
    unsigned char value = 0;
    EXPECT_EQ(getxattr(file.c_str(), "user.com.apple.MobileBackup", &value, 1), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(SetDoNotBackUpAttribute(folder.File("missing")), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(SystemInfo, OpenURLOnlyRecordsTheURL)
{
    UIApplication::sharedApplication().clearOpenedURLsForTesting();
    SystemLogCapture log;
    EXPECT_TRUE(OpenURL("itms-apps://example.com/app"));
    EXPECT_FALSE(OpenURL("`reboot`"));
    EXPECT_EQ(UIApplication::sharedApplication().openedURLs(), (std::vector<std::string>{ "itms-apps://example.com/app" }));
}
