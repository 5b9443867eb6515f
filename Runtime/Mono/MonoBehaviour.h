#pragma once
// The script component (class 114), as callers below the scripting library reach it.

#include "Runtime/Utilities/EntryPoint.h"

class Component;

// Runs the script's disable messages before it is unloaded; true when the component is a script.
ORVEL_ENTRY_POINT(MonoBehaviour, bool, MonoBehaviourCallDisableMessages, (Component& behaviour));

struct AnimationEvent;

// Calls the script's method named by the event's function name, if its class has one, with at
// most one argument chosen by the method's parameter type (float, int, string, enum, Object or a
// managed AnimationEvent detached from the native event after the call), logging the animation
// event's signature error for other methods. Animation playback sets the event's firing state and
// the immediate-destroy guard around the call, and calls only scripts of active game objects.
ORVEL_ENTRY_POINT(MonoBehaviour, void, MonoBehaviourFireAnimationEvent, (Component& behaviour, AnimationEvent& event));
