#pragma once

// The engine API's value types cross internal calls by address: native code reads a managed
// Vector3 as a Vector3f, a Bounds as an AABB, a BoneWeight as a BoneInfluence. Their managed
// layouts are therefore held against the engine's records once the assemblies load: the same
// value size, arrays of it with elements of that size (channel arrays are copied as blocks), the
// same number of instance fields and each field at the record's offset as the runtime reports it.
// A mismatch fails the load instead of corrupting values silently.

#include <cstddef>
#include <cstdint>
#include <string>

struct _MonoClass;
struct CommonScriptingClasses;

// One entry of a managed CombineInstance[] as mesh combining reads it: the mesh by instance ID (0
// for none or a destroyed mesh), the sub-mesh and the matrix, sixteen floats column by column.
struct ScriptingCombineInstance
{
    std::int32_t meshInstanceID;
    std::int32_t subMeshIndex;
    float transform[16];
};
static_assert(sizeof(ScriptingCombineInstance) == 72, "combine instance layout");

struct ValueTypeRecordLayout
{
    const char* name;              // the managed class, for the message
    std::size_t size;              // sizeof the engine record
    const std::size_t* offsets;    // the record's field offsets in the managed declaration order
    int fieldCount;
};

// True when the class has the record's layout; otherwise false with the reason in *error.
bool ManagedValueTypeMatchesRecord(_MonoClass* klass, const ValueTypeRecordLayout& record, std::string* error);

// Every value type of the common handles that the engine reads by address, then the records read
// by field name (CheckManagedRecordFields); a class the loaded assemblies do not have is not
// checked. Logs each mismatch as an error.
bool CheckManagedValueTypeLayouts(const CommonScriptingClasses& classes);

// Records that hold object references (a texture, a material) or pointer-sized handles are not
// held against an engine record: native code reads and writes their fields at the offsets the
// runtime reports for them by name (mono_field_get_offset), so their layout on this runtime is
// whatever it is. The byte offset of the named instance field inside the unboxed value of the
// engine API's value type OrvelEngine.<className>; -1 when the class or field is missing.
int ManagedRecordFieldOffset(_MonoClass* klass, const char* fieldName);
// The engine API's class OrvelEngine.<className> in the loaded engine assembly, or null.
_MonoClass* EngineValueTypeClass(const char* className);

// Every such record the engine reads or writes has each field it uses; logs each missing one.
bool CheckManagedRecordFields();
