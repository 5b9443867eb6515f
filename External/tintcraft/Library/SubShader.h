#pragma once
// One alternative of a shader: passes with tags and a LOD, plus what the set-up derives from
// them (render paths served, shadow passes, queue).

#include "External/tintcraft/Library/ShaderParserInterm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tintcraft
{
class Pass;
class PropertySheet;

enum RenderPathFlag : std::uint32_t
{
    kRenderPathVertexLit = 1,
    kRenderPathVertexLitLightmap = 2,
    kRenderPathForward = 4,
    kRenderPathPrepass = 8
};

// The queue-name rule: "Background", "Geometry", "AlphaTest", "Transparent", "Overlay", each
// optionally followed by a signed offset. False when nothing matches or the result overflows.
bool ParseQueueName(const std::string& text, std::int32_t* outQueue);
// The "Queue" tag of tags by the rule above into *outQueue (left alone otherwise); an unparsable
// value logs "Undefined Queue: '<value>'". False without a tag or a valid value.
bool ReadQueueTag(const ParserTagMap& tags, std::int32_t* outQueue);

class SubShader
{
public:
    SubShader() = default;
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // Shares the passes of source (each retained); derived fields are left for Setup.
    static SubShader* Clone(const SubShader& source);

    // Appends a pass, taking over the caller's reference.
    void AddPass(Pass* pass);
    void AppendPassesNamed(const std::string& name, SubShader& target) const;
    void InsertPassAtFront(Pass* pass);
    void ReleaseMainThreadResources();
    void ComputeChannelMask(const PropertySheet* properties);
    // The support test; removes passes that cannot run when the alternative survives without them.
    bool IsSupported(const PropertySheet* properties);
    void Setup();

    int GetPassCount() const { return passCount; }
    int GetTotalPassCount() const { return int(passes.size()); }
    Pass* GetPass(int i) const { return passes[std::size_t(i)]; }

    std::vector<Pass*> passes;
    std::int32_t passCount = 0;
    ParserTagMap tags;
    std::uint32_t channelMask = 0;
    std::vector<std::int32_t> usedProperties;
    std::int32_t lod = 0;
    std::uint32_t renderPathFlags = 0;
    bool hasForwardAdd = false;
    bool forwardAddUsesShadows = false;
    bool shadowPassesOnly = false;
    bool castsShadows = true;
    Pass* shadowCasterPass = nullptr;
    Pass* shadowCollectorPass = nullptr;
    std::int32_t queue = -1;
};
} // namespace Tintcraft
