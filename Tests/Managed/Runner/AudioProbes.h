#pragma once
// The managed test runner's audio probes (OrvelEngineTests.AudioProbe): an audio manager whose
// kit output is captured, stepped by hand, clips made from WAV images written by code, and
// measures of what was mixed.

// `clock` is the runner's stepped clock: the audio manager mixes by real time in its update, so
// the probes put the engine on the clock that only frames advance.
void RegisterAudioProbes(double (*clock)());
// Destroys the probe's audio manager, when there is one (before the runtime goes down).
void StopAudioProbes();
