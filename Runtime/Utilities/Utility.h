#pragma once
// Small services of the player runtime: yes/no preferences (through the platform's preferences,
// Runtime/Utilities/PlatformServices.h), absolute-time conversion, the real-time clock and the
// processor count. The clock and the processor count are the operating system's own (the
// monotonic clock, the processors online), so the core reads them itself: every program has them,
// whether or not a platform layer is installed.

#include <cstdint>
#include <string_view>

// Reads the preference as a string (empty when missing): exactly "yes" gives true, exactly
// "no" false, anything else the default.
bool StringToBoolYesNo(std::string_view key, bool defaultValue);
// Stores "yes" or "no" under the key.
void BoolToYesNoString(std::string_view key, bool value);

// Ticks of the system's absolute clock to nanoseconds: ticks * numerator / denominator of the
// clock's time base (64-bit unsigned arithmetic), the time base read once on first use. The
// absolute clock here is the monotonic clock counted in nanoseconds (time base 1/1).
std::uint64_t AbsoluteTimeToNanoseconds(std::uint64_t ticks);

struct AbsoluteTimeBase
{
    std::uint32_t numerator;
    std::uint32_t denominator;
};
AbsoluteTimeBase GetAbsoluteTimeBase();

// Seconds since the first call (which therefore returns 0), from the system's monotonic clock.
// Cannot fail; safe from any thread.
double GetTimeSinceStartup();

// Number of processors online, at least 1.
int GetProcessorCount();
