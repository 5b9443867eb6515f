#pragma once
// The older particle emitters, updated once per frame.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(ParticleEmitter, void, ParticleEmitterUpdateAll, ());
