#pragma once
// The script component (class 114), as callers below the scripting library reach it.

#include "Runtime/Utilities/EntryPoint.h"

class Component;

// Runs the script's disable messages before it is unloaded; true when the component is a script.
ORVEL_ENTRY_POINT(MonoBehaviour, bool, MonoBehaviourCallDisableMessages, (Component& behaviour));
