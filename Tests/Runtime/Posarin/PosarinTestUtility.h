#pragma once
// Helpers shared by the Posarin tests: a constant block builder, allocators that record or fail,
// log capture and comparisons with tolerances.

#include "Runtime/Animation/PosarinAllocator.h"
#include "Runtime/Posarin/Xform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Common/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace posarin_test
{

using posarin::float4;
using posarin::xform;

// One aligned block that constants are laid out in, as an asset's constant would be: records are
// bump-allocated (zeroed, 16-byte aligned) and linked with OffsetPtr. Addresses stay put while the
// block is built; Size() is the byte size the constant checks are given.
class ConstantBlock
{
public:
    explicit ConstantBlock(std::size_t capacity = 1 << 20) : m_Capacity(capacity), m_Used(0)
    {
        m_Data = static_cast<UInt8*>(std::aligned_alloc(4096, capacity));
        std::memset(m_Data, 0, capacity);
    }
    ~ConstantBlock() { std::free(m_Data); }
    ConstantBlock(const ConstantBlock&) = delete;
    ConstantBlock& operator=(const ConstantBlock&) = delete;

    template<class T>
    T* New(std::size_t count = 1)
    {
        const std::size_t alignment = alignof(T) > 16 ? alignof(T) : 16;
        m_Used = (m_Used + alignment - 1) & ~(alignment - 1);
        const std::size_t bytes = sizeof(T) * (count ? count : 1);
        if (m_Used + bytes > m_Capacity)
        {
            ADD_FAILURE() << "constant block too small";
            std::abort();
        }
        T* result = reinterpret_cast<T*>(m_Data + m_Used);
        m_Used += bytes;
        for (std::size_t i = 0; i < (count ? count : 1); ++i)
            new (result + i) T;
        return result;
    }
    template<class T>
    T* Copy(const std::vector<T>& values)
    {
        T* result = New<T>(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            result[i] = values[i];
        return result;
    }
    template<class T>
    static void Link(OffsetPtr<T>& link, const T* target)
    {
        if (!link.Set(target))
            ADD_FAILURE() << "link out of range";
    }
    // A counted array: copies the values and links them.
    template<class T>
    void Array(UInt32& count, OffsetPtr<T>& link, const std::vector<T>& values)
    {
        count = static_cast<UInt32>(values.size());
        if (!values.empty())
            Link(link, Copy(values));
    }

    UInt8* Data() const { return m_Data; }
    std::size_t Size() const { return m_Used; }
    template<class T>
    std::size_t OffsetOf(const T* record) const
    {
        return static_cast<std::size_t>(reinterpret_cast<const UInt8*>(record) - m_Data);
    }

private:
    UInt8* m_Data;
    std::size_t m_Capacity;
    std::size_t m_Used;
};

// A copy of a block at another address (shift bytes into a fresh buffer), optionally made
// read-only, for the relocation and read-only-page cases.
class RelocatedBlock
{
public:
    RelocatedBlock(const ConstantBlock& source, std::size_t shift, bool readOnly)
        : m_Size(((source.Size() + shift + 4095) / 4096 + 1) * 4096), m_Shift(shift)
    {
        m_Pages = static_cast<UInt8*>(mmap(nullptr, m_Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        std::memcpy(m_Pages + shift, source.Data(), source.Size());
        if (readOnly)
            mprotect(m_Pages, m_Size, PROT_READ);
    }
    ~RelocatedBlock() { munmap(m_Pages, m_Size); }
    template<class T>
    const T* Translate(const ConstantBlock& source, const T* record) const
    {
        return reinterpret_cast<const T*>(m_Pages + m_Shift + source.OffsetOf(record));
    }
    const UInt8* Data() const { return m_Pages + m_Shift; }

private:
    UInt8* m_Pages;
    std::size_t m_Size;
    std::size_t m_Shift;
};

// Records every hook call and every allocation, checks that each allocation was announced by the
// hook just before it, and keeps the live blocks so a test can see that every block was freed.
// Blocks come from one in-place buffer (so links always reach); FailAfter makes the n-th and later
// allocations fail.
class RecordingAllocator : public posarin::memory::Allocator
{
public:
    struct Hook
    {
        std::size_t size, count, alignment;
        std::string typeName;
        const char* file;
        int line;
    };

    explicit RecordingAllocator(std::size_t capacity = 1 << 22)
        : m_Buffer(static_cast<UInt8*>(std::aligned_alloc(64, capacity))), m_InPlace(m_Buffer, capacity)
    {
    }
    ~RecordingAllocator() override { std::free(m_Buffer); }

    void Check(std::size_t size, std::size_t count, std::size_t alignment, const char* typeName, const char* file,
        int line) override
    {
        hooks.push_back(Hook{size, count, alignment, typeName ? typeName : "", file, line});
        m_Announced = true;
    }
    void* Allocate(std::size_t size, std::size_t alignment) override
    {
        EXPECT_TRUE(m_Announced) << "allocation without a hook call";
        EXPECT_EQ(hooks.empty() ? 0 : hooks.back().size, size);
        m_Announced = false;
        if (m_FailAfter >= 0 && allocations >= m_FailAfter)
        {
            ++allocations;
            return nullptr;
        }
        ++allocations;
        void* block = m_InPlace.Allocate(size, alignment);
        if (block)
            live.insert(block);
        return block;
    }
    void Deallocate(void* block) override
    {
        if (block == nullptr)
            return;
        EXPECT_EQ(live.erase(block), 1u) << "freed a block that is not live";
    }
    void FailAfter(int successfulAllocations) { m_FailAfter = successfulAllocations; }

    std::vector<Hook> hooks;
    std::set<void*> live;
    int allocations = 0;

private:
    UInt8* m_Buffer;
    posarin::memory::InPlaceAllocator m_InPlace;
    bool m_Announced = false;
    int m_FailAfter = -1;
};

// Hands out blocks alternately from two regions more than 4 GiB apart, so that a header and its
// array cannot be linked.
class FarApartAllocator : public posarin::memory::Allocator
{
public:
    static const std::size_t kRegion = std::size_t(1) << 20;
    static const std::size_t kGap = std::size_t(5) << 30;

    FarApartAllocator()
    {
        m_Reserved = mmap(nullptr, kGap + kRegion, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        UInt8* base = static_cast<UInt8*>(m_Reserved);
        mprotect(base, kRegion, PROT_READ | PROT_WRITE);
        mprotect(base + kGap, kRegion, PROT_READ | PROT_WRITE);
        m_Near = new posarin::memory::InPlaceAllocator(base, kRegion);
        m_Far = new posarin::memory::InPlaceAllocator(base + kGap, kRegion);
    }
    ~FarApartAllocator() override
    {
        delete m_Near;
        delete m_Far;
        munmap(m_Reserved, kGap + kRegion);
    }
    void* Allocate(std::size_t size, std::size_t alignment) override
    {
        ++allocations;
        void* block = (m_Next++ & 1) ? m_Far->Allocate(size, alignment) : m_Near->Allocate(size, alignment);
        if (block)
            live.insert(block);
        return block;
    }
    void Deallocate(void* block) override
    {
        if (block)
        {
            EXPECT_EQ(live.erase(block), 1u);
        }
    }
    std::set<void*> live;
    int allocations = 0;

private:
    void* m_Reserved;
    posarin::memory::InPlaceAllocator* m_Near;
    posarin::memory::InPlaceAllocator* m_Far;
    unsigned m_Next = 0;
};

inline float4 AxisAngle(float x, float y, float z, float degrees)
{
    return posarin::quatAxisAngle(posarin::normalize3(float4(x, y, z, 0)), degrees * 3.14159265358979f / 180.f);
}

inline ::testing::AssertionResult Near4(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w
                                                 << ") vs (" << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
    return ::testing::AssertionSuccess();
}

// Same rotation: q or -q.
inline ::testing::AssertionResult SameRotation(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    if (Near4(a, b, tolerance) || Near4(a, -b, tolerance))
        return ::testing::AssertionSuccess();
    return Near4(a, b, tolerance);
}

inline ::testing::AssertionResult NearXform(const xform& a, const xform& b, float tolerance = 1e-5f)
{
    ::testing::AssertionResult t = Near4(a.t, b.t, tolerance);
    if (!t)
        return t << " (translation)";
    ::testing::AssertionResult q = SameRotation(a.q, b.q, tolerance);
    if (!q)
        return q << " (rotation)";
    ::testing::AssertionResult s = Near4(a.s, b.s, tolerance);
    if (!s)
        return s << " (scale)";
    return ::testing::AssertionSuccess();
}

// Angle of a rotation in degrees.
inline float AngleDegrees(const float4& q)
{
    return 2.f * std::acos(posarin::clamp(std::fabs(q.w) / std::sqrt(posarin::dot4(q, q)), 0.f, 1.f)) * 180.f /
        3.14159265358979f;
}

} // namespace posarin_test
