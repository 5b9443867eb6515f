#pragma once

// The kit's byte stream over memory: over a caller's buffer (read without owning it) or over a
// buffer of its own that grows as bytes are stored. Reads never pass the stored size (the write
// position): a read that would copies nothing, and the typed reads give 0.

#include "External/PhysX/NxPhysics.h"

class MemoryStream : public NxStream
{
public:
    // With a buffer: reads that memory (length stored bytes), not owned. Without: owns a buffer
    // of length bytes, empty.
    MemoryStream(NxU8* buffer, NxU32 length);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    NxU8 readByte() const override;
    NxU16 readWord() const override;
    NxU32 readDword() const override;
    NxF32 readFloat() const override;
    NxF64 readDouble() const override;
    void readBuffer(void* buffer, NxU32 size) const override;
    NxStream& storeByte(NxU8 value) override;
    NxStream& storeWord(NxU16 value) override;
    NxStream& storeDword(NxU32 value) override;
    NxStream& storeFloat(NxF32 value) override;
    NxStream& storeDouble(NxF64 value) override;
    NxStream& storeBuffer(const void* buffer, NxU32 size) override;

    NxU32 GetReadPosition() const { return m_ReadPosition; }
    NxU32 GetStoredSize() const { return m_WritePosition; }
    NxU32 GetCapacity() const { return m_Capacity; }
    const NxU8* GetBuffer() const { return m_Buffer; }

private:
    // False (nothing copied, position kept) when the stored bytes end first.
    bool Read(void* destination, NxU32 size) const;

    bool m_OwnsBuffer;
    mutable NxU32 m_ReadPosition;
    NxU32 m_WritePosition;
    NxU32 m_Capacity;
    NxU8* m_Buffer;
};
