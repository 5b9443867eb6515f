#pragma once
// Vertex buffers: the vertex streams and 16-bit indices of one mesh-like object, drawn in ranges
// with a set of channel bindings. Meshes create one per object through GfxDevice::CreateVBO, hand
// it their layout and data, and draw sub-ranges through it; geometry rebuilt every draw goes
// through the device's DynamicVBO instead.
//
// BufferedVBO keeps a CPU copy of the vertex data (each used stream starting 16-byte aligned),
// from which the device implementations upload and from which they draw when vertices stay in
// client memory. Everything here runs on the rendering (main) thread.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class VertexChannelBindings;

const int kMaxVertexStreams = 4;

// Component format of a channel.
enum VertexChannelFormat : std::uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2, // four unsigned bytes counted as one component
    kChannelFormatByte = 3,
    kChannelFormatCount = 4
};

// Bytes of one component of the format (0 for an invalid format).
std::int32_t GetChannelFormatSize(std::int32_t format);

// Primitive kinds of sub-meshes.
enum PrimitiveTopology : std::int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
    kPrimitiveTopologyCount = 6
};

// Primitives (triangles for the triangle kinds) drawn by indexCount indices of the topology.
std::int32_t GetPrimitiveCount(std::int32_t topology, std::int32_t indexCount);

struct ChannelInfo
{
    std::uint8_t stream;
    std::uint8_t offset;    // bytes inside one vertex of the stream
    std::uint8_t format;    // VertexChannelFormat
    std::uint8_t dimension; // components; 0: the channel is absent
};
static_assert(sizeof(ChannelInfo) == 4, "channel record layout");

struct StreamInfo
{
    std::uint32_t channelMask; // 0: the stream holds nothing
    std::uint32_t offset;      // bytes from the start of the vertex data to the stream's first vertex
    std::uint16_t frequency;
    std::uint8_t stride;
    std::uint8_t dividerOp;
};
static_assert(sizeof(StreamInfo) == 12, "stream record layout");

struct VertexBufferData
{
    ChannelInfo channels[kVertexChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    const std::uint8_t* buffer; // the caller's bytes; copied
    std::int32_t bufferSize;
    std::uint32_t vertexCount;
};

struct IndexBufferData
{
    const std::uint16_t* indices; // null: none
    std::uint32_t count;
    std::uint32_t topologyMask;   // bit per PrimitiveTopology used
};

struct VertexStreamData
{
    std::uint8_t* buffer;
    std::uint32_t channelMask;
    std::int32_t stride;
    std::uint32_t vertexCount;
};

// Stream modes of SetVertexStreamMode.
enum VertexStreamMode : std::uint8_t
{
    kStreamModeNoAccess = 0,
    kStreamModeWritePersist = 1, // may be mapped through the CPU copy
    kStreamModeDynamic = 2       // rewritten often
};

class VBO
{
public:
    VBO();
    // Unlinks the buffer from the device's list.
    virtual ~VBO();
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;

    virtual void UpdateVertexData(const VertexBufferData& data) = 0;
    virtual void UpdateIndexData(const IndexBufferData& data) = 0;
    virtual void Draw(const VertexChannelBindings& bindings, std::uint32_t firstIndexByte, std::uint32_t indexCount,
        std::int32_t topology, std::uint32_t firstVertex, std::uint32_t vertexCount) = 0;
    virtual void DrawWithIndices(const VertexChannelBindings& bindings, const std::uint16_t* indices,
        std::uint32_t indexCount, std::int32_t topology, std::uint32_t firstVertex, std::uint32_t endVertex,
        std::uint32_t vertexCount) = 0;
    // After a lost context, first every buffer forgets its dead GL names (and their memory
    // records), then every buffer re-creates: a name of the new context may equal a dead one of
    // another buffer, whose record must be gone before the new one is made.
    virtual void ForgetLostObjects() {}
    virtual void Recreate() {}
    virtual bool MapVertexStream(VertexStreamData& out, std::uint32_t stream) = 0;
    virtual void UnmapVertexStream(std::uint32_t stream) = 0;
    virtual bool IsVertexStreamMapped(std::uint32_t stream) const;
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool IsIndexBufferLost() const { return false; }
    virtual bool DrawsFromCpuVertices() const { return false; }
    virtual bool DrawsFromCpuIndices() const { return false; }
    virtual void UnloadSourceVertices() {}
    virtual void SetSkinningUpdateHint(bool) {}
    virtual void SetVertexStreamMode(std::uint32_t stream, std::int32_t mode);
    virtual void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }
    virtual std::int32_t GetCpuMemorySize() const { return 0; }
    virtual void UseAsSkinningOutput() {}
    virtual void Cleanup() = 0;

    std::int32_t GetVertexStreamMode(std::uint32_t stream) const { return stream < kMaxVertexStreams ? m_StreamModes[stream] : 0; }
    bool AreIndicesDynamic() const { return m_IndicesDynamic; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    // The flag the owning mesh sets on a new buffer; no behaviour here.
    bool meshFlag = false;

    // Node in the device's list of live buffers (linked by CreateVBO).
    VBOListNode& GetListNode() { return m_ListNode; }

protected:
    StreamInfo m_Streams[kMaxVertexStreams];
    std::uint8_t m_StreamModes[kMaxVertexStreams];
    bool m_StreamMapped[kMaxVertexStreams];
    bool m_IndicesDynamic;
    VBOListNode m_ListNode;
};

// CPU copy of the vertex data, shared by the device implementations.
class BufferedVBO : public VBO
{
public:
    BufferedVBO();
    ~BufferedVBO() override;

    bool MapVertexStream(VertexStreamData& out, std::uint32_t stream) override;
    void UnmapVertexStream(std::uint32_t stream) override;
    void UnloadSourceVertices() override;
    std::int32_t GetCpuMemorySize() const override { return m_AllocatedSize; }

    // Addresses in the CPU copy and strides per channel (0 and 0 for absent channels).
    void GetChannelPointers(const void* outPointers[kVertexChannelCount], std::int32_t outStrides[kVertexChannelCount]) const;
    // Byte offsets (stream offset + channel offset) and strides per channel, for a bound GL buffer.
    void GetChannelOffsets(std::uintptr_t outOffsets[kVertexChannelCount], std::int32_t outStrides[kVertexChannelCount]) const;
    // What a draw hands to GL per channel: the offsets when the vertices sit in a bound GL buffer
    // (inGLBuffer), else the addresses in the CPU copy; strides as above.
    void GetChannelAddresses(bool inGLBuffer, const void* outAddresses[kVertexChannelCount],
        std::int32_t outStrides[kVertexChannelCount]) const;
    bool HasStreamWithMode(std::int32_t mode) const;

    const std::uint8_t* GetCpuCopy() const { return m_Data; }
    std::int32_t GetUsedSize() const { return m_UsedSize; }
    std::uint32_t GetVertexCount() const { return m_VertexCount; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const StreamInfo& GetCopyStream(int stream) const { return m_CopyStreams[stream]; }

protected:
    // The CPU copy of UpdateVertexData.
    void BufferAllVertexData(const VertexBufferData& data);
    void FreeCpuCopy();

    ChannelInfo m_Channels[kVertexChannelCount];
    StreamInfo m_CopyStreams[kMaxVertexStreams];
    std::uint8_t* m_Data;
    std::int32_t m_UsedSize;
    std::uint32_t m_VertexCount;
    std::int32_t m_AllocatedSize;
};
