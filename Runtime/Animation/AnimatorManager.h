#pragma once
// The Animator components' passes: two in each fixed step and two once per frame. The manager
// exists only when animators are part of the program.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(AnimatorManager, void, AnimatorManagerFixedUpdateFirstPass, ());
ORVEL_ENTRY_POINT(AnimatorManager, void, AnimatorManagerFixedUpdateSecondPass, ());
ORVEL_ENTRY_POINT(AnimatorManager, void, AnimatorManagerUpdateFirstPass, ());
ORVEL_ENTRY_POINT(AnimatorManager, void, AnimatorManagerUpdateSecondPass, ());
