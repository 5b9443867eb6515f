#pragma once
// Registration of the particle system and particle renderer classes with their code.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(ParticleSystem, void, RegisterClass_ParticleSystem, ());
ORVEL_ENTRY_POINT(ParticleSystemRenderer, void, RegisterClass_ParticleSystemRenderer, ());
