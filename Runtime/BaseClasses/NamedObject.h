#pragma once

// NamedObject: the base of assets (meshes, textures, materials, clips, fonts, ...), which carry
// their own name. Abstract: producing it yields nothing.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/ConstantString.h"

class NamedObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(NamedObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit NamedObject(MemLabelId label);
    ~NamedObject() override;

    const char* GetName() const override { return m_Name.c_str(); }
    // A different text becomes a new name under the object's label; an equal text changes nothing.
    void SetName(const char* name) override;

    // Abstract class: no instance is made.
    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

    const ConstantString& GetNameString() const { return m_Name; }

private:
    ConstantString m_Name;
};

void RegisterClass_NamedObject();
