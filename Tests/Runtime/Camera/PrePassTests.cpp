// The light pre-pass on the ES 2.0 device, which does not offer the path itself: the tests switch
// the device's pre-pass capability on. A perspective camera 10 units in front of 20-unit quads
// sees them fill the 64x48 surface; the quads' base passes store the normal -z and the depth, their
// final passes turn the light buffer back into light.

#include "Runtime/Camera/BuiltinImageShaders.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Camera/BuiltinResourceFile.h"
#include "Tests/Runtime/Camera/CameraSceneFixture.h"
#include "Tests/Runtime/Camera/ShadowTestSupport.h"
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

TEST_F(PrePassTest, InHDRTheLightBufferAddsTheLightsThemselves)
{
    // The HDR buffer starts black and each light adds its light (the lighting shader's second
    // pass); the final pass reads it as it is.
    const std::string hdrObject = "Shader \"Test/PrePassHDR\" { SubShader { " +
        GlslPass("PrePassBase", "", "gl_FragColor = vec4(0.5, 0.5, 0.0, depth);") + " " +
        GlslPass("PrePassFinal", "", "gl_FragColor = vec4(t.rgb, 1.0);") + " } }";
    MapBuiltinShaders();
    Camera& camera = MakePrePassCamera();
    camera.SetHDR(true);
    MakeQuad(*Material::CreateForShader(NewShader(hdrObject), 0));
    scenetest::TestLight& front = AddLight(kLightDirectional, Vector3f(0, 0, -5));
    front.SetColor(ColorRGBAf(0.5f, 0.25f, 0.125f, 1));
    front.SetIntensity(0.5f);
    scenetest::TestLight& slanted = AddLight(kLightDirectional, Vector3f(0, 0, -5), Vector3f(60, 0, 0));
    slanted.SetColor(ColorRGBAf(0.25f, 0.5f, 0.5f, 1));
    slanted.SetIntensity(0.5f);
    RenderFrame();
    ASSERT_TRUE(camera.IsHDRThisRender());
    EXPECT_EQ(Loop(camera).GetDrawnLights().size(), 2u);
    EXPECT_TRUE(gShaderKeywords.IsEnabled(ShaderKeywords::GetKeywordIndex("HDR_LIGHT_PREPASS_ON")));
    // cos 60 = 0.5 for the second light.
    const auto pixel = Read(32, 24);
    EXPECT_NEAR(pixel[0], (0.5f + 0.5f * 0.25f) * 255.0f, 4) << Describe(pixel);
    EXPECT_NEAR(pixel[1], (0.25f + 0.5f * 0.5f) * 255.0f, 4) << Describe(pixel);
    EXPECT_NEAR(pixel[2], (0.125f + 0.5f * 0.5f) * 255.0f, 4) << Describe(pixel);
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

TEST_F(PrePassTest, TheFinalPassAddsAProbeLitObjectsInterpolatedProbes)
{
    MapBuiltinShaders();
    MakePrePassCamera();
    SetAmbient(ColorRGBAf(0.2f, 0.4f, 0.6f, 1));
    // One cell around the quad's centre (0.1, 0.2, 0.3), its four probes alike: the constant
    // terms add 0.5 to red and 0.2 to green once the constants scale them by 0.2820948.
    LightProbes probes;
    probes.positions = { Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0) };
    for (int i = 0; i < 4; ++i)
    {
        float coefficients[kLightProbeCoefficientCount] = {};
        coefficients[0] = 0.5f / 0.2820948f;
        coefficients[1] = 0.2f / 0.2820948f;
        probes.coefficients.insert(probes.coefficients.end(), coefficients, coefficients + kLightProbeCoefficientCount);
    }
    probes.hullRays = { Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0) };
    LightProbeTetrahedron cell;
    const std::int32_t indices[4] = { 0, 1, 2, 3 };
    const std::int32_t neighbours[4] = { -1, -1, -1, -1 };
    const float identity[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 };
    std::copy(indices, indices + 4, cell.indices);
    std::copy(neighbours, neighbours + 4, cell.neighbours);
    std::copy(identity, identity + 12, cell.matrix);
    probes.tetrahedra = { cell };
    SetLightProbes(&probes);

    MeshRenderer& renderer = MakeQuad(*Material::CreateForShader(NewShader(kAmbientObject), 0), Vector3f(0.1f, 0.2f, 0.3f));
    struct Case
    {
        bool useProbes;
        int red, green, blue;
    };
    for (const Case& c : { Case{ false, 51, 102, 153 }, Case{ true, 178, 153, 153 } })
    {
        renderer.SetUseLightProbes(c.useProbes);
        RenderFrame();
        const auto pixel = Read(32, 24);
        EXPECT_NEAR(pixel[0], c.red, 3) << c.useProbes << Describe(pixel);
        EXPECT_NEAR(pixel[1], c.green, 3) << c.useProbes << Describe(pixel);
        EXPECT_NEAR(pixel[2], c.blue, 3) << c.useProbes << Describe(pixel);
    }
    SetLightProbes(nullptr);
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

// --- Shadows through the pre-pass ------------------------------------------------------------------

namespace
{
// The lit object again, casting shadows.
const std::string kLitCaster = "Shader \"Test/PrePassLitCaster\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } " +
    GlslPass("PrePassBase", "", "gl_FragColor = vec4(0.5, 0.5, 0.0, depth);") + " " +
    GlslPass("PrePassFinal", "", "gl_FragColor = vec4(-log2(t.rgb), 1.0);") + " " + scenetest::ShadowCasterPass() + " } }";

class PrePassShadowTest : public PrePassTest
{
protected:
    void SetUp() override
    {
        PrePassTest::SetUp();
        if (HasFatalFailure())
            return;
        SetGlobalShaderTexture(nullptr, FastPropertyName::Intern("_ShadowMapTexture"));
        scenetest::UseShadowTestQuality(Quality());
        MapBuiltinShaders();
        m_Camera = &MakePrePassCamera();
    }
    void TearDown() override
    {
        for (Cubemap* cube : m_Cubes)
            DestroySingleObject(cube);
        PrePassTest::TearDown();
    }
    // The receiving plane (60 x 60 at z = 0, casting nothing) and a 2 x 2 caster at the position.
    void MakeReceiverAndCaster(const Vector3f& casterPosition)
    {
        MeshRenderer& plane = MakeQuad(*Material::CreateForShader(NewShader(kLitObject), 0));
        plane.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(3, 3, 1));
        MeshRenderer& caster = MakeQuad(*Material::CreateForShader(NewShader(kLitCaster), 0), casterPosition);
        caster.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(0.1f, 0.1f, 1));
    }
    scenetest::TestLight& AddShadowedLight(int kind, const Vector3f& position, const Vector3f& euler = Vector3f(0, 0, 0))
    {
        scenetest::TestLight& light = AddLight(kind, position, euler);
        light.shadowType = kShadowHard;
        light.shadowStrength = 0.6f;
        return light;
    }
    // A spot (with a white cookie) or point light at (-3, 0, -8) shining along +z, reaching the plane.
    scenetest::TestLight& AddLocalShadowedLight(int kind, const Vector3f& position = Vector3f(-3, 0, -8))
    {
        scenetest::TestLight& light = AddShadowedLight(kind, position);
        light.SetRange(30.0f);
        light.SetSpotAngle(140.0f);
        light.SetIntensity(0.8f);
        if (kind == kLightSpot)
            light.SetCookie(SolidTexture(255, 255, 255));
        return light;
    }
    // The red channel where the plane's point (x, y, 0) shows.
    int PlaneAt(float x, float y)
    {
        Vector3f screen;
        EXPECT_TRUE(m_Camera->WorldToScreenPoint(Vector3f(x, y, 0), screen));
        return Read(int(screen.x), int(screen.y))[0];
    }
    // A cube map whose six faces (+x, -x, +y, -y, +z, -z) are white with the given alphas.
    Cubemap* AlphaCube(const std::uint8_t (&alphas)[6])
    {
        Cubemap* cube = NewObjectWithLabel<Cubemap>(kMemTexture);
        AllocateAndRegisterInstanceID(cube);
        cube->Reset();
        cube->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(cube->InitCubemap(4, 4, kTexFormatRGBA32, 0));
        for (int face = 0; face < 6; ++face)
        {
            std::uint8_t* p = cube->GetImageData(face);
            for (int i = 0; i < 16; ++i, p += 4)
            {
                p[0] = p[1] = p[2] = 255;
                p[3] = alphas[face];
            }
        }
        cube->UpdateImageDataDontTouchMipmap();
        m_Cubes.push_back(cube);
        return cube;
    }

    Camera* m_Camera = nullptr;
    std::vector<Cubemap*> m_Cubes;
};

struct PlanePoint
{
    float x, y;
};
} // namespace

TEST_F(PrePassShadowTest, SpotAndPointLightsShadowThePlane)
{
    // A light at (-3, 0, -8) and the 2 x 2 caster halfway to the plane throw a 4 x 4 shadow
    // centred at x = 3 on the plane (from 1 to 5). The caster itself hides the plane within
    // |x| < 1.7 from the camera.
    MakeReceiverAndCaster(Vector3f(0, 0, -4));
    const std::uint8_t opaque[6] = { 255, 255, 255, 255, 255, 255 };
    struct Case
    {
        const char* name;
        int kind;
        bool cubeCookie;
    };
    const Case cases[] = { { "spot", kLightSpot, false }, { "point", kLightPoint, false },
        { "point with a cube cookie", kLightPoint, true } };
    const PlanePoint shadowed[] = { { 2.5f, 0 }, { 3.5f, 0.5f }, { 4.4f, -1.2f } };
    const PlanePoint lit[] = { { -5, 0 }, { -3, 3 }, { 3, 3.5f }, { 6.8f, 0 } };
    for (const Case& c : cases)
    {
        scenetest::TestLight& light = AddLocalShadowedLight(c.kind);
        if (c.cubeCookie)
            light.SetCookie(AlphaCube(opaque));

        // The same frame unshadowed is the reference.
        light.shadowType = kShadowNone;
        RenderFrame();
        std::vector<int> reference;
        for (const PlanePoint& p : shadowed)
            reference.push_back(PlaneAt(p.x, p.y));
        for (const PlanePoint& p : lit)
            reference.push_back(PlaneAt(p.x, p.y));

        light.shadowType = kShadowHard;
        RenderFrame();
        ASSERT_EQ(Loop(*m_Camera).GetDrawnLights().size(), 1u) << c.name;
        std::size_t i = 0;
        for (const PlanePoint& p : shadowed)
        {
            const int expected = reference[i++];
            EXPECT_GT(expected, 40) << c.name << " lights (" << p.x << ", " << p.y << ")";
            EXPECT_NEAR(PlaneAt(p.x, p.y), 0.4f * float(expected), 6) << c.name << " shadows (" << p.x << ", " << p.y << ")";
        }
        for (const PlanePoint& p : lit)
        {
            const int expected = reference[i++];
            EXPECT_GT(expected, 20) << c.name << " lights (" << p.x << ", " << p.y << ")";
            EXPECT_NEAR(PlaneAt(p.x, p.y), expected, 4) << c.name << " keeps (" << p.x << ", " << p.y << ") lit";
        }
        EXPECT_TRUE(gShaderKeywords.IsEnabled(kKeywordShadowsOff)) << c.name;
        EXPECT_EQ(GetTempRenderTexturePool()->GetTakenCount(), 0) << c.name << ": the map goes back to the pool";

        // A shadow distance nearer than the plane fades its shadow out (the camera is 10 away).
        Quality().shadowDistance = 8.0f;
        RenderFrame();
        EXPECT_NEAR(PlaneAt(shadowed[0].x, shadowed[0].y), reference[0], 4) << c.name << " beyond the shadow distance";
        Quality().shadowDistance = 50.0f;

        DestroyGameObjectHierarchy(*light.GetGameObjectPtr());
        m_Objects.pop_back();
    }
}

TEST_F(PrePassShadowTest, APointLightsCubeCookieMasksItsLightByDirection)
{
    MeshRenderer& plane = MakeQuad(*Material::CreateForShader(NewShader(kLitObject), 0));
    plane.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(3, 3, 1));
    // Light space is world space turned by nothing: the +x face covers the plane right of the light
    // (x > 2 at y = 0), the -x face the plane left of it.
    scenetest::TestLight& light = AddLight(kLightPoint, Vector3f(0, 0, -2));
    light.SetRange(30.0f);
    light.SetIntensity(0.5f);
    RenderFrame();
    const int right = PlaneAt(4, 0);
    const int left = PlaneAt(-4, 0);
    const int middle = PlaneAt(0, 0);
    ASSERT_GT(right, 40);
    ASSERT_LT(middle, 250);
    EXPECT_NEAR(left, right, 4) << "the light is symmetric without its cookie";

    const std::uint8_t alphas[6] = { 255, 0, 255, 255, 128, 255 };
    light.SetCookie(AlphaCube(alphas));
    RenderFrame();
    EXPECT_NEAR(PlaneAt(4, 0), right, 4) << "+x face, opaque";
    EXPECT_LT(PlaneAt(-4, 0), 3) << "-x face, transparent";
    // The +z face lets half the light through (in light terms).
    EXPECT_NEAR(PlaneAt(0, 0), 0.5f * float(middle), 5) << "+z face, half";
}

TEST_F(PrePassShadowTest, AShadowedDirectionalFrame)
{
    // Rendering path 2 end to end: a directional main light turned 60 degrees about y, a 2 x 2
    // caster 3 in front of the plane whose shadow falls 3 tan 60 = 5.2 further along x.
    MakeReceiverAndCaster(Vector3f(0, 0, -3));
    scenetest::TestLight& light = AddShadowedLight(kLightDirectional, Vector3f(0, 0, -20), Vector3f(0, 60, 0));
    light.SetIntensity(0.5f);
    GetLightManager()->SetMainLight(&light);
    const PlanePoint shadowed[] = { { 5.2f, 0 }, { 4.7f, 0.6f }, { 5.7f, -0.6f } };
    const PlanePoint lit[] = { { -4, 0 }, { 2.6f, 0 }, { 5.2f, 3 }, { 7.3f, 0 } };

    light.shadowType = kShadowNone;
    RenderFrame();
    // N.L = cos 60: half the light's doubled intensity.
    const int reference = PlaneAt(-4, 0);
    EXPECT_NEAR(reference, 0.5f * 255.0f, 5);

    light.shadowType = kShadowHard;
    RenderFrame();
    ASSERT_EQ(Loop(*m_Camera).GetDrawnLights().size(), 1u);
    for (const PlanePoint& p : shadowed)
        EXPECT_NEAR(PlaneAt(p.x, p.y), 0.4f * float(reference), 6) << "shadowed at (" << p.x << ", " << p.y << ")";
    for (const PlanePoint& p : lit)
        EXPECT_NEAR(PlaneAt(p.x, p.y), reference, 4) << "lit at (" << p.x << ", " << p.y << ")";
    EXPECT_TRUE(gShaderKeywords.IsEnabled(kKeywordShadowsOff));
    EXPECT_FALSE(gShaderKeywords.IsEnabled(kKeywordShadowsScreen));
    EXPECT_EQ(GetTempRenderTexturePool()->GetTakenCount(), 0) << "the map, the collected shadows and the buffers went back";

    // Strength 1: a black shadow.
    light.shadowStrength = 1.0f;
    RenderFrame();
    EXPECT_LT(PlaneAt(5.2f, 0), 4);
    EXPECT_NEAR(PlaneAt(-4, 0), reference, 4);

    // With a cookie (opaque everywhere) the collected shadows still darken the plane.
    light.shadowStrength = 0.6f;
    light.SetCookie(SolidTexture(255, 255, 255));
    RenderFrame();
    EXPECT_NEAR(PlaneAt(5.2f, 0), 0.4f * float(reference), 6) << "a cookie's light, shadowed";
    EXPECT_NEAR(PlaneAt(-4, 0), reference, 4) << "a cookie's light, lit";

    // Quality without shadows: the light draws unshadowed.
    Quality().shadows = 0;
    RenderFrame();
    EXPECT_NEAR(PlaneAt(5.2f, 0), reference, 4);
}

TEST_F(PrePassTest, DepthTexturesOfTheObjectsDrawnAfterThePrePass)
{
    MapBuiltinShaders();
    for (const char* name : { "Hidden/Camera-DepthTexture", "Hidden/Camera-DepthNormalTexture" })
        NewMappedShader(name, GetBuiltinImageShaderSource(name));
    Camera& camera = MakePrePassCamera();
    // Forward-only objects: the left one has a "RenderType" the replacement shaders know, the right
    // one none, so it is never drawn into either texture.
    MakeQuad(*Material::CreateForShader(NewShader("Shader \"Test/ForwardOpaque\" { SubShader { "
                                                  "Tags { \"RenderType\"=\"Opaque\" } Pass { Color (0,0,1,1) } } }"), 0),
        Vector3f(-10, 0, 0));
    MakeQuad(*Material::CreateForShader(NewShader(kForwardBlue), 0), Vector3f(10, 0, 0));
    camera.SetDepthTextureMode(3);
    // The camera draws into a target with its own depth buffer, which the textures share.
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    RenderTexture* target = pool.Acquire(64, 48, 2, kRTFormatARGB32);
    ASSERT_NE(target, nullptr);
    camera.SetTargetTexture(target);
    RenderFrame();
    ASSERT_EQ(camera.GetRenderLoop()->opaqueEntries.size(), 2u);
    GetCameraRegistry().SetCurrentCamera(&camera);

    const std::uint8_t mark = 64;
    auto marked = [&] {
        RenderTexture* texture = pool.Acquire(64, 48, 0, kRTFormatARGB32);
        EXPECT_NE(texture, nullptr);
        RenderTexture::SetActiveTexture(texture);
        const float color[4] = { mark / 255.0f, mark / 255.0f, mark / 255.0f, 1.0f };
        Device().Clear(kGfxClearColor, color, 1.0f, 0);
        return texture;
    };
    // Blue of the left and right quads in a texture.
    auto blues = [&](RenderTexture* texture) {
        RenderTexture::SetActiveTexture(texture);
        const int left = Read(12, 24)[2];
        const int right = Read(52, 24)[2];
        RenderTexture::SetActiveTexture(nullptr);
        return std::pair<int, int>(left, right);
    };
    // The quads lie 10 in front of a camera with near 0.3 and far 20: window depth
    // (1 + (f + n) / (f - n) - 2 f n / ((f - n) 10)) / 2; linear depth 10 / 20 over blue and alpha.
    const float n = camera.GetNear(), f = camera.GetFar();
    const int windowDepth = int(std::lround(255.0f * 0.5f * (1.0f + (f + n) / (f - n) - 2.0f * f * n / ((f - n) * 10.0f))));
    const int linearDepth = 127;

    struct Case
    {
        const char* name;
        int mode;
        bool giveDepth;
        bool noEntries;
        bool skipDepth;
        bool depthDrawn;
        bool normalsDrawn;
    };
    const Case cases[] = {
        { "both asked", 3, true, false, false, true, true },
        { "depth skipped (the opaque leftovers)", 3, true, false, true, false, true },
        { "depth only", 1, true, false, false, true, false },
        { "depth-normals only", 2, true, false, false, false, true },
        { "no depth texture given", 3, false, false, false, false, false },
        { "no entries", 3, true, true, false, false, false },
    };
    const dynamic_array<RenderQueueEntry> none(kMemTempAlloc);
    for (const Case& c : cases)
    {
        camera.SetDepthTextureMode(c.mode);
        RenderTexture* depth = marked();
        RenderTexture* depthNormals = marked();
        // As in the camera's render: its target and matrices set up, its depth buffer open.
        camera.PrepareTargetsAndMatrices(Camera::kPrepareSetTarget);
        const float black[4] = { 0, 0, 0, 1 };
        Device().Clear(kGfxClearDepth, black, 1.0f, 0);
        RenderPrePassDepthTextures(camera, c.giveDepth ? depth : nullptr, depthNormals,
            c.noEntries ? none : camera.GetRenderLoop()->opaqueEntries, false, c.skipDepth, true);
        EXPECT_EQ(RenderTexture::GetActive(), target) << c.name << ": the camera's target is active again";

        const std::pair<int, int> d = blues(depth);
        if (c.depthDrawn)
            EXPECT_NEAR(d.first, windowDepth, 2) << c.name;
        else
            EXPECT_NEAR(d.first, mark, 1) << c.name;
        EXPECT_NEAR(d.second, mark, 1) << c.name << ": no replacement for an object without the tag";
        const std::pair<int, int> dn = blues(depthNormals);
        if (c.normalsDrawn)
            EXPECT_NEAR(dn.first, linearDepth, 3) << c.name;
        else
            EXPECT_NEAR(dn.first, mark, 1) << c.name;
        EXPECT_NEAR(dn.second, mark, 1) << c.name;
        pool.Release(depth);
        pool.Release(depthNormals);
    }
    GetCameraRegistry().SetCurrentCamera(nullptr);
    camera.SetTargetTexture(nullptr);
    pool.Release(target);
}

TEST_F(PrePassShadowTest, SoftShadowsOfSpotAndPointLightsBlendTheirEdges)
{
    // Coarse maps (a quarter of the size) make the edges several pixels wide: hard shadows step
    // from the shadowed level straight to the lit one, soft shadows pass through levels between.
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool savedSoftOff = caps.renderingFlag2;
    caps.renderingFlag2 = false;
    Quality().shadows = 2;
    Quality().shadowResolution = 1;
    MakeReceiverAndCaster(Vector3f(0, 0, -4));
    Vector3f left, right;
    ASSERT_TRUE(m_Camera->WorldToScreenPoint(Vector3f(1.8f, 0, 0), left));
    ASSERT_TRUE(m_Camera->WorldToScreenPoint(Vector3f(7.5f, 0, 0), right));
    const int row = int(left.y);
    struct Case
    {
        const char* name;
        int kind;
    };
    for (const Case& c : { Case{ "spot", kLightSpot }, Case{ "point", kLightPoint } })
    {
        scenetest::TestLight& light = AddLocalShadowedLight(c.kind);
        // Light let through along the row, as a fraction of the unshadowed light.
        auto fractions = [&](int shadowType) {
            light.shadowType = kShadowNone;
            RenderFrame();
            std::vector<int> reference;
            for (int x = int(left.x); x <= int(right.x); ++x)
                reference.push_back(Read(x, row)[0]);
            light.shadowType = shadowType;
            RenderFrame();
            std::vector<float> out;
            for (int x = int(left.x); x <= int(right.x); ++x)
                out.push_back(float(Read(x, row)[0]) / float(std::max(1, reference[std::size_t(x - int(left.x))])));
            return out;
        };
        auto between = [](const std::vector<float>& values) {
            return std::count_if(values.begin(), values.end(), [](float f) { return f > 0.5f && f < 0.9f; });
        };
        const std::vector<float> hard = fractions(kShadowHard);
        const std::vector<float> soft = fractions(kShadowSoft);
        EXPECT_TRUE(gShaderKeywords.IsEnabled(kKeywordShadowsOff)) << c.name;
        EXPECT_EQ(between(hard), 0) << c.name << ": hard shadows have no penumbra";
        EXPECT_GT(between(soft), 0) << c.name << ": soft shadows blend their edge";
        // Both shadow the middle of the shadow fully and leave the far side lit.
        EXPECT_NEAR(soft[std::size_t(int((right.x - left.x) * (3.0f - 1.8f) / (7.5f - 1.8f)))], 0.4f, 0.06f) << c.name;
        EXPECT_NEAR(soft.back(), 1.0f, 0.06f) << c.name;
        EXPECT_NEAR(hard.back(), 1.0f, 0.06f) << c.name;
        DestroyGameObjectHierarchy(*light.GetGameObjectPtr());
        m_Objects.pop_back();
    }
    caps.renderingFlag2 = savedSoftOff;
}

namespace
{
// A forward-only receiver: half red where the main light's collected shadows leave it lit.
std::string ForwardScreenShadowReceiver()
{
    const char* keywords[2] = { "\"SHADOWS_OFF\"", "\"SHADOWS_SCREEN\"" };
    const std::string vertex = "attribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp;\n"
                               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }";
    return std::string("Shader \"Test/ForwardScreenShadows\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } "
                       "Pass { Tags { \"LightMode\"=\"ForwardBase\" }\nProgram \"vp\" {\n") +
        scenetest::ShadowProgram(keywords[0], vertex, "void main() { gl_FragColor = vec4(0.5, 1.0, 0.0, 1.0); }") +
        scenetest::ShadowProgram(keywords[1], vertex,
            "uniform sampler2D _ShadowMapTexture; uniform highp vec4 _ScreenParams;\n"
            "void main() { gl_FragColor = vec4(0.5 * texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r, 1.0, 0.0, 1.0); }") +
        "}\n" + scenetest::EmptyFragmentPrograms(keywords, 2) + "} } }";
}
} // namespace

TEST_F(PrePassShadowTest, AWholeFrameUnderShadowedDirectionalSpotAndPointLights)
{
    // Rendering path 2 with everything at once: a directional main light, a spot and a point
    // light, each with its own caster, and a forward-only quad drawn after the pre-pass that
    // receives the main light's collected shadows. The light buffer sums the lights, so the frame
    // must be the sum of each light rendered alone, and where one light's shadow falls only that
    // light's share of the pixel dims.
    // With the camera's depth shaders at hand, as the player's built-in resources give them.
    for (const char* name : { "Hidden/Camera-DepthTexture", "Hidden/Camera-DepthNormalTexture" })
        NewMappedShader(name, GetBuiltinImageShaderSource(name));
    MeshRenderer& plane = MakeQuad(*Material::CreateForShader(NewShader(kLitObject), 0));
    plane.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(3, 3, 1));
    Material& caster = *Material::CreateForShader(NewShader(kLitCaster), 0);
    for (const Vector3f& at : { Vector3f(-2, 3, -3), Vector3f(0, -3, -4), Vector3f(-1.5f, 0, -4) })
        MakeQuad(caster, at).GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(0.1f, 0.1f, 1));
    // 2 x 2, from x = 3.2 to 5.2 at y = 3, just in front of the plane.
    MakeQuad(*Material::CreateForShader(NewShader(ForwardScreenShadowReceiver()), 0), Vector3f(4.2f, 3, -0.01f))
        .GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(0.1f, 0.1f, 1));

    // The directional light (along (sin 60, 0, cos 60)) throws the first caster's shadow to
    // x 2.2 .. 4.2, y 2 .. 4; the spot at (-3, -3, -8) the second's to x 1 .. 5, y -5 .. -1; the
    // point at (-3, 0, -8) the third's to x -2 .. 2, y -2 .. 2.
    scenetest::TestLight& directional = AddShadowedLight(kLightDirectional, Vector3f(0, 0, -20), Vector3f(0, 60, 0));
    directional.SetIntensity(0.25f);
    GetLightManager()->SetMainLight(&directional);
    scenetest::TestLight& spot = AddLocalShadowedLight(kLightSpot, Vector3f(-3, -3, -8));
    spot.SetIntensity(0.5f);
    scenetest::TestLight& point = AddLocalShadowedLight(kLightPoint);
    point.SetIntensity(0.5f);
    scenetest::TestLight* lights[3] = { &directional, &spot, &point };

    const PlanePoint points[] = { { 2.6f, 3 }, { 3.5f, -2.5f }, { 1.0f, 0 }, { -6, -4 }, { 6, 3 }, { -5, 1 } };
    const int shadowedBy[] = { 0, 1, 2, -1, -1, -1 };
    auto sample = [&] {
        std::vector<int> out;
        for (const PlanePoint& p : points)
            out.push_back(PlaneAt(p.x, p.y));
        return out;
    };
    // Each light alone, unshadowed and shadowed.
    std::vector<int> unshadowed[3], shadowed[3];
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            lights[j]->SetEnabled(i == j);
        // A light leaving the manager's list stops being its main light.
        GetLightManager()->SetMainLight(i == 0 ? &directional : nullptr);
        lights[i]->shadowType = kShadowNone;
        RenderFrame();
        unshadowed[i] = sample();
        lights[i]->shadowType = kShadowHard;
        RenderFrame();
        shadowed[i] = sample();
        for (std::size_t k = 0; k < std::size(points); ++k)
        {
            EXPECT_GT(unshadowed[i][k], 15) << "light " << i << " lights point " << k;
            const float expected = shadowedBy[k] == i ? 0.4f * float(unshadowed[i][k]) : float(unshadowed[i][k]);
            EXPECT_NEAR(shadowed[i][k], expected, 6) << "light " << i << " alone at point " << k;
        }
    }

    for (scenetest::TestLight* light : lights)
        light->SetEnabled(true);
    GetLightManager()->SetMainLight(&directional);
    RenderFrame();
    const dynamic_array<const Light*>& drawn = Loop(*m_Camera).GetDrawnLights();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[2], &directional) << "the main light last";
    const std::vector<int> together = sample();
    for (std::size_t k = 0; k < std::size(points); ++k)
    {
        const int sum = shadowed[0][k] + shadowed[1][k] + shadowed[2][k];
        ASSERT_LT(sum, 240) << "the sum stays clear of the top of the buffer";
        EXPECT_NEAR(together[k], sum, 8) << "point " << k;
    }
    // The forward quad samples the main light's collected shadows at its own pixels.
    EXPECT_NEAR(PlaneAt(3.6f, 3), 0.4f * 127.5f, 6) << "the forward quad in the directional shadow";
    EXPECT_NEAR(PlaneAt(4.8f, 3), 127, 4) << "the forward quad outside it";
    EXPECT_TRUE(gShaderKeywords.IsEnabled(kKeywordShadowsOff));
    EXPECT_EQ(GetTempRenderTexturePool()->GetTakenCount(), 0) << "every map, the collected shadows and the buffers went back";
}

TEST_F(PrePassShadowTest, SoftDirectionalShadowsBlurWithinASurfaceAndNotAcrossDepth)
{
    // A directional light turned 30 degrees about y throws the caster's shadow (from 3 in front of
    // the plane) 1.73 along x, so the plane's shadow runs out from under the caster's right edge
    // to x = 2.73. The collected shadows are blurred with their depth: a small softness fade
    // blends only pixels of one surface.
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool savedSoftOff = caps.renderingFlag2;
    caps.renderingFlag2 = false;
    Quality().shadows = 2;
    for (const char* name : { "Hidden/Shadow-ScreenBlur", "Hidden/Shadow-ScreenBlurRotated" })
        NewMappedShader(name, GetBuiltinImageShaderSource(name));
    MakeReceiverAndCaster(Vector3f(0, 0, -3));
    scenetest::TestLight& light = AddShadowedLight(kLightDirectional, Vector3f(0, 0, -20), Vector3f(0, 30, 0));
    light.SetIntensity(0.5f);
    GetLightManager()->SetMainLight(&light);

    Vector3f left, right, casterEdge;
    ASSERT_TRUE(m_Camera->WorldToScreenPoint(Vector3f(-3, 0, 0), left));
    ASSERT_TRUE(m_Camera->WorldToScreenPoint(Vector3f(5, 0, 0), right));
    ASSERT_TRUE(m_Camera->WorldToScreenPoint(Vector3f(1, 0, -3), casterEdge));
    const int row = int(left.y);
    const int x0 = int(left.x), x1 = int(right.x), edge = int(casterEdge.x) - 1;
    light.shadowType = kShadowNone;
    RenderFrame();
    std::vector<int> reference;
    for (int x = x0; x <= x1; ++x)
        reference.push_back(Read(x, row)[0]);
    // Light let through along the row, as a fraction of the unshadowed light.
    auto fractions = [&](int shadowType, float softnessFade) {
        light.shadowType = shadowType;
        light.shadowSoftnessFade = softnessFade;
        RenderFrame();
        std::vector<float> out;
        for (int x = x0; x <= x1; ++x)
            out.push_back(float(Read(x, row)[0]) / float(std::max(1, reference[std::size_t(x - x0)])));
        return out;
    };
    auto between = [](const std::vector<float>& values) {
        return std::count_if(values.begin(), values.end(), [](float f) { return f > 0.5f && f < 0.9f; });
    };
    const std::vector<float> hard = fractions(kShadowHard, 0.01f);
    ASSERT_EQ(between(hard), 0) << "hard shadows have no penumbra";
    ASSERT_LT(*std::min_element(hard.begin(), hard.end()), 0.45f) << "the plane is shadowed";
    const std::vector<float> soft = fractions(kShadowSoft, 0.01f);
    EXPECT_GT(between(soft), 0) << "soft shadows blend their edge on the plane";
    EXPECT_NEAR(soft[std::size_t(edge - x0)], 1.0f, 0.06f) << "the caster's edge stays clear of the plane's shadow behind it";
    EXPECT_NEAR(soft.front(), 1.0f, 0.06f);
    EXPECT_EQ(GetTempRenderTexturePool()->GetTakenCount(), 0);
    // A large fade blends across the depth step too.
    const std::vector<float> across = fractions(kShadowSoft, 1.0f);
    EXPECT_LT(across[std::size_t(edge - x0)], 0.95f) << "with a large fade the caster's edge picks up the shadow";
    caps.renderingFlag2 = savedSoftOff;
}

TEST_F(PrePassShadowTest, AShadowedFrameIntoARenderTextureMatchesTheScreen)
{
    // A camera drawing into a render texture (which reverses the winding): the normals and light
    // buffers, the collected shadows and the final pass must agree on the target's orientation,
    // so the frame read back from the texture equals the one on screen.
    MakeReceiverAndCaster(Vector3f(0, 0, -3));
    scenetest::TestLight& directional = AddShadowedLight(kLightDirectional, Vector3f(0, 0, -20), Vector3f(0, 60, 0));
    directional.SetIntensity(0.25f);
    GetLightManager()->SetMainLight(&directional);
    scenetest::TestLight& spot = AddLocalShadowedLight(kLightSpot, Vector3f(-3, 2, -8));
    spot.SetIntensity(0.4f);
    const PlanePoint points[] = { { 5.2f, 0 }, { 4.7f, 0.6f }, { 3.5f, 2.5f }, { -4, 0 }, { 2.6f, -3 }, { 6, 4 } };
    RenderFrame();
    std::vector<int> screen;
    for (const PlanePoint& p : points)
        screen.push_back(PlaneAt(p.x, p.y));
    EXPECT_LT(screen[0], screen[3] - 20) << "the directional shadow shows on screen";

    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    RenderTexture* target = pool.Acquire(64, 48, 24, kRTFormatARGB32);
    ASSERT_NE(target, nullptr);
    m_Camera->SetTargetTexture(target);
    // The screen turns blue and stays so: the frame goes into the texture.
    RenderTexture::SetActiveTexture(nullptr);
    const float blue[4] = { 0, 0, 1, 1 };
    Device().Clear(kGfxClearColor, blue, 1.0f, 0);
    RenderFrame();
    RenderTexture::SetActiveTexture(target);
    for (std::size_t k = 0; k < std::size(points); ++k)
        EXPECT_NEAR(PlaneAt(points[k].x, points[k].y), screen[k], 4) << "point " << k;
    RenderTexture::SetActiveTexture(nullptr);
    EXPECT_GT(Read(32, 24)[2], 250) << Describe(Read(32, 24));
    m_Camera->SetTargetTexture(nullptr);
    pool.Release(target);
    EXPECT_EQ(pool.GetTakenCount(), 0);
}
