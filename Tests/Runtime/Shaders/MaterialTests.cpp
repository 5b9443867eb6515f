// Materials: values reaching the pass by pixels, colour-space conversion, saved properties through
// the serialized-file writer, instances, the default materials, unresolved references, the user
// links a shader keeps and the device calls a repeated pass sends.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/Shaders/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace shadertest;

namespace
{
// The vector _Offsets sits beside a real colour because both are saved in the colour map, yet only
// _Color is converted between colour spaces. The round-trip test counts these declarations, one
// float and two colours, so a property added here changes its expected sizes.
const char kColorShader[] = "Shader \"Tinted\" { Properties { _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
                            "_Shininess (\"Shininess\", Range (0.01, 1)) = 0.7\n"
                            "_Offsets (\"Offsets\", Vector) = (0.5, 0.5, 0.5, 0.5) }\n"
                            "SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { Cull Off Color [_Color] } } }";

// The one combiner multiplies texel by constant, so a white texture shows _Color itself and a
// white _Color shows the bare texels. The drawing test relies on both cases.
const char kTexturedShader[] = "Shader \"Textured\" { Properties { _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
                               "_MainTex (\"Base\", 2D) = \"white\" {} }\n"
                               "SubShader { Pass { Cull Off SetTexture [_MainTex] { constantColor [_Color] "
                               "combine texture * constant } } } }";

// Each test starts in colour space 0, where colours are stored as given. The space found at the
// start is put back afterwards, so a test may switch it freely, even if it stops early at a failed
// assertion.
class MaterialTest : public AssetTest
{
protected:
    // A 2 x 2 point-sampled checker: (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white.
    static Texture2D* Checker()
    {
        // An object made from code has to be registered, reset and awakened by hand before it is
        // given its pixel storage.
        Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemTexture);
        AllocateAndRegisterInstanceID(texture);
        texture->Reset();
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
        // Four bytes per texel, row by row: texel (x, y) starts at byte 4 * (2 * y + x), so blue
        // at (0, 1) starts at byte 8. The 16 bytes fill the 2 x 2 RGBA32 image exactly.
        const std::uint8_t texels[16] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 };
        std::copy(texels, texels + 16, texture->GetRawImageData());
        texture->SetFilterMode(0);
        // Comes after the copy and the filter change, so the texture that is drawn has both.
        texture->UpdateImageData();
        return texture;
    }
    void SetUp() override
    {
        AssetTest::SetUp();
        m_ColorSpace = GetActiveColorSpace();
        SetActiveColorSpace(0);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the colour space and the objects made by these tests go first,
        // the base fixture last.
        SetActiveColorSpace(m_ColorSpace);
        DestroyAll(ClassID(GameObject));
        DestroyAll(ClassID(Texture2D));
        BuiltinTextures::Forget();
        AssetTest::TearDown();
    }
    static Material* MaterialFor(const std::string& source)
    {
        // Each call parses a new shader, so two materials made here never share one. Tests that
        // need a shared shader call Material::CreateForShader themselves.
        return Material::CreateForShader(NewShader(source), 0);
    }
    static const float* SheetVector(Material& material, const char* name)
    {
        // GetPropertySheet builds the sheet if the material has none, so this also works right
        // after ReleasePropertySheet. The pointer leads into the sheet's own storage: fetch it
        // again after the sheet is released or its properties change.
        return material.GetPropertySheet()->FindVector(FastPropertyName::Intern(name));
    }
    Object& Owner()
    {
        // A bare GameObject is enough to stand in for a renderer, since the tests compare owners
        // by instance ID alone. Each call makes a new one, and TearDown destroys them all.
        Object* owner = Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault);
        return *owner;
    }
    int m_ColorSpace = 0;
};
} // namespace

TEST_F(MaterialTest, ColourReachesThePassAndTheShaderQueueTheMaterial)
{
    Material* material = MaterialFor(kColorShader);
    EXPECT_STREQ(material->GetName(), "Tinted");
    // 3000 is the Transparent queue of the shader's tag; the material sets no queue itself.
    EXPECT_EQ(material->GetRenderQueue(), 3000);
    EXPECT_EQ(material->GetPassCount(), 1);
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(1, 0.5f, 0, 1));
    DrawWith(*material);
    // Half of 255 is 127.5, which is read back as 128.
    EXPECT_PIXEL(Read(), 255, 128, 0);
    // The declared defaults became saved properties; the colour setter updated the saved one.
    const Material::SavedProperties& saved = material->GetSavedProperties();
    EXPECT_FLOAT_EQ(saved.m_Floats.at(FastPropertyName("_Shininess")), 0.7f);
    EXPECT_FLOAT_EQ(saved.m_Colors.at(FastPropertyName("_Color")).g, 0.5f);
    EXPECT_FLOAT_EQ(saved.m_Colors.at(FastPropertyName("_Offsets")).r, 0.5f);
}

TEST_F(MaterialTest, ColourSpaceConversionInLinearSpace)
{
    struct Case
    {
        float gamma, linear;
    };
    // The cases cover each branch of the curve. 0.04 lies on the straight part near black and is
    // divided by 12.92. 0.5 takes the sRGB curve, ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.214. Above 1 a
    // bare power applies, 2 ^ 2.4 = 5.278, where the sRGB formula would give about 4.954.
    const Case cases[] = { { 0.0f, 0.0f }, { 0.04f, 0.04f / 12.92f }, { 0.5f, 0.21404f }, { 1.0f, 1.0f },
        { 2.0f, 5.27803f } };
    for (const Case& c : cases)
        EXPECT_NEAR(GammaToLinearSpace(c.gamma), c.linear, 1e-4f) << c.gamma;
    EXPECT_NEAR(LinearToGammaSpace(0.21404f), 0.5f, 1e-3f);
    // Negative input is clamped to zero instead of reaching the power function.
    EXPECT_EQ(LinearToGammaSpace(-1.0f), 0.0f);
    EXPECT_NEAR(LinearToGammaSpace(0.002f), 12.92f * 0.002f, 1e-6f);
    // The inverse above 1 is also a bare power, with 0.41666 close to 1 / 2.4: 4 becomes about
    // 1.78, with none of the 1.055 and 0.055 terms used below 1.
    EXPECT_NEAR(LinearToGammaSpace(4.0f), std::pow(4.0f, 0.41666f), 1e-5f);

    // The switch to linear space comes before the material is made, so both its declared defaults
    // and the colours set below are written to the sheet under conversion.
    SetActiveColorSpace(1);
    Material* material = MaterialFor(kColorShader);
    const FastPropertyName color("_Color");
    material->SetColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const float* stored = SheetVector(*material, "_Color");
    EXPECT_NEAR(stored[0], 0.214f, 1e-3f);
    EXPECT_NEAR(stored[3], 0.5f, 1e-6f); // alpha is never converted
    // The getter gives back the gamma value that was set, not the linear one held in the sheet.
    const ColorRGBAf back = material->GetColor(color);
    EXPECT_NEAR(back.r, 0.5f, 1e-3f);
    EXPECT_NEAR(back.a, 0.5f, 1e-6f);
    material->SetColor(color, ColorRGBAf(2.0f, 0, 0, 1));
    EXPECT_NEAR(SheetVector(*material, "_Color")[0], 5.278f, 1e-3f);
    // Setting single components follows the same rule as setting a whole colour: index 1 is green
    // and turns 0.5 into 0.214, index 3 is alpha and stays 0.5.
    material->SetColorIndexed(color, 1, 0.5f);
    material->SetColorIndexed(color, 3, 0.5f);
    EXPECT_NEAR(SheetVector(*material, "_Color")[1], 0.214f, 1e-3f);
    EXPECT_NEAR(SheetVector(*material, "_Color")[3], 0.5f, 1e-6f);
    // Saved colours stay in gamma space; a vector that is not a colour is never converted.
    EXPECT_FLOAT_EQ(material->GetSavedProperties().m_Colors.at(color).g, 0.5f);
    material->SetColor(FastPropertyName("_Offsets"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(SheetVector(*material, "_Offsets")[0], 0.5f);
    // A saved colour is converted when the sheet is built.
    material->ReleasePropertySheet();
    EXPECT_NEAR(SheetVector(*material, "_Color")[1], 0.214f, 1e-3f);
    SetActiveColorSpace(0);
    // The colour is set again after the switch, so this checks a fresh write in gamma space, which
    // stores 0.5 unchanged.
    material->SetColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(SheetVector(*material, "_Color")[0], 0.5f);
}

TEST_F(MaterialTest, SavedPropertiesRoundTripThroughTheFileWriter)
{
    // The shader is kept in a variable because it has to be written to the same file as the
    // material, or the loaded reference would have nothing to resolve to.
    Shader* shader = NewShader(kColorShader);
    Material* material = Material::CreateForShader(shader, 0);
    material->SetName("Rock");
    material->SetFloat(FastPropertyName("_Shininess"), 0.25f);
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(0, 1, 0, 1));
    material->SetShaderKeywords({ "LIGHTMAP_ON", "MY_KEYWORD" });
    // Not declared: drawing sees it, the file does not.
    material->SetFloat(FastPropertyName("_Undeclared"), 3.0f);
    EXPECT_TRUE(material->HasProperty(FastPropertyName("_Undeclared")));
    EXPECT_FLOAT_EQ(material->GetFloat(FastPropertyName("_Undeclared")), 3.0f);

    // The 2 selects the material, second in the list, as the object to return. The cast yields
    // null for an object of another class, and the assertion then stops the test before it is
    // used.
    Material* loaded = dynamic_cast<Material*>(WriteAndLoad({ shader, material }, 2));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "Rock");
    ASSERT_NE(loaded->GetShader(), nullptr);
    EXPECT_STREQ(loaded->GetShader()->GetName(), "Tinted");
    EXPECT_TRUE(loaded->GetShader()->IsSupported());
    EXPECT_FLOAT_EQ(loaded->GetFloat(FastPropertyName("_Shininess")), 0.25f);
    EXPECT_FALSE(loaded->HasProperty(FastPropertyName("_Undeclared")));
    EXPECT_EQ(loaded->GetShaderKeywords(), (std::vector<std::string>{ "LIGHTMAP_ON", "MY_KEYWORD" }));
    // The file holds keywords by name; the bit set used for drawing has to be worked out again
    // from those names after loading.
    EXPECT_TRUE(loaded->GetKeywordSet().IsEnabled(kKeywordLightmapOn));
    // One float, _Shininess, and two colours, _Color and the vector _Offsets. If _Undeclared had
    // been written, there would be two floats.
    EXPECT_EQ(loaded->GetSavedProperties().m_Floats.size(), 1u);
    EXPECT_EQ(loaded->GetSavedProperties().m_Colors.size(), 2u);
    DrawWith(*loaded);
    EXPECT_PIXEL(Read(), 0, 255, 0);
}

TEST_F(MaterialTest, InstancesPerRenderer)
{
    Material* rock = MaterialFor(kColorShader);
    rock->SetName("Rock");
    rock->SetShaderKeywords({ "MY_KEYWORD" });
    rock->SetColor(FastPropertyName("_Color"), ColorRGBAf(1, 0, 0, 1));
    Object& renderer = Owner();
    Material* instance = Material::CreateInstance(rock, renderer);
    ASSERT_NE(instance, rock);
    EXPECT_STREQ(instance->GetName(), "Rock (Instance)");
    EXPECT_EQ(instance->GetInstanceOwner(), renderer.GetInstanceID());
    // Asking again for the same owner returns the instance it already has, so repeated access
    // neither piles up copies nor adds a second "(Instance)" to the name.
    EXPECT_EQ(Material::CreateInstance(instance, renderer), instance);
    EXPECT_EQ(instance->GetShader(), rock->GetShader());
    // GetShader resolves the reference and can fall back to the default shader, whereas the linked
    // shader is the one whose user list holds this material. An instance has to have both from the
    // start.
    EXPECT_EQ(instance->GetLinkedShader(), rock->GetShader());
    EXPECT_EQ(instance->GetShaderKeywords(), rock->GetShaderKeywords());
    EXPECT_EQ(instance->GetKeywordSet(), rock->GetKeywordSet());
    EXPECT_EQ(instance->GetRenderQueue(), 3000);
    // The copies' sheets are independent.
    instance->SetColor(FastPropertyName("_Color"), ColorRGBAf(0, 0, 1, 1));
    DrawWith(*rock);
    EXPECT_PIXEL(Read(), 255, 0, 0);
    DrawWith(*instance);
    EXPECT_PIXEL(Read(), 0, 0, 255);
    // Another renderer gets its own copy; a null material stands for the default diffuse one.
    Object& other = Owner();
    // Ownership decides, not whether the source is already an instance: this one belongs to the
    // first renderer, so the other gets a copy of its own.
    EXPECT_NE(Material::CreateInstance(instance, other), instance);
    Material* fromNull = Material::CreateInstance(nullptr, other);
    ASSERT_NE(fromNull, nullptr);
    EXPECT_EQ(fromNull->GetInstanceOwner(), other.GetInstanceID());
    EXPECT_EQ(fromNull->GetShader(), Material::GetDefaultDiffuse()->GetShader());
    // A plain copy takes the saved values but neither keywords nor owner.
    Material* copy = Material::CreateCopy(*rock, 0);
    EXPECT_STREQ(copy->GetName(), "Rock");
    EXPECT_TRUE(copy->GetShaderKeywords().empty());
    EXPECT_EQ(copy->GetInstanceOwner(), 0);
    // Red shows that the copy took the colour set on the original, not the white default its
    // shader declares.
    DrawWith(*copy);
    EXPECT_PIXEL(Read(), 255, 0, 0);
}

TEST_F(MaterialTest, DefaultAndDefaultDiffuseMaterials)
{
    Material* plain = Material::GetDefault();
    // The material is made once and then kept, so later calls return the same object.
    EXPECT_EQ(Material::GetDefault(), plain);
    EXPECT_EQ(plain->GetHideFlags(), 13);
    EXPECT_EQ(plain->GetShader(), Shader::GetDefault());
    EXPECT_EQ(plain->GetPassCount(), 1);

    // No shader named "Diffuse": the default shader.
    Material* diffuse = Material::GetDefaultDiffuse();
    EXPECT_EQ(GetDefaultDiffuseMaterial(), diffuse);
    EXPECT_EQ(diffuse->GetHideFlags(), 13);
    EXPECT_EQ(diffuse->GetShader(), Shader::GetDefault());
    // Made again once the kept one is gone, now for the mapped "Diffuse".
    DestroySingleObject(diffuse);
    // The shader is mapped after the old material is destroyed and before the next request,
    // because the name is looked up only when the material is made. A kept material would go on
    // using the default shader.
    Shader* mapped = NewMappedShader("Diffuse", "Shader \"Diffuse\" { SubShader { Pass { Cull Off Color (0, 1, 0, 1) } } }");
    Material* again = Material::GetDefaultDiffuse();
    EXPECT_EQ(again->GetShader(), mapped);
    EXPECT_STREQ(again->GetName(), "Diffuse");
    DrawWith(*again);
    EXPECT_PIXEL(Read(), 0, 255, 0);
}

TEST_F(MaterialTest, ReferenceToAnObjectOfAnotherClassCountsAsUnresolved)
{
    Material* material = MaterialFor(kColorShader);
    Material* notAShader = MaterialFor(kColorShader);
    // The reference carries the instance ID of a live object that is a material, so finding the
    // object is not enough: its class has to match too.
    material->SetShader(PPtr<Shader>(notAShader->GetInstanceID(), 0));
    EXPECT_EQ(material->GetShader(), Shader::GetDefault());
    // The fallback is not recorded as a link. The material has left its former shader and has not
    // become a user of the default one.
    EXPECT_EQ(material->GetLinkedShader(), nullptr);
    EXPECT_EQ(material->GetPassCount(), 1);
    // The fallback covers drawing as well: pass 0 gives the same result as the default shader's
    // own pass.
    EXPECT_EQ(material->ApplyPass(0), material->GetShader()->ApplyPass(0, 0, nullptr));
    // A missing object likewise.
    material->SetShader(PPtr<Shader>(123456, 0));
    EXPECT_EQ(material->GetShader(), Shader::GetDefault());
}

TEST_F(MaterialTest, TexturesAreSavedOnlyForDeclaredNames)
{
    Texture2D* texture = Checker();
    Material* material = MaterialFor(kTexturedShader);
    // The declared texture is saved with its identity transform and no texture.
    ASSERT_EQ(material->GetSavedProperties().m_TexEnvs.count(FastPropertyName("_MainTex")), 1u);
    // The "white" in the declaration is a default for drawing, not a saved reference, so the
    // getter reports no texture until one is set.
    EXPECT_EQ(MaterialGetMainTexture(*material), nullptr);
    material->SetTexture(FastPropertyName("_MainTex"), texture);
    EXPECT_EQ(material->GetTexture(FastPropertyName("_MainTex")), texture);
    EXPECT_EQ(MaterialGetMainTexture(*material), texture);
    // Set at run time on an undeclared name: not saved, so not returned.
    material->SetTexture(FastPropertyName("_Other"), texture);
    EXPECT_EQ(material->GetTexture(FastPropertyName("_Other")), nullptr);
    material->SetTextureOffset(FastPropertyName("_Other"), Vector2f(0.25f, 0.5f));
    // The sheet takes the offset even for an undeclared name. The vector holds scale in x and y
    // and offset in z and w, hence elements 2 and 3.
    const float* st = SheetVector(*material, "_Other_ST");
    ASSERT_NE(st, nullptr);
    EXPECT_FLOAT_EQ(st[2], 0.25f);
    EXPECT_FLOAT_EQ(st[3], 0.5f);
    // The getter reads the saved properties, which have no entry for _Other, and so answers zero
    // although the sheet holds 0.25.
    EXPECT_FLOAT_EQ(material->GetTextureOffset(FastPropertyName("_Other")).x, 0.0f);
    // Not a material: no main texture.
    EXPECT_EQ(MaterialGetMainTexture(*texture), nullptr);
}

TEST_F(MaterialTest, ColourOverTheDefaultWhiteAndACheckerShiftedByItsOffset)
{
    // The built-in textures have to exist before the first draw, which has no texture set and
    // samples the declared "white".
    BuiltinTextures::Init();
    Material* material = MaterialFor(kTexturedShader);
    const FastPropertyName mainTex("_MainTex");
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(1, 0.5f, 0, 1));
    DrawWith(*material);
    EXPECT_PIXEL(Read(), 255, 128, 0);
    // White leaves the texels unchanged in the multiply, so the checks below read the checker's
    // own colours.
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(1, 1, 1, 1));
    Texture2D* checker = Checker();
    material->SetTexture(mainTex, checker);
    // Texel (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white over the whole surface.
    DrawWith(*material);
    // x 16 and 48 fall in texel columns 0 and 1, y 12 and 36 in rows 0 and 1.
    EXPECT_PIXEL(Read(16, 12), 255, 0, 0);
    EXPECT_PIXEL(Read(48, 12), 0, 255, 0);
    EXPECT_PIXEL(Read(16, 36), 0, 0, 255);
    // Half the texture is one texel of two. The left side now samples column 1, green, and the
    // right side runs past the edge and wraps round to column 0, red.
    material->SetTextureOffset(mainTex, Vector2f(0.5f, 0.0f));
    DrawWith(*material);
    EXPECT_PIXEL(Read(16, 12), 0, 255, 0);
    EXPECT_PIXEL(Read(48, 12), 255, 0, 0);
    EXPECT_FLOAT_EQ(material->GetTextureOffset(mainTex).x, 0.5f);
    // "_MainTex_ST" follows the scale, the offset and the part of the texture in use.
    material->SetTextureScale(mainTex, Vector2f(2, 3));
    material->SetTextureOffset(mainTex, Vector2f(0.5f, 0.25f));
    const float* st = SheetVector(*material, "_MainTex_ST");
    ASSERT_NE(st, nullptr);
    EXPECT_FLOAT_EQ(st[0], 2.0f);
    EXPECT_FLOAT_EQ(st[1], 3.0f);
    EXPECT_FLOAT_EQ(st[2], 0.5f);
    EXPECT_FLOAT_EQ(st[3], 0.25f);
    Texture2D* partial = Checker();
    // With only part of the texture in use, the sheet's scale is the material's scale times that
    // part: 2 * 0.5 = 1 and 3 * 0.25 = 0.75. The material's own scale stays (2, 3).
    partial->SetUVScale(0.5f, 0.25f);
    material->SetTexture(mainTex, partial);
    st = SheetVector(*material, "_MainTex_ST");
    EXPECT_FLOAT_EQ(st[0], 1.0f);
    EXPECT_FLOAT_EQ(st[1], 0.75f);
    // The saved form keeps scale and offset, and a rebuilt sheet takes them again.
    material->ReleasePropertySheet();
    // The earlier pointer belonged to the released sheet, so it has to be fetched again. The
    // offset is still 0.5: it is not multiplied by the part in use, which would make it 0.25.
    st = SheetVector(*material, "_MainTex_ST");
    EXPECT_FLOAT_EQ(st[0], 1.0f);
    EXPECT_FLOAT_EQ(st[2], 0.5f);
    // Index 1 of a texture property is its vertical scale. The getter returns the 4 that was set,
    // while the sheet holds 4 * 0.25 = 1.
    material->SetVectorIndexed(mainTex, 1, 4.0f);
    EXPECT_FLOAT_EQ(material->GetTextureScale(mainTex).y, 4.0f);
    EXPECT_FLOAT_EQ(SheetVector(*material, "_MainTex_ST")[1], 1.0f);
}

TEST_F(MaterialTest, ShaderReparseAndDestructionReachTheUsers)
{
    Shader* shader = NewShader("Shader \"P\" { SubShader { Pass { Cull Off Color (1, 0, 0, 1) } } }");
    Material* material = Material::CreateForShader(shader, 0);
    ASSERT_EQ(material->GetLinkedShader(), shader);
    // Creating the material is enough to enter it in the shader's user list; no draw is needed.
    ASSERT_EQ(shader->GetUsers().size(), 1u);
    DrawWith(*material);
    EXPECT_PIXEL(Read(), 255, 0, 0);
    // A reparse drops the users' sheets; the next use builds one from the new declarations.
    ASSERT_TRUE(shader->SetScript("Shader \"P\" { Properties { _Color (\"C\", Color) = (0, 1, 0, 1) }\n"
                                  "SubShader { Pass { Cull Off Color [_Color] } } }"));
    EXPECT_FALSE(material->HasPropertySheet());
    // The user link goes together with the sheet, and the next draw puts both back.
    EXPECT_TRUE(shader->GetUsers().empty());
    DrawWith(*material);
    // Green is the default of the newly declared _Color. The first script had no such property, so
    // the material had no saved value to override it.
    EXPECT_PIXEL(Read(), 0, 255, 0);
    EXPECT_EQ(shader->GetUsers().size(), 1u);
    // Destroying the shader clears the links and leaves the sheets alone.
    const Tintcraft::PropertySheet* sheet = material->GetPropertySheet();
    DestroySingleObject(shader);
    EXPECT_EQ(material->GetLinkedShader(), nullptr);
    EXPECT_TRUE(material->HasPropertySheet());
    EXPECT_EQ(material->GetPropertySheet(), sheet);
    // And a destroyed material leaves its shader's list.
    Shader* second = NewShader(kColorShader);
    Material* user = Material::CreateForShader(second, 0);
    ASSERT_EQ(second->GetUsers().size(), 1u);
    DestroySingleObject(user);
    EXPECT_TRUE(second->GetUsers().empty());
}

TEST_F(MaterialTest, ApplyingTheSameMaterialPassASecondTimeSendsNoRenderStateCall)
{
    // The pass sets culling, depth writes, blending and stencil, so that a state sent again
    // without need has many ways to show up.
    Material* material = MaterialFor("Shader \"R\" { Properties { _Color (\"C\", Color) = (1, 0, 0, 1) }\n"
                                     "SubShader { Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha\n"
                                     "Color [_Color] Stencil { Ref 2 Comp Always Pass Replace } } } }");
    DrawWith(*material);
    // The recorder starts after the first draw, which is allowed to send the state, and so sees
    // just the repeated pass.
    gltest::GLCallRecorder recorder;
    material->ApplyPass(0);
    ExpectNoRenderStateCall(recorder.Names());
    // The material's keywords are in the global set only while its pass is applied.
    material->SetShaderKeywords({ "SOFTPARTICLES_ON" });
    // The keyword may be switched on during the call, but has to be off in the global set when it
    // returns, or it would leak into what other materials draw with.
    material->ApplyPass(0);
    EXPECT_FALSE(gShaderKeywords.IsEnabled(kKeywordSoftParticlesOn));
}

TEST_F(MaterialTest, CategoryGlslAndFixedFunctionSubShadersWithAFallback)
{
    // One text holds both stages, told apart by the VERTEX and FRAGMENT symbols. It is attached to
    // the vertex program below, while the fragment program carries just its "!!GLES" header.
    const std::string glsl = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                             "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\n"
                             "void main() { gl_FragColor = _Color; }\n#endif\n";
    const std::string source =
        "Shader \"Cat\" { Properties { _Color (\"Main Color\", Color) = (1, 1, 1, 1) }\n"
        "Category { Tags { \"Queue\" = \"Transparent\" } Blend SrcAlpha OneMinusSrcAlpha ZWrite Off Cull Off\n"
        "SubShader { Pass {\nProgram \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + glsl + "\" } }\n"
        "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } }\n"
        "SubShader { Pass { Color [_Color] } } }\n"
        "Fallback \"Nowhere/VertexLit\" }";
    // The capture has to start before the shader is made, since the message about the fallback is
    // logged while that happens.
    gltest::ConsoleCapture console;
    Material* material = MaterialFor(source);
    Shader* shader = material->GetShader();
    // A fallback that cannot be found is reported but does not make the shader unsupported, as it
    // has a usable sub-shader of its own.
    ASSERT_TRUE(shader->IsSupported()) << console.Text();
    EXPECT_NE(console.Text().find("Shader 'Cat': fallback shader 'Nowhere/VertexLit' not found\n"), std::string::npos)
        << console.Text();
    // On ES 2.0 the GLSL sub-shader is the active one.
    EXPECT_EQ(shader->GetActiveSubShaderIndex(), 0);
    ASSERT_EQ(shader->GetParsed()->GetSubShaderCount(), 2);
    EXPECT_NE(shader->GetParsed()->GetSubShader(0).GetPass(0)->GetState().GetProgram(kGpuProgramVertex), nullptr);
    EXPECT_EQ(material->GetRenderQueue(), 3000);
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(1, 0.5f, 0, 1));
    DrawWith(*material, 0, true);
    EXPECT_PIXEL(Read(), 255, 128, 0);
    // The category's blending reaches the pass: half of it over the blue clear.
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(1, 0, 0, 0.5f));
    // Blue is needed as a background to make the blending visible: red 1 * 0.5 and blue 1 * (1 -
    // 0.5) both read back as 128. At alpha 1, as in the draw before, the background would not
    // show.
    Clear(0, 0, 1);
    DrawWith(*material);
    EXPECT_PIXEL(Read(), 128, 0, 128);
}

TEST_F(MaterialTest, ShadowPassHashesSortMaterialsThatDrawAlike)
{
    const char source[] = "Shader \"Caster\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) }\n"
                          "SubShader { Pass { Cull Off Color [_Color] }\n"
                          "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (0, 0, 0, 1) } } }";
    Shader* shader = NewShader(source);
    // Both materials come from one shader object and have equal properties and keywords, so
    // nothing is left to tell their shadow passes apart.
    Material* first = Material::CreateForShader(shader, 0);
    Material* second = Material::CreateForShader(shader, 0);
    EXPECT_NE(first->GetShadowCasterHash(), 0u);
    EXPECT_EQ(first->GetShadowCasterHash(), second->GetShadowCasterHash());
    EXPECT_EQ(first->GetShadowCollectorHash(), 0u); // no collector pass
    // The keyword set is part of what the pass draws with.
    second->SetShaderKeywords({ "LIGHTMAP_ON" });
    EXPECT_NE(first->GetShadowCasterHash(), second->GetShadowCasterHash());
    // With the keywords cleared the hashes match again, so the hash follows the current keyword
    // set and not how often it was changed.
    second->SetShaderKeywords({});
    EXPECT_EQ(first->GetShadowCasterHash(), second->GetShadowCasterHash());
    // Without a shader of its own a material has no shadow pass to sort by.
    EXPECT_EQ(Material::GetDefault()->GetShadowCasterHash(), 0u);
}
