#pragma once
// The mesh's functions for libraries below the meshes (the engine's class list).

// The class-list entry of class 43.
void RegisterClass_Mesh();

class Matrix4x4f;

// Writes vertexCount vertices interleaved in channel order (the dynamic buffer's layout: the
// channels of channelMask, each at its chunk size) into destination, positions through the
// matrix as points, normals and tangents as directions, the rest copied. channelData[c] and
// channelStrides[c] locate the first vertex of channel c; the channel formats must be the chunk
// layout's (floats, four colour bytes). Used by the device's dynamic batches.
void TransformVertexChannels(void* destination, const void* const* channelData, const int* channelStrides,
    unsigned channelMask, const Matrix4x4f& matrix, unsigned vertexCount);
