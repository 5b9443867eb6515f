#pragma once
// The level-of-detail group manager; the quality settings push their bias and maximum level.

#include "Runtime/Utilities/EntryPoint.h"

class LODGroupManager;

ORVEL_ENTRY_POINT(LODGroupManager, LODGroupManager*, GetLODGroupManager, ());
ORVEL_ENTRY_POINT(LODGroupManager, void, LODGroupManagerSetLODBias, (LODGroupManager& manager, float bias));
ORVEL_ENTRY_POINT(LODGroupManager, void, LODGroupManagerSetMaximumLOD, (LODGroupManager& manager, int maximumLOD));
