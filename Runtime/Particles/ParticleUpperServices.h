#pragma once
// What the particle systems, and the cameras' batcher above them, ask of the libraries above: of
// the particle system's renderer (class 199, on the same game object; the particle renderer
// library) the render mode (0 billboard, 1 stretched billboard, ...), the stretch scales of the
// stretched mode, the local bounds it culls with, the material slot a new renderer starts with and
// the group draw of batched particle renderers; of the renderers' scene (the cameras' library) the
// scene update of a legacy emitter's renderer. Each owner fills its fields from a registration in
// its own file, in the form Runtime/Utilities/UpperServices.h describes. They are asked for only
// when such a renderer exists, so a program without the renderers' code asks nothing; a field
// nobody filled is reported once by name.

#include "Runtime/Utilities/UpperServices.h"

class AABB;
class Component;
class VertexChannelBindings;
struct BatchedDrawEntry;

struct ParticleUpperServices
{
    int (*getRenderMode)(Component& renderer) = nullptr;
    void (*getStretchScales)(Component& renderer, float* velocityScale, float* lengthScale) = nullptr;
    void (*setLocalBounds)(Component& renderer, const AABB& bounds) = nullptr;
    void (*setMaterialToNone)(Component& renderer) = nullptr;
    void (*renderBatch)(const BatchedDrawEntry* entries, int count, const VertexChannelBindings& bindings) = nullptr;
    // Puts a renderer component on the pending scene-update list.
    void (*queueRendererSceneUpdate)(Component& renderer) = nullptr;
};

ParticleUpperServices& GetParticleUpperServices();

// A field of the table, or null after the report naming it.
#define PARTICLE_UPPER_SERVICE(FIELD) UpperService(GetParticleUpperServices().FIELD, "particle system", #FIELD)
