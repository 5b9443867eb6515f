#pragma once
// The OpenGL ES 2.0 vertex buffer and the vertex attribute set-up shared by the ES 2.0 buffers.
//
// GLES2VBO uploads its CPU copy into one GL buffer (three rotating ones for a stream rewritten
// often: each update writes only the buffer it rotates to, so the GPU may still read the two
// others, and draws read the newest one) and its indices into a GL index buffer, and records the attribute set-up of each channel
// mask it is drawn with in a vertex array object, so that a repeated draw binds one object instead
// of setting every attribute again. Small dynamic data stays in client memory on devices that
// stream it better from there (useStreamingVertexBuffers); client pointers are never set while a
// vertex array object other than 0 is bound.
//
// Index ranges handed to Draw come from sub-mesh records read from asset files: a range outside
// the stored indices is refused with an error and nothing is drawn.

#include "Runtime/GfxDevice/GLBuffers.h"
#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/VBO.h"

#include <map>
#include <vector>

class GfxDeviceGLES20;

// Sets the generic attribute arrays for a draw: each slot the bindings feed, except slots whose
// source channel is missing from the data, points at its channel (address, stride, component
// count, GL type per channel); slots no longer wanted are disabled; texture units that generate
// coordinates from positions or normals get those channels. Updates the device's record of
// enabled attributes.
void SetupVertexAttributes(GfxDeviceGLES20& device, const VertexChannelBindings& bindings,
    const void* const addresses[kVertexChannelCount], const std::int32_t strides[kVertexChannelCount],
    const std::int32_t components[kVertexChannelCount], const GLenum types[kVertexChannelCount],
    std::uint32_t missingChannels);

// GL attribute location of a vertex input slot, or -1 for slots without one.
std::int32_t GetAttributeLocationForSlot(std::int32_t slot);

class GLES2VBO : public BufferedVBO
{
public:
    explicit GLES2VBO(GfxDeviceGLES20& device);
    ~GLES2VBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const IndexBufferData& data) override;
    void Draw(const VertexChannelBindings& bindings, std::uint32_t firstIndexByte, std::uint32_t indexCount,
        std::int32_t topology, std::uint32_t firstVertex, std::uint32_t vertexCount) override;
    void DrawWithIndices(const VertexChannelBindings& bindings, const std::uint16_t* indices, std::uint32_t indexCount,
        std::int32_t topology, std::uint32_t firstVertex, std::uint32_t endVertex, std::uint32_t vertexCount) override;
    void ForgetLostObjects() override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& out, std::uint32_t stream) override;
    void UnmapVertexStream(std::uint32_t stream) override;
    bool IsVertexBufferLost() const override;
    bool DrawsFromCpuVertices() const override { return m_VertexBuffers[0] == 0; }
    bool DrawsFromCpuIndices() const override { return m_IndexBuffer == 0; }
    std::int32_t GetCpuMemorySize() const override { return 0; }
    void Cleanup() override;

    // For tests and diagnostics.
    GLuint GetVertexBufferName(int index) const { return m_VertexBuffers[index]; }
    std::int32_t GetCurrentVertexBufferIndex() const { return m_CurrentBuffer; }
    GLuint GetIndexBufferName() const { return m_IndexBuffer; }
    bool AreVertexArrayObjectsAllowed() const { return m_VAOAllowed; }
    std::size_t GetCachedVertexArrayObjectCount() const;

private:
    typedef std::map<std::uint32_t, GLuint> VertexArrayObjectCache;
    enum
    {
        kCacheIndexed = 0,
        kCacheNoIndexBuffer = 1,
        kCacheReserved = 2,
        kCacheCount = 3
    };

    void UploadVertices(bool recreateStorage);
    // Writes the CPU copy into GL vertex buffer index, specifying its storage when it is smaller
    // than the used size (or when asked to), and counts the upload.
    void WriteVertexBuffer(int index, bool recreateStorage);
    void UploadIndices();
    void ClearVertexArrayObjectCaches();
    int GetVertexBufferCount() const;
    void DrawInternal(const VertexChannelBindings& bindings, const void* indexSource, GLuint indexBuffer,
        std::uint32_t indexCount, std::int32_t topology, std::uint32_t vertexCount, VertexArrayObjectCache* cache);

    GfxDeviceGLES20& m_Device;
    ChannelInfo m_DrawChannels[kVertexChannelCount];
    // The indices as handed in, kept here: client-memory draws and quad conversion read them
    // long after UpdateIndexData returned.
    std::vector<std::uint16_t> m_Indices;
    GLuint m_VertexBuffers[3];
    // Storage size of each GL vertex buffer, and a bit per buffer that holds the current contents.
    std::int32_t m_VertexBufferSizes[3];
    std::uint32_t m_CurrentContentBuffers;
    std::int32_t m_CurrentBuffer;
    GLuint m_IndexBuffer;
    std::int32_t m_IndexBufferSize;
    GLenum m_VertexUsage;
    GLenum m_IndexUsage;
    VertexArrayObjectCache m_VAOCaches[kCacheCount];
    bool m_VAOAllowed;
    bool m_VerticesInGLBuffers;
    bool m_IndicesInGLBuffer;
};

