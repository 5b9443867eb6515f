#pragma once
// The audio manager (global manager slot of the audio settings). Callers below the audio
// library reach it through these entry points.

#include "Runtime/Utilities/EntryPoint.h"

class GameManager;

// Pauses or resumes every playing channel of the manager in the audio slot.
ORVEL_ENTRY_POINT(AudioManager, void, AudioManagerSetPause, (GameManager& audio, bool paused));
// The audio parts of the frame: after each fixed step's scripts, and once per frame after the
// late scripts.
ORVEL_ENTRY_POINT(AudioManager, void, AudioManagerFixedUpdate, (GameManager& audio));
ORVEL_ENTRY_POINT(AudioManager, void, AudioManagerUpdate, (GameManager& audio));
