// The rules of the shader objects that need no drawing: queue names, render-path selection,
// variant scoring and its cache, and the property-sheet binding lookups.

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/Pass.h"
#include "External/tintcraft/Library/Program.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

using namespace Tintcraft;

// A queue name is a base name in any letter case with an optional offset, so "transparent+1" gives
// 3000 + 1 = 3001. Blanks before the number and text after it are passed over ("Geometry 7xyz" is
// 2007), but a blank between sign and digits, or letters straight after the name, make the whole
// text fail.
TEST(TintcraftQueueNames, Table)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::int32_t queue;
    };
    const Case cases[] = {
        { "Background", true, 1000 }, { "geometry", true, 2000 }, { "AlphaTest", true, 2450 },
        { "transparent+1", true, 3001 }, { "Transparent-10", true, 2990 }, { "Overlay", true, 4000 },
        { "Geometry+1", true, 2001 }, { "Geometry + 5", false, 0 }, { "Geometry 7xyz", true, 2007 },
        { "Geometryx", false, 0 }, { "Opaque", false, 0 }, { "", false, 0 },
        // Offsets that leave 32 bits are no queue.
        { "Overlay+2147483647", false, 0 }, { "Background-99999999999999999999", false, 0 },
    };
    for (const Case& c : cases)
    {
        // No accepted row expects -7, so a parser that returns true without writing the queue is
        // caught below.
        std::int32_t queue = -7;
        EXPECT_EQ(ParseQueueName(c.text, &queue), c.ok) << c.text;
        // The table sets no rule for what the output holds after a failure.
        if (c.ok)
        {
            EXPECT_EQ(queue, c.queue) << c.text;
        }
    }
}

namespace
{
// Sets the base class's support flag directly, so a test can choose a supported or unsupported
// program without building one on a device.
class TestGpuProgram : public GpuProgram
{
public:
    explicit TestGpuProgram(bool supported) { m_NotSupported = !supported; }
};

// The caller gets a raw pointer and hands it to Program::AddSubProgram; the tests here never
// release a variant themselves.
SubProgram* Variant(bool supported = true)
{
    return new SubProgram(new TestGpuProgram(supported));
}

// Looking a name up also registers it if it is new, so the set can be built from names that no
// earlier test has used.
ShaderKeywordSet Keywords(std::initializer_list<const char*> names)
{
    ShaderKeywordSet set;
    for (const char* n : names)
        set.Enable(ShaderKeywords::GetKeywordIndex(n));
    return set;
}
} // namespace

TEST(TintcraftProgramVariants, ScoringFollowsTheGlobalSetAndCachesTheChoice)
{
    // SelectVariant takes no argument and reads the global keyword set, so the test overwrites
    // that set and must put it back at the end for the tests that follow.
    const ShaderKeywordSet saved = gShaderKeywords;
    Program* program = new Program(3);
    SubProgram* plain = Variant();
    SubProgram* screen = Variant();
    SubProgram* point = Variant();
    const ShaderKeywordSet screenSet = Keywords({ "SHADOWS_SCREEN" });
    const ShaderKeywordSet pointSet = Keywords({ "POINT" });
    // The two numbers are the low and high words of the variant's own keyword set; zeros mark the
    // variant without keywords. The order of these calls matters, because it settles ties.
    program->AddSubProgram(plain, 0, 0);
    program->AddSubProgram(screen, screenSet.words[0], screenSet.words[1]);
    program->AddSubProgram(point, pointSet.words[0], pointSet.words[1]);
    EXPECT_TRUE(program->IsSupported());
    program->GetRequirementFlags();
    EXPECT_TRUE(program->UsesShadowKeywords());

    struct Case
    {
        ShaderKeywordSet set;
        SubProgram* expected;
    };
    // With POINT and SHADOWS_SCREEN both on, screen and point each match one keyword, and screen
    // wins because it was added earlier. SPOT belongs to no variant, so the plain one is chosen
    // over those whose own keyword is off.
    const Case cases[] = {
        { ShaderKeywordSet(), plain },
        { screenSet, screen },
        { pointSet, point },
        { Keywords({ "POINT", "SHADOWS_SCREEN" }), screen }, // tie: the first best wins
        { Keywords({ "SPOT" }), plain },
    };
    for (const Case& c : cases)
    {
        gShaderKeywords = c.set;
        EXPECT_EQ(program->SelectVariant(), c.expected);
    }
    // A repeated selection with the same set does no rescoring.
    const int scored = program->GetScoringCount();
    // The last row left SPOT in the global set, so this call repeats that selection and must be
    // answered from the cache.
    EXPECT_EQ(program->SelectVariant(), plain);
    EXPECT_EQ(program->GetScoringCount(), scored);
    gShaderKeywords = pointSet;
    EXPECT_EQ(program->SelectVariant(), point);
    // This set was already scored as the third row, yet it costs one more scoring: the cache did
    // not keep a result from that far back.
    EXPECT_EQ(program->GetScoringCount(), scored + 1);
    program->Release();
    gShaderKeywords = saved;
}

TEST(TintcraftProgramVariants, AnUnsupportedVariantMakesTheProgramUnsupported)
{
    Program* program = new Program(2);
    // A null variant is accepted by the call but offers nothing, so the program stays unsupported.
    program->AddSubProgram(nullptr, 0, 0);
    EXPECT_FALSE(program->IsSupported()); // nothing offered
    program->AddSubProgram(Variant(false), 0, 0);
    EXPECT_FALSE(program->IsSupported());
    // The unsupported variant is not counted either, which leaves selection with nothing to return
    // but null.
    EXPECT_EQ(program->GetVariantCount(), 0);
    EXPECT_EQ(program->SelectVariant(), nullptr);
    ShaderState state;
    // The state refuses an unsupported program: it returns no flags, marks itself unsupported and
    // leaves the vertex slot empty.
    EXPECT_EQ(state.SetProgram(kGpuProgramVertex, program), 0u);
    EXPECT_FALSE(state.IsSupported());
    EXPECT_EQ(state.GetProgram(kGpuProgramVertex), nullptr);
    // The refused program gained no reference from the state, so the test still holds the single
    // one and the Release below ends it.
    EXPECT_EQ(program->GetRefCount(), 1);
    program->Release();
}

// A binding lookup tries the given sheet, then the global sheet, then a default, and returns which
// of them supplied the value. A vector and a float array can live under the same name without
// overwriting each other.
TEST(TintcraftPropertySheet, BindingLookupsOverTheirSources)
{
    InitializeTintcraft();
    const std::int32_t onlyLocal = FastPropertyName::Intern("_Local");
    const std::int32_t both = FastPropertyName::Intern("_Both");
    const std::int32_t onlyGlobal = FastPropertyName::Intern("_Global");
    const std::int32_t nowhere = FastPropertyName::Intern("_Nowhere");
    PropertySheet* sheet = new PropertySheet();
    sheet->SetVectorComponents(onlyLocal, 1, 2, 3, 4);
    sheet->SetVectorComponents(both, 5, 6, 7, 8);
    // The same name gets a different value in the global sheet, so the row expecting 5 proves that
    // the local sheet is asked first.
    GetGlobalProperties()->SetVectorComponents(both, -1, -1, -1, -1);
    GetGlobalProperties()->SetVectorComponents(onlyGlobal, 9, 10, 11, 12);
    struct Case
    {
        std::int32_t name;
        std::int32_t source;
        float x;
    };
    const Case cases[] = {
        { onlyLocal, kPropertySourceSheet, 1 }, { both, kPropertySourceSheet, 5 },
        { onlyGlobal, kPropertySourceGlobalSheet, 9 }, { -1, kPropertySourceNoName, 0 },
        { nowhere, kPropertySourceDefault, 0 },
    };
    for (const Case& c : cases)
    {
        // The 99s show that a lookup writes its output even when it finds nothing: the last two
        // rows must turn them into 0.
        float v[4] = { 99, 99, 99, 99 };
        EXPECT_EQ(PropertySheet::GetVectorValue(sheet, c.name, v), c.source) << FastPropertyName::GetName(c.name);
        EXPECT_EQ(v[0], c.x);
    }
    // Arrays: growth moves an entry, the default is the identity, a copy is independent.
    float sixteen[16], twenty[20];
    for (int i = 0; i < 16; ++i)
        sixteen[i] = float(i);
    for (int i = 0; i < 20; ++i)
        twenty[i] = float(100 + i);
    sheet->SetFloatArray(onlyLocal, 16, sixteen);
    // Setting an array of the same length again must replace the entry; the count read below stays
    // 16.
    sheet->SetFloatArray(onlyLocal, 16, sixteen);
    std::int32_t count = 0;
    const float* stored = sheet->FindFloatArray(onlyLocal, &count);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(count, 16);
    sheet->SetFloatArray(onlyLocal, 20, twenty);
    // The pointer has to be fetched again, because the one obtained before the array grew from 16
    // to 20 floats may no longer point at the entry.
    stored = sheet->FindFloatArray(onlyLocal, &count);
    EXPECT_EQ(count, 20);
    EXPECT_EQ(stored[19], 119.0f);
    float out[32];
    // The name holds both a vector starting with 1 and an array of 20 floats. A request for 16
    // takes the array, cut to the 16 asked for, so the first value is 100.
    EXPECT_EQ(PropertySheet::FindValueForBinding(sheet, onlyLocal, 16, out, &count), kPropertySourceSheet);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(out[0], 100.0f);
    EXPECT_EQ(PropertySheet::FindValueForBinding(sheet, nowhere, 16, out, &count), kPropertySourceDefault);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 0.0f);
    // Elements 0 and 5 are the first two on the diagonal of a 4x4 matrix, which tells an identity
    // from a lone leading 1.
    EXPECT_EQ(out[5], 1.0f);
    PropertySheet* copy = new PropertySheet(*sheet);
    copy->SetVectorComponents(onlyLocal, 0, 0, 0, 0);
    // The copy's vector was zeroed, while the source still reads its own 1. The array set under
    // this name has not disturbed the vector either.
    EXPECT_EQ(sheet->FindVector(onlyLocal)[0], 1.0f);
    copy->Release();
    sheet->Release();
    CleanupTintcraft();
}

// Integer lookups return a pointer to the value and its source; texture lookups report dimension
// and texGen, with -1 for both when no entry exists. Neither leaves its outputs unset on a miss.
TEST(TintcraftPropertySheet, IntegerAndEnvironmentInfoLookups)
{
    InitializeTintcraft();
    const std::int32_t local = FastPropertyName::Intern("_LocalInt");
    const std::int32_t zeroLocal = FastPropertyName::Intern("_ZeroLocal");
    const std::int32_t nowhere = FastPropertyName::Intern("_NowhereInt");
    PropertySheet* sheet = new PropertySheet();
    sheet->SetInt(local, 7);
    sheet->SetInt(zeroLocal, 0);
    // Both names also exist in the global sheet with other values, so the result shows which sheet
    // answered: 7 over 3 for a non-zero local value, 5 for a local zero.
    GetGlobalProperties()->SetInt(local, 3);
    GetGlobalProperties()->SetInt(zeroLocal, 5);
    struct IntCase
    {
        const PropertySheet* sheet;
        std::int32_t name;
        std::int32_t source;
        std::int32_t value;
    };
    // A zero in the sheet gives way to the global sheet's non-zero value.
    const IntCase ints[] = {
        { sheet, local, kPropertySourceSheet, 7 }, { sheet, zeroLocal, kPropertySourceGlobalSheet, 5 },
        { nullptr, local, kPropertySourceGlobalSheet, 3 }, { sheet, nowhere, kPropertySourceDefault, 0 },
        { sheet, -1, kPropertySourceNoName, 0 },
    };
    for (const IntCase& c : ints)
    {
        SCOPED_TRACE(c.name);
        // Starting from null proves that the lookup hands back a readable zero even for an unknown
        // name or the name -1.
        const std::int32_t* value = nullptr;
        EXPECT_EQ(PropertySheet::GetIntValue(c.sheet, c.name, &value), c.source);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, c.value);
    }
    PropertySheet* copy = new PropertySheet(*sheet);
    copy->SetInt(local, 9);
    const std::int32_t* value = nullptr;
    PropertySheet::GetIntValue(sheet, local, &value);
    EXPECT_EQ(*value, 7) << "the copy is independent";

    TexEnvDefaults cube;
    cube.dimension = kTexDimCube;
    cube.texGen = 2;
    const std::int32_t cubeName = FastPropertyName::Intern("_Cube");
    const std::int32_t globalTex = FastPropertyName::Intern("_GlobalTex");
    sheet->AddTexEnv(cubeName, cube);
    GetGlobalProperties()->GetOrCreateTexEnv(globalTex);
    struct EnvCase
    {
        std::int32_t name;
        std::int32_t dimension;
        std::int32_t texGen;
    };
    // The expected dimension of the global texture is read from its own entry, so that row checks
    // that the global sheet is searched without fixing what a new entry's dimension is.
    const EnvCase envs[] = {
        { cubeName, kTexDimCube, 2 }, { globalTex, GetGlobalProperties()->FindTexEnv(globalTex)->GetDimension(), 0 },
        { nowhere, -1, -1 }, { -1, -1, -1 },
        { std::int32_t(0xC0000000u | 0x3FFFFFFFu), -1, -1 }, // no such built-in
    };
    for (const EnvCase& c : envs)
    {
        SCOPED_TRACE(c.name);
        // Zeros are a valid result for texGen, so a miss has to overwrite them with -1 to pass.
        std::int32_t dimension = 0, texGen = 0;
        PropertySheet::GetTexEnvInfo(sheet, c.name, &dimension, &texGen);
        EXPECT_EQ(dimension, c.dimension);
        EXPECT_EQ(texGen, c.texGen);
    }
    copy->Release();
    sheet->Release();
    CleanupTintcraft();
}

namespace
{
// Gives each test a device first and the shader library on top of it, and takes them down in the
// reverse order.
class RenderPathTest : public gltest::GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        gltest::GLES20DeviceTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the library would be initialised with no working device. TearDown still runs after
        // such a failure.
        if (!HasFatalFailure())
            InitializeTintcraft();
    }
    void TearDown() override
    {
        CleanupTintcraft();
        gltest::GLES20DeviceTest::TearDown();
    }
};

// Each string becomes the body of one SubShader block, in the order given, so a position in the
// list is the sub-shader index that the path table expects.
std::string WithLightModes(std::initializer_list<const char*> subShaders)
{
    std::string s = "Shader \"P\" {\n";
    for (const char* modes : subShaders)
        s += std::string("SubShader { ") + modes + " }\n";
    return s + "}";
}
} // namespace

TEST_F(RenderPathTest, PathSelectionTable)
{
    struct Case
    {
        std::initializer_list<const char*> subShaders;
        std::int32_t maxLOD;
        std::array<std::int32_t, 4> paths;
        std::int32_t active;
    };
    const char* vertex = "Pass { Tags { \"LightMode\" = \"Vertex\" } }";
    const char* forward = "Pass { Tags { \"LightMode\" = \"ForwardBase\" } }";
    const char* always = "Pass { }";
    const char* lod300 = "LOD 300 Pass { Tags { \"LightMode\" = \"forwardbase\" } }";
    // Slot 0 takes the first sub-shader usable for Vertex passes and slot 2 the one for forward
    // passes, but a forward sub-shader standing behind the Vertex one is not listed: the first row
    // leaves slot 2 at -1, the second gives it 0. An untagged pass serves both slots. LOD 300
    // exceeds a maximum of 200, so that sub-shader is skipped, and if none remains every slot is
    // -1 while the active index falls back to 0.
    const Case cases[] = {
        { { vertex, forward }, -1, { 0, -1, -1, -1 }, 0 },
        { { forward, vertex }, -1, { 1, -1, 0, -1 }, 0 },
        { { always }, -1, { 0, -1, 0, -1 }, 0 },
        { { lod300, vertex }, 200, { 1, -1, -1, -1 }, 1 },
        { { lod300 }, 200, { -1, -1, -1, -1 }, 0 },
    };
    for (const Case& c : cases)
    {
        const std::string source = WithLightModes(c.subShaders);
        ::ShaderErrors errors;
        IntShader* shader = ParseShader(source.data(), source.size(), ShaderLookup(), nullptr, errors, 8);
        ASSERT_NE(shader, nullptr) << source;
        // The limit is set before PostLoadSetup, so the selection checked below is made with it in
        // force.
        shader->maximumLOD = c.maxLOD;
        shader->PostLoadSetup();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(shader->pathSubShader[i], c.paths[std::size_t(i)]) << source << " path " << i;
        EXPECT_EQ(shader->activeSubShader, c.active) << source;
        delete shader;
    }
}

// An unknown queue or light mode does not stop the shader from being built; it is reported in the
// log during PostLoadSetup.
TEST_F(RenderPathTest, LightModesForwardAddAndQueueMessages)
{
    const std::string source = "Shader \"Q\" { SubShader { Tags { \"Queue\" = \"Geometryx%s\" }\n"
                               "Pass { Tags { \"LightMode\" = \"ForwardBase\" } }\n"
                               "Pass { Tags { \"LightMode\" = \"ForwardAdd\" \"RequireOptions\" = \"softvegetation\" } }\n"
                               "Pass { Tags { \"LightMode\" = \"Forward\" } } } }";
    ::ShaderErrors errors;
    IntShader* shader = ParseShader(source.data(), source.size(), ShaderLookup(), nullptr, errors, 8);
    ASSERT_NE(shader, nullptr);
    // The log capture has to exist before PostLoadSetup runs, or the messages checked at the end
    // would be missed.
    gltest::LogMessages log;
    shader->PostLoadSetup();
    SubShader& sub = shader->GetSubShader(0);
    EXPECT_EQ(sub.renderPathFlags, std::uint32_t(kRenderPathForward));
    EXPECT_TRUE(sub.hasForwardAdd);
    // The word packs the light mode into the upper 16 bits and the required options into the lower
    // ones, where "softvegetation" gives 1.
    EXPECT_EQ(sub.GetPass(1)->GetLightModeWord(), (std::uint32_t(kLightModeForwardAdd) << 16) | 1u);
    // The sub-shader records -1 for the queue it could not read, while the shader as a whole falls
    // back to 2000, the number of the Geometry queue.
    EXPECT_EQ(sub.queue, -1);
    EXPECT_EQ(shader->queue, 2000);
    // Shader text is quoted as it stands (a "%s" in it is not a format).
    EXPECT_TRUE(log.Contains("Undefined Queue: 'Geometryx%s'"));
    EXPECT_TRUE(log.Contains("Invalid lightMode: Forward"));
    delete shader;
}

// What happens to a pass that cannot be prepared depends on its light mode, and the pass counts,
// pass order and shadow caster must all agree with that outcome.
TEST_F(RenderPathTest, FailedPassesTable)
{
    // A pass with subtractive blending fails preparation once the device lacks it.
    GetGraphicsCaps().hasBlendSub = false;
    const char* failingCaster = "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } BlendOp Sub }";
    const char* failingRGBM = "Pass { Tags { \"LightMode\" = \"VertexLMRGBM\" } BlendOp Sub }";
    const char* failingForward = "Pass { Tags { \"LightMode\" = \"ForwardBase\" } BlendOp Sub }";
    const char* good = "Pass { Name \"GOOD\" }";
    const char* goodCaster = "Pass { Name \"CASTER\" Tags { \"LightMode\" = \"ShadowCaster\" } }";
    struct Case
    {
        std::string body;
        bool supported;
        int passCount;
        int totalPasses;
        const char* firstPassName;
        bool hasCaster;
    };
    // In the second row the failed caster is written first, yet the counted passes are CASTER and
    // GOOD, giving 2 of 3 with CASTER at index 0.
    const Case cases[] = {
        // A failed shadow pass stays listed, behind the counted passes, and is never the caster.
        { std::string(failingCaster) + good, true, 1, 2, "GOOD", false },
        { std::string(failingCaster) + goodCaster + good, true, 2, 3, "CASTER", true },
        // A failed pass tagged VertexLMRGBM is dropped; any other failed pass drops the sub-shader.
        { std::string(failingRGBM) + good, true, 1, 1, "GOOD", false },
        { std::string(failingForward) + good, false, 0, 0, "", false },
    };
    for (const Case& c : cases)
    {
        // Fallback Off keeps sub-shaders of another shader from filling in, so the outcome rests
        // on this body alone.
        const std::string source = "Shader \"F\" { SubShader { " + c.body + " } Fallback Off }";
        ::ShaderErrors errors;
        IntShader* shader = ParseShader(source.data(), source.size(), ShaderLookup(), nullptr, errors, 8);
        EXPECT_EQ(shader != nullptr, c.supported) << source;
        // A null shader is the expected result of the last row; there is nothing to inspect or
        // delete, and the row's other columns go unread.
        if (!shader)
            continue;
        shader->PostLoadSetup();
        SubShader& sub = shader->GetSubShader(0);
        EXPECT_EQ(sub.GetPassCount(), c.passCount) << source;
        EXPECT_EQ(sub.GetTotalPassCount(), c.totalPasses) << source;
        EXPECT_EQ(sub.GetPass(0)->GetName(), c.firstPassName) << source;
        EXPECT_EQ(sub.shadowCasterPass != nullptr, c.hasCaster) << source;
        // A copy (the fallback's) counts what its source counts.
        SubShader* copy = SubShader::Clone(sub);
        EXPECT_EQ(copy->GetPassCount(), sub.GetPassCount());
        // The clone shares the pass objects and adds a reference to them instead of copying them,
        // so the count is 2 while both exist and deleting the clone must bring it back to 1.
        EXPECT_EQ(sub.GetPass(0)->GetRefCount(), 2);
        delete copy;
        EXPECT_EQ(sub.GetPass(0)->GetRefCount(), 1);
        delete shader;
    }
}
