#pragma once
// Shader keywords: every keyword name has a fixed bit index in a 64-bit set. The built-in
// keywords take indices 0-18 in a fixed order the render loops rely on (0-4 are the five light
// types); names first asked for later take 19, 20, ... up to 63. Once 64 names are registered,
// a further name answers 64 and maps to no bit.

#include <cstdint>
#include <string>
#include <vector>

enum BuiltinShaderKeyword
{
    kKeywordSpot = 0,
    kKeywordDirectional = 1,
    kKeywordDirectionalCookie = 2,
    kKeywordPoint = 3,
    kKeywordPointCookie = 4,
    kKeywordShadowsOff = 5,
    kKeywordShadowsDepth = 6,
    kKeywordShadowsScreen = 7,
    kKeywordShadowsCube = 8,
    kKeywordShadowsSoft = 9,
    kKeywordShadowsSplitSpheres = 10,
    kKeywordShadowsNative = 11,
    kKeywordLightmapOff = 12,
    kKeywordLightmapOn = 13,
    kKeywordDirLightmapOff = 14,
    kKeywordDirLightmapOn = 15,
    kKeywordVertexLightOn = 16,
    kKeywordSoftParticlesOn = 17,
    kKeywordHDRLightPrepassOn = 18,
    kBuiltinKeywordCount = 19
};

// A set of keyword indices: low word = indices 0-31, high word = 32-63.
struct ShaderKeywordSet
{
    enum { kMaxKeywords = 64 };

    std::uint32_t words[2] = { 0, 0 };

    // Indices outside 0-63 set nothing.
    void Enable(int index)
    {
        if (index >= 0 && index < 32)
            words[0] |= 1u << index;
        else if (index >= 32 && index < kMaxKeywords)
            words[1] |= 1u << (index - 32);
    }
    void Disable(int index)
    {
        if (index >= 0 && index < 32)
            words[0] &= ~(1u << index);
        else if (index >= 32 && index < kMaxKeywords)
            words[1] &= ~(1u << (index - 32));
    }
    bool IsEnabled(int index) const
    {
        if (index >= 0 && index < 32)
            return (words[0] >> index) & 1u;
        if (index >= 32 && index < kMaxKeywords)
            return (words[1] >> (index - 32)) & 1u;
        return false;
    }
    void Reset() { words[0] = words[1] = 0; }
    std::uint64_t GetMask() const { return (std::uint64_t(words[1]) << 32) | words[0]; }
    bool operator==(const ShaderKeywordSet& o) const { return words[0] == o.words[0] && words[1] == o.words[1]; }
    bool operator!=(const ShaderKeywordSet& o) const { return !(*this == o); }
};

namespace ShaderKeywords
{
// Index of a keyword name, registering it when there is room (see above).
int GetKeywordIndex(const std::string& name);
// Number of registered names (the built-ins included once the registry exists; 0 before).
int GetKeywordCount();
// Frees the registry (engine shutdown); the next GetKeywordIndex rebuilds it with the built-ins.
void Cleanup();
} // namespace ShaderKeywords

// The union of the bits of the names' indices.
ShaderKeywordSet BuildShaderKeywordSet(const std::vector<std::string>& names);

// The process-wide keyword set the render loops and materials change while drawing.
extern ShaderKeywordSet gShaderKeywords;

// Adds a set to the global keyword set for the life of the object and puts the previous global
// set back afterwards: a material applies its pass inside one, so that the program variants of
// the pass are chosen with the material's keywords as well as those of the render loop.
class ScopedShaderKeywords
{
public:
    explicit ScopedShaderKeywords(const ShaderKeywordSet& added) : m_Saved(gShaderKeywords)
    {
        gShaderKeywords.words[0] |= added.words[0];
        gShaderKeywords.words[1] |= added.words[1];
    }
    ~ScopedShaderKeywords() { gShaderKeywords = m_Saved; }
    ScopedShaderKeywords(const ScopedShaderKeywords&) = delete;
    ScopedShaderKeywords& operator=(const ScopedShaderKeywords&) = delete;

private:
    ShaderKeywordSet m_Saved;
};
