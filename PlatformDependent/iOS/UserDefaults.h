#pragma once
// The platform's user-defaults store, as the player calls it.

// Writes pending changes of the store to its file.
void SynchronizeUserDefaults();
