#pragma once
// Mesh filters: the mesh a filter component hands its renderer.

class Component;

void MeshFilterSetSharedMesh(Component& filter, int meshInstanceID);
// The class-list entry of class 33.
void RegisterClass_MeshFilter();
// The instance ID of the filter's mesh (0 for none).
int MeshFilterGetSharedMeshInstanceID(Component& filter);
