// The light pre-pass on the ES 2.0 device, which does not offer the path itself: the tests switch
// the device's pre-pass capability on. A perspective camera 10 units in front of 20-unit quads
// sees them fill the 64x48 surface; the quads' base passes store the normal -z and the depth, their
// final passes turn the light buffer back into light.

#include "Runtime/Camera/BuiltinImageShaders.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Camera/BuiltinResourceFile.h"
#include "Tests/Runtime/Camera/CameraSceneFixture.h"
#include "Tests/Runtime/Camera/TestLight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
std::string GlslPass(const char* lightMode, const char* state, const char* fragment,
    const char* fragmentUniforms = "")
{
    return std::string("Pass { Tags { \"LightMode\"=\"") + lightMode + "\" } " + state +
        "\nProgram \"vp\" { SubProgram \"gles \" { \"!!GLES\nvarying highp float depth;\n"
        "#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp;\n"
        "uniform mat4 glstate_matrix_modelview0; uniform highp vec4 _ProjectionParams;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;\n"
        "  depth = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w; }\n"
        "#endif\n#ifdef FRAGMENT\nuniform sampler2D _LightBuffer; uniform highp vec4 _ScreenParams;\n" +
        fragmentUniforms + "\nvoid main() { mediump vec4 t = texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy); " + fragment +
        " }\n#endif\n\" } }\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } }";
}

// Base: normal -z, depth. Final: the light the buffer holds (LDR: exp2(-light)).
const std::string kLitObject = "Shader \"Test/PrePassLit\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } " +
    GlslPass("PrePassBase", "", "gl_FragColor = vec4(0.5, 0.5, 0.0, depth);") + " " +
    GlslPass("PrePassFinal", "", "gl_FragColor = vec4(-log2(t.rgb), 1.0);") + " } }";
// Final: the raw buffer in red and a mark in green.
const std::string kRawObject = "Shader \"Test/PrePassRaw\" { SubShader { " +
    GlslPass("PrePassBase", "", "gl_FragColor = vec4(0.5, 0.5, 0.0, depth);") + " " +
    GlslPass("PrePassFinal", "", "gl_FragColor = vec4(t.r, 1.0, 0.0, 1.0);") + " } }";
// Final: the ambient term the spherical-harmonics constants carry (the constant part of each
// channel's first vector).
const std::string kAmbientObject = "Shader \"Test/PrePassAmbient\" { SubShader { " +
    GlslPass("PrePassBase", "", "gl_FragColor = vec4(0.5, 0.5, 0.0, depth);") + " " +
    GlslPass("PrePassFinal", "", "gl_FragColor = vec4(orvel_SHAr.w, orvel_SHAg.w, orvel_SHAb.w, 1.0) + t * 0.0;",
        "uniform mediump vec4 orvel_SHAr; uniform mediump vec4 orvel_SHAg; uniform mediump vec4 orvel_SHAb;") + " } }";
const char kForwardBlue[] = "Shader \"Test/ForwardBlue\" { SubShader { Pass { Color (0,0,1,1) } } }";

class PrePassTest : public scenetest::CameraSceneFixture<>
{
protected:
    void SetUp() override
    {
        scenetest::CameraSceneFixture<>::SetUp();
        if (HasFatalFailure())
            return;
        if (GetLightManager() == nullptr)
            InitializeLightManager();
        CreateTempRenderTexturePool();
        m_SavedPrePass = GetGraphicsCaps().hasPrePassRenderLoop;
        GetGraphicsCaps().hasPrePassRenderLoop = true;
        PrePassRenderLoop::ResetMaterials();
    }
    void TearDown() override
    {
        GetLightManager()->SetMainLight(nullptr);
        GetGraphicsCaps().hasPrePassRenderLoop = m_SavedPrePass;
        scenetest::CameraSceneFixture<>::TearDown();
        RenderTexture::SetActiveTexture(nullptr);
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->ReleaseAll();
        DestroyTempRenderTexturePool();
        PrePassRenderLoop::ResetMaterials();
        if (m_Quality != nullptr)
        {
            SetManagerInContext(ManagerContext::kQualitySettings, nullptr);
            DestroySingleObject(m_Quality);
        }
    }
    // The built-in pre-pass shaders, all or all but one.
    void MapBuiltinShaders(const char* except = nullptr)
    {
        NewMappedShader("Hidden/BlitCopy", GetBuiltinImageShaderSource("Hidden/BlitCopy"));
        for (const char* name : { "Hidden/Internal-PrePassLighting", "Hidden/Internal-PrePassCollectShadows" })
            if (except == nullptr || std::string(name) != except)
                NewMappedShader(name, GetBuiltinImageShaderSource(name));
    }
    Camera& MakePrePassCamera()
    {
        Camera& camera = MakeCamera(2);
        camera.SetOrthographic(false);
        camera.SetFar(20.0f);
        return camera;
    }
    scenetest::TestLight& AddLight(int kind, const Vector3f& position, const Vector3f& euler = Vector3f(0, 0, 0))
    {
        scenetest::TestLight& light = scenetest::NewTestLight(kind, position, euler);
        m_Objects.push_back(light.GetGameObjectPtr());
        return light;
    }
    const PrePassRenderLoop& Loop(Camera& camera) { return *camera.GetRenderLoop()->prePassLoop; }
    QualitySetting& Quality()
    {
        if (m_Quality == nullptr)
        {
            m_Quality = NewObjectWithLabel<QualitySettings>(kMemDefault);
            AllocateAndRegisterInstanceID(m_Quality);
            m_Quality->Reset();
            SetManagerInContext(ManagerContext::kQualitySettings, m_Quality);
        }
        return m_Quality->m_QualitySettings[std::size_t(m_Quality->GetCurrentIndex())];
    }

    bool m_SavedPrePass = false;
    QualitySettings* m_Quality = nullptr;
};
} // namespace

TEST(PrePassTables, LightingLayerGroupsAndReadMasks)
{
    LightingLayerTable none;
    BuildLightingLayerTable(none, 0);
    EXPECT_EQ(none.groupCount, 0);
    EXPECT_EQ(none.layerGroup[3], -1);

    // Layers 3, 5, 6, 9 and 12 are excluded somewhere: the first four get groups 4 down to 1.
    LightingLayerTable table;
    BuildLightingLayerTable(table, (1u << 3) | (1u << 5) | (1u << 6) | (1u << 9) | (1u << 12));
    EXPECT_EQ(table.groupCount, 5);
    EXPECT_EQ(table.layerGroup[3], 4);
    EXPECT_EQ(table.layerGroup[5], 3);
    EXPECT_EQ(table.layerGroup[6], 2);
    EXPECT_EQ(table.layerGroup[9], 1);
    EXPECT_EQ(table.layerGroup[12], -1);
    EXPECT_EQ(table.layerGroup[0], -1);

    struct Case
    {
        std::uint32_t cullingMask;
        bool baked;
        bool second;
        std::uint32_t mask;
    };
    const Case cases[] = {
        { 0xFFFFFFFFu, false, false, 0x80 },
        { ~(1u << 3), false, false, 0x90 },               // group 4
        { ~(1u << 12), false, false, 0x80 },              // no group: not told apart
        { ~((1u << 5) | (1u << 9)), true, false, 0xCA },  // groups 3 and 1
        { 0xFFFFFFFFu, true, true, 0xE0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrePassLightReadMask(c.cullingMask, table, c.baked, c.second), c.mask) << std::hex << c.cullingMask;
}

TEST(PrePassTables, LightShapesAndDrawOrder)
{
    // Within sqrt(3) x range (+ near) of the camera plane a quad, farther a cube; directional always a quad.
    EXPECT_TRUE(IsPrePassLightDrawnAsQuad(kLightPoint, 1.7f, 1.0f, 0.0f));
    EXPECT_TRUE(IsPrePassLightDrawnAsQuad(kLightPoint, 2.0f, 1.0f, 0.3f));
    EXPECT_FALSE(IsPrePassLightDrawnAsQuad(kLightPoint, 1.75f, 1.0f, 0.0f));
    EXPECT_FALSE(IsPrePassLightDrawnAsQuad(kLightSpot, 10.0f, 2.0f, 0.3f));
    EXPECT_TRUE(IsPrePassLightDrawnAsQuad(kLightDirectional, 1e9f, 0.0f, 0.3f));
}

TEST_F(PrePassTest, WithoutLightsTheFallbackBufferIsWhiteAndTheFinalPassDraws)
{
    MapBuiltinShaders();
    Camera& camera = MakePrePassCamera();
    MakeQuad(*Material::CreateForShader(NewShader(kRawObject), 0));
    ASSERT_EQ(camera.GetRenderingPath(), 2);
    RenderFrame();
    EXPECT_NEAR(Read(32, 24)[0], 255, 2) << Describe(Read(32, 24));
    EXPECT_NEAR(Read(32, 24)[1], 255, 2);
    EXPECT_TRUE(Loop(camera).GetDrawnLights().empty());

    camera.SetHDR(true);
    RenderFrame();
    // In HDR the fallback is black.
    ASSERT_TRUE(camera.IsHDRThisRender());
    EXPECT_LT(Read(32, 24)[0], 3) << Describe(Read(32, 24));
    EXPECT_NEAR(Read(32, 24)[1], 255, 2);
}

TEST_F(PrePassTest, ADirectionalLightLightsThePrePassObjectByNDotL)
{
    MapBuiltinShaders();
    MakePrePassCamera();
    MakeQuad(*Material::CreateForShader(NewShader(kLitObject), 0));
    for (float pitch : { 0.0f, 60.0f })
    {
        scenetest::TestLight& light = AddLight(kLightDirectional, Vector3f(0, 0, -5), Vector3f(pitch, 0, 0));
        light.SetColor(ColorRGBAf(0.5f, 0.25f, 0.125f, 1));
        light.SetIntensity(0.5f);
        RenderFrame();
        const float nl = std::cos(pitch * 3.14159265f / 180.0f);
        const auto pixel = Read(32, 24);
        EXPECT_NEAR(pixel[0], 0.5f * nl * 255.0f, 5) << pitch << Describe(pixel);
        EXPECT_NEAR(pixel[1], 0.25f * nl * 255.0f, 5) << pitch << Describe(pixel);
        EXPECT_NEAR(pixel[2], 0.125f * nl * 255.0f, 5) << pitch << Describe(pixel);
        DestroyGameObjectHierarchy(*light.GetGameObjectPtr());
        m_Objects.pop_back();
    }
}

TEST_F(PrePassTest, TheFinalPassAddsTheAmbientLight)
{
    MapBuiltinShaders();
    MakePrePassCamera();
    SetAmbient(ColorRGBAf(0.2f, 0.4f, 0.6f, 1));
    MakeQuad(*Material::CreateForShader(NewShader(kAmbientObject), 0));
    RenderFrame();
    const auto pixel = Read(32, 24);
    EXPECT_NEAR(pixel[0], 0.2f * 255.0f, 3) << Describe(pixel);
    EXPECT_NEAR(pixel[1], 0.4f * 255.0f, 3) << Describe(pixel);
    EXPECT_NEAR(pixel[2], 0.6f * 255.0f, 3) << Describe(pixel);
}

TEST_F(PrePassTest, ObjectsWithoutAPrePassSubShaderAreDrawnByTheForwardLoop)
{
    MapBuiltinShaders();
    MakePrePassCamera();
    MakeQuad(*Material::CreateForShader(NewShader(kRawObject), 0), Vector3f(-10, 0, 0));
    MakeQuad(*Material::CreateForShader(NewShader(kForwardBlue), 0), Vector3f(10, 0, 0));
    RenderFrame();
    const auto left = Read(8, 24);
    const auto right = Read(56, 24);
    EXPECT_NEAR(left[1], 255, 2) << Describe(left);
    EXPECT_LT(left[2], 3);
    EXPECT_NEAR(right[2], 255, 2) << Describe(right);
    EXPECT_LT(right[1], 3);
}

TEST_F(PrePassTest, NearPointLightsAreQuadsFarOnesCubesAndBothLightTheirSurroundings)
{
    MapBuiltinShaders();
    Camera& camera = MakePrePassCamera();
    MakeQuad(*Material::CreateForShader(NewShader(kLitObject), 0));
    struct Case
    {
        Vector3f position;
        float range;
        bool quad;
    };
    // The camera plane is z = -10: the first light is 9.5 in front of it with range 6 (quad),
    // the second 9.5 in front with range 2 (cube).
    const Case cases[] = { { Vector3f(3, 0, -0.5f), 6.0f, true }, { Vector3f(3, 0, -0.5f), 2.0f, false } };
    for (const Case& c : cases)
    {
        scenetest::TestLight& light = AddLight(kLightPoint, c.position);
        light.SetRange(c.range);
        RenderFrame();
        ASSERT_EQ(Loop(camera).GetDrawnLights().size(), 1u);
        EXPECT_EQ(Loop(camera).GetDrawnLightShapes()[0] != 0, c.quad) << c.range;
        // Right under the light it is bright; far to the left, outside its range, dark.
        Vector3f under;
        ASSERT_TRUE(camera.WorldToScreenPoint(Vector3f(c.position.x, 0, 0), under));
        EXPECT_GT(Read(int(under.x), int(under.y))[0], 40) << c.range << Describe(Read(int(under.x), int(under.y)));
        EXPECT_LT(Read(2, 24)[0], 3) << c.range;
        DestroyGameObjectHierarchy(*light.GetGameObjectPtr());
        m_Objects.pop_back();
    }
}

TEST_F(PrePassTest, ALightExcludingALayerLeavesItsObjectsDark)
{
    MapBuiltinShaders();
    MakePrePassCamera();
    Material& lit = *Material::CreateForShader(NewShader(kLitObject), 0);
    MakeQuad(lit, Vector3f(-10, 0, 0));
    MakeQuad(lit, Vector3f(10, 0, 0)).GetGameObject().SetLayer(3);
    scenetest::TestLight& light = AddLight(kLightDirectional, Vector3f(0, 0, -5));
    light.SetIntensity(0.5f);
    light.cullingMask = ~(1u << 3);
    RenderFrame();
    EXPECT_GT(Read(8, 24)[0], 200) << Describe(Read(8, 24));
    EXPECT_LT(Read(56, 24)[0], 3) << Describe(Read(56, 24));
}

TEST_F(PrePassTest, AnAutomaticallyBakedLightLightsOnlyObjectsWithoutLightmaps)
{
    MapBuiltinShaders();
    MakePrePassCamera();
    SetLightmaps({ SolidTexture(0, 255, 0) });
    m_Lightmaps->SetLightmapsMode(0);
    Material& lit = *Material::CreateForShader(NewShader(kLitObject), 0);
    MakeQuad(lit, Vector3f(-10, 0, 0));
    MakeQuad(lit, Vector3f(10, 0, 0)).SetLightmapIndex(0);
    scenetest::TestLight& light = AddLight(kLightDirectional, Vector3f(0, 0, -5));
    light.SetIntensity(0.5f);
    light.actuallyLightmapped = true;
    light.lightmapping = kLightBakeAuto;
    RenderFrame();
    // Its pass reads 0xC0 under mask 0xC0: the lightmapped quad lacks the real-time bit.
    EXPECT_GT(Read(8, 24)[0], 200) << Describe(Read(8, 24));
    EXPECT_LT(Read(56, 24)[0], 3) << Describe(Read(56, 24));

    // With dual lightmaps a second pass (0x80 under 0xE0) lights it within the shadow range.
    m_Lightmaps->SetLightmapsMode(1);
    RenderFrame();
    EXPECT_GT(Read(56, 24)[0], 200) << Describe(Read(56, 24));
    m_Lightmaps->SetLightmapsMode(0);

    // A real-time light lights both.
    light.actuallyLightmapped = false;
    RenderFrame();
    EXPECT_GT(Read(56, 24)[0], 200) << Describe(Read(56, 24));
}

TEST_F(PrePassTest, LightsDrawInRecordOrderWithTheMainLightLast)
{
    MapBuiltinShaders();
    Camera& camera = MakePrePassCamera();
    MakeQuad(*Material::CreateForShader(NewShader(kLitObject), 0));
    scenetest::TestLight& a = AddLight(kLightPoint, Vector3f(-4, 0, -1));
    scenetest::TestLight& b = AddLight(kLightDirectional, Vector3f(0, 0, -5));
    scenetest::TestLight& c = AddLight(kLightPoint, Vector3f(4, 0, -1));
    for (scenetest::TestLight* light : { &a, &b, &c })
        light->SetIntensity(0.1f);
    GetLightManager()->SetMainLight(&b);
    RenderFrame();
    // The records follow the list (a, b, c); the main light goes last.
    const dynamic_array<const Light*>& drawn = Loop(camera).GetDrawnLights();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], &a);
    EXPECT_EQ(drawn[1], &c);
    EXPECT_EQ(drawn[2], &b);
}

TEST_F(PrePassTest, LightCullingOverlapsTheBasePass)
{
    const bool ownScheduler = GetJobScheduler() == nullptr;
    if (ownScheduler)
        CreateJobScheduler();
    MapBuiltinShaders();
    Camera& camera = MakePrePassCamera();
    MakeQuad(*Material::CreateForShader(NewShader(kLitObject), 0));
    AddLight(kLightDirectional, Vector3f(0, 0, -5)).SetIntensity(0.5f);
    RenderFrame();
    EXPECT_TRUE(Loop(camera).WasCullingPendingDuringBase());
    EXPECT_EQ(Loop(camera).GetDrawnLights().size(), 1u);
    EXPECT_GT(Read(32, 24)[0], 200);
    if (ownScheduler)
        DestroyJobScheduler();
}

TEST_F(PrePassTest, AMissingLightingShaderSkipsTheLightsWithOneError)
{
    MapBuiltinShaders("Hidden/Internal-PrePassLighting");
    Camera& camera = MakePrePassCamera();
    MakeQuad(*Material::CreateForShader(NewShader(kRawObject), 0));
    AddLight(kLightDirectional, Vector3f(0, 0, -5));
    LogCapture log;
    RenderFrame();
    RenderFrame();
    EXPECT_EQ(log.CountContaining("Hidden/Internal-PrePassLighting"), 1u);
    EXPECT_TRUE(Loop(camera).GetDrawnLights().empty());
    // The final pass reads the white fallback.
    EXPECT_NEAR(Read(32, 24)[0], 255, 2);
    EXPECT_NEAR(Read(32, 24)[1], 255, 2);
}

TEST_F(PrePassTest, AMissingCollectShadowsShaderDrawsTheLightWithoutShadows)
{
    MapBuiltinShaders("Hidden/Internal-PrePassCollectShadows");
    Quality().shadows = 1;
    Camera& camera = MakePrePassCamera();
    MakeQuad(*Material::CreateForShader(NewShader(kLitObject), 0)).SetReceiveShadows(true);
    scenetest::TestLight& light = AddLight(kLightDirectional, Vector3f(0, 0, -5));
    light.SetIntensity(0.5f);
    light.shadowType = 1;
    LogCapture log;
    RenderFrame();
    RenderFrame();
    EXPECT_EQ(log.CountContaining("Hidden/Internal-PrePassCollectShadows"), 1u);
    EXPECT_EQ(Loop(camera).GetDrawnLights().size(), 1u);
    EXPECT_GT(Read(32, 24)[0], 200) << Describe(Read(32, 24));
}

TEST_F(PrePassTest, TheDepthAndNormalsTextureComesFromTheNormalsBuffer)
{
    MapBuiltinShaders();
    Camera& camera = MakePrePassCamera();
    camera.SetDepthTextureMode(2);
    MakeQuad(*Material::CreateForShader(NewShader(kLitObject), 0));
    // Without the built-in combine shader there is no texture.
    RenderFrame();
    EXPECT_EQ(camera.GetRenderLoop()->prePassLoop->GetLastDepthNormals(), nullptr);

    scenetest::BuiltinResourceFile resources;
    ASSERT_TRUE(resources.Write({ { 65, GetCombineDepthNormalsShaderSource() } }));
    PrePassRenderLoop::ResetMaterials();
    // A transparent quad shows the texture: the normal facing the camera encodes as (0.5, 0.5),
    // the depth over blue and alpha.
    const std::string show = "Shader \"Test/ShowDepthNormals\" { SubShader { Tags { \"Queue\"=\"Transparent\" } "
        "Pass { ZTest Always Cull Off\nProgram \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
        "#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nuniform sampler2D _CameraDepthNormalsTexture; uniform highp vec4 _ScreenParams;\n"
        "void main() { gl_FragColor = texture2D(_CameraDepthNormalsTexture, gl_FragCoord.xy / _ScreenParams.xy); }\n"
        "#endif\n\" } }\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";
    MakeQuad(*Material::CreateForShader(NewShader(show), 0), Vector3f(0, 0, -0.3f));
    RenderFrame();
    EXPECT_NE(camera.GetRenderLoop()->prePassLoop->GetLastDepthNormals(), nullptr);
    const auto pixel = Read(32, 24);
    EXPECT_NEAR(pixel[0], 128, 3) << Describe(pixel);
    EXPECT_NEAR(pixel[1], 128, 3) << Describe(pixel);
    // Depth 10 / 20: blue 0.5 less alpha's 1/255 part.
    EXPECT_NEAR(pixel[2], 127, 3) << Describe(pixel);
    PrePassRenderLoop::ResetMaterials();
}
