#include "Runtime/Utilities/WallClock.h"

#include <atomic>
#include <ctime>

namespace
{
    // Constant-initialised, so a reader during static initialisation sees the system clock.
    std::atomic<WallClockSource> gSource{nullptr};
}

std::int64_t GetWallClockSeconds()
{
    if (WallClockSource source = gSource.load(std::memory_order_acquire))
        return source();
    return (std::int64_t)std::time(nullptr);
}

void SetWallClockSource(WallClockSource source)
{
    gSource.store(source, std::memory_order_release);
}
