#pragma once
// Particle systems: the frame's job pipeline (begun after the late scripts, ended after the
// older emitters) and the generator seed.

#include <cstdint>

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(ParticleSystem, void, ParticleSystemBeginUpdateAll, ());
ORVEL_ENTRY_POINT(ParticleSystem, void, ParticleSystemEndUpdateAll, ());
ORVEL_ENTRY_POINT(ParticleSystem, void, SeedParticleRandomGenerator, (int generator, const std::uint32_t state[4]));
