#include "Runtime/Utilities/WallClock.h"

#include <atomic>
#include <ctime>

namespace
{
    // Constant-initialised, so a reader during static initialisation sees the system clock.
    std::atomic<WallClockSource> g_Source{nullptr};
}

std::int64_t GetWallClockSeconds()
{
    if (WallClockSource source = g_Source.load(std::memory_order_acquire))
        return source();
    return (std::int64_t)std::time(nullptr);
}

void SetWallClockSource(WallClockSource source)
{
    g_Source.store(source, std::memory_order_release);
}
