// GLSL ES programs of shaders, compiled and linked by the headless context's compiler: the text
// split into its stages, attributes, uniforms and samplers bound, fog variants built on demand,
// keyword variants chosen, property blocks, and a failed text giving way to the next sub-shader.

#include "External/tintcraft/Library/Program.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/CurrentCameraView.h"
#include "Tests/Runtime/Shaders/ShaderDrawTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Tintcraft;

namespace
{
using shadertest::Pixel;
using GlslProgramTest = shadertest::ShaderDrawTest;

// This program holds the shaders without the cameras above them: no camera is ever being
// rendered, so a grab pass has nothing to copy (the camera tests grab real frames).
const bool gNoCurrentCamera = [] {
    // Runs during static initialisation, so the answer is in place before any test starts.
    GetCurrentCameraServices().getCurrentCameraView = [](CurrentCameraView&) { return false; };
    return true;
}();

// A sheet is given back through Release, not deleted, so the pointer carries its own deleter.
typedef std::unique_ptr<PropertySheet, void (*)(PropertySheet*)> SheetPtr;
SheetPtr MakeSheet(const IntShader& shader)
{
    return SheetPtr(shader.CreatePropertySheet(), [](PropertySheet* s) { s->Release(); });
}

// The vertex half shared by most shaders here. It has no fragment half, so each text adds one with
// ColorFragment or its own section.
const char* const kVertexMvp = "#ifdef VERTEX\n"
                               "attribute vec4 _glesVertex;\n"
                               "uniform mat4 glstate_matrix_mvp;\n"
                               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                               "#endif\n";

// A pass whose vertex program slot holds the GLSL text (fragment slot: the empty companion text).
std::string GlesPass(const std::string& glsl, const std::string& keywords = "", const std::string& state = "Cull Off")
{
    // Both slots get the same keywords, so the vertex and fragment entries of a variant match. The
    // whole program text, fragment stage included, sits in the vertex slot.
    return "Pass { " + state + "\nProgram \"vp\" { SubProgram \"gles \" { " + keywords + " \"!!GLES\n" + glsl +
        "\" } }\nProgram \"fp\" { SubProgram \"gles \" { " + keywords + " \"!!GLES\" } } }\n";
}

// Wraps the body in the section that is cut out for the fragment stage; the vertex stage does not
// see it.
std::string ColorFragment(const std::string& body)
{
    return std::string("#ifdef FRAGMENT\n") + body + "\n#endif\n";
}

// Gives the GLSL program of the pass's first variant, or null when there is no vertex program, no
// variant or another kind of program. The kind is checked before the cast, which has no check of
// its own.
GlslGpuProgramGLES20* GlslOf(Pass& pass)
{
    Program* program = pass.GetState().GetProgram(kGpuProgramVertex);
    if (program == nullptr || program->GetVariantCount() == 0)
        return nullptr;
    GpuProgram* gpu = program->GetVariant(0)->GetGpuProgram();
    return gpu && gpu->GetProgramKind() == GpuProgram::kKindGLSLES ? static_cast<GlslGpuProgramGLES20*>(gpu) : nullptr;
}

std::vector<std::string> ValueParamNames(GpuProgramParameters& params)
{
    std::vector<std::string> names;
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
        names.push_back(FastPropertyName::GetName(p.name));
    // Parameters are kept in the order of their name IDs, which depends on what was interned
    // earlier; sorting by text makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(GlslSections, NestedConditionalsMissingSectionsAndUnclosedBlocks)
{
    struct Case
    {
        const char* text;
        const char* name;
        const char* section;
        const char* rest;
    };
    // An inner #if, #ifdef or #ifndef needs its own #endif, so in the first case the section ends
    // at the second #endif and not at the first. The section keeps the line break after its
    // opening name, while the one after its closing #endif is dropped from the rest. A missing or
    // unclosed section gives an empty result and leaves the text as it was.
    const Case cases[] = {
        { "common\n#ifdef VERTEX\na\n#if X\nb\n#endif\nc\n#endif\ntail", "VERTEX", "\na\n#if X\nb\n#endif\nc\n",
            "common\ntail" },
        { "#ifdef VERTEX\n#ifdef Y\n#ifndef Z\nq\n#endif\n#endif\n#endif\nx", "VERTEX", "\n#ifdef Y\n#ifndef Z\nq\n#endif\n#endif\n",
            "x" },
        { "only common\n", "FRAGMENT", "", "only common\n" },
        { "#ifdef VERTEX\nnever closed\n", "VERTEX", "", "#ifdef VERTEX\nnever closed\n" },
    };
    for (const Case& c : cases)
    {
        // The call removes the section from the string it is given, so it works on a copy that is
        // compared afterwards.
        std::string text = c.text;
        EXPECT_EQ(ExtractGlslSection(c.name, text), c.section) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(GlslSections, PrecisionGoesAfterTheLeadingDirectives)
{
    // GLSL ES wants #extension lines ahead of any other code, so the precision line goes below the
    // leading directives, indented ones included.
    EXPECT_EQ(InsertGlslPrecision("#extension GL_OES_standard_derivatives : enable\n  #define X 1\nvoid main() {}\n", false),
        "#extension GL_OES_standard_derivatives : enable\n  #define X 1\nprecision mediump float;\nvoid main() {}\n");
    EXPECT_EQ(InsertGlslPrecision("void main() {}\n", true), "precision highp float;\nvoid main() {}\n");
    // A text of directives without a final line break gets one first, or the precision statement
    // would become part of the #define.
    EXPECT_EQ(InsertGlslPrecision("#define ONLY", false), "#define ONLY\nprecision mediump float;\n");
}

TEST_F(GlslProgramTest, GlslSubShaderIsActiveUnderTheCategoryAndReadsTheMaterialColour)
{
    // The pass is built with an empty state, so blending, depth writing and culling come from the
    // category around it. The fallback names a shader that does not exist, which must not matter
    // while the first sub-shader works.
    IntShader* shader = Build("Shader \"G\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) }\n"
                              "Category { Tags { \"Queue\" = \"Transparent\" } Blend SrcAlpha OneMinusSrcAlpha ZWrite Off Cull Off\n"
                              "SubShader { " +
        GlesPass(std::string(kVertexMvp) + ColorFragment("uniform vec4 _Color; void main() { gl_FragColor = _Color; }"), "",
            "") +
        "}\n"
        "SubShader { Pass { Color (0, 0, 1, 1) } } }\n"
        "Fallback \"Missing\" }");
    ASSERT_NE(shader, nullptr) << ErrorText();
    EXPECT_EQ(shader->activeSubShader, 0);
    // The Transparent queue is number 3000, and the tag stands on the category, not on the
    // sub-shader.
    EXPECT_EQ(shader->GetQueue(0), 3000);
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    ASSERT_NE(GlslOf(pass), nullptr);
    SheetPtr sheet = MakeSheet(*shader);
    const float orange[4] = { 1, 0.5f, 0, 1 };
    sheet->SetVector(FastPropertyName::Intern("_Color"), orange);
    Draw(pass, sheet.get());
    // With alpha 1 the blend replaces the background completely, and 0.5 is stored as 128.
    EXPECT_PIXEL(Read(32, 24), 255, 128, 0);
    EXPECT_TRUE(pass.GetUsedProperties().Contains(FastPropertyName::Intern("_Color")));
}

TEST_F(GlslProgramTest, AttributesTakeTheirStandardLocationsAndChannels)
{
    // The step term is 1 for any sum from -1000 up, so it leaves the colour alone. It is there to
    // keep the texture coordinate and the tangent in use: a linker may drop unused attributes, and
    // their location would then read -1.
    IntShader* shader = Build("Shader \"A\" { SubShader { " +
        GlesPass("varying vec4 c;\n#ifdef VERTEX\n"
                 "attribute vec4 _glesVertex; attribute vec4 _glesColor; attribute vec4 _glesMultiTexCoord0;\n"
                 "attribute vec4 _glesTANGENT;\nuniform mat4 glstate_matrix_mvp;\n"
                 "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                 "  c = _glesColor * step(-1000.0, _glesMultiTexCoord0.x + _glesTANGENT.x); }\n#endif\n" +
            ColorFragment("void main() { gl_FragColor = c; }")) +
        "} }");
    ASSERT_NE(shader, nullptr) << ErrorText();
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    GlslGpuProgramGLES20* program = GlslOf(pass);
    ASSERT_NE(program, nullptr);
    const GLuint gl = program->GetGLProgram(0);
    EXPECT_EQ(glGetAttribLocation(gl, "_glesVertex"), 0);
    EXPECT_EQ(glGetAttribLocation(gl, "_glesColor"), 1);
    // Texture-coordinate sets start at location 3, so set n sits at 3 + n and the tangent's 5 is
    // the slot of set 2.
    EXPECT_EQ(glGetAttribLocation(gl, "_glesMultiTexCoord0"), 3);
    EXPECT_EQ(glGetAttribLocation(gl, "_glesTANGENT"), 5); // TexCoord2, the first free slot
    const VertexChannelBindings& channels = pass.GetState().GetProgram(kGpuProgramVertex)->GetVariant(0)->GetChannels();
    // The location alone is not enough: the channel table must also send the mesh's tangents to
    // the slot that was chosen.
    EXPECT_EQ(channels.GetSourceForSlot(kVertexInputColor), kVertexChannelColor);
    EXPECT_EQ(channels.GetSourceForSlot(kVertexInputTexCoord2), kVertexChannelTangent);

    // Per-vertex colours reach the program through attribute 1.
    pass.ApplyPass(nullptr);
    Device().ImmBegin(0);
    const float corners[6][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, -1 }, { 1, 1 }, { -1, 1 } };
    for (const auto& v : corners)
    {
        // The colour is set before the vertex it belongs to, since the vertex call takes the
        // current colour with it.
        Device().ImmColor(0, 1, 0, 1);
        Device().ImmVertex(v[0], v[1], 0);
    }
    Device().ImmEnd();
    EXPECT_PIXEL(Read(32, 24), 0, 255, 0);
}

// The tangent takes the first texture-coordinate slot the text leaves free, also past the sets
// the program reads itself: with the third set at location 5 it goes to 6 (and 7 past a fourth).
TEST_F(GlslProgramTest, TheTangentSkipsTheTextureCoordinateSetsTheProgramUses)
{
    // The first two cases fill the slots from set 2 upwards and push the tangent behind them. The
    // third uses set 3 alone, so the gap at location 5 is still the first free slot.
    const struct
    {
        const char* sets;
        const char* use;
        int tangentLocation;
        VertexInputSlot tangentSlot;
    } cases[] = {
        { "attribute vec4 _glesMultiTexCoord2;\n", "_glesMultiTexCoord2.x", 6, kVertexInputTexCoord3 },
        { "attribute vec4 _glesMultiTexCoord2; attribute vec4 _glesMultiTexCoord3;\n",
            "_glesMultiTexCoord2.x + _glesMultiTexCoord3.x", 7, kVertexInputTexCoord4 },
        { "attribute vec4 _glesMultiTexCoord3;\n", "_glesMultiTexCoord3.x", 5, kVertexInputTexCoord2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sets);
        IntShader* shader = Build("Shader \"T\" { SubShader { " +
            GlesPass(std::string("varying vec4 c;\n#ifdef VERTEX\n"
                                 "attribute vec4 _glesVertex; attribute vec4 _glesTANGENT;\n") +
                c.sets + "uniform mat4 glstate_matrix_mvp;\n"
                "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                "  c = vec4(step(-1000.0, _glesTANGENT.x + " + c.use + ")); }\n#endif\n" +
                ColorFragment("void main() { gl_FragColor = c; }")) +
            "} }");
        ASSERT_NE(shader, nullptr) << ErrorText();
        Pass& pass = *shader->GetActiveSubShader().GetPass(0);
        GlslGpuProgramGLES20* program = GlslOf(pass);
        ASSERT_NE(program, nullptr);
        const GLuint gl = program->GetGLProgram(0);
        // Two attributes in use at one location can make the link fail, so the link status is
        // checked as well as the locations.
        GLint linked = GL_FALSE;
        glGetProgramiv(gl, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        EXPECT_EQ(glGetAttribLocation(gl, "_glesTANGENT"), c.tangentLocation);
        // The third case does not declare this set, and its location would read as -1 there.
        if (std::string(c.sets).find("_glesMultiTexCoord2") != std::string::npos)
        {
            EXPECT_EQ(glGetAttribLocation(gl, "_glesMultiTexCoord2"), 5);
        }
        const VertexChannelBindings& channels = pass.GetState().GetProgram(kGpuProgramVertex)->GetVariant(0)->GetChannels();
        EXPECT_EQ(channels.GetSourceForSlot(c.tangentSlot), kVertexChannelTangent);
    }
}

TEST_F(GlslProgramTest, ArrayUniformElementsBindNumberedProperties)
{
    // Each element of a uniform array becomes a property of its own, named by the array and the
    // index without brackets: X[2] is set through X2.
    IntShader* shader = Build("Shader \"X\" { SubShader { " +
        GlesPass(std::string(kVertexMvp) +
            ColorFragment("uniform vec4 X[4]; uniform float _Gain;\n"
                          "void main() { gl_FragColor = (X[0] + X[1] + X[2] + X[3]) * _Gain; }")) +
        "} }");
    ASSERT_NE(shader, nullptr) << ErrorText();
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    GlslGpuProgramGLES20* program = GlslOf(pass);
    ASSERT_NE(program, nullptr);
    // Sorted by text, the capital X comes before the underscore.
    EXPECT_EQ(ValueParamNames(program->GetSubProgram().GetParameters(0)),
        (std::vector<std::string>{ "X0", "X1", "X2", "X3", "_Gain" }));
    SheetPtr sheet = MakeSheet(*shader);
    // Each element supplies a different part of the result. The sum is (0.5, 0.25, 0.5, 1), and
    // the gain of 2 makes it 255, 128, 255; a lost element would darken its channel.
    const float parts[4][4] = { { 0.5f, 0, 0, 0.25f }, { 0, 0.25f, 0, 0.25f }, { 0, 0, 0.5f, 0.25f }, { 0, 0, 0, 0.25f } };
    for (int i = 0; i < 4; ++i)
        sheet->SetVector(FastPropertyName::Intern("X" + std::to_string(i)), parts[i]);
    sheet->SetFloat(FastPropertyName::Intern("_Gain"), 2.0f);
    Draw(pass, sheet.get());
    EXPECT_PIXEL(Read(32, 24), 255, 128, 255);
}

TEST_F(GlslProgramTest, SamplersTakeTextureUnitsInDeclarationOrder)
{
    // _Second is declared before _First on purpose of the check: an assignment by alphabetical
    // order would swap their units.
    IntShader* shader = Build("Shader \"S\" { SubShader { " +
        GlesPass(std::string(kVertexMvp) +
            ColorFragment("uniform sampler2D _Second; uniform sampler2D _First; uniform samplerCube _Cube;\n"
                          "void main() { gl_FragColor = texture2D(_Second, vec2(0.5)) + texture2D(_First, vec2(0.5))\n"
                          "  + textureCube(_Cube, vec3(1.0)); }")) +
        "} }");
    ASSERT_NE(shader, nullptr) << ErrorText();
    GlslGpuProgramGLES20* program = GlslOf(*shader->GetActiveSubShader().GetPass(0));
    ASSERT_NE(program, nullptr);
    const auto& textures = program->GetSubProgram().GetParameters(0).GetTextureParams();
    ASSERT_EQ(textures.size(), 3u);
    const GLuint gl = program->GetGLProgram(0);
    for (std::size_t i = 0; i < textures.size(); ++i)
    {
        const std::string name = FastPropertyName::GetName(textures[i].name);
        GLint unit = -1;
        // Reads the unit back from the linked program, so the stored index is compared with what
        // GL will really sample from.
        glGetUniformiv(gl, glGetUniformLocation(gl, name.c_str()), &unit);
        EXPECT_EQ(unit, GLint(i)) << name;
        EXPECT_EQ(textures[i].index, GLint(i)) << name;
        // Cube maps are dimension 4 and flat textures dimension 2.
        EXPECT_EQ(textures[i].dimension, name == "_Cube" ? 4 : 2) << name;
    }
    EXPECT_EQ(FastPropertyName::GetName(textures[0].name), std::string("_Second"));
    EXPECT_EQ(FastPropertyName::GetName(textures[1].name), std::string("_First"));
}

TEST_F(GlslProgramTest, FogVariantIsLinkedOnlyWhenADrawHasFogAndDrawsFogged)
{
    IntShader* shader = Build("Shader \"F\" { SubShader { " +
        GlesPass(std::string(kVertexMvp) + ColorFragment("void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }")) +
        "} }");
    ASSERT_NE(shader, nullptr) << ErrorText();
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    GlslGpuProgramGLES20* program = GlslOf(pass);
    ASSERT_NE(program, nullptr);
    // Recording starts after the build, so the link of the plain program is not counted and the
    // first draw must add none.
    gltest::GLCallRecorder calls;
    Draw(pass, nullptr);
    EXPECT_EQ(calls.CountOf("glLinkProgram"), 0u);
    EXPECT_PIXEL(Read(32, 24), 255, 0, 0);
    EXPECT_EQ(program->GetGLProgram(kFogLinear), 0u);

    // Scene fog, linear from -1 to 1: the quad at depth 0 is half fogged.
    BuiltinShaderParamValues& builtins = Device().GetBuiltinParamValues();
    // Linear fog keeps (end - depth) / (end - start) of the colour: (1 - 0) / (1 + 1) = 0.5. Red
    // under green fog therefore comes out near 128, 128, 0.
    builtins.SetVectorParam(kShaderVecFogStart, Vector4f(-1, 0, 0, 0));
    builtins.SetVectorParam(kShaderVecFogEnd, Vector4f(1, 0, 0, 0));
    builtins.SetVectorParam(kShaderVecFogColor, Vector4f(0, 1, 0, 1));
    SetSceneFogMode(kFogLinear);
    calls.Reset();
    Draw(pass, nullptr);
    EXPECT_EQ(calls.CountOf("glLinkProgram"), 1u);
    EXPECT_NE(program->GetGLProgram(kFogLinear), 0u);
    const Pixel fogged = Read(32, 24);
    EXPECT_NEAR(fogged[0], 128, 4) << Describe(fogged);
    EXPECT_NEAR(fogged[1], 128, 4) << Describe(fogged);
    // A further draw with the same fog must reuse the program linked by the last one.
    calls.Reset();
    Draw(pass, nullptr);
    EXPECT_EQ(calls.CountOf("glLinkProgram"), 0u);
    // Fog is switched off again, which also shows that the plain program still draws unfogged once
    // the fog variant exists.
    SetSceneFogMode(0);
    Draw(pass, nullptr);
    EXPECT_PIXEL(Read(32, 24), 255, 0, 0);
}

TEST_F(GlslProgramTest, TextThatFailsToCompileDropsItsSubShader)
{
    // Compile errors are written while the shader is being built, so the capture has to start
    // before that.
    gltest::ConsoleCapture console;
    IntShader* shader = Build("Shader \"E\" { SubShader { " +
        GlesPass(std::string(kVertexMvp) + ColorFragment("void main() { gl_FragColor = undeclared; }")) +
        "}\nSubShader { Pass { Cull Off Color (0, 1, 0, 1) } } }");
    ASSERT_NE(shader, nullptr) << ErrorText();
    EXPECT_NE(console.Text().find("GLES20: failed to compile fragment shader:"), std::string::npos) << console.Text();
    EXPECT_NE(console.Text().find("-------- GLSL error: "), std::string::npos);
    EXPECT_NE(console.Text().find("undeclared"), std::string::npos);
    // The active sub-shader is now the second one, whose fixed green shows which of the two was
    // drawn.
    Draw(*shader->GetActiveSubShader().GetPass(0), nullptr);
    EXPECT_PIXEL(Read(32, 24), 0, 255, 0);

    // With nothing to give way to, the shader cannot run at all.
    IntShader* alone = Build("Shader \"E2\" { SubShader { " +
        GlesPass(std::string(kVertexMvp) + ColorFragment("void main() { gl_FragColor = undeclared; }")) + "} }");
    // Without a sub-shader that works there is no shader object at all, so callers of Build must
    // expect null.
    EXPECT_EQ(alone, nullptr);
}

TEST_F(GlslProgramTest, KeywordVariantsFollowTheGlobalAndTheMaterialSets)
{
    // Each variant draws its own plain colour, so one pixel tells which was chosen: red for no
    // keywords, green for SHADOWS_SCREEN and blue for POINT.
    auto sub = [](const char* keywords, const char* color) {
        return std::string("SubProgram \"gles \" { Keywords { ") + keywords + " } \"!!GLES\n" + kVertexMvp +
            "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(" + color + "); }\n#endif\n\" }\n";
    };
    // The fragment slot lists the same keyword sets as the vertex slot, with texts that hold
    // nothing but the header.
    auto empty = [](const char* keywords) {
        return std::string("SubProgram \"gles \" { Keywords { ") + keywords + " } \"!!GLES\" }\n";
    };
    IntShader* shader = Build(std::string("Shader \"K\" { SubShader { Pass { Cull Off\nProgram \"vp\" {\n") +
        sub("", "1.0, 0.0, 0.0, 1.0") + sub("\"SHADOWS_SCREEN\"", "0.0, 1.0, 0.0, 1.0") + sub("\"POINT\"", "0.0, 0.0, 1.0, 1.0") +
        "}\nProgram \"fp\" {\n" + empty("") + empty("\"SHADOWS_SCREEN\"") + empty("\"POINT\"") + "} } } }");
    ASSERT_NE(shader, nullptr) << ErrorText();
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    Program& program = *pass.GetState().GetProgram(kGpuProgramVertex);
    ASSERT_EQ(program.GetVariantCount(), 3);
    EXPECT_TRUE(program.UsesShadowKeywords());

    // The keyword set is global and the cases overwrite it, so it is saved here and put back at
    // the end. Only EXPECT checks stand in between, which do not leave the test early.
    const ShaderKeywordSet saved = gShaderKeywords;
    struct Case
    {
        std::vector<int> global;
        std::vector<int> material;
        Pixel expected;
    };
    // Global and material keywords count together. A keyword that no variant lists, such as the
    // soft-shadow one, does not stop POINT from being chosen. In the last case two variants match
    // one keyword each, and SHADOWS_SCREEN is listed first.
    const Case cases[] = {
        { {}, {}, { 255, 0, 0 } },
        { { kKeywordShadowsScreen }, {}, { 0, 255, 0 } },
        { { kKeywordPoint }, {}, { 0, 0, 255 } },
        { { kKeywordPoint, kKeywordShadowsSoft }, {}, { 0, 0, 255 } },
        { {}, { kKeywordShadowsScreen }, { 0, 255, 0 } },
        { { kKeywordShadowsScreen }, { kKeywordPoint }, { 0, 255, 0 } }, // tie: the first best wins
    };
    for (const Case& c : cases)
    {
        gShaderKeywords.Reset();
        for (int k : c.global)
            gShaderKeywords.Enable(k);
        ShaderKeywordSet materialSet;
        for (int k : c.material)
            materialSet.Enable(k);
        {
            // The material's keywords join the global ones only inside these braces, so the draw
            // has to happen before the scope ends.
            ScopedShaderKeywords scope(materialSet);
            Draw(pass, nullptr);
        }
        const Pixel p = Read(32, 24);
        EXPECT_TRUE(Near(p, c.expected)) << Describe(p) << " global " << c.global.size() << " material " << c.material.size();
    }
    EXPECT_EQ(gShaderKeywords.words[1], 0u);

    // The same set twice: the second selection comes from the cache.
    Draw(pass, nullptr);
    // The count is taken after one draw with the present set, because that draw may still have to
    // score the variants.
    const int scored = program.GetScoringCount();
    Draw(pass, nullptr);
    EXPECT_EQ(program.GetScoringCount(), scored);
    gShaderKeywords = saved;
}

TEST_F(GlslProgramTest, PropertyBlockOverridesTheNextDrawOnly)
{
    IntShader* shader = Build("Shader \"B\" { Properties { _Color (\"C\", Color) = (1, 0, 0, 1) }\nSubShader { " +
        GlesPass(std::string(kVertexMvp) +
            ColorFragment("uniform vec4 _Color; uniform mat4 _Tint;\n"
                          "void main() { gl_FragColor = _Tint * _Color; }")) +
        "} }");
    ASSERT_NE(shader, nullptr) << ErrorText();
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    SheetPtr sheet = MakeSheet(*shader);
    // _Tint is set nowhere yet and falls back to the identity matrix, so the plain red comes
    // through.
    Draw(pass, sheet.get());
    EXPECT_PIXEL(Read(32, 24), 255, 0, 0);

    MaterialPropertyBlock block;
    const float blue[4] = { 0, 0, 1, 1 };
    block.AddVector(FastPropertyName::Intern("_Color"), blue, 4);
    Matrix4x4f half = Matrix4x4f::identity;
    // Only the blue diagonal entry is halved: blue 1 becomes 0.5 and is stored as 128, while alpha
    // stays 1.
    half.Get(2, 2) = 0.5f;
    block.AddMatrix(FastPropertyName::Intern("_Tint"), half);
    // A property the program does not use must be passed over without disturbing the others.
    block.AddFloat(FastPropertyName::Intern("_NotInTheProgram"), 3.0f);
    Device().SetMaterialPropertyBlock(&block);
    Draw(pass, sheet.get());
    EXPECT_PIXEL(Read(32, 24), 0, 0, 128);

    // The block was used up by the draw before, so the same call without setting it again shows
    // the sheet's red.
    Draw(pass, sheet.get());
    EXPECT_PIXEL(Read(32, 24), 255, 0, 0);
}

TEST_F(GlslProgramTest, PerDrawMatricesReachTheProgram)
{
    IntShader* shader = Build("Shader \"M\" { SubShader { " +
        GlesPass("varying vec4 w;\n#ifdef VERTEX\nattribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp; uniform mat4 _Object2World;\n"
                 "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; w = _Object2World * _glesVertex; }\n"
                 "#endif\n" +
            ColorFragment("void main() { gl_FragColor = vec4(w.x > 0.0 ? 1.0 : 0.0, 0.0, 0.0, 1.0); }")) +
        "} }");
    ASSERT_NE(shader, nullptr) << ErrorText();
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    // The object is moved by 0.5 in x and the projection then halves x. The combined matrix thus
    // scales by 0.5 and shifts by 0.5 * 0.5 = 0.25; in the other order the shift would be 0.5.
    Matrix4x4f world = Matrix4x4f::identity;
    world.SetPosition(Vector3f(0.5f, 0, 0));
    Matrix4x4f projection = Matrix4x4f::identity;
    projection.Get(0, 0) = 0.5f;
    Device().SetProjectionMatrix(projection);
    Device().SetWorldMatrix(world);
    Draw(pass, nullptr, -0.5f, -0.5f, 0.5f, 0.5f);
    const GLuint gl = GlslOf(pass)->GetGLProgram(0);
    // Matrices are stored column by column, so index 0 is the x scale and index 12 the x
    // translation.
    float mvp[16], o2w[16];
    glGetUniformfv(gl, glGetUniformLocation(gl, "glstate_matrix_mvp"), mvp);
    glGetUniformfv(gl, glGetUniformLocation(gl, "_Object2World"), o2w);
    EXPECT_FLOAT_EQ(mvp[0], 0.5f);
    EXPECT_FLOAT_EQ(mvp[12], 0.25f);
    EXPECT_FLOAT_EQ(o2w[12], 0.5f);
    // The quad spans x 0 .. 1 in world space, 0 .. 0.5 on screen: red right of the centre only.
    EXPECT_PIXEL(Read(40, 24), 255, 0, 0);
    // The shader can only give red or black, so blue here is the background that the quad left
    // uncovered.
    EXPECT_PIXEL(Read(20, 24), 0, 0, 255);
}

TEST_F(GlslProgramTest, SecondApplicationOfTheSamePassSendsNoGLCall)
{
    IntShader* shader = Build("Shader \"R\" { Properties { _Color (\"C\", Color) = (1, 0, 0, 1) }\nSubShader { " +
        GlesPass(std::string(kVertexMvp) + ColorFragment("uniform vec4 _Color; void main() { gl_FragColor = _Color; }"), "",
            "Cull Off Blend SrcAlpha OneMinusSrcAlpha ZTest Always") +
        "} }");
    ASSERT_NE(shader, nullptr) << ErrorText();
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    SheetPtr sheet = MakeSheet(*shader);
    Draw(pass, sheet.get());
    // The first draw has set all the state, and recording starts only now, so any call counted
    // comes from applying the pass again.
    gltest::GLCallRecorder calls;
    pass.ApplyPass(sheet.get());
    EXPECT_EQ(calls.Count(), 0u);
    // Drawing again sends the per-draw matrix only: the colour is cached per location.
    Device().ImmBegin(0);
    // No pass is applied before these vertices: the one applied above is still current.
    Device().ImmVertex(-1, -1, 0);
    Device().ImmVertex(1, -1, 0);
    Device().ImmVertex(1, 1, 0);
    Device().ImmEnd();
    EXPECT_EQ(calls.CountOf("glUniform4fv"), 0u);
    EXPECT_EQ(calls.CountOf("glUseProgram"), 0u);
}

TEST_F(GlslProgramTest, PreparedValuesAndThePassHash)
{
    // The message about large arrays appears during the build, so the log is watched from before
    // it.
    gltest::LogMessages log;
    IntShader* shader = Build("Shader \"H\" { Properties { _Color (\"C\", Color) = (1, 0, 0, 1) }\nSubShader { " +
        GlesPass(std::string(kVertexMvp) +
            ColorFragment("uniform vec4 _Color; uniform float _Gain; uniform mat4 _Tint; uniform vec4 Big[130];\n"
                          "uniform vec4 A[70];\n"
                          "void main() { gl_FragColor = _Tint * _Color * _Gain + Big[129] + Big[5] + A[69]; }")) +
        "} }");
    ASSERT_NE(shader, nullptr) << ErrorText();
    Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    GpuProgramParameters& params = GlslOf(pass)->GetSubProgram().GetParameters(0);
    // Arrays are bound up to 99 elements: _Color, _Gain, Big0..98 and A0..69 as vectors and _Tint
    // as a matrix.
    EXPECT_TRUE(log.Contains("GLSL: array sizes larger than 99 not supported"));
    // The vectors are 1 + 1 + 99 + 70 = 171 at 16 bytes each. The matrix takes 64 bytes and a
    // 4-byte count in front, 68 together, for 2804 in all.
    EXPECT_EQ(params.GetValuesSize(), 171 * 16 + 68);

    SheetPtr sheet = MakeSheet(*shader);
    sheet->SetFloat(FastPropertyName::Intern("_Gain"), 0.5f);
    std::vector<std::uint8_t> area(std::size_t(params.GetValuesSize()));
    ASSERT_EQ(params.PrepareValues(Device().GetBuiltinParamValues(), sheet.get(), area.data(), area.size()), area.size());
    // Sorted by name ID: find _Gain's slot and the matrix's count word.
    std::size_t offset = 0;
    // These show at the end that the loop really met both values; without them a missing parameter
    // would pass unnoticed.
    bool sawGain = false, sawMatrix = false;
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
    {
        const float* f = reinterpret_cast<const float*>(area.data() + offset);
        if (p.name == FastPropertyName::Intern("_Gain"))
        {
            // A single float still fills a whole 16-byte slot, with zeros behind it.
            EXPECT_EQ(f[0], 0.5f);
            EXPECT_EQ(f[1], 0.0f);
            EXPECT_EQ(f[3], 0.0f);
            sawGain = true;
        }
        // A matrix entry is longer than the others, so the step to the next value depends on the
        // kind; a wrong step would misread everything after it.
        if (p.rowCount == 4)
        {
            std::int32_t count = 0;
            std::memcpy(&count, area.data() + offset, 4);
            EXPECT_EQ(count, 16);
            // Element 0 is the count word, so the matrix starts at f[1] with its first diagonal
            // entry.
            EXPECT_EQ(f[1], 1.0f); // identity by default
            sawMatrix = true;
            offset += 68;
        }
        else
            offset += 16;
    }
    EXPECT_TRUE(sawGain && sawMatrix);
    // Too small an area is filled as far as whole values go.
    EXPECT_LE(params.PrepareValues(Device().GetBuiltinParamValues(), sheet.get(), area.data(), 100), 100u);

    // The hash reads 8 + 8 bytes of identity and keywords and 2804 of values: past the stack buffer.
    SheetPtr same = MakeSheet(*shader);
    // A second sheet with equal values must give the same hash, so the hash may not depend on
    // which sheet object holds them.
    same->SetFloat(FastPropertyName::Intern("_Gain"), 0.5f);
    const std::uint32_t h = pass.ComputeHash(0, 0, sheet.get());
    EXPECT_EQ(pass.ComputeHash(0, 0, same.get()), h);
    EXPECT_NE(pass.ComputeHash(1u << kKeywordPoint, 0, sheet.get()), h);
    const float v[4] = { 0, 0, 1, 0 };
    // One changed array element is enough to make the hash differ, although the rest of the values
    // stay equal.
    same->SetVector(FastPropertyName::Intern("A69"), v);
    EXPECT_NE(pass.ComputeHash(0, 0, same.get()), h);
}

TEST_F(GlslProgramTest, GrabPassesAreBuiltPreparedAndCounted)
{
    IntShader* shader = Build("Shader \"G\" { SubShader { GrabPass { } GrabPass { \"_Named\" }\n"
                              "Pass { Cull Off Color (0, 1, 0, 1) } } }");
    ASSERT_NE(shader, nullptr) << ErrorText();
    SubShader& sub = shader->GetActiveSubShader();
    ASSERT_EQ(sub.GetTotalPassCount(), 3);
    EXPECT_EQ(sub.GetPassCount(), 3);
    EXPECT_EQ(sub.GetPass(0)->GetKind(), Pass::kGrab);
    // A grab pass without a texture name reports -1, the same ID that stands for no property name.
    EXPECT_EQ(sub.GetPass(0)->GetGrabTextureName(), -1);
    EXPECT_EQ(FastPropertyName::GetName(sub.GetPass(1)->GetGrabTextureName()), std::string("_Named"));
    // With no camera being rendered, preparing a grab pass still succeeds, and applying it gives
    // null since it has nothing to draw with.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(sub.GetPass(i)->Prepare(nullptr));
        EXPECT_EQ(sub.GetPass(i)->ApplyPass(nullptr), nullptr);
    }
    // The ordinary pass keeps its place behind the two grab passes, at index 2.
    Draw(*sub.GetPass(2), nullptr);
    EXPECT_PIXEL(Read(32, 24), 0, 255, 0);
}
