// Cameras on OpenGL ES-CM 1.1: the vertex-lit render loop draws the first-frame scene, lit
// vertex-lit passes, lightmapped objects and the shader fallbacks of the fixed-function device.
// Objects are made in code, materials from small shader sources; pixels are read back with a
// tolerance of 2, against the values the ES 2.0 first-frame tests read.

#include "Runtime/Camera/Renderable.h"
#include "Runtime/Camera/VertexLitRenderLoop.h"
#include "Runtime/GfxDevice/opengles/VertexLitStageCaching.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/RenderLoopTypes.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/Camera/CameraSceneFixture.h"
#include "Tests/Runtime/Camera/TestLight.h"
#include "Tests/Runtime/GfxDevice/opengles/GLES11DeviceFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace shadertest;

namespace
{
// The pass sets a constant colour and has no LightMode tag, so what it draws depends on neither
// lights nor ambient. One test reads its red pixels; the sorting test at the end borrows it as a
// material with a single pass.
const char kRedUnlit[] = "Shader \"Test/Red Unlit\" { SubShader { Pass { Color (1,0,0,1) } } }";

// The ES 1.1 device under the shader drawing fixture.
class GLES11Draw : public gltest::GLES11DeviceTest
{
protected:
    using Pixel = shadertest::Pixel;
    // Reads one pixel and drops its alpha. A failed read is reported by the EXPECT and the test
    // goes on, which is why p starts as zeros: the caller then still compares a defined value.
    Pixel Read(int x, int y)
    {
        std::uint8_t p[4] = {};
        EXPECT_TRUE(Device().ReadScreenPixels(x, y, 1, 1, p));
        return { p[0], p[1], p[2] };
    }
};

// The tests take Device() and Read() from the device layer at the bottom, and the shader, camera,
// quad and frame helpers from the fixtures stacked on it. The order of nesting matters, since the
// shader and scene layers need a live ES 1.1 device beneath them.
class VertexLitTest : public scenetest::CameraSceneFixture<AssetFixture<ShaderDrawFixture<GLES11Draw>>>
{
};

// Stands in the camera's queue as a callback and draws nothing. It records how often it was called
// and whether stage caching was on at that moment, a state that cannot be seen once the frame is
// over.
class CachingProbe : public Renderable
{
public:
    void RenderRenderable(bool) override
    {
        ++calls;
        // The OR keeps an earlier true, so one call with caching on is remembered however many
        // calls follow it.
        cachingSeen = cachingSeen || IsVertexLitStageCachingOn();
    }
    int calls = 0;
    bool cachingSeen = false;
};
} // namespace

TEST_F(VertexLitTest, TheFirstFrameSceneReadsTheSamePixelsAsOnES20)
{
    // The forward path of the camera falls back to vertex-lit: the device cannot run it.
    EXPECT_EQ(MakeCamera(1).GetRenderingPath(), 0);
    // The shader has one untagged pass, which the vertex-lit loop accepts with or without a
    // lightmap, so this material tests the loop itself rather than the choice of passes.
    Material* red = Material::CreateForShader(NewShader(kRedUnlit), 0);
    MakeQuad(*red);
    EXPECT_EQ(RenderFrame(), 1);
    // The target is 64 by 48, so (32,24) is its centre. The quad must still cover 8 rows above the
    // centre and must have ended 12 rows above it, which puts its edge between the two probes. A
    // wrong projection or viewport would push the edge past one of them.
    EXPECT_TRUE(Near(Read(32, 24), { 255, 0, 0 })) << Describe(Read(32, 24));
    EXPECT_TRUE(Near(Read(32, 24 + 8), { 255, 0, 0 })) << Describe(Read(32, 32));
    for (const auto& corner : { std::array<int, 2>{ 0, 0 }, { 63, 0 }, { 0, 47 }, { 63, 47 }, { 32, 24 + 12 } })
        EXPECT_TRUE(Near(Read(corner[0], corner[1]), { 0, 0, 0 })) << corner[0] << "," << corner[1] << " "
                                                                   << Describe(Read(corner[0], corner[1]));
}

TEST_F(VertexLitTest, ALitVertexPassReadsTheFixedFunctionAmbient)
{
    // The three channels differ, and the material's ambient halves green alone, so a swapped
    // channel or a skipped material factor changes the expected colour.
    SetAmbient(ColorRGBAf(0.8f, 0.4f, 0.6f, 1.0f));
    MakeCamera(2);
    Material* lit = Material::CreateForShader(NewShader("Shader \"Test/VertexLit\" { SubShader { Pass { "
        "Tags { \"LightMode\"=\"Vertex\" } Material { Diffuse (1,1,1,1) Ambient (1,0.5,1,1) } Lighting On } } }"), 0);
    MakeQuad(*lit);
    // A light left on by earlier drawing: with no lights the loop disables every one.
    GfxVertexLight stray = {};
    // The stray light is white and would brighten the quad well past the ambient value if it were
    // still on. Slot 3 also lies above slot 0, so a loop that only resets the first light would
    // leave it burning.
    stray.color = Vector4f(1, 1, 1, 1);
    stray.spotAngle = -1.0f;
    Device().SetLight(3, stray);
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
    // The scene's ambient enters at half strength and is then multiplied by the material's
    // ambient. Red is 0.8 / 2 * 1 = 0.4, about 102; green is 0.4 / 2 * 0.5 = 0.1, about 26; blue
    // is 0.6 / 2 * 1 = 0.3, about 77. Diffuse adds nothing because no light is on.
    const Pixel expected = { int(0.4f * 1.0f * 255.0f + 0.5f), int(0.2f * 0.5f * 255.0f + 0.5f),
        int(0.3f * 1.0f * 255.0f + 0.5f) };
    EXPECT_TRUE(Near(Read(32, 24), expected)) << Describe(Read(32, 24)) << " expected " << Describe(expected);
}

TEST_F(VertexLitTest, TwoPointLightsReachTheGLLightsAsTheirRecordsSay)
{
    // The manager is created on first need and left in place, so this works whether or not an
    // earlier test has already made it. It has to exist before the first test light is made.
    if (GetLightManager() == nullptr)
        InitializeLightManager();
    MakeCamera(0);
    Material* lit = Material::CreateForShader(NewShader("Shader \"Test/VertexLitTwo\" { SubShader { Pass { "
        "Tags { \"LightMode\"=\"Vertex\" } Material { Diffuse (1,1,1,1) } Lighting On } } }"), 0);
    MakeQuad(*lit);
    struct Placed
    {
        Vector3f position;
        ColorRGBAf color;
        float range;
    };
    // Position, colour and range differ between the two lights, so a record that ends up in the
    // wrong GL slot, or a mix of two records, cannot pass the checks below.
    const Placed placed[] = { { Vector3f(-4, 2, -3), ColorRGBAf(0.5f, 0, 0, 1), 6.0f },
        { Vector3f(5, -1, -2), ColorRGBAf(0, 0.25f, 0.5f, 1), 9.0f } };
    scenetest::TestLight* lights[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        lights[i] = &scenetest::NewTestLight(kLightPoint, placed[i].position);
        // The light's game object joins the fixture's own list, next to the other objects of the
        // scene, instead of being tracked by this test.
        m_Objects.push_back(lights[i]->GetGameObjectPtr());
        lights[i]->SetColor(placed[i].color);
        lights[i]->SetRange(placed[i].range);
    }
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    for (scenetest::TestLight* light : lights)
    {
        // The record is filled in while the frame is rendered, so it can be compared only after
        // RenderFrame. A light that the frame left out would have no valid record, and the
        // comparisons below would mean nothing.
        ASSERT_TRUE(light->fixedFunctionLightValid);
        const FixedFunctionLight& record = light->fixedFunctionLight;
        // The GL light whose diffuse colour is this record's.
        int found = -1;
        // The test does not fix which light goes into which slot. It looks the slot up by diffuse
        // colour, which is unambiguous here because the red parts are 0.5 and 0.
        for (int index = 0; index < 2; ++index)
        {
            GLfloat diffuse[4] = {};
            glGetLightfv(GL_LIGHT0 + index, GL_DIFFUSE, diffuse);
            if (std::fabs(diffuse[0] - record.color.r) < 1e-4f && std::fabs(diffuse[1] - record.color.g) < 1e-4f &&
                std::fabs(diffuse[2] - record.color.b) < 1e-4f)
                found = index;
        }
        ASSERT_GE(found, 0) << "no GL light carries the colour " << record.color.r << "," << record.color.g;
        GLfloat position[4] = {};
        glGetLightfv(GL_LIGHT0 + found, GL_POSITION, position);
        // Eye space of the camera at z = -10 looking along +z: x and y as in the world, 10 + z away.
        EXPECT_NEAR(position[0], light->worldPosition.x, 1e-3f);
        EXPECT_NEAR(position[1], light->worldPosition.y, 1e-3f);
        // GL eye space looks along negative z, so the sign is dropped and the distance compared.
        // The light at z = -3 lies 7 units in front of the camera, the one at z = -2 lies 8.
        EXPECT_NEAR(std::fabs(position[2]), light->worldPosition.z + 10.0f, 1e-3f);
        // A w of 1 marks a positional light in GL; 0 would make it directional and turn its
        // attenuation off.
        EXPECT_NEAR(position[3], 1.0f, 1e-6f);
        GLfloat quadratic = 0.0f;
        glGetLightfv(GL_LIGHT0 + found, GL_QUADRATIC_ATTENUATION, &quadratic);
        EXPECT_NEAR(quadratic, record.quadAtten, 1e-5f);
        EXPECT_NEAR(record.color.r, light->finalColor.r, 1e-6f);
    }
}

TEST_F(VertexLitTest, TenPointLightsFillTheDevicesEightGLLights)
{
    if (GetLightManager() == nullptr)
        InitializeLightManager();
    MakeCamera(0);
    Material* lit = Material::CreateForShader(NewShader("Shader \"Test/VertexLitTen\" { SubShader { Pass { "
        "Tags { \"LightMode\"=\"Vertex\" } Material { Diffuse (1,1,1,1) } Lighting On } } }"), 0);
    MakeQuad(*lit);
    // The test is built around this number: ten lights are made so that two are left over. With
    // another limit the loop at the end would check the wrong slots, so the test stops here.
    ASSERT_EQ(GetGraphicsCaps().maxLights, 8);
    for (int i = 0; i < 10; ++i)
    {
        // The lights stand in a row from x = -5 to x = 4. A range of 20 is more than twice the
        // length of that row, and the low intensity keeps the sum of many white lights small.
        scenetest::TestLight& light = scenetest::NewTestLight(kLightPoint, Vector3f(float(i) - 5.0f, 0, -2));
        m_Objects.push_back(light.GetGameObjectPtr());
        light.SetIntensity(0.05f);
        light.SetRange(20.0f);
    }
    EXPECT_EQ(RenderFrame(), 1);
    // The vertex-lit list holds the device's eight lights, not the four of the ES 2.0 device.
    for (int index = 0; index < 8; ++index)
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + index)) << index;
}

TEST_F(VertexLitTest, OnlyVertexLitPassesDraw)
{
    MakeCamera();
    // The blue pass comes first and the green one second, so the pixel tells them apart: blue
    // would mean that the forward pass was drawn last or alone. The frame's count of 1 shows that
    // the forward pass was not drawn underneath either.
    Material* material = Material::CreateForShader(NewShader("Shader \"Test/Mixed\" { SubShader { "
        "Pass { Tags { \"LightMode\"=\"ForwardBase\" } Color (0,0,1,1) } "
        "Pass { Tags { \"LightMode\"=\"Vertex\" } Color (0,1,0,1) } } }"), 0);
    MakeQuad(*material);
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_TRUE(Near(Read(32, 24), { 0, 255, 0 })) << Describe(Read(32, 24));

    struct Case
    {
        int lightMode;
        bool lightmapped;
        bool usable;
    };
    // Mode 0 is usable with and without a lightmap, mode 1 only without and mode 2 only with one.
    // Modes 3, 4, 5 and 8 are refused in the combinations listed. An object therefore draws either
    // its mode 1 or its mode 2 passes, not both.
    const Case cases[] = {
        { 0, false, true }, { 0, true, true }, { 1, false, true }, { 1, true, false }, { 2, true, true },
        { 2, false, false }, { 3, true, false }, { 4, false, false }, { 5, false, false }, { 8, false, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVertexLitPassUsable(0, 0, c.lightMode, c.lightmapped, false), c.usable) << c.lightMode;
    EXPECT_FALSE(IsVertexLitPassUsable(0, 1, 0, false, false)); // a required option that is not there
    EXPECT_TRUE(IsVertexLitPassUsable(1, 1, 0, false, false));
}

TEST_F(VertexLitTest, TransparentQuadsDrawBackToFrontAndCallbacksNeverSeeStageCaching)
{
    MakeCamera();
    const char* tinted = "Shader \"Test/%s\" { SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { "
                         "ZWrite Off Blend SrcAlpha OneMinusSrcAlpha Color (%s) } } }";
    // Both shaders come from one template and differ in name and colour. The names must differ so
    // that the two sources declare two separate shaders.
    char nearSource[256], farSource[256];
    std::snprintf(nearSource, sizeof(nearSource), tinted, "Near", "0,1,0,0.5");
    std::snprintf(farSource, sizeof(farSource), tinted, "Far", "1,0,0,1");
    // The near quad is made first on purpose: drawing in order of creation would put the solid red
    // one on top and read 255,0,0. Sorted by distance, red goes down first and green at alpha 0.5
    // blends to half of each, about 128,128,0.
    MakeQuad(*Material::CreateForShader(NewShader(nearSource), 0), Vector3f(0, 0, -1));
    MakeQuad(*Material::CreateForShader(NewShader(farSource), 0), Vector3f(0, 0, 1));
    CachingProbe opaque, transparent;
    // Queue 2000 falls into the opaque range and 3100 into the transparent one, behind the quads
    // at 3000. Each probe is thus called from a different run of the loop, and the second one
    // right after transparent draws.
    GetCameraRegistry().AddRenderable(&opaque, 2000);
    GetCameraRegistry().AddRenderable(&transparent, 3100);
    EXPECT_EQ(RenderFrame(), 2);
    // The probes live on this stack frame, so they must leave the registry before the test ends.
    // Both are removed before any check, and the checks below do not return early.
    GetCameraRegistry().RemoveRenderable(&opaque);
    GetCameraRegistry().RemoveRenderable(&transparent);
    // Far red first, then the near half green over it.
    EXPECT_TRUE(Near(Read(32, 24), { 128, 128, 0 }, 3)) << Describe(Read(32, 24));
    EXPECT_EQ(opaque.calls, 1);
    EXPECT_EQ(transparent.calls, 1);
    EXPECT_FALSE(opaque.cachingSeen || transparent.cachingSeen);
    EXPECT_FALSE(IsVertexLitStageCachingOn());
}

TEST_F(VertexLitTest, ALightmappedObjectDrawsItsLightmapPass)
{
    Texture2D* green = SolidTexture(0, 255, 0);
    // One lightmap is set, so index 0 is the only valid one. Its solid green differs from the red
    // of the shader's unlightmapped pass, and the pixel shows which pass was used.
    SetLightmaps({ green });
    MakeCamera();
    Material* material = Material::CreateForShader(NewShader(scenetest::kLightmappedShader), 0);
    MeshRenderer& renderer = MakeQuad(*material);
    renderer.SetLightmapIndex(0);
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_TRUE(Near(Read(32, 24), { 0, 255, 0 })) << Describe(Read(32, 24));
    static const int lightmapOn = ShaderKeywords::GetKeywordIndex("LIGHTMAP_ON");
    // The keyword is still on after the frame because the last object drawn was lightmapped; this
    // shows that the pass was drawn with its lightmap variant selected.
    EXPECT_TRUE(gShaderKeywords.IsEnabled(lightmapOn));

    // An index beyond the lightmaps draws the unlightmapped pass.
    renderer.SetLightmapIndex(3);
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_TRUE(Near(Read(32, 24), { 255, 0, 0 })) << Describe(Read(32, 24));
}

TEST_F(VertexLitTest, ProgramSubShadersFallBackToFixedFunctionOnes)
{
    MakeCamera();
    // A sub-shader with GLSL programs is not supported on ES 1.1: the fixed-function one draws.
    const std::string glsl = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                             "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n#endif\n";
    // The vertex sub-program carries the whole GLSL text, with both stages split by the VERTEX and
    // FRAGMENT defines, so the fragment sub-program holds just its header.
    const std::string programPass = "Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + glsl +
        "\" } }\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } }\n";
    // The program sub-shader comes first and would draw blue, the fixed-function one second and
    // draws green. Sub-shaders are tried in order, so green proves that the first was rejected and
    // not merely outranked.
    const std::string withFallback =
        "Shader \"Test/Programs\" { SubShader { " + programPass + " } SubShader { Pass { Color (0,1,0,1) } } }";
    Material* material = Material::CreateForShader(NewShader(withFallback), 0);
    MakeQuad(*material);
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_TRUE(Near(Read(32, 24), { 0, 255, 0 })) << Describe(Read(32, 24));
}

TEST_F(VertexLitTest, AProgramOnlyShaderIsUnsupportedAndDrawsMagenta)
{
    MakeCamera();
    const std::string glsl = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                             "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n#endif\n";
    const std::string source = "Shader \"Test/Programs Only\" { SubShader { Pass { Program \"vp\" { SubProgram "
                               "\"gles \" { \"!!GLES\n" + glsl + "\" } }\nProgram \"fp\" { SubProgram \"gles \" { "
                               "\"!!GLES\" } } } } }";
    std::string console;
    Material* material = nullptr;
    {
        // The capture has to surround the creation of the shader, since that is when the message
        // is printed, and its text must be read before the scope ends.
        gltest::ConsoleCapture capture;
        material = Material::CreateForShader(NewShader(source), 0);
        console = capture.Text();
    }
    EXPECT_NE(console.find("Unsupported: "), std::string::npos) << console;
    MakeQuad(*material);
    // The unsupported material is still drawn, and counted, with the magenta error colour; the
    // object does not vanish from the frame.
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_TRUE(Near(Read(32, 24), { 255, 0, 255 })) << Describe(Read(32, 24));
}

TEST_F(VertexLitTest, PassesSortByStaticBatchIndexAscendingAndTransparentOnesByDistance)
{
    Camera& camera = MakeCamera();
    Material* material = Material::CreateForShader(NewShader(kRedUnlit), 0);
    // All three entries share this one node and material, so nothing but static batch index and
    // distance can decide their order. Scale and matrix are set to neutral values by hand because
    // no culling step fills them in here.
    VisibleRendererNode node = {};
    node.renderer = &MakeQuad(*material);
    node.transformInfo.worldMatrix.SetIdentity();
    node.transformInfo.invScale = 1.0f;
    node.lodFade = 0.999f;

    struct Case
    {
        bool opaque;
        std::int32_t staticBatch[3];
        float distance[3];
        std::int32_t order[3];
    };
    // Opaque: static batch index ascending (the forward loop sorts it descending). Transparent:
    // sort distance ascending (farthest first) before anything else.
    const Case cases[] = {
        { true, { 5, 2, 9 }, { 0, 0, 0 }, { 1, 0, 2 } },
        { true, { 0, 0, 0 }, { -1, -3, -2 }, { 0, 2, 1 } }, // then nearest first
        { false, { 9, 2, 5 }, { -1, -3, -2 }, { 1, 2, 0 } },
    };
    CameraRenderLoop loop(camera);
    for (const Case& c : cases)
    {
        dynamic_array<RenderQueueEntry> entries(kMemDynamicArray);
        for (int i = 0; i < 3; ++i)
        {
            // The slot comes uninitialised, so the whole entry is assigned at once. No index is
            // stored in it: a pass names its entry by the position in this array, which is what
            // objectIndex is compared with.
            RenderQueueEntry& entry = *entries.push_back_uninitialized();
            entry = RenderQueueEntry{ material, std::int16_t(c.opaque ? 2000 : 3000), 0, -1, 0, 255, c.staticBatch[i],
                c.distance[i], 0.0f, &node, material->GetShader() };
        }
        // The two ranges meet at 2501, so queue 2000 belongs to the opaque run and 3000 to the
        // transparent one. They must match the queue given to the entries above.
        loop.rangeStart = c.opaque ? 0 : 2501;
        loop.rangeEnd = c.opaque ? 2501 : 5000;
        loop.vertexLitLoop->Run(loop, entries, c.opaque, false, false);
        const dynamic_array<VertexLitPass>& passes = loop.vertexLitLoop->GetPasses();
        ASSERT_EQ(passes.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(passes[std::size_t(i)].objectIndex, c.order[i]) << (c.opaque ? "opaque " : "transparent ") << i;
    }
}
