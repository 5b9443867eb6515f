/*
 * Turns the parsed passes and tags of one shader alternative into what drawing needs: which passes
 * can run, which render paths they serve, which ones handle shadows and what queue applies. The
 * pass list holds one reference per entry, and code that adds or copies entries keeps that
 * balance. After IsSupported the list has two parts: the first passCount entries are usable, and
 * shadow passes that failed follow them. Setup relies on that split when it picks the shadow
 * passes, so it belongs after IsSupported.
 */
#include "External/tintcraft/Library/SubShader.h"

#include "External/tintcraft/Library/Pass.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>

namespace Tintcraft
{
namespace
{
struct QueueName
{
    const char* name;
    std::int32_t value;
};
const QueueName kQueueNames[] = { { "BACKGROUND", 1000 }, { "GEOMETRY", 2000 }, { "ALPHATEST", 2450 },
    { "TRANSPARENT", 3000 }, { "OVERLAY", 4000 } };

struct Tags
{
    int lightMode = GetShaderTagID("LIGHTMODE");
    int shadowCaster = GetShaderTagID("SHADOWCASTER");
    int shadowCollector = GetShaderTagID("SHADOWCOLLECTOR");
    int forceNoShadowCasting = GetShaderTagID("ForceNoShadowCasting");
    int trueValue = GetShaderTagID("true");
    int vertexLMRGBM = GetShaderTagID("VertexLMRGBM");
};
// Looked up at each use: the registry is emptied at shutdown, which voids any kept ID.
Tags GetTags()
{
    return Tags();
}

bool IsShadowPass(const Pass& pass)
{
    const Tags ids = GetTags();
    const std::int32_t* value = pass.GetTags().Find(ids.lightMode);
    return value && (*value == ids.shadowCaster || *value == ids.shadowCollector);
}

bool HasLightModeText(const Pass& pass, const char* text)
{
    const std::int32_t* value = pass.GetTags().Find(GetTags().lightMode);
    return value && strcasecmp(GetShaderTagName(*value).c_str(), text) == 0;
}
} // namespace

// Tries each name as a case-blind prefix and reads what follows as a decimal offset: "Geometry+10"
// gives 2000 + 10 = 2010, and "Transparent-5" gives 2995. A name followed by text with no number,
// such as "Geometry+", matches nothing. *outQueue is written only on success.
bool ParseQueueName(const std::string& text, std::int32_t* outQueue)
{
    const std::string upper = ToUpperShaderName(text);
    for (const QueueName& entry : kQueueNames)
    {
        const std::size_t length = std::char_traits<char>::length(entry.name);
        if (upper.compare(0, length, entry.name) != 0)
            continue;
        if (upper.size() == length)
        {
            *outQueue = entry.value;
            return true;
        }
        // The prefix was matched in the upper-cased copy but the offset is read from the original,
        // which relies on both having the same length up to here.
        const char* rest = text.c_str() + length;
        char* end = nullptr;
        // strtoll sets errno on overflow but never clears it, so a stale ERANGE would otherwise
        // reject a good offset.
        errno = 0;
        const long long offset = std::strtoll(rest, &end, 10);
        if (end == rest)
            continue;
        // An offset that takes the queue outside 32 bits is no queue at all.
        const long long result = (long long)entry.value + offset;
        if (errno == ERANGE || result < INT_MIN || result > INT_MAX)
            return false;
        *outQueue = std::int32_t(result);
        return true;
    }
    return false;
}

bool ReadQueueTag(const ParserTagMap& tags, std::int32_t* outQueue)
{
    const std::int32_t* value = tags.Find(GetShaderTagID("QUEUE"));
    if (value == nullptr)
        return false;
    const std::string text = GetShaderTagName(*value);
    if (ParseQueueName(text, outQueue))
        return true;
    ErrorString(("Undefined Queue: '" + text + "'").c_str());
    return false;
}

SubShader::~SubShader()
{
    for (Pass* pass : passes)
        pass->Release();
}

SubShader* SubShader::Clone(const SubShader& source)
{
    SubShader* copy = new SubShader();
    // Copying the vector copies bare pointers; each needs its own reference because both
    // sub-shaders release their entries when destroyed.
    copy->passes = source.passes;
    for (Pass* pass : copy->passes)
        pass->Retain();
    // The copy counts the passes its source counts: failed shadow passes stay behind them.
    copy->passCount = source.passCount;
    copy->tags = source.tags;
    copy->lod = source.lod;
    copy->channelMask = source.channelMask;
    copy->castsShadows = source.castsShadows;
    return copy;
}

// Appending keeps the counted passes in the first passCount entries only while no failed shadow
// pass sits at the end, so passes are to be added before IsSupported runs.
void SubShader::AddPass(Pass* pass)
{
    passes.push_back(pass);
    ++passCount;
}

// target must be a different sub-shader, since appending to the list being walked could invalidate
// the loop. The Retain pays for the reference AddPass takes over.
void SubShader::AppendPassesNamed(const std::string& name, SubShader& target) const
{
    for (Pass* pass : passes)
        if (pass->GetName() == name)
        {
            pass->Retain();
            target.AddPass(pass);
        }
}

void SubShader::InsertPassAtFront(Pass* pass)
{
    pass->Retain();
    passes.insert(passes.begin(), pass);
    ++passCount;
}

void SubShader::ReleaseMainThreadResources()
{
    for (Pass* pass : passes)
        pass->ReleaseMainThreadResources();
}

void SubShader::ComputeChannelMask(const PropertySheet* properties)
{
    channelMask = 0;
    for (Pass* pass : passes)
        channelMask |= pass->GetChannelRequirements(properties);
}

bool SubShader::IsSupported(const PropertySheet* properties)
{
    const bool fixedFunction = GetGraphicsCaps().supportsFixedFunction;
    const Tags ids = GetTags();
    bool removed = false;
    // Shadow passes that fail stay in the list, moved behind the counted passes, so that drawing
    // by index never reaches them and they are never chosen as the shadow caster.
    std::vector<Pass*> counted, failedShadow;
    for (Pass* pass : passes)
    {
        if (pass->Prepare(properties))
        {
            counted.push_back(pass);
            continue;
        }
        if (IsShadowPass(*pass))
        {
            failedShadow.push_back(pass);
            continue;
        }
        if (fixedFunction)
        {
            const std::int32_t* value = pass->GetTags().Find(ids.lightMode);
            if (value && *value == ids.vertexLMRGBM)
            {
                pass->Release();
                continue;
            }
            // Unsupported: the caller deletes the sub-shader with every pass still listed.
            return false;
        }
        pass->Release();
        removed = true;
    }
    // Passes released above drop out of the list here. With A passing, shadow pass S failing and B
    // passing, the order becomes A, B, S and passCount is 2.
    passes = counted;
    passCount = std::int32_t(counted.size());
    passes.insert(passes.end(), failedShadow.begin(), failedShadow.end());
    // Nothing was removed, so the alternative stands, even with an empty list. After a removal it
    // survives only if what is left is non-empty and made up of shadow passes alone; one remaining
    // ordinary pass rejects it.
    if (!removed)
        return true;
    if (passes.empty())
        return false;
    for (Pass* pass : passes)
        if (!IsShadowPass(*pass))
            return false;
    shadowPassesOnly = true;
    return true;
}

void SubShader::Setup()
{
    renderPathFlags = 0;
    forwardAddUsesShadows = false;
    hasForwardAdd = false;
    bool hasAlways = false;
    for (Pass* pass : passes)
    {
        switch (pass->GetLightMode())
        {
        case kLightModeVertex: renderPathFlags |= kRenderPathVertexLit; break;
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM: renderPathFlags |= kRenderPathVertexLitLightmap; break;
        case kLightModeForwardBase: renderPathFlags |= kRenderPathForward; break;
        case kLightModePrepassBase:
        case kLightModePrepassFinal: renderPathFlags |= kRenderPathPrepass; break;
        case kLightModeForwardAdd:
            hasForwardAdd = true;
            forwardAddUsesShadows = forwardAddUsesShadows || pass->GetState().UsesShadowKeywords();
            break;
        case kLightModeAlways: hasAlways = true; break;
        default: break;
        }
    }
    // Always passes count only when no other pass claimed a path: alone they give 1 | 4 = 5, while
    // beside a prepass pass the flags stay 8.
    if (renderPathFlags == 0 && hasAlways)
        renderPathFlags = kRenderPathVertexLit | kRenderPathForward;

    shadowCasterPass = shadowCollectorPass = nullptr;
    for (int i = 0; i < passCount && i < int(passes.size()); ++i)
    {
        if (!shadowCasterPass && HasLightModeText(*passes[i], "SHADOWCASTER"))
            shadowCasterPass = passes[i];
        if (!shadowCollectorPass && HasLightModeText(*passes[i], "SHADOWCOLLECTOR"))
            shadowCollectorPass = passes[i];
    }
    const Tags ids = GetTags();
    if (const std::int32_t* value = tags.Find(ids.forceNoShadowCasting))
        if (*value == ids.trueValue)
            castsShadows = false;
    // ReadQueueTag leaves its output alone on failure, so -1 remains when the tag is missing or
    // cannot be parsed.
    queue = -1;
    ReadQueueTag(tags, &queue);
}
} // namespace Tintcraft
