// Cameras with render textures on the headless 64x48 context: target textures, the pool's
// viewport-size requests, grab passes, depth textures, image filters and blits, intermediate
// renderers, and the device's recovery from a lost context. Scenes are made in code; pixels are
// read back with a tolerance of 2 (a few cases allow more where a filter quantises twice).

#include "External/tintcraft/Library/Pass.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/BuiltinImageShaders.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/Camera/SceneFixture.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Runtime/Shaders/ShaderAssetTestSupport.h"
#include "Tests/Runtime/Textures/TextureObjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace shadertest;

namespace
{
// The RenderType tag is what the replacement shader test matches on; the fixed colour lets a pixel
// read tell which shader drew it.
const char kRed[] = "Shader \"Test/Red\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { Color (1,0,0,1) } } }";
const char kGreen[] = "Shader \"Test/Green\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { Color (0,1,0,1) } } }";
// The Transparent queue places this quad after the opaque ones, and so after a filter that runs
// once the opaque quads are done.
const char kGreenTransparent[] =
    "Shader \"Test/GreenLate\" { SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { Color (0,1,0,1) } } }";
const char kTextured[] = "Shader \"Test/Textured\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} }\n"
                         "SubShader { Pass { Cull Off SetTexture [_MainTex] { combine texture } } } }";
// Turns red (255, 0, 0) into cyan (0, 255, 255) and black into white. Depth testing and writing
// are off so that a full-screen blit neither depends on depth nor changes it.
const char kInvert[] = "Shader \"Test/Invert\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} }\n"
                       "SubShader { Pass { ZTest Always Cull Off ZWrite Off SetTexture [_MainTex] { combine one - texture } } } }";
// A GLSL pass writing one colour.
std::string ColorPass(const char* state, const char* color)
{
    // `state` lands among the pass's render states and `color` is pasted in as a GLSL expression.
    // Both stages live in the "vp" text, split by the VERTEX and FRAGMENT defines, which is why
    // the "fp" program holds nothing but its header.
    return std::string("Pass { ZTest Always Cull Off ") + state +
        "\nProgram \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
        "#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
        "#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = " + color + "; }\n#endif\n\" } }\n"
        "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } }";
}
// Two passes: the first writes red, the second adds green.
const std::string kTwoPass = "Shader \"Test/TwoPass\" { SubShader { " + ColorPass("", "vec4(1.0, 0.0, 0.0, 1.0)") + " " +
    ColorPass("Blend One One", "vec4(0.0, 1.0, 0.0, 1.0)") + " } }";

// A GLSL pass over a transparent full-screen quad that shows a global texture at the fragment's
// screen position through `expression` (of the sampled texel `t`).
std::string ScreenSampler(const char* name, const char* texture, const char* expression, const char* before = "")
{
    // `before` goes between the tags and the pass, which is where a GrabPass block belongs. The
    // Transparent queue makes the quad draw after the opaque ones, so a grab already contains
    // them. Dividing gl_FragCoord by the screen size makes each fragment sample the texel under
    // itself: pixel 32 of 64 reads at 32.5 / 64.
    return std::string("Shader \"") + name + "\" { SubShader { Tags { \"Queue\"=\"Transparent\" } " + before +
        "Pass { ZTest Always Cull Off\nProgram \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
        "#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
        "#endif\n#ifdef FRAGMENT\nuniform sampler2D " + texture + "; uniform highp vec4 _ScreenParams;\n"
        "void main() { highp vec4 t = texture2D(" + texture + ", gl_FragCoord.xy / _ScreenParams.xy); gl_FragColor = " +
        expression + "; }\n#endif\n\" } }\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";
}

// Fixture for scenes in a 64x48 window where one world unit is one pixel, so a quad at x = -12 is
// centred on column 20 and one at x = 12 on column 44. It keeps two shared quad meshes, the scene
// objects to destroy and a temporary texture pool that is made afresh for each test, which is why
// tests can check the pool's counts as absolute numbers.
class RenderTargetTest : public AssetTest
{
protected:
    void SetUp() override
    {
        scenetest::StartRenderingClasses();
        AssetTest::SetUp();
        if (HasFatalFailure())
            return;
        // The pool has to exist before a test renders: grab passes, depth textures and image
        // filters take their textures from it.
        CreateTempRenderTexturePool();
        CameraRegistrySetWindowRect(0.0f, 0.0f, 64.0f, 48.0f);
        m_Quad = meshtest::NewMesh();
        // The quad reaches 10 units from its centre, so it covers 20 by 20 pixels. The six indices
        // form two triangles that share the edge from vertex 0 to vertex 2.
        meshtest::SetGeometry(*m_Quad, meshtest::ColoredQuad(10.0f), { { 0, 2, 1, 0, 3, 2 } });
        m_Big = meshtest::NewMesh();
        // 200 units across, far more than the 64 by 48 in view, so this mesh covers the whole
        // window wherever a test needs a full-screen quad.
        meshtest::SetGeometry(*m_Big, meshtest::ColoredQuad(100.0f), { { 0, 2, 1, 0, 3, 2 } });
        // These shaders are found by name when a blit or a depth pass needs them. Mapping them for
        // each test also lets a test destroy one to see what happens without it.
        for (const char* name : { "Hidden/BlitCopy", "Hidden/Camera-DepthTexture", "Hidden/Camera-DepthNormalTexture" })
            NewMappedShader(name, GetBuiltinImageShaderSource(name));
    }
    void TearDown() override
    {
        // Scene objects go first, since their renderers point at the shared meshes and their
        // cameras may point at target textures destroyed further down.
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        DestroySingleObject(m_Quad);
        DestroySingleObject(m_Big);
        // No render texture may stay active while the pool and the remaining render textures are
        // destroyed below.
        RenderTexture::SetActiveTexture(nullptr);
        // The pool can be missing here if a test destroyed it and an ASSERT ended that test before
        // it was made again. ReleaseAll also covers textures a test acquired and did not hand
        // back.
        if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
            pool->ReleaseAll();
        DestroyTempRenderTexturePool();
        Tintcraft::ResetGrabTextures();
        // NewTarget keeps no list of what it makes, so the targets are collected by class here.
        DestroyAll(ClassID(RenderTexture));
        AssetTest::TearDown();
    }

    // The camera sits at z = -10 and looks along +z, so an object at z = -5 is 5 units in front of
    // it. Half a height of 24 units gives 48 units for 48 rows. The object is recorded for
    // TearDown, so the returned reference stays valid for the whole test.
    Camera& MakeCamera(const ColorRGBAf& background = ColorRGBAf(0, 0, 0, 1), float depth = 0.0f)
    {
        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        m_Objects.push_back(go);
        go->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
        Camera& camera = *go->QueryComponent<Camera>();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(24.0f);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(background);
        camera.SetDepth(depth);
        return camera;
    }
    // Without a mesh the 20-pixel quad is used. Mesh and material are shared, not owned: the quad
    // refers to the caller's material, so changing that material changes each quad made with it.
    // The layer matters once a camera has a culling mask, as with bits 8 and 9 in the target
    // texture tests.
    GameObject& MakeQuad(Material& material, const Vector3f& position = Vector3f(0, 0, 0), Mesh* mesh = nullptr,
        UInt32 layer = 0)
    {
        GameObject* go = CreateGameObjectWithComponents("Quad", "Transform", "MeshFilter", "MeshRenderer",
            static_cast<const char*>(nullptr));
        m_Objects.push_back(go);
        go->SetLayer(layer);
        go->QueryComponent<Transform>()->SetPosition(position);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(mesh != nullptr ? mesh : m_Quad);
        go->QueryComponent<MeshRenderer>()->SetMaterialCount(1);
        go->QueryComponent<MeshRenderer>()->SetMaterialAt(&material, 0);
        return *go;
    }
    // Every call compiles a new shader and makes a new material, so two calls with the same source
    // give materials whose textures can be set independently.
    Material& MaterialOf(const std::string& source) { return *Material::CreateForShader(NewShader(source), 0); }
    // Clears the counters first, so the result is the number of draw calls of this one frame,
    // including those of depth passes and blits.
    int RenderFrame()
    {
        Device().GetFrameStats().ClearCounters();
        scenetest::RunFrame();
        return Device().GetFrameStats().counters.drawCalls;
    }
    // Size and depth format are set before AwakeAfterLoad. The result is not yet created on the
    // device; that happens when it is first activated, which the tests observe through IsCreated.
    static RenderTexture* NewTarget(int width, int height, int depthFormat = 2)
    {
        RenderTexture* texture = RenderTexture::CreateFromCode();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDepthFormat(depthFormat);
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return texture;
    }
    // A screen-size read of the back buffer.
    std::vector<std::uint8_t> ReadAll()
    {
        // Four bytes per pixel, row after row: byte i belongs to column (i / 4) % 64 and row (i /
        // 4) / 64.
        std::vector<std::uint8_t> pixels(64 * 48 * 4);
        EXPECT_TRUE(Device().ReadScreenPixels(0, 0, 64, 48, pixels.data()));
        return pixels;
    }
    // Dereferences without a check, so it may be called only while the pool exists.
    TempRenderTexturePool& Pool() { return *GetTempRenderTexturePool(); }
    // Looks up the texture slot published globally under a name. Callers assert that it is not
    // null before they read its texture.
    static TexEnv* GlobalTexEnv(const char* name)
    {
        return Tintcraft::GetGlobalProperties()->FindTexEnv(FastPropertyName::Intern(name));
    }

    Mesh* m_Quad = nullptr;
    Mesh* m_Big = nullptr;
    // Everything MakeCamera and MakeQuad create, destroyed by TearDown. Meshes, textures and
    // render textures are not in here.
    std::vector<GameObject*> m_Objects;
};

// --- Native filters used by the tests -----------------------------------------------------------

Material* gInvertMaterial = nullptr;
// The filters are plain functions with no place for test state, so they report through this
// global. It outlives a test, and each test that uses it clears it first.
std::vector<std::string> gFilterLog;

// gInvertMaterial must be set before a frame runs this filter; the tests set it anew each time,
// because it points to a material made by the current test. Pass -1 draws all passes of the
// material, here just one.
void InvertFilter(Object*, RenderTexture* source, RenderTexture* destination)
{
    gFilterLog.push_back("invert");
    BlitWithMaterial(source, destination, gInvertMaterial, -1, true);
}

// Differs from CopyFilterB in its log letter alone. The copies leave the image unchanged, so the
// log shows the order while the pixels show that the chain is intact.
void CopyFilterA(Object*, RenderTexture* source, RenderTexture* destination)
{
    gFilterLog.push_back("A");
    GraphicsBlit(source, destination);
}

void CopyFilterB(Object*, RenderTexture* source, RenderTexture* destination)
{
    gFilterLog.push_back("B");
    GraphicsBlit(source, destination);
}

// Records the formats it was handed ("source>destination", -1 for the back buffer).
void FormatRecorder(Object*, RenderTexture* source, RenderTexture* destination)
{
    // A null texture stands for the back buffer, which has no colour format to ask for, hence the
    // -1.
    gFilterLog.push_back(std::to_string(source ? source->GetColorFormat() : -1) + ">" +
        std::to_string(destination ? destination->GetColorFormat() : -1));
    GraphicsBlit(source, destination);
}
} // namespace

// --- Target textures and the pool's viewport requests ---------------------------------------------

TEST_F(RenderTargetTest, ACameraWithATargetTextureDrawsIntoItAndASecondCameraShowsIt)
{
    RenderTexture* target = NewTarget(64, 64);
    Camera& offscreen = MakeCamera(ColorRGBAf(0, 0, 1, 1), 5.0f);
    // Separate layers keep the two scenes apart: the red quad on layer 8 never reaches the screen
    // directly, and the quad that shows the target on layer 9 is not drawn into the target it
    // samples.
    offscreen.SetCullingMask(1u << 8);
    offscreen.SetTargetTexture(target);
    MakeQuad(MaterialOf(kRed), Vector3f(0, 0, 0), nullptr, 8);
    Camera& screen = MakeCamera();
    screen.SetCullingMask(1u << 9);
    Material& shown = MaterialOf(kTextured);
    shown.SetTexture(FastPropertyName(FastPropertyName::Intern("_MainTex")), target);
    MakeQuad(shown, Vector3f(0, 0, 0), nullptr, 9);
    // A single frame has to be enough: the offscreen camera must render before the screen camera
    // although its depth is 5 against 0.
    RenderFrame();
    EXPECT_TRUE(target->IsCreated()) << "created on the camera's first render";
    // The target's 20-unit red quad sits in the middle of its 48-unit view, around it blue.
    EXPECT_PIXEL(Read(32, 24), 255, 0, 0);
    // The screen quad covers columns 22 to 41. The red part takes 20/48 of that, about 8 pixels
    // around column 32, so column 23 lies inside the quad but in the target's blue background.
    EXPECT_PIXEL(Read(23, 24), 0, 0, 255);
    EXPECT_PIXEL(Read(32, 15), 0, 0, 255);
    EXPECT_PIXEL(Read(2, 2), 0, 0, 0);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the screen camera renders into the back buffer";
}

TEST_F(RenderTargetTest, AViewportSizeRequestRoundsTheCurrentCamerasViewport)
{
    // The fractions tell rounding from truncation: 320.4 becomes 320, while 479.6 has to become
    // 480 and not 479.
    CameraRegistrySetWindowRect(0.0f, 0.0f, 320.4f, 479.6f);
    Camera& camera = MakeCamera();
    EXPECT_EQ(Pool().Acquire(-1, -1, 0, 0), nullptr) << "no camera is current";
    GetCameraRegistry().SetCurrentCamera(&camera);
    RenderTexture* texture = Pool().Acquire(-1, -1, 0, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 320);
    EXPECT_EQ(texture->GetHeight(), 480);
    // Each axis is resolved by itself: -1 takes the viewport's width of 320, and the explicit 64
    // is kept as the height.
    RenderTexture* half = Pool().Acquire(-1, 64, 0, 0);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetWidth(), 320);
    EXPECT_EQ(half->GetHeight(), 64);
    // The registry must not go on pointing at a camera that TearDown is about to destroy.
    GetCameraRegistry().SetCurrentCamera(nullptr);
}

// --- Grab passes ---------------------------------------------------------------------------------

TEST_F(RenderTargetTest, AGrabPassShowsTheGrabbedPixelsTheRightWayUp)
{
    MakeCamera();
    // Red below the middle, green above it.
    MakeQuad(MaterialOf(kRed), Vector3f(0, -12, 0), m_Quad);
    // The red quad covers rows 2 to 21 and the green one rows 26 to 45, so rows 12 and 36 lie well
    // inside one colour each. A grab that came out upside down would exchange them.
    MakeQuad(MaterialOf(kGreen), Vector3f(0, 12, 0), m_Quad);
    // The grab pass, then a pass showing the grab with red and blue swapped.
    MakeQuad(MaterialOf(ScreenSampler("Test/Grab", "_GrabTexture", "vec4(t.b, t.g, t.r, 1.0)", "GrabPass { } ")),
        Vector3f(0, 0, -1), m_Big);
    // The counter runs on across tests, so the difference is checked and not the value itself.
    const int before = Tintcraft::GetGrabCopyCount();
    RenderFrame();
    EXPECT_EQ(Tintcraft::GetGrabCopyCount(), before + 1);
    // Swapping red and blue proves that the grab was sampled: red turns to blue, while a quad that
    // failed to draw would leave plain red here. Green is unaffected by the swap and checks the
    // orientation alone.
    EXPECT_PIXEL(Read(32, 12), 0, 0, 255);
    EXPECT_PIXEL(Read(32, 36), 0, 255, 0);
    EXPECT_PIXEL(Read(2, 2), 0, 0, 0);
    EXPECT_EQ(Pool().GetTakenCount(), 0) << "the grab texture went back to the pool";
    EXPECT_GE(Pool().GetFreeCount(), 1);
}

TEST_F(RenderTargetTest, ANamedGrabCopiesOncePerCameraRenderTheDefaultGrabEveryTime)
{
    MakeCamera();
    Material& named = MaterialOf(ScreenSampler("Test/Named", "_Named", "t", "GrabPass { \"_Named\" } "));
    Material& plain = MaterialOf(ScreenSampler("Test/Plain", "_GrabTexture", "t", "GrabPass { } "));
    struct Case
    {
        Material* material;
        int copiesPerFrame;
    };
    // Both cases draw two quads with one material. The named grab is taken once and shared by the
    // two quads, while the default grab is taken again before each quad, so two frames give 2 and
    // 4 copies.
    for (const Case& c : { Case{ &named, 1 }, Case{ &plain, 2 } })
    {
        GameObject& a = MakeQuad(*c.material, Vector3f(-12, 0, 0));
        GameObject& b = MakeQuad(*c.material, Vector3f(12, 0, 0));
        const int before = Tintcraft::GetGrabCopyCount();
        RenderFrame();
        EXPECT_EQ(Tintcraft::GetGrabCopyCount() - before, c.copiesPerFrame);
        RenderFrame();
        EXPECT_EQ(Tintcraft::GetGrabCopyCount() - before, 2 * c.copiesPerFrame) << "again in the next render";
        EXPECT_EQ(Pool().GetTakenCount(), 0);
        // The quads stay in the scene until TearDown, so they are switched off here. Otherwise the
        // named pair would add its copy to the second case and make it 3 instead of 2.
        a.Deactivate(kNormalDeactivate);
        b.Deactivate(kNormalDeactivate);
    }
}

TEST_F(RenderTargetTest, AGrabWithoutAPoolTextureGrabsNothingAndKeepsTheGlobalTexture)
{
    MakeCamera();
    MakeQuad(MaterialOf(ScreenSampler("Test/Grab", "_GrabTexture", "t", "GrabPass { } ")), Vector3f(0, 0, 0), m_Big);
    RenderTexture* kept = NewTarget(16, 16);
    // A known texture is published under the grab's name beforehand, so that a failed grab which
    // overwrote or cleared the global would be noticed.
    SetGlobalShaderTexture(kept, FastPropertyName::Intern("_GrabTexture"));
    // With no pool there is nothing to take a grab texture from, which forces the failure under
    // test.
    DestroyTempRenderTexturePool();
    const int before = Tintcraft::GetGrabCopyCount();
    gltest::LogMessages log;
    RenderFrame();
    EXPECT_EQ(Tintcraft::GetGrabCopyCount(), before);
    EXPECT_TRUE(log.Contains("GrabPass failed")) << (log.Count() ? log.Messages()[0] : "(none)");
    ASSERT_NE(GlobalTexEnv("_GrabTexture"), nullptr);
    EXPECT_EQ(GlobalTexEnv("_GrabTexture")->GetTexture(), kept);
    // Puts back the pool that SetUp made, so TearDown finds the fixture as usual.
    CreateTempRenderTexturePool();
}

// --- Replacement shaders ---------------------------------------------------------------------------

TEST_F(RenderTargetTest, AReplacementShaderWithATagDrawsOnlyTheMaterialsWhoseShaderCarriesAMatchingValue)
{
    const char kUntagged[] = "Shader \"Test/Untagged\" { SubShader { Pass { Color (1,1,1,1) } } }";
    const char kOther[] =
        "Shader \"Test/OtherType\" { SubShader { Tags { \"RenderType\"=\"Cutout\" } Pass { Color (1,1,0,1) } } }";
    // Opaque materials turn blue, cut-out ones magenta; a material without the tag is not drawn.
    Shader* replacement = NewShader("Shader \"Test/Replacement\" {"
        " SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { Color (0,0,1,1) } }"
        " SubShader { Tags { \"RenderType\"=\"Cutout\" } Pass { Color (1,0,1,1) } } }");
    Camera& camera = MakeCamera();
    // The three quads lie side by side without overlapping, over columns 2 to 21, 22 to 41 and 42
    // to 61. Columns 5, 32 and 59 each fall into one of them.
    MakeQuad(MaterialOf(kRed), Vector3f(-20, 0, 0));
    MakeQuad(MaterialOf(kOther), Vector3f(0, 0, 0));
    MakeQuad(MaterialOf(kUntagged), Vector3f(20, 0, 0));

    camera.SetReplacementShader(replacement, "RenderType");
    RenderFrame();
    // The tag value picks the replacement's sub-shader: Opaque gives blue, Cutout gives magenta.
    // The third read is the black background, since the untagged material finds no match and is
    // skipped.
    EXPECT_PIXEL(Read(5, 24), 0, 0, 255);
    EXPECT_PIXEL(Read(32, 24), 255, 0, 255);
    EXPECT_PIXEL(Read(59, 24), 0, 0, 0);

    // Without a tag every material draws with the replacement's first sub-shader.
    camera.SetReplacementShader(replacement, "");
    RenderFrame();
    EXPECT_PIXEL(Read(5, 24), 0, 0, 255);
    EXPECT_PIXEL(Read(32, 24), 0, 0, 255);
    EXPECT_PIXEL(Read(59, 24), 0, 0, 255);

    // A null shader ends the replacement, and the materials' own colours return: red, yellow and
    // white.
    camera.SetReplacementShader(nullptr, "");
    RenderFrame();
    EXPECT_PIXEL(Read(5, 24), 255, 0, 0);
    EXPECT_PIXEL(Read(32, 24), 255, 255, 0);
    EXPECT_PIXEL(Read(59, 24), 255, 255, 255);
}

// --- Depth textures -------------------------------------------------------------------------------

TEST_F(RenderTargetTest, DepthTextureModeOneTellsANearQuadFromAFarOne)
{
    Camera& camera = MakeCamera();
    // A short far distance spreads the two quads over the 8-bit range; with a distant far plane
    // both would read close to 0.
    camera.SetFar(40.0f);
    camera.SetDepthTextureMode(1);
    MakeQuad(MaterialOf(kRed), Vector3f(-12, 0, -5));  // 5 units in front of the camera
    MakeQuad(MaterialOf(kGreen), Vector3f(12, 0, 20)); // 30 units
    MakeQuad(MaterialOf(ScreenSampler("Test/ShowDepth", "_CameraDepthTexture", "vec4(t.r, t.r, t.r, 1.0)")),
        Vector3f(0, 0, -9), m_Big);
    RenderFrame();
    const int nearValue = Read(20, 24)[0], farValue = Read(44, 24)[0];
    // Orthographic depth is linear between the near plane at 0.3 and the far plane at 40, a range
    // of 39.7. The near quad gives 255 * 4.7 / 39.7, about 30, and the far one 255 * 29.7 / 39.7,
    // about 190.
    EXPECT_NEAR(nearValue, int(255 * (5.0f - 0.3f) / 39.7f), 4);
    EXPECT_NEAR(farValue, int(255 * (30.0f - 0.3f) / 39.7f), 4);
    EXPECT_GT(Read(2, 24)[0], 250) << "nothing drawn: the far plane";
    // The depth texture belongs to the camera only while it renders, so afterwards the pointer is
    // null and the pool counts nothing as taken.
    EXPECT_EQ(camera.GetDepthTexture(), nullptr) << "back in the pool at the camera's end";
    EXPECT_EQ(Pool().GetTakenCount(), 0);
    // Exactly one texture was made: the depth texture itself, with no extra intermediate target.
    EXPECT_EQ(Pool().GetCreatedCount(), 1);
}

TEST_F(RenderTargetTest, DepthTextureModeTwoFillsTheDepthNormalsTexture)
{
    Camera& camera = MakeCamera();
    camera.SetFar(40.0f);
    camera.SetDepthTextureMode(2);
    MakeQuad(MaterialOf(kRed), Vector3f(-12, 0, -5));
    MakeQuad(MaterialOf(kGreen), Vector3f(12, 0, 20));
    // The showing quad is 1 unit from the camera and in the Transparent queue, so it covers both
    // coloured quads. The values read below therefore come from the depth-normals texture and not
    // from red or green.
    MakeQuad(MaterialOf(ScreenSampler("Test/ShowDepthNormals", "_CameraDepthNormalsTexture", "vec4(t.b, t.b, t.b, 1.0)")),
        Vector3f(0, 0, -9), m_Big);
    RenderFrame();
    // The linear depth's high part (depth / far) in blue.
    EXPECT_NEAR(Read(20, 24)[0], int(255 * 5.0f / 40.0f), 4);
    // This depth is measured from the camera and divided by the far distance, without taking off
    // the near plane as mode one does: 5 / 40 gives 31 and 30 / 40 gives 191.
    EXPECT_NEAR(Read(44, 24)[0], int(255 * 30.0f / 40.0f), 4);
    EXPECT_EQ(camera.GetDepthNormalsTexture(), nullptr);
    EXPECT_EQ(Pool().GetTakenCount(), 0);
}

TEST_F(RenderTargetTest, DepthTextureModeZeroRunsNoPassAndLeavesSoftParticlesOff)
{
    Camera& camera = MakeCamera();
    camera.SetDepthTextureMode(0);
    MakeQuad(MaterialOf(kRed));
    // One draw for the one quad: a depth pass would have drawn it a second time.
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_EQ(Pool().GetCreatedCount(), 0);
    EXPECT_FALSE(gShaderKeywords.IsEnabled(ShaderKeywords::GetKeywordIndex("SOFTPARTICLES_ON")));
}

TEST_F(RenderTargetTest, ACameraWhoseDepthPassMakesNothingResetsTheGlobalDepthTexture)
{
    Camera& camera = MakeCamera();
    camera.SetDepthTextureMode(1);
    MakeQuad(MaterialOf(kRed));
    RenderFrame();
    // A fatal check, because the lines below read through this pointer, the last of them after the
    // second frame.
    ASSERT_NE(GlobalTexEnv("_CameraDepthTexture"), nullptr);
    EXPECT_NE(GlobalTexEnv("_CameraDepthTexture")->GetTexture(), nullptr) << "the first render published one";
    // Without the depth shader the pass produces nothing: no stale texture is left published.
    DestroySingleObject(Mapper().LookupShader("Hidden/Camera-DepthTexture"));
    // The lookup must really come back empty. If it still returned a shader, the next frame would
    // fill the depth texture again and the final check would not test the reset.
    ASSERT_EQ(Camera::GetDepthTextureShader(), nullptr);
    RenderFrame();
    EXPECT_EQ(GlobalTexEnv("_CameraDepthTexture")->GetTexture(), nullptr);
}

// --- Image filters and blits ------------------------------------------------------------------------

TEST_F(RenderTargetTest, AnInvertFilterInvertsTheFrame)
{
    Camera& camera = MakeCamera();
    MakeQuad(MaterialOf(kRed));
    gInvertMaterial = &MaterialOf(kInvert);
    gFilterLog.clear();
    // The component and the function together identify the filter, and the same pair removes it
    // below. The two flags stand for the conversion from HDR to LDR and for running after the
    // opaque quads; both are off, so it runs at the end of the frame.
    camera.AddImageFilter(&camera, &InvertFilter, false, false);
    RenderFrame();
    EXPECT_EQ(gFilterLog, std::vector<std::string>{ "invert" });
    EXPECT_PIXEL(Read(32, 24), 0, 255, 255);
    // The background is inverted too, from black to white, so the filter worked on the whole frame
    // and not just on the quad.
    EXPECT_PIXEL(Read(2, 2), 255, 255, 255);
    EXPECT_EQ(Pool().GetTakenCount(), 0) << "the filter textures went back to the pool";
    camera.RemoveImageFilter(&camera, &InvertFilter);
    // A further frame shows that removal takes effect: the quad is red again instead of cyan.
    RenderFrame();
    EXPECT_PIXEL(Read(32, 24), 255, 0, 0);
}

TEST_F(RenderTargetTest, FiltersOfOneGameObjectRunInComponentOrder)
{
    Camera& camera = MakeCamera();
    MakeQuad(MaterialOf(kRed));
    Transform* transform = camera.GetGameObject().QueryComponent<Transform>();
    gFilterLog.clear();
    // The camera is the game object's second component, the transform its first.
    camera.AddImageFilter(&camera, &CopyFilterA, false, false);
    camera.AddImageFilter(transform, &CopyFilterB, false, false);
    camera.AddImageFilter(transform, &CopyFilterA, false, false); // same index: after the earlier one
    RenderFrame();
    // The order follows the component index first and the order of adding second. The transform's
    // B and A, both index 0, come before the camera's A, index 1, although that one was added
    // first.
    EXPECT_EQ(gFilterLog, (std::vector<std::string>{ "B", "A", "A" }));
    EXPECT_PIXEL(Read(32, 24), 255, 0, 0) << "three copies keep the image";
    EXPECT_PIXEL(Read(2, 2), 0, 0, 0);
    EXPECT_EQ(Pool().GetTakenCount(), 0);
}

TEST_F(RenderTargetTest, AnAfterOpaqueFilterRunsBeforeTheTransparentQuadsWhichLandOnItsOutput)
{
    Camera& camera = MakeCamera();
    MakeQuad(MaterialOf(kRed), Vector3f(-12, 0, 0));
    MakeQuad(MaterialOf(kGreenTransparent), Vector3f(12, 0, 0));
    gInvertMaterial = &MaterialOf(kInvert);
    gFilterLog.clear();
    // The last flag makes the filter run after the opaque quads. At the end of the frame it would
    // have caught the green quad as well and turned it to magenta (255, 0, 255).
    camera.AddImageFilter(&camera, &InvertFilter, false, true);
    // The opaque image has to be readable as a texture halfway through the frame, so the camera
    // cannot draw straight into the back buffer.
    EXPECT_TRUE(camera.NeedsIntermediateTexture());
    RenderFrame();
    EXPECT_EQ(gFilterLog, std::vector<std::string>{ "invert" });
    EXPECT_PIXEL(Read(20, 24), 0, 255, 255); // the opaque quad, inverted
    EXPECT_PIXEL(Read(44, 24), 0, 255, 0);   // the transparent quad, drawn after the filter
    EXPECT_PIXEL(Read(2, 2), 255, 255, 255); // the background, inverted
    EXPECT_EQ(Pool().GetTakenCount(), 0);
}

TEST_F(RenderTargetTest, WithAnHDRCameraTheToLDRFilterGetsAnHDRSourceAndAnLDRDestination)
{
    // A precondition for the formats checked below: with another HDR format the first log entry
    // would not start with 2.
    ASSERT_EQ(Device().DefaultHdrTargetFormat(), kRTFormatARGBHalf) << "half-float targets are complete on Mesa";
    Camera& camera = MakeCamera();
    camera.SetHDR(true);
    MakeQuad(MaterialOf(kRed));
    gFilterLog.clear();
    camera.AddImageFilter(&camera, &FormatRecorder, true, false);
    camera.AddImageFilter(&camera, &FormatRecorder, false, false);
    camera.AddImageFilter(&camera, &FormatRecorder, false, false);
    RenderFrame();
    // Read as a chain: the converting filter takes the half-float image and writes an LDR texture,
    // the next goes from LDR to LDR, and the last writes to the back buffer. Each destination's
    // format is the following source's format.
    EXPECT_EQ(gFilterLog, (std::vector<std::string>{ "2>0", "0>0", "0>-1" }));
    EXPECT_PIXEL(Read(32, 24), 255, 0, 0);
    EXPECT_EQ(Pool().GetTakenCount(), 0);
}

TEST_F(RenderTargetTest, BlitWithMaterialDrawsEveryPassForMinusOneAndRefusesAnInvalidPass)
{
    Material& material = MaterialOf(kTwoPass);
    Clear(0, 0, 0);
    Device().GetFrameStats().ClearCounters();
    // The null destination is the back buffer. Pass 0 writes red and pass 1 adds green on top,
    // which makes yellow (255, 255, 0) in two draws.
    BlitWithMaterial(nullptr, nullptr, &material, -1, true);
    EXPECT_EQ(Device().GetFrameStats().counters.drawCalls, 2);
    EXPECT_PIXEL(Read(32, 24), 255, 255, 0);
    // Pass 1 adds to what is already there. Without this clear the yellow from before would stay
    // and the single pass could not be told from both.
    Clear(0, 0, 0);
    Device().GetFrameStats().ClearCounters();
    BlitWithMaterial(nullptr, nullptr, &material, 1, true);
    EXPECT_EQ(Device().GetFrameStats().counters.drawCalls, 1);
    EXPECT_PIXEL(Read(32, 24), 0, 255, 0);
    gltest::LogMessages log;
    Device().GetFrameStats().ClearCounters();
    // The shader has passes 0 and 1, so 2 is the first invalid number. It has to be refused before
    // anything is drawn, and an error has to be logged.
    BlitWithMaterial(nullptr, nullptr, &material, 2, true);
    EXPECT_TRUE(log.Contains("Invalid pass number for Graphics.Blit"));
    EXPECT_EQ(Device().GetFrameStats().counters.drawCalls, 0);
}

TEST_F(RenderTargetTest, AFlippedSourceIsSampledFromTheTopAtTheBottom)
{
    // Red in the lower half, green in the upper half of the source.
    RenderTexture* source = NewTarget(64, 48, 0);
    ASSERT_TRUE(RenderTexture::SetActiveTexture(source));
    Clear(0, 1, 0);
    // The scissor confines the second clear to rows 0 to 23, which leaves the upper half green.
    Device().SetScissorRect(0, 0, 64, 24);
    Clear(1, 0, 0);
    // A scissor left on would clip the blits below to the lower half as well.
    Device().DisableScissor();
    // The texture must stop being the render target before it is sampled, and the back buffer must
    // be active again for the reads.
    RenderTexture::SetActiveTexture(nullptr);
    GraphicsBlit(source, nullptr);
    EXPECT_PIXEL(Read(32, 8), 255, 0, 0);
    EXPECT_PIXEL(Read(32, 40), 0, 255, 0);
    // A negative texel height marks the source as stored upside down, and the blit then samples it
    // from the other end. Row 8 now reads the source near row 39, in the green half.
    source->SetTexelSize(1.0f / 64.0f, -1.0f / 48.0f);
    GraphicsBlit(source, nullptr);
    EXPECT_PIXEL(Read(32, 8), 0, 255, 0);
    EXPECT_PIXEL(Read(32, 40), 255, 0, 0);
}

TEST_F(RenderTargetTest, AGraphicsBlitWithoutTheCopyShaderLogsAndCopiesNothing)
{
    RenderTexture* source = NewTarget(64, 48, 0);
    ASSERT_TRUE(RenderTexture::SetActiveTexture(source));
    Clear(0, 1, 0);
    RenderTexture::SetActiveTexture(nullptr);
    DestroySingleObject(Mapper().LookupShader("Hidden/BlitCopy"));
    // The back buffer gets a third colour, so a blit that copied anyway would show green in place
    // of blue.
    Clear(0, 0, 1);
    gltest::LogMessages log;
    GraphicsBlit(source, nullptr);
    EXPECT_TRUE(log.Contains("Hidden/BlitCopy"));
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_PIXEL(Read(32, 24), 0, 0, 255);
}

TEST_F(RenderTargetTest, WithoutRenderTexturesTheFiltersDoNotRunAndOneErrorIsLogged)
{
    Camera& camera = MakeCamera();
    MakeQuad(MaterialOf(kRed));
    gInvertMaterial = &MaterialOf(kInvert);
    gFilterLog.clear();
    camera.AddImageFilter(&camera, &InvertFilter, false, false);
    // This capability flag is global to the process. It is restored before the checks, and no
    // ASSERT stands in between that could leave it switched off for later tests.
    GetGraphicsCaps().hasRenderToTexture = false;
    gltest::LogMessages log;
    RenderFrame();
    RenderFrame();
    GetGraphicsCaps().hasRenderToTexture = true;
    EXPECT_TRUE(gFilterLog.empty());
    EXPECT_PIXEL(Read(32, 24), 255, 0, 0) << "the camera keeps drawing to its own target";
    std::size_t reports = 0;
    for (const std::string& m : log.Messages())
        reports += m.find("can't use image filters") != std::string::npos ? 1 : 0;
    // At most one, not exactly one: the message appears once per process, so an earlier test may
    // already have used it up and none is logged here. Two frames are rendered to show that it
    // does not repeat.
    EXPECT_LE(reports, 1u) << "once per process";
    EXPECT_EQ(Pool().GetCreatedCount(), 0);
}

// --- Intermediate renderers -------------------------------------------------------------------------

TEST_F(RenderTargetTest, ClearingIntermediateRenderersFromAnIndexDestroysThoseEntries)
{
    // The live count is shared by the whole process, so the checks compare against this starting
    // value.
    const std::size_t live = IntermediateRenderers::GetLiveCount();
    dynamic_array<IntermediateRenderer*> list(kMemRenderer);
    for (int i = 0; i < 5; ++i)
        list.push_back(new MeshIntermediateRenderer(m_Quad));
    EXPECT_EQ(IntermediateRenderers::GetLiveCount(), live + 5);
    // The index is the number of entries to keep: of five, entries 2, 3 and 4 are destroyed and
    // removed, which leaves two in the list and two alive.
    IntermediateRenderers::Clear(list, 2);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(IntermediateRenderers::GetLiveCount(), live + 2);
    IntermediateRenderers::Clear(list, 7); // beyond the end: nothing
    EXPECT_EQ(list.size(), 2u);
    // The list holds raw pointers, so clearing from 0 is also what frees the last two renderers.
    IntermediateRenderers::Clear(list, 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(IntermediateRenderers::GetLiveCount(), live);
}

TEST_F(RenderTargetTest, DeletingAMeshMakesTheIntermediateRenderersThatDrawItDrawNothing)
{
    Mesh* mesh = meshtest::NewMesh();
    meshtest::SetGeometry(*mesh, meshtest::ColoredQuad(1.0f), { { 0, 2, 1, 0, 3, 2 } });
    dynamic_array<IntermediateRenderer*> list(kMemRenderer);
    auto* first = new MeshIntermediateRenderer(mesh);
    auto* second = new MeshIntermediateRenderer(mesh);
    auto* other = new MeshIntermediateRenderer(m_Quad);
    list.push_back(first);
    list.push_back(second);
    list.push_back(other);
    Material& red = MaterialOf(kRed);
    // The material's pass has to be applied before the renderers draw, and the bindings it returns
    // tell them which vertex channels to feed.
    const VertexChannelBindings* bindings = red.ApplyPass(0);
    ASSERT_NE(bindings, nullptr);
    Device().GetFrameStats().ClearCounters();
    // Shows that the renderer does draw while its mesh exists; otherwise the zero further down
    // would prove nothing.
    first->Render(0, *bindings);
    EXPECT_EQ(Device().GetFrameStats().counters.drawCalls, 1);
    // Destroying the mesh must reach both renderers that use it and set their pointers to null.
    // The third draws m_Quad and has to keep its mesh.
    DestroySingleObject(mesh);
    EXPECT_EQ(first->GetMesh(), nullptr);
    EXPECT_EQ(second->GetMesh(), nullptr);
    EXPECT_EQ(other->GetMesh(), m_Quad);
    Device().GetFrameStats().ClearCounters();
    // Rendering without a mesh has to be harmless: no draw call is made and no freed mesh is
    // touched.
    first->Render(0, *bindings);
    second->Render(0, *bindings);
    EXPECT_EQ(Device().GetFrameStats().counters.drawCalls, 0);
    IntermediateRenderers::Clear(list, 0);
}

// --- Device reset ------------------------------------------------------------------------------------

TEST_F(RenderTargetTest, AfterALostContextTheNextFrameReadsBackIdenticalPixels)
{
    // A textured mesh, a render texture read by a second camera, a grab pass and a GUI-style
    // immediate draw through the dynamic buffer.
    Texture2D* checker = textest::NewTexture<Texture2D>();
    ASSERT_TRUE(checker->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    for (int i = 0; i < 16; ++i)
    {
        std::uint8_t* p = checker->GetImageData() + i * 4;
        // Texels alternate along both axes: texel 0 is (255, 128, 0), texel 1 (0, 128, 255), and
        // texel 4, at the start of the next row, (0, 128, 255) again. Swapped channels or shifted
        // rows after the reset would change the image.
        const bool on = ((i % 4) + (i / 4)) % 2 == 0;
        p[0] = on ? 255 : 0;
        p[1] = 128;
        p[2] = on ? 0 : 255;
        p[3] = 255;
    }
    checker->GetSettings().m_FilterMode = 0;
    checker->UploadTexture(true);
    RenderTexture* target = NewTarget(32, 32);
    Camera& offscreen = MakeCamera(ColorRGBAf(0, 0, 1, 1), 5.0f);
    offscreen.SetCullingMask(1u << 8);
    offscreen.SetTargetTexture(target);
    Material& textured = MaterialOf(kTextured);
    textured.SetTexture(FastPropertyName(FastPropertyName::Intern("_MainTex")), checker);
    MakeQuad(textured, Vector3f(0, 0, 0), nullptr, 8);
    Camera& screen = MakeCamera();
    // Bit 9 shows the quad with the target, and bit 0 the checker and grab quads, which were made
    // on the default layer. The quad on layer 8 belongs to the offscreen camera alone.
    screen.SetCullingMask((1u << 9) | 1u);
    Material& shown = MaterialOf(kTextured);
    shown.SetTexture(FastPropertyName(FastPropertyName::Intern("_MainTex")), target);
    MakeQuad(shown, Vector3f(-12, 0, 0), nullptr, 9);
    MakeQuad(textured, Vector3f(12, 0, 0));
    MakeQuad(MaterialOf(ScreenSampler("Test/Grab", "_GrabTexture", "vec4(t.b, t.g, t.r, 1.0)", "GrabPass { } ")),
        Vector3f(0, 10, -1), m_Quad);
    Material& gui = MaterialOf(kGreen);
    // Both frames go through the same steps, so any difference comes from the reset. With identity
    // matrices the corners passed to DrawQuad are clip coordinates: -1 to -0.8 is a patch of about
    // 6 by 5 pixels in the lower left corner.
    auto drawFrame = [&] {
        RenderFrame();
        Device().SetViewport(0, 0, 64, 48);
        Device().SetProjectionMatrix(Matrix4x4f::identity);
        Device().SetViewMatrix(Matrix4x4f::identity);
        Device().SetWorldMatrix(Matrix4x4f::identity);
        gui.ApplyPass(0);
        DrawQuad(-1, -1, -0.8f, -0.8f);
        return ReadAll();
    };
    const std::vector<std::uint8_t> before = drawFrame();
    ASSERT_TRUE(target->IsCreated());

    // The context is lost and a new one is made current; the shell hands the device its new
    // default framebuffer, then the device re-creates its resources.
    m_Context.reset();
    m_Context = std::make_unique<gltest::HeadlessGLContext>(2, 64, 48);
    ASSERT_TRUE(m_Context->IsValid());
    // Must come before the resources are re-created: the framebuffer the device knew belonged to
    // the lost context.
    SetDefaultFramebufferGLES20(m_Context->Framebuffer());
    gltest::LogMessages log;
    Device().RecreateResources();
    EXPECT_FALSE(target->IsCreated()) << "render textures are re-created at their next activation";
    // The texture's own ID stays the same across the reset; the map translates it to the GL name,
    // which has to exist in the new context.
    const GLuint checkerName = TextureIdMap::Query(checker->GetTextureID());
    EXPECT_TRUE(glIsTexture(checkerName)) << "the texture is uploaded into the new context";

    const std::vector<std::uint8_t> after = drawFrame();
    EXPECT_TRUE(target->IsCreated());
    ASSERT_EQ(before.size(), after.size());
    int differing = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        // Reports the first three differences in detail and counts the rest, so a wholly different
        // frame does not flood the output. Byte 6193, for example, is pixel 1548: column 12, row
        // 24, channel 1.
        if (before[i] != after[i] && differing < 3)
            ADD_FAILURE() << "pixel " << (i / 4) % 64 << "," << (i / 4) / 64 << " channel " << i % 4 << ": "
                          << int(before[i]) << " then " << int(after[i]);
        differing += before[i] != after[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages()[0] : "");
    // The frame drew what it drew before: blue from the target, the checker and the grab.
    EXPECT_PIXEL(Read(12, 24), 0, 0, 255);
    // The re-creation and the second frame must not leave a GL error behind either.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The checker is not among the objects TearDown destroys by list, so it is freed here.
    DestroySingleObject(checker);
}
