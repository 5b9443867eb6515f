// Arbitrary bytes as a downloaded streamed web file: the header parser, then the payload fed in
// the chunking the first input byte picks, straight into both in-memory file streams (the bytes
// after a parsed header, or all of them) and through the threaded loader; the directory is then
// read back and every listed file read from the blocks. Nothing may crash, read outside the
// blocks or hang.

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
    void Quiet(const char*, const char*, LogType) {}

    void ReadEveryFile(const FileStream& stream)
    {
        for (const FileStreamEntry& entry : stream.GetDirectory())
        {
            std::vector<std::uint8_t> bytes(entry.end - entry.start);
            stream.ReadPayload(entry.start, bytes.data(), (std::uint32_t)bytes.size());
        }
    }

    void FeedStream(FileStream& stream, const std::uint8_t* data, std::size_t size, std::size_t piece)
    {
        for (std::size_t at = 0; at < size; at += piece)
        {
            stream.Feed(data + at, (std::uint32_t)std::min(piece, size - at));
            stream.TryReadDirectory(false);
        }
        stream.Finish();
        ReadEveryFile(stream);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetLogCallback(&Quiet, true);
    if (size < 2)
        return 0;
    static const std::size_t kPieces[] = {1, 7, 13, 64, 1000, 0x10000};
    const std::size_t piece = kPieces[data[0] % 6];
    const std::uint32_t crc = (data[0] & 0x80) ? 0x12345678u : 0;
    ++data;
    --size;

    WebStreamHeader header;
    const int parsed = ParseWebStreamHeader(header, data, data + size);
    const std::uint8_t* payload = data;
    std::size_t payloadSize = size;
    if (parsed == 0)
    {
        payload += header.headerSize;
        payloadSize -= header.headerSize;
    }

    CompressedFileStreamMemory compressed;
    compressed.SetExpectedCrc(crc);
    FeedStream(compressed, payload, payloadSize, piece);

    UncompressedFileStream stored;
    stored.SetExpectedCrc(crc);
    stored.SetTotalSize((std::uint32_t)std::min<std::size_t>(payloadSize + (data[0] & 3), 0x100000));
    FeedStream(stored, payload, payloadSize, piece);

    if (parsed == 0)
    {
        OrvelWebStream* stream = new OrvelWebStream(nullptr, 0, crc);
        stream->Retain();
        for (std::size_t at = 0; at < size; at += piece)
        {
            const std::size_t length = std::min(piece, size - at);
            stream->FeedDownloadData(data + at, (std::uint32_t)length, at + length >= size);
            OrvelWebStream::UpdateAllStreams();
        }
        stream->WaitForDecoderAndUpdate();
        stream->IsReady();
        if (FileStream* files = stream->GetFileStream())
            ReadEveryFile(*files);
        stream->Release();
    }
    return 0;
}
