/*
 * Maps tag numbers and layer indices to names and back, in tables shared by the whole process. The
 * free functions look up and add names; TagManager keeps no tag data of its own in this code, and
 * its Transfer writes the tables out or rebuilds them from stored data. The tables appear on first
 * use, so InitializeTagTables only makes that happen early. Reading replaces all names: defaults
 * first, then the stored user tags and user layers.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include <cstdio>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    template<class K, class V>
    using PermanentMap = std::map<K, V, std::less<K>, stl_allocator<std::pair<const K, V>, kMemPermanent> >;

    struct TagTables
    {
        PermanentMap<std::string, int> nameToTag;
        PermanentMap<int, std::string> tagToName;
        PermanentMap<std::string, int> nameToLayer;
        std::string layerNames[kNumLayers];
    };

    TagTables* gTables = nullptr;

    // Creates the tables on first use, and again if they are needed after CleanupTagTables.
    TagTables& Tables()
    {
        if (gTables == nullptr)
            gTables = ORVEL_NEW(TagTables, kMemPermanent)();
        return *gTables;
    }

    // Gives the lookups that return a reference an object that outlives the call.
    const std::string& EmptyString()
    {
        static const std::string empty;
        return empty;
    }

    void ReportDuplicate(const std::string& message)
    {
        // The manager may not exist yet; the message is then logged with instance ID 0.
        Object* tagManager = GetManagerFromContext(ManagerContext::kTagManager);
        LogMessage(message.c_str(), 0, __FILE__, __LINE__, LogModeLog, tagManager ? tagManager->GetInstanceID() : 0);
    }
}

void InitializeTagTables()
{
    Tables();
}

void CleanupTagTables()
{
    ORVEL_DELETE(gTables, kMemPermanent);
    // Without this reset, the next Tables() call would return the deleted object.
    gTables = nullptr;
}

int TagNumberFromName(const std::string& name)
{
    TagTables& tables = Tables();
    auto it = tables.nameToTag.find(name);
    return it == tables.nameToTag.end() ? -1 : it->second;
}

// The reference points into the table: copy the text if it must outlast
// RestoreDefaultTagsAndLayers, which reading a TagManager also calls, or CleanupTagTables.
const std::string& TagNameFromNumber(int tag)
{
    TagTables& tables = Tables();
    auto it = tables.tagToName.find(tag);
    return it == tables.tagToName.end() ? EmptyString() : it->second;
}

int LayerIndexFromName(const std::string& name)
{
    TagTables& tables = Tables();
    auto it = tables.nameToLayer.find(name);
    return it == tables.nameToLayer.end() ? -1 : it->second;
}

const std::string& LayerNameFromIndex(unsigned layer)
{
    // The unsigned parameter covers negative values too: -1 becomes a huge number and is rejected
    // here.
    if (layer >= (unsigned)kNumLayers)
    {
        ErrorString("Layer index out of bounds");
        return EmptyString();
    }
    return Tables().layerNames[layer];
}

void AddTagName(int tag, const std::string& name)
{
    TagTables& tables = Tables();
    // insert keeps an existing entry, so the first number registered for a name wins. Empty names
    // are not reported, since several unnamed user tags are normal; looking up "" gives the first
    // of them.
    if (!tables.nameToTag.insert(std::make_pair(name, tag)).second && !name.empty())
        ReportDuplicate("Default GameObject Tag: " + name + " already registered");
    // Independent of the insert above: adding "Player" under a new number is reported, yet that
    // number then reads as "Player" while the name still gives kPlayerTag.
    if (!tables.tagToName.insert(std::make_pair(tag, name)).second)
        ReportDuplicate("Default GameObject Tag for name: " + name + " already registered");
}

void AddLayerName(int layer, const std::string& name)
{
    if (layer < 0 || layer >= kNumLayers)
    {
        ErrorString("Layer index out of bounds");
        return;
    }
    TagTables& tables = Tables();
    if (!tables.nameToLayer.insert(std::make_pair(name, layer)).second && !name.empty())
        ReportDuplicate("Default GameObject BitMask: " + name + " already registered");
    // An empty string marks a free layer, so a named layer keeps its first name until the tables
    // are reset.
    if (tables.layerNames[layer].empty())
        tables.layerNames[layer] = name;
    else
        ReportDuplicate("Default GameObject BitMask for name: " + name + " already registered");
}

void RestoreDefaultTagsAndLayers()
{
    TagTables& tables = Tables();
    // Everything is cleared first because the Add functions refuse to overwrite and would report
    // each default as a duplicate.
    tables.nameToTag.clear();
    tables.tagToName.clear();
    tables.nameToLayer.clear();
    for (int i = 0; i < kNumLayers; ++i)
        tables.layerNames[i].clear();

    AddTagName(kUntaggedTag, "Untagged");
    AddTagName(kRespawnTag, "Respawn");
    AddTagName(kFinishTag, "Finish");
    AddTagName(kEditorOnlyTag, "EditorOnly");
    AddTagName(kMainCameraTag, "MainCamera");
    AddTagName(kGameControllerTag, "GameController");
    AddTagName(kPlayerTag, "Player");

    // Indices not named here, such as 3, keep an empty name.
    AddLayerName(0, "Default");
    AddLayerName(1, "TransparentFX");
    AddLayerName(2, "Ignore Raycast");
    AddLayerName(4, "Water");
}

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // All data lives in the tables; no object references.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        std::vector<std::string> tags;
        std::string layers[kNumLayers];
        if constexpr (!TransferFunction::IsReading())
        {
            const TagTables& tables = Tables();
            // Only user tags are stored, and without their numbers: on reading, the element at
            // position 2 becomes kFirstUserTag + 2. Numbers survive a round trip only if the user
            // tags have no gaps.
            for (auto it = tables.tagToName.lower_bound(kFirstUserTag);
                 it != tables.tagToName.end() && it->first <= kLastUserTag; ++it)
                tags.push_back(it->second);
            // The list always ends with an empty entry, added only when missing: "A", "B" is
            // written as "A", "B", "", and writing it again after reading adds nothing.
            if (tags.empty() || !tags.back().empty())
                tags.push_back(std::string());
            for (int i = 0; i < kNumLayers; ++i)
                layers[i] = LayerNameFromIndex(i);
        }

        transfer.Transfer(tags, "tags", kDebugOnlyField);
        for (int i = 0; i < kNumLayers; ++i)
        {
            char name[32];
            // The number is the absolute layer index, so user layers continue the count instead of
            // starting at 0.
            if (i < kFirstUserLayer)
                std::snprintf(name, sizeof(name), "Builtin Layer %d", i);
            else
                std::snprintf(name, sizeof(name), "User Layer %d", i);
            transfer.Transfer(layers[i], name, i < kFirstUserLayer ? (UInt32)kReadOnlyField : 0u);
        }

        if constexpr (TransferFunction::IsReading())
        {
            // Must come before the loops below, which only add. Stored built-in layer names are
            // read to keep the field sequence but then dropped: the built-in names come from the
            // defaults.
            RestoreDefaultTagsAndLayers();
            for (size_t i = 0; i < tags.size(); ++i)
                AddTagName(kFirstUserTag + (int)i, tags[i]);
            for (int i = kFirstUserLayer; i < kNumLayers; ++i)
                AddLayerName(i, layers[i]);
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(TagManager)

Object* TagManager::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<TagManager>(label);
}

void TagManager::RegisterClassRecord()
{
    // Makes the GlobalGameManager record if there is none yet, so that it exists before
    // TagManager's; the check prevents a second registration.
    if (ClassIDToClassRecord(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(TagManager), sizeof(TagManager), &TagManager::CreateInstance);
}

void RegisterClass_TagManager()
{
    RegisterClassCallbacks(ClassID(TagManager), &TagManager::RegisterClassRecord, nullptr, nullptr, nullptr);
}
