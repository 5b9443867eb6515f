#include "External/tintcraft/Library/Pass.h"

#include "External/tintcraft/Library/Program.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/Hash.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace Tintcraft
{
namespace
{
const char* const kLightModeNames[kLightModeCount] = { "ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM",
    "FORWARDBASE", "FORWARDADD", "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR" };
} // namespace

const char* GetLightModeName(int mode)
{
    return mode >= 0 && mode < kLightModeCount ? kLightModeNames[mode] : "";
}

Pass::Pass(Kind kind) : m_Kind(kind) {}

Pass::~Pass()
{
    m_State.ReleasePrograms();
    if (m_StageSetup)
        if (GfxDevice* device = GetGfxDevice())
            device->DeleteTextureStageSetup(m_StageSetup);
}

void Pass::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

void Pass::ReleaseMainThreadResources()
{
    m_State.ReleasePrograms();
    if (m_StageSetup)
        if (GfxDevice* device = GetGfxDevice())
            device->DeleteTextureStageSetup(m_StageSetup);
    m_StageSetup = nullptr;
}

LightMode Pass::GetLightMode()
{
    const int lightModeTag = GetShaderTagID("LIGHTMODE");
    const int requireOptionsTag = GetShaderTagID("REQUIREOPTIONS");
    LightMode mode = m_State.lighting ? kLightModeVertex : kLightModeAlways;
    if (const std::int32_t* value = m_Tags.Find(lightModeTag))
    {
        const std::string text = GetShaderTagName(*value);
        mode = kLightModeAlways;
        bool found = false;
        for (int i = 0; i < kLightModeCount && !found; ++i)
            if (strcasecmp(text.c_str(), kLightModeNames[i]) == 0)
            {
                mode = LightMode(i);
                found = true;
            }
        if (!found)
            ErrorString(("Invalid lightMode: " + text).c_str());
    }
    m_LightModeWord = std::uint32_t(mode) << 16;
    if (const std::int32_t* value = m_Tags.Find(requireOptionsTag))
        if (ToUpperShaderName(GetShaderTagName(*value)).find("SOFTVEGETATION") != std::string::npos)
            m_LightModeWord |= 1u;
    return mode;
}

bool Pass::Prepare(const PropertySheet*)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (m_Kind == kGrab)
        return caps.hasRenderToTexture && caps.npot >= 1 && caps.canGrabFramebuffer;
    if (!m_State.IsSupported())
        return false;
    if (!caps.supportsFixedFunction &&
        (m_State.GetProgram(kGpuProgramVertex) == nullptr || m_State.GetProgram(kGpuProgramFragment) == nullptr))
        return false;
    if (m_StageSetup)
        return true;
    m_StageSetup = GetGfxDevice()->CreateTextureStageSetup(std::int32_t(m_Stages.size()), m_Stages.data());
    return m_StageSetup != nullptr;
}

void Pass::BuildDefaultChannels()
{
    m_Channels.Bind(kVertexChannelVertex, kVertexInputVertex);
    if (m_State.lighting)
        m_Channels.Bind(kVertexChannelNormal, kVertexInputNormal);
    if (m_State.colorMaterial != 0)
        m_Channels.Bind(kVertexChannelColor, kVertexInputColor);
    for (std::size_t i = 0; i < m_Stages.size() && i < 8; ++i)
        m_Channels.Bind(kVertexChannelTexCoord0, VertexInputSlot(kVertexInputTexCoord0 + int(i)));
    m_Channels.UpdateDefaultFlag();
}

std::uint32_t Pass::GetChannelRequirements(const PropertySheet*)
{
    if (!m_ChannelsBuilt)
    {
        m_ChannelsBuilt = true;
        if (m_Channels.GetTargetMask() == 0)
            BuildDefaultChannels();
        else if (m_State.GetProgram(kGpuProgramVertex))
            m_Channels.Unbind(kVertexInputTexCoord);
        else
        {
            // The shared texture-coordinate binding of fixed-function passes feeds every stage.
            const std::uint8_t shared = m_Channels.GetSourceForSlot(kVertexInputTexCoord);
            if (shared != VertexChannelBindings::kUnbound)
            {
                for (std::size_t i = 0; i < m_Stages.size() && i < 8; ++i)
                    m_Channels.Bind(VertexChannel(shared), VertexInputSlot(kVertexInputTexCoord0 + int(i)));
                m_Channels.Unbind(kVertexInputTexCoord);
            }
            m_Channels.Bind(kVertexChannelVertex, kVertexInputVertex);
            m_Channels.UpdateDefaultFlag();
        }
    }
    return m_Channels.GetSourceMask() | m_ProgramFlags;
}

std::uint32_t Pass::ComputeHash(std::uint32_t keywordsLow, std::uint32_t keywordsHigh, const PropertySheet* properties)
{
    ShaderKeywordSet keywords;
    keywords.words[0] = keywordsLow;
    keywords.words[1] = keywordsHigh;
    const Pass* identity = this;
    GpuProgramParameters* selected[kGpuProgramKindCount] = {};
    std::size_t size = sizeof(identity) + 2 * sizeof(std::uint32_t);
    for (int kind = 0; kind < kGpuProgramKindCount; ++kind)
        if (Program* program = m_State.GetProgram(kind))
            if (SubProgram* variant = program->SelectVariant(keywords))
            {
                selected[kind] = &variant->GetParameters(0);
                size += std::size_t(selected[kind]->GetValuesSize());
            }

    // Small passes hash from the stack; the identity is as wide as a pointer is here.
    alignas(16) std::uint8_t stackBuffer[2000];
    std::vector<std::uint8_t> heapBuffer;
    std::uint8_t* buffer = stackBuffer;
    if (size + 15 > sizeof(stackBuffer))
    {
        heapBuffer.resize(size);
        buffer = heapBuffer.data();
    }
    std::size_t at = 0;
    std::memcpy(buffer + at, &identity, sizeof(identity));
    at += sizeof(identity);
    std::memcpy(buffer + at, keywords.words, sizeof(keywords.words));
    at += sizeof(keywords.words);
    GfxDevice* device = GetGfxDevice();
    for (GpuProgramParameters* params : selected)
        if (params && device)
            at += params->PrepareValues(device->GetBuiltinParamValues(), properties, buffer + at, size - at);
    return HashBytes32(buffer, at, 0x9747b28cu);
}

const VertexChannelBindings* Pass::ApplyPass(const PropertySheet* properties)
{
    // Grab passes need render textures and the current camera, which come with the camera and
    // render-texture code; until then a grab pass copies nothing.
    if (m_Kind == kGrab)
        return nullptr;
    GfxDevice& device = *GetGfxDevice();
    const VertexChannelBindings* bindings = m_State.Apply(properties);
    if (!device.HasBoundProgram())
        device.SetTextureStageSetup(m_StageSetup, properties);
    GetChannelRequirements(properties);
    return bindings ? bindings : &m_Channels;
}
} // namespace Tintcraft
