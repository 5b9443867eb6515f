#pragma once
// Helpers shared by the binary transfer families.

#include "Runtime/Serialize/SerializeTraits.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace TransferDetail
{
    // The stored byte order is little-endian.
    constexpr bool kNativeIsStoredOrder = std::endian::native == std::endian::little;

    template<class T>
    inline void SwapBytes(T& value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
        {
            const unsigned char b = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = b;
        }
        std::memcpy(&value, bytes, sizeof(T));
    }

    // Containers whose elements lie one after the other and can be resized.
    template<class C>
    concept ContiguousContainer = requires(C& c) {
        c.data();
        c.resize(std::size_t(0));
    } && !std::is_same_v<C, std::vector<bool>>;

    template<class C>
    inline auto MutableElements(C& container)
    {
        if constexpr (requires { container.MutableData(); })
            return container.MutableData();
        else
            return container.data();
    }

    // Arrays of scalars that move as one block of bytes.
    template<class C>
    constexpr bool IsBlockOfScalars()
    {
        if constexpr (ContiguousContainer<C> && !ContainerTraits<C>::kIsAssociative)
        {
            typedef typename ContainerTraits<C>::element_type E;
            return SerializeTraits<E>::IsBasicType() && (kNativeIsStoredOrder || sizeof(E) == 1);
        }
        else
        {
            return false;
        }
    }
}
