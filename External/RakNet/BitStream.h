#pragma once

// A stream of bits for building and reading messages. Writes grow the buffer; reads never run
// past the written bits and report failure instead. Integers are written most significant byte
// first; flags take one bit; texts go through WriteCompressedString (a 16-bit length, then the
// bytes), and a reader refuses a text longer than its limit or than the bits left.

#include <cstdint>
#include <string>
#include <vector>

namespace RakNet
{
class BitStream
{
public:
    BitStream() = default;
    // Reads from a copy of data.
    BitStream(const unsigned char* data, unsigned int lengthInBytes, bool copyData);

    void Write(bool value);
    void Write(std::uint8_t value) { WriteUnsigned(value, 8); }
    void Write(std::uint16_t value) { WriteUnsigned(value, 16); }
    void Write(std::uint32_t value) { WriteUnsigned(value, 32); }
    void Write(std::int32_t value) { WriteUnsigned((std::uint32_t)value, 32); }
    void Write(double value);
    void WriteBytes(const void* data, unsigned int byteCount);
    void WriteBits(const unsigned char* data, unsigned int bitCount);
    // At most maxLength bytes of text are written (longer text is cut).
    void WriteCompressedString(const char* text, unsigned int maxLength);

    bool Read(bool& value);
    bool Read(std::uint8_t& value);
    bool Read(std::uint16_t& value);
    bool Read(std::uint32_t& value);
    bool Read(std::int32_t& value);
    bool Read(double& value);
    bool ReadBytes(void* out, unsigned int byteCount);
    bool ReadBits(unsigned char* out, unsigned int bitCount);
    bool ReadCompressedString(std::string& out, unsigned int maxLength);

    void IgnoreBits(unsigned int bitCount);
    void IgnoreBytes(unsigned int byteCount) { IgnoreBits(byteCount * 8); }
    void ResetReadPointer() { m_ReadOffset = 0; }

    unsigned int GetNumberOfBitsUsed() const { return m_BitsUsed; }
    unsigned int GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    unsigned int GetNumberOfUnreadBits() const { return m_BitsUsed > m_ReadOffset ? m_BitsUsed - m_ReadOffset : 0; }
    unsigned int GetReadOffset() const { return m_ReadOffset; }
    const unsigned char* GetData() const { return m_Data.data(); }

private:
    void WriteUnsigned(std::uint64_t value, unsigned int bitCount);
    bool ReadUnsigned(std::uint64_t& value, unsigned int bitCount);

    std::vector<unsigned char> m_Data;
    unsigned int m_BitsUsed = 0;
    unsigned int m_ReadOffset = 0;
};
}
