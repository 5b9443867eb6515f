#include "PlatformDependent/CommonWebPlugin/LzmaDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Runtime/Misc/Player.h"
#include "Runtime/Threads/Mutex.h"


namespace
{
    // liblzma's dictionary carries a repeat area of a few hundred bytes beyond the dictionary.
    constexpr std::size_t kKeptDictionaryMargin = 4096;

    Mutex gKeptDictionaryMutex;
    void* gKeptDictionary = nullptr;
    bool gKeptDictionaryInUse = false;

    bool IsDictionaryRequest(std::size_t size)
    {
        return size >= (std::size_t)kLzmaKeptDictionarySize &&
            size <= (std::size_t)kLzmaKeptDictionarySize + kKeptDictionaryMargin;
    }

    void* LzmaAlloc(void*, std::size_t count, std::size_t size)
    {
        if (size != 0 && count > SIZE_MAX / size)
            return nullptr;
        const std::size_t bytes = count * size;
        if (IsDictionaryRequest(bytes))
        {
            Mutex::AutoLock lock(gKeptDictionaryMutex);
            if (!gKeptDictionaryInUse)
            {
                if (gKeptDictionary == nullptr)
                    gKeptDictionary = std::malloc(kLzmaKeptDictionarySize + kKeptDictionaryMargin);
                if (gKeptDictionary != nullptr)
                {
                    gKeptDictionaryInUse = true;
                    return gKeptDictionary;
                }
            }
        }
        return std::malloc(bytes == 0 ? 1 : bytes);
    }

    void LzmaFree(void*, void* address)
    {
        if (address == nullptr)
            return;
        {
            Mutex::AutoLock lock(gKeptDictionaryMutex);
            if (address == gKeptDictionary)
            {
                gKeptDictionaryInUse = false;
                return;
            }
        }
        std::free(address);
    }

    const lzma_allocator kEngineAllocator = {&LzmaAlloc, &LzmaFree, nullptr};

    const bool gKeptDictionaryRegistered = RegisterInitCleanupPair(nullptr, &LzmaReleaseKeptDictionary);
}

bool LzmaKeptDictionaryInUse()
{
    Mutex::AutoLock lock(gKeptDictionaryMutex);
    return gKeptDictionaryInUse;
}

bool LzmaKeptDictionaryAllocated()
{
    Mutex::AutoLock lock(gKeptDictionaryMutex);
    return gKeptDictionary != nullptr;
}

void LzmaReleaseKeptDictionary()
{
    Mutex::AutoLock lock(gKeptDictionaryMutex);
    if (!gKeptDictionaryInUse)
    {
        std::free(gKeptDictionary);
        gKeptDictionary = nullptr;
    }
}

int LzmaDec_Allocate(LzmaDecoderState& state, const std::uint8_t* props, unsigned propsSize)
{
    LzmaDec_Free(state);
    if (propsSize < kLzmaPropsSize)
        return kLzmaErrorUnsupported;
    lzma_filter filter = {LZMA_FILTER_LZMA1, nullptr};
    const lzma_ret result = lzma_properties_decode(&filter, &kEngineAllocator, props, kLzmaPropsSize);
    if (result == LZMA_MEM_ERROR)
        return kLzmaErrorMemory;
    if (result != LZMA_OK)
        return kLzmaErrorUnsupported;
    state.options = static_cast<lzma_options_lzma*>(filter.options);
    return kLzmaOk;
}

int LzmaDec_Init(LzmaDecoderState& state, std::uint64_t uncompressedSize)
{
    if (state.options == nullptr)
        return kLzmaErrorUnsupported;
    if (state.running)
    {
        lzma_end(&state.stream);
        state.running = false;
    }
    state.stream = LZMA_STREAM_INIT;
    state.stream.allocator = &kEngineAllocator;
    state.ended = false;
    // The properties come with the download and may ask for a dictionary of up to 4 GB, but no
    // match reaches further back than the output so far: beyond the kept size, a dictionary
    // larger than the whole output is cut down to it, and none is larger than 1 GB (a stream that
    // reaches further back fails with a data error instead of taking gigabytes up front).
    if (state.options->dict_size > kLzmaKeptDictionarySize && state.options->dict_size > uncompressedSize)
        state.options->dict_size = (std::uint32_t)std::max<std::uint64_t>(uncompressedSize, kLzmaKeptDictionarySize);
    state.options->dict_size = std::min<std::uint32_t>(state.options->dict_size, kLzmaLargestDictionarySize);
    state.options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    state.options->ext_size_low = (std::uint32_t)uncompressedSize;
    state.options->ext_size_high = (std::uint32_t)(uncompressedSize >> 32);
    const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, state.options}, {LZMA_VLI_UNKNOWN, nullptr}};
    const lzma_ret result = lzma_raw_decoder(&state.stream, filters);
    if (result == LZMA_MEM_ERROR)
        return kLzmaErrorMemory;
    if (result != LZMA_OK)
        return kLzmaErrorUnsupported;
    state.running = true;
    return kLzmaOk;
}

int LzmaDec_DecodeToBuf(LzmaDecoderState& state, std::uint8_t* dest, std::size_t* destLength,
    const std::uint8_t* src, std::size_t* srcLength, LzmaFinishMode finishMode, bool* finished)
{
    const std::size_t room = *destLength;
    const std::size_t available = *srcLength;
    *destLength = 0;
    *srcLength = 0;
    if (finished != nullptr)
        *finished = state.ended;
    if (!state.running)
        return kLzmaErrorData;
    if (state.ended)
        return kLzmaOk;
    state.stream.next_in = src;
    state.stream.avail_in = available;
    state.stream.next_out = dest;
    state.stream.avail_out = room;
    const lzma_ret result = lzma_code(&state.stream, LZMA_RUN);
    *destLength = room - state.stream.avail_out;
    *srcLength = available - state.stream.avail_in;
    if (result == LZMA_STREAM_END)
        state.ended = true;
    else if (result == LZMA_MEM_ERROR)
        return kLzmaErrorMemory;
    else if (result != LZMA_OK && result != LZMA_BUF_ERROR)
        return kLzmaErrorData;
    // Asked to end with this round, a decoder that has filled the room but not reached the end
    // is fine: the end marker (if any) may come with the next input.
    (void)finishMode;
    if (finished != nullptr)
        *finished = state.ended;
    return kLzmaOk;
}

void LzmaDec_Free(LzmaDecoderState& state)
{
    if (state.running)
        lzma_end(&state.stream);
    state.running = false;
    state.ended = false;
    state.stream = LZMA_STREAM_INIT;
    if (state.options != nullptr)
        kEngineAllocator.free(nullptr, state.options);
    state.options = nullptr;
}
