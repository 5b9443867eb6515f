/*
 * Holds the one capability record, resets it, and derives further values from probed caps, version
 * strings and memory sizes.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <cstring>

namespace
{
GraphicsCaps gGraphicsCaps;
} // namespace

GraphicsCaps::GraphicsCaps()
{
    // The format tables have no initialisers in the class, so both are filled here.
    for (int i = 0; i < kTexFormatCount; ++i)
        supportsTextureFormat[i] = i <= 13;
    for (int i = 0; i < kRTFormatCount; ++i)
        supportsRenderTextureFormat[i] = i == 7 || i == 9;
}

void GraphicsCaps::DeriveRenderPathCaps(std::int32_t physicalMemoryMB)
{
    hasPrePassRenderLoop = shaderLevel >= 30 && hasRenderToTexture && supportsRenderTextureFormat[1] &&
        hasRenderTargetStencil && hasTwoSidedStencil && physicalMemoryMB >= 450;
}

GraphicsCaps& GetGraphicsCaps()
{
    return gGraphicsCaps;
}

void ResetGraphicsCaps()
{
    // Assigns in place, so references obtained from GetGraphicsCaps stay valid and see the
    // defaults.
    gGraphicsCaps = GraphicsCaps();
}

std::string ExtractDriverVersion(const char* version)
{
    const std::string kNone = "n/a";
    if (version == nullptr || std::strncmp(version, "OpenGL", 6) != 0)
        return kNone;
    const char* p = std::strchr(version, ' ');
    if (p == nullptr || std::strncmp(p + 1, "ES", 2) != 0)
        return kNone;
    p = std::strchr(p + 1, ' ');
    if (p == nullptr || !(p[1] >= '0' && p[1] <= '9'))
        return kNone;
    p = std::strchr(p + 1, ' ');
    if (p == nullptr || p[1] == '\0')
        return kNone;
    // "OpenGL ES 3.0 build 12" gives "build 12"; later blanks are kept.
    return std::string(p + 1);
}

float EstimateVideoMemoryMB(std::int32_t physicalMemoryMB)
{
    std::int64_t size = 1;
    // 1900 MB grows to 2048 and gives 512; zero or less gives 0.25.
    while (size < physicalMemoryMB)
        size <<= 1;
    return static_cast<float>(size) / 4.0f;
}
