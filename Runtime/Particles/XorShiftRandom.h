#pragma once
// The particle subsystem's random generator: a four-word xorshift generator (period 2^128 - 1).
// Header-only so that the level loader, which computes the seed words of the global particle
// generators, seeds with the same recurrence without linking the particle library.
//
// A generator is a value: each owner (a module, a per-particle draw, one of the four global
// generators) keeps its own, so nothing here is shared between threads or locked.

#include <cstdint>

class XorShiftRandom
{
public:
    XorShiftRandom() { SetSeed(0); }
    explicit XorShiftRandom(std::uint32_t seed) { SetSeed(seed); }

    // Seed words of s: s, then w[i] = w[i - 1] * 1812433253 + 1 (modulo 2^32).
    static void ComputeSeedWords(std::uint32_t seed, std::uint32_t out[4])
    {
        out[0] = seed;
        for (int i = 1; i < 4; ++i)
            out[i] = out[i - 1] * 1812433253u + 1u;
    }

    void SetSeed(std::uint32_t seed)
    {
        std::uint32_t words[4];
        ComputeSeedWords(seed, words);
        SetState(words);
    }
    void SetState(const std::uint32_t words[4])
    {
        x = words[0];
        y = words[1];
        z = words[2];
        w = words[3];
    }
    void GetState(std::uint32_t words[4]) const
    {
        words[0] = x;
        words[1] = y;
        words[2] = z;
        words[3] = w;
    }

    std::uint32_t Get()
    {
        const std::uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // 23 random bits scaled into [0, 1] inclusive: the factor is 1/8388607 (bits 0x34000001), so
    // 0x7FFFFF gives exactly 1.
    static float BitsToFloat(std::uint32_t bits) { return float(bits & 0x7FFFFFu) * kFloatScale; }
    float GetFloat() { return BitsToFloat(Get()); }

    // One value of a fresh generator seeded with seed + offset: how modules derive a per-particle
    // random value from the particle's seed without a shared generator.
    static float GetFloatForSeed(std::uint32_t seed, std::uint32_t offset)
    {
        XorShiftRandom random(seed + offset);
        return random.GetFloat();
    }

    static constexpr float kFloatScale = 1.0f / 8388607.0f;

    std::uint32_t x, y, z, w;
};

// The process-wide seed counter shared by every system whose stored seed is 0: a request
// pre-increments it, so the first one gets 1. Main thread only.
std::uint32_t NextParticleSeed();
// For tests and a fresh process: the counter starts at 0 again.
void ResetParticleSeedCounter();

// The four global generators the level loader reseeds at every level load.
enum { kParticleGlobalGeneratorCount = 4 };
XorShiftRandom& GetParticleGlobalGenerator(int index);
