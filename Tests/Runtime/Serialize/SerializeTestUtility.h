#pragma once
// Helpers shared by the serialization tests: log capture, byte buffers, round trips.

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Common/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs a transfer body on one field held by reference.
template<class T>
struct OneField
{
    T& field;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(field, "field"); }
};
template<class T>
inline OneField<T> MakeOneField(T& field) { return OneField<T>{field}; }

inline std::vector<UInt8> ToBytes(const dynamic_array<UInt8>& buffer)
{
    return std::vector<UInt8>(buffer.begin(), buffer.end());
}

// Writes an object through its Transfer body into a fresh buffer.
template<class T>
inline dynamic_array<UInt8> WriteToBuffer(T& object, UInt32 flags = 0)
{
    dynamic_array<UInt8> buffer(kMemSerialization);
    MemoryCacheWriter writer(buffer);
    BinaryWriteTransfer transfer(flags);
    transfer.SetCachedWriter(writer);
    object.Transfer(transfer);
    EXPECT_TRUE(transfer.CompleteWriting());
    return buffer;
}

// Reads an object through its Transfer body from bytes [0, size); returns the end position.
template<class T>
inline std::size_t ReadFromBytes(T& object, const void* data, std::size_t size, UInt32 flags = 0)
{
    MemoryCacheReader reader(data, size);
    BinaryReadTransfer transfer(flags);
    transfer.SetCachedReader(reader, 0, size);
    object.Transfer(transfer);
    return transfer.EndReading();
}

template<class T>
inline std::size_t ReadFromBuffer(T& object, const dynamic_array<UInt8>& buffer, UInt32 flags = 0)
{
    return ReadFromBytes(object, buffer.data(), buffer.size(), flags);
}
