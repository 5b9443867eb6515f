// Fuzz target: shader text through the whole build, parse tree to runtime objects and their set-up
// on the ES 2.0 device of a headless context (device state objects, texture stages, the support
// test, and fallback and UsePass names that find nothing). Shader text comes from asset
// files, so no input may crash, hang, leak or leave a freed pass behind.

#include "External/tintcraft/Library/IntShader.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tests/Common/HeadlessDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
// Kept for the whole run, never torn down (the process ends with the fuzzer).
HeadlessDevice* s_Headless = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::RegisterThread();
    s_Headless = new HeadlessDevice;
    if (!s_Headless->Start(16, 16))
        std::abort();
    Tintcraft::InitializeTintcraft();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ShaderErrors errors;
    Tintcraft::IntShader* shader = Tintcraft::ParseShader(reinterpret_cast<const char*>(data), size,
        Tintcraft::ShaderLookup(), nullptr, errors, kGfxRendererOpenGLES20);
    if (shader != nullptr)
    {
        shader->PostLoadSetup();
        Tintcraft::PropertySheet* sheet = shader->CreatePropertySheet();
        sheet->Release();
        delete shader;
    }

    // The registries keep every distinct name they see; start them afresh now and then so that a
    // long run measures the build, not the registries. Nothing built survives the input, so no
    // stale ID is left behind.
    if (FastPropertyName::GetUserNameCount() > 20000 || GetShaderTagCount() > 20000 ||
        ShaderKeywords::GetKeywordCount() >= 64)
    {
        Tintcraft::CleanupTintcraft();
        Tintcraft::InitializeTintcraft();
    }
    return 0;
}
