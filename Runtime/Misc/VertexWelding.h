#pragma once

// Merges vertices with identical positions in an indexed triangle list and rewrites the indices,
// so shared corners become one vertex (the collision-mesh extraction of meshes uses it).

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// remap receives, per input vertex, the index of the vertex it became. True when at least one
// vertex was merged (vertices shrink to the unique positions in order of first appearance and
// indices are rewritten); false when all positions are distinct (vertices and indices
// untouched). Positions are compared as floats; a NaN coordinate never matches. Indices must
// refer to existing vertices.
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
    dynamic_array<int32_t>& remap);
