#pragma once
// Draw-order sorting of a particle store: by camera-space depth (farthest first, camera space
// looking down -z), youngest first or oldest first. The store itself is reordered, whole particles
// at a time along the permutation's cycles, so whoever reads it afterwards sees the drawn order.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

class ParticleSystemParticles;
struct ParticleRenderData;

// The integer key a float sort value becomes: value x 40000, clamped to the SInt32 range first
// (depths and ages far beyond 50 000 units would otherwise overflow the conversion); NaN sorts as 0.
std::int32_t ParticleSortKey(float value);

// Sorts `particles` for `sortMode` (1 by distance, 2 youngest first, 3 oldest first; others leave
// it as it is). `toCamera` takes the store's positions to camera space; only its rotation part's
// third row is used. `renderData`, when given, is reordered along with the particles.
void SortParticles(ParticleSystemParticles& particles, int sortMode, const Matrix4x4f& toCamera, ParticleRenderData* renderData = nullptr);
