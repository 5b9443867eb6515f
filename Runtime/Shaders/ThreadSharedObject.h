#pragma once
// Base of the objects that several passes, materials and threads hold at once (programs and
// property sheets): an atomic reference count that starts at 1. Release destroys the object when
// the last reference goes.

#include <atomic>
#include <cstdint>

namespace Tintcraft
{
class ThreadSharedObject
{
public:
    ThreadSharedObject() : m_RefCount(1) {}
    virtual ~ThreadSharedObject() {}
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
            delete this;
    }
    std::int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_seq_cst); }

private:
    std::atomic<std::int32_t> m_RefCount;
};
} // namespace Tintcraft
