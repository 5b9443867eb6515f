#pragma once
// The audio classes' registrations, for the engine's class list below audio (the core does not
// link audio). Kept apart from the class headers, which bring the audio kit's interface.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(AudioManager, void, RegisterClass_AudioManager, ());
ORVEL_ENTRY_POINT(AudioClip, void, RegisterClass_AudioClip, ());
ORVEL_ENTRY_POINT(AudioBehaviour, void, RegisterClass_AudioBehaviour, ());
ORVEL_ENTRY_POINT(AudioSource, void, RegisterClass_AudioSource, ());
ORVEL_ENTRY_POINT(AudioListener, void, RegisterClass_AudioListener, ());
