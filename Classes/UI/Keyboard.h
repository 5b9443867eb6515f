#pragma once
// The on-screen keyboard, as the engine below the shell calls it.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(Keyboard, void, HideOnScreenKeyboard, ());
// The keyboard delegate singleton (made at launch) and the reorientation bracket around a forced
// rotation of the content.
ORVEL_ENTRY_POINT(Keyboard, void, InitializeKeyboardDelegate, ());
ORVEL_ENTRY_POINT(Keyboard, void, KeyboardStartReorientation, ());
ORVEL_ENTRY_POINT(Keyboard, void, KeyboardFinishReorientation, ());
