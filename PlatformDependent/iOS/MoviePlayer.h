#pragma once
// Full-screen movie playback, as the shell's activity changes reach it.

#include "Runtime/Utilities/EntryPoint.h"

// Stops the full-screen movie that is playing, if any.
ORVEL_ENTRY_POINT(MoviePlayer, void, StopCurrentMovie, ());
