#pragma once
// Mesh particles: each particle drawn as a copy of one of the renderer's cached meshes, placed at
// its position, turned about its axis of rotation by its rotation and scaled by its render size,
// written into indexed dynamic-buffer chunks of at most 65536 vertices and drawn in the drawn
// store's space.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

class GfxDevice;
class ParticleSystemParticles;
class ParticleSystemRenderer;
class VertexChannelBindings;
struct ParticleRenderData;

enum
{
    kParticleMeshChunkVertices = 65536,
    kParticleMeshChunkIndices = 32000
};

// The mesh a particle of this seed takes among `meshCount` meshes.
int ChooseParticleMesh(std::uint32_t randomSeed, int meshCount);
// The per-byte product of a particle colour and a mesh vertex colour.
std::uint32_t MultiplyParticleMeshColor(std::uint32_t particle, std::uint32_t mesh);

// Draws particles [0, count) of `ps`; `model` is the world matrix of the drawn store's space.
void RenderParticleMeshes(GfxDevice& device, const ParticleSystemRenderer& renderer, const ParticleSystemParticles& ps,
    const ParticleRenderData& renderData, std::size_t count, const Matrix4x4f& viewMatrix, const Matrix4x4f& model,
    const VertexChannelBindings& bindings);
