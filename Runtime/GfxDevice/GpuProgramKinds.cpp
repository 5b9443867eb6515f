/*
 * Translates stage names to program slots and back, and sorts program texts by the tag they start
 * with so that a renderer kind can take or refuse them. Each lookup is a linear walk over, or an
 * index into, a constant table, so nothing has to be set up first and no state is kept.
 * DetectGpuProgramType builds on GetGpuProgramTextKind and turns the text kind into a yes or no.
 */
#include "Runtime/GfxDevice/GpuProgramKinds.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
// Indexed by GpuProgramKind, so the entries must stay in the order of the enum values.
const char* const kKindStrings[kGpuProgramKindCount] = { "", "vp", "fp", "gp", "hp", "dp" };

bool HasPrefix(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

struct TextTag
{
    const char* prefix;
    GpuProgramTextKind kind;
};

// "!!GLES3" comes before "!!GLES": a GLSL ES 3 text also starts with the shorter tag.
const TextTag kTextTags[] = {
    { "!!ARBvp1.0", kGpuProgramTextARBVertex },
    { "3.0-!!ARBvp1.0", kGpuProgramTextARBVertex },
    { "!!ARBfp1.0", kGpuProgramTextARBFragment },
    { "3.0-!!ARBfp1.0", kGpuProgramTextARBFragment },
    { "!!GLSL", kGpuProgramTextGLSL },
    { "!!GLES3", kGpuProgramTextGLES3 },
    { "!!GLES", kGpuProgramTextGLES },
    { "!!ATIfs1.0", kGpuProgramTextATIfs },
    { "vs_1_1", kGpuProgramTextD3D },
    { "vs_2_0", kGpuProgramTextD3D },
    { "vs_3_0", kGpuProgramTextD3D },
    { "ps_2_0", kGpuProgramTextD3D },
    { "ps_3_0", kGpuProgramTextD3D },
    { "vs_4_0_level_9", kGpuProgramTextD3D },
    { "ps_4_0_level_9", kGpuProgramTextD3D },
    { "vs_dx11", kGpuProgramTextD3D },
    { "vs_4_0", kGpuProgramTextD3D },
    { "vs_5_0", kGpuProgramTextD3D },
    { "ps_dx11", kGpuProgramTextD3D },
    { "ps_4_0", kGpuProgramTextD3D },
    { "ps_5_0", kGpuProgramTextD3D },
    { "gs_4_0", kGpuProgramTextD3D },
    { "gs_5_0", kGpuProgramTextD3D },
    { "hs_5_0", kGpuProgramTextD3D },
    { "ds_5_0", kGpuProgramTextD3D },
    { "vs_360", kGpuProgramTextConsole },
    { "ps_360", kGpuProgramTextConsole },
    { "sce_vp_rsx", kGpuProgramTextConsole },
    { "sce_fp_rsx", kGpuProgramTextConsole },
    { "agal_vs", kGpuProgramTextConsole },
    { "agal_ps", kGpuProgramTextConsole },
    { "!!error", kGpuProgramTextError },
};
} // namespace

GpuProgramKind GpuProgramKindFromString(const char* kind)
{
    if (kind == nullptr)
        return kGpuProgramNone;
    for (int i = 1; i < kGpuProgramKindCount; ++i)
        if (std::strcmp(kind, kKindStrings[i]) == 0)
            return GpuProgramKind(i);
    return kGpuProgramNone;
}

const char* GetGpuProgramKindString(int kind)
{
    if (kind < 0 || kind >= kGpuProgramKindCount)
        return "";
    return kKindStrings[kind];
}

GpuProgramTextKind GetGpuProgramTextKind(const char* text)
{
    if (text == nullptr)
        return kGpuProgramTextUnrecognized;
    // The first match wins, so order matters wherever one tag is a prefix of another;
    // "vs_4_0_level_9" and "vs_4_0" overlap too, but both give the same kind.
    for (const TextTag& tag : kTextTags)
        if (HasPrefix(text, tag.prefix))
            return tag.kind;
    return kGpuProgramTextUnrecognized;
}

bool DetectGpuProgramType(const char* text, int rendererKind)
{
    // Returns before the text is looked at, so on this kind even a null text passes and
    // "!!ATIfs1.0" prints nothing.
    if (rendererKind == 4)
        return true;
    switch (GetGpuProgramTextKind(text))
    {
        case kGpuProgramTextGLES:
            return rendererKind == 8 || rendererKind == 10;
        case kGpuProgramTextATIfs:
            PrintConsole("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
            return false;
        case kGpuProgramTextError:
        // A null text also lands here, since it is classed as unrecognised.
        case kGpuProgramTextUnrecognized:
            return true;
        default:
            // "!!GLES3" ends here, so kinds 8 and 10 refuse it although they take "!!GLES".
            return false;
    }
}
