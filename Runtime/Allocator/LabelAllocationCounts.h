#pragma once

// Running counts of allocations per memory label, for the labels whose allocation paths count
// them: the global operator new (new_delete) and the audio kit's memory callbacks (FMOD). What a
// piece of code allocates under them is the difference of the counts over its run; frees do not
// lower them. Counted without a lock: increments racing on one label from two threads may count
// once.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

void CountLabelAllocation(MemLabelId label);
// 0 for a label outside the table.
uint64_t GetLabelAllocationCount(MemLabelId label);
