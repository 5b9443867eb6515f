// Texture environments: the transform and the stage record, the texture's list of users, the
// sheet's texture properties with their companions and lookups, and textures drawn through
// fixed-function stages and GLSL samplers, the built-in textures by name included.

#include "External/tintcraft/Library/SubShader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Tests/Runtime/Shaders/ShaderDrawTest.h"
#include "Tests/Runtime/Textures/TextureObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tintcraft;

namespace
{
using shadertest::Pixel;
using textest::NewTexture;

// Holds one reference to a sheet. The deleter type is a plain function pointer, so a SheetPtr has
// to be given one when it is made, which Adopt does.
typedef std::unique_ptr<PropertySheet, void (*)(PropertySheet*)> SheetPtr;
// Takes over the caller's reference without adding one, and gives it back through Release instead
// of delete when the pointer goes out of scope. The lambda captures nothing, which is what lets it
// convert to the function pointer.
SheetPtr Adopt(PropertySheet* sheet)
{
    return SheetPtr(sheet, [](PropertySheet* s) { s->Release(); });
}

class TextureEnvironmentTest : public shadertest::ShaderDrawFixture<textest::TextureObjectTest>
{
protected:
    void SetUp() override
    {
        shadertest::ShaderDrawFixture<textest::TextureObjectTest>::SetUp();
        // Runs once the base fixture is up, so the tests that need the built-in textures call Init
        // themselves.
        BuiltinTextures::Forget();
    }
    void TearDown() override
    {
        // The reverse of SetUp: Forget comes while the base fixture still stands.
        BuiltinTextures::Forget();
        shadertest::ShaderDrawFixture<textest::TextureObjectTest>::TearDown();
    }
    // 2 x 2, point sampled: red, green on the bottom row, blue, white above.
    Texture2D* Checker()
    {
        Texture2D* texture = NewTexture<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
        // Four bytes a texel, bottom row first: bytes 0-3 are the red texel at the lower left,
        // bytes 12-15 the white one at the upper right. The 16 bytes are 2 x 2 x 4, the whole of
        // the single level.
        const std::uint8_t texels[16] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 };
        std::memcpy(texture->GetRawImageData(), texels, sizeof(texels));
        // With point sampling, a read well inside one texel's quarter of the quad gives that
        // texel's colour with no blend from its neighbours.
        texture->SetFilterMode(0);
        texture->UpdateImageDataDontTouchMipmap();
        return texture;
    }
    // A quad over the viewport with texture coordinates 0..1.
    void DrawTextured(Pass& pass, const PropertySheet* sheet)
    {
        // The pass and the sheet's values are applied before the first vertex, so a change to the
        // sheet shows only in a draw made after it.
        pass.ApplyPass(sheet);
        Device().ImmBegin(0);
        // Two triangles sharing the diagonal from (0, 0) to (1, 1). Each corner is the texture
        // coordinate and, after c * 2 - 1, the position: (1, 0) goes to (1, -1), the lower right.
        // Texture row 0 therefore lands at the bottom.
        const float corners[6][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 0 }, { 1, 1 }, { 0, 1 } };
        for (const auto& c : corners)
        {
            Device().ImmTexCoordAll(c[0], c[1], 0);
            Device().ImmVertex(c[0] * 2 - 1, c[1] * 2 - 1, 0);
        }
        Device().ImmEnd();
    }
};

// A GLSL pass sampling _MainTex through its _ST vector, times _Color.
std::string SampledShader(const std::string& properties)
{
    // Both stages sit in the one source under "vp", split by the VERTEX and FRAGMENT defines; the
    // "fp" entry carries only the "!!GLES" marker. The caller's properties have to declare
    // _MainTex and _Color, while _MainTex_ST is the companion the sheet keeps for the texture.
    return "Shader \"T\" { Properties { " + properties +
        " }\nSubShader { Pass { Cull Off\nProgram \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
        "varying vec2 uv;\n#ifdef VERTEX\nattribute vec4 _glesVertex; attribute vec4 _glesMultiTexCoord0;\n"
        "uniform mat4 glstate_matrix_mvp; uniform vec4 _MainTex_ST;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw; }\n"
        "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex; uniform vec4 _Color;\n"
        "void main() { gl_FragColor = texture2D(_MainTex, uv) * _Color; }\n#endif\n\" } }\n"
        "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";
}
} // namespace

TEST(TexEnvTransform, ScaleOffsetMatrixAndRecord)
{
    TexEnv env;
    // A scale this close to 1 is snapped, not just tolerated: 1.0000005f is a different float from
    // 1.0f, yet the stored component compares equal to 1.0f.
    env.SetScale(1.0000005f, 1.0f);
    EXPECT_TRUE(env.IsIdentity());
    EXPECT_EQ(env.GetScaleOffset()[0], 1.0f);
    env.SetScale(2.0f, 1.0f);
    EXPECT_FALSE(env.IsIdentity());
    EXPECT_EQ(env.GetMatrix().Get(0, 0), 2.0f);
    env.SetOffset(0.25f, 0.5f);
    // The matrix is stored by columns, so elements 12 and 13 are the x and y translation.
    EXPECT_EQ(env.GetMatrix().GetPtr()[12], 0.25f);
    EXPECT_EQ(env.GetMatrix().GetPtr()[13], 0.5f);
    env.ResetTransform();
    EXPECT_TRUE(env.IsIdentity());
    // Components run scale x, scale y, offset x, offset y, so index 3 is the y offset and ends up
    // in element 13.
    env.SetScaleOffsetComponent(3, 0.75f);
    EXPECT_FALSE(env.IsIdentity());
    EXPECT_EQ(env.GetMatrix().GetPtr()[13], 0.75f);

    // The UV scale halves the first row and quarters the second, and clears the identity flag.
    TexEnv scaled;
    scaled.SetUVScale(0.5f, 0.25f);
    TextureStageRecord record;
    scaled.FillStageRecord(7, nullptr, record);
    EXPECT_FALSE(record.IsIdentity());
    EXPECT_EQ(record.binding, 7);
    EXPECT_EQ(record.matrix[0], 0.5f);
    EXPECT_EQ(record.matrix[5], 0.25f);
    EXPECT_EQ(record.matrix[10], 1.0f);
    // Without a "_ST" value the UV scale is only stored.
    EXPECT_EQ(scaled.GetScaleOffsetVector(), nullptr);
    EXPECT_EQ(scaled.GetUVScale()[1], 0.25f);

    // Nothing bound, any dimension: the default texture's dimension is 2D; texture generation
    // goes into bits 4-7.
    TexEnv fresh;
    fresh.SetTexGen(3);
    // The record still holds the scaled matrix from above, so this also checks that filling it
    // again restores the identity state.
    fresh.FillStageRecord(0, nullptr, record);
    EXPECT_EQ(record.GetDimension(), 2);
    EXPECT_EQ(record.GetTexGen(), 3);
    EXPECT_TRUE(record.IsIdentity());
}

TEST_F(TextureEnvironmentTest, TextureUsersFollowUVScaleMipBiasAndRelease)
{
    Texture2D* texture = Checker();
    InitializeTintcraft();
    SheetPtr a = Adopt(new PropertySheet());
    const std::int32_t mainTex = FastPropertyName::Intern("_MainTex");
    a->SetTexture(mainTex, texture);
    a->SetTextureScale(mainTex, 2.0f, 3.0f);
    // The copied environment registers with the texture as a user of its own, which is why the
    // count is 2 for a single SetTexture call.
    SheetPtr b = Adopt(new PropertySheet(*a));
    EXPECT_EQ(texture->GetTexEnvUserCount(), 2);

    // The texture pushes its UV scale to every user, and each sheet's _ST holds the product with
    // its own scale: 2 x 0.5 = 1 and 3 x 0.25 = 0.75.
    texture->SetUVScale(0.5f, 0.25f);
    for (PropertySheet* sheet : { a.get(), b.get() })
    {
        const float* st = sheet->FindVector(FastPropertyName::Intern("_MainTex_ST"));
        ASSERT_NE(st, nullptr);
        EXPECT_FLOAT_EQ(st[0], 1.0f);
        EXPECT_FLOAT_EQ(st[1], 0.75f);
        EXPECT_FLOAT_EQ(sheet->FindTexEnv(mainTex)->GetUVScale()[0], 0.5f);
    }
    texture->SetMipBias(-0.5f);
    EXPECT_EQ(a->FindTexEnv(mainTex)->GetMipBias(), -0.5f);
    EXPECT_EQ(b->FindTexEnv(mainTex)->GetMipBias(), -0.5f);

    // The copy is independent: unbinding it leaves the source bound.
    b->SetTexture(mainTex, nullptr);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 1);
    EXPECT_EQ(a->FindTexEnv(mainTex)->GetTexture(), texture);
    // Component 2 is the width. With nothing bound it falls back to 1 in the copy, while the
    // source keeps the checker's 2.
    const float* texel = b->FindVector(FastPropertyName::Intern("_MainTex_TexelSize"));
    EXPECT_EQ(texel[2], 1.0f);
    EXPECT_EQ(a->FindVector(FastPropertyName::Intern("_MainTex_TexelSize"))[2], 2.0f);

    // Destroying the texture clears the pointer in the environment that still uses it, so the
    // sheet may outlive its texture.
    DestroySingleObject(texture);
    EXPECT_EQ(a->FindTexEnv(mainTex)->GetTexture(), nullptr);
}

TEST_F(TextureEnvironmentTest, DimensionMismatchIsReportedTwiceAndTheTextureStays)
{
    Texture2D* texture = Checker();
    InitializeTintcraft();
    SheetPtr sheet = Adopt(new PropertySheet());
    // The property has to be declared as a cube map first; that declaration is what the 2D texture
    // is later checked against.
    TexEnvDefaults cube;
    cube.dimension = kTexDimCube;
    const std::int32_t name = FastPropertyName::Intern("_Cube");
    sheet->AddTexEnv(name, cube);
    // Has to exist before SetTexture, or the messages would go by unrecorded. One message lacks
    // the property name and the other has it, so both texts are looked for.
    gltest::LogMessages log;
    sheet->SetTexture(name, texture);
    EXPECT_TRUE(log.Contains("Error assigning 2D texture to cubemap texture property: Dimensions must match"));
    EXPECT_TRUE(log.Contains("Error assigning 2D texture to cubemap texture property '_Cube': Dimensions must match"));
    EXPECT_EQ(sheet->FindTexEnv(name)->GetTextureID(), texture->GetTextureID());
}

TEST_F(TextureEnvironmentTest, BindingLookupOrder)
{
    BuiltinTextures::Init();
    InitializeTintcraft();
    Texture2D* own = Checker();
    Texture2D* global = Checker();
    const std::int32_t name = FastPropertyName::Intern("_Tex");
    SheetPtr sheet = Adopt(new PropertySheet());
    std::int32_t source = -1;

    // An undeclared name yields the shared default environment of the dimension asked for,
    // compared here by address. The name -1 yields the same kind of answer but reports a source of
    // its own.
    EXPECT_EQ(PropertySheet::GetTexEnv(sheet.get(), name, kTexDimAny, &source), &TexEnv::GetDefault(kTexDimAny));
    EXPECT_EQ(source, kPropertySourceDefault);
    EXPECT_EQ(PropertySheet::GetTexEnv(sheet.get(), -1, kTexDim2D, &source), &TexEnv::GetDefault(kTexDim2D));
    EXPECT_EQ(source, kPropertySourceNoName);

    // Declared with the default "white": the built-in environment answers.
    TexEnvDefaults white;
    white.defaultTexture = "white";
    sheet->AddTexEnv(name, white);
    const TexEnv* found = PropertySheet::GetTexEnv(sheet.get(), name, kTexDim2D, &source);
    EXPECT_EQ(source, kPropertySourceBuiltin);
    EXPECT_EQ(found->GetUsedTextureID(), BuiltinTextures::GetWhiteTexture()->GetTextureID());

    GetGlobalProperties()->SetTexture(name, global);
    // A second sheet is needed because the first one declares the name itself; this one does not,
    // so the lookup goes on to the global sheet.
    SheetPtr plain = Adopt(new PropertySheet());
    EXPECT_EQ(PropertySheet::GetTexEnv(plain.get(), name, kTexDim2D, &source)->GetTexture(), global);
    EXPECT_EQ(source, kPropertySourceGlobalSheet);
    // A cube map is asked for: the 2D global texture is not usable.
    PropertySheet::GetTexEnv(plain.get(), name, kTexDimCube, &source);
    EXPECT_EQ(source, kPropertySourceDefault);

    // The global texture is still set under this name, so this shows that a texture bound in the
    // sheet wins over both the global one and the declared default.
    sheet->SetTexture(name, own);
    EXPECT_EQ(PropertySheet::GetTexEnv(sheet.get(), name, kTexDimAny, &source)->GetTexture(), own);
    EXPECT_EQ(source, kPropertySourceSheet);

    const std::int32_t builtinWhite = FastPropertyName::Intern("white");
    EXPECT_TRUE(FastPropertyName::IsBuiltinID(builtinWhite));
    // A built-in ID is answered without any sheet, so null is accepted here.
    PropertySheet::GetTexEnv(nullptr, builtinWhite, kTexDim2D, &source);
    EXPECT_EQ(source, kPropertySourceBuiltin);
}

TEST_F(TextureEnvironmentTest, BuiltinTexturesSampleRightByName)
{
    BuiltinTextures::Init();
    struct Case
    {
        const char* name;
        Pixel expected;
    };
    const Case cases[] = {
        { "white", { 255, 255, 255 } }, { "black", { 0, 0, 0 } }, { "red", { 255, 0, 0 } }, { "gray", { 127, 127, 127 } },
        { "grey", { 127, 127, 127 } }, { "bump", { 127, 127, 255 } }, { "lightmap", { 0, 0, 0 } },
        { "", { 128, 128, 128 } }, // no default named: the default texture of the dimension
    };
    for (const Case& c : cases)
    {
        // The stage outputs the texture alone and the sheet is never given one, so the colour read
        // back comes from the default named in the property.
        IntShader* shader = Build(std::string("Shader \"B\" { Properties { _MainTex (\"T\", 2D) = \"") + c.name +
            "\" {} }\nSubShader { Pass { Cull Off SetTexture [_MainTex] { combine texture } } } }");
        ASSERT_NE(shader, nullptr) << ErrorText();
        SheetPtr sheet = Adopt(shader->CreatePropertySheet());
        // Half green matches none of the expected colours, so a quad that fails to draw cannot
        // pass as any of the cases.
        Clear(0, 0.5f, 0);
        DrawTextured(*shader->GetActiveSubShader().GetPass(0), sheet.get());
        const Pixel p = Read(32, 24);
        EXPECT_TRUE(Near(p, c.expected)) << c.name << ": " << Describe(p);
    }
    // The ramp runs from black on the left to white on the right.
    IntShader* ramp = Build("Shader \"R\" { Properties { _MainTex (\"T\", 2D) = \"grayscaleRamp\" {} }\n"
                            "SubShader { Pass { Cull Off SetTexture [_MainTex] { combine texture } } } }");
    ASSERT_NE(ramp, nullptr);
    SheetPtr sheet = Adopt(ramp->CreatePropertySheet());
    DrawTextured(*ramp->GetActiveSubShader().GetPass(0), sheet.get());
    // For a target 64 pixels wide, pixel 2 has its centre at 2.5 / 64, about 10 of 255, pixel 61
    // is near 245 and pixel 32 near 129; the limits leave room around these.
    EXPECT_LT(Read(2, 24)[0], 20);
    EXPECT_GT(Read(61, 24)[0], 235);
    EXPECT_NEAR(Read(32, 24)[0], 128, 6);
}

TEST_F(TextureEnvironmentTest, GlslMaterialColourOverWhiteAndACheckerWithItsOffset)
{
    BuiltinTextures::Init();
    IntShader* shader = Build(SampledShader("_Color (\"C\", Color) = (1, 1, 1, 1) _MainTex (\"T\", 2D) = \"white\" {}"));
    ASSERT_NE(shader, nullptr) << ErrorText();
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    SheetPtr sheet = Adopt(shader->CreatePropertySheet());
    // White times this colour gives the colour itself, with 0.5 read back as 128.
    const float orange[4] = { 1, 0.5f, 0, 1 };
    sheet->SetVector(FastPropertyName::Intern("_Color"), orange);
    DrawTextured(pass, sheet.get());
    EXPECT_PIXEL(Read(32, 24), 255, 128, 0);

    const float white[4] = { 1, 1, 1, 1 };
    // Back to white, so the texels come through the multiplication unchanged.
    sheet->SetVector(FastPropertyName::Intern("_Color"), white);
    const std::int32_t mainTex = FastPropertyName::Intern("_MainTex");
    sheet->SetTexture(mainTex, Checker());
    DrawTextured(pass, sheet.get());
    EXPECT_PIXEL(Read(16, 12), 255, 0, 0);
    EXPECT_PIXEL(Read(48, 12), 0, 255, 0);
    EXPECT_PIXEL(Read(16, 36), 0, 0, 255);
    EXPECT_PIXEL(Read(48, 36), 255, 255, 255);
    // Half a texture to the right: the texels shift by one.
    sheet->SetTextureOffset(mainTex, 0.5f, 0.0f);
    DrawTextured(pass, sheet.get());
    EXPECT_PIXEL(Read(16, 12), 0, 255, 0);
    // The right half samples at about 0.75 + 0.5 = 1.25, which wraps round to 0.25, the red
    // column. This needs the texture to repeat.
    EXPECT_PIXEL(Read(48, 12), 255, 0, 0);
    const float* st = sheet->FindVector(FastPropertyName::Intern("_MainTex_ST"));
    EXPECT_EQ(st[2], 0.5f);
    // A texture that shows only half of itself (UV scale 0.5, 1) stretches its left column.
    sheet->SetTextureOffset(mainTex, 0.0f, 0.0f);
    sheet->FindTexEnv(mainTex)->GetTexture()->SetUVScale(0.5f, 1.0f);
    // The pointer was fetched before the last two changes and is not looked up again: the sheet
    // updates the _ST value in place.
    EXPECT_EQ(st[0], 0.5f);
    DrawTextured(pass, sheet.get());
    // The coordinate 0.75 is scaled to 0.375, still below 0.5, so the right half now shows the
    // left column too.
    EXPECT_PIXEL(Read(48, 12), 255, 0, 0);
}

TEST_F(TextureEnvironmentTest, FixedFunctionStageUsesTheTextureMatrixAndConstantColour)
{
    InitializeTintcraft();
    IntShader* shader = Build("Shader \"F\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} _Tint (\"C\", Color) = (0, 1, 0, 1) }\n"
                              "SubShader { Pass { Cull Off SetTexture [_MainTex] { constantColor [_Tint] combine texture * constant } } } }");
    ASSERT_NE(shader, nullptr) << ErrorText();
    SheetPtr sheet = Adopt(shader->CreatePropertySheet());
    const std::int32_t mainTex = FastPropertyName::Intern("_MainTex");
    // Replaces the declared "white" before the only draw, so the default never shows.
    sheet->SetTexture(mainTex, Checker());
    // No shader code reads _ST here; the offset reaches the fixed-function stage through the
    // texture matrix.
    sheet->SetTextureOffset(mainTex, 0.5f, 0.0f);
    DrawTextured(*shader->GetActiveSubShader().GetPass(0), sheet.get());
    // Shifted checker times the green constant: the left half shows the green texel.
    EXPECT_PIXEL(Read(16, 12), 0, 255, 0);
    // The wrapped coordinate lands on red, and red times the green constant is black.
    EXPECT_PIXEL(Read(48, 12), 0, 0, 0);
    // The upper left now samples white, which the constant turns green as well.
    EXPECT_PIXEL(Read(16, 36), 0, 255, 0);
}
