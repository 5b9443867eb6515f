#pragma once
// The compiled variants of one program slot of a pass: one sub-program per keyword combination
// the source was compiled for, chosen at draw time against the global keyword set.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ThreadSharedObject.h"

#include <cstdint>
#include <vector>

namespace Tintcraft
{
// One variant: the device's program, its parameter tables and the vertex inputs it reads. The
// class is written out here in full so that the device, which fills the tables and the channel
// bindings while it compiles, needs nothing of the shader library's code.
class SubProgram
{
public:
    // Empty: one parameter table, no program yet (Compile or SetGpuProgram gives one).
    SubProgram() { SetParameterSetCount(1); }
    // Takes ownership of gpuProgram (may be null: compilation failed).
    explicit SubProgram(GpuProgram* gpuProgram) : m_GpuProgram(gpuProgram) { SetParameterSetCount(1); }
    ~SubProgram() { delete m_GpuProgram; }
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    // Takes ownership; a program held before is destroyed.
    void SetGpuProgram(GpuProgram* gpuProgram)
    {
        if (gpuProgram != m_GpuProgram)
            delete m_GpuProgram;
        m_GpuProgram = gpuProgram;
    }
    VertexChannelBindings& GetChannels() { return m_Channels; }
    const VertexChannelBindings& GetChannels() const { return m_Channels; }

    // One table for all fog modes (count 1), or one per fog mode (count 4: 0 as written, 1 linear,
    // 2 exp, 3 exp2). Tables held before are dropped.
    void SetParameterSetCount(int count)
    {
        const int n = count == 4 ? 4 : 1;
        m_ParameterSets.clear();
        m_ParameterSets.resize(std::size_t(n));
        for (int fog = 0; fog < 4; ++fog)
            m_Parameters[fog] = &m_ParameterSets[std::size_t(n == 4 ? fog : 0)];
    }
    int GetParameterSetCount() const { return int(m_ParameterSets.size()); }
    // The table of a fog mode (modes outside 0-3 read table 0).
    GpuProgramParameters& GetParameters(int fogMode = 0) { return *m_Parameters[fogMode >= 0 && fogMode < 4 ? fogMode : 0]; }

private:
    std::vector<GpuProgramParameters> m_ParameterSets;
    GpuProgramParameters* m_Parameters[4] = {};
    GpuProgram* m_GpuProgram = nullptr;
    VertexChannelBindings m_Channels;
};

class Program : public ThreadSharedObject
{
public:
    explicit Program(int capacity);
    ~Program() override;

    // Null is ignored; a variant without a supported GPU program is dropped and marks the
    // program as having had an unsupported variant.
    void AddSubProgram(SubProgram* subProgram, std::uint32_t maskLow, std::uint32_t maskHigh);
    bool IsSupported() const { return m_HasVariants && !m_HadUnsupported; }
    std::uint32_t GetRequirementFlags();
    // The variant that best fits the global keyword set (cached until the set changes).
    SubProgram* SelectVariant();
    // The variant that best fits the given set, through the same cache: a material that draws
    // with its own keywords asks with the global set and its own ORed together.
    SubProgram* SelectVariant(const ShaderKeywordSet& keywords);
    bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }
    int GetVariantCount() const { return m_Count; }
    SubProgram* GetVariant(int i) const { return m_Variants[i]; }
    // Number of times SelectVariant scored the variants (tests and benchmarks).
    int GetScoringCount() const { return m_ScoringCount; }

private:
    void UpdateShadowKeywordUse();

    std::vector<SubProgram*> m_Variants;
    std::vector<std::uint64_t> m_KeywordMasks;
    int m_Capacity;
    int m_Count = 0;
    std::uint32_t m_CachedLow = 0, m_CachedHigh = 0;
    int m_CachedIndex = -1;
    bool m_HasVariants = false;
    bool m_HadUnsupported = false;
    bool m_UsesShadowKeywords = false;
    int m_ScoringCount = 0;
};
} // namespace Tintcraft
