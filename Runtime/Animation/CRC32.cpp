/*
 * Computes the checksum one byte at a time, each step taking the table entry for the low byte and
 * shifting the rest down.
 */
#include "Runtime/Animation/CRC32.h"

#include <cstring>

namespace
{
struct CRC32Table
{
    std::uint32_t entries[256];
    CRC32Table()
    {
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t value = i;
            // Example: 128 shifts down to 1 in seven steps and the eighth yields the polynomial,
            // so entries[128] is 0xEDB88320.
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            entries[i] = value;
        }
    }
};
}

const std::uint32_t* GetCRC32Table()
{
    static const CRC32Table table;
    return table.entries;
}

void InitCRC32Table()
{
    GetCRC32Table();
}

std::uint32_t ComputeCRC32(const void* data, std::size_t length)
{
    const std::uint32_t* table = GetCRC32Table();
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t ComputeCRC32(const char* text)
{
    // Null text counts as length 0 and gives 0.
    return ComputeCRC32(text, text ? std::strlen(text) : 0);
}
