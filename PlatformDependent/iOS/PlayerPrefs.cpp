#include "PlatformDependent/iOS/PlayerPrefs.h"
#include "PlatformDependent/iOS/UserDefaults.h"

#include "External/iOS/NSBundle.h"
#include "External/iOS/NSUserDefaults.h"
#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/PlayerSteps.h"

namespace
{
    Mutex s_StoreMutex;

    // The standard store, given its file in the library folder on first use (unless its owner or a
    // test gave it one already).
    NSUserDefaults& Store()
    {
        Mutex::AutoLock lock(s_StoreMutex);
        static bool placed = false;
        if (!placed)
        {
            placed = true;
            if (NSUserDefaults::standardStorePath().empty())
            {
                const std::string library = GetLibraryPath();
                std::string name = NSBundle::mainBundle().bundleIdentifier();
                if (name.empty() || name.find('/') != std::string::npos || name[0] == '.')
                    name = "orvel-player";
                if (!library.empty())
                    NSUserDefaults::setStandardStorePath(library + "/Preferences/" + name + ".json");
            }
        }
        return NSUserDefaults::standardUserDefaults();
    }
}

std::string PlayerPrefs::EscapeKey(const std::string& key)
{
    std::string escaped = key;
    for (char& c : escaped)
        if (c == '@')
            c = '_';
    return escaped;
}

std::string PlayerPrefs::GetStorePath()
{
    Store();
    return NSUserDefaults::standardStorePath();
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    return Store().setString(EscapeKey(key), value);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    std::string value;
    return Store().stringForKey(EscapeKey(key), value) ? value : defaultValue;
}

bool PlayerPrefs::SetInt(const std::string& key, int value)
{
    return Store().setInteger(EscapeKey(key), value);
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    std::int64_t value = 0;
    return Store().integerForKey(EscapeKey(key), value) ? static_cast<int>(static_cast<std::uint32_t>(value)) : defaultValue;
}

bool PlayerPrefs::SetFloat(const std::string& key, float value)
{
    return Store().setFloat(EscapeKey(key), value);
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    NSUserDefaults& store = Store();
    const std::string escaped = EscapeKey(key);
    double number = 0;
    if (store.floatForKey(escaped, number))
        return static_cast<float>(number);
    std::int64_t integer = 0;
    if (store.integerForKey(escaped, integer))
        return static_cast<float>(integer);
    return defaultValue;
}

bool PlayerPrefs::HasKey(const std::string& key)
{
    return Store().kindForKey(EscapeKey(key)) != NSUserDefaults::kNone;
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    Store().removeObjectForKey(EscapeKey(key));
}

void PlayerPrefs::DeleteAll()
{
    Store().removeAllObjects();
}

bool PlayerPrefs::Sync()
{
    // The store names its file in the one line of a run of failures and says when writing works
    // again, as every writer of the game's files does; nothing is added here.
    return Store().synchronize();
}

void SynchronizeUserDefaults()
{
    PlayerPrefs::Sync();
}

namespace
{
    // The standard store's lines go to the engine's log, beside those of every other file the game
    // writes, whoever synchronizes it (the preferences, the shell's pause).
    const bool gStoreReportsToTheLog = [] {
        NSUserDefaults::standardUserDefaults().setWriteReporter([](const NSUserDefaults::WriteReport& report) {
            if (report.failed)
                ErrorString(report.line);
            else
                LogString(report.line);
        });
        return true;
    }();

    // The player's shutdown writes the pending preferences.
    const bool gPlayerPrefsPlayerStepRegistered = RegisterPlayerStep(kPlayerWritePreferences, &SynchronizeUserDefaults);
}
