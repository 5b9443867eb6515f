#pragma once
// The platform's user-defaults store, as the player calls it.

#include "Runtime/Utilities/EntryPoint.h"

// Writes pending changes of the store to its file.
ORVEL_ENTRY_POINT(UserDefaults, void, SynchronizeUserDefaults, ());
