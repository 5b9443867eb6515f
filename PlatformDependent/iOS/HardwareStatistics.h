#pragma once
// The shell's hardware-statistics report, posted once at start-up.

#include "Runtime/Utilities/EntryPoint.h"

// Posts the report; the handle of the pending request, or null.
ORVEL_ENTRY_POINT(HardwareStatistics, void*, PostHardwareStatisticsReport, ());
ORVEL_ENTRY_POINT(HardwareStatistics, void, FreeHardwareStatisticsRequest, (void* request));
