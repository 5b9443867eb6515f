#pragma once

// Tags and layers. A game object's tag is a UInt16 number (0 "Untagged", built-in tags up to 7,
// project tags from 20000) and its layer an index 0..31 (0-7 built in). The names live in
// process-wide tables that the TagManager (a global game manager, context slot 2) fills when it
// is read with the other global managers; until then every lookup fails softly (-1 or "").
// Main thread; the tables are filled once during start-up and only read afterwards.

#include <string>

#include "Runtime/BaseClasses/GameManager.h"

enum
{
    kUntaggedTag = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7,
    kFirstUserTag = 20000,
    kLastUserTag = 30000,

    kDefaultLayer = 0,
    kNumLayers = 32,
    kFirstUserLayer = 8
};

class TagManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit TagManager(MemLabelId label) : GlobalGameManager(label) {}

    bool HasNoObjectReferences() const override { return true; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
};

void RegisterClass_TagManager();

// -1 for a name that is not registered.
int TagNumberFromName(const std::string& name);
// "" for a number that is not registered.
const std::string& TagNameFromNumber(int tag);
// -1 for a name that is not registered.
int LayerIndexFromName(const std::string& name);
// The layer's name (possibly empty); 32 and above log "Layer index out of bounds" and give "".
const std::string& LayerNameFromIndex(unsigned layer);

// Register a name; duplicates keep the first mapping and are reported.
void AddTagName(int tag, const std::string& name);
void AddLayerName(int layer, const std::string& name);
// Clears all tables, then registers the built-in tags and layers.
void RestoreDefaultTagsAndLayers();
inline int DefaultLayerIndex() { return kDefaultLayer; }

// The names other subsystems use for the tag conversions.
inline int StringToTag(const std::string& name) { return TagNumberFromName(name); }
inline const std::string& TagToString(int tag) { return TagNameFromNumber(tag); }

// Runtime initializer and clean-up of the tables (they are also created on first use).
void InitializeTagTables();
void CleanupTagTables();
