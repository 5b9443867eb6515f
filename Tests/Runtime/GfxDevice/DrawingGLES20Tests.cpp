// Drawing on the ES 2.0 device, checked by pixels read back: immediate geometry and shapes, the
// generated fixed-function programs (combiners, fog, alpha test, lighting), vertex buffers and
// the dynamic buffer, with the call counts that show what is cached.

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles20/DynamicVBOGLES20.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>
#include "Tests/Common/NearMatchers.h"

namespace
{
using Pixel = std::array<int, 4>;

// Gives each test a blue 64x48 target and identity matrices, so vertex positions are already
// normalised device coordinates and the expected pixels can be worked out by hand. Tests draw
// through Device() and compare what Read returns.
class DrawingTest : public gltest::GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        gltest::GLES20DeviceTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so this check keeps the
        // calls below from running on a device that was not set up.
        if (HasFatalFailure())
            return;
        Device().SetViewport(0, 0, 64, 48);
        Device().SetProjectionMatrix(Matrix4x4f::identity);
        Device().SetViewMatrix(Matrix4x4f::identity);
        Device().SetWorldMatrix(Matrix4x4f::identity);
        ClearBlue();
    }
    // Also resets depth to 1 and stencil to 0, so a test can draw several cases in the same place
    // without an earlier one showing through or hiding the next.
    void ClearBlue()
    {
        const float blue[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
        Device().Clear(kGfxClearAll, blue, 1.0f, 0);
    }
    // Row 0 is the bottom of the target. The channels are widened to int so that differences
    // between them can go negative. EXPECT is used since ASSERT cannot return from a function with
    // a result.
    Pixel Read(int x, int y)
    {
        std::uint8_t p[4] = {};
        EXPECT_TRUE(Device().ReadScreenPixels(x, y, 1, 1, p));
        return { p[0], p[1], p[2], p[3] };
    }
    // Pixel of normalised device coordinates.
    Pixel ReadNDC(float x, float y) { return Read(int((x + 1.0f) * 32.0f), int((y + 1.0f) * 24.0f)); }
    // Only red, green and blue are compared; the alpha in an expected pixel has no effect on the
    // result.
    static bool Near(const Pixel& a, const Pixel& b, int tolerance = 2) { return ChannelsNear(a, b[0], b[1], b[2], tolerance); }
    // Covers the centre pixel (32, 24) and leaves the corners blue. It sets no colour, normal or
    // texture coordinate, so it draws with whatever the test set before.
    void Triangle(float z = 0.0f)
    {
        Device().ImmBegin(0);
        Device().ImmVertex(-0.8f, -0.8f, z);
        Device().ImmVertex(0.8f, -0.8f, z);
        Device().ImmVertex(0.0f, 0.8f, z);
        Device().ImmEnd();
    }
    void SetColor(float r, float g, float b, float a = 1.0f)
    {
        const float c[4] = { r, g, b, a };
        Device().SetColor(c);
    }
    // Counters add up over all the draws of a test, so a check on them has to come before further
    // drawing or allow for it.
    const GfxDeviceStats::Counters& Stats() { return Device().GetFrameStats().counters; }
};

const Pixel kRed = { 255, 0, 0, 255 };
const Pixel kBlue = { 0, 0, 255, 255 };

std::string Describe(const Pixel& p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}
} // namespace

TEST_F(DrawingTest, ImmediateTriangleTakesTheCurrentColour)
{
    SetColor(1, 0, 0);
    Triangle();
    EXPECT_TRUE(Near(Read(32, 24), kRed)) << Describe(Read(32, 24));
    EXPECT_TRUE(Near(Read(1, 46), kBlue)) << Describe(Read(1, 46));
    // Exactly one, so neither the clear in SetUp nor the pixel reads count as draws.
    EXPECT_EQ(Stats().drawCalls, 1);
    EXPECT_EQ(Stats().triangles, 1);
}

TEST_F(DrawingTest, PerVertexColoursInterpolateAfterAnUncolouredDraw)
{
    // A buffer draw without colours leaves the device taking the uniform colour; immediate
    // vertices carry their own.
    Device().SetHasVertexColor(false);
    Device().ImmBegin(0);
    Device().ImmColor(1, 0, 0, 1);
    Device().ImmVertex(-1.0f, -1.0f, 0.0f);
    Device().ImmColor(0, 1, 0, 1);
    Device().ImmVertex(1.0f, -1.0f, 0.0f);
    Device().ImmColor(0, 0, 1, 1);
    Device().ImmVertex(-1.0f, 1.0f, 0.0f);
    Device().ImmEnd();
    // Pixel (2, 2) has its centre at 2.5/64 = 0.04 of the way to green and 2.5/48 = 0.05 of the
    // way to blue, leaving about 0.91 red, or 232. The limits sit below such values to leave room
    // for rounding.
    const Pixel nearRed = Read(2, 2);
    const Pixel nearGreen = Read(58, 2);
    // Reads pixel (22, 16), where the three weights are all near a third (about 78, 90 and 88), so
    // a missing vertex colour would drop a channel below 40.
    const Pixel middle = ReadNDC(-0.3f, -0.3f);
    EXPECT_GT(nearRed[0], 220) << Describe(nearRed);
    EXPECT_GT(nearGreen[1], 180) << Describe(nearGreen);
    EXPECT_GT(middle[0], 40);
    EXPECT_GT(middle[1], 40);
    EXPECT_GT(middle[2], 40) << Describe(middle);
}

TEST_F(DrawingTest, LongBatchesSplitIntoDrawCalls)
{
    SetColor(1, 0, 0);
    Device().ImmBegin(0);
    for (int i = 0; i < 1000; ++i)
    {
        Device().ImmVertex(-0.5f, -0.5f, 0.0f);
        Device().ImmVertex(0.5f, -0.5f, 0.0f);
        Device().ImmVertex(0.0f, 0.5f, 0.0f);
    }
    Device().ImmEnd();
    // 3000 vertices do not fit one batch. The split falls between whole triangles, so the vertex
    // total stays at 3000 with none repeated.
    EXPECT_EQ(Stats().drawCalls, 2);
    EXPECT_EQ(Stats().triangles, 1000);
    EXPECT_EQ(Stats().vertices, 3000);
}

TEST_F(DrawingTest, StripSplitKeepsTheTrianglesAcrossTheSplit)
{
    SetColor(1, 0, 0);
    // A horizontal band from x = -1 to 1 as one long strip of 3000 vertices; every column drawn.
    Device().ImmBegin(1);
    const int n = 3000;
    for (int i = 0; i < n; ++i)
    {
        // The integer division gives each bottom and top pair the same x. Pairs run from 0 to
        // 1499, and n / 2 - 1 = 1499 puts the last one exactly at x = 1.
        const float x = -1.0f + 2.0f * float(i / 2) / float(n / 2 - 1);
        Device().ImmVertex(x, (i % 2) ? 0.5f : -0.5f, 0.0f);
    }
    Device().ImmEnd();
    EXPECT_EQ(Stats().drawCalls, 2);
    // A strip of n vertices holds n - 2 triangles. Cutting it plainly in two would lose two more,
    // so the second batch has to begin with the last two vertices of the first.
    EXPECT_EQ(Stats().triangles, n - 2) << "no triangle is lost at the split";
    for (int x = 0; x < 64; ++x)
        ASSERT_TRUE(Near(Read(x, 24), kRed)) << "column " << x;
}

TEST_F(DrawingTest, QuadsLinesAndShapes)
{
    SetColor(1, 0, 0);
    Device().ImmBegin(2);
    Device().ImmVertex(-0.5f, -0.5f, 0);
    Device().ImmVertex(0.5f, -0.5f, 0);
    Device().ImmVertex(0.5f, 0.5f, 0);
    Device().ImmVertex(-0.5f, 0.5f, 0);
    Device().ImmEnd();
    // Mode 2 turns four vertices into two triangles. This is checked before the shapes below add
    // to the same counter.
    EXPECT_EQ(Stats().triangles, 2);
    // The quad covers columns 16 to 47 and rows 12 to 35. 0.4 maps to pixel (44, 33), just inside,
    // and 0.6 to (51, 38), just outside.
    EXPECT_TRUE(Near(ReadNDC(0.4f, 0.4f), kRed));
    EXPECT_TRUE(Near(ReadNDC(0.6f, 0.6f), kBlue));

    ClearBlue();
    Device().ImmBegin(3);
    // y = 0.02 lies at 24.48 in pixels, near the centre of row 24. At y = 0 the line would run on
    // the border of rows 23 and 24, and which one it filled would depend on rounding.
    Device().ImmVertex(-1.0f, 0.02f, 0);
    Device().ImmVertex(1.0f, 0.02f, 0);
    Device().ImmEnd();
    EXPECT_TRUE(Near(Read(10, 24), kRed)) << Describe(Read(10, 24));
    EXPECT_TRUE(Near(Read(10, 30), kBlue));

    ClearBlue();
    Device().DrawImmediateShape(0, 0, 0, 0.5f, 0);
    // A point near the corner is red only for the cube: it lies about 0.64 from the centre,
    // outside the sphere tested next.
    EXPECT_TRUE(Near(ReadNDC(0.45f, 0.45f), kRed));
    EXPECT_TRUE(Near(ReadNDC(0.55f, 0.0f), kBlue));

    ClearBlue();
    Device().DrawImmediateShape(0, 0, 0, 0.5f, 1);
    // The inscribed sphere has radius 0.5, the corners lie within 0.63.
    for (float angle = 0.0f; angle < 6.28f; angle += 0.5f)
        EXPECT_TRUE(Near(ReadNDC(0.45f * std::cos(angle), 0.45f * std::sin(angle)), kRed)) << angle;
    EXPECT_TRUE(Near(ReadNDC(0.7f, 0.0f), kBlue));
    EXPECT_TRUE(Near(ReadNDC(0.0f, -0.7f), kBlue));

    gltest::LogMessages log;
    // Created after the valid shapes so that it sees only the two calls that must draw nothing: an
    // unknown shape, which logs, and a batch without vertices.
    gltest::GLCallRecorder calls;
    Device().DrawImmediateShape(0, 0, 0, 0.5f, 2);
    Device().ImmBegin(0);
    Device().ImmEnd();
    EXPECT_TRUE(log.Contains("Unknown ImmediateShape"));
    EXPECT_EQ(calls.Count(), 0u);
}

// ------------------------------------------------------------------------------------------------
// Fixed-function programs

namespace
{
constexpr std::uint32_t kTex = kCombinerSourceTexture, kPrimary = kCombinerSourcePrimary;
}

TEST_F(DrawingTest, TextureCombinersDrawTheirColours)
{
    // One texel (0.5, 1, 0.25, 1) and primary (1, 0.5, 1, 1).
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::uint8_t texel[4] = { 128, 255, 64, 255 };
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    // The default minifying filter reads mipmaps, and with only level 0 loaded the texture would
    // be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const std::int32_t textureID = Device().NewTextureID();
    // The texture is made with plain GL calls, so its name is entered in the map by hand for
    // SetTexture to find it by ID.
    TextureIdMap::Update(textureID, texture);

    struct Case
    {
        const char* what;
        TextureCombiner color;
        Pixel expected;
    };
    // The products are (0.5 * 1, 1 * 0.5, 0.25 * 1), giving 128, 128, 64. Scale 2 doubles them to
    // 255, 255, 128, and the sums 1.5, 1.5, 1.25 are clamped to white.
    const Case cases[] = {
        { "texture x primary", MakeTextureCombiner(kTex, kPrimary, kCombinerModulate, 1), { 128, 128, 64, 255 } },
        { "add", MakeTextureCombiner(kTex, kPrimary, kCombinerAdd, 1), { 255, 255, 255, 255 } },
        { "scale 2", MakeTextureCombiner(kTex, kPrimary, kCombinerModulate, 2), { 255, 255, 128, 255 } },
        // mix(B, A, C.a) with C the texture's alpha 1: A.
        { "lerp", MakeTextureCombiner(kTex, kPrimary, 0x80u | kTex, 1), { 128, 255, 64, 255 } },
        // 4 * dot(A - 0.5, B - 0.5) = 4 * (0 * 0.5 + 0.5 * 0 + -0.25 * 0.5) = -0.5 -> 0.
        { "dot3", MakeTextureCombiner(kTex, kPrimary, kCombinerDot3, 1), { 0, 0, 0, 255 } },
    };
    for (const Case& c : cases)
    {
        ClearBlue();
        TextureBinding binding;
        binding.colorCombiner = c.color;
        binding.alphaCombiner = c.color;
        TextureStageSetup* setup = Device().CreateTextureStageSetup(1, &binding);
        ASSERT_NE(setup, nullptr);
        Device().SetTextureStageSetup(setup, nullptr);
        Device().SetTexture(0, 0, -1, textureID, 2, 0.0f);
        Device().SetTexMatrix(0, 2, 0, true, nullptr);
        SetColor(1.0f, 0.5f, 1.0f);
        // All vertices share the middle of the single texel, so the texture colour is constant
        // over the triangle.
        Device().ImmTexCoordAll(0.5f, 0.5f, 0.0f);
        Triangle();
        EXPECT_TRUE(Near(Read(32, 24), c.expected)) << c.what << ": " << Describe(Read(32, 24));
        Device().DeleteTextureStageSetup(setup);
    }
    // The map entry goes before the texture, since GL may hand the freed name to another texture
    // while the ID still points at it.
    TextureIdMap::Remove(textureID);
    glDeleteTextures(1, &texture);
}

TEST_F(DrawingTest, FogModesBlendTowardsTheFogColour)
{
    struct Case
    {
        std::int32_t mode;
        float density;
        float fogFactor; // share of the object colour at z = 0.5
    };
    const Case cases[] = {
        { kFogLinear, 0.0f, 0.5f },         // (end - z) / (end - start) with start 0, end 1
        { kFogExp, 1.0f, 0.60653f },        // exp(-density z)
        { kFogExp2, 1.0f, 0.77880f },       // exp(-(density z)^2)
    };
    for (const Case& c : cases)
    {
        ClearBlue();
        GfxFogParams fog;
        fog.mode = c.mode;
        // Fog has the same blue as the clear, so it is the red share that proves the triangle was
        // drawn.
        fog.color = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
        fog.start = 0.0f;
        fog.end = 1.0f;
        fog.density = c.density;
        Device().EnableFog(fog);
        SetColor(1, 0, 0);
        Triangle(0.5f);
        // For kFogExp at z = 0.5 the factor is exp(-0.5) = 0.60653, so red is int(154.67 + 0.5) =
        // 155 and blue int(100.33 + 0.5) = 100. For kFogExp2 it is exp(-0.25), giving 199 and 56.
        const Pixel expected = { int(255 * c.fogFactor + 0.5f), 0, int(255 * (1 - c.fogFactor) + 0.5f), 255 };
        EXPECT_TRUE(Near(Read(32, 24), expected)) << "mode " << c.mode << ": " << Describe(Read(32, 24));
    }
    // Fog stays on in the device until it is disabled.
    Device().DisableFog();
}

TEST_F(DrawingTest, AlphaTestDiscardsInTheShader)
{
    // Reference 0.5, fragments of alpha 0.25 and 0.75 drawn red over the blue clear: which pass.
    const struct
    {
        int function;
        bool lowPasses, highPasses;
    } cases[] = {
        { kFuncGreater, false, true },
        { kFuncLess, true, false },
        { kFuncNever, false, false }, // every fragment discarded
        { kFuncAlways, true, true },
        { kFuncDisabled, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.function);
        GfxBlendState blend;
        blend.alphaTest = c.function;
        // The reference value is passed when the state is set and is not part of the blend state.
        // Blending keeps its defaults, under which a passing fragment of alpha 0.25 still writes
        // full red.
        Device().SetBlendState(Device().CreateBlendState(blend), 0.5f);
        for (const float alpha : { 0.25f, 0.75f })
        {
            // Cleared for each alpha, otherwise red left by the previous draw would look like a
            // fragment that passed.
            ClearBlue();
            SetColor(1, 0, 0, alpha);
            Triangle();
            const bool passes = alpha < 0.5f ? c.lowPasses : c.highPasses;
            EXPECT_TRUE(Near(Read(32, 24), passes ? kRed : kBlue)) << alpha << ": " << Describe(Read(32, 24));
        }
    }
}

TEST_F(DrawingTest, DirectionalLightAndColourMaterial)
{
    const float black[4] = { 0, 0, 0, 1 };
    const float white[4] = { 1, 1, 1, 1 };
    Device().SetAmbient(black);
    Device().SetMaterial(black, white, black, black, 0.0f);
    GfxVertexLight light = {};
    // The position holds the direction in which the light travels. The vector towards the light is
    // then +z, equal to the normal set below, so the diffuse term is at its full value of 1.
    light.position = Vector4f(0.0f, 0.0f, -1.0f, 0.0f); // shining along -z, towards the triangle's front
    light.color = Vector4f(0.5f, 0.25f, 1.0f, 1.0f);
    light.type = kLightDirectional;
    light.range = 10.0f;
    Device().SetLight(0, light);
    Device().DisableLightsFrom(1);
    Device().SetFixedFunctionLighting(true, false, 0);
    Device().ImmNormal(0, 0, 1);
    // Green must not show in the first draw: with colour material off, the white diffuse material
    // gives the light's own colour, 0.5, 0.25, 1 or 128, 64, 255.
    SetColor(0, 1, 0);
    Triangle();
    EXPECT_TRUE(Near(Read(32, 24), { 128, 64, 255, 255 })) << Describe(Read(32, 24));

    // Colour material: the vertex colour replaces ambient and diffuse.
    Device().SetFixedFunctionLighting(true, false, 2);
    Device().ImmNormal(0, 0, 1);
    Triangle();
    // The diffuse colour is now the green vertex colour, and (0, 1, 0) times the light leaves only
    // 0.25 green, or 64. Ambient adds nothing because the ambient light is black.
    EXPECT_TRUE(Near(Read(32, 24), { 0, 64, 0, 255 })) << Describe(Read(32, 24));
}

TEST_F(DrawingTest, EqualDrawsLinkOnceAndSendUnchangedVectorsOnce)
{
    SetColor(1, 0, 0);
    Device().SetHasVertexColor(false);
    Triangle();
    // Starts after the first triangle, which may build a program and send its uniforms; only the
    // repeated draw is counted.
    gltest::GLCallRecorder calls;
    Triangle();
    EXPECT_EQ(calls.CountOf("glLinkProgram"), 0u);
    EXPECT_EQ(calls.CountOf("glCreateShader"), 0u);
    EXPECT_EQ(calls.CountOf("glUniform4fv"), 0u) << "vector uniforms go out only when they change";
    SetColor(0, 1, 0);
    calls.Reset();
    // Immediate drawing works with vertex colours, so the flag is cleared directly in the state to
    // ask for the uniform-colour variant.
    Device().GetState().hasVertexColor = false;
    FixedFunctionProgramCache& cache = Device().GetFixedFunctionProgramCache();
    const std::size_t programs = cache.GetProgramCount();
    // Preparing a draw is enough to generate the program; no geometry has to be sent.
    Device().PrepareDrawCall(false);
    EXPECT_EQ(cache.GetProgramCount(), programs + 1) << "uniform colour is another key";
}

TEST_F(DrawingTest, PerDrawMatricesReadBack)
{
    // Every uniform feeds gl_Position, because the linker may drop unused ones, and their location
    // would then be -1. The product itself has no meaning, as nothing is drawn with it.
    const char* vs =
        "uniform mat4 glstate_matrix_mvp; uniform mat4 glstate_matrix_modelview0;\n"
        "uniform mat4 glstate_matrix_transpose_modelview0; uniform mat4 glstate_matrix_invtrans_modelview0;\n"
        "uniform mat4 _Object2World; uniform mat4 _World2Object; uniform mat3 _glesNormalMatrix;\n"
        "uniform mat4 glstate_matrix_texture0; uniform mat4 glstate_matrix_texture1; uniform vec4 orvel_Scale;\n"
        "attribute vec4 _glesVertex;\n"
        "void main() { gl_Position = glstate_matrix_mvp * glstate_matrix_modelview0 * glstate_matrix_transpose_modelview0 *\n"
        "  glstate_matrix_invtrans_modelview0 * _Object2World * _World2Object * glstate_matrix_texture0 *\n"
        "  glstate_matrix_texture1 * vec4(_glesNormalMatrix * _glesVertex.xyz, 1.0) * orvel_Scale.w; }\n";
    const char* fs = "void main() { gl_FragColor = vec4(1.0); }\n";
    const GLuint program = glCreateProgram();
    const GLuint shaders[2] = { glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER) };
    ASSERT_TRUE(CompileShader(shaders[0], vs));
    ASSERT_TRUE(CompileShader(shaders[1], fs));
    glAttachShader(program, shaders[0]);
    glAttachShader(program, shaders[1]);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);

    GpuProgramParameters params;
    // Runs before the Add calls, which sort each name into the built-ins or the ordinary value
    // parameters.
    BuiltinShaderParamNames::Init();
    const char* names[] = { "glstate_matrix_mvp", "glstate_matrix_modelview0", "glstate_matrix_transpose_modelview0",
        "glstate_matrix_invtrans_modelview0", "_Object2World", "_World2Object", "glstate_matrix_texture0",
        "glstate_matrix_texture1" };
    for (const char* name : names)
        params.AddMatrixParam(glGetUniformLocation(program, name), name, 4, 4, nullptr);
    params.AddMatrixParam(glGetUniformLocation(program, "_glesNormalMatrix"), "_glesNormalMatrix", 3, 3, nullptr);
    params.AddVectorParam(glGetUniformLocation(program, "orvel_Scale"), 4, "orvel_Scale", nullptr);
    EXPECT_TRUE(params.GetValueParams().empty()) << "all of them are per-draw built-ins";

    Matrix4x4f world, view, projection;
    // The quaternion is (0, sin 22.5°, 0, cos 22.5°), a turn of 45 degrees about y. The scale is
    // uniform, so a single factor can undo it.
    world.SetTRS(Vector3f(1, 2, 3), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f), Vector3f(2, 2, 2));
    view.SetTranslate(Vector3f(0, 0, -5));
    projection.SetPerspective(60.0f, 1.5f, 0.1f, 100.0f);
    Device().SetProjectionMatrix(projection);
    Device().SetViewMatrix(view);
    Device().SetWorldMatrix(world);
    Device().SetTransformFlags(1, false);
    // 0.5 is the inverse of the world scale 2. The two must be changed together, as the expected
    // matrices below multiply by 0.5.
    Device().SetObjectScaleParam(0.5f);
    Device().SetTexMatrix(1, 2, kTexGenEyeLinear, true, nullptr);
    TextureUnitStateGLES20& unit1 = Device().GetState().textures[1];
    // No SetTexture call has run in this test to raise the count, so it is set by hand to take in
    // unit 1.
    Device().GetState().textureCount = 2;
    ASSERT_EQ(unit1.texGen, kTexGenEyeLinear);

    Matrix4x4f worldView;
    Device().GetWorldViewMatrix(worldView);
    glUseProgram(program);
    // The program was bound with a plain GL call, so the device's record of the active program is
    // brought into line before it sends uniforms.
    Device().GetState().activeProgram = GLint(program);
    UniformValueCache cache;
    cache.Resize(16);
    Device().SendPerDrawUniforms(params.GetBuiltinParams(), cache);

    // Fits only mat4 uniforms, since GL writes 16 floats straight into the matrix. The mat3 and
    // the vec4 are read into arrays of their own below.
    auto readBack = [&](const char* name) {
        Matrix4x4f m;
        glGetUniformfv(program, glGetUniformLocation(program, name), m.GetPtr());
        return m;
    };
    Matrix4x4f mvp;
    MultiplyMatrices4x4(&projection, &worldView, &mvp);
    EXPECT_TRUE(MatricesApproximatelyEqual(readBack("glstate_matrix_mvp"), mvp, 1e-4f));
    EXPECT_TRUE(MatricesApproximatelyEqual(readBack("glstate_matrix_modelview0"), worldView, 1e-5f));
    Matrix4x4f transposed;
    TransposeMatrix4x4(&worldView, &transposed);
    EXPECT_TRUE(MatricesApproximatelyEqual(readBack("glstate_matrix_transpose_modelview0"), transposed, 1e-5f));
    // Normalisation mode 1: the 3x3 scaled by the object scale w (0.5) undoes the uniform scale 2.
    Matrix4x4f scaledWorldView = worldView;
    // Only the upper 3x3 is scaled and the translation is left alone. The 3x3 is twice a rotation,
    // so halving it leaves a pure rotation, whose inverse transpose is itself and keeps normals at
    // unit length.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            scaledWorldView.Get(r, c) *= 0.5f;
    Matrix4x4f invTrans;
    InvertMatrix4x4Full(scaledWorldView, invTrans);
    invTrans.Transpose();
    EXPECT_TRUE(MatricesApproximatelyEqual(readBack("glstate_matrix_invtrans_modelview0"), invTrans, 1e-4f));
    EXPECT_TRUE(MatricesApproximatelyEqual(readBack("_Object2World"), world, 1e-5f));
    // _Object2World is sent unscaled, but _World2Object is the inverse of the world matrix with
    // its 3x3 halved. With a scale of 2 the two are therefore not exact inverses of each other.
    Matrix4x4f scaledWorld = world;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            scaledWorld.Get(r, c) *= 0.5f;
    Matrix4x4f world2Object;
    InvertMatrix4x4Full(scaledWorld, world2Object);
    EXPECT_TRUE(MatricesApproximatelyEqual(readBack("_World2Object"), world2Object, 1e-4f));
    EXPECT_TRUE(MatricesApproximatelyEqual(readBack("glstate_matrix_texture0"), Matrix4x4f::identity, 1e-6f));
    EXPECT_TRUE(MatricesApproximatelyEqual(readBack("glstate_matrix_texture1"), worldView, 1e-5f)) << "eye linear";
    // A mat3 comes back as nine floats column by column, so row r of column c is at c * 3 + r. The
    // expected value is the scaled 3x3 itself, with no inverse taken.
    float normal[9];
    glGetUniformfv(program, glGetUniformLocation(program, "_glesNormalMatrix"), normal);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(normal[c * 3 + r], worldView.Get(r, c) * 0.5f, 1e-5f);
    float scale[4];
    glGetUniformfv(program, glGetUniformLocation(program, "orvel_Scale"), scale);
    EXPECT_FLOAT_EQ(scale[3], 0.5f);

    // GL keeps a deleted program alive while it is in use, so it is unbound first.
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteShader(shaders[0]);
    glDeleteShader(shaders[1]);
}

// ------------------------------------------------------------------------------------------------
// Texture units

TEST_F(DrawingTest, SetTextureCachesBindingsAndSelectsTheUnit)
{
    GLuint names[2] = {};
    glGenTextures(2, names);
    const std::int32_t ids[2] = { Device().NewTextureID(), Device().NewTextureID() };
    TextureIdMap::Update(ids[0], names[0]);
    TextureIdMap::Update(ids[1], names[1]);
    gltest::GLCallRecorder calls;
    Device().SetTexture(0, 0, -1, ids[0], 2, 0.0f);
    Device().SetTexture(0, 0, -1, ids[0], 2, 0.0f);
    // The second, identical call binds nothing and does not select the unit again.
    EXPECT_EQ(calls.CountOf("glBindTexture"), 1u);
    EXPECT_EQ(calls.CountOf("glActiveTexture"), 1u);
    Device().SetTexture(0, 3, -1, ids[1], 2, 0.0f);
    // The count is the highest unit used plus one: unit 3 gives 4, even though units 1 and 2 were
    // never set.
    EXPECT_EQ(Device().GetState().textureCount, 4);
    EXPECT_EQ(calls.CountOf("glActiveTexture"), 2u);
    // Unit 0 already holds the texture, but the unit is selected all the same, so whatever binds
    // on the active unit next lands on unit 0.
    Device().SetTexture(0, 0, -1, ids[0], 2, 0.0f);
    EXPECT_EQ(gltest::GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(calls.CountOf("glBindTexture"), 2u);

    gltest::LogMessages log;
    calls.Reset();
    // Units 9 and -1 are out of range. Each is refused with one log message and before any GL
    // call, so the cached state still matches GL.
    Device().SetTexture(0, 9, -1, ids[0], 2, 0.0f);
    Device().SetTexture(0, -1, -1, ids[0], 2, 0.0f);
    EXPECT_EQ(calls.Count(), 0u);
    EXPECT_EQ(log.Count(), 2u);

    // Texture-generation queries.
    Device().SetTexMatrix(0, 2, kTexGenSphereMap, true, nullptr);
    EXPECT_TRUE(Device().TexGenNeedsNormal(0));
    EXPECT_TRUE(Device().AnyTexGenNeedsNormal());
    EXPECT_FALSE(Device().TexGenNeedsPosition(0));
    // The pointer leads to no real program and serves only to be compared with null. It has to be
    // cleared again below before anything could use it as a program. With a program bound, the
    // texture generation of the fixed pipeline no longer asks for normals.
    GpuProgram* bound = reinterpret_cast<GpuProgram*>(&calls); // any non-null program
    Device().GetState().boundProgram = bound;
    EXPECT_FALSE(Device().TexGenNeedsNormal(0));
    EXPECT_FALSE(Device().AnyTexGenNeedsNormal());
    Device().GetState().boundProgram = nullptr;

    // Element 11 is row 3 of column 2, which makes the last row (0, 0, 0.5, 1). The resulting w
    // varies with the third coordinate, and that is what makes the matrix projective.
    const float projective[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5f, 0, 0, 0, 1 };
    Device().SetTexMatrix(1, 2, 0, false, projective);
    EXPECT_TRUE(Device().GetState().textures[1].isProjective);
    // The identity flag wins over the matrix passed beside it, so the same values no longer count
    // as projective.
    Device().SetTexMatrix(1, 2, 0, true, projective);
    EXPECT_FALSE(Device().GetState().textures[1].isProjective);

    // Four vertex attributes stay reserved for other data. With a limit of 16, 12 stages are
    // accepted and 13 give null.
    EXPECT_EQ(Device().CreateTextureStageSetup(GetGraphicsCaps().maxVertexAttribs - 3, nullptr), nullptr);
    TextureStageSetup* setup = Device().CreateTextureStageSetup(GetGraphicsCaps().maxVertexAttribs - 4, nullptr);
    EXPECT_NE(setup, nullptr);
    Device().DeleteTextureStageSetup(setup);
    // Deleting also sets the caller's pointer to null.
    EXPECT_EQ(setup, nullptr);
    TextureIdMap::Remove(ids[0]);
    TextureIdMap::Remove(ids[1]);
    glDeleteTextures(2, names);
}
