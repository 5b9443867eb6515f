#pragma once
// Mesh combining: one mesh built out of several, each source contributing all its vertices (moved
// by its matrix when asked) and the triangles of one of its sub-meshes, merged into one sub-mesh
// or kept one sub-mesh per source. Scripts merge many small objects into one draw with it.
//
// A source counts when its mesh is there, holds its vertex data in memory and names a sub-mesh it
// has; the others are skipped (a null mesh or a bad sub-mesh index with a warning). Channels that
// some sources lack get defaults: normal (0, 1, 0), tangent (1, 0, 0, 1), texture coordinates
// (0, 0), colour white, no skin (zero weights). Skin indices move past the bind poses of the
// sources before. A source under a mirroring matrix has its triangles reversed so that it keeps
// its visible side.
//
// Refused before the destination changes (error, nothing written): an unreadable destination or
// source, a destination among the sources, and a vertex total that 16-bit indices cannot address.

#include <cstddef>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    int subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
    // Scale (x, y) and offset (z, w) of the second texture coordinates.
    Vector4f lightmapTilingOffset = Vector4f(1, 1, 0, 0);
};

void CombineMeshes(const CombineInstance* instances, std::size_t count, Mesh& destination, bool mergeSubMeshes, bool useMatrices);
