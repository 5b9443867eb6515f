#pragma once
// The text-mesh cache.

#include "Runtime/Utilities/EntryPoint.h"

// Drops every cached text mesh.
ORVEL_ENTRY_POINT(TextMeshGenerator, void, TextMeshGeneratorFlush, ());
// Once per frame: drops the cached text meshes not used for a while.
ORVEL_ENTRY_POINT(TextMeshGenerator, void, TextMeshGeneratorGarbageCollect, ());
