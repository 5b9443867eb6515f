/*
 * Ties EditorExtension into the class system: the registered callback RegisterClassRecord passes
 * on the class ID, the instance size and CreateInstance, which makes objects under the caller's
 * memory label.
 */
#include "Runtime/BaseClasses/EditorExtension.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"

Object* EditorExtension::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<EditorExtension>(label);
}

void EditorExtension::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(EditorExtension), sizeof(EditorExtension), &EditorExtension::CreateInstance);
}

void RegisterClass_EditorExtension()
{
    RegisterClassCallbacks(ClassID(EditorExtension), &EditorExtension::RegisterClassRecord, nullptr, nullptr, nullptr);
}
