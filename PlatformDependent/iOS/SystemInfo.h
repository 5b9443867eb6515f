#pragma once

// Clock and processor facts of the device, for the engine core.

// Seconds since the first call (which therefore returns 0), from the system's monotonic clock.
// Cannot fail; safe from any thread.
double GetTimeSinceStartup();

// Number of processors online, at least 1.
int GetProcessorCount();
