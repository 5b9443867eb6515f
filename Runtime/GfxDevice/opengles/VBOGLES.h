#pragma once
// Vertex buffers of the OpenGL ES 1.1 device, drawn through the fixed-function client arrays.
//
// GLESVBO keeps one GL vertex buffer for static data (none while a stream is rewritten often, on
// GPUs other than Adreno: it then draws from its CPU copy) and draws indices straight from the
// caller's memory (DrawsFromCpuIndices, so the mesh keeps them). The array set-up of each source
// channel mask is recorded in a vertex array object when the extension is there, the bindings are
// the default ones and no unit generates coordinates from positions or normals.
//
// DynamicGLESVBO serves per-frame geometry from CPU memory only: its areas only grow, and it owns
// no GL object, so it survives ForgetCachedState and context loss as it is. Chunk requests are
// checked: a vertex area whose size would overflow, a quad chunk beyond the quad index array
// (65520 vertices) and released counts above what was granted are refused with an error, and
// nothing is drawn.
//
// Rendering thread only.

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GLBuffers.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <map>

// Points the client arrays at the channels the bindings want (missing channels' slots off),
// feeds positions or normals to the units that generate coordinates from them, and disables
// arrays no longer wanted; updates the device's record of enabled arrays.
void SetupClientArraysGLES(GfxDeviceGLES& device, const VertexChannelBindings& bindings,
    const void* const addresses[kVertexChannelCount], const std::int32_t strides[kVertexChannelCount],
    const std::int32_t components[kVertexChannelCount], const GLenum types[kVertexChannelCount],
    std::uint32_t missingChannels);
// Every client array off (vertex array object 0 bound first, with the extension).
void DisableClientArraysGLES(GfxDeviceGLES& device);

class GLESVBO : public BufferedVBO
{
public:
    explicit GLESVBO(GfxDeviceGLES& device);
    ~GLESVBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const IndexBufferData& data) override;
    void Draw(const VertexChannelBindings& bindings, std::uint32_t firstIndexByte, std::uint32_t indexCount,
        std::int32_t topology, std::uint32_t firstVertex, std::uint32_t vertexCount) override;
    void DrawWithIndices(const VertexChannelBindings& bindings, const std::uint16_t* indices, std::uint32_t indexCount,
        std::int32_t topology, std::uint32_t firstVertex, std::uint32_t endVertex, std::uint32_t vertexCount) override;
    void Recreate() override;
    void UnmapVertexStream(std::uint32_t stream) override;
    bool IsVertexBufferLost() const override;
    bool IsIndexBufferLost() const override { return false; }
    bool DrawsFromCpuVertices() const override { return false; }
    bool DrawsFromCpuIndices() const override { return true; }
    void Cleanup() override;

    // For tests and diagnostics.
    GLuint GetVertexBufferName() const { return m_VertexBuffer; }
    std::size_t GetCachedVertexArrayObjectCount() const { return m_VertexArrays.size(); }

private:
    bool WantsGLBuffer() const;
    void UploadCpuCopy();
    void ClearVertexArrayObjects();
    void DrawInternal(const VertexChannelBindings& bindings, const std::uint16_t* indices, std::uint32_t indexCount,
        std::int32_t topology, std::uint32_t vertexCount, bool useCache);

    GfxDeviceGLES& m_Device;
    const std::uint16_t* m_Indices; // the caller's; nothing is copied
    std::uint32_t m_IndexCount;
    std::uint32_t m_TopologyMask;
    GLuint m_VertexBuffer;
    std::map<std::uint32_t, GLuint> m_VertexArrays;
};

class DynamicGLESVBO : public DynamicVBO
{
public:
    explicit DynamicGLESVBO(GfxDeviceGLES& device);
    ~DynamicGLESVBO() override;

    bool GetChunk(std::uint32_t channelMask, std::uint32_t maxVertices, std::uint32_t maxIndices,
        DynamicRenderMode renderMode, void** outVertices, void** outIndices) override;
    void ReleaseChunk(std::uint32_t actualVertices, std::uint32_t actualIndices) override;
    void DrawChunk(const VertexChannelBindings& bindings) override;
    void Recreate() override {}

    // Forgets any chunk in progress or released but not drawn (the areas are kept).
    void ResetChunkState();

    std::uint32_t GetVertexCapacity() const { return m_VertexCapacity; }
    std::uint32_t GetIndexCapacity() const { return m_IndexCapacity; }

    static const std::uint32_t kQuadCount = 16380;

private:
    GfxDeviceGLES& m_Device;
    const void* m_ChannelAddresses[kVertexChannelCount];
    DynamicRenderMode m_RenderMode;
    std::uint8_t* m_VertexArea;
    std::uint32_t m_VertexCapacity;
    std::uint8_t* m_IndexArea;
    std::uint32_t m_IndexCapacity;
    std::uint16_t* m_QuadIndices;
    std::uint32_t m_GrantedVertices;
    std::uint32_t m_GrantedIndices;
};
