#pragma once

// AnimationClip (class 74): keyframed curves of an animation, owned by animation playback.
//
// Animation playback is not part of the program yet; what other subsystems call of it is
// declared here as entry points of its own (see Runtime/Utilities/EntryPoint.h).

#include "Runtime/Utilities/EntryPoint.h"

class Object;

// The clip's stored wrap mode ("m_WrapMode": 0 default, 1 once, 2 loop, 4 ping-pong, 8 clamp
// forever). The object is an AnimationClip.
ORVEL_ENTRY_POINT(AnimationClip, int, AnimationClipGetWrapMode, (Object& clip));
