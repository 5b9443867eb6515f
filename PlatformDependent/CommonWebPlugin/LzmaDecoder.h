#pragma once
// The LZMA decoder the streamed web files use, in four calls: allocate the decoder for the five
// property bytes, initialise it for a known uncompressed size, decode into a caller's buffer in
// rounds, free it. It runs over liblzma's raw LZMA1 decoder; the 13-byte header in front of the
// compressed data (properties, then a little-endian size) is read by the caller.
//
// The decoder's memory comes from the engine: a dictionary request for an 8 MB dictionary is
// served from one buffer kept for the life of the process (one decoder at a time; a second
// concurrent request gets its own allocation), every other request from the heap. liblzma asks
// for its dictionary with a small margin beyond the dictionary size, so the kept buffer answers
// requests of 8 MB up to that margin.

#include <cstddef>
#include <cstdint>

#include <lzma.h>

enum { kLzmaPropsSize = 5, kLzmaHeaderSize = 13 };

enum LzmaResult
{
    kLzmaOk = 0,
    kLzmaErrorData = 1,
    kLzmaErrorMemory = 2,
    kLzmaErrorUnsupported = 4,
    kLzmaErrorInputEnd = 6
};

enum LzmaFinishMode
{
    kLzmaFinishAny = 0,  // the output may end anywhere
    kLzmaFinishEnd = 1   // the output room is the rest of the stream
};

struct LzmaDecoderState
{
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_options_lzma* options = nullptr;  // from the property bytes
    bool running = false;                   // the raw decoder exists
    bool ended = false;                     // the stream's end was reached
};

// Reads the property bytes; kLzmaErrorUnsupported for properties liblzma refuses.
int LzmaDec_Allocate(LzmaDecoderState& state, const std::uint8_t* props, unsigned propsSize);
// Starts decoding a stream of uncompressedSize bytes (an end marker after them is accepted).
int LzmaDec_Init(LzmaDecoderState& state, std::uint64_t uncompressedSize);
// Decodes from src (*srcLength bytes) into dest (*destLength room); on return both lengths hold
// what was consumed and produced. finished is set once the stream's end was reached.
int LzmaDec_DecodeToBuf(LzmaDecoderState& state, std::uint8_t* dest, std::size_t* destLength,
    const std::uint8_t* src, std::size_t* srcLength, LzmaFinishMode finishMode, bool* finished);
void LzmaDec_Free(LzmaDecoderState& state);

// The kept dictionary buffer: its size, whether a decoder holds it now, and its release (also
// run by the player's clean-up).
enum { kLzmaKeptDictionarySize = 0x800000 };
// The largest dictionary a decoder takes, whatever the properties ask for.
enum { kLzmaLargestDictionarySize = 0x40000000 };
bool LzmaKeptDictionaryInUse();
bool LzmaKeptDictionaryAllocated();
void LzmaReleaseKeptDictionary();
