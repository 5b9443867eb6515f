#pragma once
// What the forward and vertex-lit loops both compare to tell whether a draw may join the batch of
// the draw before it: the renderer kind and transform, the material, shader, sub-shader and pass,
// the scale and LOD fade, and the lightmap. Each loop adds its own lighting to the comparison.

#include "Runtime/Math/Vector4.h"

class BaseRenderer;
class Material;
class Shader;
struct RenderQueueEntry;
struct VisibleRendererNode;

struct DrawBatchKey
{
    int rendererType;
    int transformType;
    float invScale;
    float lodFade;
    const Material* material;
    const Shader* shader;
    int subShaderIndex;
    int passIndex;
    int lightmapIndex;
    Vector4f lightmapST; // (1, 1, 0, 0) for a statically batched renderer
};

// The key of one pass of a queue entry drawn with the given scale, fade and sub-shader.
DrawBatchKey MakeDrawBatchKey(const RenderQueueEntry& entry, float invScale, float lodFade, int subShaderIndex,
    int passIndex);

// Same batch: equal keys, scales within 1e-6 and fades within 1/16 of each other.
bool DrawBatchKeysEqual(const DrawBatchKey& a, const DrawBatchKey& b);
