#include "PlatformDependent/CommonWebPlugin/WebFileWriter.h"

#include <lzma.h>
#include <stdexcept>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"

void AppendUInt32(Bytes& out, std::uint32_t value)
{
    out.push_back((std::uint8_t)(value >> 24));
    out.push_back((std::uint8_t)(value >> 16));
    out.push_back((std::uint8_t)(value >> 8));
    out.push_back((std::uint8_t)value);
}

namespace
{
    void AppendString(Bytes& out, const std::string& text)
    {
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }
}

Bytes BuildWebPayload(const std::vector<WebFileEntry>& files, std::uint32_t fileAlignment)
{
    std::uint32_t directorySize = 4;
    for (const WebFileEntry& file : files)
        directorySize += (std::uint32_t)file.name.size() + 1 + 8;
    auto aligned = [&](std::uint32_t offset) { return (offset + fileAlignment - 1) / fileAlignment * fileAlignment; };
    Bytes payload;
    AppendUInt32(payload, (std::uint32_t)files.size());
    std::vector<std::uint32_t> offsets;
    std::uint32_t offset = directorySize;
    for (const WebFileEntry& file : files)
    {
        offset = aligned(offset);
        offsets.push_back(offset);
        AppendString(payload, file.name);
        AppendUInt32(payload, offset);
        AppendUInt32(payload, (std::uint32_t)file.data.size());
        offset += (std::uint32_t)file.data.size();
    }
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        payload.resize(offsets[i], 0);
        payload.insert(payload.end(), files[i].data.begin(), files[i].data.end());
    }
    return payload;
}

Bytes BuildWebHeader(const WebFileOptions& options, std::uint32_t payloadSize, std::uint32_t fileSize)
{
    std::vector<std::uint32_t> ends = options.levelEnds;
    if (ends.empty())
        ends.push_back(payloadSize);
    auto build = [&](std::uint32_t headerSize, std::uint32_t completeSize) {
        Bytes header;
        AppendString(header, options.compressed ? "OrvelWeb" : "OrvelRaw");
        AppendUInt32(header, options.streamVersion);
        AppendString(header, "3.x.x");
        AppendString(header, "4.2.2f1");
        AppendUInt32(header, 0);
        AppendUInt32(header, headerSize);
        AppendUInt32(header, options.levelsBeforeReady);
        AppendUInt32(header, (std::uint32_t)ends.size());
        for (std::uint32_t end : ends)
        {
            AppendUInt32(header, 0);
            AppendUInt32(header, end);
        }
        if (options.streamVersion >= 2)
            AppendUInt32(header, completeSize);
        if (options.streamVersion >= 3)
            AppendUInt32(header, 0);
        header.resize(header.size() + options.headerPadding, 0);
        return header;
    };
    const std::uint32_t headerSize = (std::uint32_t)build(0, 0).size();
    return build(headerSize, fileSize == 0 ? 0 : headerSize + fileSize);
}

Bytes CompressLzma(const Bytes& payload, std::uint32_t dictionarySize, int preset)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, (std::uint32_t)preset))
        throw std::runtime_error("preset");
    options.dict_size = dictionarySize;
    Bytes out(kLzmaHeaderSize);
    lzma_filter plain[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_encode(plain, out.data()) != LZMA_OK)
        throw std::runtime_error("properties");
    // The size is in the header, so the data carries no end marker.
    options.ext_flags = 0;
    options.ext_size_low = (std::uint32_t)payload.size();
    options.ext_size_high = (std::uint32_t)((std::uint64_t)payload.size() >> 32);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    const std::uint64_t size = payload.size();
    for (int i = 0; i < 8; ++i)
        out[5 + i] = (std::uint8_t)(size >> (8 * i));
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        throw std::runtime_error("encoder");
    Bytes buffer(payload.size() + payload.size() / 2 + 4096);
    stream.next_in = payload.data();
    stream.avail_in = payload.size();
    stream.next_out = buffer.data();
    stream.avail_out = buffer.size();
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    const std::size_t written = buffer.size() - stream.avail_out;
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        throw std::runtime_error("encode");
    out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    return out;
}

Bytes BuildWebFileFromPayload(const Bytes& payload, const WebFileOptions& options)
{
    const Bytes body = options.compressed ? CompressLzma(payload, options.dictionarySize) : payload;
    Bytes file = BuildWebHeader(options, (std::uint32_t)payload.size(), (std::uint32_t)body.size());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

Bytes BuildWebFile(const std::vector<WebFileEntry>& files, const WebFileOptions& options)
{
    return BuildWebFileFromPayload(BuildWebPayload(files, options.fileAlignment), options);
}

bool WriteStreamedWebFile(const std::vector<WebFileEntry>& files, bool compressed, Bytes& out)
{
    std::uint64_t total = 0;
    for (const WebFileEntry& file : files)
        total += file.name.size() + 1 + 8 + 8 + file.data.size();
    if (total > 0x7fffffffu)
        return false;
    WebFileOptions options;
    options.compressed = compressed;
    options.fileAlignment = 8;
    try
    {
        out = BuildWebFile(files, options);
    }
    catch (const std::exception&)
    {
        return false;
    }
    return true;
}
