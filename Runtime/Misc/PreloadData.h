#pragma once

// PreloadData (class 150): object 1 of a level's shared-assets file, listing the assets that a
// load of the level reads before the level's own objects.
//
// Stored form after the NamedObject fields: "m_Assets", a vector of PPtr<Object> (an SInt32
// count, then each reference as SInt32 file ID and SInt32 path ID).

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class PreloadData : public NamedObject
{
    DECLARE_OBJECT_CLASS(PreloadData, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit PreloadData(MemLabelId label);
    ~PreloadData() override;

    bool HasNoObjectReferences() const override { return true; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

    std::vector<PPtr<Object>> m_Assets;
};

// The class-list entry of class 150.
void RegisterClass_PreloadData();
