#include "Runtime/Particles/XorShiftRandom.h"

#include "Runtime/Particles/ParticleSystem.h"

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
    if (index < 0 || index >= kParticleGlobalGeneratorCount)
        index = 0;
    return gGlobalGenerators[index];
}

extern "C" void SeedParticleRandomGenerator(int generator, const std::uint32_t state[4])
{
    if (generator < 0 || generator >= kParticleGlobalGeneratorCount || state == nullptr)
        return;
    gGlobalGenerators[generator].SetState(state);
}
