/*
 * Keeps vertex attributes packed in one aligned block, described by per-channel and per-stream
 * records, and resizes, stores, loads and transforms them. UpdateStreams turns a channel mask, a
 * vertex count and two tables into those records; Resize and the reading side of Transfer go
 * through it and then bring the block in line. Reading checks the stored records with
 * ValidateStored before it allocates, and a refusal leaves an empty object with the error flag
 * set. Records and block have to change together, because the pointer queries compute addresses
 * from the records without checking them against the block's size. TransformVertices works apart
 * from the class on strided pointers, and a static initialiser registers a wrapper around it with
 * the graphics device services.
 */
#include "Runtime/Meshes/VertexData.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/VertexStreamKernels.h"
#include "Runtime/Meshes/MeshEntryPoints.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>
#include <utility>

// ---- Tables -----------------------------------------------------------------------------------

const VertexStreamsLayout VertexStreamsStatic = { { kVertexChannelMaskAll, 0, 0, 0 } };
// Bit c stands for channel c: 0x23 is bits 0, 1 and 5, 0x1C is bits 2, 3 and 4. The two masks
// share no bit, as ValidateStored demands of stored streams.
const VertexStreamsLayout VertexStreamsSkinned = { { 0x23, 0x1C, 0, 0 } };

// With every channel present in one stream a vertex takes 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes.
const VertexChannelFormats VertexFormatsFloat = { { { kChannelFormatFloat, 3 }, { kChannelFormatFloat, 3 },
    { kChannelFormatColor, 1 }, { kChannelFormatFloat, 2 }, { kChannelFormatFloat, 2 }, { kChannelFormatFloat, 4 } } };
// A full vertex takes 12 + 8 + 4 + 4 + 4 + 8 = 40 bytes. Normals have four halves here, not three,
// so each channel's size is a multiple of 4 and the offsets after it stay so too.
const VertexChannelFormats VertexFormatsHalf = { { { kChannelFormatFloat, 3 }, { kChannelFormatFloat16, 4 },
    { kChannelFormatColor, 1 }, { kChannelFormatFloat16, 2 }, { kChannelFormatFloat16, 2 }, { kChannelFormatFloat16, 4 } } };
// A full vertex takes 12 + 4 + 4 + 4 + 4 + 4 = 32 bytes; the position stays three floats in each
// of the three tables.
const VertexChannelFormats VertexFormatsByte = { { { kChannelFormatFloat, 3 }, { kChannelFormatByte, 4 },
    { kChannelFormatColor, 1 }, { kChannelFormatFloat16, 2 }, { kChannelFormatFloat16, 2 }, { kChannelFormatByte, 4 } } };

namespace
{
    const int kBlockAlignment = 32;
    // Added on top of m_DataSize at allocation and not counted in it, so neither GetDataSize nor
    // the stored byte count includes it.
    const std::uint32_t kBlockSlack = 16;

    // Next multiple of 16, leaving multiples as they are: 120 gives 128, 128 gives 128.
    std::uint32_t RoundUp16(std::uint32_t value) { return (value + 15u) & ~15u; }
}

// ---- Stored records ---------------------------------------------------------------------------

template<>
struct SerializeTraits<ChannelInfo>
{
    typedef ChannelInfo value_type;
    static const char* GetTypeString(const void* = nullptr) { return "ChannelInfo"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr std::size_t MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(ChannelInfo& data, TransferFunction& transfer)
    {
        // The order of these calls is the order of the fields in the stored record, so changing it
        // changes the format.
        transfer.Transfer(data.stream, "stream");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.format, "format");
        transfer.Transfer(data.dimension, "dimension");
    }
};

// Stored offset, stride, dividerOp and frequency do not survive a read: UpdateStreams resets each
// record and computes offset and stride anew. Of a stored stream, the channel mask is what counts.
template<>
struct SerializeTraits<StreamInfo>
{
    typedef StreamInfo value_type;
    static const char* GetTypeString(const void* = nullptr) { return "StreamInfo"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr std::size_t MinimumByteSize() { return 12; }

    template<class TransferFunction>
    static void Transfer(StreamInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.channelMask, "channelMask");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.stride, "stride");
        transfer.Transfer(data.dividerOp, "dividerOp");
        transfer.Transfer(data.frequency, "frequency");
    }
};

// ---- Block ------------------------------------------------------------------------------------

VertexData::VertexData()
    : m_VertexSize(0)
    , m_Data(nullptr)
    , m_CurrentChannels(0)
    , m_VertexCount(0)
    , m_DataSize(0)
    , m_ReadError(false)
{
    // Zeroed records describe an empty layout: dimension 0 marks a channel as absent for
    // GetChannelPointer and HasFormats, and mask 0 marks a stream as empty.
    std::memset(m_Channels, 0, sizeof(m_Channels));
    std::memset(m_Streams, 0, sizeof(m_Streams));
}

VertexData::~VertexData() { FreeData(); }

void VertexData::FreeData()
{
    if (m_Data != nullptr)
        ORVEL_FREE(kMemVertexData, m_Data);
    // Nulling the pointer makes a second call harmless, which the reading path relies on: it frees
    // the block and may then call Clear, which frees again.
    m_Data = nullptr;
}

// Overwrites m_Data without freeing it, so the caller must have released or saved the old block
// first. The sum is made in size_t so that the slack does not wrap a 32-bit size. A size of 0
// still asks for the slack bytes.
void VertexData::Allocate(std::uint32_t dataSize)
{
    m_Data = static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED(kMemVertexData, std::size_t(dataSize) + kBlockSlack, kBlockAlignment));
}

// Back to the empty layout, block included. The read-error flag is left alone; Transfer sets it
// after calling this.
void VertexData::Clear()
{
    FreeData();
    std::memset(m_Channels, 0, sizeof(m_Channels));
    std::memset(m_Streams, 0, sizeof(m_Streams));
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    m_VertexCount = 0;
    m_DataSize = 0;
}

// Exchanges the block pointers together with the records that describe them, so no vertex bytes
// move.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_DataSize, other.m_DataSize);
}

// Rewrites the records, count and sizes but not m_Data, so until the caller reallocates, the
// records may not match the block. Three vertices with all channels in the skinned layout and
// float formats: stream 0 has stride 40 and fills 120 bytes, stream 1 starts at 128 with stride 20
// and fills 60, so m_DataSize is 188 and m_VertexSize 60.
void VertexData::UpdateStreams(std::uint32_t channels, std::uint32_t vertexCount, const VertexStreamsLayout& layout,
    const VertexChannelFormats& formats)
{
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    std::uint32_t offset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        // A channel that the layout puts in no stream is dropped here and does not reach
        // m_CurrentChannels, even if the caller asked for it.
        const std::uint32_t mask = channels & layout.channelMasks[s];
        if (mask == 0)
            continue;
        m_CurrentChannels |= mask;
        stream.channelMask = mask;
        std::uint32_t stride = 0;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if (!(mask & (1u << c)))
                continue;
            const VertexChannelFormats::Entry& entry = formats.channels[c];
            // The running stride before this channel is added is its offset within the vertex,
            // which is why channels pack in index order without gaps.
            m_Channels[c] = { std::uint8_t(s), std::uint8_t(stride), entry.format, entry.dimension };
            stride += std::uint32_t(entry.dimension) * std::uint32_t(GetChannelFormatSize(entry.format));
        }
        stream.stride = std::uint8_t(stride);
        // Rounding happens just before a non-empty stream is placed, so empty streams add no
        // padding and the end of the last stream is not rounded. ValidateStored repeats this
        // arithmetic; the two must agree.
        offset = RoundUp16(offset);
        stream.offset = offset;
        m_VertexSize += stride;
        offset += vertexCount * stride;
    }
    // Clears records left by an earlier layout; otherwise GetChannelPointer would still return an
    // address for a channel that is gone.
    for (int c = 0; c < kVertexChannelCount; ++c)
        if (!(m_CurrentChannels & (1u << c)))
            m_Channels[c] = ChannelInfo();
    m_DataSize = offset;
}

void VertexData::Resize(std::uint32_t vertexCount, std::uint32_t channels, const VertexStreamsLayout& layout,
    const VertexChannelFormats& formats)
{
    // UpdateStreams overwrites the records in place, so the old ones are saved first: they are
    // needed to compare layouts and to find the old data.
    ChannelInfo oldChannels[kVertexChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(m_Channels));
    std::memcpy(oldStreams, m_Streams, sizeof(m_Streams));
    std::uint8_t* oldData = m_Data;
    const std::uint32_t oldMask = m_CurrentChannels;
    const std::uint32_t oldCount = m_VertexCount;

    UpdateStreams(channels, vertexCount, layout, formats);

    // Stream offsets depend on the vertex count, so equal records mean that each surviving vertex
    // already lies where it belongs and a realloc is enough. A single stream starts at 0 and
    // passes whenever just the count changes; with two streams the second usually moves, and the
    // data are copied instead.
    if (oldData != nullptr && std::memcmp(oldChannels, m_Channels, sizeof(m_Channels)) == 0 &&
        std::memcmp(oldStreams, m_Streams, sizeof(m_Streams)) == 0)
    {
        m_Data = static_cast<std::uint8_t*>(
            ORVEL_REALLOC_ALIGNED(kMemVertexData, oldData, std::size_t(m_DataSize) + kBlockSlack, kBlockAlignment));
        return;
    }
    Allocate(m_DataSize);
    if (oldData != nullptr)
    {
        // Limited to the smaller count and to channels in both layouts, so neither block is read
        // or written past its vertices. The old block has to live until this is done.
        CopyChannels(std::min(oldCount, vertexCount), oldMask & m_CurrentChannels, oldChannels, oldStreams, oldData,
            m_Channels, m_Streams, m_Data);
        ORVEL_FREE(kMemVertexData, oldData);
    }
}

float HalfToFloat(std::uint16_t half)
{
    const std::uint32_t sign = std::uint32_t(half & 0x8000u) << 16;
    // Five exponent bits biased by 15 and ten mantissa bits; single precision has a bias of 127
    // and 23 mantissa bits, hence the + 127 - 15 and the shifts by 13 below. 0x3C00 has exponent
    // 15, which becomes 127, giving 1.0.
    std::uint32_t exponent = (half >> 10) & 0x1Fu;
    std::uint32_t mantissa = half & 0x3FFu;
    std::uint32_t bits;
    if (exponent == 0)
    {
        if (mantissa == 0)
        {
            bits = sign;
        }
        else
        {
            // Subnormal: normalise into the single-precision range.
            int shift = 0;
            // Shifts until the implicit leading bit appears, lowering the exponent by one each
            // time. The smallest subnormal, 0x0001, takes 10 shifts: the exponent field becomes
            // 127 - 15 + 1 - 10 = 103, which is 2^-24. The zero case above keeps this loop from
            // running forever.
            while (!(mantissa & 0x400u))
            {
                mantissa <<= 1;
                ++shift;
            }
            mantissa &= 0x3FFu;
            bits = sign | (std::uint32_t(127 - 15 + 1 - shift) << 23) | (mantissa << 13);
        }
    }
    else if (exponent == 0x1F)
    {
        bits = sign | 0x7F800000u | (mantissa << 13); // infinity or NaN
    }
    else
    {
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    }
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Works channel by channel, each with its own source and destination stride, so the two sides may
// differ in streams, order and formats. The blocks must not overlap, since memcpy is used, and
// dimensions must not exceed 4, the size of the conversion buffer.
void VertexData::CopyChannels(std::uint32_t vertexCount, std::uint32_t channels, const ChannelInfo* sourceChannels,
    const StreamInfo* sourceStreams, const std::uint8_t* sourceData, const ChannelInfo* destinationChannels,
    const StreamInfo* destinationStreams, std::uint8_t* destinationData)
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if (!(channels & (1u << c)))
            continue;
        const ChannelInfo& from = sourceChannels[c];
        const ChannelInfo& to = destinationChannels[c];
        const StreamInfo& fromStream = sourceStreams[from.stream];
        const StreamInfo& toStream = destinationStreams[to.stream];
        const std::uint8_t* src = sourceData + fromStream.offset + from.offset;
        std::uint8_t* dst = destinationData + toStream.offset + to.offset;
        const std::uint32_t srcStride = fromStream.stride, dstStride = toStream.stride;
        // Components the source lacks become zero, extra source components are dropped: a half
        // normal of four going to a float normal of three loses its fourth.
        const int common = std::min(from.dimension, to.dimension);

        if (from.format == to.format)
        {
            // The components both have; a wider destination gets zeros after them, a narrower one
            // only what it holds.
            const std::size_t componentBytes = std::size_t(GetChannelFormatSize(from.format));
            const std::size_t bytes = std::size_t(common) * componentBytes;
            const std::size_t padding = std::size_t(to.dimension) * componentBytes - bytes;
            for (std::uint32_t i = 0; i < vertexCount; ++i, src += srcStride, dst += dstStride)
            {
                std::memcpy(dst, src, bytes);
                if (padding > 0)
                    std::memset(dst + bytes, 0, padding);
            }
        }
        else if (to.format == kChannelFormatFloat && from.format == kChannelFormatFloat16)
        {
            for (std::uint32_t i = 0; i < vertexCount; ++i, src += srcStride, dst += dstStride)
            {
                float out[4] = {};
                for (int k = 0; k < common; ++k)
                {
                    std::uint16_t half;
                    // Copied bytewise because a packed channel need not be aligned for its
                    // component type.
                    std::memcpy(&half, src + 2 * k, 2);
                    out[k] = HalfToFloat(half);
                }
                std::memcpy(dst, out, std::size_t(to.dimension) * 4);
            }
        }
        else if (to.format == kChannelFormatFloat && from.format == kChannelFormatByte)
        {
            for (std::uint32_t i = 0; i < vertexCount; ++i, src += srcStride, dst += dstStride)
            {
                float out[4] = {};
                // Maps the signed byte range evenly onto -1 to 1: -128 gives -255/255 = -1, 127
                // gives 255/255 = 1, and 0 gives 1/255 rather than 0.
                for (int k = 0; k < common; ++k)
                    out[k] = (2.0f * float(std::int8_t(src[k])) + 1.0f) / 255.0f;
                std::memcpy(dst, out, std::size_t(to.dimension) * 4);
            }
        }
        else
        {
            // Logged once per channel, not per vertex; the destination bytes of that channel stay
            // as they were.
            ErrorString("Unsupported conversion of vertex formats");
        }
    }
}

// ---- Queries ----------------------------------------------------------------------------------

VertexStreamsLayout VertexData::GetStreamsLayout() const
{
    VertexStreamsLayout layout;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        layout.channelMasks[s] = m_Streams[s].channelMask;
    return layout;
}

VertexChannelFormats VertexData::GetChannelFormats() const
{
    VertexChannelFormats formats;
    for (int c = 0; c < kVertexChannelCount; ++c)
        formats.channels[c] = { m_Channels[c].format, m_Channels[c].dimension };
    return formats;
}

// A subset test for each stream: missing channels do not matter, a channel in the wrong stream
// does. A block with 0x23 in stream 0 alone conforms to both the static and the skinned layout;
// with 0x27 there it fails the skinned one, because bit 2 belongs to stream 1. A block without
// channels conforms to any layout.
bool VertexData::ConformsToLayout(const VertexStreamsLayout& layout) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_Streams[s].channelMask & ~layout.channelMasks[s])
            return false;
    return true;
}

bool VertexData::HasFormats(const VertexChannelFormats& formats) const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        // Absent channels are passed over, so a block with no channels matches every table.
        if (channel.dimension == 0)
            continue;
        if (channel.format != formats.channels[c].format || channel.dimension != formats.channels[c].dimension)
            return false;
    }
    return true;
}

std::uint8_t* VertexData::GetChannelPointer(int channel) const
{
    // Null means either that the channel is absent or that the block has been freed; the records
    // alone do not tell, since FreeData leaves them in place.
    if (m_Data == nullptr || m_Channels[channel].dimension == 0)
        return nullptr;
    const ChannelInfo& info = m_Channels[channel];
    return m_Data + m_Streams[info.stream].offset + info.offset;
}

std::uint8_t* VertexData::GetChannelEnd(int channel) const
{
    std::uint8_t* first = GetChannelPointer(channel);
    if (first == nullptr)
        return nullptr;
    // One stride per vertex from the channel's first element, so an iterator stepping by that
    // stride lands exactly here. For a channel at offset 12 this is 12 bytes beyond the stream's
    // end: compare with it, do not dereference it.
    return first + std::size_t(m_VertexCount) * m_Streams[m_Channels[channel].stream].stride;
}

// ---- Stored form ------------------------------------------------------------------------------

bool VertexData::ValidateStored(std::uint64_t storedBytes) const
{
    // Reads m_Streams, m_Channels and m_VertexCount, so these must hold the values under test
    // before the call. Stored offsets and each channel's stream index are not looked at, because
    // UpdateStreams replaces them.
    std::uint32_t seen = 0;
    std::uint64_t end = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const std::uint32_t mask = m_Streams[s].channelMask;
        if (mask & ~kVertexChannelMaskAll)
            return false;
        if (mask & seen)
            return false; // a channel in two streams
        seen |= mask;
        std::uint32_t stride = 0;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if (!(mask & (1u << c)))
                continue;
            const ChannelInfo& channel = m_Channels[c];
            // Must come before GetChannelFormatSize, so that an unknown format is not looked up.
            // It also refuses a stream whose channel records were zeroed, as their dimension is 0.
            if (channel.format >= kChannelFormatCount || channel.dimension < 1 || channel.dimension > 4)
                return false;
            if (channel.format == kChannelFormatColor && channel.dimension != 1)
                return false;
            stride += std::uint32_t(channel.dimension) * std::uint32_t(GetChannelFormatSize(channel.format));
        }
        // StreamInfo keeps the stride in one byte.
        if (stride > 255)
            return false;
        // Same placement as in UpdateStreams but in 64 bits, so a huge count cannot wrap to a
        // small size and pass.
        if (mask != 0)
            end = ((end + 15u) & ~std::uint64_t(15)) + std::uint64_t(m_VertexCount) * stride;
    }
    // Surplus bytes are accepted. The upper limit keeps the 32-bit offsets of UpdateStreams from
    // wrapping for layouts that pass.
    return storedBytes >= end && end <= 0xFFFFFFFFu;
}

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(1);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        return;
    }
    else if constexpr (TransferFunction::IsReading())
    {
        m_ReadError = false;
        std::uint32_t storedChannels = 0, storedCount = 0;
        transfer.Transfer(storedChannels, "m_CurrentChannels", kHiddenField);
        transfer.Transfer(storedCount, "m_VertexCount", kHiddenField);
        std::vector<ChannelInfo> channels;
        std::vector<StreamInfo> streams;
        transfer.Transfer(channels, "m_Channels", kHiddenField);
        transfer.Transfer(streams, "m_Streams", kHiddenField);

        // Records not six (channels) or four (streams) long are not taken; channels then start
        // from nothing rather than from whatever this block held before.
        if (channels.size() == kVertexChannelCount)
            std::memcpy(m_Channels, channels.data(), sizeof(m_Channels));
        else
            std::memset(m_Channels, 0, sizeof(m_Channels));
        // Zeroed streams lead to the branch for data without streams below, where the stored
        // channel mask decides the layout.
        if (streams.size() == kMaxVertexStreams)
            std::memcpy(m_Streams, streams.data(), sizeof(m_Streams));
        else
            std::memset(m_Streams, 0, sizeof(m_Streams));
        // Set before either branch, since ValidateStored multiplies by it.
        m_VertexCount = storedCount;

        unsigned byteCount = 0;
        transfer.TransferTypeless(&byteCount, "m_DataSize", kHiddenField);

        std::uint32_t streamChannels = 0;
        for (int s = 0; s < kMaxVertexStreams; ++s)
            streamChannels |= m_Streams[s].channelMask;
        bool valid;
        if (streamChannels != 0)
        {
            // Checked before UpdateStreams, which would otherwise compute strides from unverified
            // formats and dimensions.
            valid = ValidateStored(byteCount);
            if (valid)
            {
                // Both are copies, needed because UpdateStreams overwrites the records they come
                // from. The stored m_CurrentChannels plays no part here: the union of the stream
                // masks decides which channels exist.
                const VertexStreamsLayout layout = GetStreamsLayout();
                const VertexChannelFormats formats = GetChannelFormats();
                UpdateStreams(streamChannels, storedCount, layout, formats);
            }
        }
        else
        {
            // Data that carry no streams: one float stream of the stored channels. Vertices of no
            // channel at all are backed by no data: a count of them would only make work (every
            // later channel filled for each), so they are refused like any other count the bytes
            // do not hold.
            UpdateStreams(storedChannels & kVertexChannelMaskAll, storedCount, VertexStreamsStatic, VertexFormatsFloat);
            valid = (storedChannels & ~kVertexChannelMaskAll) == 0 && ValidateStored(byteCount) &&
                (storedCount == 0 || (storedChannels & kVertexChannelMaskAll) != 0);
        }

        // A size the stream cannot hold is refused before anything is allocated for it: a cut or
        // corrupt file must not make a block of the size it claims.
        if constexpr (requires { transfer.GetCachedReader(); })
        {
            if (valid && !transfer.GetCachedReader().CheckAvailable(byteCount))
                valid = false;
        }

        // The old block goes whether or not the read succeeds, because its records have already
        // been overwritten.
        FreeData();
        if (!valid)
        {
            transfer.TransferTypelessData(byteCount, nullptr);
            Clear();
            m_ReadError = true;
            return;
        }
        // Replaces the size UpdateStreams computed: the stored byte count may be larger than the
        // layout needs, and the block must hold everything read into it.
        m_DataSize = byteCount;
        Allocate(m_DataSize);
        transfer.TransferTypelessData(byteCount, m_Data);
    }
    else
    {
        transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", kHiddenField);
        transfer.Transfer(m_VertexCount, "m_VertexCount", kHiddenField);
        // Copies, so that zeroing the two fields for storage leaves the live records untouched.
        std::vector<ChannelInfo> channels(m_Channels, m_Channels + kVertexChannelCount);
        std::vector<StreamInfo> streams(m_Streams, m_Streams + kMaxVertexStreams);
        for (StreamInfo& stream : streams)
        {
            stream.frequency = 0;
            stream.dividerOp = 0;
        }
        transfer.Transfer(channels, "m_Channels", kHiddenField);
        transfer.Transfer(streams, "m_Streams", kHiddenField);
        // m_DataSize keeps its value after FreeData, so the pointer decides whether there are
        // bytes to write.
        unsigned byteCount = m_Data != nullptr ? m_DataSize : 0;
        transfer.TransferTypeless(&byteCount, "m_DataSize", kHiddenField);
        transfer.TransferTypelessData(byteCount, m_Data);
    }
}

// The body of Transfer is defined in this source file, so each transfer type used elsewhere needs
// an instantiation here or linking fails.
template void VertexData::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void VertexData::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void VertexData::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
template void VertexData::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);

// ---- Stream transform -------------------------------------------------------------------------

namespace
{
    // Both roads use the kernels' order of operations, so they write the same bytes.
    inline void TransformPoint(const float* m, const float* in, float* out)
    {
        // The matrix is column-major, with the translation in elements 12 to 14. Floating-point
        // addition is not associative, so regrouping these terms could change the last bits. The
        // input and output must be different arrays, as out is written while in is still being
        // read.
        for (int r = 0; r < 3; ++r)
            out[r] = ((m[12 + r] + m[r] * in[0]) + m[4 + r] * in[1]) + m[8 + r] * in[2];
    }
    inline void TransformDirection(const float* m, const float* in, float* out)
    {
        for (int r = 0; r < 3; ++r)
            out[r] = (m[r] * in[0] + m[4 + r] * in[1]) + m[8 + r] * in[2];
    }

    // Writes channels in the order position, normal, colour, texture coordinates, tangent, with no
    // room for absent ones: position, normal and tangent make 40 bytes per vertex. The input must
    // be full floats (three, three, two, two and four) and a 4-byte colour; no format is passed in
    // to check that.
    void TransformVerticesGeneric(StrideIterator<float> position, StrideIterator<float> normal,
        StrideIterator<std::uint32_t> color, StrideIterator<float> texCoord0, StrideIterator<float> texCoord1,
        StrideIterator<float> tangent, std::uint8_t* out, const Matrix4x4f& matrix, std::uint32_t count)
    {
        const float* m = matrix.m_Data;
        // Directions through the 3x3 divided by the length of the first column.
        Matrix4x4f directions = matrix;
        const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        // A uniform scale of 2 gives length 2 and factor 0.5, which cancels it for directions. A
        // first column of almost no length is left unscaled, avoiding a division by nearly zero.
        if (length > 1e-6f)
        {
            const float scale = 1.0f / length;
            for (int i = 0; i < 12; ++i)
                directions.m_Data[i] *= scale;
        }
        const float* d = directions.m_Data;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            float p[3];
            std::memcpy(p, position.GetPointer(), 12);
            float value[4];
            TransformPoint(m, p, value);
            std::memcpy(out, value, 12);
            out += 12;
            ++position;
            if (!normal.IsNull())
            {
                std::memcpy(p, normal.GetPointer(), 12);
                TransformDirection(d, p, value);
                std::memcpy(out, value, 12);
                out += 12;
                ++normal;
            }
            if (!color.IsNull())
            {
                std::memcpy(out, color.GetPointer(), 4);
                out += 4;
                ++color;
            }
            if (!texCoord0.IsNull())
            {
                std::memcpy(out, texCoord0.GetPointer(), 8);
                out += 8;
                ++texCoord0;
            }
            if (!texCoord1.IsNull())
            {
                std::memcpy(out, texCoord1.GetPointer(), 8);
                out += 8;
                ++texCoord1;
            }
            if (!tangent.IsNull())
            {
                float t[4];
                std::memcpy(t, tangent.GetPointer(), 16);
                TransformDirection(d, t, value);
                value[3] = t[3];
                std::memcpy(out, value, 16);
                out += 16;
                ++tangent;
            }
        }
    }
}

void TransformVertices(StrideIterator<float> position, StrideIterator<float> normal, StrideIterator<std::uint32_t> color,
    StrideIterator<float> texCoord0, StrideIterator<float> texCoord1, StrideIterator<float> tangent, void* destination,
    const Matrix4x4f& matrix, std::uint32_t vertexCount, bool forceGeneric)
{
    if (vertexCount == 0 || position.IsNull())
        return;
    std::uint8_t* out = static_cast<std::uint8_t*>(destination);
    const int column = TransformVertexStreamColumn(!color.IsNull(), !texCoord0.IsNull(), !texCoord1.IsNull());
    const bool hasNormal = !normal.IsNull(), hasTangent = !tangent.IsNull();
    // A negative column means no kernel for this mix of copied channels, and the table has no row
    // for a tangent without a normal.
    bool fast = !forceGeneric && column >= 0 && !(hasTangent && !hasNormal);
    if (fast && hasNormal)
    {
        // The kernels keep the matrix's scale on directions: they fit only where dividing by the
        // first column's length changes nothing.
        const float* m = matrix.m_Data;
        const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        // Mirrors the generic loop's own test. The negated comparison also sends a NaN length the
        // same way there and here: no scaling. A matrix scaled by 2 has 1 / length = 0.5 and takes
        // the generic loop.
        fast = !(length > 1e-6f) || 1.0f / length == 1.0f;
    }
    // The kernels read one interleaved stream: the normal right after the position, the copied
    // channels as one run.
    const std::uint8_t* base = static_cast<const std::uint8_t*>(position.GetPointer());
    const int stride = position.GetStride();
    const void* extra = nullptr;
    if (fast)
    {
        if (hasNormal && (normal.GetPointer() != base + 12 || normal.GetStride() != stride))
            fast = false;
        const std::uint8_t* run = nullptr;
        // Checks that each present copied channel starts where the previous one ended. With colour
        // at 24, run becomes 28, which TexCoord0 must match, then 36 for TexCoord1. The first one
        // may start anywhere if its stride is the position's; it becomes extra, the start of the
        // run.
        auto follows = [&](const void* pointer, int channelStride, int bytes) {
            if (pointer == nullptr)
                return;
            if (channelStride != stride || (run != nullptr && pointer != run))
                fast = false;
            if (extra == nullptr)
                extra = pointer;
            run = static_cast<const std::uint8_t*>(pointer) + bytes;
        };
        follows(color.GetPointer(), color.GetStride(), 4);
        follows(texCoord0.GetPointer(), texCoord0.GetStride(), 8);
        follows(texCoord1.GetPointer(), texCoord1.GetStride(), 8);
        // The tangent is handed over by its own pointer, so its place is free and just the stride
        // has to match.
        if (hasTangent && tangent.GetStride() != stride)
            fast = false;
    }
    if (!fast)
    {
        TransformVerticesGeneric(position, normal, color, texCoord0, texCoord1, tangent, out, matrix, vertexCount);
        return;
    }
    const int row = hasTangent ? 2 : hasNormal ? 1 : 0;
    // The position's pointer stands in for an absent copied run or tangent, so no null is passed.
    // The second argument is the end of the source, one stride past the last vertex.
    TransformVertexStreamTable[row][column](base, base + std::size_t(vertexCount) * std::size_t(stride),
        extra != nullptr ? extra : base, matrix, out, stride, hasTangent ? tangent.GetPointer() : base);
}

// Adapter from plain arrays indexed by channel to strided iterators. channelStrides is read for
// all six channels, including those not in the mask, so it needs an entry for each. The data must
// be in the float formats the transform expects.
void TransformVertexChannels(void* destination, const void* const* channelData, const int* channelStrides,
    unsigned channelMask, const Matrix4x4f& matrix, unsigned vertexCount)
{
    auto channel = [&](int c) {
        if ((channelMask & (1u << c)) == 0 || channelData[c] == nullptr)
            return static_cast<void*>(nullptr);
        // StrideIterator takes a non-const pointer; the const is cast away for that, and the
        // transform reads its sources without writing to them.
        return const_cast<void*>(channelData[c]);
    };
    auto floats = [&](int c) { return StrideIterator<float>(channel(c), channelStrides[c]); };
    TransformVertices(floats(kVertexChannelVertex), floats(kVertexChannelNormal),
        StrideIterator<std::uint32_t>(channel(kVertexChannelColor), channelStrides[kVertexChannelColor]),
        floats(kVertexChannelTexCoord0), floats(kVertexChannelTexCoord1), floats(kVertexChannelTangent), destination,
        matrix, vertexCount, false);
}

namespace
{
    // The device's dynamic batches copy their meshes' vertices transformed.
    const bool gVertexDataGfxDeviceServicesFilled = [] {
        // Runs during static initialisation; the bool exists to give the lambda something to
        // initialise. Other static initialisers cannot count on the entry being set yet.
        GetGfxDeviceUpperServices().transformVertexChannels = &TransformVertexChannels;
        return true;
    }();
}
