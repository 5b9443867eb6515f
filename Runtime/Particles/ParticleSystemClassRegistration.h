#pragma once
// Registration of the particle system class with its code.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(ParticleSystem, void, RegisterClass_ParticleSystem, ());
