/*
 * Keeps bytes in one block with separate read and write positions, so stored data can be read back
 * from its start without rewinding. The typed calls go through readBuffer or storeBuffer and copy
 * a value's bytes as they lie in memory, with no type mark or padding. Reads must therefore follow
 * the order and sizes of the stores.
 */
#include "Runtime/Physics/MemoryStream.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

MemoryStream::MemoryStream(NxU8* buffer, NxU32 length)
    : m_OwnsBuffer(buffer == nullptr), m_ReadPosition(0), m_WritePosition(buffer != nullptr ? length : 0), m_Capacity(length),
      m_Buffer(buffer)
{
    if (m_OwnsBuffer && length > 0)
        m_Buffer = static_cast<NxU8*>(LabeledMalloc(length, 16, kMemPhysics, 0, __FILE__, __LINE__));
    if (m_Buffer == nullptr)
        m_Capacity = 0;
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
        LabeledFree(m_Buffer, kMemPhysics);
}

bool MemoryStream::Read(void* destination, NxU32 size) const
{
    // Subtracting avoids a 32-bit wrap of position plus size, and the first test keeps the
    // subtraction from going below zero. With 10 bytes stored and position 8, a read of 4 is
    // refused because 8 > 6.
    if (size > m_WritePosition || m_ReadPosition > m_WritePosition - size)
        return false;
    std::memcpy(destination, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += size;
    return true;
}

namespace
{
    // A typed read: the value, or 0 when the stored bytes end first.
    template<class T>
    T ReadValue(const MemoryStream& stream)
    {
        T value = 0;
        stream.readBuffer(&value, sizeof(value));
        return value;
    }
}

NxU8 MemoryStream::readByte() const { return ReadValue<NxU8>(*this); }
NxU16 MemoryStream::readWord() const { return ReadValue<NxU16>(*this); }
NxU32 MemoryStream::readDword() const { return ReadValue<NxU32>(*this); }
NxF32 MemoryStream::readFloat() const { return ReadValue<NxF32>(*this); }
NxF64 MemoryStream::readDouble() const { return ReadValue<NxF64>(*this); }

void MemoryStream::readBuffer(void* buffer, NxU32 size) const { Read(buffer, size); }

NxStream& MemoryStream::storeBuffer(const void* buffer, NxU32 size)
{
    if (size == 0)
        return *this;
    // A caller's buffer starts with write position equal to capacity, so its first store moves to
    // an own block and the caller's bytes are not written. From capacity 0, storing 10 bytes gives
    // 4096 and storing 5000 gives 10000.
    if (m_WritePosition + (size_t)size >= m_Capacity)
    {
        // Room for this store and more: 4096 bytes at a time, or twice a larger store.
        const size_t grown = (size_t)m_Capacity + (size <= 4096 ? 4096 : 2 * (size_t)size);
        if (grown > 0xFFFFFFFFu)
            return *this;
        NxU8* bigger = static_cast<NxU8*>(LabeledMalloc(grown, 16, kMemPhysics, 0, __FILE__, __LINE__));
        if (bigger == nullptr)
            return *this;
        if (m_WritePosition > 0)
            std::memcpy(bigger, m_Buffer, m_WritePosition);
        // Freed only after its bytes are copied; a caller's buffer is left to the caller.
        if (m_OwnsBuffer && m_Buffer != nullptr)
            LabeledFree(m_Buffer, kMemPhysics);
        m_Buffer = bigger;
        m_Capacity = (NxU32)grown;
        m_OwnsBuffer = true;
    }
    std::memcpy(m_Buffer + m_WritePosition, buffer, size);
    m_WritePosition += size;
    return *this;
}

NxStream& MemoryStream::storeByte(NxU8 value) { return storeBuffer(&value, sizeof(value)); }
NxStream& MemoryStream::storeWord(NxU16 value) { return storeBuffer(&value, sizeof(value)); }
NxStream& MemoryStream::storeDword(NxU32 value) { return storeBuffer(&value, sizeof(value)); }
NxStream& MemoryStream::storeFloat(NxF32 value) { return storeBuffer(&value, sizeof(value)); }
NxStream& MemoryStream::storeDouble(NxF64 value) { return storeBuffer(&value, sizeof(value)); }
