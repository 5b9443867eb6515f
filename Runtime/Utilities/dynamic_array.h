#pragma once
// The engine's growable array. It carries the memory label its storage is allocated under
// (DynamicArray unless the owner gives another) and may refer to memory it does not own, for
// example data inside a loaded resource image: such storage is marked by the top bit of the
// capacity, is never freed by the array, and is copied into storage of the array's own label
// before the array first has to grow.
//
// Growth: appending one element to a full array doubles the capacity (from 1); reserve, resize
// and appending a range grow it to exactly what is asked. clear() keeps the capacity;
// clear_dealloc() gives the storage back. Elements of any type are constructed, moved and
// destroyed properly; plain elements are moved as bytes.
//
// When memory runs out (already reported by the memory manager) an operation that needed more
// storage leaves the array as it was.

#include "Runtime/Allocator/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template<class T, std::size_t Align = alignof(T)>
class dynamic_array
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef T& reference;
    typedef const T& const_reference;
    typedef T* pointer;
    typedef std::size_t size_type;
    typedef std::ptrdiff_t difference_type;

    static constexpr size_type kNotOwnedBit = size_type(1) << (sizeof(size_type) * 8 - 1);

    dynamic_array() noexcept : m_Data(nullptr), m_Label(kMemDynamicArray), m_Size(0), m_Capacity(0) {}
    explicit dynamic_array(MemLabelId label) noexcept : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0) {}
    // count value-initialized elements.
    explicit dynamic_array(size_type count, MemLabelId label = kMemDynamicArray)
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
        resize_initialized(count);
    }
    dynamic_array(std::initializer_list<T> values, MemLabelId label = kMemDynamicArray)
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
        assign(values.begin(), values.end());
    }
    template<class InputIt, class = typename std::iterator_traits<InputIt>::iterator_category>
    dynamic_array(InputIt first, InputIt last, MemLabelId label = kMemDynamicArray)
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
        assign(first, last);
    }
    dynamic_array(const dynamic_array& other) : m_Data(nullptr), m_Label(other.m_Label), m_Size(0), m_Capacity(0)
    {
        assign(other.begin(), other.end());
    }
    dynamic_array(const dynamic_array& other, MemLabelId label) : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
        assign(other.begin(), other.end());
    }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    ~dynamic_array() { clear_dealloc(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            clear_dealloc();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }

    // Access.
    T* data() noexcept { return m_Data; }
    const T* data() const noexcept { return m_Data; }
    size_type size() const noexcept { return m_Size; }
    bool empty() const noexcept { return m_Size == 0; }
    size_type size_in_bytes() const noexcept { return m_Size * sizeof(T); }
    size_type capacity() const noexcept { return m_Capacity & ~kNotOwnedBit; }
    bool owns_data() const noexcept { return (m_Capacity & kNotOwnedBit) == 0; }
    T& operator[](size_type i) noexcept { return m_Data[i]; }
    const T& operator[](size_type i) const noexcept { return m_Data[i]; }
    T& front() noexcept { return m_Data[0]; }
    const T& front() const noexcept { return m_Data[0]; }
    T& back() noexcept { return m_Data[m_Size - 1]; }
    const T& back() const noexcept { return m_Data[m_Size - 1]; }
    iterator begin() noexcept { return m_Data; }
    iterator end() noexcept { return m_Data + m_Size; }
    const_iterator begin() const noexcept { return m_Data; }
    const_iterator end() const noexcept { return m_Data + m_Size; }

    MemLabelId get_memory_label() const noexcept { return m_Label; }
    // Only for an array without storage of its own (the label frees what it allocated).
    void set_memory_label(MemLabelId label) noexcept
    {
        if (m_Data == nullptr || !owns_data())
            m_Label = label;
    }

    // Capacity.
    // Grows the capacity to at least count (exactly count when it grows); borrowed storage is
    // copied out. Returns false when memory ran out.
    bool reserve(size_type count)
    {
        if (count <= capacity() && owns_data())
            return true;
        return Reallocate(count > capacity() ? count : capacity());
    }
    void shrink_to_fit()
    {
        if (owns_data() && capacity() > m_Size)
        {
            if (m_Size == 0)
                clear_dealloc();
            else
                Reallocate(m_Size);
        }
    }

    // Size changes.
    void clear() noexcept
    {
        DestroyRange(m_Data, m_Data + m_Size);
        m_Size = 0;
    }
    void clear_dealloc() noexcept
    {
        DestroyRange(m_Data, m_Data + m_Size);
        if (m_Data != nullptr && owns_data())
            LabeledFree(m_Data, m_Label);
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }
    // New elements are value-initialized (zero for plain types).
    void resize_initialized(size_type count, const T& value = T())
    {
        if (count > m_Size)
        {
            if (!reserve(count))
                return;
            std::uninitialized_fill(m_Data + m_Size, m_Data + count, value);
        }
        else
            DestroyRange(m_Data + count, m_Data + m_Size);
        m_Size = count;
    }
    // New elements of plain types are left as they are; other types are default-constructed.
    void resize_uninitialized(size_type count)
    {
        if (count > m_Size)
        {
            if (!reserve(count))
                return;
            if constexpr (!std::is_trivially_default_constructible_v<T>)
                std::uninitialized_default_construct(m_Data + m_Size, m_Data + count);
        }
        else
            DestroyRange(m_Data + count, m_Data + m_Size);
        m_Size = count;
    }
    void resize(size_type count) { resize_initialized(count); }
    void resize(size_type count, const T& value) { resize_initialized(count, value); }

    void push_back(const T& value)
    {
        if (m_Size == capacity() || !owns_data())
        {
            T copy(value); // value may live in this array
            if (!Grow())
                return;
            ::new (static_cast<void*>(m_Data + m_Size)) T(std::move(copy));
        }
        else
            ::new (static_cast<void*>(m_Data + m_Size)) T(value);
        ++m_Size;
    }
    void push_back(T&& value)
    {
        if (m_Size == capacity() || !owns_data())
        {
            T moved(std::move(value));
            if (!Grow())
                return;
            ::new (static_cast<void*>(m_Data + m_Size)) T(std::move(moved));
        }
        else
            ::new (static_cast<void*>(m_Data + m_Size)) T(std::move(value));
        ++m_Size;
    }
    // Constructs one element at the end (nothing happens when memory ran out).
    template<class... Args>
    void emplace_back(Args&&... args) { emplace_back_checked(std::forward<Args>(args)...); }
    // The same, returning the new element, or null when memory ran out.
    template<class... Args>
    T* emplace_back_checked(Args&&... args)
    {
        T* slot;
        if (m_Size == capacity() || !owns_data())
        {
            T made(std::forward<Args>(args)...); // the arguments may refer into this array
            if (!Grow())
                return nullptr;
            slot = ::new (static_cast<void*>(m_Data + m_Size)) T(std::move(made));
        }
        else
            slot = ::new (static_cast<void*>(m_Data + m_Size)) T(std::forward<Args>(args)...);
        ++m_Size;
        return slot;
    }
    // Appends one element (plain types uninitialized) and returns it; null when memory ran out.
    T* push_back_uninitialized()
    {
        if ((m_Size == capacity() || !owns_data()) && !Grow())
            return nullptr;
        T* slot = m_Data + m_Size;
        if constexpr (!std::is_trivially_default_constructible_v<T>)
            ::new (static_cast<void*>(slot)) T();
        ++m_Size;
        return slot;
    }
    void pop_back() noexcept
    {
        if (m_Size != 0)
        {
            --m_Size;
            std::destroy_at(m_Data + m_Size);
        }
    }

    // Replaces the contents with a copy of [first, last).
    template<class InputIt>
    void assign(InputIt first, InputIt last)
    {
        if constexpr (std::is_pointer_v<InputIt>)
        {
            if (first != last && m_Data != nullptr && static_cast<const T*>(&*first) >= m_Data &&
                static_cast<const T*>(&*first) < m_Data + m_Size)
            {
                dynamic_array copy(first, last, m_Label);
                swap(copy);
                return;
            }
        }
        const size_type count = size_type(std::distance(first, last));
        clear();
        if (!reserve(count))
            return;
        std::uninitialized_copy(first, last, m_Data);
        m_Size = count;
    }
    // Refers to [first, last) without owning it: the array never frees it and copies it out
    // before it first grows.
    void assign_external(T* first, T* last) noexcept
    {
        clear_dealloc();
        m_Data = first;
        m_Size = size_type(last - first);
        m_Capacity = m_Size | kNotOwnedBit;
    }

    // Inserts a copy of [first, last) before position; elements behind it move up. Returns the
    // first inserted element (position unchanged when memory ran out).
    template<class InputIt>
    iterator insert(const_iterator position, InputIt first, InputIt last)
    {
        const size_type index = size_type(position - m_Data);
        const size_type count = size_type(std::distance(first, last));
        if (count == 0)
            return m_Data + index;
        // The source may lie inside this array: take a private copy first when it does.
        if constexpr (std::is_pointer_v<InputIt>)
        {
            if (m_Data != nullptr && static_cast<const T*>(&*first) >= m_Data && static_cast<const T*>(&*first) < m_Data + m_Size)
            {
                dynamic_array copy(m_Label);
                copy.assign(first, last);
                return insert(position, copy.begin(), copy.end());
            }
        }
        if (m_Size + count > capacity() || !owns_data())
        {
            if (!Reallocate(m_Size + count > capacity() ? m_Size + count : capacity()))
                return m_Data + index;
        }
        OpenGap(index, count);
        std::uninitialized_copy(first, last, m_Data + index);
        m_Size += count;
        return m_Data + index;
    }
    iterator insert(const_iterator position, const T& value)
    {
        const size_type index = size_type(position - m_Data);
        T copy(value);
        if ((m_Size == capacity() || !owns_data()) && !Grow())
            return m_Data + index;
        OpenGap(index, 1);
        ::new (static_cast<void*>(m_Data + index)) T(std::move(copy));
        ++m_Size;
        return m_Data + index;
    }
    iterator insert(const_iterator position, size_type count, const T& value)
    {
        const size_type index = size_type(position - m_Data);
        if (count == 0)
            return m_Data + index;
        T copy(value);
        if (m_Size + count > capacity() || !owns_data())
        {
            if (!Reallocate(m_Size + count > capacity() ? m_Size + count : capacity()))
                return m_Data + index;
        }
        OpenGap(index, count);
        std::uninitialized_fill(m_Data + index, m_Data + index + count, copy);
        m_Size += count;
        return m_Data + index;
    }
    // Appends a copy of [first, last) (capacity grows to exactly what is needed).
    template<class InputIt>
    void append(InputIt first, InputIt last) { insert(end(), first, last); }

    // Removes [first, last); elements behind it move down. Returns the element after the gap.
    iterator erase(const_iterator first, const_iterator last)
    {
        T* from = const_cast<T*>(first);
        T* to = const_cast<T*>(last);
        if (from == to)
            return from;
        T* newEnd = std::move(to, m_Data + m_Size, from);
        DestroyRange(newEnd, m_Data + m_Size);
        m_Size = size_type(newEnd - m_Data);
        return from;
    }
    iterator erase(const_iterator position) { return erase(position, position + 1); }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

    bool operator==(const dynamic_array& other) const
    {
        if (m_Size != other.m_Size)
            return false;
        for (size_type i = 0; i < m_Size; ++i)
            if (!(m_Data[i] == other.m_Data[i]))
                return false;
        return true;
    }

private:
    static constexpr std::size_t kAlignment = Align < 16 ? 16 : Align;
    static constexpr bool kPlain = std::is_trivially_copyable_v<T>;

    static void DestroyRange(T* first, T* last) noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            std::destroy(first, last);
    }

    // Doubles the capacity (from 1); always leaves owned storage.
    bool Grow()
    {
        const size_type current = capacity();
        size_type wanted = current == 0 ? 1 : current * 2;
        if (wanted <= m_Size)
            wanted = m_Size + 1;
        return Reallocate(wanted);
    }

    // Moves the elements into owned storage of exactly newCapacity elements (>= size).
    bool Reallocate(size_type newCapacity)
    {
        if (newCapacity < m_Size)
            newCapacity = m_Size;
        if (newCapacity > (~kNotOwnedBit) / sizeof(T))
            return false;
        if (newCapacity == 0)
        {
            clear_dealloc();
            return true;
        }
        const std::size_t bytes = newCapacity * sizeof(T);
        if constexpr (kPlain)
        {
            if (owns_data() && m_Data != nullptr)
            {
                void* grown = LabeledRealloc(m_Data, bytes, kAlignment, m_Label, 0, __FILE__, __LINE__);
                if (grown == nullptr)
                    return false;
                m_Data = static_cast<T*>(grown);
                m_Capacity = newCapacity;
                return true;
            }
        }
        T* fresh = static_cast<T*>(LabeledMalloc(bytes, kAlignment, m_Label, 0, __FILE__, __LINE__));
        if (fresh == nullptr)
            return false;
        if (m_Data != nullptr)
        {
            if constexpr (kPlain)
                std::memcpy(static_cast<void*>(fresh), m_Data, m_Size * sizeof(T));
            else if (owns_data())
            {
                std::uninitialized_move(m_Data, m_Data + m_Size, fresh);
                DestroyRange(m_Data, m_Data + m_Size);
            }
            else
                std::uninitialized_copy(m_Data, m_Data + m_Size, fresh); // borrowed: leave it intact
            if (owns_data())
                LabeledFree(m_Data, m_Label);
        }
        m_Data = fresh;
        m_Capacity = newCapacity;
        return true;
    }

    // Moves [index, size) up by count elements; the room must exist. Leaves [index, index+count)
    // as raw storage.
    void OpenGap(size_type index, size_type count)
    {
        if (index == m_Size)
            return;
        if constexpr (kPlain)
            std::memmove(static_cast<void*>(m_Data + index + count), m_Data + index, (m_Size - index) * sizeof(T));
        else
        {
            T* oldEnd = m_Data + m_Size;
            // Walk from the back: each element is moved into a slot that is already raw (past
            // the old end, or vacated one step earlier), then its own slot becomes raw.
            for (T* p = oldEnd; p != m_Data + index;)
            {
                --p;
                ::new (static_cast<void*>(p + count)) T(std::move(*p));
                std::destroy_at(p);
            }
        }
    }

    T* m_Data;
    MemLabelId m_Label;
    size_type m_Size;
    size_type m_Capacity; // top bit: the storage is not ours
};
