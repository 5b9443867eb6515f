#pragma once

// Helpers shared by the math tests: deterministic random values, bit-exact comparison and
// buffers with guard bytes around the region a kernel may write.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace MathTest
{
class Random
{
public:
    explicit Random(std::uint32_t seed = 12345) : m_Engine(seed) {}
    float Range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Engine); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_Engine); }
    void Fill(float* values, std::size_t count, float lo = -10.0f, float hi = 10.0f)
    {
        for (std::size_t i = 0; i < count; ++i)
            values[i] = Range(lo, hi);
    }

private:
    std::mt19937 m_Engine;
};

inline bool BitsEqual(const void* a, const void* b, std::size_t bytes)
{
    return bytes == 0 || std::memcmp(a, b, bytes) == 0;
}

// A byte buffer whose payload starts `offset` bytes after a 64-byte boundary, with guard bytes
// of a known value before and after the payload.
class GuardedBuffer
{
public:
    static constexpr std::uint8_t kGuard = 0xCD;
    static constexpr std::size_t kGuardBytes = 64;

    explicit GuardedBuffer(std::size_t payloadBytes, std::size_t offset = 0)
        : m_Storage(payloadBytes + 2 * kGuardBytes + offset + 64, kGuard), m_Payload(payloadBytes)
    {
        const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(m_Storage.data());
        const std::uintptr_t aligned = (base + 63) & ~std::uintptr_t(63);
        m_Begin = m_Storage.data() + (aligned - base) + kGuardBytes + offset;
    }

    std::uint8_t* data() { return m_Begin; }
    std::size_t size() const { return m_Payload; }

    // Bytes written outside the payload.
    std::size_t GuardDamage() const
    {
        std::size_t damage = 0;
        for (std::size_t i = 1; i <= kGuardBytes; ++i)
            damage += m_Begin[-std::ptrdiff_t(i)] != kGuard;
        for (std::size_t i = 0; i < kGuardBytes; ++i)
            damage += m_Begin[m_Payload + i] != kGuard;
        return damage;
    }

private:
    std::vector<std::uint8_t> m_Storage;
    std::size_t m_Payload;
    std::uint8_t* m_Begin;
};
} // namespace MathTest
