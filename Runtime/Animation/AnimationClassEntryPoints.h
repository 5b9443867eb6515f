#pragma once
// The class-list entries of animation playback's classes (207 Motion, 74 AnimationClip, 71
// AnimationManager, 111 Animation), so that
// the engine core's class list can register them with their code where animation is part of the
// program, and without it elsewhere.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(AnimationClip, void, RegisterClass_Motion, ());
ORVEL_ENTRY_POINT(AnimationClip, void, RegisterClass_AnimationClip, ());
ORVEL_ENTRY_POINT(AnimationManager, void, RegisterClass_AnimationManager, ());
ORVEL_ENTRY_POINT(Animation, void, RegisterClass_Animation, ());
