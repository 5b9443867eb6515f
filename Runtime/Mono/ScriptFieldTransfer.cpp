/*
 * Walks the serializable fields of a managed script object and hands each one to a transfer, so
 * that one walk writes, reads, remaps references and describes the type tree. The four entry
 * points at the end build a context for the script's class and start a walker, which goes through
 * base classes first, classifies each field by its declared type and recurses into nested
 * serializable classes, arrays and lists. The order of fields and the rules for skipping them form
 * the stored layout, so a change to either must hold for reading and writing alike. Values are
 * transferred in place in the managed object where possible, and null fields of supported class
 * types are filled with new objects on the way, even while writing. Attribute lookups are shared
 * between walks through a locked cache that has to be cleared when assemblies are reloaded.
 */
#include "Runtime/Mono/ScriptFieldTransfer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Meta flags of script fields in the type tree and the remap.
    constexpr UInt32 kScriptFieldFlags = 0x800;
    // Contains the 0x800 bit of kScriptFieldFlags, so a bool field needs no further flag added;
    // bool arrays put this value on their field node too.
    constexpr UInt32 kScriptBoolFlags = 0x900;
    // Added to the flags of Vector2f and Vector3f data only. A single field gets 0x800 | 0x200000
    // = 0x200800; in an array the bit sits on the element and the field node keeps 0x800.
    constexpr UInt32 kVectorFlags = 0x200000;
    // Nested serializable classes below the script: depths 1 to 8.
    constexpr int kMaxNestedDepth = 7;
    // Leaves room for 120 characters of a class name once the fixed seven characters and the
    // terminator are counted; MakeScriptPPtrTypeName cuts longer names.
    constexpr int kReferenceTypeNameSize = 128;

    // FieldAttributes and TypeAttributes of the runtime's metadata.
    constexpr uint32_t kFieldAccessMask = 0x7;
    constexpr uint32_t kFieldPublic = 0x6;
    constexpr uint32_t kFieldStatic = 0x10;
    constexpr uint32_t kFieldInitOnly = 0x20;
    constexpr uint32_t kFieldNotSerialized = 0x80;
    constexpr uint32_t kTypeInterface = 0x20;
    constexpr uint32_t kTypeAbstract = 0x80;
    constexpr uint32_t kTypeSerializable = 0x2000;

    // A layer mask's stored record.
    struct BitFieldValue
    {
        // This record is laid directly over the managed LayerMask: ValueAt casts the field's
        // address to it, and array elements are copied by its size. It must therefore stay a
        // single 32-bit value with nothing before it.
        UInt32 m_Bits;
        static const char* GetTypeString() { return "BitField"; }
        [[maybe_unused]] static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Bits, "m_Bits"); }
    };

    // The native record behind a managed RectOffset (the first instance field points at it).
    using RectOffsetValue = GUIRectOffset;
}

// One object-reference field or element: its instance ID and its type-tree type name.
struct ScriptObjectReference
{
    // Zero stands for a null reference, both for single fields and for array elements.
    SInt32 instanceID = 0;
    // The name is kept inside the record because GetTypeString returns a pointer to it. The
    // pointer is valid as long as the record lives, and a copy of the record carries its own name.
    char typeName[kReferenceTypeNameSize] = "PPtr<$>";
    MonoClass* klass = nullptr;
};

// Lets references pass through the same vector and array code as plain values. Unlike the usual
// traits, the type name depends on the value, since each field names its own declared class;
// without a value the nameless form is given.
template<>
struct SerializeTraits<ScriptObjectReference>
{
    typedef ScriptObjectReference value_type;
    static const char* GetTypeString(const void* data)
    {
        return data ? static_cast<const ScriptObjectReference*>(data)->typeName : "PPtr<$>";
    }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr bool IsBasicType() { return false; }
    // The least a reference takes in the stream. TransferVector passes it to the count check,
    // which can then refuse a count that the remaining bytes cannot hold.
    static constexpr std::size_t MinimumByteSize() { return 8; }
    template<class TransferFunction>
    static void Transfer(ScriptObjectReference& data, TransferFunction& transfer) { transfer.TransferPPtr(data.instanceID); }
};

// Builds names such as "PPtr<$Transform>", cutting the class name rather than the closing bracket.
// With a buffer of 12, room is 4 and the result is "PPtr<$Tran>", 11 characters and the
// terminator. A null class gives "PPtr<$>".
void MakeScriptPPtrTypeName(char* buffer, int bufferSize, MonoClass* klass)
{
    if (buffer == nullptr || bufferSize <= 0)
        return;
    const char* name = klass ? mono_class_get_name(klass) : "";
    // "PPtr<$" and ">" take seven bytes besides the terminator.
    const int room = bufferSize - 8;
    // Under eight bytes even the form without a name does not fit, so the result is an empty
    // string instead of half a type name.
    if (room < 0)
    {
        buffer[0] = '\0';
        return;
    }
    std::snprintf(buffer, std::size_t(bufferSize), "PPtr<$%.*s>", room, name);
}

namespace
{
    // The walks ask the same two attribute questions of every object of a class: whether the
    // class serializes its private fields, and whether a private field is marked to be
    // serialized. Each answer decodes the attributes from the assembly's metadata, so the answers
    // are kept per class and per field (they depend on the loaded images alone) and forgotten
    // when the assemblies are reloaded. The main thread and the loading thread both walk.
    struct AttributeAnswers
    {
        // Guards both maps. It is held only for a lookup, a store or the clearing, not while the
        // runtime decodes attributes.
        Mutex mutex;
        // Both maps are keyed by the runtime's own pointers, which mean nothing once their image
        // is unloaded. Entries must not outlive a reload, as a later class or field could come to
        // lie at the same address.
        std::unordered_map<const MonoClass*, bool> serializesPrivateFields;
        std::unordered_map<const MonoClassField*, bool> serializedField;
    };
    AttributeAnswers gAttributeAnswers;

    // The kept answer for the key, or the question's answer, asked outside the lock and kept.
    template<class Key, class Ask>
    bool KeptAnswer(std::unordered_map<const Key*, bool>& answers, const Key* key, Ask ask)
    {
        {
            Mutex::AutoLock lock(gAttributeAnswers.mutex);
            const auto found = answers.find(key);
            if (found != answers.end())
                return found->second;
        }
        // Two threads may both miss and both ask. They get the same answer from the same metadata,
        // so the second store changes nothing, and no thread waits on the lock during the
        // decoding.
        const bool has = ask();
        Mutex::AutoLock lock(gAttributeAnswers.mutex);
        answers[key] = has;
        return has;
    }

    // Whether an attribute list the runtime gave holds the attribute; the list is freed unless the
    // runtime keeps it.
    bool ListCarriesAttribute(MonoCustomAttrInfo* attributes, MonoClass* attribute)
    {
        if (attributes == nullptr)
            return false;
        const bool has = mono_custom_attrs_has_attr(attributes, attribute) != 0;
        if (!attributes->cached)
            mono_custom_attrs_free(attributes);
        return has;
    }
}

// Answers for this one class and not for its bases, so WalkClass asks again at each level.
bool ClassHasSerializePrivateVariables(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* attribute = manager ? manager->GetCommonClasses().serializePrivateVariables : nullptr;
    // This early "no" is not kept: a question asked before the manager or the attribute class is
    // there does not fix the answer for later walks.
    if (klass == nullptr || attribute == nullptr)
        return false;
    return KeptAnswer(gAttributeAnswers.serializesPrivateFields, klass,
        [&] { return ListCarriesAttribute(mono_custom_attrs_from_class(klass), attribute); });
}

// Must run on each assembly reload, before the next walk can meet new classes. The lock lets it
// wait out a lookup on the loading thread.
void ForgetScriptFieldAttributeAnswers()
{
    Mutex::AutoLock lock(gAttributeAnswers.mutex);
    gAttributeAnswers.serializesPrivateFields.clear();
    gAttributeAnswers.serializedField.clear();
}

namespace
{
    // Whether the field carries the serialize-field attribute (the one attribute the walks ask
    // of fields).
    bool FieldHasSerializeField(MonoClass* klass, MonoClassField* field, MonoClass* serializeField)
    {
        if (serializeField == nullptr)
            return false;
        // The field alone is the key, which is enough because a field pointer belongs to one
        // declaring class. The class passed with it must be that declaring class, as PassesFilter
        // does with the level being walked.
        return KeptAnswer(gAttributeAnswers.serializedField, field,
            [&] { return ListCarriesAttribute(mono_custom_attrs_from_field(klass, field), serializeField); });
    }

    // Describes one level of the walk. A base class gets a copy with another class but the same
    // instance and depth; a nested object gets a fresh context one level deeper.
    struct ScriptFieldTransferContext
    {
        // Null when only the layout is described; values then come from scratch records, and
        // nothing is created or stored.
        MonoObject* instance;
        MonoClass* klass;
        // Belongs to klass, not to the object, so it has to be computed again whenever klass
        // changes. Carrying it from a derived class to its base would expose the base's private
        // fields.
        bool hasSerializePrivateVariables;
        const CommonScriptingClasses* handles;
        // The script itself is 0 and each nested object adds 1. Base classes do not count, so a
        // long inheritance chain uses up none of the limit.
        int depth;
    };

    // What a field's declared type alone decides. Class-typed fields come out of ClassifyFieldType
    // as kClass and are told apart later, in TransferClassField, where references, native records
    // and nested classes part.
    enum class FieldKind
    {
        kSkip,
        kUnsupportedEnum,
        kBool,
        kByte,
        kInt,
        kFloat,
        kDouble,
        kString,
        kVector2,
        kVector3,
        kVector4,
        kRect,
        kQuaternion,
        kMatrix,
        kBounds,
        kColor,
        kColor32,
        kLayerMask,
        kRectOffset,
        kReference,
        kClass,            // a nested serializable class, or the end of the level past the depth
        kArrayOrList,
    };

    MonoClass* TypeClass(MonoType* type) { return mono_class_from_mono_type(type); }

    bool IsCoreLibraryClass(MonoClass* klass) { return mono_class_get_image(klass) == mono_get_corlib(); }

    bool IsManagedClassDerivedFrom(MonoClass* klass, MonoClass* base)
    {
        // The class itself counts as derived. The false argument leaves interfaces out of the
        // subclass test.
        return klass != nullptr && base != nullptr && (klass == base || mono_class_is_subclass_of(klass, base, false));
    }

    // The kind by the enum's underlying type; other underlying types are unsupported.
    FieldKind EnumKind(MonoClass* enumClass)
    {
        // An enum over byte is stored as one byte and an ordinary int enum as an int. One over
        // short or long gives kUnsupportedEnum, which the callers report by field name instead of
        // storing a cut value.
        MonoType* underlying = mono_class_enum_basetype(enumClass);
        switch (underlying ? mono_type_get_type(underlying) : 0)
        {
            case MONO_TYPE_U1: return FieldKind::kByte;
            case MONO_TYPE_I4: return FieldKind::kInt;
            default: return FieldKind::kUnsupportedEnum;
        }
    }

    // Classification of a single field's declared type (arrays and lists are classified here
    // only as such; their elements follow their own order below).
    FieldKind ClassifyFieldType(MonoType* type, const CommonScriptingClasses& h)
    {
        // Primitives are matched by type code and engine value types by class identity. What
        // matches nothing is skipped silently: a short field or a struct declared by a script
        // leaves no trace in the stream, while an enum over short is at least reported.
        switch (mono_type_get_type(type))
        {
            case MONO_TYPE_BOOLEAN: return FieldKind::kBool;
            case MONO_TYPE_U1: return FieldKind::kByte;
            case MONO_TYPE_I4: return FieldKind::kInt;
            case MONO_TYPE_R4: return FieldKind::kFloat;
            case MONO_TYPE_R8: return FieldKind::kDouble;
            case MONO_TYPE_STRING: return FieldKind::kString;
            case MONO_TYPE_VALUETYPE:
            {
                MonoClass* k = TypeClass(type);
                if (k == nullptr) return FieldKind::kSkip;
                if (k == h.vector3) return FieldKind::kVector3;
                if (k == h.vector2) return FieldKind::kVector2;
                if (k == h.vector4) return FieldKind::kVector4;
                if (k == h.rect) return FieldKind::kRect;
                if (k == h.quaternion) return FieldKind::kQuaternion;
                if (k == h.matrix4x4) return FieldKind::kMatrix;
                if (k == h.bounds) return FieldKind::kBounds;
                if (k == h.color) return FieldKind::kColor;
                if (k == h.color32) return FieldKind::kColor32;
                if (k == h.layerMask) return FieldKind::kLayerMask;
                // Enums are value types too, so they are tested once the engine's own structs have
                // been ruled out.
                if (mono_class_is_enum(k)) return EnumKind(k);
                return FieldKind::kSkip;
            }
            case MONO_TYPE_CLASS: return FieldKind::kClass;
            // Any constructed generic type lands here, Dictionary as well as List.
            // GetArrayOrListStorage later turns down everything except arrays and the core
            // library's List.
            case MONO_TYPE_SZARRAY:
            case MONO_TYPE_GENERICINST: return FieldKind::kArrayOrList;
            default: return FieldKind::kSkip;
        }
    }

    void LogUnsupportedEnum(const char* fieldName, int line)
    {
        // The line is a fixed number chosen by the caller, one for single fields and another for
        // array elements, so the log tells which of the two paths refused the enum.
        DebugStringToFile(std::string("Unsupported enum type: ") + fieldName, 0, "", line, LogModeError);
    }

    // The object in the field; a new one of the class (constructor run) stored there when the
    // field is null. Null without an instance.
    MonoObject* GetOrCreateFieldObject(MonoClass* klass, MonoClassField* field, MonoObject* instance)
    {
        // Used in every kind of walk, so writing or remapping a script also fills its null nested
        // fields in the live object. Code that calls this must expect a managed constructor to
        // run.
        if (instance == nullptr)
            return nullptr;
        MonoObject* value = nullptr;
        mono_field_get_value(instance, field, &value);
        if (value != nullptr)
            return value;
        value = NewManagedObject(klass);
        if (value == nullptr)
            return nullptr;
        // The constructor runs before the object is put in the field, and the object is stored
        // whatever the constructor did. For a reference field the runtime takes the object pointer
        // itself, not the address of a variable as it does for value types.
        InvokeDefaultConstructorAndLog(value);
        mono_field_set_value(instance, field, value);
        return value;
    }

    // Nested serializable classes: flagged serializable, not from the core library, from an
    // assembly the manager loaded.
    bool IsNestableClass(MonoClass* klass)
    {
        // The serializable flag alone is not enough, since many library classes carry it. The
        // image must also be one the manager has an index for, which keeps out classes from
        // assemblies it did not load.
        if (klass == nullptr || (mono_class_get_flags(klass) & kTypeSerializable) == 0 || IsCoreLibraryClass(klass))
            return false;
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr && manager->GetAssemblyIndexFromImage(mono_class_get_image(klass)) != -1;
    }

    // Array elements of nested classes must in addition be concrete.
    bool IsNestableArrayElement(MonoClass* klass)
    {
        // Missing elements are created from the declared element class, which is impossible for an
        // abstract class or an interface. Unlike IsNestableClass, this test therefore looks at
        // those flags too.
        return IsNestableClass(klass) && (mono_class_get_flags(klass) & (kTypeAbstract | kTypeInterface)) == 0;
    }

    // A stored string as a managed one; bytes that are not UTF-8 give the empty string, so a
    // read string field is never null.
    MonoString* NewManagedString(const std::string& text)
    {
        // The length is passed explicitly, so a zero byte inside the text does not end the string
        // early.
        MonoString* value = mono_string_new_len(mono_domain_get(), text.data(), unsigned(text.size()));
        return value ? value : mono_string_new_len(mono_domain_get(), "", 0);
    }

    // The native record behind a managed holder (RectOffset, AnimationCurve, Gradient): the
    // address in its first instance field.
    template<class Record>
    Record* NativeRecordOf(MonoObject* holder)
    {
        // The record stays owned by its managed holder; callers copy values into it or out of it
        // and never replace the pointer. Null comes back for a null holder, so each caller tests
        // the result.
        return holder ? static_cast<Record*>(NativeValuePointer(holder)) : nullptr;
    }
    RectOffsetValue* RectOffsetRecordOf(MonoObject* holder) { return NativeRecordOf<RectOffsetValue>(holder); }

    // Where an array or list field keeps its elements.
    struct ArrayStorage
    {
        // For lists this stays null until AttachList has run. While it is null, CurrentArray gives
        // null, Count gives 0 and Store does nothing.
        MonoObject* holder = nullptr;        // the instance (arrays) or the list object
        MonoClassField* arrayField = nullptr;
        MonoClassField* countField = nullptr; // lists only
        MonoObject* list = nullptr;
        MonoClass* elementClass = nullptr;
        MonoClass* listClass = nullptr;
        bool isList = false;

        // Fetched from the field on each call instead of being kept, so it shows an array that
        // Store has just put there.
        MonoArray* CurrentArray() const
        {
            MonoArray* array = nullptr;
            if (holder != nullptr)
                mono_field_get_value(holder, arrayField, &array);
            return array;
        }
        // Lists: their count (never more than the item array holds); arrays: their length.
        int Count() const
        {
            MonoArray* array = CurrentArray();
            const int length = array ? int(mono_array_length(array)) : 0;
            if (!isList || holder == nullptr)
                return length;
            SInt32 count = 0;
            mono_field_get_value(holder, countField, &count);
            // With an item array of 8, a count of 5 gives 5, a count of 12 gives 8 and a negative
            // one gives 0. Loops bounded by this value therefore stay inside the array.
            return count < 0 ? 0 : (count > length ? length : count);
        }
        void Store(MonoArray* array, int count) const
        {
            if (holder == nullptr)
                return;
            // The array goes in as a reference, the list's count through a pointer to the value.
            // Both are set together because a list's count must not exceed its item array; the
            // list's other fields are left as they are.
            mono_field_set_value(holder, arrayField, array);
            if (isList)
            {
                SInt32 value = count;
                mono_field_set_value(holder, countField, &value);
            }
        }
    };

    // Arrays, and the core library's List<T> found by its item array "_items" and count
    // "_size" (by name: the runtime's list class has other fields between them).
    bool GetArrayOrListStorage(MonoType* type, MonoClassField* field, MonoObject* instance, ArrayStorage& out)
    {
        // Only works out where the elements are, without creating anything. For an array the
        // holder is the script object and the field is the array; for a list the holder is left
        // open, since the list object may not exist yet.
        MonoClass* fieldClass = TypeClass(type);
        if (fieldClass == nullptr)
            return false;
        if (mono_type_get_type(type) == MONO_TYPE_SZARRAY)
        {
            out.holder = instance;
            out.arrayField = field;
            out.elementClass = mono_class_get_element_class(fieldClass);
            return out.elementClass != nullptr;
        }
        // The name "List`1" is shared by List<int>, List<string> and every other instance, so one
        // comparison covers them all. The image test keeps out a class of the same name from a
        // game assembly.
        if (!IsCoreLibraryClass(fieldClass) || std::strcmp(mono_class_get_name(fieldClass), "List`1") != 0
            || std::strcmp(mono_class_get_namespace(fieldClass), "System.Collections.Generic") != 0)
            return false;
        MonoClassField* items = mono_class_get_field_from_name(fieldClass, "_items");
        MonoClassField* size = mono_class_get_field_from_name(fieldClass, "_size");
        // Count reads this field into a 32-bit integer, hence the check of its type before it is
        // used.
        if (items == nullptr || size == nullptr || mono_type_get_type(mono_field_get_type(size)) != MONO_TYPE_I4)
            return false;
        // The element class comes from the declared type of the item array, T[], so it is known
        // even when the list is null or empty.
        MonoClass* itemsClass = TypeClass(mono_field_get_type(items));
        out.elementClass = itemsClass ? mono_class_get_element_class(itemsClass) : nullptr;
        if (out.elementClass == nullptr)
            return false;
        out.isList = true;
        out.arrayField = items;
        out.countField = size;
        out.listClass = fieldClass;
        return true;
    }

    // The list object of a list field whose element kind is stored: a null field receives a
    // new list (constructor run). Nothing for arrays or without an instance.
    void AttachList(ArrayStorage& storage, MonoClassField* field, MonoObject* instance)
    {
        // Call it after GetArrayOrListStorage and once the element kind has been accepted, so that
        // no list is created for a field that is not stored.
        if (!storage.isList || instance == nullptr)
            return;
        storage.list = GetOrCreateFieldObject(storage.listClass, field, instance);
        // If the list could not be created the holder stays null: the list then reads as empty and
        // stores are dropped.
        storage.holder = storage.list;
    }

    enum class ElementKind
    {
        kSkip,
        kUnsupportedEnum,
        kByte,
        kBool,
        kInt,
        kFloat,
        kString,
        kVector2,
        kVector3,
        kVector4,
        kQuaternion,
        kMatrix,
        kColor,
        kColor32,
        kRect,
        kLayerMask,
        kRectOffset,
        kGUIStyle,
        kReference,
        kNested,
    };

    // Common primitives are decided by type code first, then the engine's classes by identity. The
    // list is shorter than the one for single fields: double and Bounds elements end as kSkip,
    // although a single double or Bounds field is stored.
    ElementKind ClassifyElement(MonoClass* e, const CommonScriptingClasses& h)
    {
        switch (mono_type_get_type(mono_class_get_type(e)))
        {
            case MONO_TYPE_U1: return ElementKind::kByte;
            case MONO_TYPE_I4: return ElementKind::kInt;
            case MONO_TYPE_R4: return ElementKind::kFloat;
            case MONO_TYPE_STRING: return ElementKind::kString;
            default: break;
        }
        if (e == h.vector3) return ElementKind::kVector3;
        if (e == h.vector2) return ElementKind::kVector2;
        if (e == h.vector4) return ElementKind::kVector4;
        if (e == h.quaternion) return ElementKind::kQuaternion;
        if (e == h.matrix4x4) return ElementKind::kMatrix;
        if (e == h.color) return ElementKind::kColor;
        if (e == h.color32) return ElementKind::kColor32;
        if (e == h.rect) return ElementKind::kRect;
        if (e == h.layerMask) return ElementKind::kLayerMask;
        const int typeCode = mono_type_get_type(mono_class_get_type(e));
        if (typeCode == MONO_TYPE_BOOLEAN) return ElementKind::kBool;
        if (e == h.rectOffset) return ElementKind::kRectOffset;
        if (e == h.guiStyle) return ElementKind::kGUIStyle;
        if (typeCode == MONO_TYPE_VALUETYPE && mono_class_is_enum(e))
        {
            const FieldKind kind = EnumKind(e);
            return kind == FieldKind::kByte ? ElementKind::kByte
                 : kind == FieldKind::kInt ? ElementKind::kInt : ElementKind::kUnsupportedEnum;
        }
        if (typeCode == MONO_TYPE_CLASS)
        {
            // A class with a native counterpart, such as a component, is stored as a reference.
            // Every other class is only provisionally kNested; TransferArrayField still checks the
            // depth and whether its elements can be created.
            if (ClassIDForManagedClassHierarchy(e) != -1) return ElementKind::kReference;
            return ElementKind::kNested;
        }
        return ElementKind::kSkip;
    }

    // ------------------------------------------------------------------------------------------
    // The walk, once for the four transfer kinds.

    template<class TransferFunction>
    class ScriptFieldWalker
    {
        // Compile-time constants, so that "if constexpr" drops the branches of the other kinds.
        // Those branches call functions that not every transfer class has, and a plain "if" would
        // not compile for all four.
        static constexpr bool kWrite = TransferFunction::IsWriting();
        static constexpr bool kRead = TransferFunction::IsReading();
        static constexpr bool kRemap = TransferFunction::IsRemapPPtrTransfer();
        static constexpr bool kTypeTree = TransferFunction::IsTypeTreeTransfer();

    public:
        explicit ScriptFieldWalker(TransferFunction& transfer) : m_Transfer(transfer) {}

        // Visits base classes before derived ones, each in the order the runtime lists its fields.
        // For Boss : Enemy : MonoBehaviour, the fields of Enemy come first, then those of Boss.
        // All kinds share this order, which is what keeps reading in step with writing.
        void WalkClass(const ScriptFieldTransferContext& context)
        {
            MonoClass* parent = mono_class_get_parent(context.klass);
            // The climb stops below the two engine base classes, whose own managed fields are not
            // script data. A nested class has neither above it and climbs until there is no
            // parent.
            if (parent != nullptr && parent != context.handles->monoBehaviour && parent != context.handles->scriptableObject)
            {
                ScriptFieldTransferContext base = context;
                base.klass = parent;
                base.hasSerializePrivateVariables = ClassHasSerializePrivateVariables(parent);
                WalkClass(base);
            }

            void* iterator = nullptr;
            while (MonoClassField* field = mono_class_get_fields(context.klass, &iterator))
            {
                // Leaves only this class's level: its remaining fields are dropped, while a
                // derived class or the containing object goes on. This happens at the same field
                // in every kind, so the streams still agree.
                if (!TransferField(context, field))
                    return;  // ended at the depth limit
            }
            ApplyGUIStyleAfterTransfer(context);
        }

    private:
        bool ThreadSafe() const { return (m_Transfer.GetFlags() & kThreadedLoad) != 0; }

        // One message per field name and transfer, however many elements of nested arrays meet it.
        void LogUnsupportedEnumOnce(const char* name, int line)
        {
            // A linear search is enough, as the list holds just the distinct field names already
            // reported in this walk.
            for (const std::string& logged : m_LoggedEnums)
                if (logged == name)
                    return;
            m_LoggedEnums.emplace_back(name);
            LogUnsupportedEnum(name, line);
        }

        static bool PassesFilter(const ScriptFieldTransferContext& context, MonoClassField* field)
        {
            // Static, readonly and non-serialized fields are refused before any attribute is asked
            // for, so a serialize-field attribute cannot bring them back. A private int with that
            // attribute passes; the same field made readonly does not.
            const uint32_t flags = mono_field_get_flags(field);
            if ((flags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
                return false;
            // Public fields pass without a lookup. For the others the class-wide answer comes
            // first, because it is already in the context, and the per-field question is asked
            // only if that one is false.
            const uint32_t access = flags & kFieldAccessMask;
            // Private (1), protected-and-internal (2), internal (3), protected (4),
            // protected-internal (5) need an attribute.
            if (access >= 1 && access <= 5 && access != kFieldPublic)
                return context.hasSerializePrivateVariables
                    || FieldHasSerializeField(context.klass, field, context.handles->serializeField);
            return true;
        }

        // Storage of a value-type or primitive field: inside the instance, or a scratch record
        // for walks without one.
        template<class T>
        T& ValueAt(const ScriptFieldTransferContext& context, MonoClassField* field, T& scratch)
        {
            // The returned reference may point into the managed object, so a read writes straight
            // into it. That is right only for types without managed references, since such a store
            // tells the garbage collector nothing.
            if (context.instance == nullptr)
                return scratch;
            // For an object the runtime's field offset already counts the object header, so it is
            // added to the object pointer as it stands. T must have the same size and layout as
            // the managed field.
            return *reinterpret_cast<T*>(reinterpret_cast<char*>(context.instance) + mono_field_get_offset(field));
        }

        template<class T>
        void TransferValue(const ScriptFieldTransferContext& context, MonoClassField* field, const char* name,
            const char* typeName, UInt32 flags)
        {
            // Plain values hold no object references, so the remap has nothing to visit here.
            if constexpr (!kRemap)
            {
                T scratch{};
                m_Transfer.TransferWithTypeString(ValueAt(context, field, scratch), name, typeName, flags);
            }
        }

        // Returns false when the level ends here.
        bool TransferField(const ScriptFieldTransferContext& context, MonoClassField* field)
        {
            // Returning true means "go on with the next field", also for a field that was skipped;
            // false is kept for the depth limit. Skips happen before anything is transferred, so
            // an ignored field takes no space in the stream.
            if (!PassesFilter(context, field))
                return true;
            MonoType* type = mono_field_get_type(field);
            const char* name = mono_field_get_name(field);
            switch (ClassifyFieldType(type, *context.handles))
            {
                case FieldKind::kSkip:
                    return true;
                case FieldKind::kUnsupportedEnum:
                    LogUnsupportedEnumOnce(name, 563);
                    return true;
                case FieldKind::kBool:
                    TransferBool(context, field, name);
                    return true;
                case FieldKind::kByte:
                    TransferValue<UInt8>(context, field, name, "UInt8", kScriptFieldFlags);
                    // A single byte would leave the next field unaligned. Reading pads here just
                    // as writing does, so the two calls must stay paired.
                    m_Transfer.Align();
                    return true;
                case FieldKind::kInt: TransferValue<SInt32>(context, field, name, "int", kScriptFieldFlags); return true;
                case FieldKind::kFloat: TransferValue<float>(context, field, name, "float", kScriptFieldFlags); return true;
                case FieldKind::kDouble: TransferValue<double>(context, field, name, "double", kScriptFieldFlags); return true;
                case FieldKind::kString: TransferString(context, field, name); return true;
                case FieldKind::kVector2:
                    TransferValue<Vector2f>(context, field, name, "Vector2f", kScriptFieldFlags | kVectorFlags);
                    return true;
                case FieldKind::kVector3:
                    TransferValue<Vector3f>(context, field, name, "Vector3f", kScriptFieldFlags | kVectorFlags);
                    return true;
                case FieldKind::kVector4: TransferValue<Vector4f>(context, field, name, "Vector4f", kScriptFieldFlags); return true;
                case FieldKind::kRect: TransferValue<Rectf>(context, field, name, "Rectf", kScriptFieldFlags); return true;
                case FieldKind::kQuaternion:
                    TransferValue<Quaternionf>(context, field, name, "Quaternionf", kScriptFieldFlags);
                    return true;
                case FieldKind::kMatrix: TransferValue<Matrix4x4f>(context, field, name, "Matrix4x4f", kScriptFieldFlags); return true;
                case FieldKind::kBounds: TransferValue<AABB>(context, field, name, "AABB", kScriptFieldFlags); return true;
                case FieldKind::kColor: TransferValue<ColorRGBAf>(context, field, name, "ColorRGBA", kScriptFieldFlags); return true;
                case FieldKind::kColor32: TransferValue<ColorRGBA>(context, field, name, "ColorRGBA", kScriptFieldFlags); return true;
                case FieldKind::kLayerMask:
                    TransferValue<BitFieldValue>(context, field, name, "BitField", kScriptFieldFlags);
                    return true;
                case FieldKind::kArrayOrList:
                    TransferArrayField(context, field, name, type);
                    return true;
                // The class of the field decides the rest. The result is passed on unchanged,
                // since this is the one path that can end the level.
                case FieldKind::kReference:
                case FieldKind::kRectOffset:
                case FieldKind::kClass:
                    return TransferClassField(context, field, name, TypeClass(type));
            }
            return true;
        }

        void TransferBool(const ScriptFieldTransferContext& context, MonoClassField* field, const char* name)
        {
            if constexpr (!kRemap)
            {
                UInt8 scratch = 0;
                UInt8& value = ValueAt(context, field, scratch);
                if constexpr (kRead || kWrite)
                {
                    // A managed bool holds 0 or 1 only: any other stored byte reads as 1.
                    UInt8 stored = value != 0 ? 1 : 0;
                    // Goes through a local copy: a field byte of 7 is written as 1 and a stored 7
                    // is read as 1. Writing leaves the field itself alone.
                    m_Transfer.TransferWithTypeString(stored, name, "UInt8", kScriptBoolFlags);
                    if constexpr (kRead)
                        value = stored != 0 ? 1 : 0;
                }
                else
                {
                    // Layout walks record the field's own address (animation binds to it).
                    m_Transfer.TransferWithTypeString(value, name, "UInt8", kScriptBoolFlags);
                }
                m_Transfer.Align();
            }
        }

        void TransferString(const ScriptFieldTransferContext& context, MonoClassField* field, const char* name)
        {
            if constexpr (!kRemap)
            {
                // An empty text describes the field in the type tree, receives the value on
                // reading and carries it on writing. It cannot express null, so a string field
                // that was null is a string object after a round trip.
                std::string text;
                if constexpr (kWrite)
                {
                    MonoString* value = nullptr;
                    mono_field_get_value(context.instance, field, &value);
                    text = ManagedStringToUTF8(value);
                }
                m_Transfer.Transfer(text, name, kScriptFieldFlags);
                if constexpr (kRead)
                    mono_field_set_value(context.instance, field, NewManagedString(text));
            }
        }

        // A wrapper for a read or remapped instance ID; null (logged once per transfer) when the
        // object is not of the declared class.
        MonoObject* WrapperOfClass(SInt32 instanceID, MonoClass* declared, const char* name)
        {
            // The lookup is told whether this is a threaded load, because reads also run on the
            // loading thread.
            MonoObject* wrapper = ManagedWrapperForInstanceIDThreadSafe(instanceID, ThreadSafe());
            // Derived classes are accepted: a field declared as Collider keeps a BoxCollider, but
            // a Transform stored there gives null. Without this check a field could hold an object
            // of a foreign type, and managed code trusts the declared one.
            if (wrapper != nullptr && declared != nullptr && mono_object_isinst(wrapper, declared) == nullptr)
            {
                // The flag covers the whole walk and not one field, so a large array of wrong
                // objects logs a single line, for the first one met.
                if (!m_LoggedMismatch)
                {
                    m_LoggedMismatch = true;
                    ErrorString(std::string("The object stored in the field '") + name + "' is a "
                        + mono_class_get_name(mono_object_get_class(wrapper)) + ", not a " + mono_class_get_name(declared)
                        + "; the field is left empty");
                }
                return nullptr;
            }
            return wrapper;
        }

        static ScriptObjectReference MakeReference(MonoObject* value, MonoClass* klass)
        {
            ScriptObjectReference reference;
            reference.klass = klass;
            // The object is reduced to its instance ID; the transfer never sees the managed
            // pointer.
            reference.instanceID = value ? WrapperInstanceID(value) : 0;
            MakeScriptPPtrTypeName(reference.typeName, kReferenceTypeNameSize, klass);
            return reference;
        }

        // The order of the tests is part of the format. Delegates go first so that they are never
        // taken for nested data, then references, then the classes backed by native records, and
        // only what is left is considered as a nested class.
        bool TransferClassField(const ScriptFieldTransferContext& context, MonoClassField* field, const char* name, MonoClass* klass)
        {
            const CommonScriptingClasses& h = *context.handles;
            if (klass == nullptr || IsManagedClassDerivedFrom(klass, h.multicastDelegate))
                return true;
            if (ClassIDForManagedClassHierarchy(klass) != -1)
            {
                TransferReferenceField(context, field, name, klass);
                return true;
            }
            if (klass == h.rectOffset)
            {
                TransferNativeRecordField<RectOffsetValue>(context, field, name, klass, "RectOffset");
                return true;
            }
            if (klass == h.animationCurve)
            {
                TransferNativeRecordField<AnimationCurve>(context, field, name, klass, "AnimationCurve");
                return true;
            }
            if (klass == h.gradient)
            {
                TransferNativeRecordField<GradientNEW>(context, field, name, klass, "GradientNEW");
                return true;
            }
            if (klass == h.guiStyle)
            {
                TransferGUIStyleField(context, field, name, klass);
                return true;
            }
            // A class with a field of its own type, such as a Node with a Node next, would
            // otherwise get new nodes created down to the depth limit. Only the direct case is
            // caught: two classes that contain each other go on until the limit stops them.
            if (klass == context.klass)
                return true;
            // With a limit of 7, an object at depth 7 still gets a nested one at depth 8, whose
            // own nested fields end the level. The test stands before the one for nestable
            // classes, so at that depth any class field that got this far ends it. Swapping the
            // two would change which later fields are stored.
            if (context.depth > kMaxNestedDepth)
                return false;
            if (!IsNestableClass(klass))
                return true;

            // Creates the object if the field is null, then recurses into it. The stream kinds
            // store no presence mark, which is why a null object must be replaced before its
            // fields are written.
            ScriptFieldTransferContext nested{ GetOrCreateFieldObject(klass, field, context.instance), klass,
                ClassHasSerializePrivateVariables(klass), context.handles, context.depth + 1 };
            if (context.instance != nullptr && nested.instance == nullptr)
                return true;  // could not be created (already reported)
            if constexpr (kTypeTree)
            {
                // Only the type tree gets a node for the nested object, named after the field and
                // typed after its class. In the binary stream its fields simply follow one
                // another.
                m_Transfer.BeginTransfer(name, mono_class_get_name(klass), nullptr, kScriptFieldFlags);
                WalkClass(nested);
                m_Transfer.EndTransfer();
            }
            else if constexpr (kRemap)
            {
                // The remap has no nodes to carry flags, so the flags are pushed for the nested
                // references and taken off again afterwards.
                m_Transfer.PushMetaFlag(kScriptFieldFlags);
                WalkClass(nested);
                m_Transfer.PopMetaFlag();
            }
            else
            {
                WalkClass(nested);
            }
            return true;
        }

        void TransferReferenceField(const ScriptFieldTransferContext& context, MonoClassField* field, const char* name, MonoClass* klass)
        {
            MonoObject* value = nullptr;
            // A read does not need the old reference, so the field is not looked at and the ID
            // starts at 0.
            if (context.instance != nullptr && !kRead)
                mono_field_get_value(context.instance, field, &value);
            ScriptObjectReference reference = MakeReference(value, klass);
            // The transfer may replace the instance ID in the record: a read fills it in and a
            // remap can change it. The managed field still holds the old object until one of the
            // stores below.
            m_Transfer.Transfer(reference, name, kScriptFieldFlags);
            // Tested after the transfer, so that the reference has been described or consumed even
            // when there is no object to keep it.
            if (context.instance == nullptr)
                return;
            if constexpr (kRead)
                mono_field_set_value(context.instance, field, WrapperOfClass(reference.instanceID, klass, name));
            else if constexpr (kRemap)
            {
                // A remap that only visits references must not touch the object. When it writes
                // back, an ID that no longer yields a fitting object clears the field.
                if (m_Transfer.IsWritingBack())
                    mono_field_set_value(context.instance, field, WrapperOfClass(reference.instanceID, klass, name));
            }
        }

        // A field whose managed object wraps a native record (RectOffset, AnimationCurve,
        // Gradient): the object is made when the field is null, in every kind, and the record
        // transfers itself in place. These records hold no references, so the remap stops at
        // making the object. Walks without an instance describe a scratch record.
        template<class Record>
        void TransferNativeRecordField(const ScriptFieldTransferContext& context, MonoClassField* field, const char* name,
            MonoClass* klass, const char* typeName)
        {
            MonoObject* holder = GetOrCreateFieldObject(klass, field, context.instance);
            if constexpr (!kRemap)
            {
                // The record inside the holder is filled directly, so the managed object in the
                // field stays the same one and other references to it see the new values.
                if (Record* record = NativeRecordOf<Record>(holder))
                {
                    m_Transfer.TransferWithTypeString(*record, name, typeName, kScriptFieldFlags);
                }
                else
                {
                    // No record to hold the values (no instance, or the object could not be
                    // made): the stream still stays in step.
                    Record scratch{};
                    m_Transfer.TransferWithTypeString(scratch, name, typeName, kScriptFieldFlags);
                }
            }
            else
            {
                (void)holder;
                (void)name;
                (void)typeName;
            }
        }

        // True when this pass changed what a record holds (reads; remaps that write back).
        bool ChangesRecords() const
        {
            if constexpr (kRemap)
                return m_Transfer.IsWritingBack();
            return kRead;
        }

        // "Apply" of a managed GUIStyle whose record changed, when the class has it: the style
        // then takes its font and backgrounds again.
        void ApplyGUIStyle(MonoObject* style, MonoClass* klass)
        {
            if (style == nullptr || klass == nullptr)
                return;
            // The method is looked up by name without parameters; a class lacking it is left as it
            // is. An exception from it is logged and the walk continues, as stopping halfway would
            // leave the stream at the wrong place.
            if (MonoMethod* apply = mono_class_get_method_from_name(klass, "Apply", 0))
            {
                MonoObject* exception = nullptr;
                mono_runtime_invoke(apply, style, nullptr, &exception);
                if (exception != nullptr)
                    LogManagedException(exception);
            }
        }

        void ApplyGUIStyleAfterTransfer(const ScriptFieldTransferContext& context)
        {
            // Covers a walk whose own class is GUIStyle. Styles in fields and arrays are handled
            // by TransferGUIStyleField and TransferGUIStyleArray, which apply them on their own.
            if (ChangesRecords() && context.instance != nullptr && context.klass != nullptr && context.klass == context.handles->guiStyle)
                ApplyGUIStyle(context.instance, context.klass);
        }

        // A GUIStyle field: the style is made when the field is null, in every kind, and its
        // native record transfers in place (its references too: eight backgrounds, then the font).
        void TransferGUIStyleField(const ScriptFieldTransferContext& context, MonoClassField* field, const char* name, MonoClass* klass)
        {
            // Differs from TransferNativeRecordField in that the remap goes into the record as
            // well, because a style holds references.
            MonoObject* holder = GetOrCreateFieldObject(klass, field, context.instance);
            GUIStyle* record = NativeRecordOf<GUIStyle>(holder);
            // Stands in when there is no style object, so that the same data is described or
            // consumed as with one.
            GUIStyle scratch;
            m_Transfer.TransferWithTypeString(record ? *record : scratch, name, "GUIStyle", kScriptFieldFlags);
            if (record != nullptr && ChangesRecords())
                ApplyGUIStyle(holder, klass);
        }

        // --------------------------------------------------------------------------------------
        // Arrays and lists

        // The field node "vector", the "Array" node with its "size" and one "data" element.
        template<class E>
        void DescribeArray(const char* name, UInt32 fieldFlags, E& prototype, const char* elementType, UInt32 elementFlags, bool alignAfter)
        {
            // One prototype element is enough to describe an array of any length. The alignment
            // comes after the array node is closed and before the field node is, matching the
            // place where TransferVector aligns the stream after the last element.
            m_Transfer.BeginTransfer(name, "vector", nullptr, fieldFlags);
            SInt32 size = 0;
            m_Transfer.BeginArrayTransfer("Array", "Array", size, 0);
            m_Transfer.TransferWithTypeString(prototype, "data", elementType, elementFlags);
            m_Transfer.EndArrayTransfer();
            if (alignAfter)
                m_Transfer.Align();
            m_Transfer.EndTransfer();
        }

        bool ResourceImagePending() const
        {
            if constexpr (kRead)
                return m_Transfer.GetActiveResourceImage() != kResourceImageNotSelected;
            return false;
        }

        // The stored count of a read, bounded by the bytes left (0 on corruption). A pending
        // resource-image block (size and offset in place of the count) is consumed instead: the
        // array then reads empty. Only an in-memory image is resolved; a streamed one keeps no
        // bytes in memory, and resolving it would report a present image as missing.
        SInt32 ReadCount(std::size_t minimumElementSize, bool& fromResourceImage)
        {
            // Callers need the flag because 0 has two meanings: an empty array, which is stored
            // and aligned as usual, or a consumed image block, after which no element data and no
            // padding follow.
            fromResourceImage = false;
            if constexpr (kRead)
            {
                if (ResourceImagePending())
                {
                    const ActiveResourceImage selected = m_Transfer.GetActiveResourceImage();
                    UInt32 size = 0;
                    UInt32 offset = 0;
                    m_Transfer.TransferBasicData(size);
                    m_Transfer.TransferBasicData(offset);
                    if (selected != kStreamingResourceImage || m_Transfer.GetResourceImage(selected) == nullptr)
                        m_Transfer.ResolveResourceImagePointer(offset);
                    // The selection applies to one array. Left set, it would make the next array's
                    // count be taken for another size and offset pair.
                    m_Transfer.SetActiveResourceImage(kResourceImageNotSelected);
                    fromResourceImage = true;
                    return 0;
                }
                SInt32 count = 0;
                m_Transfer.TransferBasicData(count);
                // A refused count is treated as an empty array, before anything is allocated for
                // it.
                if (!m_Transfer.CheckCount(count, minimumElementSize))
                    count = 0;
                return count;
            }
            return 0;
        }

        // Count and elements of a native vector in the stream kinds; the remap visits them.
        template<class E>
        void TransferVector(std::vector<E>& values, UInt32 fieldFlags, bool alignAfter, bool& fromResourceImage)
        {
            // The element type decides the details through its traits, so strings, references,
            // records and values share this one path. The caller fills the vector before writing
            // or remapping and takes the results out after reading or a remap with write-back.
            if constexpr (kWrite)
            {
                SInt32 count = SInt32(values.size());
                m_Transfer.TransferBasicData(count);
                for (E& value : values)
                    SerializeTraits<E>::Transfer(value, m_Transfer);
            }
            else if constexpr (kRead)
            {
                if constexpr (std::is_same_v<E, UInt8> || std::is_same_v<E, std::string>)
                {
                    // Bytes and strings take a pending block the way the reader takes any array.
                    if (ResourceImagePending())
                    {
                        m_Transfer.TransferSTLStyleArray(values);
                        fromResourceImage = true;
                        return;
                    }
                }
                const SInt32 count = ReadCount(SerializeTraits<E>::MinimumByteSize(), fromResourceImage);
                if (fromResourceImage)
                    return;
                values.resize(std::size_t(count));
                // One block read is possible only where the bytes in the stream equal those in
                // memory. A reference, for example, carries its type name in the record, which is
                // no part of the stored data. The types excluded here are transferred element by
                // element.
                if constexpr (std::is_trivially_copyable_v<E> && !std::is_same_v<E, Matrix4x4f> && !std::is_same_v<E, RectOffsetValue>
                              && !std::is_same_v<E, ScriptObjectReference> && TransferDetail::kNativeIsStoredOrder)
                {
                    if (count > 0)
                        m_Transfer.ReadDirect(values.data(), std::size_t(count) * sizeof(E));
                }
                else
                {
                    for (E& value : values)
                        SerializeTraits<E>::Transfer(value, m_Transfer);
                }
            }
            else if constexpr (kRemap)
            {
                m_Transfer.PushMetaFlag(fieldFlags);
                for (E& value : values)
                    SerializeTraits<E>::Transfer(value, m_Transfer);
                m_Transfer.PopMetaFlag();
            }
            // The remap has no stream position to align. A read that took an image block has
            // already returned, since no padding follows such a block.
            if (alignAfter && !kRemap)
                m_Transfer.Align();
        }

        template<class E>
        static E* ArrayElements(MonoArray* array)
        {
            // The C++ type supplies the stride, so it must match the managed element size;
            // TransferValueArray checks that before coming here. The array must not be null, and
            // its callers copy only when there are elements.
            return reinterpret_cast<E*>(mono_array_addr_with_size(array, int(sizeof(E)), 0));
        }

        // Value elements (bool, byte, int, float, the engine value types): copied between the
        // managed array and a native vector; reads replace the array by one of exactly the count.
        template<class E>
        void TransferValueArray(const ArrayStorage& storage, const char* name, UInt32 fieldFlags, const char* elementType,
            UInt32 elementFlags, bool isBool)
        {
            if constexpr (kRemap)
                return;
            // Only byte and bool elements can leave the stream at an odd position; all others are
            // four bytes or a multiple of it.
            const bool alignAfter = sizeof(E) == 1;
            // Everything below copies raw memory with sizeof(E) as the stride. If the managed
            // element has another size the field is left out in every kind, type tree included.
            if (mono_class_array_element_size(storage.elementClass) != int(sizeof(E)))
                return;
            if constexpr (kTypeTree)
            {
                E prototype{};
                DescribeArray(name, fieldFlags, prototype, elementType, elementFlags, alignAfter);
                return;
            }
            if constexpr (kRead && TransferDetail::kNativeIsStoredOrder && !std::is_same_v<E, Matrix4x4f>)
            {
                // Plain elements go from the stream straight into the new managed array; byte
                // elements whose block is in a resource image go through the vector.
                const bool bytesFromImage = std::is_same_v<E, UInt8> && !isBool && ResourceImagePending();
                // Without a holder the elements still have to be consumed, which the path through
                // the vector does before it finds that there is nowhere to store them.
                if (storage.holder != nullptr && !bytesFromImage)
                {
                    ReadValueArrayInPlace<E>(storage, alignAfter, isBool);
                    return;
                }
            }
            std::vector<E> values;
            if constexpr (kWrite)
            {
                const int count = storage.Count();
                values.resize(std::size_t(count));
                if (count > 0)
                    std::memcpy(values.data(), ArrayElements<E>(storage.CurrentArray()), std::size_t(count) * sizeof(E));
            }
            bool fromResourceImage = false;
            TransferVector(values, fieldFlags, alignAfter, fromResourceImage);
            if constexpr (kRead)
            {
                if (storage.holder == nullptr)
                    return;
                // Script code that kept the old array goes on seeing the old values. For a list
                // the new item array is exactly full, so its capacity equals its count.
                MonoArray* array = mono_array_new(mono_domain_get(), storage.elementClass, values.size());
                if (array == nullptr)
                    return;
                if (!values.empty())
                {
                    std::memcpy(ArrayElements<E>(array), values.data(), values.size() * sizeof(E));
                    // The bytes may come from any source, and a managed bool must be 0 or 1; a
                    // stored 2 becomes 1.
                    if (isBool)
                        for (std::size_t i = 0; i < values.size(); ++i)
                            ArrayElements<UInt8>(array)[i] = ArrayElements<UInt8>(array)[i] != 0 ? 1 : 0;
                }
                storage.Store(array, int(values.size()));
            }
        }

        template<class E>
        void ReadValueArrayInPlace(const ArrayStorage& storage, bool alignAfter, bool isBool)
        {
            bool fromResourceImage = false;
            const SInt32 count = ReadCount(sizeof(E), fromResourceImage);
            // Made even for a count of 0, so a read array field holds an empty array rather than
            // null.
            MonoArray* array = mono_array_new(mono_domain_get(), storage.elementClass, std::size_t(count));
            if (array == nullptr)
                return;
            if (count > 0)
            {
                // Reading straight into the managed array is possible because its elements hold no
                // references; it saves the vector and a second copy.
                m_Transfer.ReadDirect(ArrayElements<E>(array), std::size_t(count) * sizeof(E));
                if (isBool)
                    for (SInt32 i = 0; i < count; ++i)
                        ArrayElements<UInt8>(array)[i] = ArrayElements<UInt8>(array)[i] != 0 ? 1 : 0;
            }
            if (alignAfter && !fromResourceImage)
                m_Transfer.Align();
            storage.Store(array, count);
        }

        void TransferStringArray(const ArrayStorage& storage, const char* name, UInt32 fieldFlags)
        {
            if constexpr (kRemap)
                return;
            if constexpr (kTypeTree)
            {
                std::string prototype;
                DescribeArray(name, fieldFlags, prototype, "string", 0, false);
                return;
            }
            std::vector<std::string> values;
            if constexpr (kWrite)
            {
                MonoArray* array = storage.CurrentArray();
                const int count = storage.Count();
                // Count never exceeds the array's length and is 0 for a null array, so the array
                // is not touched when it is missing.
                for (int i = 0; i < count; ++i)
                    values.push_back(ManagedStringToUTF8(mono_array_get(array, MonoString*, i)));
            }
            bool fromResourceImage = false;
            TransferVector(values, fieldFlags, false, fromResourceImage);
            if constexpr (kRead)
            {
                if (storage.holder == nullptr)
                    return;
                MonoArray* array = mono_array_new(mono_domain_get(), storage.elementClass, values.size());
                if (array == nullptr)
                    return;
                // Strings are references, so each store must go through the setter that informs
                // the garbage collector; a memory copy as for plain values would not.
                for (std::size_t i = 0; i < values.size(); ++i)
                    mono_array_setref(array, i, NewManagedString(values[i]));
                storage.Store(array, int(values.size()));
            }
        }

        void TransferReferenceArray(const ArrayStorage& storage, const char* name, UInt32 fieldFlags)
        {
            // The type name depends only on the declared element class. It is built once and
            // copied into each record, and the individual elements differ only in their IDs.
            ScriptObjectReference prototype = MakeReference(nullptr, storage.elementClass);
            if constexpr (kTypeTree)
            {
                DescribeArray(name, fieldFlags, prototype, prototype.typeName, 0, false);
                return;
            }
            std::vector<ScriptObjectReference> values;
            if constexpr (!kRead)
            {
                MonoArray* array = storage.CurrentArray();
                const int count = storage.Count();
                values.resize(std::size_t(count), prototype);
                for (int i = 0; i < count; ++i)
                {
                    MonoObject* element = mono_array_get(array, MonoObject*, i);
                    values[std::size_t(i)].instanceID = element ? WrapperInstanceID(element) : 0;
                }
            }
            bool fromResourceImage = false;
            TransferVector(values, fieldFlags, false, fromResourceImage);
            // Writing changes nothing in the object and ends here. A read always stores, and a
            // remap does so only when it writes back.
            bool store = kRead;
            if constexpr (kRemap)
                store = m_Transfer.IsWritingBack();
            if (!store || storage.holder == nullptr)
                return;
            // Remap keeps the array in place (a null one becomes empty); reads make a new one.
            MonoArray* array = kRemap ? storage.CurrentArray() : nullptr;
            if (array == nullptr || (kRead))
                array = mono_array_new(mono_domain_get(), storage.elementClass, values.size());
            if (array == nullptr)
                return;
            // An object of the wrong class leaves null at its index instead of being dropped, so
            // the other elements keep their positions.
            for (std::size_t i = 0; i < values.size(); ++i)
                mono_array_setref(array, i, WrapperOfClass(values[i].instanceID, storage.elementClass, name));
            storage.Store(array, int(values.size()));
        }

        void TransferRectOffsetArray(const ArrayStorage& storage, const char* name, UInt32 fieldFlags)
        {
            if constexpr (kRemap)
                return;
            if constexpr (kTypeTree)
            {
                RectOffsetValue prototype{};
                DescribeArray(name, fieldFlags, prototype, "RectOffset", 0, false);
                return;
            }
            std::vector<RectOffsetValue> values;
            if constexpr (kWrite)
            {
                MonoArray* array = storage.CurrentArray();
                const int count = storage.Count();
                // Records start with default values, and a null element keeps them: it is written
                // as a default offset, and reading creates an object for it.
                values.resize(std::size_t(count), RectOffsetValue{});
                for (int i = 0; i < count; ++i)
                    if (RectOffsetValue* record = RectOffsetRecordOf(mono_array_get(array, MonoObject*, i)))
                        values[std::size_t(i)] = *record;
            }
            bool fromResourceImage = false;
            TransferVector(values, fieldFlags, false, fromResourceImage);
            if constexpr (kRead)
            {
                if (storage.holder == nullptr)
                    return;
                MonoArray* array = mono_array_new(mono_domain_get(), storage.elementClass, values.size());
                if (array == nullptr)
                    return;
                for (std::size_t i = 0; i < values.size(); ++i)
                {
                    // Each element needs an object of its own, because the record belongs to the
                    // managed holder. If one cannot be created its slot stays null and the others
                    // keep their index.
                    MonoObject* element = NewManagedObject(storage.elementClass);
                    if (element == nullptr)
                        continue;
                    InvokeDefaultConstructorAndLog(element);
                    // Copies the values into the record the constructor made, so the holder keeps
                    // its own pointer.
                    if (RectOffsetValue* record = RectOffsetRecordOf(element))
                        *record = values[i];
                    mono_array_setref(array, i, element);
                }
                storage.Store(array, int(values.size()));
            }
        }

        // Style elements go through a vector of records: null elements are written as default
        // styles; reads make new styles receiving the records, remaps with write-back copy the
        // records back into the elements.
        void TransferGUIStyleArray(const ArrayStorage& storage, const char* name, UInt32 fieldFlags)
        {
            if constexpr (kTypeTree)
            {
                GUIStyle prototype;
                DescribeArray(name, fieldFlags, prototype, "GUIStyle", 0, false);
                return;
            }
            std::vector<GUIStyle> values;
            MonoArray* array = storage.CurrentArray();
            if constexpr (!kRead)
            {
                const int count = storage.Count();
                // Works on copies because TransferVector needs the records side by side. A remap
                // therefore changes only the copies at first, and the loop at the end brings them
                // back into the elements.
                values.resize(std::size_t(count));
                for (int i = 0; i < count; ++i)
                    if (GUIStyle* record = NativeRecordOf<GUIStyle>(mono_array_get(array, MonoObject*, i)))
                        values[std::size_t(i)] = *record;
            }
            bool fromResourceImage = false;
            TransferVector(values, fieldFlags, false, fromResourceImage);
            if (!ChangesRecords() || storage.holder == nullptr)
                return;
            if constexpr (kRead)
            {
                // The new array starts with null elements, so the loop below constructs every
                // style. A remap keeps the existing array and its styles, and creates only those
                // that are null.
                array = mono_array_new(mono_domain_get(), storage.elementClass, values.size());
            }
            // Also reached by a remap over a null array, which stays null here;
            // TransferReferenceArray would put an empty array in its place.
            if (array == nullptr)
                return;
            for (std::size_t i = 0; i < values.size(); ++i)
            {
                MonoObject* element = mono_array_get(array, MonoObject*, i);
                if (element == nullptr)
                {
                    element = NewConstructedObject(storage.elementClass);
                    if (element == nullptr)
                        continue;
                    mono_array_setref(array, i, element);
                }
                if (GUIStyle* record = NativeRecordOf<GUIStyle>(element))
                    *record = values[i];
                // Runs once the record is complete, since the style refreshes itself from it.
                ApplyGUIStyle(element, storage.elementClass);
            }
            storage.Store(array, int(values.size()));
        }

        static MonoObject* NewConstructedObject(MonoClass* klass)
        {
            MonoObject* object = NewManagedObject(klass);
            if (object != nullptr)
                InvokeDefaultConstructorAndLog(object);
            return object;
        }

        void TransferNestedArray(const ScriptFieldTransferContext& parent, const ArrayStorage& storage, const char* name)
        {
            MonoClass* elementClass = storage.elementClass;
            // One context serves all elements and only its instance changes in the loop. Every
            // element counts as one level below the object that holds the array, whatever its
            // index.
            ScriptFieldTransferContext element{ nullptr, elementClass, ClassHasSerializePrivateVariables(elementClass),
                parent.handles, parent.depth + 1 };
            if constexpr (kTypeTree)
            {
                m_Transfer.BeginTransfer(name, mono_class_get_name(elementClass), nullptr, kScriptFieldFlags);
                SInt32 size = 0;
                m_Transfer.BeginArrayTransfer("Array", "Array", size, 0);
                // The elements have the fixed type name "Generic Mono"; the class name appears on
                // the field's node instead.
                m_Transfer.BeginTransfer("data", "Generic Mono", nullptr, 0);
                WalkClass(element);
                m_Transfer.EndTransfer();
                m_Transfer.EndArrayTransfer();
                m_Transfer.EndTransfer();
                return;
            }
            if (storage.holder == nullptr)
            {
                // Nothing to hold the elements: the stream still keeps its count.
                if constexpr (kWrite)
                {
                    SInt32 zero = 0;
                    m_Transfer.TransferBasicData(zero);
                }
                else if constexpr (kRead)
                {
                    bool fromResourceImage = false;
                    if (ReadCount(1, fromResourceImage) > 0)
                        ErrorString("Script array elements cannot be read without their object");
                }
                return;
            }

            MonoArray* array = storage.CurrentArray();
            int count = storage.Count();
            if constexpr (kWrite)
            {
                SInt32 stored = count;
                m_Transfer.TransferBasicData(stored);
            }
            else if constexpr (kRead)
            {
                bool fromResourceImage = false;
                count = ReadCount(1, fromResourceImage);
                if (fromResourceImage)
                    return;
                // Existing elements are read into rather than replaced, so other references to
                // them stay valid. A list with room for 8 and 3 items takes a stored count of 5 in
                // place. One with 5 items and a stored 3 gets a new array, since the old items
                // would otherwise remain behind the new count. A plain array must match exactly.
                const int length = array ? int(mono_array_length(array)) : 0;
                const bool fits = storage.isList ? (array != nullptr && length >= count && storage.Count() <= count)
                                                 : (array != nullptr && length == count);
                if (!fits)
                {
                    array = mono_array_new(mono_domain_get(), elementClass, std::size_t(count));
                    if (array == nullptr)
                        return;
                }
                // Stored before the elements are walked, so the new array can already be reached
                // from its holder while their constructors run.
                storage.Store(array, count);
            }
            if constexpr (kRemap)
                m_Transfer.PushMetaFlag(kScriptFieldFlags);
            for (int i = 0; i < count; ++i)
            {
                MonoObject* object = mono_array_get(array, MonoObject*, i);
                // Also happens while writing: a null element is constructed and put into the live
                // array, because the stream has no mark for a missing element and the reader
                // expects a full set of fields.
                if (object == nullptr)
                {
                    object = NewConstructedObject(elementClass);
                    if (object == nullptr)
                        continue;
                    mono_array_setref(array, i, object);
                }
                element.instance = object;
                WalkClass(element);
            }
            if constexpr (kRemap)
                m_Transfer.PopMetaFlag();
        }

        // Refusals come first, then the list object is attached, then one function per element
        // kind does the work. Keep that order: the functions rely on the holder being set, and a
        // refused field must not be changed.
        void TransferArrayField(const ScriptFieldTransferContext& context, MonoClassField* field, const char* name, MonoType* type)
        {
            ArrayStorage storage;
            if (!GetArrayOrListStorage(type, field, context.instance, storage))
                return;
            const CommonScriptingClasses& h = *context.handles;
            // Decided from the declared element class alone, never from the elements, so an empty
            // or null array is treated the same as a full one and the layout does not depend on
            // content.
            const ElementKind kind = ClassifyElement(storage.elementClass, h);
            const UInt32 flags = kScriptFieldFlags;
            if (kind == ElementKind::kSkip)
                return;
            if (kind == ElementKind::kUnsupportedEnum)
            {
                LogUnsupportedEnumOnce(name, 539);
                return;
            }
            if (kind == ElementKind::kNested && (context.depth > kMaxNestedDepth || !IsNestableArrayElement(storage.elementClass)))
                return;  // past the depth limit only this field is skipped; the level goes on
            AttachList(storage, field, context.instance);
            // The flags on the field's node and on the elements are separate: only bool arrays
            // change the first, and only Vector2f and Vector3f arrays set the second.
            switch (kind)
            {
                case ElementKind::kSkip:
                case ElementKind::kUnsupportedEnum:
                    return;
                case ElementKind::kByte: TransferValueArray<UInt8>(storage, name, flags, "UInt8", 0, false); break;
                case ElementKind::kBool: TransferValueArray<UInt8>(storage, name, kScriptBoolFlags, "UInt8", 0, true); break;
                case ElementKind::kInt: TransferValueArray<SInt32>(storage, name, flags, "int", 0, false); break;
                case ElementKind::kFloat: TransferValueArray<float>(storage, name, flags, "float", 0, false); break;
                case ElementKind::kVector2: TransferValueArray<Vector2f>(storage, name, flags, "Vector2f", kVectorFlags, false); break;
                case ElementKind::kVector3: TransferValueArray<Vector3f>(storage, name, flags, "Vector3f", kVectorFlags, false); break;
                case ElementKind::kVector4: TransferValueArray<Vector4f>(storage, name, flags, "Vector4f", 0, false); break;
                case ElementKind::kQuaternion: TransferValueArray<Quaternionf>(storage, name, flags, "Quaternionf", 0, false); break;
                case ElementKind::kMatrix: TransferValueArray<Matrix4x4f>(storage, name, flags, "Matrix4x4f", 0, false); break;
                case ElementKind::kColor: TransferValueArray<ColorRGBAf>(storage, name, flags, "ColorRGBA", 0, false); break;
                case ElementKind::kColor32: TransferValueArray<ColorRGBA>(storage, name, flags, "ColorRGBA", 0, false); break;
                case ElementKind::kRect: TransferValueArray<Rectf>(storage, name, flags, "Rectf", 0, false); break;
                case ElementKind::kLayerMask: TransferValueArray<BitFieldValue>(storage, name, flags, "BitField", 0, false); break;
                case ElementKind::kString: TransferStringArray(storage, name, flags); break;
                case ElementKind::kRectOffset: TransferRectOffsetArray(storage, name, flags); break;
                case ElementKind::kGUIStyle: TransferGUIStyleArray(storage, name, flags); break;
                case ElementKind::kReference: TransferReferenceArray(storage, name, flags); break;
                case ElementKind::kNested: TransferNestedArray(context, storage, name); break;
            }
            // A list made for a null field stays in it.
            if (storage.isList && storage.list != nullptr && context.instance != nullptr)
                mono_field_set_value(context.instance, field, storage.list);
        }

        // Only borrowed: the transfer must outlive the walker, and its stream position moves on
        // with each field.
        TransferFunction& m_Transfer;
        // Both log guards live as long as the walker, which is made anew for each script object;
        // the next object can report the same field again.
        bool m_LoggedMismatch = false;
        std::vector<std::string> m_LoggedEnums;
    };

    template<class TransferFunction>
    void WalkScriptFields(TransferFunction& transfer, MonoObject* instance, MonoClass* klass)
    {
        MonoManager* manager = GetMonoManagerPtr();
        // Without the manager the engine's classes cannot be recognised, so nothing at all is
        // transferred.
        if (manager == nullptr || klass == nullptr)
            return;
        // The context points at the manager's table of engine classes, so the walk must end before
        // that table changes, as on a reload.
        ScriptFieldTransferContext top{ instance, klass, ClassHasSerializePrivateVariables(klass), &manager->GetCommonClasses(), 0 };
        ScriptFieldWalker<TransferFunction> walker(transfer);
        walker.WalkClass(top);
    }
}

// Not a pure read of the object: null nested fields, lists and elements are filled in on the way,
// which runs managed constructors. No thread is attached here, so the caller's must already be.
void WriteScriptFields(BinaryWriteTransfer& transfer, MonoObject* instance, MonoClass* klass)
{
    WalkScriptFields(transfer, instance, klass);
}

void ReadScriptFields(BinaryReadTransfer& transfer, MonoObject* instance, MonoClass* klass)
{
    // Field reads run managed code (constructors of new objects): a loading thread attaches
    // for the walk.
    ScriptingThreadAttachScope attach(GetCurrentScriptingDomain());
    // Returns before the first field, so the stream is not advanced and the object keeps its
    // present values. On success the attachment lasts until the walk is over.
    if (!attach.IsAttached())
    {
        ErrorString("Thread is not attached to scripting runtime");
        return;
    }
    WalkScriptFields(transfer, instance, klass);
}

// Passes over plain values and strings and visits references, including those inside nested
// objects, arrays and styles. Fields are assigned only if the transfer writes back, but missing
// nested objects are created either way.
void RemapScriptFieldReferences(PPtrRemapTransfer& transfer, MonoObject* instance, MonoClass* klass)
{
    WalkScriptFields(transfer, instance, klass);
}

// The instance may be null, in which case the layout comes from the class alone. With an instance
// the value fields are described at their real addresses, and null nested objects are created as
// in the other kinds.
void BuildScriptFieldsTypeTree(TypeTreeTransfer& transfer, MonoObject* instance, MonoClass* klass)
{
    WalkScriptFields(transfer, instance, klass);
}
