#pragma once
// The mesh's entry points for libraries below the meshes (the engine's class list).

#include "Runtime/Utilities/EntryPoint.h"

// The class-list entry of class 43.
ORVEL_ENTRY_POINT(Mesh, void, RegisterClass_Mesh, ());
