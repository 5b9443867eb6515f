#pragma once
// The managed test runner's HTTP probes (OrvelEngineTests.HttpProbe): a scripted loopback server
// and turns of the main run loop.

void RegisterHttpProbes();
// Stops the server, when one runs (before the runtime goes down).
void StopHttpProbes();
