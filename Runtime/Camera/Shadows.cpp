/*
 * Turns device capabilities and the current quality level into shadow decisions, keeps the shared
 * keyword set in step with them, and divides the shadow range among cascades. Both public keyword
 * functions write the same seven switches in full, so the last call decides what later draws see,
 * whatever was set before. The split function works on its arguments alone; PrepareShadowCascades
 * calls it to fill the tables of the cull data.
 */
#include "Runtime/Camera/Shadows.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
    // Render-texture format 1 (depth).
    const int kDepthRenderTextureFormat = 1;
    const int kShadowShaderLevel = 20;

    // The device flags shadows read. Neither OpenGL ES device has a screen-space shadow collector
    // pass; the three rendering flags of the capability record are, in order, native shadow-map
    // filtering unusable, native shadow maps unusable for spot lights, and soft shadows disabled.
    bool HasShadowCollectorPass() { return GetGraphicsCaps().hasShadowCollectorPass; }
    bool NativeShadowMapsUnusableForSpot() { return GetGraphicsCaps().renderingFlag1; }
    bool SoftShadowsDisabled() { return GetGraphicsCaps().renderingFlag2; }

    void SetKeyword(int index, bool on)
    {
        if (on)
            gShaderKeywords.Enable(index);
        else
            gShaderKeywords.Disable(index);
    }
}

bool IsShadowCapable()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The conditions must hold together, so a device without render-to-cube-map is refused shadows
    // for spot and directional lights too.
    return caps.hasRenderToTexture && caps.shaderLevel >= kShadowShaderLevel &&
        caps.supportsRenderTextureFormat[kDepthRenderTextureFormat] && caps.hasRenderToCubemap && caps.npotRT != 0;
}

bool IsSoftShadowsEnabled()
{
    const QualitySetting& quality = GetCurrentQualitySetting();
    return !SoftShadowsDisabled() && quality.shadows >= 2 && quality.shadowDistance > 0.0f;
}

void SetNoShadowsKeywords()
{
    gShaderKeywords.Enable(kKeywordShadowsOff);
    gShaderKeywords.Disable(kKeywordShadowsDepth);
    gShaderKeywords.Disable(kKeywordShadowsScreen);
    gShaderKeywords.Disable(kKeywordShadowsCube);
    gShaderKeywords.Disable(kKeywordShadowsSoft);
    gShaderKeywords.Disable(kKeywordShadowsSplitSpheres);
    gShaderKeywords.Disable(kKeywordShadowsNative);
}

void SetShadowsKeywords(int kind, int shadowType, bool collecting, bool softAllowed)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Native starts off and comes back just where a branch below allows it, which leaves it off
    // for the colour cube map of a point light. Each branch turns on one of the screen, depth and
    // cube keywords and clears the other two.
    gShaderKeywords.Disable(kKeywordShadowsOff);
    gShaderKeywords.Disable(kKeywordShadowsNative);
    SetKeyword(kKeywordShadowsSoft, shadowType == kShadowSoft && softAllowed);
    SetKeyword(kKeywordShadowsSplitSpheres,
        shadowType != kShadowNone && kind == kShadowLightDirectional && GetCurrentQualitySetting().shadowProjection == 1);
    if (collecting)
    {
        gShaderKeywords.Enable(kKeywordShadowsScreen);
        gShaderKeywords.Disable(kKeywordShadowsDepth);
        gShaderKeywords.Disable(kKeywordShadowsCube);
        if (caps.hasNativeShadowMap && !HasShadowCollectorPass())
            gShaderKeywords.Enable(kKeywordShadowsNative);
    }
    else if (kind == kShadowLightPoint)
    {
        gShaderKeywords.Enable(kKeywordShadowsCube);
        gShaderKeywords.Disable(kKeywordShadowsDepth);
        gShaderKeywords.Disable(kKeywordShadowsScreen);
    }
    else
    {
        gShaderKeywords.Enable(kKeywordShadowsDepth);
        gShaderKeywords.Disable(kKeywordShadowsCube);
        gShaderKeywords.Disable(kKeywordShadowsScreen);
        // Follows the format choice in CalculateShadowMapDescription: with the flag set, a spot
        // light gets a plain depth map and so no native keyword.
        if (caps.hasNativeShadowMap && (kind != kShadowLightSpot || !NativeShadowMapsUnusableForSpot()))
            gShaderKeywords.Enable(kKeywordShadowsNative);
    }
}

void CalculateShadowCascadeSplits(float nearPlane, float farPlane, int count, float distances[5], float fractions[5])
{
    if (count < 1)
        return;
    // The arrays hold five edges, enough for four cascades.
    if (count > 4)
        count = 4;
    distances[0] = nearPlane;
    distances[count] = farPlane;
    fractions[0] = 0.0f;
    fractions[count] = 1.0f;
    if (count == 4)
    {
        // Each cascade is twice as long as the one before, 1 + 2 + 4 + 8 = 15 parts. From 0 to 150
        // the inner edges are 10, 30 and 70.
        fractions[1] = 1.0f / 15.0f;
        fractions[2] = 3.0f / 15.0f;
        fractions[3] = 7.0f / 15.0f;
    }
    else if (count == 2 || count == 3)
    {
        // Three cascades are not used; they get the two-cascade split followed by the far edge.
        fractions[1] = 1.0f / 3.0f;
        if (count == 3)
            fractions[2] = 2.0f / 3.0f;
    }
    // Both ends were stored directly above, so the loop fills just the inner edges and rounding
    // cannot shift near or far.
    for (int i = 1; i < count; ++i)
        distances[i] = nearPlane + (farPlane - nearPlane) * fractions[i];
}
