#pragma once
// A script's audio filter (its OnAudioFilterRead), as the script component reaches it.

#include "Runtime/Utilities/EntryPoint.h"

class Behaviour;

// Creates the filter of the script; its DSP, or null.
ORVEL_ENTRY_POINT(AudioCustomFilter, void*, AudioCustomFilterCreate, (Behaviour& behaviour));
ORVEL_ENTRY_POINT(AudioCustomFilter, void, AudioCustomFilterSetBypass, (void* dsp, bool bypass));
// Frees the filter and its DSP.
ORVEL_ENTRY_POINT(AudioCustomFilter, void, AudioCustomFilterDestroy, (void* dsp));
