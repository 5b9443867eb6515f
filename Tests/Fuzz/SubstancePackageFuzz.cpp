// Arbitrary bytes pushed into the procedural-texture kit's linker as a package, twice (so the
// second push renames every identifier), linked with a shuffled output when there are outputs,
// opened as a handle and rendered at the size the package's inputs give (32-bit pixels and PVRTC
// blocks); the linked data is also cut at a place the input picks and opened again. Nothing may
// read or write outside a buffer.

#include "External/Substance/SubstanceKit.h"

#include <cstdint>
#include <vector>

namespace
{
void Ignore(SubstanceLinkerHandle*, unsigned, unsigned, unsigned) {}

void RenderAll(SubstanceEngineContext* engine, const void* data, std::size_t size, const std::uint8_t* input, std::size_t inputSize)
{
    SubstanceHandle* handle = nullptr;
    if (substanceHandleInit(&handle, engine, data, size, nullptr) != kSubstanceSuccess)
        return;
    for (unsigned index = 0; index < 8; ++index)
    {
        const float value[4] = { float(index < inputSize ? input[index] % 12 : 1), 2.0f, 0.5f, 1.0f };
        if (substanceHandleSetInputFloat(handle, index, value) != kSubstanceSuccess)
            break;
    }
    int width = 0, height = 0;
    unsigned count = 0;
    substanceHandleGetOutputSize(handle, &width, &height);
    substanceHandleGetOutputCount(handle, &count);
    // Large sizes are legal but slow to fuzz: render only what stays small.
    if (std::int64_t(width) * height <= 64 * 64)
    {
        // Room for every level in 32-bit pixels or in PVRTC blocks (at least 32 bytes a level).
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4 * 2 + 3 * 32);
        for (unsigned i = 0; i < count && i < 6; ++i)
        {
            std::uint32_t identifier = 0;
            if (substanceHandleGetOutputIdentifier(handle, i, &identifier) == kSubstanceSuccess)
                substanceHandleRenderOutput(handle, identifier, 3, pixels.data(), pixels.size());
        }
    }
    substanceHandleRelease(handle);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SubstanceEngineContext* engine = nullptr;
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    substanceEngineContextInit(&engine);
    substanceLinkerContextInit(&context, kSubstanceLinkerApiVersion, kSubstanceLinkerTarget);
    substanceLinkerContextSetCallback(context, kSubstanceCallbackIdentifierChanged, &Ignore);
    substanceLinkerHandleInit(&linker, context);
    if (substanceLinkerHandlePushAssemblyMemory(linker, data, size) == kSubstanceSuccess)
    {
        substanceLinkerHandlePushAssemblyMemory(linker, data, size);
        // A shuffle over the first outputs the link knows, when there are any.
        const void* linked = nullptr;
        std::size_t linkedSize = 0;
        if (substanceLinkerHandleLink(linker, &linked, &linkedSize) == kSubstanceSuccess)
        {
            SubstanceHandle* probe = nullptr;
            std::uint32_t first = 0;
            if (substanceHandleInit(&probe, engine, linked, linkedSize, nullptr) == kSubstanceSuccess &&
                substanceHandleGetOutputIdentifier(probe, 0, &first) == kSubstanceSuccess)
            {
                SubstanceShuffleBlock block{};
                for (int c = 0; c < 4; ++c)
                    block.channels[c] = { first, int(size > std::size_t(c) ? data[c] % 4 : 0), 0.0f, 1.0f };
                block.useLevels = size > 4 ? data[4] & 1 : 0;
                std::uint32_t shuffled = 0;
                substanceLinkerHandleCreateOutputCompShuffle(linker, &shuffled, kSubstancePixelRGBA8, 0, 2, &block);
                // The same channels encoded as PVRTC blocks.
                substanceLinkerHandleCreateOutputCompShuffle(linker, &shuffled, kSubstancePixelPVRTC4, 0, 2, &block);
            }
            substanceHandleRelease(probe);
        }
        if (substanceLinkerHandleLink(linker, &linked, &linkedSize) == kSubstanceSuccess)
        {
            const std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(linked),
                static_cast<const std::uint8_t*>(linked) + linkedSize);
            RenderAll(engine, copy.data(), copy.size(), data, size);
            const std::size_t cut = size > 0 ? copy.size() * data[size - 1] / 256 : 0;
            RenderAll(engine, copy.data(), cut, data, size);
        }
    }
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);
    substanceEngineContextRelease(engine);
    return 0;
}
