/*
 * Keeps one shared hash map from engine texture IDs to GL names behind free functions. The
 * accessors reach it through Map(), which builds it on first use, so callers need no start-up
 * order.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <sparsehash/dense_hash_map>

namespace
{
// IDs handed out by NewTextureID are positive, so -1 and -2 can mark empty and deleted buckets.
const std::int32_t kEmptyKey = -1;
const std::int32_t kDeletedKey = -2;

typedef google::dense_hash_map<std::int32_t, std::uint32_t> IdToName;

IdToName* gMap = nullptr;

IdToName& Map()
{
    TextureIdMap::Initialize();
    return *gMap;
}

bool IsStorableKey(std::int32_t id)
{
    // dense_hash_map reserves both marker keys and must not be given them, so the callers return
    // early for these IDs.
    return id != kEmptyKey && id != kDeletedKey;
}
} // namespace

namespace TextureIdMap
{
void Initialize()
{
    if (gMap != nullptr)
        return;
    gMap = new IdToName();
    // The empty key must be set before the first insertion, the deleted key before the first
    // erase.
    gMap->set_empty_key(kEmptyKey);
    gMap->set_deleted_key(kDeletedKey);
}

void Update(std::int32_t textureID, std::uint32_t glName)
{
    if (!IsStorableKey(textureID))
        return;
    Map()[textureID] = glName;
}

std::uint32_t Query(std::int32_t textureID)
{
    if (!IsStorableKey(textureID))
        return 0;
    IdToName& map = Map();
    IdToName::const_iterator it = map.find(textureID);
    return it == map.end() ? 0 : it->second;
}

void Remove(std::int32_t textureID)
{
    if (!IsStorableKey(textureID))
        return;
    Map().erase(textureID);
}

void ForgetAll(void (*onEach)(std::int32_t textureID))
{
    IdToName& map = Map();
    if (onEach != nullptr)
        for (const auto& entry : map)
            onEach(entry.first);
    map.clear();
}

std::size_t Count()
{
    return Map().size();
}
} // namespace TextureIdMap
