#pragma once
// The application's standard folders, built from the platform's folders (PlatformServices.h).

#include "Runtime/Utilities/EngineString.h"

// The application's contents folder joined with "Data".
EngineString GetDataPath();
// The data path joined with "Raw".
EngineString GetStreamingAssetsPath();
// The platform's documents folder, created with its missing parents when needed; empty when
// there is no documents folder or it cannot be created.
EngineString GetPersistentDataPath();
// The same for the platform's caches folder.
EngineString GetTemporaryCachePath();
