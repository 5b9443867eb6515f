#pragma once
// Drawing the particles of a system and its renderer-less descendants: gathering them into one
// world-space store when there are descendants, sorting when the renderer asks, the render-data
// pass, then quads in dynamic-buffer chunks of at most 5333 particles or, in mesh mode, copies of
// the renderer's meshes. The draw-call batcher hands several particle renderers at once to
// RenderParticleBatch, which puts up to 5333 of their quads in one shared chunk.
//
// Main thread only; every entry waits for the particle jobs first.

#include <cstddef>

class ParticleSystem;
class ParticleSystemParticles;
class ParticleSystemRenderer;
class VertexChannelBindings;
struct BatchedDrawEntry;
struct ParticleRenderData;
struct ParticleVertex;

// Draws `count` particles of `system`'s tree (CountRenderedParticles). With `batchChunk` (quad
// modes) the quads are written there and nothing is drawn here. Returns the quads written or
// drawn (mesh particles count none).
std::size_t RenderParticleSystem(ParticleSystem& system, ParticleSystemRenderer& renderer, const VertexChannelBindings& bindings,
    ParticleVertex* batchChunk, int count);

// Appends the particles of `system` (unless it has its own renderer and is not `top`) and of its
// renderer-less descendants to `destination` from slot `offset` on, in world space, with their
// render data. Returns the new fill count. `destination` is sized for the whole tree.
std::size_t GatherRenderedParticles(ParticleSystemParticles& destination, ParticleRenderData& renderData, std::size_t offset,
    ParticleSystem& system, bool top, bool meshMode);

// The batcher's draw of `count` consecutive particle-renderer entries.
void RenderParticleBatch(const BatchedDrawEntry* entries, int count, const VertexChannelBindings& bindings);
