#pragma once
// The managed test runner's asset-bundle probes (OrvelEngineTests.BundleProbe): the bytes of a
// small asset bundle made in code, and unloading every loaded bundle.

void RegisterBundleProbes();
