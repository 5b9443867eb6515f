#pragma once

// The engine's wall clock: whole seconds since 1970 (UTC), for the things that must differ from
// run to run (the scripts' random seed at start-up). Frame and real-time clocks are the time
// manager's; this one is never used for durations.
//
// Tests and input replays script it by installing a source of their own; a null source restores
// the system clock. Set it on the main thread before the code that reads it runs.

#include <cstdint>

typedef std::int64_t (*WallClockSource)();

std::int64_t GetWallClockSeconds();
void SetWallClockSource(WallClockSource source);
