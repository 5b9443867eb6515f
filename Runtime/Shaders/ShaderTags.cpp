/*
 * Hands out tag IDs from one case-insensitive map, each ID being the map's size at registration.
 * The map is ordered by text, so finding a name by ID walks it.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include "Runtime/Utilities/Word.h"

#include <map>

namespace
{
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const { return StrICmp(a, b) < 0; }
};

typedef std::map<std::string, int, CaseInsensitiveLess> TagMap;

TagMap& GetTagMap()
{
    static TagMap* s_Tags = new TagMap();
    return *s_Tags;
}
} // namespace

int GetShaderTagID(const std::string& text)
{
    TagMap& tags = GetTagMap();
    TagMap::iterator it = tags.lower_bound(text);
    // lower_bound yields either the match or the insertion hint; "queue" after "Queue" returns the
    // same ID and keeps the first spelling.
    if (it != tags.end() && StrICmp(it->first, text) == 0)
        return it->second;
    const int id = int(tags.size());
    tags.insert(it, TagMap::value_type(text, id));
    return id;
}

std::string GetShaderTagName(int id)
{
    for (const TagMap::value_type& entry : GetTagMap())
        if (entry.second == id)
            return entry.first;
    return "<unknown tag>";
}

int GetShaderTagCount()
{
    return int(GetTagMap().size());
}

void ClearShaderTags()
{
    GetTagMap().clear();
}
