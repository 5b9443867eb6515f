#pragma once

// Atomic operations on plain 32-bit integers and pointers, each a full (sequentially consistent)
// memory barrier. They work on ordinary variables, so records laid out as plain data can hold
// their counters directly (reference counts, lock counters, job indices).

#include <cstdint>

// Adds value to *p and returns the new value.
inline int32_t AtomicAdd(volatile int32_t* p, int32_t value)
{
    return __atomic_add_fetch(p, value, __ATOMIC_SEQ_CST);
}

inline int32_t AtomicIncrement(volatile int32_t* p) { return AtomicAdd(p, 1); }
inline int32_t AtomicDecrement(volatile int32_t* p) { return AtomicAdd(p, -1); }

// Stores value into *p and returns the previous value.
inline int32_t AtomicExchange(volatile int32_t* p, int32_t value)
{
    return __atomic_exchange_n(p, value, __ATOMIC_SEQ_CST);
}

// Stores newValue into *p when *p equals expected; true when the store happened.
inline bool AtomicCompareExchange(volatile int32_t* p, int32_t newValue, int32_t expected)
{
    return __atomic_compare_exchange_n(p, &expected, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

template<class T>
inline bool AtomicCompareExchangePointer(T* volatile* p, T* newValue, T* expected)
{
    return __atomic_compare_exchange_n(p, &expected, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

inline int32_t AtomicLoad(const volatile int32_t* p) { return __atomic_load_n(p, __ATOMIC_SEQ_CST); }
inline void AtomicStore(volatile int32_t* p, int32_t value) { __atomic_store_n(p, value, __ATOMIC_SEQ_CST); }

// A full memory barrier: no load or store moves across it, in the compiler or the processor.
inline void FullMemoryBarrier()
{
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
}
