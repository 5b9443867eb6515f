#pragma once

// A spatial hash of collision results for the particle system's world collision: space is cut
// into cells (four times taller than wide), and for each cell and each of six main travel
// directions the cache keeps the last collision plane found there with two integers of the
// caller's. Keys are 64-bit hashes of the cell; two cells with the same key share an entry (the
// later one wins).

#include <cstdint>
#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector3.h"

// Standard allocator with a label chosen at run time.
template<class T>
class LabelAllocator
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    template<class U>
    struct rebind { typedef LabelAllocator<U> other; };

    explicit LabelAllocator(MemLabelId label = kMemDefault) noexcept : m_Label(label) {}
    template<class U>
    LabelAllocator(const LabelAllocator<U>& other) noexcept : m_Label(other.GetLabel()) {}

    T* allocate(size_t count)
    {
        void* p = LabeledMalloc(count * sizeof(T), alignof(T) > 16 ? (int)alignof(T) : 16, m_Label,
            kAllocateOptionNone, __FILE__, __LINE__);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { LabeledFree(p, m_Label); }
    size_t max_size() const noexcept { return size_t(-1) / sizeof(T); }
    template<class U, class... Args>
    void construct(U* p, Args&&... args) { ::new ((void*)p) U(std::forward<Args>(args)...); }
    template<class U>
    void destroy(U* p) { p->~U(); }
    pointer address(reference x) const { return &x; }
    const_pointer address(const_reference x) const { return &x; }

    MemLabelId GetLabel() const { return m_Label; }
    template<class U>
    bool operator==(const LabelAllocator<U>& other) const noexcept { return m_Label == other.GetLabel(); }
    template<class U>
    bool operator!=(const LabelAllocator<U>& other) const noexcept { return m_Label != other.GetLabel(); }

private:
    MemLabelId m_Label;
};

class CollisionCellCache
{
public:
    struct Entry
    {
        Plane plane;
        int32_t a;
        int32_t b;
    };

    explicit CollisionCellCache(MemLabelId label = kMemParticles);

    // Stores the entry under the key of (position, direction), replacing one with the same key.
    bool Insert(const Vector3f& position, const Vector3f& direction, const Plane& plane, int32_t a, int32_t b,
        float cellSize);
    // Copies the entry of that key; false (outputs untouched) when there is none.
    bool Lookup(const Vector3f& position, const Vector3f& direction, Plane& plane, int32_t& a, int32_t& b,
        float cellSize) const;

    size_t GetSize() const { return m_Map.size(); }
    void Clear() { m_Map.clear(); }

    // 0/1 for +x/-x when |x| dominates (ties go to x), 2/3 for y (ties with z go to y), else 4/5.
    static int DirectionIndex(const Vector3f& direction);
    // floor(x / s), floor(y / (4 s)), floor(z / s).
    static Vector3f CellOf(const Vector3f& position, float cellSize);
    static uint64_t Key(const Vector3f& position, const Vector3f& direction, float cellSize);
    static uint64_t HashCell(const Vector3f& cell);

private:
    struct KeyHash
    {
        size_t operator()(uint64_t key) const { return (size_t)key; }
    };
    typedef google::dense_hash_map<uint64_t, Entry, KeyHash, std::equal_to<uint64_t>,
        LabelAllocator<std::pair<const uint64_t, Entry> > > Map;
    Map m_Map;
};
