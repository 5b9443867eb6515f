#pragma once
// Legacy animation playback: the manager samples every playing Animation component (the
// fixed-step list while a fixed step is active, else the frame list).

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(AnimationManager, void, AnimationManagerUpdate, ());
