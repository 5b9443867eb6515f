#pragma once
// The ES 2.0 device's one dynamic vertex buffer: write areas (chunks) for geometry rebuilt every
// draw, and short-lived scratch storage for the device itself (quad conversion, copied indices,
// immediate-mode vertices).
//
// On GPUs that stream from client memory (useStreamingVertexBuffers) chunks are CPU areas drawn
// with client pointers; elsewhere they are staged in CPU memory and copied into rings of GL buffers
// (32 deep, 16 for small indices) used one after the other, so the CPU never rewrites a buffer the
// GPU may still read. Small and large requests go to separate rings so small buffers stay small.
//
// Chunk requests are checked: a vertex area whose size would overflow, a quad chunk beyond the
// quad index buffer, and released counts above what was granted are refused with an error and
// nothing is drawn. Rendering thread only.

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GLBuffers.h"
#include "Runtime/GfxDevice/GLDispatch.h"

#include <vector>

class GfxDeviceGLES20;

// A ring of GL buffers of one target.
class DynamicChunkStream
{
public:
    DynamicChunkStream(GLenum target, std::uint32_t byteSize, int bufferCount, bool mapped);
    ~DynamicChunkStream();
    DynamicChunkStream(const DynamicChunkStream&) = delete;
    DynamicChunkStream& operator=(const DynamicChunkStream&) = delete;

    void* Acquire(std::uint32_t bytes);
    // bytes 0: the count requested by Acquire.
    void Commit(std::uint32_t bytes);
    // Forgets the GL names (the context is gone) and makes new buffers.
    // Drops the buffers' names and memory records without GL calls (the context is gone).
    void ForgetBuffers();
    void Recreate();

    GLuint GetCurrentBuffer() const { return m_Current >= 0 ? m_Buffers[std::size_t(m_Current)] : 0; }
    std::uint32_t GetNextBufferSize() const { return m_Sizes[std::size_t(m_Next)]; }
    int GetBufferCount() const { return int(m_Buffers.size()); }
    std::uint32_t GetStagingCapacity() const { return m_StagingCapacity; }

private:
    void CreateBuffers();

    GLenum m_Target;
    std::vector<GLuint> m_Buffers;
    std::vector<std::uint32_t> m_Sizes;
    bool m_Mapped;
    int m_Next;
    int m_Current;
    std::uint8_t* m_Staging;
    std::uint32_t m_StagingCapacity;
    std::uint32_t m_Requested;
    std::uint32_t m_InitialSize;
};

class DynamicGLES2VBO : public DynamicVBO
{
public:
    explicit DynamicGLES2VBO(GfxDeviceGLES20& device);
    ~DynamicGLES2VBO() override;

    bool GetChunk(std::uint32_t channelMask, std::uint32_t maxVertices, std::uint32_t maxIndices,
        DynamicRenderMode renderMode, void** outVertices, void** outIndices) override;
    void ReleaseChunk(std::uint32_t actualVertices, std::uint32_t actualIndices) override;
    void DrawChunk(const VertexChannelBindings& bindings) override;
    void ForgetLostObjects() override;
    void Recreate() override;

    // Scratch storage of one target; see the header comment. Commit returns the GL buffer written
    // (0: draw from the returned client memory).
    void* AcquireDynamicScratch(GLenum target, std::uint32_t bytes, bool forceGL);
    GLuint CommitDynamicScratch(std::uint32_t bytes, bool forceGL);

    bool UsesClientMemory() const { return m_CpuVertices != nullptr; }
    // Ring a request of bytes goes to (for tests and diagnostics).
    const DynamicChunkStream* ChooseStream(GLenum target, std::uint32_t bytes) const;
    const DynamicChunkStream* GetSmallVertexStream() const { return m_Streams[kSmallVertices]; }
    const DynamicChunkStream* GetLargeVertexStream() const { return m_Streams[kLargeVertices]; }

    // Most vertices of a quads chunk: the quad index buffer's 16380 quads.
    static const std::uint32_t kMaxQuadVertices = 65520;

private:
    enum
    {
        kSmallVertices = 0,
        kLargeVertices = 1,
        kSmallIndices = 2,
        kLargeIndices = 3,
        kStreamCount = 4
    };
    DynamicChunkStream* Choose(GLenum target, std::uint32_t bytes) const;
    void GrowCpuArea(std::uint8_t*& area, std::uint32_t& capacity, std::uint32_t bytes);
    GLuint GetQuadIndexBuffer();

    GfxDeviceGLES20& m_Device;
    std::uintptr_t m_ChannelAddresses[kVertexChannelCount];
    DynamicRenderMode m_RenderMode;
    DynamicChunkStream* m_Streams[kStreamCount];
    DynamicChunkStream* m_ChunkVertexStream;
    DynamicChunkStream* m_ChunkIndexStream;
    DynamicChunkStream* m_ScratchStream;
    std::uint16_t* m_QuadIndices;
    GLuint m_QuadIndexBuffer;
    std::uint8_t* m_CpuVertices;
    std::uint32_t m_CpuVertexCapacity;
    std::uint8_t* m_CpuIndices;
    std::uint32_t m_CpuIndexCapacity;
    std::uint32_t m_GrantedVertices;
    std::uint32_t m_GrantedIndices;
};
