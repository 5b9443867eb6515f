#pragma once

// The scripts' random generator (OrvelEngine.Random): one xorshift128 state for the whole
// process, shared by every call, seeded at static initialisation from the engine's wall clock
// (whole seconds). Main thread only, unguarded: scripts are its only callers.

#include <cstdint>

struct ScriptRandomState
{
    std::uint32_t x, y, z, w;
};

ScriptRandomState GetScriptRandomState();
// x = seed, then each word is the previous one times 1812433253 plus 1 (modulo 2^32).
void SeedScriptRandom(std::uint32_t seed);
// The start-up seeding again: the wall clock's seconds (a scripted clock in tests and replays).
void SeedScriptRandomFromWallClock();
