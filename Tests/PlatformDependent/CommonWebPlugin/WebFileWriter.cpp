#include "Tests/PlatformDependent/CommonWebPlugin/WebFileWriter.h"

#include "PlatformDependent/CommonWebPlugin/FileStream.h"

std::uint32_t ComputeFilesCrc(const std::vector<WebFileEntry>& files)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const WebFileEntry& file : files)
        crc = Crc32Update(crc, file.data.data(), file.data.size());
    return ~crc;
}

Bytes MakeTestBytes(std::size_t size, std::uint32_t seed)
{
    Bytes bytes(size);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        // Runs of repeated text with some noise, so the LZMA stream is neither trivial nor flat.
        bytes[i] = (state >> 28) < 3 ? (std::uint8_t)(state >> 16) : (std::uint8_t)("orvel web file "[i % 15]);
    }
    return bytes;
}
