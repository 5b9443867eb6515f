/*
 * Compares the managed value types, as the loaded runtime lays them out, with the C++ records that
 * native code uses for them. CheckManagedValueTypeLayouts pairs class handles with offset tables
 * fixed at compile time and passes each pair to ManagedValueTypeMatchesRecord. Records reached by
 * field name take the other path: CheckManagedRecordFields looks up each name through
 * ManagedRecordFieldOffset. Both checks carry on after a failure, so one run logs each class that
 * differs, though within a class the layout comparison stops at the first difference.
 */
#include "Runtime/Scripting/ScriptingValueTypeLayouts.h"

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/SkinningKernels.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // The tables list offsets in the order in which the managed type declares its fields, since
    // they are matched by position. Reordering the fields of a managed type means reordering its
    // table.
    constexpr std::size_t kVector2Offsets[] = { offsetof(Vector2f, x), offsetof(Vector2f, y) };
    constexpr std::size_t kVector3Offsets[] = { offsetof(Vector3f, x), offsetof(Vector3f, y), offsetof(Vector3f, z) };
    constexpr std::size_t kVector4Offsets[] = { offsetof(Vector4f, x), offsetof(Vector4f, y), offsetof(Vector4f, z), offsetof(Vector4f, w) };
    constexpr std::size_t kQuaternionOffsets[] = { offsetof(Quaternionf, x), offsetof(Quaternionf, y), offsetof(Quaternionf, z),
        offsetof(Quaternionf, w) };
    constexpr std::size_t kRectOffsets[] = { offsetof(Rectf, x), offsetof(Rectf, y), offsetof(Rectf, width), offsetof(Rectf, height) };
    constexpr std::size_t kColorOffsets[] = { offsetof(ColorRGBAf, r), offsetof(ColorRGBAf, g), offsetof(ColorRGBAf, b),
        offsetof(ColorRGBAf, a) };
    constexpr std::size_t kColor32Offsets[] = { offsetof(ColorRGBA, r), offsetof(ColorRGBA, g), offsetof(ColorRGBA, b),
        offsetof(ColorRGBA, a) };
    // A field that is itself a struct takes one entry, because the runtime reports only the fields
    // the type declares directly.
    constexpr std::size_t kBoundsOffsets[] = { offsetof(AABB, m_Center), offsetof(AABB, m_Extent) };
    // Sixteen floats column by column: managed m00, m10, m20, m30, m01, ...
    constexpr std::size_t kMatrixOffsets[] = { 0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60 };
    // Guards the literal offsets above, which do not come from offsetof: the last float starts at
    // 60 and ends at 64.
    static_assert(sizeof(Matrix4x4f) == 64, "the matrix is sixteen floats");
    // The record holds two arrays where the managed type has eight separate fields, so each
    // element gets its own entry, 4 bytes apart: the four weights first, then the four bone
    // indices.
    constexpr std::size_t kBoneWeightOffsets[] = {
        offsetof(BoneInfluence, weight) + 0, offsetof(BoneInfluence, weight) + 4, offsetof(BoneInfluence, weight) + 8,
        offsetof(BoneInfluence, weight) + 12, offsetof(BoneInfluence, boneIndex) + 0, offsetof(BoneInfluence, boneIndex) + 4,
        offsetof(BoneInfluence, boneIndex) + 8, offsetof(BoneInfluence, boneIndex) + 12 };

    // The matrix is a single entry here: the two 4-byte integers put it at offset 8, and its 64
    // bytes bring the record to 72.
    constexpr std::size_t kCombineInstanceOffsets[] = { offsetof(ScriptingCombineInstance, meshInstanceID),
        offsetof(ScriptingCombineInstance, subMeshIndex), offsetof(ScriptingCombineInstance, transform) };
    constexpr std::size_t kGradientColorKeyOffsets[] = { offsetof(GradientColorKey, color), offsetof(GradientColorKey, time) };
    constexpr std::size_t kGradientAlphaKeyOffsets[] = { offsetof(GradientAlphaKey, alpha), offsetof(GradientAlphaKey, time) };

    // The field count is deduced from the array's length, so it cannot drift from the table. The
    // layout keeps only a pointer to the offsets, which must therefore outlive it; the constants
    // above do.
    template<std::size_t N>
    constexpr ValueTypeRecordLayout Record(const char* name, std::size_t size, const std::size_t (&offsets)[N])
    {
        return ValueTypeRecordLayout{ name, size, offsets, (int)N };
    }
}

bool ManagedValueTypeMatchesRecord(MonoClass* klass, const ValueTypeRecordLayout& record, std::string* error)
{
    // Builds the message only when the caller wants one, and returns false so that each check can
    // leave with a single return.
    auto fail = [&](const std::string& why) {
        if (error != nullptr)
            *error = std::string("OrvelEngine.") + record.name + " does not have the engine's layout: " + why;
        return false;
    };
    // This comes first because the size and offset queries below make sense only for a value type.
    if (klass == nullptr || !mono_class_is_valuetype(klass))
        return fail("it is not a value type");
    std::uint32_t alignment = 0;
    const int size = mono_class_value_size(klass, &alignment);
    if (size != (int)record.size)
        return fail(std::to_string(size) + " bytes instead of " + std::to_string(record.size));
    // Arrays of the type are copied to and from engine buffers as blocks: the runtime must not pad
    // their elements.
    const int elementSize = mono_class_array_element_size(klass);
    if (elementSize != (int)record.size)
        return fail("array elements of " + std::to_string(elementSize) + " bytes instead of " + std::to_string(record.size));
    // Instance-field offsets of a value type count the boxed object's header.
    const int header = (int)sizeof(MonoObject);
    int index = 0;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        // Static fields take no space in a value, so they neither count nor advance index.
        if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
            continue;
        // Tested before the table is read: with three offsets, a fourth instance field would index
        // past the end.
        if (index >= record.fieldCount)
            return fail("more than " + std::to_string(record.fieldCount) + " fields");
        const int offset = (int)mono_field_get_offset(field) - header;
        // Only the position is compared, not the field's name or type; the name serves the
        // message.
        if (offset != (int)record.offsets[index])
            return fail(std::string("field ") + mono_field_get_name(field) + " at " + std::to_string(offset) + " instead of " +
                std::to_string(record.offsets[index]));
        ++index;
    }
    // Catches a class with too few fields, which the loop cannot notice because each field it did
    // have was in place.
    if (index != record.fieldCount)
        return fail(std::to_string(index) + " fields instead of " + std::to_string(record.fieldCount));
    return true;
}

namespace
{
    // A value type of the engine API that has no common handle, found in the assembly that holds
    // the common value types; null when that assembly or the class is missing.
    MonoClass* EngineValueClass(const CommonScriptingClasses& classes, const char* name)
    {
        // Vector3 serves only as a way to the assembly's image. Without it the result is null and
        // the caller skips the type.
        if (classes.vector3 == nullptr)
            return nullptr;
        return mono_class_from_name(mono_class_get_image(classes.vector3), "OrvelEngine", name);
    }
}

bool CheckManagedValueTypeLayouts(const CommonScriptingClasses& classes)
{
    struct Entry
    {
        MonoClass* klass;
        ValueTypeRecordLayout record;
    };
    const Entry entries[] = {
        { classes.vector2, Record("Vector2", sizeof(Vector2f), kVector2Offsets) },
        { classes.vector3, Record("Vector3", sizeof(Vector3f), kVector3Offsets) },
        { classes.vector4, Record("Vector4", sizeof(Vector4f), kVector4Offsets) },
        { classes.quaternion, Record("Quaternion", sizeof(Quaternionf), kQuaternionOffsets) },
        { classes.matrix4x4, Record("Matrix4x4", sizeof(Matrix4x4f), kMatrixOffsets) },
        { classes.rect, Record("Rect", sizeof(Rectf), kRectOffsets) },
        { classes.color, Record("Color", sizeof(ColorRGBAf), kColorOffsets) },
        { classes.color32, Record("Color32", sizeof(ColorRGBA), kColor32Offsets) },
        { classes.bounds, Record("Bounds", sizeof(AABB), kBoundsOffsets) },
        { classes.boneWeight, Record("BoneWeight", sizeof(BoneInfluence), kBoneWeightOffsets) },
        { EngineValueClass(classes, "CombineInstance"), Record("CombineInstance", sizeof(ScriptingCombineInstance),
            kCombineInstanceOffsets) },
        { classes.gradientColorKey, Record("GradientColorKey", sizeof(GradientColorKey), kGradientColorKeyOffsets) },
        { classes.gradientAlphaKey, Record("GradientAlphaKey", sizeof(GradientAlphaKey), kGradientAlphaKeyOffsets) },
    };
    bool matches = true;
    for (const Entry& entry : entries)
    {
        // A missing class counts as neither a match nor a mismatch, so the result can be true
        // although some types were not compared.
        if (entry.klass == nullptr)
            continue;
        std::string error;
        if (!ManagedValueTypeMatchesRecord(entry.klass, entry.record, &error))
        {
            ErrorString(error);
            matches = false;
        }
    }
    // The records read by field name must have the fields they are read by.
    return CheckManagedRecordFields() && matches;
}

int ManagedRecordFieldOffset(MonoClass* klass, const char* fieldName)
{
    // Offsets are never negative inside a value, which leaves -1 free to mean that there is no
    // such field.
    if (klass == nullptr || !mono_class_is_valuetype(klass))
        return -1;
    MonoClassField* field = mono_class_get_field_from_name(klass, fieldName);
    if (field == nullptr || (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
        return -1;
    // The header is taken off as in ManagedValueTypeMatchesRecord, so the result applies to the
    // unboxed value. For a boxed object the header has to be added again.
    return (int)mono_field_get_offset(field) - (int)sizeof(MonoObject);
}

MonoClass* EngineValueTypeClass(const char* className)
{
    // Null before the manager exists or before it has an engine image, which callers see as a
    // missing class.
    MonoManager* manager = GetMonoManagerPtr();
    MonoImage* engine = manager != nullptr ? manager->GetEngineImage() : nullptr;
    return engine != nullptr ? mono_class_from_name(engine, "OrvelEngine", className) : nullptr;
}

bool CheckManagedRecordFields()
{
    struct Record
    {
        const char* className;
        // Entries that are not filled in are null and are skipped by the loop below; RenderBuffer
        // uses two of the ten. A record with more than ten names needs a larger array.
        const char* fields[10];
    };
    static const Record kRecords[] = {
        { "RenderBuffer", { "m_RenderTextureInstanceID", "m_BufferPtr" } },
        { "InternalDrawTextureArguments", { "screenRect", "texture", "sourceRect", "leftBorder", "rightBorder", "topBorder",
            "bottomBorder", "color", "mat" } },
    };
    bool complete = true;
    for (const Record& record : kRecords)
    {
        MonoClass* klass = EngineValueTypeClass(record.className);
        // As with the layouts, a class that is not loaded is passed over, so with no engine image
        // at all the function returns true.
        if (klass == nullptr)
            continue;
        // Goes through all names without stopping, so that each missing field of a record is
        // logged in one run.
        for (const char* field : record.fields)
            if (field != nullptr && ManagedRecordFieldOffset(klass, field) < 0)
            {
                ErrorString(std::string("OrvelEngine.") + record.className + " has no instance field " + field);
                complete = false;
            }
    }
    return complete;
}
