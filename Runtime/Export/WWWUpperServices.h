#pragma once
// What downloads ask of the web-stream loader above them (PlatformDependent/CommonWebPlugin): to
// recognise a streamed web file among a download's first bytes, then to make a stream for it, feed
// it and ask after it. The loader fills this table from a registration in its own file, in the form
// Runtime/Utilities/UpperServices.h describes. A download asks for the recognition first: in a
// program without the loader that field is reported once by name and every download is a plain
// one; the other fields are asked for only once a stream exists, which the loader made.

#include "Runtime/Utilities/UpperServices.h"

class OrvelWebStream;

struct WWWUpperServices
{
    // 0 a complete header in [begin, end), 1 more bytes are needed, 2 not a streamed web file.
    int (*parseWebStreamHeader)(const unsigned char* begin, const unsigned char* end) = nullptr;
    // A new stream (counting no reference yet); url (null when not cached) and version name its
    // cache entry, crc is the expected checksum of its files (0: none).
    OrvelWebStream* (*createWebStream)(const char* url, int version, unsigned int crc) = nullptr;
    void (*retainWebStream)(OrvelWebStream& stream) = nullptr;
    void (*releaseWebStream)(OrvelWebStream& stream) = nullptr;
    // The next downloaded bytes; allReceived once the download is complete.
    void (*feedDownloadData)(OrvelWebStream& stream, const unsigned char* bytes, unsigned int length,
        bool allReceived) = nullptr;
    // The download failed or was cancelled: no more bytes come.
    void (*abortDownload)(OrvelWebStream& stream) = nullptr;
    bool (*isWebStreamReady)(OrvelWebStream& stream) = nullptr;
    // Waits until the decoder has ended by itself, then makes the completed files available.
    void (*waitForDecoderAndUpdate)(OrvelWebStream& stream) = nullptr;
    void (*setDecoderPriority)(OrvelWebStream& stream, int priority) = nullptr;
    // The complete file size of the stream's header once consumed, else 0.
    int (*getCompleteFileSize)(OrvelWebStream& stream) = nullptr;
    // Whether the stream writes to the download cache.
    bool (*isWebStreamCached)(OrvelWebStream& stream) = nullptr;
};

WWWUpperServices& GetWWWUpperServices();

// A field of the table, or null after the report naming it.
#define WWW_UPPER_SERVICE(FIELD) UpperService(GetWWWUpperServices().FIELD, "download", #FIELD)
