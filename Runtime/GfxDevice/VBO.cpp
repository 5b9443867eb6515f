/*
 * Holds the device-independent half of vertex buffers: size and primitive arithmetic, per-stream
 * modes, and a packed CPU copy of the vertex data. BufferAllVertexData repacks the caller's
 * streams into one allocation and records their new offsets in m_CopyStreams; mapping, channel
 * pointers and channel offsets read that layout, not the caller's. Freeing the copy drops the
 * bytes but keeps the layout, so offsets into a GL buffer can still be computed while pointers
 * become null.
 */
#include "Runtime/GfxDevice/VBO.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

std::int32_t GetChannelFormatSize(std::int32_t format)
{
    static const std::int32_t kSizes[kChannelFormatCount] = { 4, 2, 4, 1 };
    return format >= 0 && format < kChannelFormatCount ? kSizes[format] : 0;
}

// Leftover indices that complete no primitive are dropped: 10 quad indices give (10 / 4) * 2 = 4
// triangles, and a strip of 5 gives 3.
std::int32_t GetPrimitiveCount(std::int32_t topology, std::int32_t indexCount)
{
    switch (topology)
    {
        case kPrimitiveTriangles: return indexCount / 3;
        case kPrimitiveTriangleStrip: return indexCount > 2 ? indexCount - 2 : 0;
        case kPrimitiveQuads: return (indexCount / 4) * 2;
        case kPrimitiveLines: return indexCount / 2;
        case kPrimitiveLineStrip: return indexCount > 1 ? indexCount - 1 : 0;
        case kPrimitivePoints: return indexCount;
        default: return 0;
    }
}

// ------------------------------------------------------------------------------------------------
// VBO

VBO::VBO() : m_IndicesDynamic(false)
{
    std::memset(m_Streams, 0, sizeof(m_Streams));
    // Mode 0 is kStreamModeNoAccess, so MapVertexStream refuses a stream until SetVertexStreamMode
    // gives it another mode.
    std::memset(m_StreamModes, 0, sizeof(m_StreamModes));
    std::memset(m_StreamMapped, 0, sizeof(m_StreamMapped));
    m_ListNode.prev = nullptr;
    m_ListNode.next = nullptr;
    m_ListNode.vbo = this;
}

VBO::~VBO()
{
    GfxDevice::UnlinkVBO(m_ListNode);
}

bool VBO::IsVertexStreamMapped(std::uint32_t stream) const
{
    return stream < kMaxVertexStreams && m_StreamMapped[stream];
}

void VBO::SetVertexStreamMode(std::uint32_t stream, std::int32_t mode)
{
    if (stream < kMaxVertexStreams)
        m_StreamModes[stream] = static_cast<std::uint8_t>(mode);
}

// ------------------------------------------------------------------------------------------------
// BufferedVBO

BufferedVBO::BufferedVBO() : m_Data(nullptr), m_UsedSize(0), m_VertexCount(0), m_AllocatedSize(0)
{
    std::memset(m_Channels, 0, sizeof(m_Channels));
    std::memset(m_CopyStreams, 0, sizeof(m_CopyStreams));
}

BufferedVBO::~BufferedVBO()
{
    FreeCpuCopy();
}

// The layout in m_CopyStreams stays because GetChannelOffsets still needs it. Nulling m_Data lets
// the destructor run this again after UnloadSourceVertices without a second free.
void BufferedVBO::FreeCpuCopy()
{
    if (m_Data)
        ORVEL_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
    m_UsedSize = 0;
    m_AllocatedSize = 0;
}

void BufferedVBO::BufferAllVertexData(const VertexBufferData& data)
{
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    // Sizes in 64 bits: vertex counts and strides come from asset files, and a buffer beyond
    // what the device's 32-bit sizes can address is refused rather than wrapped.
    std::uint64_t runningOffset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& source = data.streams[s];
        if (source.channelMask == 0)
        {
            std::memset(&m_CopyStreams[s], 0, sizeof(StreamInfo));
            continue;
        }
        m_CopyStreams[s] = source;
        m_CopyStreams[s].offset = std::uint32_t(runningOffset);
        runningOffset += std::uint64_t(data.vertexCount) * source.stride;
        // Rounds up so the next stream starts aligned: 3 vertices of stride 20 take 60 bytes, and
        // the next stream starts at 64.
        runningOffset = (runningOffset + 15u) & ~std::uint64_t(15u);
        // Stopping here keeps a later stream's offset from being cut to 32 bits; the check after
        // the loop then refuses the whole update.
        if (runningOffset > std::uint64_t(0x7FFFFFF0))
            break;
    }
    // A refused update leaves an empty buffer, never a layout without its bytes.
    auto refuse = [this](const char* why) {
        ErrorString(why);
        std::memset(m_CopyStreams, 0, sizeof(m_CopyStreams));
        m_UsedSize = 0;
        m_VertexCount = 0;
    };
    if (runningOffset > std::uint64_t(0x7FFFFFF0))
    {
        refuse("The vertex data is too large for a vertex buffer; nothing was uploaded");
        return;
    }
    const std::int32_t wanted = std::int32_t(runningOffset) + 16;
    // The block is replaced whenever the size differs, so pointers from MapVertexStream or
    // GetChannelPointers do not survive such an update.
    if (wanted != m_AllocatedSize || m_Data == nullptr)
    {
        if (m_Data)
            ORVEL_FREE(kMemVertexData, m_Data);
        m_Data = static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED(kMemVertexData, std::size_t(wanted), 32));
        m_AllocatedSize = m_Data != nullptr ? wanted : 0;
        if (m_Data == nullptr)
        {
            refuse("The vertex buffer's copy could not be allocated; nothing was uploaded");
            return;
        }
    }
    m_UsedSize = std::int32_t(runningOffset);
    m_VertexCount = data.vertexCount;
    // Without source bytes the update still sets layout, size and count; the contents are left
    // unwritten.
    if (data.buffer == nullptr)
        return;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& source = data.streams[s];
        if (source.channelMask == 0)
            continue;
        std::memcpy(m_Data + m_CopyStreams[s].offset, data.buffer + source.offset,
            std::size_t(data.vertexCount) * source.stride);
    }
}

// Hands out a pointer straight into the CPU copy, so writes land there at once; nothing is
// uploaded here. On failure the output is left untouched.
bool BufferedVBO::MapVertexStream(VertexStreamData& out, std::uint32_t stream)
{
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == kStreamModeNoAccess || m_Data == nullptr)
        return false;
    const StreamInfo& info = m_CopyStreams[stream];
    out.buffer = m_Data + info.offset;
    out.channelMask = info.channelMask;
    out.stride = info.stride;
    out.vertexCount = m_VertexCount;
    m_StreamMapped[stream] = true;
    return true;
}

void BufferedVBO::UnmapVertexStream(std::uint32_t stream)
{
    if (stream < kMaxVertexStreams)
        m_StreamMapped[stream] = false;
}

void BufferedVBO::UnloadSourceVertices()
{
    FreeCpuCopy();
}

void BufferedVBO::GetChannelPointers(const void* outPointers[kVertexChannelCount], std::int32_t outStrides[kVertexChannelCount]) const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (channel.dimension == 0 || m_Data == nullptr || channel.stream >= kMaxVertexStreams)
        {
            outPointers[c] = nullptr;
            outStrides[c] = 0;
            continue;
        }
        const StreamInfo& stream = m_CopyStreams[channel.stream];
        outPointers[c] = m_Data + stream.offset + channel.offset;
        outStrides[c] = stream.stride;
    }
}

// Absent channels are not marked here, unlike in GetChannelPointers: they get an ordinary offset.
// An out-of-range stream index falls back to stream 0 to keep the array access in bounds.
void BufferedVBO::GetChannelOffsets(std::uintptr_t outOffsets[kVertexChannelCount], std::int32_t outStrides[kVertexChannelCount]) const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        const StreamInfo& stream = m_CopyStreams[channel.stream < kMaxVertexStreams ? channel.stream : 0];
        outOffsets[c] = std::uintptr_t(stream.offset) + channel.offset;
        outStrides[c] = stream.stride;
    }
}

void BufferedVBO::GetChannelAddresses(bool inGLBuffer, const void* outAddresses[kVertexChannelCount],
    std::int32_t outStrides[kVertexChannelCount]) const
{
    if (!inGLBuffer)
    {
        GetChannelPointers(outAddresses, outStrides);
        return;
    }
    std::uintptr_t offsets[kVertexChannelCount];
    GetChannelOffsets(offsets, outStrides);
    // With a buffer bound, GL reads its pointer argument as a byte offset, so the offsets travel
    // as pointer values.
    for (int c = 0; c < kVertexChannelCount; ++c)
        outAddresses[c] = reinterpret_cast<const void*>(offsets[c]);
}

bool BufferedVBO::HasStreamWithMode(std::int32_t mode) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        // m_Streams decides which streams count as used; BufferAllVertexData fills only
        // m_CopyStreams, so the answer depends on whoever fills m_Streams.
        if (m_Streams[s].channelMask != 0 && m_StreamModes[s] == mode)
            return true;
    }
    return false;
}
