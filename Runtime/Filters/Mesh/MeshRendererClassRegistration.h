#pragma once
// The mesh renderer's class-list entry, for the engine's class list below rendering.

#include "Runtime/Utilities/EntryPoint.h"

// Registers MeshRenderer (class 23) with its code.
ORVEL_ENTRY_POINT(MeshRenderer, void, RegisterClass_MeshRenderer, ());
