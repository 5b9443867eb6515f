// Real-time shadows: the caster culling planes, candidates, map sizes and the memory budget,
// cascade splits and tiles, caster drawing, the receivers' values and keywords, and shadowed
// pixels of directional, spot and point lights on the headless ES 2.0 context, with the
// screen-space collection and its blur under the test kit's capability override.

#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RenderLoopTypes.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/Camera/ShadowCasters.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/Camera/CameraSceneFixture.h"
#include "Tests/Runtime/Camera/ShadowTestSupport.h"
#include "Tests/Runtime/Camera/TestLight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
// --- Test shaders --------------------------------------------------------------------------------
// One receiver-and-caster shader: a grey base pass darkened by the shadow (1 - strength where the
// map says a caster is nearer to the light), an additive pass doing the same for local lights,
// and the shared caster pass (depth, and for point lights the distance to the light over its range).

using scenetest::EmptyFragmentPrograms;

std::string Program(const char* keywords, const std::string& vertex, const std::string& fragment)
{
    return scenetest::ShadowProgram(keywords, vertex, fragment);
}

const char kReceiverVertex[] =
    "attribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp; uniform mat4 _Object2World;\n"
    "uniform mat4 _World2Shadow; uniform vec4 _LightPositionRange;\n"
    "varying highp vec4 vShadow; varying highp vec3 vToLight;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; highp vec4 w = _Object2World * _glesVertex;\n"
    "  vShadow = _World2Shadow * w; vToLight = w.xyz - _LightPositionRange.xyz; }";

std::string ReceiverFragment(const char* level, const char* shadowTerm)
{
    return std::string("uniform sampler2D _ShadowMapTexture; uniform highp vec4 _LightShadowData;\n"
                       "uniform highp vec4 _LightPositionRange;\n"
                       "varying highp vec4 vShadow; varying highp vec3 vToLight;\n"
                       "void main() { highp float lit = 1.0;\n") +
        shadowTerm + "\n  gl_FragColor = vec4(vec3(" + level + " * lit), 1.0); }";
}

const char kDepthTerm[] =
    "  highp vec3 c = vShadow.xyz / vShadow.w; highp float d = texture2D(_ShadowMapTexture, c.xy).r;\n"
    "  if (d < c.z - 0.02) lit = _LightShadowData.x;";

std::string CubeFragment(const char* level)
{
    return std::string("uniform samplerCube _ShadowMapTexture; uniform highp vec4 _LightShadowData;\n"
                       "uniform highp vec4 _LightPositionRange;\n"
                       "varying highp vec4 vShadow; varying highp vec3 vToLight;\n"
                       "void main() { highp float lit = 1.0;\n"
                       "  highp float d = textureCube(_ShadowMapTexture, vToLight).r;\n"
                       "  if (d < length(vToLight) * _LightPositionRange.w - 0.05) lit = _LightShadowData.x;\n"
                       "  gl_FragColor = vec4(vec3(") +
        level + " * lit), 1.0); }";
}

std::string LitPass(const char* lightMode, const char* level, const char* blend)
{
    const char* keywords[3] = { "\"SHADOWS_OFF\"", "\"SHADOWS_DEPTH\"", "\"SHADOWS_CUBE\"" };
    return std::string("Pass { Tags { \"LightMode\"=\"") + lightMode + "\" } " + blend + "\nProgram \"vp\" {\n" +
        Program(keywords[0], kReceiverVertex, ReceiverFragment(level, "")) +
        Program(keywords[1], kReceiverVertex, ReceiverFragment(level, kDepthTerm)) +
        Program(keywords[2], kReceiverVertex, CubeFragment(level)) + "}\n" + EmptyFragmentPrograms(keywords, 3) + "}\n";
}

// Base 200/255 grey under a main light; local lights add 200/255 and the base pass is black.
std::string ShadowedShader(bool local)
{
    return std::string("Shader \"Test/Shadowed\" { SubShader { ") +
        (local ? LitPass("ForwardBase", "0.0", "") + LitPass("ForwardAdd", "0.784", "Blend One One")
               : LitPass("ForwardBase", "0.784", "")) +
        scenetest::ShadowCasterPass() + "} }";
}

const char kNoCasterShader[] = "Shader \"Test/NoCaster\" { SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } Color (1,1,1,1) } } }";
const char kCasterOnlyFallbackShader[] = "Shader \"Test/ViaFallback\" { SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } "
                                         "Color (1,1,1,1) } } Fallback \"Test/Shadowed\" }";

const int kLit = 200;

class ShadowTest : public scenetest::CameraSceneFixture<>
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
        SetGlobalShaderTexture(nullptr, FastPropertyName::Intern("_ShadowMapTexture"));
        m_Quality = NewObjectWithLabel<QualitySettings>(kMemDefault);
        AllocateAndRegisterInstanceID(m_Quality);
        m_Quality->Reset();
        SetManagerInContext(ManagerContext::kQualitySettings, m_Quality);
        scenetest::UseShadowTestQuality(Level());
        Level().pixelLightCount = 4;
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        SetManagerInContext(ManagerContext::kQualitySettings, nullptr);
        DestroySingleObject(m_Quality);
        RenderTexture::SetActiveTexture(nullptr);
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->ReleaseAll();
        DestroyTempRenderTexturePool();
        scenetest::CameraSceneFixture<>::TearDown();
    }
    QualitySetting& Level() { return m_Quality->m_QualitySettings[std::size_t(m_Quality->GetCurrentIndex())]; }

    scenetest::TestLight& AddLight(int kind, const Vector3f& position, const Vector3f& euler = Vector3f(0, 0, 0))
    {
        scenetest::TestLight& light = scenetest::NewTestLight(kind, position, euler);
        m_Objects.push_back(light.GetGameObjectPtr());
        light.shadowType = kShadowHard;
        light.shadowStrength = 0.6f;
        light.SetRenderMode(kLightRenderImportant);
        return light;
    }
    // The receiving plane (60 x 60 at z = 0) and a 4 x 4 caster at depth z, both with the material.
    MeshRenderer& AddScaled(Material& material, const Vector3f& position, float scale)
    {
        MeshRenderer& renderer = MakeQuad(material, position);
        renderer.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(scale, scale, 1));
        return renderer;
    }
    // The pixels of row y against the expectation for each column (-1: not checked).
    void ExpectRow(int y, const std::function<int(float worldX)>& expected, const char* what)
    {
        // The plane ends 30 units either side of the centre.
        for (int x = 3; x < 61; ++x)
        {
            const int value = expected(float(x) + 0.5f - 32.0f);
            if (value < 0)
                continue;
            EXPECT_NEAR(Read(x, y)[0], value, 6) << what << " at column " << x;
        }
    }
    static int Shadowed(float strength) { return int(std::lround(kLit * (1.0f - strength))); }

    QualitySettings* m_Quality = nullptr;
    GraphicsCaps m_SavedCaps;
};

// Shadowed when the point lies strictly inside (a, b), lit outside by more than the margin.
int Expect(float x, float a, float b, int inside, int outside, float margin = 0.8f)
{
    if (x > a + margin && x < b - margin)
        return inside;
    if (x < a - margin || x > b + margin)
        return outside;
    return -1;
}
} // namespace

// --- Tables ----------------------------------------------------------------------------------------

TEST(ShadowCullingPlanes, CasterPlanesFollowTheLight)
{
    // A camera at the origin looking along +z, 90 degrees, near 1, far 10.
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    Matrix4x4f view;
    view.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f worldToClip, clipToWorld;
    MultiplyMatrices4x4(&projection, &view, &worldToClip);
    InvertMatrix4x4Full(worldToClip, clipToWorld);
    Plane planes[6];
    ExtractProjectionPlanes(worldToClip, planes);
    const bool noSkip[6] = {};
    const Vector3f origin(0, 0, 0);

    struct Case
    {
        const char* name;
        int kind;
        Vector3f vector;
        int expectedCount;
    };
    const Case cases[] = {
        // Shining along +z from behind the camera: only the far plane faces away from it, and
        // the four side silhouettes towards the light bound the shadow volume.
        { "directional behind", kShadowLightDirectional, Vector3f(0, 0, 1), 5 },
        // Inside the frustum: all six planes, no silhouette edge.
        { "point inside", kShadowLightPoint, Vector3f(0, 0, 5), 6 },
        // On the left plane: kept, but no edge uses it; the near plane is outside.
        { "point on a plane", kShadowLightPoint, Vector3f(-5, 0, 5), 6 },
    };
    for (const Case& c : cases)
    {
        Plane out[kMaxShadowCasterCullingPlanes];
        int count = 0;
        CalculateShadowCasterCullingPlanes(planes, clipToWorld, origin, 1.0f, 1.0f, c.kind, c.vector, noSkip, out, count);
        EXPECT_EQ(count, c.expectedCount) << c.name;
        EXPECT_LE(count, int(kMaxShadowCasterCullingPlanes)) << c.name;
        // Every kept plane has the light vector's point (or the light's direction) on its inner side.
        if (c.kind == kShadowLightPoint)
        {
            for (int i = 0; i < count; ++i)
                EXPECT_GE(out[i].GetDistanceToPoint(c.vector), -0.02f) << c.name << " plane " << i;
        }
    }

    // A point light far to the side and behind sees several silhouettes: never more than ten planes.
    Plane out[kMaxShadowCasterCullingPlanes];
    int count = 0;
    CalculateShadowCasterCullingPlanes(planes, clipToWorld, origin, 1.0f, 1.0f, kShadowLightPoint, Vector3f(-30, 40, -20),
        noSkip, out, count);
    EXPECT_GT(count, 4);
    EXPECT_LE(count, int(kMaxShadowCasterCullingPlanes));

    // A point light exactly on the left plane leaves that plane unpushed and unused by edges: the
    // planes through the light (edges) would all have it at distance 0.
    CalculateShadowCasterCullingPlanes(planes, clipToWorld, origin, 1.0f, 1.0f, kShadowLightPoint, Vector3f(-5, 0, 5), noSkip,
        out, count);
    EXPECT_NEAR(out[0].distance, planes[0].distance, 1e-5f);
}

TEST(ShadowTables, CascadeSplitsAndResolutionShift)
{
    float d[5] = { -1, -1, -1, -1, -1 }, f[5] = { -1, -1, -1, -1, -1 };
    CalculateShadowCascadeSplits(0.3f, 100.3f, 4, d, f);
    const float expected[5] = { 0.3f, 6.9667f, 20.3f, 46.9667f, 100.3f };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(d[i], expected[i], 1e-3f) << i;

    struct Shift
    {
        int resolution, shift;
    };
    // A resolution from a file outside 0..3 is taken as the nearest end.
    for (const Shift& s : { Shift{ 0, 3 }, Shift{ 3, 0 }, Shift{ -5, 3 }, Shift{ 9, 0 }, Shift{ 2, 1 } })
        EXPECT_EQ(GetShadowResolutionShift(s.resolution), s.shift) << s.resolution;

    // Depth keys: at or before the near plane 0, beyond the far plane 16383.
    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_EQ(QuantizeShadowSortDepth(identity, Vector3f(0, 0, -0.5f)), 0u);
    EXPECT_EQ(QuantizeShadowSortDepth(identity, Vector3f(0, 0, 0.0f)), 0u);
    EXPECT_EQ(QuantizeShadowSortDepth(identity, Vector3f(0, 0, 0.5f)), 8191u);
    EXPECT_EQ(QuantizeShadowSortDepth(identity, Vector3f(0, 0, 1.5f)), 16383u);

    // Tile of cascade 3 of 4: scale (0.5, 0.5, 1), translation (0.5, 0.5, 0).
    const Matrix4x4f tile = GetCascadeTileMatrix(1, 1, 2, 2);
    EXPECT_FLOAT_EQ(tile.Get(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(tile.Get(1, 1), 0.5f);
    EXPECT_FLOAT_EQ(tile.Get(2, 2), 1.0f);
    EXPECT_FLOAT_EQ(tile.Get(0, 3), 0.5f);
    EXPECT_FLOAT_EQ(tile.Get(1, 3), 0.5f);
    EXPECT_FLOAT_EQ(tile.Get(2, 3), 0.0f);

    // Blur radius scale: 1 up to the 640 x 480 area, then the area ratio up to 2.
    EXPECT_FLOAT_EQ(GetScreenShadowBlurScale(320, 480), 1.0f);
    EXPECT_FLOAT_EQ(GetScreenShadowBlurScale(640, 480), 1.0f);
    EXPECT_FLOAT_EQ(GetScreenShadowBlurScale(1024, 768), 2.0f);
}

TEST_F(ShadowTest, SizesBudgetAndCascadeCounts)
{
    ASSERT_TRUE(IsShadowCapable()) << "the ES 2.0 device should pass the shadow capability test here";
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxRenderTextureSize = 8192;
    caps.maxCubeMapSize = 8192;
    caps.hasNativeShadowMap = false;
    ShadowCullData data;
    data.viewWidth = 960;
    data.viewHeight = 640;
    data.resolutionShift = GetShadowResolutionShift(3);
    data.cascadeCount = 1;
    const Rectf full(0, 0, 1, 1);

    struct Case
    {
        float memory;
        int kind;
        int size;
    };
    const Case cases[] = {
        { 512, kShadowLightDirectional, 4096 }, // nextPow2(3648)
        { 256, kShadowLightDirectional, 2048 },
        { 256, kShadowLightSpot, 1024 },
        { 256, kShadowLightPoint, 512 },
        { 512, kShadowLightSpot, 2048 },
        { 512, kShadowLightPoint, 1024 },
    };
    for (const Case& c : cases)
    {
        caps.videoMemoryMB = c.memory;
        ShadowMapDescription map;
        ASSERT_TRUE(CalculateShadowMapDescription(data, c.kind, full, map));
        EXPECT_EQ(map.width, c.size) << c.kind << " at " << c.memory << " MB";
        EXPECT_EQ(map.height, c.size);
        EXPECT_EQ(map.format, c.kind == kShadowLightPoint ? int(kRTFormatARGB32) : int(kRTFormatDepth));
        EXPECT_EQ(map.cube, c.kind == kShadowLightPoint);
    }
    // Two cascades: half height.
    data.cascadeCount = 2;
    ShadowMapDescription two;
    ASSERT_TRUE(CalculateShadowMapDescription(data, kShadowLightDirectional, full, two));
    EXPECT_EQ(two.height * 2, two.width);
    data.cascadeCount = 1;

    // No render-to-cube-map: no point-light map.
    caps.hasRenderToCubemap = false;
    ShadowMapDescription point;
    EXPECT_FALSE(CalculateShadowMapDescription(data, kShadowLightPoint, full, point));
    caps.hasRenderToCubemap = true;

    // The budget halves the map until it fits into 30 % of what is left; below 5 texels, no map.
    ShadowMapDescription map{ 2048, 2048, kRTFormatDepth, false };
    ASSERT_TRUE(FitShadowMapToMemoryBudget(map, 16.0f, 0.0)); // 4.8 MB: 2048^2 x 2 bytes is 8 MB
    EXPECT_EQ(map.width, 1024);
    ShadowMapDescription tiny{ 2048, 2048, kRTFormatDepth, false };
    EXPECT_FALSE(FitShadowMapToMemoryBudget(tiny, 16.0f, 16.0 * 1024 * 1024));
    ShadowMapDescription roomy{ 512, 512, kRTFormatDepth, false };
    ASSERT_TRUE(FitShadowMapToMemoryBudget(roomy, 256.0f, 0.0));
    EXPECT_EQ(roomy.width, 512);
}

// --- Frames ----------------------------------------------------------------------------------------

TEST_F(ShadowTest, DirectionalLightShadowsThePlaneAlongItsDirection)
{
    ASSERT_TRUE(IsShadowCapable());
    MakeCamera(1);
    Material& material = *Material::CreateForShader(NewShader(ShadowedShader(false)), 0);
    AddScaled(material, Vector3f(0, 0, 0), 3.0f);
    MeshRenderer& caster = AddScaled(material, Vector3f(0, 0, -3), 0.2f);
    scenetest::TestLight& light = AddLight(kLightDirectional, Vector3f(0, 0, -20), Vector3f(0, 45, 0));
    const Vector3f forward = light.GetGameObjectPtr()->QueryComponent<Transform>()->TransformDirection(Vector3f(0, 0, 1));
    ASSERT_GT(forward.x, 0.5f);
    // The caster at z = -3 throws its shadow 3 x / z further along x on the plane.
    const float shift = 3.0f * forward.x / forward.z;

    RenderFrame();
    ExpectRow(24, [&](float x) {
        if (std::fabs(x) < 2.0f + 0.8f)
            return std::fabs(x) < 2.0f - 0.8f ? kLit : -1; // the caster itself, lit
        return Expect(x, shift - 2.0f, shift + 2.0f, Shadowed(0.6f), kLit);
    }, "directional");
    EXPECT_TRUE(gShaderKeywords.IsEnabled(kKeywordShadowsOff));
    EXPECT_FALSE(gShaderKeywords.IsEnabled(kKeywordShadowsDepth));
    EXPECT_EQ(GetTempRenderTexturePool()->GetTakenCount(), 0) << "the map goes back to the pool";

    // Strength 1 makes the shadow black.
    light.shadowStrength = 1.0f;
    RenderFrame();
    EXPECT_NEAR(Read(int(32 + shift + 0.5f), 24)[0], 0, 6);

    // A caster that casts no shadow leaves the plane lit.
    caster.SetCastShadows(false);
    RenderFrame();
    EXPECT_NEAR(Read(int(32 + shift + 0.5f), 24)[0], kLit, 6);
    caster.SetCastShadows(true);

    // A plane beyond the shadow distance receives nothing (the camera is 10 away).
    Level().shadowDistance = 8.0f;
    RenderFrame();
    EXPECT_NEAR(Read(int(32 + shift + 0.5f), 24)[0], kLit, 6);
}

TEST_F(ShadowTest, SpotAndPointLightsShadowThroughTheAdditivePass)
{
    ASSERT_TRUE(IsShadowCapable());
    MakeCamera(1);
    Material& material = *Material::CreateForShader(NewShader(ShadowedShader(true)), 0);
    AddScaled(material, Vector3f(0, 0, 0), 3.0f);
    AddScaled(material, Vector3f(0, 0, -4), 0.2f);

    // A light at (-6, 0, -8): the caster halfway to the plane throws a shadow twice its size,
    // centred at x = 6 (from 2 to 10).
    struct Case
    {
        int kind;
        const char* name;
    };
    for (const Case& c : { Case{ kLightSpot, "spot" }, Case{ kLightPoint, "point" } })
    {
        scenetest::TestLight& light = AddLight(c.kind, Vector3f(-6, 0, -8));
        light.SetRange(30.0f);
        light.SetSpotAngle(140.0f);
        RenderFrame();
        ExpectRow(24, [&](float x) {
            if (std::fabs(x) < 2.8f)
                return -1;
            if (x < -12.0f || x > 14.0f)
                return -1;
            return Expect(x, 2.0f, 10.0f, Shadowed(0.6f), kLit);
        }, c.name);
        // Above the caster's shadow (|y| > 4 on the plane) the light reaches.
        EXPECT_NEAR(Read(32 + 6, 24 + 8)[0], kLit, 6) << c.name;
        EXPECT_TRUE(gShaderKeywords.IsEnabled(kKeywordShadowsOff)) << c.name;
        EXPECT_EQ(GetTempRenderTexturePool()->GetTakenCount(), 0) << c.name;
        DestroyGameObjectHierarchy(*light.GetGameObjectPtr());
        m_Objects.pop_back();
    }
}

TEST_F(ShadowTest, CandidatesAndParts)
{
    Camera& camera = MakeCamera(1);
    Material& withCaster = *Material::CreateForShader(NewMappedShader("Test/Shadowed", ShadowedShader(false)), 0);
    Material& without = *Material::CreateForShader(NewShader(kNoCasterShader), 0);
    Material& viaFallback = *Material::CreateForShader(NewShader(kCasterOnlyFallbackShader), 0);
    MeshRenderer& a = MakeQuad(withCaster, Vector3f(0, 0, 0));
    MeshRenderer& b = MakeQuad(without, Vector3f(0, 0, 0));
    MeshRenderer& c = MakeQuad(viaFallback, Vector3f(0, 0, 0));
    RenderFrame();

    ShadowCullData data;
    PrepareShadowCullData(camera, camera.GetPosition(), data);
    RendererScene& scene = GetRendererScene();
    auto nodeOf = [&](MeshRenderer& renderer) -> int {
        for (int i = 0; i < scene.GetNodeCount(); ++i)
            if (scene.GetNode(i).renderer == static_cast<BaseRenderer*>(&renderer))
                return i;
        return -1;
    };
    const int na = nodeOf(a), nb = nodeOf(b), nc = nodeOf(c);
    ASSERT_GE(na, 0);
    ASSERT_GE(nb, 0);
    ASSERT_GE(nc, 0);

    ShadowCasterCollection collection;
    collection.cullData = &data;
    MinMaxAABB bounds;
    collection.casterBounds = &bounds;
    collection.cullingMask = 0xFFFFFFFFu;
    const AABB& box = scene.GetBounds(na);

    struct Case
    {
        const char* name;
        std::function<void()> change;
        bool candidate;
    };
    const Case cases[] = {
        { "plain", [] {}, true },
        { "cast shadows off", [&] { a.SetCastShadows(false); }, false },
        { "layer outside the mask", [&] { collection.cullingMask = ~(1u << a.GetLayer()); }, false },
        { "lightmapped, not excluded", [&] { a.SetLightmapIndex(3); }, true },
        { "lightmapped, excluded", [&] { a.SetLightmapIndex(3); collection.excludeLightmapped = true; }, false },
        { "planar layer cull distance passed", [&] { data.layerCullDistances[a.GetLayer()] = 5.0f; }, false },
        { "planar layer cull distance not reached", [&] { data.layerCullDistances[a.GetLayer()] = 15.0f; }, true },
        { "spherical layer cull distance passed",
            [&] { data.layerCullDistances[a.GetLayer()] = 9.0f; data.layerCullSpherical = true; }, false },
        { "spherical layer cull distance not reached",
            [&] { data.layerCullDistances[a.GetLayer()] = 11.0f; data.layerCullSpherical = true; }, true },
    };
    for (const Case& k : cases)
    {
        a.SetCastShadows(true);
        a.SetLightmapIndex(-1);
        collection.cullingMask = 0xFFFFFFFFu;
        collection.excludeLightmapped = false;
        PrepareShadowCullData(camera, camera.GetPosition(), data);
        k.change();
        EXPECT_EQ(IsShadowCasterCandidate(collection, scene.GetNode(na), box), k.candidate) << k.name;
    }
    a.SetLightmapIndex(-1);

    // Parts: a shader without a caster pass adds no caster; one through its fallback does.
    collection.casters.clear();
    collection.parts.clear();
    AddShadowCaster(scene.GetNode(nb), scene.GetBounds(nb), collection, true);
    EXPECT_EQ(collection.casters.size(), 0u);
    EXPECT_FALSE(bounds.IsValid());
    AddShadowCaster(scene.GetNode(nc), scene.GetBounds(nc), collection, true);
    AddShadowCaster(scene.GetNode(na), scene.GetBounds(na), collection, false);
    ASSERT_EQ(collection.casters.size(), 2u);
    EXPECT_EQ(collection.parts.size(), 2u);
    EXPECT_EQ(collection.casters[0].cascadeMask, 1u);
    EXPECT_TRUE(bounds.IsValid()) << "the growing caster grew the bounds";

    // A replacement shader with a tag the material's shader lacks takes nothing; without a tag
    // every material draws with the replacement.
    data.replacementShader = withCaster.GetShader();
    data.replacementTag = "RenderType";
    collection.casters.clear();
    collection.parts.clear();
    AddShadowCaster(scene.GetNode(nb), scene.GetBounds(nb), collection, false);
    EXPECT_EQ(collection.casters.size(), 0u);
    data.replacementTag.clear();
    AddShadowCaster(scene.GetNode(nb), scene.GetBounds(nb), collection, false);
    ASSERT_EQ(collection.casters.size(), 1u);
    EXPECT_EQ(collection.parts[0].shader, withCaster.GetShader());
    data.replacementShader = nullptr;

    // A spot light aimed at the quads collects the casting ones, and every spot caster grows the
    // bounds (no node carries occlusion data here).
    scenetest::TestLight& spot = AddLight(kLightSpot, Vector3f(0, 0, -5));
    spot.SetRange(20.0f);
    spot.SetSpotAngle(60.0f);
    PrepareShadowCullData(camera, camera.GetPosition(), data);
    ShadowCasterCollection spotCasters;
    MinMaxAABB spotBounds;
    spotCasters.cullData = &data;
    spotCasters.casterBounds = &spotBounds;
    CollectShadowCasters(spot, spotCasters);
    EXPECT_EQ(spotCasters.casters.size(), 2u) << "the quad without a caster pass is not collected";
    EXPECT_TRUE(spotBounds.IsValid());
    // Turned away, it collects nothing.
    spot.GetGameObject().QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0, 180, 0) * kDeg2Rad));
    ShadowCasterCollection away;
    MinMaxAABB awayBounds;
    away.cullData = &data;
    away.casterBounds = &awayBounds;
    CollectShadowCasters(spot, away);
    EXPECT_EQ(away.casters.size(), 0u);
}

TEST_F(ShadowTest, CastersDrawSortedAndBatchedWithTheStatistic)
{
    ASSERT_TRUE(IsShadowCapable());
    MakeCamera(1);
    Material& material = *Material::CreateForShader(NewShader(ShadowedShader(false)), 0);
    AddScaled(material, Vector3f(0, 0, 0), 3.0f);
    AddScaled(material, Vector3f(-6, 0, -3), 0.2f);
    AddScaled(material, Vector3f(6, 0, -5), 0.2f);
    AddLight(kLightDirectional, Vector3f(0, 0, -20), Vector3f(0, 45, 0));

    RenderFrame();
    // Three casters, each one part.
    const GfxDeviceStats::Counters& counters = Device().GetFrameStats().counters;
    EXPECT_EQ(counters.renderingCounters[GfxDeviceStats::kShadowCasterCounter], 3);
    // One material and mesh at three depths: one pass application, one batch. (The receivers'
    // own passes are not batched: under the shadow light each of them casts.)
    EXPECT_EQ(counters.batches, 1);
    EXPECT_EQ(counters.batchedDrawCalls, 3);
}

TEST_F(ShadowTest, ReceivingValuesAndKeywords)
{
    Camera& camera = MakeCamera(1);
    scenetest::TestLight& light = AddLight(kLightDirectional, Vector3f(0, 0, -20));
    light.shadowStrength = 0.7f;
    RenderTexture* map = GetTempRenderTexturePool()->Acquire(512, 512, 1, kRTFormatDepth);
    ASSERT_NE(map, nullptr);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    SetupShadowReceiving(camera, light, map, matrix, true);
    const BuiltinShaderParamValues& values = Device().GetBuiltinParamValues();
    const Vector4f& first = values.GetVectorParam(kShaderVecShadowOffsets0);
    const Vector4f& last = values.GetVectorParam(kShaderVecShadowOffsets0 + 3);
    EXPECT_FLOAT_EQ(first.x, -1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(first.y, -1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(last.x, 1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(last.y, 1.0f / 1024.0f);
    const Vector4f& data = values.GetVectorParam(kShaderVecLightShadowData);
    const Vector4f& fade = values.GetVectorParam(kShaderVecLightmapFade);
    EXPECT_NEAR(data.x, 0.3f, 1e-6f);
    EXPECT_EQ(data.z, 0.0f);
    EXPECT_EQ(data.w, 0.0f);
    EXPECT_EQ(data.y, fade.y);
    EXPECT_NE(fade.z, 0.0f) << "the lightmap fade keeps all four";
    GetTempRenderTexturePool()->Release(map);

    struct Case
    {
        int kind;
        int on;
    };
    for (const Case& c : { Case{ kShadowLightDirectional, kKeywordShadowsDepth }, Case{ kShadowLightSpot, kKeywordShadowsDepth },
             Case{ kShadowLightPoint, kKeywordShadowsCube } })
    {
        SetShadowsKeywords(c.kind, kShadowHard, false, false);
        EXPECT_TRUE(gShaderKeywords.IsEnabled(c.on)) << c.kind;
        EXPECT_FALSE(gShaderKeywords.IsEnabled(kKeywordShadowsNative)) << c.kind;
        EXPECT_FALSE(gShaderKeywords.IsEnabled(kKeywordShadowsOff)) << c.kind;
    }
    SetNoShadowsKeywords();
}

TEST_F(ShadowTest, RefusalsTakeNothingFromThePool)
{
    ASSERT_TRUE(IsShadowCapable());
    Camera& camera = MakeCamera(1);
    Material& material = *Material::CreateForShader(NewShader(ShadowedShader(false)), 0);
    AddScaled(material, Vector3f(0, 0, 0), 3.0f);
    scenetest::TestLight& point = AddLight(kLightPoint, Vector3f(0, 0, -5));
    RenderFrame();
    ShadowCullData data;
    PrepareShadowCullData(camera, camera.GetPosition(), data);
    Matrix4x4f matrices[4];
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    const int created = pool.GetCreatedCount();

    // Empty receiver bounds.
    EXPECT_EQ(RenderShadowMap(data, MinMaxAABB(), false, point, matrices), nullptr);
    const MinMaxAABB receivers(Vector3f(-30, -30, -0.01f), Vector3f(30, 30, 0.01f));
    // No render-to-cube-map.
    GetGraphicsCaps().hasRenderToCubemap = false;
    EXPECT_EQ(RenderShadowMap(data, receivers, false, point, matrices), nullptr);
    GetGraphicsCaps().hasRenderToCubemap = true;
    EXPECT_EQ(pool.GetCreatedCount(), created);
    // No caster (the only renderer casts none): the map goes back.
    m_Objects[1]->QueryComponent<MeshRenderer>()->SetCastShadows(false);
    EXPECT_EQ(RenderShadowMap(data, receivers, false, point, matrices), nullptr);
    EXPECT_EQ(pool.GetTakenCount(), 0);
    // A budget that leaves no room.
    m_Objects[1]->QueryComponent<MeshRenderer>()->SetCastShadows(true);
    GetGraphicsCaps().videoMemoryMB = 0.001f;
    EXPECT_EQ(RenderShadowMap(data, receivers, false, point, matrices), nullptr);
    EXPECT_EQ(pool.GetTakenCount(), 0);
}

// --- Screen-space collection, blur and the pre-pass ------------------------------------------------

namespace
{
// The collector pass writes the shadow (1 or 1 - strength) in red and the depth in alpha; the
// base pass of SHADOWS_SCREEN reads the collected texture at the pixel.
std::string CollectingShader()
{
    const char* keywords[3] = { "\"SHADOWS_OFF\"", "\"SHADOWS_DEPTH\"", "\"SHADOWS_SCREEN\"" };
    const std::string screen = "uniform sampler2D _ShadowMapTexture; varying highp vec4 vShadow; varying highp vec3 vToLight;\n"
                               "void main() { highp float lit = texture2D(_ShadowMapTexture, gl_FragCoord.xy / vec2(64.0, 48.0)).r;\n"
                               "  gl_FragColor = vec4(vec3(0.784 * lit), 1.0); }";
    const std::string base = std::string("Pass { Tags { \"LightMode\"=\"ForwardBase\" }\nProgram \"vp\" {\n") +
        Program(keywords[0], kReceiverVertex, ReceiverFragment("0.784", "")) +
        Program(keywords[1], kReceiverVertex, ReceiverFragment("0.784", kDepthTerm)) +
        Program(keywords[2], kReceiverVertex, screen) + "}\n" + EmptyFragmentPrograms(keywords, 3) + "}\n";
    const char* none[1] = { "" };
    const std::string collector = std::string("Pass { Tags { \"LightMode\"=\"ShadowCollector\" }\nProgram \"vp\" {\n") +
        Program("", kReceiverVertex,
            "uniform sampler2D _ShadowMapTexture; uniform highp vec4 _LightShadowData;\n"
            "varying highp vec4 vShadow; varying highp vec3 vToLight;\n"
            "void main() { highp float lit = 1.0;\n" + std::string(kDepthTerm) +
                "\n  gl_FragColor = vec4(lit, 1.0, 1.0, gl_FragCoord.z); }") +
        "}\n" + EmptyFragmentPrograms(none, 1) + "}\n";
    return "Shader \"Test/Collecting\" { SubShader { " + base + collector + scenetest::ShadowCasterPass() + "} }";
}
} // namespace

TEST_F(ShadowTest, CollectionAndBlurUnderTheCollectorOverride)
{
    ASSERT_TRUE(IsShadowCapable());
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasShadowCollectorPass = true;
    caps.renderingFlag2 = false; // soft shadows allowed
    Level().shadows = 2;
    NewMappedShader("Hidden/Shadow-ScreenBlur", kShadowScreenBlurShader);
    NewMappedShader("Hidden/Shadow-ScreenBlurRotated", kShadowScreenBlurRotatedShader);
    Camera& camera = MakeCamera(1);
    Material& material = *Material::CreateForShader(NewShader(CollectingShader()), 0);
    AddScaled(material, Vector3f(0, 0, 0), 3.0f);
    AddScaled(material, Vector3f(0, 0, -6), 0.4f);
    scenetest::TestLight& light = AddLight(kLightDirectional, Vector3f(0, 0, -20), Vector3f(0, 45, 0));

    // Hard: the collected shadow is sampled as it is. The caster at z = -6 shadows 2 < x < 10.
    RenderFrame();
    ExpectRow(24, [&](float x) {
        if (std::fabs(x) < 4.8f)
            return -1;
        return Expect(x, 2.0f, 10.0f, Shadowed(0.6f), kLit);
    }, "collected");
    EXPECT_EQ(GetTempRenderTexturePool()->GetTakenCount(), 0);

    // The receivers' collector items of the opaque range, sorted by pass hash and then key.
    CameraRenderLoop& context = *camera.GetRenderLoop();
    ForwardRenderLoop& loop = *context.forwardLoop;
    loop.Run(context, context.opaqueEntries, true, false, nullptr, false, false);
    dynamic_array<ShadowCollectorItem> items;
    ASSERT_EQ(loop.SortCollectorReceivers(items), 2);
    EXPECT_TRUE(items[0].hash < items[1].hash || (items[0].hash == items[1].hash && items[0].key <= items[1].key));

    // Soft: blurred, the middle of the shadow stays dark and far pixels lit.
    light.shadowType = kShadowSoft;
    RenderFrame();
    EXPECT_LT(Read(32 + 7, 24)[0], 150);
    EXPECT_NEAR(Read(32 - 20, 24)[0], kLit, 6);
    EXPECT_EQ(GetTempRenderTexturePool()->GetTakenCount(), 0) << "the collected texture went back after the blur";
}

TEST_F(ShadowTest, BlurRadiusOffsetsAndParameters)
{
    Camera& camera = MakeCamera(1);
    GetCameraRegistry().SetCurrentCamera(&camera);
    {
        // Without either blur shader the collected texture comes back as it is.
        RenderTexture* collected = GetTempRenderTexturePool()->Acquire(64, 48, 0, kRTFormatARGB32);
        ASSERT_NE(collected, nullptr);
        EXPECT_EQ(BlurScreenSpaceShadows(collected, 1000.0f, 4.0f, 1.0f), collected);
        GetTempRenderTexturePool()->Release(collected);
    }
    Shader* rotated = NewMappedShader("Hidden/Shadow-ScreenBlurRotated", kShadowScreenBlurRotatedShader);
    Shader* plain = NewMappedShader("Hidden/Shadow-ScreenBlur", kShadowScreenBlurShader);
    GetCameraRegistry().SetCurrentCamera(&camera);
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    static const FastPropertyName offset0(FastPropertyName::Intern("_BlurOffsets0"));
    static const std::int32_t params = FastPropertyName::Intern("orvel_ShadowBlurParams");

    struct Case
    {
        float windowWidth, windowHeight;
        bool rotatedSupported;
        float radius;
    };
    const Case cases[] = {
        { 320, 480, true, 3.2f },  // m 1, rotated: 0.8 x softness
        { 1024, 768, true, 6.4f }, // m 2
        { 640, 480, false, 4.0f }, // plain: the softness
    };
    for (const Case& c : cases)
    {
        CameraRegistrySetWindowRect(0, 0, c.windowWidth, c.windowHeight);
        RenderTexture* collected = pool.Acquire(64, 48, 0, kRTFormatARGB32);
        ASSERT_NE(collected, nullptr);
        // An unsupported rotated shader falls back to the plain blur.
        Shader* used = c.rotatedSupported ? rotated : plain;
        if (!c.rotatedSupported)
            rotated->SetScript("Shader \"Hidden/Shadow-ScreenBlurRotated\" { SubShader { Pass { Program \"vp\" { "
                               "SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nvoid main() { broken }\n#endif\n\" } } } } }");
        RenderTexture* blurred = BlurScreenSpaceShadows(collected, 1000.0f, 4.0f, 1.0f);
        ASSERT_NE(blurred, nullptr);
        EXPECT_NE(blurred, collected);
        EXPECT_FALSE(pool.IsTaken(*collected)) << "the input goes back to the pool";
        ASSERT_FALSE(used->GetUsers().empty());
        const ColorRGBAf first = used->GetUsers().back()->GetColor(offset0);
        EXPECT_NEAR(first.r, -0.957152f * c.radius / 64.0f, 1e-5f) << c.windowWidth;
        EXPECT_NEAR(first.g, -0.387798f * c.radius / 48.0f, 1e-5f) << c.windowWidth;
        const float* blurParams = Tintcraft::GetGlobalProperties()->FindVector(params);
        ASSERT_NE(blurParams, nullptr);
        EXPECT_NEAR(blurParams[0], 0.0002f, 1e-7f);
        EXPECT_NEAR(blurParams[1], 0.004f, 1e-7f);
        pool.Release(blurred);
    }
    CameraRegistrySetWindowRect(0, 0, 64, 48);
    GetCameraRegistry().SetCurrentCamera(nullptr);
}

TEST_F(ShadowTest, PrePassCollectsADirectionalLightsShadow)
{
    ASSERT_TRUE(IsShadowCapable());
    Camera& camera = MakeCamera(1);
    Material& material = *Material::CreateForShader(NewShader(ShadowedShader(false)), 0);
    MeshRenderer& plane = AddScaled(material, Vector3f(0, 0, 0), 3.0f);
    AddScaled(material, Vector3f(0, 0, -6), 0.4f);
    scenetest::TestLight& light = AddLight(kLightDirectional, Vector3f(0, 0, -20), Vector3f(0, 45, 0));
    RenderFrame();
    GetCameraRegistry().SetCurrentCamera(&camera);

    // The collect shader of this test writes the map's depth at its first texel, in the border
    // a single cascade leaves at the clear value.
    Material& collect = *Material::CreateForShader(NewShader(
        "Shader \"Test/Collect\" { SubShader { Pass { ZTest Always Cull Off ZWrite Off\nProgram \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
        "#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\nuniform sampler2D _ShadowMapTexture;\n"
        "void main() { gl_FragColor = vec4(texture2D(_ShadowMapTexture, vec2(0.001, 0.001)).r); }\n#endif\n\" } }\n"
        "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }"), 0);
    Material& lighting = *Material::CreateForShader(NewShader("Shader \"Test/Lighting\" { Properties { "
        "_ShadowMapTexture (\"Shadow\", 2D) = \"white\" {} } SubShader { Pass { Color (1,1,1,1) } } }"), 0);

    ShadowCullData data;
    PrepareShadowCullData(camera, camera.GetPosition(), data);
    AABB planeBounds;
    plane.GetWorldBounds(planeBounds);
    const MinMaxAABB receivers(planeBounds);
    PrePassLightShadowRequest request;
    request.camera = &camera;
    request.cullData = &data;
    request.receiverBounds = &receivers;
    request.light = &light;
    request.shadowType = kShadowHard;
    request.collectMaterial = &collect;
    request.lightingMaterial = &lighting;
    request.view = camera.GetWorldToCameraMatrix();
    request.projection = camera.GetProjectionMatrix();

    RenderTexture* shadow = RenderPrePassLightShadows(request);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->GetWidth(), 64);
    EXPECT_EQ(shadow->GetHeight(), 48);
    EXPECT_TRUE(gShaderKeywords.IsEnabled(kKeywordShadowsScreen));
    static const FastPropertyName shadowMapName(FastPropertyName::Intern("_ShadowMapTexture"));
    EXPECT_EQ(lighting.GetTexture(shadowMapName), shadow);
    const BuiltinShaderParamValues& values = Device().GetBuiltinParamValues();
    EXPECT_NEAR(values.GetVectorParam(kShaderVecLightShadowData).x, 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(values.GetVectorParam(kShaderVecShadowOffsets0).x, -0.5f / 64.0f);
    // The collected texture holds what the collect pass read there: 1.
    RenderTexture::SetActiveTexture(shadow);
    EXPECT_GT(Read(10, 10)[0], 250);
    RenderTexture::SetActiveTexture(nullptr);
    EXPECT_EQ(GetTempRenderTexturePool()->GetTakenCount(), 1) << "only the collected texture is taken";
    GetTempRenderTexturePool()->Release(shadow);

    // Without the collect-shadows shader the light draws unshadowed.
    request.collectMaterial = nullptr;
    EXPECT_EQ(RenderPrePassLightShadows(request), nullptr);
    EXPECT_TRUE(gShaderKeywords.IsEnabled(kKeywordShadowsOff));
    EXPECT_EQ(GetTempRenderTexturePool()->GetTakenCount(), 0);
    GetCameraRegistry().SetCurrentCamera(nullptr);
}

// --- Directional cascades ------------------------------------------------------------------------

namespace
{
// The test kit's renderer-kind override: the device reports another renderer, so the quality
// level's cascade count applies.
struct RendererKindOverride : GfxDeviceGLES20
{
    static void Set(GfxDevice& device, int kind) { static_cast<RendererKindOverride&>(device).m_Renderer = kind; }
};

Vector3f ToTexture(const Matrix4x4f& m, const Vector3f& p)
{
    Vector3f out;
    m.PerspectiveMultiplyPoint3(p, out);
    return out;
}
} // namespace

TEST_F(ShadowTest, CascadesAreTilesOfOneMap)
{
    ASSERT_TRUE(IsShadowCapable());
    Camera& camera = MakeCamera(1);
    camera.SetOrthographic(false);
    camera.SetFov(60.0f);
    camera.SetNear(0.3f);
    Material& material = *Material::CreateForShader(NewShader(ShadowedShader(false)), 0);
    AddScaled(material, Vector3f(0, 0, 0), 0.3f);
    scenetest::TestLight& light = AddLight(kLightDirectional, Vector3f(0, 0, -20), Vector3f(10, 10, 0));
    light.shadowBias = 0.1f;
    RenderFrame();
    GetCameraRegistry().SetCurrentCamera(&camera);
    const MinMaxAABB receivers(Vector3f(-100, -100, -10), Vector3f(100, 100, 60));
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();

    // On the ES 2.0 device one cascade, whatever the quality level asks.
    Level().shadowCascades = 4;
    {
        ShadowCullData data;
        PrepareShadowCullData(camera, camera.GetPosition(), data);
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderShadowMap(data, receivers, false, light, matrices);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(data.cascadeCount, 1);
        EXPECT_EQ(map->GetWidth(), map->GetHeight());
        // 1 cascade: near, range, then 1.1, 1.21 and 1.331 times the range.
        EXPECT_NEAR(data.splitDistances[2], 1.1f * data.shadowRange, 1e-3f);
        EXPECT_NEAR(data.splitDistances[4], 1.331f * data.shadowRange, 1e-3f);
        EXPECT_NEAR(data.splitFractions[3], 1.21f, 1e-5f);
        // The caster bias follows the projection's depth scale.
        const float m22 = Device().GetGpuProjectionMatrix().Get(2, 2);
        EXPECT_NEAR(Device().GetBuiltinParamValues().GetVectorParam(kShaderVecLightShadowBias).x, -m22 * 0.1f, 1e-7f);
        EXPECT_EQ(Device().GetBuiltinParamValues().GetVectorParam(kShaderVecLightShadowBias).y, 1.0f);
        pool.Release(map);
    }

    struct Case
    {
        int count;
        int columns, rows;
    };
    for (const Case& c : { Case{ 2, 2, 1 }, Case{ 4, 2, 2 } })
    {
        RendererKindOverride::Set(Device(), 0);
        Level().shadowCascades = c.count;
        ShadowCullData data;
        PrepareShadowCullData(camera, camera.GetPosition(), data);
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderShadowMap(data, receivers, false, light, matrices);
        RendererKindOverride::Set(Device(), 8);
        ASSERT_NE(map, nullptr) << c.count;
        EXPECT_EQ(data.cascadeCount, c.count);
        EXPECT_EQ(map->GetWidth(), c.count == 2 ? 2 * map->GetHeight() : map->GetHeight()) << c.count;
        for (int i = 0; i < 4; ++i)
        {
            const bool zero = matrices[i].Get(3, 3) == 0.0f && matrices[i].Get(0, 0) == 0.0f;
            EXPECT_EQ(zero, i >= c.count) << c.count << " cascade " << i;
        }
        // A point on the view axis in the middle of cascade i lands in tile i.
        for (int i = 0; i < c.count; ++i)
        {
            const float depth = 0.5f * (data.splitDistances[i] + data.splitDistances[i + 1]);
            const Vector3f p = camera.GetPosition() + Vector3f(0, 0, depth);
            const Vector3f t = ToTexture(matrices[i], p);
            const int column = i % c.columns, row = i / c.columns;
            EXPECT_GE(t.x, float(column) / float(c.columns)) << c.count << " cascade " << i;
            EXPECT_LE(t.x, float(column + 1) / float(c.columns)) << c.count << " cascade " << i;
            EXPECT_GE(t.y, float(row) / float(c.rows)) << c.count << " cascade " << i;
            EXPECT_LE(t.y, float(row + 1) / float(c.rows)) << c.count << " cascade " << i;
        }
        pool.Release(map);
    }
    Level().shadowCascades = 1;

    // Receivers that shrink to a point leave the close-fit region without width: the cascade is
    // not drawn and its matrix stays zero instead of filling with NaN.
    {
        ShadowCullData data;
        PrepareShadowCullData(camera, camera.GetPosition(), data);
        Matrix4x4f matrices[4];
        for (Matrix4x4f& m : matrices)
            m.SetIdentity();
        const MinMaxAABB point(Vector3f(0, 0, 5), Vector3f(0, 0, 5));
        RenderTexture* map = RenderShadowMap(data, point, false, light, matrices);
        ASSERT_NE(map, nullptr);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(matrices[0][k], 0.0f) << k;
        pool.Release(map);
    }

    // The stable fit: a camera moved by much less than a texel leaves the light camera where it
    // was; moved by several texels, the map follows.
    Level().shadowProjection = 1;
    Transform& transform = *camera.GetGameObject().QueryComponent<Transform>();
    auto matrixAt = [&](const Vector3f& position) {
        transform.SetPosition(position);
        ShadowCullData data;
        PrepareShadowCullData(camera, camera.GetPosition(), data);
        Matrix4x4f matrices[4];
        RenderTexture* map = RenderShadowMap(data, receivers, false, light, matrices);
        EXPECT_NE(map, nullptr);
        if (map != nullptr)
            pool.Release(map);
        return matrices[0];
    };
    const Matrix4x4f before = matrixAt(Vector3f(0, 0, -10));
    const Matrix4x4f nudged = matrixAt(Vector3f(0.0001f, 0.0001f, -10));
    const Matrix4x4f moved = matrixAt(Vector3f(3.0f, 2.0f, -10));
    EXPECT_TRUE(MatricesApproximatelyEqual(before, nudged, 1e-6f));
    EXPECT_FALSE(MatricesApproximatelyEqual(before, moved, 1e-4f));
    GetCameraRegistry().SetCurrentCamera(nullptr);
}

TEST_F(ShadowTest, ThePrePassShadowTextureIsTheMainLightsAndStaysWithThePrePass)
{
    ASSERT_TRUE(IsShadowCapable());
    Camera& camera = MakeCamera(1);
    Material& material = *Material::CreateForShader(NewShader(CollectingShader()), 0);
    AddScaled(material, Vector3f(0, 0, 0), 3.0f);
    AddLight(kLightDirectional, Vector3f(0, 0, -20), Vector3f(0, 45, 0));
    RenderFrame();

    // A screen-space shadow of half strength everywhere, as the pre-pass would hand it over.
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    RenderTexture* screenShadow = pool.Acquire(64, 48, 0, kRTFormatARGB32);
    ASSERT_NE(screenShadow, nullptr);
    RenderTexture::SetActiveTexture(screenShadow);
    const float half[4] = { 0.5f, 0.5f, 0.5f, 1.0f };
    Device().Clear(kGfxClearColor, half, 1.0f, 0);
    RenderTexture::SetActiveTexture(nullptr);

    CameraRenderLoop& context = *camera.GetRenderLoop();
    GetCameraRegistry().SetCurrentCamera(&camera);
    GetLightManager()->StartLightCulling(context.shadowCullData, false);
    context.forwardLoop->Run(context, context.opaqueEntries, true, false, screenShadow, false, true);
    GetLightManager()->EndLightCulling();
    GetCameraRegistry().SetCurrentCamera(nullptr);
    EXPECT_NEAR(Read(32, 24)[0], 100, 6) << "the base pass samples the handed-over shadow";
    EXPECT_TRUE(pool.IsTaken(*screenShadow)) << "the pre-pass texture is not released by the forward loop";
    EXPECT_EQ(pool.GetTakenCount(), 1);
    pool.Release(screenShadow);
}
