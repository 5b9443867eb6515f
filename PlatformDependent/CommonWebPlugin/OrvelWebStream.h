#pragma once
// Web streams: downloads integrate what they received once per frame.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(OrvelWebStream, void, UpdateWebStreams, ());

// What a download asks of its web stream: recognising a streamed web file among its first bytes,
// then feeding the stream and asking after it. Web streams are reference-counted (a new one
// counts 0; its creator retains it).
class OrvelWebStream;

// Parses a web file header from [begin, end): 0 a complete header, 1 more bytes are needed,
// 2 not a streamed web file.
ORVEL_ENTRY_POINT(OrvelWebStream, int, OrvelWebStreamParseHeader, (const unsigned char* begin, const unsigned char* end));
// A stream for a download; url (null when not cached) and version name its cache entry, crc is
// the expected checksum of the files (0: none).
ORVEL_ENTRY_POINT(OrvelWebStream, OrvelWebStream*, OrvelWebStreamCreate, (const char* url, int version, unsigned int crc));
ORVEL_ENTRY_POINT(OrvelWebStream, void, OrvelWebStreamRetain, (OrvelWebStream& stream));
ORVEL_ENTRY_POINT(OrvelWebStream, void, OrvelWebStreamRelease, (OrvelWebStream& stream));
// The next downloaded bytes; allReceived once the download is complete.
ORVEL_ENTRY_POINT(OrvelWebStream, void, OrvelWebStreamFeedDownloadData,
    (OrvelWebStream& stream, const unsigned char* bytes, unsigned int length, bool allReceived));
// The download failed or was cancelled: no more bytes come, so the decoder must not wait for them.
ORVEL_ENTRY_POINT(OrvelWebStream, void, OrvelWebStreamAbortDownload, (OrvelWebStream& stream));
ORVEL_ENTRY_POINT(OrvelWebStream, bool, OrvelWebStreamIsReady, (OrvelWebStream& stream));
// Waits until the decoder thread has ended by itself, then makes the completed files available.
ORVEL_ENTRY_POINT(OrvelWebStream, void, OrvelWebStreamWaitForDecoderAndUpdate, (OrvelWebStream& stream));
// Priority class of the decoder thread (2 normal).
ORVEL_ENTRY_POINT(OrvelWebStream, void, OrvelWebStreamSetDecoderPriority, (OrvelWebStream& stream, int priority));
// The complete file size of the stream's header once the stream has consumed it, else 0.
ORVEL_ENTRY_POINT(OrvelWebStream, int, OrvelWebStreamGetCompleteFileSize, (OrvelWebStream& stream));
// Whether the stream writes to the download cache (its cache URL is not empty).
ORVEL_ENTRY_POINT(OrvelWebStream, bool, OrvelWebStreamIsCached, (OrvelWebStream& stream));
