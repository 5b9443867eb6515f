#include "PlatformDependent/iOS/SystemInfo.h"

#include <cstdint>
#include <ctime>
#include <unistd.h>

namespace
{
    // The absolute clock counts nanoseconds: its time base is 1/1.
    const uint32_t kTimebaseNumerator = 1;
    const uint32_t kTimebaseDenominator = 1;

    uint64_t GetAbsoluteTime()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
    }

    struct StartupClock
    {
        uint64_t origin;
        double secondsPerTick;
    };

    const StartupClock& GetStartupClock()
    {
        // The first call fixes the zero point.
        static const StartupClock clock = { GetAbsoluteTime(), kTimebaseNumerator * 1e-9 / kTimebaseDenominator };
        return clock;
    }
}

double GetTimeSinceStartup()
{
    const StartupClock& clock = GetStartupClock();
    uint64_t now = GetAbsoluteTime();
    return static_cast<double>(now - clock.origin) * clock.secondsPerTick;
}

int GetProcessorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count >= 1 ? static_cast<int>(count) : 1;
}
