#pragma once
// The on-screen keyboard, as the engine below the shell calls it.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(Keyboard, void, HideOnScreenKeyboard, ());
