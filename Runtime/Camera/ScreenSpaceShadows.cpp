/*
 * Smooths a collected screen-space shadow texture with an eight-tap blur, drawn as one full-screen
 * quad. BlurScreenSpaceShadows picks a material through BlurMaterial, publishes the depth
 * tolerance as a global shader value, sets the scaled disc offsets on the material and draws into
 * a texture from the temporary pool. The early exits return the collected texture without
 * releasing it, so the caller owns whatever comes back.
 */
#include "Runtime/Camera/ScreenSpaceShadows.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>

// NAME and ROTATE must be string literals, as they are joined to their neighbours, and ROTATE has
// to assign turn before the taps use it. A tap counts when its alpha differs from the centre's by
// at most params.y * 25 + params.x. The centre starts the weight at 1, so the division is never by
// zero. Red alone is filtered; the other channels are the centre's.
#define SHADER_BODY(NAME, ROTATE) \
    "Shader \"" NAME "\" {\n" \
    "Properties { _MainTex (\"Collected\", 2D) = \"white\" {} }\n" \
    "SubShader { Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off }\n" \
    "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" \
    "varying highp vec2 uv;\n" \
    "#ifdef VERTEX\n" \
    "attribute vec4 _glesVertex; attribute vec4 _glesMultiTexCoord0; uniform mat4 glstate_matrix_mvp;\n" \
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n" \
    "#endif\n" \
    "#ifdef FRAGMENT\n" \
    "uniform sampler2D _MainTex; uniform highp vec4 orvel_ShadowBlurParams;\n" \
    "uniform highp vec4 _BlurOffsets0; uniform highp vec4 _BlurOffsets1; uniform highp vec4 _BlurOffsets2;\n" \
    "uniform highp vec4 _BlurOffsets3; uniform highp vec4 _BlurOffsets4; uniform highp vec4 _BlurOffsets5;\n" \
    "uniform highp vec4 _BlurOffsets6; uniform highp vec4 _BlurOffsets7;\n" \
    "highp vec4 centre; highp float sum; highp float weight; highp mat2 turn;\n" \
    "void tap(highp vec2 offset) {\n" \
    "  highp vec4 t = texture2D(_MainTex, uv + turn * offset);\n" \
    "  highp float w = step(abs(t.a - centre.a), orvel_ShadowBlurParams.y * 25.0 + orvel_ShadowBlurParams.x);\n" \
    "  sum += t.r * w; weight += w; }\n" \
    "void main() {\n" \
    "  centre = texture2D(_MainTex, uv); sum = centre.r; weight = 1.0;\n" \
    ROTATE \
    "  tap(_BlurOffsets0.xy); tap(_BlurOffsets1.xy); tap(_BlurOffsets2.xy); tap(_BlurOffsets3.xy);\n" \
    "  tap(_BlurOffsets4.xy); tap(_BlurOffsets5.xy); tap(_BlurOffsets6.xy); tap(_BlurOffsets7.xy);\n" \
    "  gl_FragColor = vec4(sum / weight, centre.g, centre.b, centre.a); }\n" \
    "#endif\n" \
    "\" } }\n" \
    "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } }\n" \
    "Fallback Off }\n"

// The plain blur samples the disc as it is; the rotated one turns it by a per-pixel angle, which
// trades the pattern's banding for noise and so needs a smaller radius.
extern const char kShadowScreenBlurShader[] = SHADER_BODY("Hidden/Shadow-ScreenBlur", "  turn = mat2(1.0, 0.0, 0.0, 1.0);\n");
// fract gives 0 up to but not including 1, so the angle covers a full turn. It depends on the
// pixel position alone, which keeps the noise fixed on the screen between frames.
extern const char kShadowScreenBlurRotatedShader[] = SHADER_BODY("Hidden/Shadow-ScreenBlurRotated",
    "  highp float a = 6.2831853 * fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);\n"
    "  turn = mat2(cos(a), sin(a), -sin(a), cos(a));\n");
#undef SHADER_BODY

namespace
{
    // In units of the blur radius, with lengths from about 0.56 to 1.24. The count must match the
    // shaders' _BlurOffsets0 to _BlurOffsets7.
    const float kDiscOffsets[8][2] = {
        { -0.957152f, -0.387798f }, { -0.799006f, 0.953368f }, { 0.940856f, 0.726248f }, { 0.599230f, -0.881100f },
        { -0.288248f, -0.855525f }, { 0.038728f, 0.890072f }, { 0.954100f, -0.130284f }, { -0.455428f, 0.317178f },
    };

    // The blur materials by instance ID: a material destroyed with the scene is made again.
    std::int32_t gBlurMaterial = 0;
    std::int32_t gRotatedBlurMaterial = 0;

    // Reads id to find the living material and writes it when a new one is made. A failure leaves
    // id at 0 and returns null.
    Material* BlurMaterial(std::int32_t& id, const char* shaderName)
    {
        if (Material* material = DynamicCastByClassID<Material>(Object::IDToPointer(id)))
            return material;
        id = 0;
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->LookupShader(shaderName) : nullptr;
        if (shader == nullptr)
            return nullptr;
        Material* material = Material::CreateForShader(shader, 13);
        id = material != nullptr ? material->GetInstanceID() : 0;
        return material;
    }
}

float GetScreenShadowBlurScale(float windowWidth, float windowHeight)
{
    // The factors are 1/640 and 1/480: 800 x 600 gives 1.25 * 1.25 = 1.5625, while 1920 x 1080
    // gives 6.75, which is cut to 2.
    const float area = (windowWidth * 0.0015625f) * (windowHeight * 0.0020833334f);
    return area < 1.0f ? 1.0f : std::min(area, 2.0f);
}

RenderTexture* BlurScreenSpaceShadows(RenderTexture* collected, float cameraFar, float softness, float softnessFade)
{
    GfxDevice* device = GetGfxDevice();
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (collected == nullptr || device == nullptr || pool == nullptr)
        return collected;

    Material* rotated = BlurMaterial(gRotatedBlurMaterial, "Hidden/Shadow-ScreenBlurRotated");
    Material* plain = BlurMaterial(gBlurMaterial, "Hidden/Shadow-ScreenBlur");
    Material* material = nullptr;
    float radius = softness;
    if (rotated != nullptr && rotated->GetShader() != nullptr && rotated->GetShader()->IsSupported())
    {
        material = rotated;
        radius = 0.8f * softness;
    }
    else
    {
        material = plain;
    }
    if (material == nullptr)
        return collected;

    // Interned at every call: the shader runtime's name table may have been rebuilt since the last.
    const std::int32_t paramsName = FastPropertyName::Intern("orvel_ShadowBlurParams");
    const FastPropertyName mainTexName(FastPropertyName::Intern("_MainTex"));
    FastPropertyName offsetNames[8];
    for (int i = 0; i < 8; ++i)
    {
        char name[] = "_BlurOffsets0";
        // Index 12 is the digit at the end of the name, so this works for at most ten names.
        name[12] = char('0' + i);
        offsetNames[i] = FastPropertyName(FastPropertyName::Intern(name));
    }

    // Dividing by cameraFar, which must not be 0, brings the tolerance to the scale of the depth
    // in alpha. A far distance of 100 and a fade of 0.01 give 0.002 and 0.0004, so the shader
    // tolerates 0.0004 * 25 + 0.002 = 0.012.
    if (Tintcraft::PropertySheet* globals = Tintcraft::GetGlobalProperties())
        globals->SetVectorComponents(paramsName, 0.2f / cameraFar, 4.0f * softnessFade / cameraFar, 0.0f, 0.0f);
    collected->SetFilterMode(0);

    RenderTexture* blurred = pool->Acquire(-1, -1, 0, kRTFormatARGB32);
    if (blurred == nullptr)
        return collected;
    RenderTexture::SetActiveTexture(blurred);
    const std::int32_t savedAuxMode = device->GetAuxRenderMode();
    device->SetAuxRenderMode(0);

    const CameraRegistry* registry = GetCameraRegistryPtr();
    const Rectf window = registry != nullptr ? registry->GetWindowRect() : Rectf(0, 0, 640, 480);
    // Softness 4 at 800 x 600 gives 3.2 * 1.5625 = 5 texels for the rotated blur and 6.25 for the
    // plain one.
    const float scaled = radius * GetScreenShadowBlurScale(window.width, window.height);

    {
        MatrixSaver saved;
        // If the pass cannot be applied, this colour is what the caller gets; its red of 1 reads
        // as lit.
        const float clearColor[4] = { 1, 0, 1, 0 };
        device->Clear(kGfxClearColor, clearColor, 1.0f, 0);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false);
        const Vector2f texel = collected->GetTexelSize();
        for (int i = 0; i < 8; ++i)
            material->SetColor(offsetNames[i],
                ColorRGBAf(kDiscOffsets[i][0] * scaled * texel.x, kDiscOffsets[i][1] * scaled * texel.y, 0.0f, 0.0f));
        material->SetTexture(mainTexName, collected);
        if (material->ApplyPass(0) != nullptr)
        {
            device->ImmBegin(2);
            // The same numbers serve as texture coordinate and position, so the quad spans the
            // whole collected texture.
            const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
            for (const auto& c : corners)
            {
                device->ImmTexCoord(0, c[0], c[1], 0.0f);
                device->ImmVertex(c[0], c[1], 0.0f);
            }
            device->ImmEnd();
        }
    }
    // Released after the draw that samples it, and after blurred was acquired, so the pool could
    // not hand out the source as the target. blurred stays the active render texture on return.
    pool->Release(collected);
    device->SetAuxRenderMode(savedAuxMode);
    return blurred;
}
