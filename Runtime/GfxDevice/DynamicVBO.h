#pragma once
// The per-frame buffer for geometry generated on the fly (GUI quads, particles, batches).

#include <cstdint>

class VertexChannelBindings;

enum DynamicRenderMode
{
    kDrawIndexedTriangles = 0,
    kDrawTriangleStrip = 1,
    kDrawQuads = 2,
    kDrawIndexedTriangleStrip = 3
};

class DynamicVBO
{
public:
    virtual ~DynamicVBO() {}
    // Hands out room for at most maxVertices vertices of the channels and maxIndices indices;
    // false when no chunk can be given (the caller then draws nothing).
    virtual bool GetChunk(std::uint32_t channelMask, std::uint32_t maxVertices, std::uint32_t maxIndices,
        DynamicRenderMode renderMode, void** outVertices, void** outIndices) = 0;
    virtual void ReleaseChunk(std::uint32_t actualVertices, std::uint32_t actualIndices) = 0;
    virtual void DrawChunk(const VertexChannelBindings& bindings) = 0;
    virtual void Recreate() {}
};
