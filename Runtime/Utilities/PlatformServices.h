#pragma once
// What the engine core asks of the platform it runs on: the application's folders and the
// player's preferences. The platform layer sits above the engine, so the core owns this table and
// the platform fills it at start-up, before the engine starts (InstallIPhonePlatformServices, called
// by the shell; a test installs the platform's table or its own).
//
// A call while the service is not installed logs an error naming the service (every time: no
// caller asks on every frame) and answers the neutral value (an empty folder, the caller's default, false): a
// program that forgot to install shows it instead of quietly doing less than the player does.
//
// The clock and the processor count are not here: they are the operating system's, which the
// core reads itself (Runtime/Utilities/Utility.h).
//
// Installing is not synchronised: install before the engine's threads start, as the shell does;
// reading is safe from any thread once installed (the preferences store locks itself).

#include <string>

struct PlatformServices
{
    // The application's contents folder (the bundle folder holding "Data").
    std::string (*getApplicationContentsPath)() = nullptr;
    // The application's documents and caches folders (named only, not created).
    std::string (*getDocumentsPath)() = nullptr;
    std::string (*getCachesPath)() = nullptr;

    // The player's preferences (the platform's user-defaults store). Reads answer the caller's
    // default for a missing key or one holding another kind; writes answer false when refused.
    std::string (*getPreferenceString)(const std::string& key, const std::string& defaultValue) = nullptr;
    bool (*setPreferenceString)(const std::string& key, const std::string& value) = nullptr;
    int (*getPreferenceInt)(const std::string& key, int defaultValue) = nullptr;
};

// Replaces the installed table (a copy is kept). Installing an empty table uninstalls.
void InstallPlatformServices(const PlatformServices& services);
const PlatformServices& GetPlatformServices();

// The core's calls: the installed service's answer, or the neutral value after the error line.
std::string PlatformApplicationContentsPath();
std::string PlatformDocumentsPath();
std::string PlatformCachesPath();
std::string PlatformPreferenceString(const std::string& key, const std::string& defaultValue);
bool SetPlatformPreferenceString(const std::string& key, const std::string& value);
int PlatformPreferenceInt(const std::string& key, int defaultValue);
