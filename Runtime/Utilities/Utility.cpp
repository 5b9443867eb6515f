#include "Runtime/Utilities/Utility.h"

#include "PlatformDependent/iOS/PlayerPrefs.h"

#include <string>

bool StringToBoolYesNo(std::string_view key, bool defaultValue)
{
    const std::string value = PlayerPrefs::GetString(std::string(key), std::string());
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void BoolToYesNoString(std::string_view key, bool value)
{
    PlayerPrefs::SetString(std::string(key), value ? "yes" : "no");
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
