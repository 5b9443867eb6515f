/*
 * Holds the particle code's process-wide random state: a counter that hands out seeds and four
 * global generators. The level loader reaches the generators through callbacks registered during
 * static initialisation; each is bound to one index and forwards its state words to
 * SeedParticleRandomGenerator. GetParticleGlobalGenerator returns a reference, so a draw through
 * it advances the sequence for later callers.
 */
#include "Runtime/Particles/XorShiftRandom.h"

#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"

static_assert(XorShiftRandom::kFloatScale * 8388607.0f == 1.0f, "0x7FFFFF maps to exactly 1");

namespace
{
    std::uint32_t gSeedCounter = 0;
    // Seeded 2, 3, 4 and 5 at start-up, as the level loader seeds them again at every load.
    XorShiftRandom gGlobalGenerators[kParticleGlobalGeneratorCount] = {XorShiftRandom(2), XorShiftRandom(3), XorShiftRandom(4), XorShiftRandom(5)};
}

std::uint32_t NextParticleSeed() { return ++gSeedCounter; }
void ResetParticleSeedCounter() { gSeedCounter = 0; }

XorShiftRandom& GetParticleGlobalGenerator(int index)
{
    // An index out of range falls back to generator 0, so index 4 returns the same object as index
    // 0.
    if (index < 0 || index >= kParticleGlobalGeneratorCount)
        index = 0;
    return gGlobalGenerators[index];
}

void SeedParticleRandomGenerator(int generator, const std::uint32_t state[4])
{
    // Unlike in the getter, a bad index is dropped here, so it cannot overwrite generator 0.
    if (generator < 0 || generator >= kParticleGlobalGeneratorCount || state == nullptr)
        return;
    gGlobalGenerators[generator].SetState(state);
}

namespace
{
    // A replacing level change seeds the particle code's four generators anew, after the physics one.
    const bool gLevelRandomGeneratorsRegistered =
        RegisterLevelRandomGenerator(kLevelRandomParticles0, [](const std::uint32_t state[4]) { SeedParticleRandomGenerator(0, state); }) &&
        RegisterLevelRandomGenerator(kLevelRandomParticles1, [](const std::uint32_t state[4]) { SeedParticleRandomGenerator(1, state); }) &&
        RegisterLevelRandomGenerator(kLevelRandomParticles2, [](const std::uint32_t state[4]) { SeedParticleRandomGenerator(2, state); }) &&
        RegisterLevelRandomGenerator(kLevelRandomParticles3, [](const std::uint32_t state[4]) { SeedParticleRandomGenerator(3, state); });
}
