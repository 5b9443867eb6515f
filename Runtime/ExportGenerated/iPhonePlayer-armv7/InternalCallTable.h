#pragma once

// Tables of internal calls. Each binding source file of this folder (one group of managed
// classes, the file named after the group) holds the native implementations of its calls and,
// after them, one table that binds every "OrvelEngine.Class::Method" name to its function, in
// the order of the class's declarations:
//
//     static void Debug_CUSTOM_Internal_Log(int level, MonoString* message, MonoObject* context) { ... }
//     ...
//     static const InternalCallEntry kOrvelEngineDebug_Calls[] = {
//         ORVEL_INTERNAL_CALL("OrvelEngine.Debug::Internal_Log", Debug_CUSTOM_Internal_Log),
//         ...
//     };
//     ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineDebug, kOrvelEngineDebug_Calls);
//
// The group's name is the file's name: the build lists every file of this folder as a group,
// and RegisterAllInternalCalls registers all of them, classes in case-insensitive alphabetical
// order of their full names, calls of a class in table order.
//
// Parameter types: managed objects of every kind arrive as MonoObject* (arrays as MonoArray*,
// System.Type as MonoReflectionType*), strings as MonoString*, bool as ScriptingBool (8 bits),
// int and enumerations as SInt32, float, double, long as SInt64, value types passed by
// reference and IntPtr as plain pointers. The table records each function's parameter kinds so
// that a test can hold them against the managed declarations.

#include <cstdint>
#include <type_traits>

struct _MonoObject;
struct _MonoString;
struct _MonoArray;
struct _MonoReflectionType;
struct _MonoException;
struct _MonoDelegate;

struct InternalCallEntry
{
    const char* name;           // "Namespace.Class::Method"
    const void* function;
    // One letter per value: the result, then each parameter (`this` first for instance calls).
    // v void, b bool, h 16-bit, i 32-bit, I unsigned 32-bit, l 64-bit, f float, d double,
    // s string, o managed object, p pointer (by-reference value, IntPtr).
    const char* nativeSignature;
};

struct InternalCallGroup
{
    const char* name;
    const InternalCallEntry* entries;
    int count;
};

namespace InternalCallDetail
{
    template<class T, class = void> struct Kind { static constexpr char value = '?'; };
    template<> struct Kind<void> { static constexpr char value = 'v'; };
    template<> struct Kind<bool> { static constexpr char value = 'b'; };
    template<> struct Kind<std::uint8_t> { static constexpr char value = 'b'; };
    template<> struct Kind<std::int8_t> { static constexpr char value = 'b'; };
    template<> struct Kind<std::int16_t> { static constexpr char value = 'h'; };
    template<> struct Kind<std::uint16_t> { static constexpr char value = 'h'; };
    template<> struct Kind<std::int32_t> { static constexpr char value = 'i'; };
    template<> struct Kind<std::uint32_t> { static constexpr char value = 'I'; };
    template<> struct Kind<std::int64_t> { static constexpr char value = 'l'; };
    template<> struct Kind<std::uint64_t> { static constexpr char value = 'l'; };
    template<> struct Kind<float> { static constexpr char value = 'f'; };
    template<> struct Kind<double> { static constexpr char value = 'd'; };
    template<> struct Kind<_MonoString*> { static constexpr char value = 's'; };
    template<> struct Kind<_MonoObject*> { static constexpr char value = 'o'; };
    template<> struct Kind<_MonoArray*> { static constexpr char value = 'o'; };
    template<> struct Kind<_MonoReflectionType*> { static constexpr char value = 'o'; };
    template<> struct Kind<_MonoException*> { static constexpr char value = 'o'; };
    template<> struct Kind<_MonoDelegate*> { static constexpr char value = 'o'; };
    // Enumerations cross as their underlying integer; other pointers are by-reference values.
    template<class T> struct Kind<T, std::enable_if_t<std::is_enum_v<T>>> { static constexpr char value = Kind<std::underlying_type_t<T>>::value; };
    template<class T> struct Kind<T*, std::enable_if_t<!std::is_same_v<T, _MonoString> && !std::is_same_v<T, _MonoObject> &&
        !std::is_same_v<T, _MonoArray> && !std::is_same_v<T, _MonoReflectionType> && !std::is_same_v<T, _MonoException> &&
        !std::is_same_v<T, _MonoDelegate>>> { static constexpr char value = 'p'; };

    template<class F> struct Signature;
    template<class R, class... Args>
    struct Signature<R (*)(Args...)>
    {
        static constexpr char value[] = { Kind<std::remove_cv_t<R>>::value, Kind<std::remove_cv_t<Args>>::value..., '\0' };
    };
}

#define ORVEL_INTERNAL_CALL(name, function) \
    InternalCallEntry { name, reinterpret_cast<const void*>(&function), InternalCallDetail::Signature<decltype(&function)>::value }

#define ORVEL_DEFINE_INTERNAL_CALL_GROUP(Group, table)                         \
    extern const InternalCallGroup gInternalCallGroup_##Group;                \
    const InternalCallGroup gInternalCallGroup_##Group = { #Group, table, (int)(sizeof(table) / sizeof(table[0])) }
