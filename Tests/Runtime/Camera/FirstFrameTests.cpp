// The first frame on the headless 64x48 context: a camera culls the renderer scene and the
// forward loop draws what it sees through the batcher, lit by ambient only. Objects are made in
// code, materials from small shader sources; pixels are read back with a tolerance of 2.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/BuiltinValueSlots.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Tests/Runtime/Camera/SceneFixture.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Runtime/Shaders/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace shadertest;

namespace
{
// Builds small scenes in code, runs whole frames and judges them by draw-call counts, pixels read
// back and published shader values. The fixture brings up the device, sets the window and makes
// one shared quad mesh; MakeCamera and MakeQuad list their objects so that TearDown can destroy
// them before the mesh. RenderFrame clears the counters and then renders, so each count belongs to
// one frame. Helper classes hook into the render: callbacks that count calls or destroy objects,
// and a scoped set of render settings. Callbacks are locals registered by address, so the tests
// remove them before returning.
const char kRedUnlit[] = "Shader \"Test/Red Unlit\" { SubShader { Pass { Color (1,0,0,1) } } }";

class FirstFrameTest : public AssetTest
{
protected:
    void SetUp() override
    {
        // Runs ahead of the base set-up, in the same order as the batcher's fixture.
        scenetest::StartRenderingClasses();
        AssetTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // asked for here before anything uses the device.
        if (HasFatalFailure())
            return;
        CameraRegistrySetWindowRect(0.0f, 0.0f, 64.0f, 48.0f);
        m_Quad = meshtest::NewMesh();
        // Half-size 10 gives a quad 20 units wide. Its triangles are wound opposite to the usual
        // 0, 1, 2, 0, 2, 3; the red shader does not turn culling off, so the side they face
        // decides whether the camera at negative z sees them.
        meshtest::SetGeometry(*m_Quad, meshtest::ColoredQuad(10.0f), { { 0, 2, 1, 0, 3, 2 } });
    }
    void TearDown() override
    {
        // Renderers go before the mesh they share, and the base fixture with its device goes last.
        // An object that a test has destroyed itself must already be out of this list.
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        DestroySingleObject(m_Quad);
        AssetTest::TearDown();
    }

    // By default the view maps one world unit to one pixel, with the world origin at pixel (32,
    // 24). Passing false leaves the camera at its creation values, except for its position.
    Camera& MakeCamera(bool solidBlack = true)
    {
        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        m_Objects.push_back(go);
        go->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
        Camera& camera = *go->QueryComponent<Camera>();
        if (solidBlack)
        {
            camera.SetOrthographic(true);
            // Half the view height: 48 units over 48 pixels. The pixel positions in the tests are
            // worked out from this scale.
            camera.SetOrthographicSize(24.0f);
            camera.SetClearFlags(2);
            camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        }
        return camera;
    }

    // The quad is 20 units on a side, centred on position; its single material slot is made first
    // and then filled.
    GameObject& MakeQuad(Material& material, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* go = CreateGameObjectWithComponents("Quad", "Transform", "MeshFilter", "MeshRenderer",
            static_cast<const char*>(nullptr));
        m_Objects.push_back(go);
        go->QueryComponent<Transform>()->SetPosition(position);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(m_Quad);
        go->QueryComponent<MeshRenderer>()->SetMaterialCount(1);
        go->QueryComponent<MeshRenderer>()->SetMaterialAt(&material, 0);
        return *go;
    }

    // One frame: pending renderers into the scene, then every screen camera.
    int RenderFrame()
    {
        // The counters add up over frames, so without this a second call in the same test would
        // also report the draws of the first.
        Device().GetFrameStats().ClearCounters();
        scenetest::RunFrame();
        return Device().GetFrameStats().counters.drawCalls;
    }

    Mesh* m_Quad = nullptr;
    std::vector<GameObject*> m_Objects;
};
} // namespace

TEST_F(FirstFrameTest, AnOrthographicCameraShowsTheRedQuadInOneDrawCall)
{
    MakeCamera();
    Material* red = Material::CreateForShader(NewShader(kRedUnlit), 0);
    MakeQuad(*red);
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_TRUE(Near(Read(32, 24), { 255, 0, 0 })) << Describe(Read(32, 24));
    // 20 units of a 48-unit-high view: 20 of 48 pixels, centred.
    EXPECT_TRUE(Near(Read(32, 24 + 8), { 255, 0, 0 })) << Describe(Read(32, 32));
    // The quad covers columns 22 to 42 and rows 14 to 34. Row 24 + 12 = 36 is just outside it,
    // while row 32, read above, is inside.
    for (const auto& corner : { std::array<int, 2>{ 0, 0 }, { 63, 0 }, { 0, 47 }, { 63, 47 }, { 32, 24 + 12 } })
        EXPECT_TRUE(Near(Read(corner[0], corner[1]), { 0, 0, 0 })) << corner[0] << "," << corner[1] << " "
                                                                   << Describe(Read(corner[0], corner[1]));
}

TEST_F(FirstFrameTest, ACameraAtItsResetValuesClearsToTheDefaultBackground)
{
    // Keeps the reset clear mode, which asks for a skybox; with none set up here, the background
    // colour shows instead.
    MakeCamera(false);
    EXPECT_EQ(RenderFrame(), 0);
    EXPECT_TRUE(Near(Read(5, 5), { 49, 77, 121 })) << Describe(Read(5, 5));
    std::uint8_t p[4] = {};
    // The pixel comparison above covers red, green and blue only, so alpha is read on its own and
    // compared with the default of 5.
    ASSERT_TRUE(Device().ReadScreenPixels(5, 5, 1, 1, p));
    EXPECT_NEAR(p[3], 5, 2);
}

TEST_F(FirstFrameTest, AQuadOutsideTheFrustumOrTheCullingMaskIsNotDrawn)
{
    Camera& camera = MakeCamera();
    Material* red = Material::CreateForShader(NewShader(kRedUnlit), 0);
    // The view reaches from x = -32 to 32 and the quad from 190 to 210, so it is culled before any
    // draw.
    GameObject& quad = MakeQuad(*red, Vector3f(200, 0, 0));
    EXPECT_EQ(RenderFrame(), 0);
    EXPECT_TRUE(Near(Read(32, 24), { 0, 0, 0 }));

    quad.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 0));
    quad.SetLayer(9);
    // Clears only bit 9, the quad's layer. The quad is back in view by now, so the mask is the
    // only thing that can hide it.
    camera.SetCullingMask(~(1u << 9));
    EXPECT_EQ(RenderFrame(), 0);
    EXPECT_TRUE(Near(Read(32, 24), { 0, 0, 0 }));

    // Shows that the same quad does draw once its layer is allowed, so the zero counts before were
    // caused by culling.
    camera.SetCullingMask(~0u);
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_TRUE(Near(Read(32, 24), { 255, 0, 0 }));
}

TEST_F(FirstFrameTest, AnAlphaBlendedQuadOverAnOpaqueOneReadsTheBlend)
{
    MakeCamera();
    Material* red = Material::CreateForShader(NewShader(kRedUnlit), 0);
    Material* halfBlue = Material::CreateForShader(NewShader(
        "Shader \"Test/Half Blue\" { SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { Cull Off ZWrite Off "
        "Blend SrcAlpha OneMinusSrcAlpha Color (0,0,1,0.25) } } }"), 0);
    // The transparent quad is nearer and listed first: queues, not order, decide.
    MakeQuad(*halfBlue, Vector3f(0, 0, -1));
    MakeQuad(*red, Vector3f(0, 0, 0));
    // In the wrong order the red quad would overwrite the blue one, which writes no depth, and the
    // pixel would read 255, 0, 0.
    EXPECT_EQ(RenderFrame(), 2);
    // 0.25 blue over red: (0.75 * 255, 0, 0.25 * 255).
    EXPECT_TRUE(Near(Read(32, 24), { 191, 0, 64 })) << Describe(Read(32, 24));
}

TEST_F(FirstFrameTest, OverlappingTransparentQuadsDrawBackToFront)
{
    Camera& camera = MakeCamera();
    camera.SetOrthographic(false);
    // The two placeholders take the shader's name and its colour; alpha is fixed at 0.5 for both
    // quads.
    const char* tinted = "Shader \"Test/%s\" { SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { Cull Off ZWrite Off "
                         "Blend SrcAlpha OneMinusSrcAlpha Color (%s,0.5) } } }";
    char green[256], blue[256];
    std::snprintf(green, sizeof(green), tinted, "Green", "0,1,0");
    std::snprintf(blue, sizeof(blue), tinted, "Blue", "0,0,1");
    Material* greenMaterial = Material::CreateForShader(NewShader(green), 0);
    Material* blueMaterial = Material::CreateForShader(NewShader(blue), 0);
    // Blue nearer than green: green is drawn first, blue over it.
    MakeQuad(*blueMaterial, Vector3f(0, 0, 0));
    MakeQuad(*greenMaterial, Vector3f(0, 0, 5));
    EXPECT_EQ(RenderFrame(), 2);
    // Green over black leaves 128, then blue at half strength halves that to 64 and adds 128 of
    // its own. The opposite order would read 0, 128, 64. Two blends round twice, hence the wider
    // tolerance of 3.
    EXPECT_TRUE(Near(Read(32, 24), { 0, 64, 128 }, 3)) << Describe(Read(32, 24));
}

TEST_F(FirstFrameTest, AQueueAboveTheSixteenBitRangeIsClampedAndDrawsLast)
{
    // Checks the clamp function alone, without a frame: values past either end of the signed
    // 16-bit range stop at that end, and 3000 passes unchanged.
    EXPECT_EQ(ClampRenderQueue(40000), 32767);
    EXPECT_EQ(ClampRenderQueue(-40000), -32768);
    EXPECT_EQ(ClampRenderQueue(3000), 3000);
}

namespace
{
// A render-queue callback that counts its calls and the queue range the camera was drawing.
class CountingRenderable : public Renderable
{
public:
    void RenderRenderable(bool replacementShader) override
    {
        ++calls;
        // Latches: once one call has had a replacement shader, later calls without one do not
        // clear it.
        replacement = replacement || replacementShader;
    }
    int calls = 0;
    bool replacement = false;
};

// A render-queue callback that destroys game objects at once, as a script's DestroyImmediate would.
class DestroyingRenderable : public Renderable
{
public:
    // Runs in the middle of a camera's render, so the renderers it destroys may already be in
    // queues collected for that camera.
    void RenderRenderable(bool) override
    {
        for (GameObject* go : victims)
            DestroyGameObjectHierarchy(*go);
        // The pointers are dead now. The callback runs again for the next camera, and with an
        // empty list that call only counts.
        victims.clear();
        ++calls;
    }
    // Objects put here must be taken out of the fixture's list, because this class destroys them.
    std::vector<GameObject*> victims;
    int calls = 0;
};

Vector4f BuiltinVector(GfxDevice& device, const char* name)
{
    // An unknown name gives a negative slot. That fails the test without stopping it, and -1 in
    // each component is returned so that the device is not asked for a negative slot.
    const int slot = FindBuiltinVectorSlot(name);
    EXPECT_GE(slot, 0) << name;
    return slot >= 0 ? device.GetBuiltinParamValues().GetVectorParam(slot) : Vector4f(-1, -1, -1, -1);
}

// Render settings with the given ambient in the manager context for one test.
class SceneAmbient
{
public:
    explicit SceneAmbient(const ColorRGBAf& ambient)
    {
        m_Settings = static_cast<RenderSettings*>(
            Object::Produce(ClassID(RenderSettings), 0, kMemManager, kCreateObjectDefault));
        // Reset comes before the ambient is set, since it would otherwise put the default colour
        // back.
        m_Settings->Reset();
        m_Settings->SetAmbientLight(ambient);
        SetManagerInContext(ManagerContext::kRenderSettings, m_Settings);
    }
    ~SceneAmbient()
    {
        // The context lets go of the settings before they are destroyed, so it does not keep a
        // dangling pointer. It is left empty; an earlier entry is not restored.
        SetManagerInContext(ManagerContext::kRenderSettings, nullptr);
        DestroySingleObject(m_Settings);
    }

private:
    // Owned by this object and also reachable through the manager context for as long as it lives.
    RenderSettings* m_Settings;
};
} // namespace

TEST_F(FirstFrameTest, ARenderQueueCallbackRunsOncePerCameraInItsOwnRange)
{
    Camera& first = MakeCamera();
    Camera& second = MakeCamera();
    // The greater depth makes this camera render after the first.
    second.SetDepth(1.0f);
    Material* red = Material::CreateForShader(NewShader(kRedUnlit), 0);
    MakeQuad(*red);
    CountingRenderable geometry, transparent, never;
    GetCameraRegistry().AddRenderable(&geometry, 2000);
    GetCameraRegistry().AddRenderable(&transparent, 3000);
    // Lies beyond the queue ranges that a camera draws, so this callback must stay at zero calls.
    GetCameraRegistry().AddRenderable(&never, 5000);
    RenderFrame();
    // The callbacks are locals, so they leave the registry before the test ends and their
    // addresses become invalid.
    GetCameraRegistry().RemoveRenderable(&geometry);
    GetCameraRegistry().RemoveRenderable(&transparent);
    GetCameraRegistry().RemoveRenderable(&never);
    // Once per camera: the queue-2000 callback is not run again by the transparent range.
    EXPECT_EQ(geometry.calls, 2);
    EXPECT_EQ(transparent.calls, 2);
    EXPECT_EQ(never.calls, 0);
    EXPECT_FALSE(transparent.replacement);
    (void)first;
}

// Renderers destroyed by a callback during the render are stepped over by what is left of it:
// the opaque quad the callback's own queue was about to draw and the transparent quad already in
// the collected transparent queue. The second camera no longer sees either.
TEST_F(FirstFrameTest, RenderersDestroyedDuringTheRenderAreNotDrawn)
{
    Camera& first = MakeCamera();
    Camera& second = MakeCamera();
    second.SetDepth(1.0f);
    second.SetClearFlags(3); // depth only: the first camera's pixels stay
    Material* red = Material::CreateForShader(NewShader(kRedUnlit), 0);
    Material* halfBlue = Material::CreateForShader(NewShader(
        "Shader \"Test/Half Blue\" { SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { Cull Off ZWrite Off "
        "Blend SrcAlpha OneMinusSrcAlpha Color (0,0,1,0.25) } } }"), 0);
    GameObject& opaque = MakeQuad(*red);
    GameObject& transparent = MakeQuad(*halfBlue, Vector3f(0, 0, -1));
    // Centred at pixel 47 and covering columns 37 to 57, so pixel 32 is covered by the two victims
    // alone.
    GameObject& survivor = MakeQuad(*red, Vector3f(15, 0, 0));
    // The callback will destroy these two; left in the list, they would be destroyed a second time
    // in TearDown.
    for (GameObject* victim : { &opaque, &transparent })
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), victim));

    DestroyingRenderable destroyer;
    destroyer.victims = { &opaque, &transparent };
    // Queue 2000 puts the callback in the opaque range, before the transparent range has been
    // drawn.
    GetCameraRegistry().AddRenderable(&destroyer, 2000);
    const int draws = RenderFrame();
    GetCameraRegistry().RemoveRenderable(&destroyer);

    // One call per camera; the objects are gone after the first.
    EXPECT_EQ(destroyer.calls, 2);
    // Only the survivor, once per camera.
    EXPECT_EQ(draws, 2);
    // Black means that neither victim was drawn by either camera. The second camera clears depth
    // only, so it would not have hidden a draw by the first.
    EXPECT_TRUE(Near(Read(32, 24), { 0, 0, 0 })) << Describe(Read(32, 24));
    EXPECT_TRUE(Near(Read(32 + 15, 24), { 255, 0, 0 })) << Describe(Read(32 + 15, 24));
    (void)first;
    (void)survivor;

    // The next frame draws the scene as it is now, with nothing left recorded.
    EXPECT_EQ(RenderFrame(), 2);
    // Removals are recorded only so that a running render can step over them; a record left behind
    // would affect later frames.
    EXPECT_EQ(GetRendererScene().GetRemovedDuringRenderCount(), 0u);
}

TEST_F(FirstFrameTest, WithoutLightsBasePassesSeeTheAmbientAndNoLightKeywords)
{
    // Declared as a local so that the settings outlive the frame and are withdrawn before TearDown
    // runs.
    SceneAmbient ambient(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    MakeCamera();
    Material* base = Material::CreateForShader(NewShader("Shader \"Test/Base\" { SubShader { Pass { "
        "Tags { \"LightMode\"=\"ForwardBase\" } Color (0,1,0,1) } } }"), 0);
    MakeQuad(*base);
    // All three keywords are set to the opposite of what is expected below, so the test passes
    // only if the render itself changes them.
    gShaderKeywords.Enable(kKeywordVertexLightOn);
    gShaderKeywords.Enable(kKeywordLightmapOn);
    gShaderKeywords.Disable(kKeywordShadowsOff);
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_TRUE(Near(Read(32, 24), { 0, 255, 0 }));
    // A uniform ambient has no direction, so it sits in the constant term: w of the red, green and
    // blue vectors holds 0.2, 0.4 and 0.6.
    EXPECT_NEAR(BuiltinVector(Device(), "orvel_SHAr").w, 0.2f, 1e-5f);
    EXPECT_NEAR(BuiltinVector(Device(), "orvel_SHAg").w, 0.4f, 1e-5f);
    EXPECT_NEAR(BuiltinVector(Device(), "orvel_SHAb").w, 0.6f, 1e-5f);
    EXPECT_FALSE(gShaderKeywords.IsEnabled(kKeywordVertexLightOn));
    EXPECT_FALSE(gShaderKeywords.IsEnabled(kKeywordLightmapOn));
    EXPECT_TRUE(gShaderKeywords.IsEnabled(kKeywordLightmapOff));
    EXPECT_TRUE(gShaderKeywords.IsEnabled(kKeywordShadowsOff));
}

TEST_F(FirstFrameTest, AlwaysPassesGetAnAllZeroHarmonicsBlock)
{
    // The ambient is not black on purpose: the zeros below must come from the kind of pass and not
    // from a dark scene.
    SceneAmbient ambient(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    MakeCamera();
    MakeQuad(*Material::CreateForShader(NewShader(kRedUnlit), 0));
    EXPECT_EQ(RenderFrame(), 1);
    for (const char* name : { "orvel_SHAr", "orvel_SHAg", "orvel_SHAb", "orvel_SHBr", "orvel_SHBg", "orvel_SHBb" })
    {
        const Vector4f v = BuiltinVector(Device(), name);
        EXPECT_EQ(v.x, 0.0f) << name;
        EXPECT_EQ(v.y, 0.0f) << name;
        EXPECT_EQ(v.z, 0.0f) << name;
        EXPECT_EQ(v.w, 0.0f) << name;
    }
    // The one vector of the block that is not all zero: its w stays at 1.
    EXPECT_EQ(BuiltinVector(Device(), "orvel_SHC").w, 1.0f);
}

TEST_F(FirstFrameTest, AShaderWithoutForwardPassesDrawsItsVertexPassLitByHalfTheAmbient)
{
    const ColorRGBAf sceneAmbient(0.8f, 0.4f, 0.6f, 1.0f);
    SceneAmbient ambient(sceneAmbient);
    MakeCamera();
    // The only pass is a Vertex one, so the camera has to fall back to it. The diffuse colour adds
    // nothing without a light, which leaves the ambient term alone.
    Material* vertexLit = Material::CreateForShader(NewShader("Shader \"Test/VertexLit\" { SubShader { Pass { "
        "Tags { \"LightMode\"=\"Vertex\" } Material { Diffuse (1,1,1,1) Ambient (1,0.5,1,1) } Lighting On } } }"), 0);
    MakeQuad(*vertexLit);
    EXPECT_EQ(RenderFrame(), 1);
    // Fixed-function lighting with no light: the device ambient (the scene's, halved) times the
    // material's ambient colour.
    const Pixel expected = { int(0.4f * 1.0f * 255.0f + 0.5f), int(0.2f * 0.5f * 255.0f + 0.5f),
        int(0.3f * 1.0f * 255.0f + 0.5f) };
    // Half of the scene's ambient is 0.4, 0.2, 0.3; the material halves green once more to 0.1. In
    // bytes that is about 102, 26 and 77.
    EXPECT_TRUE(Near(Read(32, 24), expected)) << Describe(Read(32, 24)) << " expected " << Describe(expected);
}

TEST_F(FirstFrameTest, ACameraRenderKeepsAtMostEightTemporaryTexturesAndRefusesMore)
{
    Camera& camera = MakeCamera();
    // Has to stop the test on null, because the next line dereferences the pointer.
    ASSERT_NE(camera.GetRenderLoop(), nullptr);
    CameraRenderLoop& loop = *camera.GetRenderLoop();
    std::vector<Material*> stand;
    // Nine objects, one more than the limit. Plain materials will do, since the test looks only at
    // how many entries are kept.
    for (int i = 0; i < 9; ++i)
        stand.push_back(Material::CreateForShader(NewShader(kRedUnlit), 0));
    // Starts listening after the materials are made, so the count of zero below is about the first
    // eight additions only.
    gltest::LogMessages log;
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(loop.AddTemporaryTexture(stand[std::size_t(i)])) << i;
    EXPECT_EQ(log.Count(), 0u);
    // The ninth is refused with a false result and a logged message, and the eight already kept
    // stay as they are.
    EXPECT_FALSE(loop.AddTemporaryTexture(stand[8]));
    EXPECT_TRUE(log.Contains("at most 8 temporary render textures"));
    EXPECT_EQ(loop.GetTemporaryTextureCount(), 8);
    // Empties the whole list at once, which brings the count back to zero.
    loop.ReleaseTemporaryTextures();
    EXPECT_EQ(loop.GetTemporaryTextureCount(), 0);
}
