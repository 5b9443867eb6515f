#pragma once
// The physics manager, as callers below the physics library reach it.

#include <cstdint>

#include "Runtime/Utilities/EntryPoint.h"

// Seeds the physics random generator with the level's generator seed words.
ORVEL_ENTRY_POINT(PhysicsManager, void, SeedPhysicsRandomGenerator, (const std::uint32_t state[4]));
