/*
 * Answers the engine's questions about the device by asking the platform layer or the operating
 * system and mapping the raw answers to engine codes through tables and small pure functions.
 * Facts that stay fixed for the run sit in function-local statics, which C++ initializes once even
 * when several threads arrive together. The device identifier has its own mutex instead, because
 * an empty result must not be kept. It is looked for in a fixed order: vendor identifier, a UUID
 * file in the library folder, then the advertising identifier.
 */
#include "PlatformDependent/iOS/SystemInfo.h"

#include "External/iOS/NSLog.h"
#include "External/iOS/SCNetworkReachability.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIDevice.h"
#include "External/iOS/UIScreen.h"
#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <uuid/uuid.h>

const char* const kDeviceIdentifierFileName = "OrvelDeviceIdentifier";
const char* const kDoNotBackUpAttributeName = "user.com.apple.MobileBackup";

namespace
{
    // A text shorter than the prefix compares unequal, so no length check is needed first.
    bool StartsWith(const std::string& text, const char* prefix)
    {
        return text.compare(0, strlen(prefix), prefix) == 0;
    }

    // Rows of the generation table, tested in order. A row with a split gives `code` when the
    // number after the comma is below `split`, else `codeAtOrAboveSplit`.
    struct GenerationRow
    {
        const char* model;
        bool exact;
        std::int32_t code;
        int split;
        std::int32_t codeAtOrAboveSplit;
    };

    // The first match wins, so the bare "iPhone", "iPad" and "iPod" rows must stay last; a row
    // added after them for a newer model would never be reached.
    const GenerationRow kGenerationRows[] = {
        { "iPhone1,1", true, 1, 0, 0 },
        { "iPhone1,2", true, 2, 0, 0 },
        { "iPhone2,1", true, 3, 0, 0 },
        { "iPhone3,", false, 8, 0, 0 },
        { "iPhone4,", false, 11, 0, 0 },
        { "iPhone6,", false, 18, 0, 0 },
        { "iPod1,1", true, 4, 0, 0 },
        { "iPod2,1", true, 5, 0, 0 },
        { "iPod3,1", true, 6, 0, 0 },
        { "iPod4,1", true, 9, 0, 0 },
        { "iPod5,", false, 14, 0, 0 },
        { "iPad1,1", true, 7, 0, 0 },
        { "iPhone5,", false, 13, 3, 17 },
        { "iPad2,", false, 10, 5, 15 },
        { "iPad3,", false, 12, 4, 16 },
        { "iPhone", false, 10001, 0, 0 },
        { "iPad", false, 10002, 0, 0 },
        { "iPod", false, 10003, 0, 0 },
    };

    struct LanguageRow
    {
        const char* code;
        std::int32_t language;
    };

    // Keys are lower case and two letters long, as the lookup compares just two lowered
    // characters. Several codes may share a number: "he" and "iw" are the current and older codes
    // of one language.
    const LanguageRow kLanguageRows[] = {
        { "af", 0 }, { "ar", 1 }, { "eu", 2 }, { "be", 3 }, { "bg", 4 }, { "ca", 5 }, { "zh", 6 }, { "hr", 31 },
        { "cs", 7 }, { "da", 8 }, { "nl", 9 }, { "en", 10 }, { "et", 11 }, { "fo", 12 }, { "fi", 13 }, { "fr", 14 },
        { "de", 15 }, { "el", 16 }, { "he", 17 }, { "iw", 17 }, { "hu", 18 }, { "is", 19 }, { "id", 20 }, { "in", 20 },
        { "it", 21 }, { "ja", 22 }, { "ko", 23 }, { "lv", 24 }, { "lt", 25 }, { "no", 26 }, { "pl", 27 }, { "pt", 28 },
        { "ro", 29 }, { "ru", 30 }, { "sr", 31 }, { "sk", 32 }, { "sl", 33 }, { "es", 34 }, { "sv", 35 }, { "th", 36 },
        { "tr", 37 }, { "uk", 38 }, { "vi", 39 },
    };
    const std::int32_t kUnknownLanguage = 40;

    std::string TrimmedLine(std::string text)
    {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        return text;
    }

    std::string NewUUIDText()
    {
        uuid_t bytes;
        uuid_generate_random(bytes);
        // A UUID's text is 36 characters, plus the terminating zero.
        char text[37];
        uuid_unparse_upper(bytes, text);
        return text;
    }

    // Reads the kept identifier, or makes one and keeps it. Two processes racing here agree: the
    // new text is written to a private file and linked into place, which fails when another process
    // was first, and then its identifier is read.
    std::string KeptApplicationIdentifier(const std::string& libraryFolder)
    {
        if (libraryFolder.empty())
            return std::string();
        const std::string path = libraryFolder + "/" + kDeviceIdentifierFileName;
        // The second round serves a process that lost the race to link, or whose file vanished in
        // between; it normally finds the winner's file and returns from the read.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            struct stat status;
            if (stat(path.c_str(), &status) == 0)
            {
                std::string text;
                ReadFileToString(path, text);
                const std::string kept = TrimmedLine(text);
                if (IsUUIDText(kept))
                    return kept;
                ErrorString(std::string("The device identifier file \"") + path + "\" does not hold an identifier; a new one is made");
                // The bad file has to go, since link refuses a name that already exists and the
                // new identifier could not be put in place.
                unlink(path.c_str());
            }
            if (!CreateDirectoryRecursive(libraryFolder))
                return std::string();
            const std::string identifier = NewUUIDText();
            // The process number keeps two processes from writing to the same temporary file.
            const std::string temporary = path + ".tmp." + std::to_string(getpid());
            const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (descriptor < 0)
                return std::string();
            const std::string line = identifier + "\n";
            // A short write counts as a failure, and the data is flushed before the file gets its
            // final name, so that name is not given to a partly written identifier.
            const bool written = write(descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                fsync(descriptor) == 0;
            close(descriptor);
            // Unlike rename, link does not replace an existing file, so an identifier another
            // process has already handed out survives.
            const bool linked = written && link(temporary.c_str(), path.c_str()) == 0;
            // This removes just the temporary name; after a successful link the data stays
            // reachable through the final path.
            unlink(temporary.c_str());
            if (linked)
                return identifier;
            // A failed write would gain nothing from another round, while a failed link goes round
            // again to read the existing file.
            if (!written)
                return std::string();
            // Another process kept its identifier first: read that one on the next round.
        }
        return std::string();
    }

    // Held through the whole lookup, so threads calling GetDeviceUniqueIdentifier neither share a
    // temporary file name nor get different identifiers.
    Mutex s_IdentifierMutex;
}

std::string GetDeviceModelString()
{
    static const std::string model = UIDevice::currentDevice().machine();
    return model;
}

std::int32_t DeviceGenerationFromModel(const std::string& model)
{
    for (const GenerationRow& row : kGenerationRows)
    {
        if (row.exact ? model != row.model : !StartsWith(model, row.model))
            continue;
        // A split of 0 marks a row with one code for all its models.
        if (row.split == 0)
            return row.code;
        // The number starts right after the prefix, which ends in the comma: "iPad2,4" gives 4,
        // below 5, so code 10, while "iPad2,5" gives code 15.
        const int number = atoi(model.c_str() + strlen(row.model));
        return number < row.split ? row.code : row.codeAtOrAboveSplit;
    }
    return 0;
}

std::int32_t GetIOSDeviceGeneration()
{
    static const std::int32_t generation = DeviceGenerationFromModel(GetDeviceModelString());
    return generation;
}

std::string GetSystemName()
{
    static const std::string name = UIDevice::currentDevice().systemName();
    return name;
}

std::string GetSystemVersion()
{
    static const std::string version = UIDevice::currentDevice().systemVersion();
    return version;
}

std::string GetOperatingSystemString() { return GetSystemName() + " " + GetSystemVersion(); }

bool CompareSystemVersion(const char* lowest, const char* below)
{
    const std::string version = GetSystemVersion();
    // The range includes `lowest` and excludes `below`. Numeric comparison puts "10.0" after
    // "9.0", where plain text order would not. A null bound is compared as empty text.
    return NSStringCompareNumeric(version, lowest ? lowest : "") != NSOrderedAscending &&
        NSStringCompareNumeric(version, below ? below : "") == NSOrderedAscending;
}

std::int32_t GetPhysicalMemoryMB()
{
    static const std::int32_t megabytes = [] {
        struct sysinfo info;
        // totalram counts units of mem_unit bytes, so it is widened before multiplying. With
        // 1000000 units of 4096 bytes the result is 3906.
        if (sysinfo(&info) == 0 && info.totalram > 0)
            return static_cast<std::int32_t>(static_cast<std::uint64_t>(info.totalram) * info.mem_unit / 1048576u);
        // Fallback: page size times page count, in 64 bits (a 32-bit product wraps above 4 GiB).
        const long pageSize = sysconf(_SC_PAGESIZE);
        const long pages = sysconf(_SC_PHYS_PAGES);
        if (pageSize <= 0 || pages <= 0)
            return 0;
        return static_cast<std::int32_t>((static_cast<std::uint64_t>(pageSize) * static_cast<std::uint64_t>(pages)) >> 20);
    }();
    return megabytes;
}

std::string GetArchitectureName()
{
    static const std::string name = [] {
        struct utsname system;
        if (uname(&system) != 0 || system.machine[0] == '\0')
            return std::string("UNKNOWN");
        return std::string(system.machine);
    }();
    return name;
}

float ScreenDPIFor(const std::string& model, std::int32_t generation, float scale)
{
    // The generation matters for iPads alone. At scale 2 an iPad of generation 15 gives 334,
    // another iPad 260 and a phone 320.
    const float base = !StartsWith(model, "iPad") ? 160.0f : generation == 15 ? 167.0f : 130.0f;
    return base * scale;
}

float GetScreenDPI()
{
    const UIScreen* screen = UIScreen::mainScreen();
    // Without a main screen the scale counts as 1, which leaves the base density.
    return ScreenDPIFor(GetDeviceModelString(), GetIOSDeviceGeneration(), screen ? screen->scale() : 1.0f);
}

std::int32_t LanguageCodeFromPreferredLanguages(const std::vector<std::string>& languages)
{
    if (languages.empty() || languages.front().size() < 2)
        return kUnknownLanguage;
    // The cast to unsigned char is required, as tolower is undefined for negative values other
    // than EOF. "EN-us" becomes "en" and gives 10.
    const char first[2] = { static_cast<char>(std::tolower(static_cast<unsigned char>(languages.front()[0]))),
        static_cast<char>(std::tolower(static_cast<unsigned char>(languages.front()[1]))) };
    for (const LanguageRow& row : kLanguageRows)
        if (row.code[0] == first[0] && row.code[1] == first[1])
            return row.language;
    return kUnknownLanguage;
}

std::int32_t GetSystemLanguage()
{
    static const std::int32_t language = LanguageCodeFromPreferredLanguages(NSLocale::preferredLanguages());
    return language;
}

std::int32_t ReachabilityFromFlags(bool readable, std::uint32_t flags)
{
    if (!readable || !(flags & kSCNetworkReachabilityFlagsReachable))
        return kNotReachable;
    // A connection that must first be established counts as unreachable, except over the carrier
    // network; this test therefore has to come before the plain carrier test below.
    if ((flags & kSCNetworkReachabilityFlagsConnectionRequired) && !(flags & kSCNetworkReachabilityFlagsIsWWAN))
        return kNotReachable;
    if (flags & kSCNetworkReachabilityFlagsIsWWAN)
        return kReachableViaCarrierDataNetwork;
    return kReachableViaLocalAreaNetwork;
}

std::int32_t GetInternetReachability()
{
    const SCNetworkReachability reachability = SCNetworkReachability::createWithZeroAddress();
    std::uint32_t flags = 0;
    const bool readable = reachability.getFlags(flags);
    return ReachabilityFromFlags(readable, flags);
}

std::string ComputeDeviceUniqueIdentifier(const std::string& libraryFolder)
{
    // A vendor identifier ends the search before the library folder is touched, so no file is made
    // on such devices.
    const std::string vendor = UIDevice::currentDevice().identifierForVendor();
    if (!vendor.empty())
        return vendor;
    const std::string kept = KeptApplicationIdentifier(libraryFolder);
    if (!kept.empty())
        return kept;
    ASIdentifierManager& advertising = ASIdentifierManager::sharedManager();
    if (advertising.isAdvertisingTrackingEnabled())
        return advertising.advertisingIdentifier();
    return std::string();
}

std::string GetDeviceUniqueIdentifier()
{
    Mutex::AutoLock lock(s_IdentifierMutex);
    static std::string identifier;
    // An empty answer is not kept: a later call searches again, for instance once the library
    // folder can be named.
    if (identifier.empty())
        identifier = ComputeDeviceUniqueIdentifier(GetLibraryPath());
    return identifier;
}

bool OpenURL(const std::string& url) { return UIApplication::sharedApplication().openURL(url); }

int SetDoNotBackUpAttribute(const std::string& path)
{
    const unsigned char one = 1;
    // With flags 0 the attribute is created or overwritten, so marking a file twice succeeds as
    // well.
    return setxattr(path.c_str(), kDoNotBackUpAttributeName, &one, sizeof(one), 0);
}
