/*
 * Sets the device up for a pass and answers the questions asked about it beforehand: its light
 * mode, whether the device can run it, which vertex inputs it needs and how it hashes for
 * batching. A normal pass goes through Prepare, which builds the texture stage setup, and then
 * through ApplyPass, which applies the state and hands back the channel bindings. A grab pass
 * takes a separate route that copies the frame buffer into a pool texture. The grabbed textures
 * are held in one file-wide record shared by the grab passes, which ReleaseGrabTextures empties so
 * that later grabs copy afresh.
 */
#include "External/tintcraft/Library/Pass.h"

#include "External/tintcraft/Library/Program.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/CurrentCameraView.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/Hash.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/PlayerSteps.h"

#include <cmath>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

namespace Tintcraft
{
namespace
{
// Grab textures of the current camera render (main thread only).
struct GrabTextures
{
    // Texture of the latest default grab; each further default grab hands it back and asks for
    // another.
    RenderTexture* defaultTexture = nullptr;
    // Pairs of name id and texture. An entry is added only after a search by name has failed, so a
    // name occurs at most once.
    std::vector<std::pair<std::int32_t, RenderTexture*>> named;
    int copies = 0;
};
GrabTextures gGrab;

// Interned at each use: the name table is rebuilt when the shader runtime restarts.
std::int32_t DefaultGrabTextureName()
{
    return FastPropertyName::Intern("_GrabTexture");
}

// Does nothing for null or once the pool is gone, so callers need not test for either before
// dropping their pointer.
void ReleaseToPool(RenderTexture* texture)
{
    if (texture != nullptr)
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->Release(texture);
}

RenderTexture* AcquireGrabTexture(unsigned width, unsigned height, bool hdr)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    return pool->Acquire(int(width), int(height), 2, hdr ? kRTFormatDefaultHDR : kRTFormatDefault, 0,
        TempRenderTexturePool::kFollowActiveColorSpace, 1);
}

// A grab pass: copies the frame buffer into a pool texture published as a global shader texture.
void ApplyGrabPass(std::int32_t grabName)
{
    // The current camera is the cameras' (above this library).
    auto getCurrentCameraView = CURRENT_CAMERA_SERVICE(getCurrentCameraView);
    CurrentCameraView view;
    // Without a current camera there is no viewport or target rectangle to copy from, so the pass
    // leaves everything as it was.
    if (getCurrentCameraView == nullptr || !getCurrentCameraView(view))
        return;
    unsigned width, height;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        // The active render texture gives the size when there is one, otherwise the camera's
        // viewport does. Adding 0.5 before the cast rounds to the nearest pixel: 639.6 becomes
        // 640, where a plain cast would give 639.
        width = unsigned(float(active->GetWidth()) + 0.5f);
        height = unsigned(float(active->GetHeight()) + 0.5f);
    }
    else
    {
        width = unsigned(view.pixelViewport.width + 0.5f);
        height = unsigned(view.pixelViewport.height + 0.5f);
    }
    const std::int32_t name = grabName == -1 ? DefaultGrabTextureName() : grabName;
    RenderTexture* texture = nullptr;
    bool fresh = false;
    if (grabName == -1)
    {
        // The old texture goes back before the new request, so two default grab textures are never
        // held at once.
        ReleaseToPool(gGrab.defaultTexture);
        gGrab.defaultTexture = nullptr;
        texture = AcquireGrabTexture(width, height, view.hdr);
        gGrab.defaultTexture = texture;
        fresh = true;
    }
    else
    {
        // A named grab that was already made is reused without another copy, so later passes with
        // this name see the frame buffer as it was at the first grab.
        for (const auto& entry : gGrab.named)
            if (entry.first == grabName)
                texture = entry.second;
        if (texture == nullptr)
        {
            texture = AcquireGrabTexture(width, height, view.hdr);
            // Only a successful request is recorded; after a failure the next pass with this name
            // tries again.
            if (texture != nullptr)
                gGrab.named.emplace_back(grabName, texture);
            fresh = true;
        }
    }
    // A refused pool request grabs nothing and leaves the global texture as it was.
    if (texture == nullptr)
    {
        ErrorString("GrabPass failed: no temporary render texture for the grabbed frame buffer");
        return;
    }
    if (fresh)
    {
        const Rectf& r = view.renderTargetRect;
        // floor keeps the rounding right for negative origins: -1.6 gives floor(-1.1) = -2, while
        // a bare cast of -1.1 would give -1.
        const int x = int(std::floor(r.x + 0.5f)), y = int(std::floor(r.y + 0.5f));
        texture->CopyFromFramebuffer(x, y, int(unsigned(r.width + 0.5f)), int(unsigned(r.height + 0.5f)));
        texture->SetFlipped(false);
        ++gGrab.copies;
    }
    // Runs for reused textures too, since the global texture may have been pointed elsewhere since
    // the copy was made.
    texture->SetFilterMode(1);
    TexEnv* env = SetGlobalShaderTexture(texture, name);
    if (env == nullptr)
        return;
    // Scales by 0.5 and then adds 0.5 in x, y and z, which takes clip space -1 to 1 into texture
    // space 0 to 1: -1 gives 0, 0 gives 0.5 and 1 gives 1. Combined with the projection and
    // eye-linear coordinates, it makes geometry sample the grabbed texel it covers on screen.
    Matrix4x4f bias;
    bias.SetIdentity();
    bias.Get(0, 0) = bias.Get(1, 1) = bias.Get(2, 2) = 0.5f;
    bias.Get(0, 3) = bias.Get(1, 3) = bias.Get(2, 3) = 0.5f;
    Matrix4x4f matrix = bias;
    matrix *= view.projection;
    env->SetMatrix(matrix);
    env->SetTexGen(kTexGenEyeLinear);
}
// The order must follow LightMode, because GetLightMode turns the index of a match straight into
// the enumerator.
const char* const kLightModeNames[kLightModeCount] = { "ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM",
    "FORWARDBASE", "FORWARDADD", "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR" };
} // namespace

const char* GetLightModeName(int mode)
{
    return mode >= 0 && mode < kLightModeCount ? kLightModeNames[mode] : "";
}

Pass::Pass(Kind kind) : m_Kind(kind) {}

// Private, so a pass ends only through Release. The device may already be gone at teardown, hence
// the test.
Pass::~Pass()
{
    m_State.ReleasePrograms();
    if (m_StageSetup)
        if (GfxDevice* device = GetGfxDevice())
            device->DeleteTextureStageSetup(m_StageSetup);
}

// The count starts at 1, so the creator holds a reference of its own. The pass must not be used
// after the call that brings the count to 0.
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
    // Cleared so that the destructor does not delete the setup a second time and a later Prepare
    // builds a new one.
    m_StageSetup = nullptr;
}

// Without a LIGHTMODE tag the lighting flag decides. A tag overrides it, and an unknown tag value
// reports an error and yields Always even when lighting is on. The call also stores the light mode
// word, which stays 0 until this has run.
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
    // The mode sits in the upper 16 bits and bit 0 marks soft vegetation: ForwardAdd (5) gives
    // 0x50000, or 0x50001 with the option.
    m_LightModeWord = std::uint32_t(mode) << 16;
    if (const std::int32_t* value = m_Tags.Find(requireOptionsTag))
        if (ToUpperShaderName(GetShaderTagName(*value)).find("SOFTVEGETATION") != std::string::npos)
            m_LightModeWord |= 1u;
    return mode;
}

bool Pass::Prepare(const PropertySheet*)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // A grab pass draws nothing, so only the device's capabilities count, not state or programs.
    if (m_Kind == kGrab)
        return caps.hasRenderToTexture && caps.npot >= 1 && caps.canGrabFramebuffer;
    if (!m_State.IsSupported())
        return false;
    // A device without fixed function cannot fill in for a missing stage, so both a vertex and a
    // fragment program are required.
    if (!caps.supportsFixedFunction &&
        (m_State.GetProgram(kGpuProgramVertex) == nullptr || m_State.GetProgram(kGpuProgramFragment) == nullptr))
        return false;
    // Makes repeated calls cheap: the setup is created once and kept until the main-thread
    // resources are released.
    if (m_StageSetup)
        return true;
    m_StageSetup = GetGfxDevice()->CreateTextureStageSetup(std::int32_t(m_Stages.size()), m_Stages.data());
    return m_StageSetup != nullptr;
}

// Used when the shader declared no bindings. Positions are bound in every case, normals only for
// lighting and colours only when colour material is in use; the first eight stages all read the
// first texture coordinate set.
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
        // The bindings are completed once, on the first call; later calls only combine the masks.
        // Set first, it makes channels bound afterwards bypass this completion.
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
                // With three stages, the one shared source is bound to texture coordinate slots 0,
                // 1 and 2, and the shared slot is then unbound because nothing reads it any more.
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

// Selecting variants here goes through the same per-program cache that drawing uses. The pass
// address is part of the hash, so a value has meaning only within the current run.
std::uint32_t Pass::ComputeHash(std::uint32_t keywordsLow, std::uint32_t keywordsHigh, const PropertySheet* properties)
{
    ShaderKeywordSet keywords;
    keywords.words[0] = keywordsLow;
    keywords.words[1] = keywordsHigh;
    const Pass* identity = this;
    GpuProgramParameters* selected[kGpuProgramKindCount] = {};
    // Upper bound of the bytes to hash: with 8-byte pointers it starts at 16, and each selected
    // variant adds the size of its values.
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
    // The 15 bytes are headroom: a size of 1985 still fits the 2000-byte stack buffer, 1986 moves
    // to the heap.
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
    // Hashes the bytes really written, not the size reserved, so no uninitialised stack bytes
    // enter the result.
    return HashBytes32(buffer, at, 0x9747b28cu);
}

const VertexChannelBindings* Pass::ApplyPass(const PropertySheet* properties)
{
    if (m_Kind == kGrab)
    {
        ApplyGrabPass(m_GrabTextureName);
        return nullptr;
    }
    GfxDevice& device = *GetGfxDevice();
    const VertexChannelBindings* bindings = m_State.Apply(properties);
    // Texture stages are set only when applying the state left no program bound.
    if (!device.HasBoundProgram())
        device.SetTextureStageSetup(m_StageSetup, properties);
    // Called for its side effect: m_Channels must be complete before its address is returned as
    // the fallback below.
    GetChannelRequirements(properties);
    return bindings ? bindings : &m_Channels;
}

void ReleaseGrabTextures()
{
    ReleaseToPool(gGrab.defaultTexture);
    gGrab.defaultTexture = nullptr;
    for (const auto& entry : gGrab.named)
        ReleaseToPool(entry.second);
    gGrab.named.clear();
}

// Drops the pointers without releasing them, since the pool has already destroyed the textures
// they name.
void ResetGrabTextures()
{
    gGrab.defaultTexture = nullptr;
    gGrab.named.clear();
}

int GetGrabCopyCount()
{
    return gGrab.copies;
}
} // namespace Tintcraft

// A plain function at global scope, so its address can be registered as a player step.
void ForgetTemporaryRenderTexturesOfShaders()
{
    Tintcraft::ResetGrabTextures();
}

namespace
{
    // The teardown of the objects makes the passes forget the pool's textures they had taken.
    const bool gPassPlayerStepRegistered =
        RegisterPlayerStep(kPlayerForgetShadersTempRenderTextures, &ForgetTemporaryRenderTexturesOfShaders);
}
