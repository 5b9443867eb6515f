/*
 * Packs what a draw depends on into a DrawBatchKey and compares two keys field by field, so that a
 * loop can test a draw against its predecessor.
 */
#include "Runtime/Camera/DrawBatchKey.h"

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/RenderLoopTypes.h"
#include "Runtime/Camera/BaseRenderer.h"

#include <cmath>

DrawBatchKey MakeDrawBatchKey(const RenderQueueEntry& entry, float invScale, float lodFade, int subShaderIndex,
    int passIndex)
{
    const VisibleRendererNode& node = *entry.node;
    const BaseRenderer& renderer = *node.renderer;
    DrawBatchKey key;
    key.rendererType = renderer.GetRendererType();
    key.transformType = node.transformInfo.transformType;
    key.invScale = invScale;
    key.lodFade = lodFade;
    key.material = entry.material;
    key.shader = entry.shader;
    key.subShaderIndex = subShaderIndex;
    key.passIndex = passIndex;
    key.lightmapIndex = entry.lightmapIndex;
    // A non-zero static batch index gets the neutral tiling, so renderers in a static batch don't
    // differ by their own offsets.
    key.lightmapST = renderer.GetStaticBatchIndex() == 0 ? renderer.GetLightmapTilingOffset() : Vector4f(1, 1, 0, 0);
    return key;
}

bool DrawBatchKeysEqual(const DrawBatchKey& a, const DrawBatchKey& b)
{
    // The tolerances don't chain: fades 0.50, 0.55 and 0.60 match pairwise in sequence, yet the
    // first and last differ by 0.10 and don't match.
    return a.rendererType == b.rendererType && a.transformType == b.transformType && a.material == b.material &&
        a.shader == b.shader && a.subShaderIndex == b.subShaderIndex && a.passIndex == b.passIndex &&
        std::fabs(a.invScale - b.invScale) < 1e-6f && std::fabs(a.lodFade - b.lodFade) < 0.0625f &&
        a.lightmapIndex == b.lightmapIndex && a.lightmapST.x == b.lightmapST.x && a.lightmapST.y == b.lightmapST.y &&
        a.lightmapST.z == b.lightmapST.z && a.lightmapST.w == b.lightmapST.w;
}
