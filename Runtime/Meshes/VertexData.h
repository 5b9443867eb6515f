#pragma once

// Vertex attributes in memory and in stored files: up to six channels (Vertex, Normal, Color,
// TexCoord0, TexCoord1, Tangent) packed into up to four streams inside one block. Inside a
// stream the present channels follow channel order at the running stride; streams start on
// 16-byte boundaries in stream order and take no space when empty; the block is the data size
// plus 16 bytes of slack, 32-byte aligned, under the VertexData label.
//
// Stored form (version 1): "m_CurrentChannels", "m_VertexCount", six "ChannelInfo", four
// "StreamInfo" and the bytes as "m_DataSize". Stored offsets and strides are recomputed on
// read; stored data that cannot describe a valid block (unknown formats, dimensions that do not
// fit, overlapping streams, fewer bytes than the layout needs) are refused: the block is left
// empty and HadReadError() tells the owner, which names itself in the error.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"

#include <cstdint>

class Matrix4x4f;

struct VertexStreamsLayout
{
    std::uint32_t channelMasks[kMaxVertexStreams];
};

struct VertexChannelFormats
{
    struct Entry
    {
        std::uint8_t format;
        std::uint8_t dimension;
    };
    Entry channels[kVertexChannelCount];
};

extern const VertexStreamsLayout VertexStreamsStatic;  // every channel in stream 0
extern const VertexStreamsLayout VertexStreamsSkinned; // Vertex, Normal, Tangent | Color, TexCoord0, TexCoord1
extern const VertexChannelFormats VertexFormatsFloat;
extern const VertexChannelFormats VertexFormatsHalf;
extern const VertexChannelFormats VertexFormatsByte;

// One channel walked vertex by vertex: its first element and its stream's stride; null when the
// channel is absent.
template<class T>
class StrideIterator
{
public:
    StrideIterator() = default;
    StrideIterator(void* pointer, int stride) : m_Pointer(static_cast<std::uint8_t*>(pointer)), m_Stride(stride) {}

    T& operator*() const { return *reinterpret_cast<T*>(m_Pointer); }
    T* operator->() const { return reinterpret_cast<T*>(m_Pointer); }
    StrideIterator& operator++() { m_Pointer += m_Stride; return *this; }
    StrideIterator operator+(int n) const { return StrideIterator(m_Pointer + std::ptrdiff_t(n) * m_Stride, m_Stride); }
    bool operator==(const StrideIterator& other) const { return m_Pointer == other.m_Pointer; }
    bool operator!=(const StrideIterator& other) const { return m_Pointer != other.m_Pointer; }
    void* GetPointer() const { return m_Pointer; }
    int GetStride() const { return m_Stride; }
    bool IsNull() const { return m_Pointer == nullptr; }

private:
    std::uint8_t* m_Pointer = nullptr;
    int m_Stride = 0;
};

class VertexData
{
public:
    VertexData();
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // The layout for the channels, without touching the block.
    void UpdateStreams(std::uint32_t channels, std::uint32_t vertexCount, const VertexStreamsLayout& layout,
        const VertexChannelFormats& formats);
    // A new layout and size; the data of channels present before and after are kept (in place
    // when the layout records are unchanged). New channels and vertices are left unset.
    void Resize(std::uint32_t vertexCount, std::uint32_t channels, const VertexStreamsLayout& layout,
        const VertexChannelFormats& formats);
    // Copies the channels in the mask from one block to another for the first vertexCount
    // vertices, converting half and signed-byte components to float; any other conversion logs
    // "Unsupported conversion of vertex formats" and skips that channel.
    static void CopyChannels(std::uint32_t vertexCount, std::uint32_t channels, const ChannelInfo* sourceChannels,
        const StreamInfo* sourceStreams, const std::uint8_t* sourceData, const ChannelInfo* destinationChannels,
        const StreamInfo* destinationStreams, std::uint8_t* destinationData);

    VertexStreamsLayout GetStreamsLayout() const;
    VertexChannelFormats GetChannelFormats() const;
    bool ConformsToLayout(const VertexStreamsLayout& layout) const;
    // Every present channel has exactly the table's format and dimension.
    bool HasFormats(const VertexChannelFormats& formats) const;

    std::uint8_t* GetChannelPointer(int channel) const;
    std::uint8_t* GetChannelEnd(int channel) const;
    template<class T>
    StrideIterator<T> MakeStrideIterator(int channel) const
    {
        std::uint8_t* pointer = GetChannelPointer(channel);
        return pointer ? StrideIterator<T>(pointer, GetChannelStride(channel)) : StrideIterator<T>();
    }
    template<class T>
    StrideIterator<T> MakeEndIterator(int channel) const
    {
        std::uint8_t* end = GetChannelEnd(channel);
        return end ? StrideIterator<T>(end, GetChannelStride(channel)) : StrideIterator<T>();
    }

    // Frees the block; the layout, vertex count and size stay.
    void FreeData();
    void Swap(VertexData& other);

    std::uint32_t GetChannelMask() const { return m_CurrentChannels; }
    bool HasChannel(int channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }
    std::uint32_t GetVertexCount() const { return m_VertexCount; }
    std::uint32_t GetDataSize() const { return m_DataSize; }
    std::uint32_t GetVertexSize() const { return m_VertexSize; }
    std::uint8_t* GetDataPointer() const { return m_Data; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    int GetChannelStride(int channel) const { return m_Streams[m_Channels[channel].stream].stride; }
    // The stored data of the last read were refused (the block is empty).
    bool HadReadError() const { return m_ReadError; }

    static const char* GetTypeString() { return "VertexData"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void Clear();
    void Allocate(std::uint32_t dataSize);
    // The stored records, counts and byte count describe a block this engine can use.
    bool ValidateStored(std::uint64_t storedBytes) const;

    ChannelInfo m_Channels[kVertexChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    std::uint32_t m_VertexSize;
    std::uint8_t* m_Data;
    std::uint32_t m_CurrentChannels;
    std::uint32_t m_VertexCount;
    std::uint32_t m_DataSize;
    bool m_ReadError;
};

// Writes packed vertices (position as a point, the normal and the tangent's xyz through the
// matrix's 3x3 divided by the length of its first column, colour and texture coordinates copied,
// the tangent's w copied), through a specialised kernel where one fits, else through the
// generic loop; both write the same bytes. Any iterator but the position may be null.
void TransformVertices(StrideIterator<float> position, StrideIterator<float> normal, StrideIterator<std::uint32_t> color,
    StrideIterator<float> texCoord0, StrideIterator<float> texCoord1, StrideIterator<float> tangent, void* destination,
    const Matrix4x4f& matrix, std::uint32_t vertexCount, bool forceGeneric);

// IEEE 754 half to single precision: zeros, subnormals, infinities and NaNs kept, sign kept.
float HalfToFloat(std::uint16_t half);
