#pragma once

// Unloading unused assets: finds every loaded object that nothing reachable from the scene,
// the global managers or (when asked) the managed heap references, destroys it, and lets the
// persistent manager drop the files no loaded object needs any more.

// Runs a full collection on the main thread.
void UnloadUnusedAssets(bool includeMonoReferencedObjects);
