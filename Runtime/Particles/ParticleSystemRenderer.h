#pragma once
// What the particle system asks of its renderer (class 199, on the same game object): the
// render mode (0 billboard, 1 stretched billboard, ...), the stretch scales of the stretched mode,
// the local bounds it culls with, and the material slot a new renderer starts with. Until the
// renderer's code is part of the program these are unbound and a system reads as billboard.

class AABB;
class Component;
class VertexChannelBindings;
struct BatchedDrawEntry;

int ParticleSystemRendererGetRenderMode(Component & renderer);
void ParticleSystemRendererGetStretchScales(Component & renderer, float* velocityScale, float* lengthScale);
void ParticleSystemRendererSetLocalBounds(Component & renderer, const AABB& bounds);
void ParticleSystemRendererSetMaterialToNone(Component & renderer);
void ParticleSystemRendererRenderBatch(const BatchedDrawEntry* entries, int count,
    const VertexChannelBindings& bindings);
