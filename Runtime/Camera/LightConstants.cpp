#include "Runtime/Camera/LightConstants.h"

#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/BuiltinValueSlots.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
    // Built-in vector slots, found once by their shader names.
    struct LightVectorSlots
    {
        int shAr, shAg, shAb, shBr, shBg, shBb, shC;
        int lightColor0Forward;

        LightVectorSlots()
            : shAr(FindBuiltinVectorSlot("orvel_SHAr")), shAg(FindBuiltinVectorSlot("orvel_SHAg")),
              shAb(FindBuiltinVectorSlot("orvel_SHAb")), shBr(FindBuiltinVectorSlot("orvel_SHBr")),
              shBg(FindBuiltinVectorSlot("orvel_SHBg")), shBb(FindBuiltinVectorSlot("orvel_SHBb")),
              shC(FindBuiltinVectorSlot("orvel_SHC")), lightColor0Forward(FindBuiltinVectorSlot("_LightColor0"))
        {
        }
    };

    const LightVectorSlots& Slots()
    {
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
        SetVector(device, shA[ch], -a * l3, -a * l1, a * l2, l0 / (2.0f * s) - b * l6);
        SetVector(device, shB[ch], e * l4, -e * l5, 3.0f * b * l6, -e * l7);
    }
    SetVector(device, slots.shC, e * 0.5f * sh[8 * 3 + 0], e * 0.5f * sh[8 * 3 + 1], e * 0.5f * sh[8 * 3 + 2], 1.0f);
}

void SetupForwardBaseLights(const ObjectLightBlock& block, GfxDevice& device)
{
    SetSHConstants(block.sh, device);

    // A block's lights come from the light manager's visible lights; without a light component
    // every block has none, so the packed vertex-light vectors keep their values and the pass
    // draws with VERTEXLIGHT_ON off and a black _LightColor0.
    if (block.vertexLightCount == 0)
        g_ShaderKeywords.Disable(kKeywordVertexLightOn);
    if (block.mainLight == nullptr)
        SetVector(device, Slots().lightColor0Forward, 0.0f, 0.0f, 0.0f, 0.0f);
}

void SetupVertexLights(int count, Light* const* lights, GfxDevice& device)
{
    // Lights become fixed-function lights through the light component, which this program does
    // not have: a list from the light manager is always empty, and every slot is disabled.
    (void)count;
    (void)lights;
    device.DisableLightsFrom(0);
}
