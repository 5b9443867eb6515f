#pragma once
// The compiled variants of one program slot of a pass: one sub-program per keyword combination
// the source was compiled for, chosen at draw time against the global keyword set.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/ThreadSharedObject.h"

#include <cstdint>
#include <vector>

namespace Tintcraft
{
// One variant: the device's program and the vertex inputs it reads.
class SubProgram
{
public:
    // Takes ownership of gpuProgram (may be null: compilation failed).
    explicit SubProgram(GpuProgram* gpuProgram) : m_GpuProgram(gpuProgram) {}
    ~SubProgram() { delete m_GpuProgram; }
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    VertexChannelBindings& GetChannels() { return m_Channels; }
    const VertexChannelBindings& GetChannels() const { return m_Channels; }

private:
    GpuProgram* m_GpuProgram;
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
