// Fuzz target: the shader language's parse entry over arbitrary bytes. Shader text comes from
// asset files, so no input may crash, hang, leak or allocate without bound.

#include "External/tintcraft/Library/TintcraftParse.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <cstddef>
#include <cstdint>

// Like the player, run with the main thread registered, so that labels are served by their
// running allocators rather than the start-up fallback heap.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::RegisterThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the device the sub-programs are filtered for.
    static const int kRendererKinds[] = { 8, 0, 7, 5, 10 };
    int renderer = 8;
    if (size > 0)
        renderer = kRendererKinds[data[0] % (sizeof(kRendererKinds) / sizeof(kRendererKinds[0]))];

    ShaderErrors errors;
    ParserShader* shader = ParseShaderSource(reinterpret_cast<const char*>(data), size, renderer, errors);
    DestroyParserShader(shader);

    // The process-wide registries keep every distinct name they see; start them afresh now and
    // then so that a long run measures the parse, not the registries.
    if (FastPropertyName::GetUserNameCount() > 20000 || GetShaderTagCount() > 20000)
    {
        FastPropertyName::Cleanup();
        ClearShaderTags();
    }
    if (ShaderKeywords::GetKeywordCount() >= 64)
        ShaderKeywords::Cleanup();
    return 0;
}
