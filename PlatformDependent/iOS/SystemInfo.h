#pragma once
// Facts of the device for the engine: model and generation, operating system, processors, memory,
// screen density, preferred language, network reachability, the device identifier, the real-time
// clock, URL opening and the no-backup mark of cached files.
//
// The device's own facts (model, system, screens, languages, identifiers) come from the platform
// layer's device profile; processors, memory and architecture are the real machine's. Answers that
// cannot change while the process runs are computed once, on first use, and kept; the caches are
// filled thread-safely, since worker and loading threads ask as well. Reachability is asked again
// on every call. Each table is also offered as a pure function of its input, which the cached
// answers are built on.

#include "Runtime/Utilities/Utility.h"

#include <cstdint>
#include <string>
#include <vector>

// The real-time clock and the processor count are the core's (GetTimeSinceStartup,
// GetProcessorCount), which reads them from the operating system.

// The hardware model text ("iPhone3,1"), cached.
std::string GetDeviceModelString();
// Device generation code of a model text (1 "iPhone1,1" ... 10001-10003 unknown iPhone, iPad,
// iPod; 0 anything else).
std::int32_t DeviceGenerationFromModel(const std::string& model);
// The generation of this device, cached.
std::int32_t GetIOSDeviceGeneration();

std::string GetSystemName();
std::string GetSystemVersion();
// "<system name> <system version>".
std::string GetOperatingSystemString();
// True when the system version is at least `lowest` and below `below`, comparing numerically.
bool CompareSystemVersion(const char* lowest, const char* below);

// Physical memory in megabytes (truncated), cached; 0 when it cannot be told. Computed in 64 bits.
std::int32_t GetPhysicalMemoryMB();
// The machine's architecture name (uname), or "UNKNOWN".
std::string GetArchitectureName();

// Screen density: 160 for devices other than iPads; iPads 167 for generation 15, else 130; times
// the main screen's scale.
float ScreenDPIFor(const std::string& model, std::int32_t generation, float scale);
float GetScreenDPI();

// Language code of the first preferred language (its first two letters, any case); 40 for no entry
// or an unknown language.
std::int32_t LanguageCodeFromPreferredLanguages(const std::vector<std::string>& languages);
std::int32_t GetSystemLanguage();

enum InternetReachability
{
    kNotReachable = 0,
    kReachableViaCarrierDataNetwork = 1,
    kReachableViaLocalAreaNetwork = 2
};
// Code from the reachability flags of the zero address (`readable` false: the flags could not be read).
std::int32_t ReachabilityFromFlags(bool readable, std::uint32_t flags);
// Asks the network every call.
std::int32_t GetInternetReachability();

// The per-installation identifier: the profile's vendor identifier when it gives one, else a random
// UUID made once for this application and kept in "OrvelDeviceIdentifier" of the library folder,
// else (no folder to keep it in) the advertising identifier when the user allows tracking, else
// empty. Never derived from the hardware. Cached after the first non-empty answer.
std::string GetDeviceUniqueIdentifier();
// The same decision for a given library folder, not cached.
std::string ComputeDeviceUniqueIdentifier(const std::string& libraryFolder);
extern const char* const kDeviceIdentifierFileName; // "OrvelDeviceIdentifier"

// Asks the platform application to open the URL (it is recorded and logged there, nothing else).
bool OpenURL(const std::string& url);

// Marks a file to be left out of backups: the one byte 1 as the extended attribute
// "com.apple.MobileBackup" of the user namespace. Returns setxattr's result (0, or -1 with errno).
int SetDoNotBackUpAttribute(const std::string& path);
extern const char* const kDoNotBackUpAttributeName; // "user.com.apple.MobileBackup"
