#pragma once
// The shell's hardware-statistics report, posted once at start-up.

// Posts the report; the handle of the pending request, or null.
void* PostHardwareStatisticsReport();
void FreeHardwareStatisticsRequest(void* request);

// The report describes the device once per installation: at the first interactive start with the
// player settings' "enableHWStatistics" set, it posts an HTML form to "<endpoint>/hwstats" and
// marks the preference "StatsDone" "yes" before anything is sent, so a report that fails is not
// tried again. The endpoint and the digest's salt are the bundle property list's
// "OrvelHardwareStatisticsURL" and "OrvelHardwareStatisticsSalt"; with no endpoint nothing is
// sent and the mark stays unset. Nothing reads the answer. Main thread, at start-up.

#include <string>

class WWW;

struct HardwareStatisticsFields
{
    std::string os, cpu, gfxname, gfxvendor, gfxversion, gfxdriver;
    int cpucount = 0, ram = 0, vram = 0;
    unsigned screenWidth = 0, screenHeight = 0;
    int platform = 8;
    int flags = 0;
    std::string build, appId, uuid, model, engineVersion;
};

extern const char* const kHardwareStatisticsDoneKey;   // "StatsDone"
extern const char* const kHardwareStatisticsURLKey;    // "OrvelHardwareStatisticsURL"
extern const char* const kHardwareStatisticsSaltKey;   // "OrvelHardwareStatisticsSalt"

// The form escaping of one field: a space becomes "+"; bytes below 0x20 or above 0x7E and the
// characters @ & ; : < > = ? " ' / \ ! # % + become "%" and two lower-case hexadecimal digits.
std::string EscapeHardwareStatisticsField(const std::string& text);
// The version text without " <driver>" when the driver text occurs in it at position 2 or later.
std::string VersionWithoutDriver(const std::string& version, const std::string& driver);
// MD5 of salt, uuid, os, cpu, gfxname, gfxvendor and gfxversion, as 32 lower-case hex digits.
std::string HardwareStatisticsDigest(const std::string& salt, const HardwareStatisticsFields& fields);
// The form body, fields in the report's order.
std::string HardwareStatisticsBody(const std::string& salt, const HardwareStatisticsFields& fields);
// The fields of this device, its graphics device and its build.
HardwareStatisticsFields CollectHardwareStatistics();
// The report's request when the conditions hold (see above), else null.
WWW* PostHardwareStatistics();
