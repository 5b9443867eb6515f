#pragma once
// The per-frame buffer for geometry generated on the fly (GUI quads, immediate shapes, batches).
// Calling order for one draw: GetChunk, write at most the vertices and indices asked for,
// ReleaseChunk with the counts written, then DrawChunk once.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class VertexChannelBindings;
struct ChannelInfo;

enum DynamicRenderMode
{
    kDrawIndexedTriangles = 0,
    kDrawTriangleStrip = 1,     // no indices
    kDrawQuads = 2,             // four vertices per quad, no indices
    kDrawIndexedTriangleStrip = 3
};

// Bytes per channel of the fixed interleaved chunk layout, in channel order.
inline std::uint32_t GetVertexChannelByteSize(int channel)
{
    return channel >= 0 && channel < kVertexChannelCount ? kVertexChannelByteSize[channel] : 0;
}
// Sum of the chunk-layout sizes of the channels in the mask.
inline std::uint32_t GetDynamicVertexStride(std::uint32_t channelMask)
{
    std::uint32_t stride = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
        stride += (channelMask & (1u << c)) ? kVertexChannelByteSize[c] : 0;
    return stride;
}

// The channels of the mask (which must hold Vertex) are stored as the chunk layout has them
// (three floats per position and normal, four colour bytes, two floats per texture coordinate,
// four per tangent), so a dynamic batch can copy them.
bool HasDynamicBatchLayout(const ChannelInfo* channels, std::uint32_t channelMask);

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
    virtual void ForgetLostObjects() {}
    virtual void Recreate() {}

    std::uint32_t GetChunkChannelMask() const { return m_ChannelMask; }
    std::uint32_t GetChunkStride() const { return m_Stride; }
    std::uint32_t GetLastVertexCount() const { return m_LastVertexCount; }
    std::uint32_t GetLastIndexCount() const { return m_LastIndexCount; }
    bool IsChunkInProgress() const { return m_ChunkInProgress; }

protected:
    std::uint32_t m_ChannelMask = 0;
    std::uint32_t m_Stride = 0;
    std::uint32_t m_LastVertexCount = 0;
    std::uint32_t m_LastIndexCount = 0;
    bool m_ChunkInProgress = false;
};
