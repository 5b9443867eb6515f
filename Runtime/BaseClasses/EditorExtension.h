#pragma once

// EditorExtension sits between Object and almost every concrete class. It has no fields; its
// one added operation, ResidesInPrefab, answers false in the player.

#include "Runtime/BaseClasses/BaseObject.h"

class EditorExtension : public Object
{
    DECLARE_OBJECT_CLASS(EditorExtension, Object)
public:
    explicit EditorExtension(MemLabelId label) : Object(label) {}

    virtual bool ResidesInPrefab() const { return false; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
};

// The class's entry of the engine's class list.
void RegisterClass_EditorExtension();
