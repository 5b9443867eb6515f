/*
 * Packs values into a byte vector bit by bit, most significant bit first, and unpacks them again,
 * with one counter for the bits written and another for the bits read. Typed writes go through
 * WriteUnsigned, WriteBytes or WriteBits; typed reads all end in ReadBits, whose check against the
 * unread bits guards them. Fields are not aligned or tagged, so a reader must repeat the writer's
 * sequence of types and widths exactly.
 */
#include "External/RakNet/BitStream.h"

#include <cstring>

namespace RakNet
{
BitStream::BitStream(const unsigned char* data, unsigned int lengthInBytes, bool copyData)
{
    (void)copyData;  // always copied: the stream never refers to memory it does not own
    if (data != nullptr && lengthInBytes > 0)
    {
        m_Data.assign(data, data + lengthInBytes);
        // Whole bytes are counted, padding included: a 9-bit message that arrives as 2 bytes
        // offers 16 readable bits.
        m_BitsUsed = lengthInBytes * 8;
    }
}

void BitStream::WriteBits(const unsigned char* data, unsigned int bitCount)
{
    for (unsigned int i = 0; i < bitCount; ++i)
    {
        const bool bit = (data[i / 8] >> (7 - (i % 8))) & 1;
        // A zero byte is added just when the last one is full, so clear bits need no write. With
        // 10 bits used, the next bit goes to byte 1 under the mask 0x80 >> 2 = 0x20.
        if (m_BitsUsed % 8 == 0)
            m_Data.push_back(0);
        if (bit)
            m_Data[m_BitsUsed / 8] |= (unsigned char)(0x80 >> (m_BitsUsed % 8));
        ++m_BitsUsed;
    }
}

bool BitStream::ReadBits(unsigned char* out, unsigned int bitCount)
{
    // Checked before anything changes, so a failed read leaves both out and the read offset as
    // they were.
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    // The loop only sets bits, so the target must start at zero; this also leaves the unused low
    // bits of the last byte clear.
    std::memset(out, 0, (bitCount + 7) / 8);
    for (unsigned int i = 0; i < bitCount; ++i)
    {
        const bool bit = (m_Data[m_ReadOffset / 8] >> (7 - (m_ReadOffset % 8))) & 1;
        if (bit)
            out[i / 8] |= (unsigned char)(0x80 >> (i % 8));
        ++m_ReadOffset;
    }
    return true;
}

// bitCount must be a multiple of 8 and at most 64, because the value is split into whole bytes in
// an 8-byte buffer.
void BitStream::WriteUnsigned(std::uint64_t value, unsigned int bitCount)
{
    unsigned char bytes[8];
    const unsigned int byteCount = bitCount / 8;
    // The shifts fix the byte order whatever the host's is: for 16 bits, 0x1234 is shifted by 8
    // and then by 0, giving 0x12, 0x34.
    for (unsigned int i = 0; i < byteCount; ++i)
        bytes[i] = (unsigned char)(value >> (8 * (byteCount - 1 - i)));
    // On a byte boundary the bytes can be appended whole, with the same result as WriteBits.
    if (m_BitsUsed % 8 == 0)
    {
        m_Data.insert(m_Data.end(), bytes, bytes + byteCount);
        m_BitsUsed += bitCount;
    }
    else
        WriteBits(bytes, bitCount);
}

bool BitStream::ReadUnsigned(std::uint64_t& value, unsigned int bitCount)
{
    unsigned char bytes[8];
    if (!ReadBits(bytes, bitCount))
        return false;
    value = 0;
    for (unsigned int i = 0; i < bitCount / 8; ++i)
        value = (value << 8) | bytes[i];
    return true;
}

void BitStream::Write(bool value)
{
    // WriteBits takes the top bit of a byte first, so the flag has to sit there.
    const unsigned char bit = value ? 0x80 : 0;
    WriteBits(&bit, 1);
}

void BitStream::Write(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteUnsigned(bits, 64);
}

void BitStream::WriteBytes(const void* data, unsigned int byteCount)
{
    // Returning here lets data be null when there is nothing to write, as it is when
    // WriteCompressedString gets a null text.
    if (byteCount == 0)
        return;
    if (m_BitsUsed % 8 == 0)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        m_Data.insert(m_Data.end(), bytes, bytes + byteCount);
        m_BitsUsed += byteCount * 8;
    }
    else
        WriteBits(static_cast<const unsigned char*>(data), byteCount * 8);
}

void BitStream::WriteCompressedString(const char* text, unsigned int maxLength)
{
    std::size_t length = text ? std::strlen(text) : 0;
    if (length > maxLength)
        length = maxLength;
    // The length field has 16 bits: without this cap a text of 65536 bytes would announce a length
    // of 0.
    if (length > 0xFFFF)
        length = 0xFFFF;
    WriteUnsigned(length, 16);
    WriteBytes(text, (unsigned int)length);
}

bool BitStream::Read(bool& value)
{
    unsigned char bit;
    if (!ReadBits(&bit, 1))
        return false;
    value = bit != 0;
    return true;
}

bool BitStream::Read(std::uint8_t& value)
{
    std::uint64_t v;
    if (!ReadUnsigned(v, 8))
        return false;
    value = (std::uint8_t)v;
    return true;
}

bool BitStream::Read(std::uint16_t& value)
{
    std::uint64_t v;
    if (!ReadUnsigned(v, 16))
        return false;
    value = (std::uint16_t)v;
    return true;
}

bool BitStream::Read(std::uint32_t& value)
{
    std::uint64_t v;
    if (!ReadUnsigned(v, 32))
        return false;
    value = (std::uint32_t)v;
    return true;
}

bool BitStream::Read(std::int32_t& value)
{
    std::uint32_t v;
    if (!Read(v))
        return false;
    value = (std::int32_t)v;
    return true;
}

bool BitStream::Read(double& value)
{
    std::uint64_t bits;
    if (!ReadUnsigned(bits, 64))
        return false;
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool BitStream::ReadBytes(void* out, unsigned int byteCount)
{
    if (byteCount == 0)
        return true;
    return ReadBits(static_cast<unsigned char*>(out), byteCount * 8);
}

bool BitStream::ReadCompressedString(std::string& out, unsigned int maxLength)
{
    std::uint16_t length;
    if (!Read(length))
        return false;
    // The length is checked before the resize, so a refused text leaves out unchanged, though its
    // 16 length bits have been consumed.
    if (length > maxLength || (unsigned int)length * 8 > GetNumberOfUnreadBits())
        return false;
    out.resize(length);
    return ReadBytes(out.data(), length);
}

void BitStream::IgnoreBits(unsigned int bitCount)
{
    const unsigned int unread = GetNumberOfUnreadBits();
    // Clamped so that the offset stops at the end of the written bits: skipping 20 bits with 12
    // unread moves it by 12.
    m_ReadOffset += bitCount < unread ? bitCount : unread;
}
}
