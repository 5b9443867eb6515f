#include "Runtime/Utilities/Utility.h"

#include "Runtime/Utilities/PlatformServices.h"

#include <ctime>
#include <unistd.h>

#include <string>

bool StringToBoolYesNo(std::string_view key, bool defaultValue)
{
    const std::string value = PlatformPreferenceString(std::string(key), std::string());
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void BoolToYesNoString(std::string_view key, bool value)
{
    SetPlatformPreferenceString(std::string(key), value ? "yes" : "no");
}

AbsoluteTimeBase GetAbsoluteTimeBase()
{
    // The monotonic clock counts nanoseconds, so its time base is one to one.
    static const AbsoluteTimeBase timeBase = { 1, 1 };
    return timeBase;
}

std::uint64_t AbsoluteTimeToNanoseconds(std::uint64_t ticks)
{
    const AbsoluteTimeBase timeBase = GetAbsoluteTimeBase();
    return ticks * timeBase.numerator / timeBase.denominator;
}

namespace
{
std::uint64_t GetMonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(now.tv_nsec);
}
} // namespace

double GetTimeSinceStartup()
{
    // The first call fixes the zero point.
    static const std::uint64_t origin = GetMonotonicNanoseconds();
    return static_cast<double>(AbsoluteTimeToNanoseconds(GetMonotonicNanoseconds() - origin)) * 1e-9;
}

int GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count >= 1 ? static_cast<int>(count) : 1;
}
