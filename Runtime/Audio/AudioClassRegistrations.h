#pragma once
// The audio classes' registrations, for the engine's class list below audio (the core does not
// link audio). Kept apart from the class headers, which bring the audio kit's interface.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(AudioManager, void, RegisterClass_AudioManager, ());
