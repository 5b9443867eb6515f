#pragma once
// Bit-packed arrays: the one packed-vector codec of the engine, shared by the compressed rotation
// curves of animation clips and by mesh compression. All three forms are stored under the type
// name "PackedBitVector" and list only their own fields.
//
// Bit stream: values are packed back to back, bit k of the stream is bit (k mod 8) of byte
// (k div 8) counting from the least significant bit, each value lowest bit first.
//
// Stored data is not trusted: every unpack first checks that "m_Data" holds the bits its item
// count needs and that "m_BitSize" is at most 32, and refuses (false, nothing written, nothing
// read past "m_Data") otherwise. Callers turn a refusal into an empty result with one error.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

typedef std::uint8_t UInt8;
typedef std::uint32_t UInt32;

// Quantised floats in [m_Start, m_Start + m_Range].
class PackedFloatVector
{
public:
    PackedFloatVector() : m_Data(kMemDynamicArray) {}

    // numChunks runs of itemCountInChunk floats, the runs chunkStride bytes apart.
    void PackFloats(const float* data, int itemCountInChunk, int chunkStride, int numChunks, int bitSize, bool adjustBitSize);
    // From item `start`; numChunks -1 means m_NumItems / itemCountInChunk. False (nothing
    // written) when the stored data cannot hold the items asked for.
    bool UnpackFloats(float* out, int itemCountInChunk, int chunkStride, int start, int numChunks) const;
    // Whether items [start, start + count) can be read from the stored bits.
    bool CanUnpack(std::uint64_t start, std::uint64_t count) const;

    UInt32 m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    dynamic_array<UInt8> m_Data;
    UInt8 m_BitSize = 0;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Unsigned integers of the fewest bits that hold the largest.
class PackedIntVector
{
public:
    PackedIntVector() : m_Data(kMemDynamicArray) {}

    void PackInts(const UInt32* data, int count);
    // m_NumItems values; false (nothing written) when the stored data cannot hold them.
    bool UnpackInts(UInt32* out) const;
    bool IsConsistent() const;

    UInt32 m_NumItems = 0;
    dynamic_array<UInt8> m_Data;
    UInt8 m_BitSize = 0;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

// Unit quaternions in 32 bits: a 3-bit header (index of the largest component, +4 when it is
// negative) and the other three components in 9, 10 and 10 bits; the largest is rebuilt from
// the unit length. The identity stores 255, 511, 511.
class PackedQuatVector
{
public:
    PackedQuatVector() : m_Data(kMemDynamicArray) {}

    void PackQuats(const Quaternionf* data, int count);
    bool UnpackQuats(Quaternionf* out) const;
    bool IsConsistent() const { return std::uint64_t(m_Data.size()) >= std::uint64_t(m_NumItems) * 4; }

    UInt32 m_NumItems = 0;
    dynamic_array<UInt8> m_Data;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Align();
    }
};
