#pragma once
// One rendering pass of a sub-shader: its shader state, vertex channels, texture stages, tags
// and light mode. Normal passes set device state for drawing; grab passes copy the frame buffer
// into a texture for the passes that follow. Passes are shared between sub-shader copies by a
// plain (main-thread) reference count.

#include "External/tintcraft/Library/ShaderState.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct TextureStageSetup;

namespace Tintcraft
{
enum LightMode : std::int32_t
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
    kLightModePrepassBase = 6,
    kLightModePrepassFinal = 7,
    kLightModeShadowCaster = 8,
    kLightModeShadowCollector = 9,
    kLightModeCount = 10
};

// The name of a light mode, in the order of the enumeration.
const char* GetLightModeName(int mode);

class Pass
{
public:
    enum Kind { kNormal = 0, kGrab = 1 };

    explicit Pass(Kind kind);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    void Retain() { ++m_RefCount; }
    void Release();
    std::int32_t GetRefCount() const { return m_RefCount; }

    void ReleaseMainThreadResources();
    LightMode GetLightMode();
    // The per-pass part of the sub-shader support test.
    bool Prepare(const PropertySheet* properties);
    std::uint32_t GetChannelRequirements(const PropertySheet* properties);
    // Sets the device up for drawing with this pass; the channel bindings to draw with (null for
    // grab passes).
    const VertexChannelBindings* ApplyPass(const PropertySheet* properties);
    // A hash of what drawing with the pass reads under the keyword set: the pass itself, the set
    // and the current values of the selected program variants' parameters (materials that hash
    // equal draw their shadow passes alike and are batched together).
    std::uint32_t ComputeHash(std::uint32_t keywordsLow, std::uint32_t keywordsHigh, const PropertySheet* properties);

    Kind GetKind() const { return m_Kind; }
    ShaderState& GetState() { return m_State; }
    const ShaderState& GetState() const { return m_State; }
    VertexChannelBindings& GetChannels() { return m_Channels; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    ParserTagMap& GetTags() { return m_Tags; }
    const ParserTagMap& GetTags() const { return m_Tags; }
    std::vector<TextureBinding>& GetStages() { return m_Stages; }
    const TextureStageSetup* GetStageSetup() const { return m_StageSetup; }
    std::uint32_t GetLightModeWord() const { return m_LightModeWord; }
    void AddProgramFlags(std::uint32_t flags) { m_ProgramFlags |= flags; }
    std::int32_t GetGrabTextureName() const { return m_GrabTextureName; }
    void SetGrabTextureName(std::int32_t name) { m_GrabTextureName = name; }
    // Property names the pass reads (its state, stages and programs) and the byte total of their values.
    UsedPropertySet& GetUsedProperties() { return m_UsedProperties; }
    const UsedPropertySet& GetUsedProperties() const { return m_UsedProperties; }

private:
    ~Pass();
    void BuildDefaultChannels();

    ShaderState m_State;
    VertexChannelBindings m_Channels;
    bool m_ChannelsBuilt = false;
    std::uint32_t m_ProgramFlags = 0;
    std::string m_Name;
    Kind m_Kind;
    std::vector<TextureBinding> m_Stages;
    TextureStageSetup* m_StageSetup = nullptr;
    std::int32_t m_RefCount = 1;
    std::uint32_t m_LightModeWord = 0;
    ParserTagMap m_Tags;
    std::int32_t m_GrabTextureName = -1;
    UsedPropertySet m_UsedProperties;
};

// The textures grab passes filled during the current camera's render: the default one (grabbed
// again by every default grab pass) and one per named grab (grabbed once per camera render).
// ReleaseGrabTextures runs when a camera finishes rendering and hands them back to the temporary
// pool; ResetGrabTextures (shutdown, after the pool destroyed its textures) forgets them.
void ReleaseGrabTextures();
void ResetGrabTextures();
// Frame-buffer copies made by grab passes since start-up (diagnostics and tests).
int GetGrabCopyCount();
} // namespace Tintcraft
