#pragma once
// OffsetPtr: the link between records of a Posarin constant or runtime block.
//
// A link is a signed 32-bit byte distance from the link's own address to its target (0 = null),
// followed by one reserved word. The target is resolved on every use (own address + offset) and
// nothing is ever written back, so constants can be shared read-only by parallel evaluation jobs,
// kept in read-only pages, and copied with memcpy to any address: the links move with the block.
// The reserved word keeps the 8-byte footprint of the packed layouts (and of the blob writer's
// debug-pointer target); it is written 0 when a link is set and otherwise never touched. The
// alternative, caching the resolved address in that word, lost because every reader of a shared
// constant would then write to it.
//
// A link cannot express a distance beyond +/-2 GiB. Set() refuses such a target (and leaves the
// link unchanged), so that creators of linked records can free what they made and report failure
// instead of storing a truncated offset.
//
// Links are not copyable field by field: a copied link would point somewhere else. Whole blocks
// are moved with memcpy.

#include <cstddef>
#include <cstdint>

typedef std::uint8_t UInt8;
typedef std::int32_t SInt32;
typedef std::uint32_t UInt32;

template<class T>
class OffsetPtr
{
public:
    OffsetPtr() : m_Offset(0), m_Reserved(0) {}
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    bool IsNull() const { return m_Offset == 0; }
    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        // Integer arithmetic: the target may lie before the link, and the link itself may sit in
        // a read-only page.
        return reinterpret_cast<T*>(reinterpret_cast<std::intptr_t>(this) + m_Offset);
    }
    T* operator->() const { return Get(); }
    T& operator[](std::size_t index) const { return Get()[index]; }

    // Points the link at target (null clears it). False, with the link unchanged, when the
    // distance does not fit 32 bits or target is the link's own address.
    bool Set(const T* target)
    {
        if (target == nullptr)
        {
            Reset();
            return true;
        }
        const std::intptr_t distance = reinterpret_cast<std::intptr_t>(target) - reinterpret_cast<std::intptr_t>(this);
        if (distance == 0 || distance < INT32_MIN || distance > INT32_MAX)
            return false;
        m_Offset = static_cast<SInt32>(distance);
        m_Reserved = 0;
        return true;
    }
    void Reset()
    {
        m_Offset = 0;
        m_Reserved = 0;
    }

    SInt32 GetOffset() const { return m_Offset; }

private:
    SInt32 m_Offset;
    UInt32 m_Reserved;
};

static_assert(sizeof(OffsetPtr<int>) == 8, "links keep the 8-byte footprint of the packed layouts");
