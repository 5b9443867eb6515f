#pragma once
// Mesh filters: the mesh a filter component hands its renderer.

#include "Runtime/Utilities/EntryPoint.h"

class Component;

ORVEL_ENTRY_POINT(MeshFilter, void, MeshFilterSetSharedMesh, (Component& filter, int meshInstanceID));
// The class-list entry of class 33.
ORVEL_ENTRY_POINT(MeshFilter, void, RegisterClass_MeshFilter, ());
// The instance ID of the filter's mesh (0 for none).
ORVEL_ENTRY_POINT(MeshFilter, int, MeshFilterGetSharedMeshInstanceID, (Component& filter));
