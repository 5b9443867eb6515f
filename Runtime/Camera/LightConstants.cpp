/*
 * Feeds lights to shaders and to the device's fixed-function slots. Lights too weak for their own
 * slot can be folded into 27 spherical-harmonic coefficients by AddLightToSH, which SetSHConstants
 * later packs into shader vectors. The forward base setup uploads those coefficients, up to four
 * vertex lights and the main light; the add setup uploads one further light. Shader values go
 * through built-in slots looked up once, while light keywords and the light texture are global
 * state that the next setup overwrites.
 */
#include "Runtime/Camera/LightConstants.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Camera/BuiltinValueSlots.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Built-in vector slots, found once by their shader names.
    struct LightVectorSlots
    {
        // These index the built-in vector table, except lightMatrix0, which indexes the matrix
        // table. A negative value means no such slot, and the writers below skip it.
        int shAr, shAg, shAb, shBr, shBg, shBb, shC;
        int lightColor0Forward;
        int lightPosX, lightPosY, lightPosZ, lightAtten;
        int lightColors[4];
        int worldSpaceLightPos0;
        int lightMatrix0;

        LightVectorSlots()
            : shAr(FindBuiltinVectorSlot("orvel_SHAr")), shAg(FindBuiltinVectorSlot("orvel_SHAg")),
              shAb(FindBuiltinVectorSlot("orvel_SHAb")), shBr(FindBuiltinVectorSlot("orvel_SHBr")),
              shBg(FindBuiltinVectorSlot("orvel_SHBg")), shBb(FindBuiltinVectorSlot("orvel_SHBb")),
              shC(FindBuiltinVectorSlot("orvel_SHC")), lightColor0Forward(FindBuiltinVectorSlot("_LightColor0")),
              lightPosX(FindBuiltinVectorSlot("orvel_4LightPosX0")), lightPosY(FindBuiltinVectorSlot("orvel_4LightPosY0")),
              lightPosZ(FindBuiltinVectorSlot("orvel_4LightPosZ0")), lightAtten(FindBuiltinVectorSlot("orvel_4LightAtten0")),
              lightColors{ FindBuiltinVectorSlot("orvel_LightColor0"), FindBuiltinVectorSlot("orvel_LightColor1"),
                  FindBuiltinVectorSlot("orvel_LightColor2"), FindBuiltinVectorSlot("orvel_LightColor3") },
              worldSpaceLightPos0(FindBuiltinVectorSlot("_WorldSpaceLightPos0")),
              lightMatrix0(FindBuiltinMatrixSlot("_LightMatrix0"))
        {
        }
    };

    const LightVectorSlots& Slots()
    {
        // Built on the first call, so the name lookups run once rather than for each draw.
        static const LightVectorSlots slots;
        return slots;
    }

    void SetVector(GfxDevice& device, int slot, float x, float y, float z, float w)
    {
        if (slot >= 0)
            device.GetBuiltinParamValues().SetVectorParam(slot, Vector4f(x, y, z, w));
    }
}

void SetSHConstants(const float sh[27], GfxDevice& device)
{
    // sqrt(pi) and the basis normalisations, in single precision.
    const float s = 1.7724539f;
    // These factors must match the basis order and signs in AddLightToSH, where coefficient k of
    // channel ch sits at sh[3 * k + ch].
    const float a = 1.7320508f / (3.0f * s);
    const float b = 2.236068f / (16.0f * s);
    const float e = 3.8729835f / (8.0f * s);
    const LightVectorSlots& slots = Slots();
    const int shA[3] = { slots.shAr, slots.shAg, slots.shAb };
    const int shB[3] = { slots.shBr, slots.shBg, slots.shBb };
    for (int ch = 0; ch < 3; ++ch)
    {
        const float l0 = sh[0 * 3 + ch], l1 = sh[1 * 3 + ch], l2 = sh[2 * 3 + ch], l3 = sh[3 * 3 + ch];
        const float l4 = sh[4 * 3 + ch], l5 = sh[5 * 3 + ch], l6 = sh[6 * 3 + ch], l7 = sh[7 * 3 + ch];
        // The vector holds the x, y, z and constant terms. Coefficients 1 and 3 were accumulated
        // with negated y and x, so the minus signs undo that. Coefficient 6 stands for z * z -
        // 1/3: its z * z part goes into shB as 3 * b * l6, and the -1/3 becomes the -b * l6 added
        // to the constant here.
        SetVector(device, shA[ch], -a * l3, -a * l1, a * l2, l0 / (2.0f * s) - b * l6);
        SetVector(device, shB[ch], e * l4, -e * l5, 3.0f * b * l6, -e * l7);
    }
    // The last coefficient, for x * x - y * y, has no room in the two vectors per channel, so its
    // three channels share this one.
    SetVector(device, slots.shC, e * 0.5f * sh[8 * 3 + 0], e * 0.5f * sh[8 * 3 + 1], e * 0.5f * sh[8 * 3 + 2], 1.0f);
}

namespace
{
    // The direction towards a directional light: its transform's -z in world space.
    Vector3f TowardsLight(const Light& light)
    {
        return light.GetLightToWorldMatrix().GetAxisZ() * -1.0f;
    }

    void SetLightMatrix(GfxDevice& device, const Light& light)
    {
        const int slot = Slots().lightMatrix0;
        if (slot < 0)
            return;
        Matrix4x4f m;
        // ComputeLightTextureMatrix leaves its output alone for an unknown projection, so identity
        // is what gets uploaded then.
        m.SetIdentity();
        light.ComputeLightTextureMatrix(light.worldToLight, m);
        device.GetBuiltinParamValues().GetMatrixParam(slot) = m;
    }
}

ColorRGBAf LightColorInActiveSpace(const ColorRGBAf& color)
{
    // Only colour space 1 converts, and alpha passes through as it is.
    if (GetActiveColorSpace() != 1)
        return color;
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

void AddLightToSH(const VisibleRendererNode& node, const Light& light, float sh[27], float weight)
{
    // Takes the plain colour and applies intensity separately through `scale`, instead of using
    // finalColor.
    const ColorRGBAf converted = LightColorInActiveSpace(light.color);
    Vector3f d(0, 0, 0);
    float scale;
    if (light.type == kLightDirectional)
    {
        d = TowardsLight(light);
        scale = light.intensity;
    }
    else
    {
        const Vector3f center = node.transformInfo.worldAABB.GetCenter();
        const Vector3f v = light.worldPosition - center;
        const float length = std::sqrt(Dot(v, v));
        // A light at the box's centre has no direction. Leaving d at zero avoids a division by
        // zero and removes the linear terms, while the constant one stays.
        if (length > 1e-5f)
            d = v / length;
        // s2 is the squared half diagonal of the renderer's box at world scale, used as its size
        // below.
        const Vector3f extent = node.transformInfo.localAABB.GetExtent() / node.transformInfo.invScale;
        const float s2 = Dot(extent, extent);
        const float r2 = light.range * light.range;
        float i = light.intensity;
        // A light smaller than the object can reach only part of it, so it is dimmed by the ratio
        // of the squares: range 2 against s2 = 16 leaves a quarter.
        if (r2 < s2)
            i *= r2 / s2;
        // The distance never counts as less than the object's own radius, which keeps a light
        // inside or close to it from growing too bright. With range 10, a squared distance of 1
        // and s2 = 4, q is 4 and the attenuation 1 / (1 + 4 * 0.25) = 0.5.
        const float q = std::max(Dot(v, v), s2);
        scale = i * light.GetAttenuationAtSquaredDistance(q);
    }
    const float c = 2.0f * weight * 2.956793f * scale;
    const float basis[9] = { 0.2820948f, -0.48860252f * d.y, 0.48860252f * d.z, -0.48860252f * d.x,
        1.0925485f * d.x * d.y, -1.0925485f * d.y * d.z, 0.9461747f * (d.z * d.z - 1.0f / 3.0f),
        -1.0925485f * d.x * d.z, 0.54627424f * (d.x * d.x - d.y * d.y) };
    // Adds to what is there, so the caller must start from initialised coefficients and can then
    // call this once per light.
    for (int k = 0; k < 9; ++k)
    {
        sh[3 * k + 0] += converted.r * c * basis[k];
        sh[3 * k + 1] += converted.g * c * basis[k];
        sh[3 * k + 2] += converted.b * c * basis[k];
    }
}

void SetupForwardBaseLights(const ObjectLightBlock& block, GfxDevice& device)
{
    SetSHConstants(block.sh, device);
    const LightVectorSlots& slots = Slots();

    const int count = std::min<int>(block.vertexLightCount, 4);
    if (count == 0)
        gShaderKeywords.Disable(kKeywordVertexLightOn);
    else
    {
        // The block's list holds the pixel lights first, and the vertex lights follow them.
        Light* const* lights = block.GetLights() + block.pixelLightCount;
        // Unused entries stay at the origin with attenuation 1 and get a black colour below, so
        // they add no light.
        float px[4] = { 0, 0, 0, 0 }, py[4] = { 0, 0, 0, 0 }, pz[4] = { 0, 0, 0, 0 }, atten[4] = { 1, 1, 1, 1 };
        for (int i = 0; i < 4; ++i)
        {
            Vector4f colour(0, 0, 0, 0);
            if (i < count)
            {
                const Light& light = *lights[i];
                float scale = 2.0f * light.intensity;
                // The first vertex light takes the share that pixelFade leaves: intensity 1 and
                // pixelFade 0.25 give 2 * 0.75 = 1.5. Otherwise the last one is scaled by
                // vertexFade. A light that is both first and last gets just the first rule while
                // pixelFade isn't 1.
                if (i == 0 && block.pixelFade != 1.0f)
                    scale *= 1.0f - block.pixelFade;
                else if (i == count - 1)
                    scale *= block.vertexFade;
                const ColorRGBAf c = LightColorInActiveSpace(light.color);
                colour = Vector4f(c.r * scale, c.g * scale, c.b * scale, c.a * scale);
                px[i] = light.worldPosition.x;
                py[i] = light.worldPosition.y;
                pz[i] = light.worldPosition.z;
                atten[i] = Light::GetQuadraticAttenuation(light.range);
            }
            SetVector(device, slots.lightColors[i], colour.x, colour.y, colour.z, colour.w);
        }
        SetVector(device, slots.lightPosX, px[0], px[1], px[2], px[3]);
        SetVector(device, slots.lightPosY, py[0], py[1], py[2], py[3]);
        SetVector(device, slots.lightPosZ, pz[0], pz[1], pz[2], pz[3]);
        SetVector(device, slots.lightAtten, atten[0], atten[1], atten[2], atten[3]);
        gShaderKeywords.Enable(kKeywordVertexLightOn);
    }

    if (block.mainLight == nullptr)
    {
        // Black stands for "no main light". The position, matrix and keywords keep their earlier
        // values.
        SetVector(device, slots.lightColor0Forward, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const Light& main = *block.mainLight;
    const Vector3f towards = TowardsLight(main);
    SetVector(device, slots.worldSpaceLightPos0, towards.x, towards.y, towards.z, 0.0f);
    SetLightMatrix(device, main);
    main.SetLightKeyword();
    main.SetLightColorAndTexture(1.0f, device);
}

void SetupForwardAddLight(const Light& light, float fade, GfxDevice& device)
{
    // The w of the position tells the shader what it holds: 0 for a direction towards the light, 1
    // for a world position.
    const LightVectorSlots& slots = Slots();
    if (light.type == kLightDirectional)
    {
        const Vector3f towards = TowardsLight(light);
        SetVector(device, slots.worldSpaceLightPos0, towards.x, towards.y, towards.z, 0.0f);
    }
    else
        SetVector(device, slots.worldSpaceLightPos0, light.worldPosition.x, light.worldPosition.y,
            light.worldPosition.z, 1.0f);
    SetLightMatrix(device, light);
    light.SetLightKeyword();
    light.SetLightColorAndTexture(fade, device);
}

void SetupVertexLights(int count, Light* const* lights, GfxDevice& device)
{
    // Lights beyond the device's limit are dropped, so the caller should put the important ones
    // first: 10 lights on a device with 8 slots use the first 8. A negative count acts as zero.
    const int m = std::max(0, std::min(count, int(GetGraphicsCaps().maxLights)));
    for (int i = 0; i < m; ++i)
        lights[i]->SetAsFixedFunctionLight(i, device);
    // Switches off the remaining slots, which would otherwise keep lights from an earlier draw.
    device.DisableLightsFrom(m);
}
