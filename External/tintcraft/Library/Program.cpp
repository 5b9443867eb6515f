/*
 * Holds the compiled variants of a program slot and picks the one that best fits a keyword set.
 * Variants are added with their keyword masks, and selection scores each mask against the
 * requested set, remembering the last answer until the set changes or a variant is added.
 */
#include "External/tintcraft/Library/Program.h"

#include "Runtime/Shaders/ShaderKeywords.h"

#include <bit>
#include <climits>

namespace Tintcraft
{
Program::Program(int capacity)
    : m_Variants(std::size_t(capacity > 0 ? capacity : 0), nullptr),
      m_KeywordMasks(std::size_t(capacity > 0 ? capacity : 0), 0),
      m_Capacity(capacity > 0 ? capacity : 0)
{
}

Program::~Program()
{
    for (int i = 0; i < m_Count; ++i)
        delete m_Variants[i];
}

// Takes ownership in every case. A variant beyond the capacity is deleted just like an unsupported
// one, and a single rejected variant makes IsSupported false for the whole program.
void Program::AddSubProgram(SubProgram* subProgram, std::uint32_t maskLow, std::uint32_t maskHigh)
{
    if (subProgram == nullptr)
        return;
    m_HasVariants = true;
    GpuProgram* gpu = subProgram->GetGpuProgram();
    if (gpu == nullptr || !gpu->IsSupported() || m_Count >= m_Capacity)
    {
        m_HadUnsupported = true;
        delete subProgram;
        return;
    }
    m_Variants[m_Count] = subProgram;
    m_KeywordMasks[m_Count] = (std::uint64_t(maskHigh) << 32) | maskLow;
    ++m_Count;
    // The new variant may fit the remembered set better than the cached one.
    m_CachedIndex = -1;
}

void Program::UpdateShadowKeywordUse()
{
    static const std::uint64_t shadowBits = (1ull << ShaderKeywords::GetKeywordIndex("SHADOWS_DEPTH")) |
        (1ull << ShaderKeywords::GetKeywordIndex("SHADOWS_CUBE")) |
        (1ull << ShaderKeywords::GetKeywordIndex("SHADOWS_SCREEN"));
    m_UsesShadowKeywords = false;
    for (int i = 0; i < m_Count && !m_UsesShadowKeywords; ++i)
        m_UsesShadowKeywords = (m_KeywordMasks[i] & shadowBits) != 0;
}

// Also refreshes the flag behind UsesShadowKeywords, which stays false until this has been called.
std::uint32_t Program::GetRequirementFlags()
{
    UpdateShadowKeywordUse();
    std::uint32_t flags = 0;
    for (int i = 0; i < m_Count; ++i)
        flags |= m_Variants[i]->GetChannels().GetSourceMask();
    return flags;
}

SubProgram* Program::SelectVariant()
{
    return SelectVariant(gShaderKeywords);
}

SubProgram* Program::SelectVariant(const ShaderKeywordSet& keywords)
{
    const std::uint32_t low = keywords.words[0];
    const std::uint32_t high = keywords.words[1];
    if (m_CachedIndex >= 0 && low == m_CachedLow && high == m_CachedHigh)
        return m_Variants[m_CachedIndex];
    m_CachedLow = low;
    m_CachedHigh = high;
    if (m_Count <= 0)
    {
        m_CachedIndex = -1;
        return nullptr;
    }
    ++m_ScoringCount;
    const std::uint64_t set = (std::uint64_t(high) << 32) | low;
    int best = 0;
    // Any score beats this start value, so a program with variants always yields one, even when
    // every score is negative.
    int bestScore = INT_MIN;
    for (int i = 0; i < m_Count; ++i)
    {
        const std::uint64_t mask = m_KeywordMasks[i];
        // A shared keyword earns 1 and one the variant wants but the set lacks costs 16. For the
        // set A, B: mask A scores 1, A+B scores 2, A+C scores -15. Extra keywords in the set cost
        // nothing, and on a tie the variant added first wins.
        const int score = std::popcount(mask & set) - 16 * std::popcount(mask & ~set);
        if (score > bestScore)
        {
            bestScore = score;
            best = i;
        }
    }
    m_CachedIndex = best;
    return m_Variants[best];
}
} // namespace Tintcraft
