#pragma once
// Writing streamed web files (FileStream.h describes the format): a directory of named files
// packed into a payload, stored ("OrvelRaw") or LZMA-compressed ("OrvelWeb"), behind a header
// with a level table. The data-folder builder packs asset bundles with it; the web stream tests
// make their files (well-formed and otherwise) with the options.

#include <cstdint>
#include <string>
#include <vector>


typedef std::vector<std::uint8_t> Bytes;

struct WebFileEntry
{
    std::string name;
    Bytes data;
};

struct WebFileOptions
{
    bool compressed = true;
    std::uint32_t streamVersion = 3;
    std::uint32_t levelsBeforeReady = 1;
    // Uncompressed ends of the levels; empty: one level ending with the payload.
    std::vector<std::uint32_t> levelEnds;
    std::uint32_t headerPadding = 0;
    std::uint32_t dictionarySize = 1 << 20;
    // Each file starts at a payload offset that is a multiple of this (the bytes between are 0).
    // Serialized files need 4 or more: their reader aligns fields by the position in the payload.
    std::uint32_t fileAlignment = 1;
};

// The payload: the directory followed by the files, each at the offset the directory gives.
Bytes BuildWebPayload(const std::vector<WebFileEntry>& files, std::uint32_t fileAlignment = 1);
// The header for a payload of payloadSize uncompressed bytes and a file of fileSize bytes.
Bytes BuildWebHeader(const WebFileOptions& options, std::uint32_t payloadSize, std::uint32_t fileSize);
// The LZMA stream as the decoder expects it: 5 property bytes, the 8-byte little-endian size,
// then raw LZMA1 data. Throws std::runtime_error when the encoder fails.
Bytes CompressLzma(const Bytes& payload, std::uint32_t dictionarySize = 1 << 20, int preset = 6);
// A whole file.
Bytes BuildWebFile(const std::vector<WebFileEntry>& files, const WebFileOptions& options = {});
Bytes BuildWebFileFromPayload(const Bytes& payload, const WebFileOptions& options);
void AppendUInt32(Bytes& out, std::uint32_t value);

// A streamed web file of the files as the engine's loader opens asset bundles from it: one level,
// each file at an 8-byte aligned payload offset, compressed or stored. False (out untouched)
// when the encoder fails or the payload would not fit the format's 32-bit sizes.
bool WriteStreamedWebFile(const std::vector<WebFileEntry>& files, bool compressed, Bytes& out);
