/*
 * Gives keyword names their bit indices through a registry built on first lookup, and folds lists
 * of names into 64-bit sets. BuildShaderKeywordSet sends each name through GetKeywordIndex, so
 * building a set can itself register new names. A new index is the registry's size at that moment,
 * which stays unique because entries are dropped only all together, by Cleanup.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include <map>

ShaderKeywordSet gShaderKeywords;

namespace
{
typedef std::map<std::string, int> KeywordMap;

KeywordMap* s_Keywords = nullptr;

// Position is index, so the order must match BuiltinShaderKeyword: "POINT" at 3 is kKeywordPoint.
const char* const kBuiltinKeywords[kBuiltinKeywordCount] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE",
    "SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF", "LIGHTMAP_ON",
    "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON",
    "HDR_LIGHT_PREPASS_ON",
};

KeywordMap& GetKeywordMap()
{
    if (s_Keywords == nullptr)
    {
        s_Keywords = new KeywordMap();
        for (int i = 0; i < kBuiltinKeywordCount; ++i)
            s_Keywords->insert(KeywordMap::value_type(kBuiltinKeywords[i], i));
    }
    return *s_Keywords;
}
} // namespace

namespace ShaderKeywords
{
int GetKeywordIndex(const std::string& name)
{
    KeywordMap& keywords = GetKeywordMap();
    KeywordMap::iterator it = keywords.find(name);
    if (it != keywords.end())
        return it->second;
    const int count = int(keywords.size());
    // A 65th name gets 64 without being stored, and Enable ignores that index.
    if (count >= ShaderKeywordSet::kMaxKeywords)
        return count;
    keywords.insert(KeywordMap::value_type(name, count));
    return count;
}

int GetKeywordCount()
{
    return s_Keywords ? int(s_Keywords->size()) : 0;
}

void Cleanup()
{
    delete s_Keywords;
    s_Keywords = nullptr;
}
} // namespace ShaderKeywords

ShaderKeywordSet BuildShaderKeywordSet(const std::vector<std::string>& names)
{
    ShaderKeywordSet set;
    for (const std::string& name : names)
        set.Enable(ShaderKeywords::GetKeywordIndex(name));
    return set;
}
