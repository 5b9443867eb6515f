// Screen-space GUI: GUI textures drawn by a camera's GUI layer (placement, nine-slice borders,
// local-z order, culling mask), the layer's hit tests, and the immediate DrawGUITexture, on the
// headless 64 x 48 context with the built-in GUI texture shader written into a resource file.

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertyFetch.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Camera/BatchingTestSupport.h"
#include "Tests/Runtime/Camera/BuiltinResourceFile.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace batchtest;

namespace
{
// Renders small scenes of GUI elements and compares single pixels, bounding boxes, vertex counts
// and hit results with numbers worked out by hand. The fixture writes a resource file holding the
// shader, and its helpers build textures, cameras with a GUI layer, and elements placed by pixel
// inset. A test arranges these, calls RenderFrame, then reads pixels back or asks the layer for a
// hit. The render has to come first, because the layer takes up added and removed elements only
// while rendering. Pixel rows count from the bottom, except in the immediate drawing test, which
// sets up its own projection with y down.
const SInt32 kGUITextureShaderLocalID = 9002;

// Textures made here are owned through m_Made and destroyed in TearDown, while the elements'
// GameObjects are handed to m_Objects. The resource file can be closed and rewritten in the middle
// of a test to change whether the shader can be found.
class GUITest : public SceneDrawTest
{
protected:
    void SetUp() override
    {
        SceneDrawTest::SetUp();
        // A fatal assert in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        // The material outlives a single test, so it is dropped before the file is written; the
        // next draw then looks the shader up in this test's file.
        ResetGUITextureMaterial();
        WriteResources(true);
    }
    void TearDown() override
    {
        // Textures go first, then the resource file and the material that came from it, and the
        // base fixture is taken down last.
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
        CloseResources();
        ResetGUITextureMaterial();
        SceneDrawTest::TearDown();
    }

    // The built-in resource file, with or without the GUI texture shader.
    void WriteResources(bool withShader)
    {
        // An empty list still writes a file, so the lookup fails on a missing shader and not on a
        // missing file.
        std::vector<scenetest::BuiltinShaderEntry> shaders;
        if (withShader)
            shaders.push_back({ kGUITextureShaderLocalID, GetGUITextureShaderSource() });
        // The assert leaves only this helper. When SetUp is the caller, the fatal failure keeps
        // the test body from running.
        ASSERT_TRUE(m_Resources.Write(shaders));
    }
    void CloseResources() { m_Resources.Close(); }

    // A texture of the size whose pixel (x, y) has the colour the function gives.
    Texture2D& MakeTexture(int width, int height, const std::function<ColorRGBA(int, int)>& color, bool mipMap = false)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        // EXPECT and not ASSERT, because gtest's fatal asserts can't be used in a function that
        // returns a value.
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, mipMap ? 1 : 0, 1));
        std::uint8_t* data = texture->GetImageData();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const ColorRGBA c = color(x, y);
                // Rows are tightly packed at 4 bytes per pixel, with y = 0 as the bottom row. In a
                // 16-wide texture pixel (3, 2) starts at byte (2 * 16 + 3) * 4 = 140.
                std::uint8_t* p = data + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        // The pixels are written straight into the image memory, so this call must follow the loop
        // for the texture to take them up.
        texture->UpdateImageData();
        m_Made.push_back(texture);
        return *texture;
    }
    Texture2D& Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, int size = 8)
    {
        return MakeTexture(size, size, [=](int, int) { return ColorRGBA(r, g, b, 255); });
    }

    Camera& MakeGUICamera()
    {
        Camera& camera = MakeCamera();
        AddComponent(camera.GetGameObject(), ClassID(GUILayer));
        return camera;
    }
    // Dereferences the query result directly, so the camera must come from MakeGUICamera, which
    // adds the layer.
    GUILayer& LayerOf(Camera& camera) { return *camera.GetGameObject().QueryComponent<GUILayer>(); }

    // A GUI texture at the viewport position with scale 0 and the pixel inset.
    GUITexture& MakeElement(Texture* texture, const Rectf& inset, float z = 0.0f, const Vector2f& position = Vector2f(0.5f, 0.5f))
    {
        // The cast matters: the null ends a variadic list, and a bare null constant might be
        // passed as an int instead of a pointer.
        GameObject* go = CreateGameObjectWithComponents("Element", "Transform", "GUITexture", static_cast<const char*>(nullptr));
        m_Objects.push_back(go);
        Transform& transform = *go->QueryComponent<Transform>();
        transform.SetPosition(Vector3f(position.x, position.y, z));
        // With zero scale in x and y the rectangle comes from the inset alone. At position 0.5,
        // 0.5 on the 64 x 48 surface the origin is (32, 24), so an inset of (-16, -16, 32, 32)
        // covers x 16..47 and y 8..39.
        transform.SetLocalScale(Vector3f(0, 0, 1));
        GUITexture& element = *go->QueryComponent<GUITexture>();
        element.SetTexture(texture);
        element.SetPixelInset(inset);
        return element;
    }

    // The bounding box of the pixels near the colour.
    struct Box
    {
        // Starts inverted so that the first matching pixel sets all four sides. Both ends are
        // inclusive, hence the + 1 in the sizes; with no match Width() is -1 - 1000 + 1 = -1000,
        // which can't pass for a real size.
        int x0 = 1000, y0 = 1000, x1 = -1, y1 = -1;
        int Width() const { return x1 - x0 + 1; }
        int Height() const { return y1 - y0 + 1; }
    };
    // Scans the whole frame and not just the expected area, so a stray pixel of the colour
    // elsewhere widens the box and fails the test.
    Box Find(const shadertest::Pixel& color)
    {
        const std::vector<std::uint8_t> frame = ReadFrame();
        Box box;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const std::uint8_t* p = &frame[(std::size_t(y) * 64 + std::size_t(x)) * 4];
                if (Near(shadertest::Pixel{ p[0], p[1], p[2] }, color))
                {
                    box.x0 = std::min(box.x0, x);
                    box.y0 = std::min(box.y0, y);
                    box.x1 = std::max(box.x1, x);
                    box.y1 = std::max(box.y1, y);
                }
            }
        return box;
    }

    scenetest::BuiltinResourceFile m_Resources;
    std::vector<Object*> m_Made;
};
} // namespace

TEST_F(GUITest, AGUITextureWithAPixelInsetIsASquareCentredInTheViewport)
{
    MakeGUICamera();
    MakeElement(&Solid(255, 0, 0), Rectf(-16, -16, 32, 32));
    RenderFrame();
    const Box box = Find({ 255, 0, 0 });
    EXPECT_EQ(box.x0, 16);
    EXPECT_EQ(box.y0, 8);
    EXPECT_EQ(box.Width(), 32);
    EXPECT_EQ(box.Height(), 32);
}

TEST_F(GUITest, ScaleOneCoversTheCameraAndTheResetColourShowsTheTextureUnchanged)
{
    MakeGUICamera();
    GUITexture& element = MakeElement(&Solid(200, 100, 50), Rectf(0, 0, 0, 0));
    // Scale 1 around position 0.5 spans the viewport from 0 to 1, and the zero inset adds nothing,
    // so even the corner pixels must be covered.
    element.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(1, 1, 1));
    RenderFrame();
    // Texture x (0.5 grey) x 2, alpha 0.5 x 2 = 1: the texture as it is.
    for (const auto& p : { std::array<int, 2>{ 0, 0 }, { 63, 47 }, { 32, 24 } })
        EXPECT_TRUE(Near(Read(p[0], p[1]), { 200, 100, 50 })) << Describe(Read(p[0], p[1]));
}

TEST_F(GUITest, NineSliceBordersKeepTheirPixelSizeWhileTheRectangleGrows)
{
    MakeGUICamera();
    // 16 x 16: a 4-pixel red frame around green.
    Texture2D& framed = MakeTexture(16, 16, [](int x, int y) {
        // Texels 0..3 and 12..15 on each axis are red, which matches the 4-pixel borders set
        // below.
        const bool edge = x < 4 || y < 4 || x >= 12 || y >= 12;
        return edge ? ColorRGBA(255, 0, 0, 255) : ColorRGBA(0, 255, 0, 255);
    });
    GUITexture& element = MakeElement(&framed, Rectf(-20, -16, 40, 32));
    element.SetBorders(4, 4, 4, 4);
    RenderFrame();
    // Rectangle 12..51 x 8..39: the border stays 4 pixels wide.
    // (Samples away from texel seams, so that filtering cannot mix the colours.)
    EXPECT_TRUE(Near(Read(13, 24), { 255, 0, 0 })) << Describe(Read(13, 24));
    EXPECT_TRUE(Near(Read(14, 24), { 255, 0, 0 })) << Describe(Read(14, 24));
    // This sample tells slicing from plain stretching: stretched, 16 texels over 40 pixels would
    // make the frame 10 pixels wide, and x = 20 would still be red.
    EXPECT_TRUE(Near(Read(20, 24), { 0, 255, 0 })) << Describe(Read(20, 24));
    EXPECT_TRUE(Near(Read(32, 10), { 255, 0, 0 })) << Describe(Read(32, 10));
    EXPECT_TRUE(Near(Read(32, 16), { 0, 255, 0 })) << Describe(Read(32, 16));
    EXPECT_TRUE(Near(Read(50, 24), { 255, 0, 0 })) << Describe(Read(50, 24));
    // The same check on the right: the sliced border begins at x = 48, a stretched one would begin
    // at 42.
    EXPECT_TRUE(Near(Read(44, 24), { 0, 255, 0 })) << Describe(Read(44, 24));
}

TEST_F(GUITest, OverlappingElementsDrawInLocalZOrderAndTheMaskDecides)
{
    Camera& camera = MakeGUICamera();
    // The element with the higher z is made first, so drawing in creation order would leave red on
    // top and fail.
    GUITexture& blue = MakeElement(&Solid(0, 0, 255), Rectf(-10, -10, 20, 20), 2.0f);
    GUITexture& red = MakeElement(&Solid(255, 0, 0), Rectf(-10, -10, 20, 20), 1.0f);
    (void)red;
    RenderFrame();
    EXPECT_TRUE(Near(Read(32, 24), { 0, 0, 255 })) << "higher z on top " << Describe(Read(32, 24));

    blue.GetGameObject().SetLayer(9);
    // Clears bit 9 only, so red stays visible on its own layer while blue drops out of both the
    // drawing and the hit test.
    camera.SetCullingMask(~(1u << 9));
    RenderFrame();
    EXPECT_TRUE(Near(Read(32, 24), { 255, 0, 0 })) << Describe(Read(32, 24));
    EXPECT_EQ(LayerOf(camera).HitTest(Vector2f(32, 24)), &red) << "an element outside the mask is not hit";
}

TEST_F(GUITest, TheHitTestEdgeTable)
{
    Camera& camera = MakeGUICamera();
    GUITexture& low = MakeElement(&Solid(255, 0, 0), Rectf(-10, -10, 20, 20)); // 22..41 x 14..33
    // Same rectangle and same z as the first element, which forces the tie that the instance ID
    // has to break.
    GUITexture& same = MakeElement(&Solid(0, 255, 0), Rectf(-10, -10, 20, 20));
    GUITexture& ignored = MakeElement(&Solid(0, 0, 255), Rectf(-30, -20, 10, 10), 5.0f); // 2..11 x 4..13
    // Layer 2 is left out of hit tests though the camera still draws it; the element's z of 5 puts
    // it above the others, so order can't be the reason it is missed.
    ignored.GetGameObject().SetLayer(2);
    GUILayer& layer = LayerOf(camera);
    EXPECT_EQ(layer.HitTest(Vector2f(32, 24)), nullptr) << "pending adds apply at the next render only";
    RenderFrame();
    // The expected winner is worked out from the IDs, so the test doesn't depend on the order in
    // which they are handed out.
    GUITexture* first = low.GetInstanceID() < same.GetInstanceID() ? &low : &same;
    struct Case
    {
        float x, y;
        GUIElement* expected;
        const char* what;
    };
    // Rectangles are half-open: 22 + 20 = 42 is the first column outside, and 14 + 20 = 34 the
    // first row outside. The viewport follows the same rule, as 64 / 64 = 1 already misses.
    const Case cases[] = {
        { 22, 24, first, "left edge inside; equal z: lower instance ID" },
        { 32, 14, first, "bottom edge inside" },
        { 42, 24, nullptr, "right edge outside" },
        { 32, 34, nullptr, "top edge outside" },
        { 5, 5, nullptr, "layer 2 is never hit" },
        { 64, 24, nullptr, "viewport x exactly 1" },
        { -1, 24, nullptr, "viewport x below 0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer.HitTest(Vector2f(c.x, c.y)), c.expected) << c.what;
    EXPECT_TRUE(Near(Read(5, 5), { 0, 0, 255 })) << "layer 2 is drawn " << Describe(Read(5, 5));

    // A removal waits for the next render too.
    low.SetEnabled(false);
    same.SetEnabled(false);
    // Both elements are disabled by now, yet the layer still answers from the list it built at the
    // last render.
    EXPECT_EQ(layer.HitTest(Vector2f(32, 24)), first);
    RenderFrame();
    EXPECT_EQ(layer.HitTest(Vector2f(32, 24)), nullptr);
    EXPECT_TRUE(Near(Read(32, 24), { 0, 0, 0 })) << Describe(Read(32, 24));
}

TEST_F(GUITest, OnAPartialViewportTheHitTestUsesTheCameraRectangle)
{
    Camera& camera = MakeGUICamera();
    // The camera's centre moves to x = 32 + 32 / 2 = 48, and the 8-pixel inset keeps its size
    // there, giving 44..51.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1)); // pixels 32..63 x 0..47
    GUITexture& element = MakeElement(&Solid(255, 0, 0), Rectf(-4, -4, 8, 8)); // centre of the camera: 44..51
    RenderFrame();
    EXPECT_TRUE(Near(Read(48, 24), { 255, 0, 0 })) << Describe(Read(48, 24));
    EXPECT_TRUE(Near(Read(32 + 4, 24), { 0, 0, 0 })) << Describe(Read(36, 24));
    GUILayer& layer = LayerOf(camera);
    EXPECT_EQ(layer.HitTest(Vector2f(48, 24)), &element) << "where it is drawn";
    EXPECT_EQ(layer.HitTest(Vector2f(56, 24)), nullptr) << "where the window's scale would put it";

    // A full-window camera is unchanged.
    camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    RenderFrame();
    EXPECT_EQ(layer.HitTest(Vector2f(32, 24)), &element);
    // Back on the full window the element covers x 28..35, so 32 hits and 40 misses.
    EXPECT_EQ(layer.HitTest(Vector2f(40, 24)), nullptr);
}

TEST_F(GUITest, AMissingShaderDrawsNothingWithOneErrorAndAnEmptyTextureNothing)
{
    CloseResources();
    WriteResources(false);
    // Without the reset, a material already found through the earlier file could still be used and
    // the missing shader would go unnoticed.
    ResetGUITextureMaterial();
    MakeGUICamera();
    gltest::LogMessages log;
    MakeElement(&Solid(255, 0, 0), Rectf(-16, -16, 32, 32));
    EXPECT_EQ(RenderFrame(), 0);
    // The failed lookup reports the resource, then the GUI says what it means; nothing more
    // comes in later frames.
    const std::size_t firstFrame = log.Count();
    EXPECT_GE(firstFrame, 1u);
    EXPECT_LE(firstFrame, 2u);
    EXPECT_TRUE(log.Contains("Internal-GUITexture.shader is missing"));
    EXPECT_EQ(RenderFrame(), 0);
    // A new element after the failure must not bring a second report, so the message is tied to
    // the lookup and not to the element.
    MakeElement(&Solid(0, 255, 0), Rectf(-8, -8, 16, 16));
    EXPECT_EQ(RenderFrame(), 0);
    EXPECT_EQ(log.Count(), firstFrame);
    EXPECT_TRUE(Near(Read(32, 24), { 0, 0, 0 }));

    CloseResources();
    WriteResources(true);
    // The failed lookup is remembered as well, so the shader is found again only after this reset.
    ResetGUITextureMaterial();
    // Produced without InitTexture, so it has no image. It bypasses MakeTexture and therefore has
    // to be entered into m_Made by hand.
    Texture2D& empty = *static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemTexture, kCreateObjectDefault));
    empty.Reset();
    m_Made.push_back(&empty);
    MakeElement(&empty, Rectf(-8, -8, 16, 16)).SetBorders(2, 2, 2, 2);
    // Cleared so that the count below covers the immediate call alone and not the frames rendered
    // earlier.
    Device().GetFrameStats().ClearCounters();
    DrawGUITextureBorders(Rectf(0, 0, 10, 10), &empty, 1, 1, 1, 1, ColorRGBA(255, 255, 255, 255), nullptr);
    EXPECT_EQ(Counters().drawCalls, 0);
    EXPECT_EQ(RenderFrame(), 2) << "the two solid elements; the empty one draws nothing";
}

TEST_F(GUITest, DrawGUITextureGeometryAndItsSourceRectangle)
{
    // GUI space: pixels, y down from the top left.
    Matrix4x4f projection;
    // Bottom is 48 and top is 0, which turns y downwards. GUI rows 8..23 therefore land on GL rows
    // 48 - 24 = 24 up to 39.
    projection.SetOrtho(0.0f, 64.0f, 48.0f, 0.0f, -1.0f, 1.0f);
    Device().SetProjectionMatrix(projection);
    Device().SetViewMatrix(Matrix4x4f::identity);
    Device().SetWorldMatrix(Matrix4x4f::identity);
    const float black[4] = { 0, 0, 0, 1 };
    // No camera renders in this test, so the frame has to be cleared by hand before drawing.
    Device().Clear(kGfxClearAll, black, 1.0f, 0);
    // A 2 x 2 checker of 8-pixel cells: red bottom left, green bottom right, blue top left, white top right.
    Texture2D& checker = MakeTexture(16, 16, [](int x, int y) {
        if (y < 8)
            return x < 8 ? ColorRGBA(255, 0, 0, 255) : ColorRGBA(0, 255, 0, 255);
        return x < 8 ? ColorRGBA(0, 0, 255, 255) : ColorRGBA(255, 255, 255, 255);
    });
    // The shader doubles the colour, and 128 / 255 * 2 is about 1, so the texture's colours come
    // through nearly unchanged.
    const ColorRGBA grey(128, 128, 128, 128);
    DrawGUITexture(Rectf(8, 8, 16, 16), &checker, Rectf(0.5f, 0.0f, 0.5f, 0.5f), 0, 0, 0, 0, grey, nullptr);
    // With all four borders zero a single quad is enough.
    EXPECT_EQ(Device().GetDynamicVBO().GetLastVertexCount(), 4u);
    // The quarter (0.5..1, 0..0.5) is the green cell, drawn over GUI 8..24: GL rows 24..39.
    EXPECT_TRUE(Near(Read(16, 32), { 0, 255, 0 })) << Describe(Read(16, 32));
    EXPECT_TRUE(Near(Read(9, 25), { 0, 255, 0 })) << Describe(Read(9, 25));

    DrawGUITextureBorders(Rectf(32, 8, 24, 24), &checker, 2, 2, 2, 2, grey, nullptr);
    // Borders split each axis at four positions, giving a 4 x 4 grid of vertices. The rectangle
    // covers GL columns 32..55 and rows 16..39.
    EXPECT_EQ(Device().GetDynamicVBO().GetLastVertexCount(), 16u);
    // The full texture: GUI top (GL high rows) is the texture's top (blue, white).
    EXPECT_TRUE(Near(Read(36, 36), { 0, 0, 255 })) << Describe(Read(36, 36));
    EXPECT_TRUE(Near(Read(52, 20), { 0, 255, 0 })) << Describe(Read(52, 20));

    gltest::LogMessages log;
    DrawGUITextureFullSource(Rectf(0, 0, 4, 4), nullptr, grey, nullptr);
    EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));

    // A given material has its _MainTex set to the texture.
    Material& material = *Material::CreateForShader(NewShader(GetGUITextureShaderSource()), 0);
    DrawGUITextureFullSource(Rectf(0, 0, 4, 4), &checker, grey, &material);
    const Tintcraft::PropertySheet::TexEnvEntry* entry =
        material.GetPropertySheet()->FindTexEnvEntry(FastPropertyName("_MainTex").index);
    ASSERT_NE(entry, nullptr);
    // Texture IDs are compared, which shows that the material refers to the checker itself.
    EXPECT_EQ(entry->texEnv->GetTextureID(), checker.GetTextureID());
}

TEST_F(GUITest, AGUITextureAlwaysEmitsTheNineSliceGrid)
{
    MakeGUICamera();
    MakeElement(&Solid(255, 0, 0), Rectf(-4, -4, 8, 8));
    RenderFrame();
    EXPECT_EQ(Device().GetDynamicVBO().GetLastVertexCount(), 16u);
    // Nine cells of two triangles each make 9 * 2 * 3 = 54 indices over the 4 x 4 vertices, even
    // though no borders are set here; the immediate call without borders uses 4 vertices.
    EXPECT_EQ(Device().GetDynamicVBO().GetLastIndexCount(), 54u);
}

TEST_F(GUITest, APaddedNonPowerOfTwoTextureSamplesOnlyItsDataPart)
{
    // No non-power-of-two textures: a 24 x 24 texture lives in a 32 x 32 copy.
    GetGraphicsCaps().npot = 0;
    MakeGUICamera();
    // Left half red, right half green.
    Texture2D& texture = MakeTexture(24, 24, [](int x, int) { return x < 12 ? ColorRGBA(255, 0, 0, 255) : ColorRGBA(0, 255, 0, 255); });
    // The capability must be set before the texture is made, since the padded size, 24 rounded up
    // to 32, is fixed on creation.
    ASSERT_EQ(texture.GetGLWidth(), 32);
    GUITexture& element = MakeElement(&texture, Rectf(-12, -12, 24, 24)); // 20..43
    const Tintcraft::PropertySheet::TexEnvEntry* entry =
        element.GetPropertySheet()->FindTexEnvEntry(FastPropertyName("_MainTex").index);
    ASSERT_NE(entry, nullptr);
    // The element's sheet scales to the data part of the padded copy: 24 of 32 texels.
    EXPECT_FLOAT_EQ(entry->scaleOffset[0], 0.75f);
    EXPECT_FLOAT_EQ(entry->scaleOffset[1], 0.75f);
    TextureStageRecord stage;
    entry->texEnv->FillStageRecord(FastPropertyName("_MainTex").index, element.GetPropertySheet(), stage);
    // Elements 0 and 5 are the x and y scales on the diagonal of the 4 x 4 texture matrix.
    EXPECT_FLOAT_EQ(stage.matrix[0], 0.75f) << "the texture stage samples the scaled range";
    EXPECT_FLOAT_EQ(stage.matrix[5], 0.75f);
    // Drawn, the element shows the texture's halves over its own halves (20..31 and 32..43).
    RenderFrame();
    // Pixel 30 is the telling one: unscaled, all 32 texels would spread over the 24 pixels, and x
    // = 30 would sample texel 14, already past the red half that ends at 12.
    for (int x : { 21, 30 })
        EXPECT_TRUE(Near(Read(x, 32), { 255, 0, 0 })) << x << ": " << Describe(Read(x, 32));
    for (int x : { 33, 42 })
        EXPECT_TRUE(Near(Read(x, 32), { 0, 255, 0 })) << x << ": " << Describe(Read(x, 32));

    // With non-power-of-two textures allowed nothing is scaled.
    GetGraphicsCaps().npot = 2;
    // A second texture is needed because the first one keeps its padded copy.
    Texture2D& free = MakeTexture(24, 24, [](int, int) { return ColorRGBA(0, 0, 255, 255); });
    GUITexture& other = MakeElement(&free, Rectf(-12, -12, 24, 24));
    entry = other.GetPropertySheet()->FindTexEnvEntry(FastPropertyName("_MainTex").index);
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->scaleOffset[0], 1.0f);
}
