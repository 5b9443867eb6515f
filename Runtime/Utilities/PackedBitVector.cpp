/*
 * Packs floats, unsigned integers and quaternions into tightly packed bit streams and restores
 * them. Each pack method sizes and zeroes the byte array, then appends its values through a
 * BitWriter; the matching unpack method first checks that the stored counts fit the data, then
 * reads the same widths in the same order through a BitReader. Nothing in the stream marks where a
 * value begins, so the writing and reading loops must change together. Floats and quaternions lose
 * precision, since scaled values are truncated to integers.
 */
#include "Runtime/Utilities/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Appends values to a zeroed byte stream, lowest bit first.
class BitWriter
{
public:
    explicit BitWriter(UInt8* data) : m_Data(data) {}
    // Bits are only ever set, never cleared, which is why the buffer must start zeroed. Writing 5
    // in 3 bits and then 1 in 2 bits gives the byte 0x0D.
    void Write(UInt32 value, int bits)
    {
        for (int b = 0; b < bits; ++b, ++m_Position)
            if ((value >> b) & 1u)
                m_Data[m_Position >> 3] |= UInt8(1u << (m_Position & 7));
    }

private:
    UInt8* m_Data;
    std::uint64_t m_Position = 0;
};

class BitReader
{
public:
    BitReader(const UInt8* data, std::uint64_t position) : m_Data(data), m_Position(position) {}
    UInt32 Read(int bits)
    {
        UInt32 value = 0;
        for (int b = 0; b < bits; ++b, ++m_Position)
            value |= UInt32((m_Data[m_Position >> 3] >> (m_Position & 7)) & 1u) << b;
        return value;
    }

private:
    const UInt8* m_Data;
    std::uint64_t m_Position;
};

std::uint64_t BitMask(int bits)
{
    return bits >= 32 ? 0xFFFFFFFFull : (std::uint64_t(1) << bits) - 1;
}

// Bytes for count values of bits each.
std::size_t ByteCount(std::uint64_t count, int bits)
{
    // Rounds up to whole bytes: 10 values of 3 bits are 30 bits, so 4 bytes. The product is taken
    // in 64 bits because it can exceed 32.
    return std::size_t((count * std::uint64_t(bits) + 7) / 8);
}

void ResizeZeroed(dynamic_array<UInt8>& data, std::size_t size)
{
    data.resize_uninitialized(size);
    if (!data.empty())
        std::memset(data.data(), 0, data.size());
}
}

// Reads itemCountInChunk consecutive floats at the start of every chunkStride bytes, so three
// floats out of each 32-byte vertex are 3 and 32. Each value is stored as its position between the
// minimum and maximum, scaled to the largest integer of bitSize bits.
void PackedFloatVector::PackFloats(const float* data, int itemCountInChunk, int chunkStride, int numChunks, int bitSize, bool adjustBitSize)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    auto item = [&](int chunk, int i) {
        float value;
        std::memcpy(&value, bytes + std::size_t(chunk) * std::size_t(chunkStride) + std::size_t(i) * sizeof(float), sizeof(float));
        return value;
    };
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    const int chunks = numChunks > 0 ? numChunks : 0;
    const int perChunk = itemCountInChunk > 0 ? itemCountInChunk : 0;
    for (int c = 0; c < chunks; ++c)
        for (int i = 0; i < perChunk; ++i)
        {
            // Comparisons with NaN are false, so NaN values do not affect the range.
            const float x = item(c, i);
            if (minimum > x)
                minimum = x;
            if (maximum < x)
                maximum = x;
        }

    m_Range = maximum - minimum;
    // A range of 0 keeps the bit size; a range too small for the widened size keeps one bit (no
    // value would decode otherwise).
    if (adjustBitSize && m_Range > 0.0f && std::isfinite(m_Range))
        bitSize = std::max(1, bitSize + int(std::ceil(std::log2(m_Range))));
    if (bitSize > 32)
        bitSize = 32;
    if (bitSize < 0)
        bitSize = 0;
    m_Start = minimum;
    m_NumItems = UInt32(chunks) * UInt32(perChunk);
    m_BitSize = UInt8(bitSize);
    ResizeZeroed(m_Data, ByteCount(m_NumItems, bitSize));

    const float scale = 1.0f / m_Range;
    const double maxValue = double(BitMask(bitSize));
    BitWriter writer(m_Data.data());
    for (int c = 0; c < chunks; ++c)
        for (int i = 0; i < perChunk; ++i)
        {
            float t = (item(c, i) - m_Start) * scale;
            // The argument order matters: with 0 first, a NaN t yields 0. That covers NaN input
            // and a range of 0, where t is 0 times infinity.
            t = std::max(0.0f, t);
            t = std::min(1.0f, t);
            // Single precision as the format was defined, double only where 32 bits need it.
            const double scaled = bitSize < 32 ? double(t * float(maxValue)) : double(t) * maxValue;
            const UInt32 q = std::isnan(scaled) ? 0u : UInt32(scaled);
            writer.Write(q, bitSize);
        }
}

bool PackedFloatVector::CanUnpack(std::uint64_t start, std::uint64_t count) const
{
    // Bounding by the item count first keeps the bit product below from overflowing.
    if (m_BitSize > 32 || start + count > m_NumItems)
        return false;
    return (start + count) * std::uint64_t(m_BitSize) <= std::uint64_t(m_Data.size()) * 8;
}

bool PackedFloatVector::UnpackFloats(float* out, int itemCountInChunk, int chunkStride, int start, int numChunks) const
{
    if (itemCountInChunk <= 0 || start < 0)
        return false;
    // -1 means as many whole chunks as the entire vector holds: 10 items at 3 per chunk give 3.
    // start is not subtracted from that.
    if (numChunks == -1)
        numChunks = int(m_NumItems / UInt32(itemCountInChunk));
    if (numChunks < 0 || !CanUnpack(std::uint64_t(start), std::uint64_t(numChunks) * std::uint64_t(itemCountInChunk)))
        return false;
    const int bits = m_BitSize;
    const UInt32 mask = UInt32(BitMask(bits));
    const float scale = 1.0f / m_Range;
    const float maxValue = float(mask);
    BitReader reader(m_Data.data(), std::uint64_t(start) * std::uint64_t(bits));
    unsigned char* bytes = reinterpret_cast<unsigned char*>(out);
    for (int c = 0; c < numChunks; ++c)
        for (int i = 0; i < itemCountInChunk; ++i)
        {
            const UInt32 q = reader.Read(bits) & mask;
            // Inverse of the packing: with a range of 2 from 0 at 8 bits, 1.0 was stored as 127
            // and comes back as about 0.996.
            const float value = float(q) / (scale * maxValue) + m_Start;
            std::memcpy(bytes + std::size_t(c) * std::size_t(chunkStride) + std::size_t(i) * sizeof(float), &value, sizeof(float));
        }
    return true;
}

void PackedIntVector::PackInts(const UInt32* data, int count)
{
    m_NumItems = count > 0 ? UInt32(count) : 0;
    UInt32 maximum = 0;
    for (UInt32 i = 0; i < m_NumItems; ++i)
        maximum = std::max(maximum, data[i]);
    // The width follows the largest value: 5 needs 3 bits, and all zeros need 0 bits and no data.
    // The all-ones value is handled apart because adding 1 would wrap to 0.
    m_BitSize = maximum == 0xFFFFFFFFu ? 32 : UInt8(std::ceil(std::log2(float(maximum + 1))));
    ResizeZeroed(m_Data, ByteCount(m_NumItems, m_BitSize));
    BitWriter writer(m_Data.data());
    for (UInt32 i = 0; i < m_NumItems; ++i)
        writer.Write(data[i], m_BitSize);
}

bool PackedIntVector::IsConsistent() const
{
    return m_BitSize <= 32 && std::uint64_t(m_NumItems) * m_BitSize <= std::uint64_t(m_Data.size()) * 8;
}

// out must have room for m_NumItems values. A width of 0 reads no data and yields zeros.
bool PackedIntVector::UnpackInts(UInt32* out) const
{
    if (!IsConsistent())
        return false;
    const UInt32 mask = UInt32(BitMask(m_BitSize));
    BitReader reader(m_Data.data(), 0);
    for (UInt32 i = 0; i < m_NumItems; ++i)
        out[i] = reader.Read(m_BitSize) & mask;
    return true;
}

// Each quaternion takes 32 bits: a 3-bit header, then three components in 9, 10 and 10 bits. The
// component of largest magnitude is left out and rebuilt from the unit length, so the input should
// be normalized.
void PackedQuatVector::PackQuats(const Quaternionf* data, int count)
{
    m_NumItems = count > 0 ? UInt32(count) : 0;
    ResizeZeroed(m_Data, std::size_t(m_NumItems) * 4);
    BitWriter writer(m_Data.data());
    for (UInt32 k = 0; k < m_NumItems; ++k)
    {
        const Quaternionf& q = data[k];
        int largest = 0;
        float magnitude = std::fabs(q[0]);
        for (int i = 1; i < 4; ++i)
            if (std::fabs(q[i]) > magnitude)
            {
                largest = i;
                magnitude = std::fabs(q[i]);
            }
        // The low two bits are the index of the omitted component and bit 2 is its sign, which the
        // square root cannot recover. For (0, 0, 0, -1) the header is 7.
        const UInt32 header = UInt32(largest) + (q[largest] < 0.0f ? 4u : 0u);
        writer.Write(header, 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            // The component after the omitted one, wrapping from 3 to 0, gets the 9 bits;
            // UnpackQuats must use the same rule. Components are mapped from -1..1 to 0..1 first.
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            float t = (q[i] + 1.0f) * 0.5f;
            t = std::max(0.0f, std::min(1.0f, t));
            const float scaled = t * float((1u << bits) - 1);
            writer.Write(std::isnan(scaled) ? 0u : UInt32(scaled), bits);
        }
    }
}

bool PackedQuatVector::UnpackQuats(Quaternionf* out) const
{
    if (!IsConsistent())
        return false;
    BitReader reader(m_Data.data(), 0);
    for (UInt32 k = 0; k < m_NumItems; ++k)
    {
        const UInt32 header = reader.Read(3);
        const int largest = int(header & 3u);
        float sum = 0.0f;
        Quaternionf q(0.0f, 0.0f, 0.0f, 0.0f);
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            const UInt32 value = reader.Read(bits);
            // Maps 0 to -1 and the largest code to 1. A packed 0 was truncated to 511 of 1023, so
            // it returns as about -0.001.
            q[i] = float(double(value) / (double((1u << bits) - 1) * 0.5) - 1.0);
            sum += q[i] * q[i];
        }
        // Stored bits may put the other three outside the unit sphere: the largest is then 0, never NaN.
        q[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
        if (header & 4u)
            q[largest] = -q[largest];
        out[k] = q;
    }
    return true;
}
