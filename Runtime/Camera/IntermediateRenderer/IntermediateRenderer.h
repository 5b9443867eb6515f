#pragma once
// Intermediate renderers: draw requests for one frame that hold a mesh without a component.

#include "Runtime/Utilities/EntryPoint.h"

class Mesh;

// Every intermediate renderer drawing the mesh forgets it (the mesh is going).
ORVEL_ENTRY_POINT(IntermediateRenderer, void, IntermediateRenderersForgetMesh, (Mesh& mesh));
