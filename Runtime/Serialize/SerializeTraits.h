#pragma once
// What the transfer families know about the types of fields.
//
// SerializeTraits<T> gives a field type's type-tree name, its transfer, whether it may hold
// object references (the remap pass skips what cannot) and the least number of bytes one value
// takes in the binary layout (readers bound counts read from the data with it).
//
// Class and structure types transfer themselves: they declare
//     static const char* GetTypeString();
//     template<class TransferFunction> void Transfer(TransferFunction& transfer);
// (DECLARE_TRANSFER_TYPE does both declarations) and may add
//     static constexpr bool kMightContainPPtr = false;
// when they never hold object references.

#include "Runtime/Serialize/TransferFlags.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class EngineString;
template<class T, std::size_t Align>
class dynamic_array;

#define DECLARE_TRANSFER_TYPE(typeName)                                      \
    static const char* GetTypeString() { return #typeName; }                 \
    template<class TransferFunction>                                         \
    void Transfer(TransferFunction& transfer)

namespace SerializeTraitsDetail
{
    template<class T, class = void>
    struct ClassMightContainPPtr : std::true_type {};
    template<class T>
    struct ClassMightContainPPtr<T, std::void_t<decltype(T::kMightContainPPtr)>>
        : std::bool_constant<T::kMightContainPPtr> {};
}

// Class and structure types.
template<class T, class Enable = void>
struct SerializeTraits
{
    typedef T value_type;
    static const char* GetTypeString(const void* = nullptr) { return T::GetTypeString(); }
    static constexpr bool MightContainPPtr() { return SerializeTraitsDetail::ClassMightContainPPtr<T>::value; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr std::size_t MinimumByteSize() { return 1; }

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// Scalars: stored at their natural size, little-endian.
template<class T>
struct SerializeTraitsForBasicType
{
    typedef T value_type;
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool IsBasicType() { return true; }
    static constexpr std::size_t MinimumByteSize() { return sizeof(T); }

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { transfer.TransferBasicData(data); }
};

#define DEFINE_BASIC_SERIALIZE_TRAITS(type, name)                                        \
    template<>                                                                           \
    struct SerializeTraits<type> : SerializeTraitsForBasicType<type>                     \
    {                                                                                    \
        static const char* GetTypeString(const void* = nullptr) { return name; }         \
    };

DEFINE_BASIC_SERIALIZE_TRAITS(bool, "bool")
DEFINE_BASIC_SERIALIZE_TRAITS(char, "char")
DEFINE_BASIC_SERIALIZE_TRAITS(signed char, "SInt8")
DEFINE_BASIC_SERIALIZE_TRAITS(unsigned char, "UInt8")
DEFINE_BASIC_SERIALIZE_TRAITS(short, "SInt16")
DEFINE_BASIC_SERIALIZE_TRAITS(unsigned short, "UInt16")
DEFINE_BASIC_SERIALIZE_TRAITS(int, "SInt32")
DEFINE_BASIC_SERIALIZE_TRAITS(unsigned int, "UInt32")
DEFINE_BASIC_SERIALIZE_TRAITS(long, "SInt64")
DEFINE_BASIC_SERIALIZE_TRAITS(unsigned long, "UInt64")
DEFINE_BASIC_SERIALIZE_TRAITS(long long, "SInt64")
DEFINE_BASIC_SERIALIZE_TRAITS(unsigned long long, "UInt64")
DEFINE_BASIC_SERIALIZE_TRAITS(float, "float")
DEFINE_BASIC_SERIALIZE_TRAITS(double, "double")

#undef DEFINE_BASIC_SERIALIZE_TRAITS

// Enumerations are stored as their underlying integer.
template<class T>
struct SerializeTraits<T, std::enable_if_t<std::is_enum_v<T>>>
{
    typedef T value_type;
    typedef std::underlying_type_t<T> Underlying;
    static const char* GetTypeString(const void* = nullptr) { return SerializeTraits<Underlying>::GetTypeString(); }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool IsBasicType() { return true; }
    static constexpr std::size_t MinimumByteSize() { return sizeof(T); }

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(reinterpret_cast<Underlying&>(data));
    }
};

// ---------------------------------------------------------------------------------------------
// Containers. Strings, vectors, lists, sets and maps are all an SInt32 count followed by the
// elements; the families do the counting (TransferSTLStyleArray). Strings and byte arrays are
// aligned after their data.

// How a container is rebuilt when read: sequences are resized and read in place, associative
// containers are cleared and each element is read into a temporary and inserted.
template<class Container, class Enable = void>
struct ContainerTraits
{
    typedef typename Container::value_type element_type;
    static constexpr bool kIsAssociative = false;
    static void Resize(Container& container, std::size_t size) { container.resize(size); }
};

template<class T, std::size_t Align>
struct ContainerTraits<dynamic_array<T, Align>>
{
    typedef T element_type;
    static constexpr bool kIsAssociative = false;
    // Plain elements are about to be overwritten by the reader: no need to clear them first.
    static void Resize(dynamic_array<T, Align>& container, std::size_t size)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
            container.resize_uninitialized(size);
        else
            container.resize(size);
    }
};

template<class Container>
struct ContainerTraits<Container, std::void_t<typename Container::key_type>>
{
    // The element read: a pair with a writable key for maps, the key for sets.
    template<class V>
    struct Writable { typedef V type; };
    template<class K, class V>
    struct Writable<std::pair<const K, V>> { typedef std::pair<K, V> type; };

    typedef typename Writable<typename Container::value_type>::type element_type;
    static constexpr bool kIsAssociative = true;
};

template<class Container>
struct SerializeTraitsForArray
{
    typedef Container value_type;
    typedef typename ContainerTraits<Container>::element_type element_type;
    static constexpr bool MightContainPPtr() { return SerializeTraits<element_type>::MightContainPPtr(); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr std::size_t MinimumByteSize() { return 4; }
    // Byte arrays are aligned after their data.
    static constexpr bool kAlignAfter = SerializeTraits<element_type>::IsBasicType() && sizeof(element_type) == 1;

    template<class TransferFunction>
    static void Transfer(Container& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
        if constexpr (kAlignAfter)
            transfer.Align();
    }
};

template<class Container>
struct SerializeTraitsForString
{
    typedef Container value_type;
    typedef char element_type;
    static const char* GetTypeString(const void* = nullptr) { return "string"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr std::size_t MinimumByteSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(Container& data, TransferFunction& transfer)
    {
        // The characters are hidden from users; the string is aligned after them.
        transfer.TransferSTLStyleArray(data, kHiddenField);
        transfer.Align();
    }
};

template<class Traits, class Alloc>
struct SerializeTraits<std::basic_string<char, Traits, Alloc>> : SerializeTraitsForString<std::basic_string<char, Traits, Alloc>> {};
template<>
struct SerializeTraits<EngineString> : SerializeTraitsForString<EngineString> {};

#define DEFINE_ARRAY_SERIALIZE_TRAITS(container, name)                                          \
    template<class... Args>                                                                     \
    struct SerializeTraits<container<Args...>> : SerializeTraitsForArray<container<Args...>>    \
    {                                                                                           \
        static const char* GetTypeString(const void* = nullptr) { return name; }                \
    };

DEFINE_ARRAY_SERIALIZE_TRAITS(std::vector, "vector")
DEFINE_ARRAY_SERIALIZE_TRAITS(std::list, "list")
DEFINE_ARRAY_SERIALIZE_TRAITS(std::deque, "deque")
DEFINE_ARRAY_SERIALIZE_TRAITS(std::set, "set")
DEFINE_ARRAY_SERIALIZE_TRAITS(std::multiset, "set")
DEFINE_ARRAY_SERIALIZE_TRAITS(std::map, "map")
DEFINE_ARRAY_SERIALIZE_TRAITS(std::multimap, "map")

template<class T, std::size_t Align>
struct SerializeTraits<dynamic_array<T, Align>> : SerializeTraitsForArray<dynamic_array<T, Align>>
{
    static const char* GetTypeString(const void* = nullptr) { return "vector"; }
};

// A pair: "first" then "second".
template<class First, class Second>
struct SerializeTraits<std::pair<First, Second>>
{
    typedef std::pair<First, Second> value_type;
    static const char* GetTypeString(const void* = nullptr) { return "pair"; }
    static constexpr bool MightContainPPtr()
    {
        return SerializeTraits<std::remove_const_t<First>>::MightContainPPtr() || SerializeTraits<Second>::MightContainPPtr();
    }
    static constexpr bool IsBasicType() { return false; }
    static constexpr std::size_t MinimumByteSize()
    {
        return SerializeTraits<std::remove_const_t<First>>::MinimumByteSize() + SerializeTraits<Second>::MinimumByteSize();
    }

    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.Transfer(const_cast<std::remove_const_t<First>&>(data.first), "first");
        transfer.Transfer(data.second, "second");
    }
};
