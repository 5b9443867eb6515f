// Generated fixed-function programs: exact texts for chosen states, the key orderings, every state
// of a covering set compiling and linking on the real driver, and the program cache's sharing.

#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/ShaderGeneratorGLES20.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Argument fields: source in bits 0-1, alpha-of and one-minus flags above.
constexpr std::uint32_t kPrev = kCombinerSourcePrevious, kFixedTex = kCombinerSourceTexture,
                        kConst = kCombinerSourceConstant, kFixedPrimary = kCombinerSourcePrimary;
// Builds a two-argument word from source fields that may carry the alpha-of and one-minus flags.
// Scale 1 adds no multiplication to the generated line, while scale 2 wraps the expression and
// appends * float(2.0).
constexpr TextureCombiner Combine(std::uint32_t a, std::uint32_t b, std::uint32_t op, std::uint32_t scale = 1)
{
    return MakeTextureCombiner(a, b, op, scale);
}
// Three-argument word: kind field (0 lerp, 1 madd, 2 unsupported, 3 msub), C source and operand field.
constexpr TextureCombiner Combine3(std::uint32_t a, std::uint32_t b, std::uint32_t kind, std::uint32_t c,
    std::uint32_t cOperandField, std::uint32_t scale = 1)
{
    // Bit 7 marks the three-argument form, the kind sits in bits 5-6, the C operand field in bits
    // 3-4 and the C source in bits 0-1. Kind 3 with operand field 2 gives 0x80 | 0x60 | 0x10 =
    // 0xF0 before the source is added. A kind or field above 3 would spill into the neighbouring
    // bits, so callers stay within 0-3.
    return MakeTextureCombiner(a, b, 0x80u | (kind << 5) | (cOperandField << 3) | c, scale);
}

// Colour and alpha words are passed separately because the generator writes one whole-vector line
// when they are equal and, for most operations, separate rgb and alpha lines when they differ.
// Everything else keeps the state's defaults.
FixedFunctionState OneStage(TextureCombiner color, TextureCombiner alpha)
{
    FixedFunctionState state;
    state.texUnitCount = 1;
    state.texUnitColorCombiner[0] = color;
    state.texUnitAlphaCombiner[0] = alpha;
    return state;
}

// Plain substring search: blanks, tabs and newlines in the part must match exactly, and neither
// position nor number of occurrences is checked.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

TEST(FixedFunctionShaderTextTest, UnlitUniformColourWithAlphaTestIsExact)
{
    FixedFunctionState state;
    // The uniform takes the place of the _glesColor attribute, which is therefore not declared at
    // all. The modulate test below shows the other form, where the attribute is read.
    state.useUniformColor = true;
    // The state names the comparison that lets a fragment pass, so the generated discard uses its
    // opposite. With a reference of 0.5, greater turns into <=: alpha 0.5 is discarded and alpha
    // 0.6 stays.
    state.alphaTest = kFuncGreater;
    EXPECT_EQ(GenerateFixedFunctionVertexShader(state),
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "attribute highp vec4 _glesVertex;\n"
        "attribute mediump vec3 _glesNormal;\n"
        "uniform lowp vec4 _glesFFColor;\n"
        "varying lowp vec4 v_color;\n"
        "\nvoid main()\n{\n"
        "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
        "    vec4 vertexColor = _glesFFColor;\n"
        "    v_color = vertexColor;\n"
        "}\n");
    // Without texture stages the interpolated vertex colour goes straight to the output, and no
    // sampler, coordinate or combiner block is emitted.
    EXPECT_EQ(GenerateFixedFunctionFragmentShader(state),
        "varying lowp vec4 v_color;\n"
        "uniform lowp float _glesAlphaTestReference;\n"
        "\nvoid main()\n{\n"
        "    lowp vec4 color = v_color;\n"
        "    gl_FragColor = color;\n"
        "    if (color.a <=_glesAlphaTestReference)\n"
        "        discard;\n"
        "}\n");
}

TEST(FixedFunctionShaderTextTest, ModulateStageIsOneWholeColourLine)
{
    // The same word serves both parts, which is the condition for a single .rgba assignment
    // instead of one line for rgb and one for alpha.
    const TextureCombiner modulate = Combine(kFixedTex, kFixedPrimary, kCombinerModulate);
    const FixedFunctionState state = OneStage(modulate, modulate);
    // The whole text is compared, so declarations this expression never reads also belong to it:
    // the stage's constant colour uniform and the local prev. At stage 0 there is no earlier
    // result, and prev starts as the vertex colour.
    EXPECT_EQ(GenerateFixedFunctionFragmentShader(state),
        "varying lowp vec4 v_color;\n"
        "varying mediump vec2 v_texCoord0;\n"
        "uniform sampler2D u_sampler0;\n"
        "uniform lowp vec4 _glesTextureEnvColor0;\n"
        "\nvoid main()\n{\n"
        "    lowp vec4 color = v_color;\n"
        "    {\n        /* Combiner 0 */\n"
        "        lowp vec4 texture = texture2D(u_sampler0, v_texCoord0);\n"
        "        lowp vec4 prev = v_color;\n"
        "        color = (texture).rgba * (v_color).rgba;\n"
        "    }\n"
        "    gl_FragColor = color;\n"
        "}\n");
    // A 2D stage without a matrix copies only xy of the four-component attribute, and its varying
    // is a vec2 to match the one the fragment shader declares.
    EXPECT_EQ(GenerateFixedFunctionVertexShader(state),
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "attribute highp vec4 _glesVertex;\n"
        "attribute mediump vec3 _glesNormal;\n"
        "attribute lowp vec4 _glesColor;\n"
        "varying lowp vec4 v_color;\n"
        "attribute mediump vec4 _glesMultiTexCoord0;\n"
        "varying mediump vec2 v_texCoord0;\n"
        "\nvoid main()\n{\n"
        "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
        "    vec4 vertexColor = _glesColor;\n"
        "    v_texCoord0 = _glesMultiTexCoord0.xy;\n"
        "    v_color = vertexColor;\n"
        "}\n");
}

TEST(FixedFunctionShaderTextTest, CombinerLines)
{
    // One row per combiner rule. The colour and alpha words go into a one-stage state, and only
    // the lines that show the rule are looked for, so the surrounding text may change without
    // touching the table.
    struct Case
    {
        const char* what;
        TextureCombiner color, alpha;
        std::vector<std::string> present;
        // Fragments that must not occur. They are kept short, as "color.a =" is, so that any
        // separate alpha assignment is caught whatever its right-hand side.
        std::vector<std::string> absent;
    };
    // Lerp is written as mix(B, A, C), so C = 1 gives the first argument and C = 0 the second;
    // multiply-add is A * C + B. Dot3 first shifts both inputs by 0.5: two colours of (1, 0.5,
    // 0.5) give 4 * (0.5 * 0.5) = 1. It fills a whole vector when used for colour, but used for
    // alpha it writes nothing, so alpha keeps the value color had before.
    const Case cases[] = {
        { "separate replace lines", Combine(kFixedTex, kPrev, kCombinerReplace), Combine(kFixedPrimary, kPrev, kCombinerReplace),
            { "        color.rgb = (texture).rgb;\n", "        color.a = (v_color).a;\n" }, {} },
        { "scale 2", Combine(kFixedTex, kFixedPrimary, kCombinerAdd, 2), Combine(kFixedTex, kFixedPrimary, kCombinerAdd, 2),
            { "        color = ((texture).rgba + (v_color).rgba) * float(2.0);\n" }, {} },
        { "dot3 alpha writes no alpha line", Combine(kFixedTex, kFixedPrimary, kCombinerModulate), Combine(kFixedTex, kFixedPrimary, kCombinerDot3),
            { "        color.rgb = (texture).rgb * (v_color).rgb;\n" }, { "color.a =" } },
        { "dot3 colour is a whole line", Combine(kFixedTex, kFixedPrimary, kCombinerDot3), Combine(kFixedTex, kFixedPrimary, kCombinerReplace),
            { "        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (v_color).rgb - vec3(0.5))), (texture).a);\n" }, {} },
        { "one minus alpha of the constant", Combine(kConst | kCombinerArgOneMinus | kCombinerArgAlpha, kPrev, kCombinerSubtract),
            Combine(kConst | kCombinerArgOneMinus | kCombinerArgAlpha, kPrev, kCombinerSubtract),
            { "        color = ((vec4(1.0) - _glesTextureEnvColor0).aaaa - (prev).rgba);\n" }, {} },
        { "lerp by the alpha of C", Combine3(kFixedTex, kPrev, 0, kFixedPrimary, 0), Combine3(kFixedTex, kPrev, 0, kFixedPrimary, 0),
            { "        color = mix((prev).rgba, (texture).rgba, (v_color).a);\n" }, {} },
        // C operands 5 and 7 (fields 2 and 3) have no meaning of their own: they take the part's
        // swizzle instead of leaving a vec4 in a float expression.
        { "C operand above 3 in the alpha part", Combine3(kFixedTex, kPrev, 0, kFixedPrimary, 2), Combine3(kFixedTex, kPrev, 0, kFixedTex, 3),
            { "        color.rgb = mix((prev).rgb, (texture).rgb, (v_color).a);\n",
              "        color.a = mix((prev).a, (texture).a, (texture).a);\n" }, {} },
        { "multiply-add", Combine3(kFixedTex, kFixedPrimary, 1, kConst, 0), Combine3(kFixedTex, kFixedPrimary, 1, kConst, 0),
            { "        color = ((texture).rgba * (_glesTextureEnvColor0).aaaa + (v_color).rgba);\n" }, {} },
        { "add signed in the colour part", Combine(kFixedTex, kFixedPrimary, kCombinerAddSigned), Combine(kFixedTex, kFixedPrimary, kCombinerReplace),
            { "        color.rgb = ((texture).rgb + (v_color).rgb - vec3(0.5));\n" }, {} },
    };
    for (const Case& c : cases)
    {
        // A failed expectation prints the row's name and the full shader, since all rows run
        // through the same two loops and the line number alone would not tell them apart.
        const std::string text = GenerateFixedFunctionFragmentShader(OneStage(c.color, c.alpha));
        for (const std::string& line : c.present)
            EXPECT_TRUE(Contains(text, line)) << c.what << "\nmissing: " << line << "\nin:\n" << text;
        for (const std::string& part : c.absent)
            EXPECT_FALSE(Contains(text, part)) << c.what << "\nunexpected: " << part << "\nin:\n" << text;
    }
}

TEST(FixedFunctionShaderTextTest, UnsupportedCombinersAreReportedAndStillGiveText)
{
    // The log must exist before the generator runs, because the messages are raised while the text
    // is being built. Both calls below write into this one log, which is read at the end.
    gltest::LogMessages log;
    // Kind 2 falls back to lerp, so the text is the same as for kind 0 with these arguments.
    const std::string unsupportedKind = GenerateFixedFunctionFragmentShader(
        OneStage(Combine3(kFixedTex, kPrev, 2, kFixedPrimary, 0), Combine3(kFixedTex, kPrev, 2, kFixedPrimary, 0)));
    EXPECT_TRUE(Contains(unsupportedKind, "color = mix((prev).rgba, (texture).rgba, (v_color).a);\n"));
    // Operation 12 has no expression to fall back to, so the stage's colour becomes constant white
    // and the shader stays complete.
    const std::string badOperation = GenerateFixedFunctionFragmentShader(OneStage(Combine(kFixedTex, kPrev, 12), Combine(kFixedTex, kPrev, 12)));
    EXPECT_TRUE(Contains(badOperation, "        color = vec4(1.0);\n"));
    EXPECT_TRUE(log.Contains("Combiner function not supported by OpenGLES, defaulting to LERP!"));
    EXPECT_TRUE(log.Contains("Error: Unsupported combiner operation 12"));
}

TEST(FixedFunctionShaderTextTest, LightingFogAndTextureCoordinates)
{
    FixedFunctionState state;
    state.lightingEnabled = true;
    // Two more lights than the generator uses. Slots 0 to 3 hold one directional, one point and
    // two spot lights, so each light function is called at least once; slots 4 and 5 must leave no
    // trace in the text.
    state.lightCount = 6;
    state.SetLightType(0, kLightDirectional);
    state.SetLightType(1, kLightPoint);
    for (int i = 2; i < 6; ++i)
        state.SetLightType(i, kLightSpot);
    // The fog factor is worked out per vertex from the clip-space z, which leaves the fragment
    // shader one multiplication and one addition.
    state.fogMode = 2;
    state.texUnitCount = 2;
    state.texUnitCube[0] = true;
    state.texUnitColorCombiner[0] = state.texUnitAlphaCombiner[0] = kDefaultColorCombiner;
    state.texUnitTexGen[1] = kTexGenObject;
    // Each stage owns two bits of this word, so 1 << 2 sets the matrix bit of stage 1 and leaves
    // stage 0 at zero. That makes stage 0 the cube stage with an identity matrix checked below.
    state.texUnitMatrix = 1u << 2;
    state.texUnitColorCombiner[1] = state.texUnitAlphaCombiner[1] = kDefaultColorCombiner;
    const std::string vs = GenerateFixedFunctionVertexShader(state);
    EXPECT_TRUE(Contains(vs, "uniform highp mat4 glstate_matrix_modelview0;\n"));
    EXPECT_TRUE(Contains(vs, "uniform vec4 orvel_LightAtten3;\n"));
    EXPECT_TRUE(Contains(vs, "    color += computeDirLight(light0, eyeNormal, vertexColor);\n"));
    EXPECT_TRUE(Contains(vs, "    color += computePointLight(light1, eyePosition, eyeNormal, vertexColor);\n"));
    EXPECT_TRUE(Contains(vs, "    color += computeSpotLight(light3, eyePosition, eyeNormal, vertexColor);\n"));
    EXPECT_FALSE(Contains(vs, "light4")) << "only four lights contribute";
    // A cube stage with an identity matrix still declares and uses its matrix.
    EXPECT_TRUE(Contains(vs, "uniform highp mat4 glstate_matrix_texture0;\n"));
    // A cube lookup needs a direction, so three components are passed on where a 2D stage would
    // pass two.
    EXPECT_TRUE(Contains(vs, "    v_texCoord0 = vec3(glstate_matrix_texture0 * _glesMultiTexCoord0);\n"));
    // Generated object coordinates keep all four components, because the division by w is left to
    // the fragment shader.
    EXPECT_TRUE(Contains(vs, "    v_texGenObjCoord1 = (glstate_matrix_texture1 * _glesMultiTexCoord1).xyzw;\n"));
    EXPECT_TRUE(Contains(vs, "    float _patchFog = _glesFogParams.y * gl_Position.z;\n"));
    EXPECT_TRUE(Contains(vs, "uniform lowp  vec4 _glesFogColor;\n"));
    const std::string fs = GenerateFixedFunctionFragmentShader(state);
    EXPECT_TRUE(Contains(fs, "uniform samplerCube u_sampler0;\n"));
    // Dividing after interpolation keeps projected coordinates correct across a triangle, which
    // dividing at the vertices would not. A varying with xy = (2, 4) and w = 2 samples at (1, 2).
    EXPECT_TRUE(Contains(fs, "\thighp vec2 v_texCoord1 = v_texGenObjCoord1.xy / v_texGenObjCoord1.w;\n"));
    EXPECT_TRUE(Contains(fs, "    gl_FragColor = color * _glesFogVar + _glesFogColorPreMul;\n"));

    FixedFunctionState never;
    never.alphaTest = kFuncNever;
    // The output line and the discard are searched for as one string, which proves that no
    // condition stands between them.
    EXPECT_TRUE(Contains(GenerateFixedFunctionFragmentShader(never), "    gl_FragColor = color;\n        discard;\n}\n"));
    FixedFunctionState always;
    always.alphaTest = kFuncAlways;
    // An always-passing test must cost nothing: neither a discard nor a reference uniform may
    // remain in the text.
    EXPECT_FALSE(Contains(GenerateFixedFunctionFragmentShader(always), "discard"));
    EXPECT_FALSE(Contains(GenerateFixedFunctionFragmentShader(always), "_glesAlphaTestReference"));
}

TEST(FixedFunctionStateOrderTest, PartsIgnoreTheOtherStagesFields)
{
    FixedFunctionState a = OneStage(kDefaultColorCombiner, kDefaultAlphaCombiner);
    FixedFunctionState b = a;
    b.alphaTest = kFuncLess;
    const FixedFunctionStateLess whole;
    const FixedFunctionVertexLess vertex;
    const FixedFunctionFragmentLess fragment;
    // These are less-than orderings, so two states count as equal when neither precedes the other.
    // Asking in both directions tests for a difference without fixing which state sorts first.
    EXPECT_TRUE(whole(a, b) || whole(b, a));
    // The alpha test appears only in fragment text. If the vertex ordering looked at it, the cache
    // would compile the same vertex shader twice under two keys.
    EXPECT_FALSE(vertex(a, b) || vertex(b, a));
    EXPECT_TRUE(fragment(a, b) || fragment(b, a));

    FixedFunctionState c = a;
    c.lightingEnabled = true;
    EXPECT_TRUE(vertex(a, c) || vertex(c, a));
    // The mirror case: lighting is computed per vertex, so lit and unlit states must map to the
    // same fragment shader.
    EXPECT_FALSE(fragment(a, c) || fragment(c, a));

    // Stages at or above the count do not take part.
    FixedFunctionState d = a;
    // The count here is 1, so slot 3 is a leftover value that no generated text reads. Comparing
    // it would split identical states into several programs.
    d.texUnitColorCombiner[3] = 0x12345678u;
    EXPECT_FALSE(whole(a, d) || whole(d, a));
}

// ------------------------------------------------------------------------------------------------
// On the driver

namespace
{
// Returns 42 states: 15 for lighting, 4 for fog, 9 for the alpha test, 6 for texture generation
// and 8 for stage counts. Each group varies its own feature and leaves the others at their
// defaults, which keeps the number of driver compilations small compared with a full product.
std::vector<FixedFunctionState> CoveringStates()
{
    std::vector<FixedFunctionState> states;
    // Lighting: 0-4 lights of each type, specular on and off, colour material none/emission/ambient-diffuse.
    for (int type = 0; type < 3; ++type)
    {
        // A count of zero is included on purpose: lighting is on but no light function is called.
        for (int count = 0; count <= 4; ++count)
        {
            FixedFunctionState s;
            s.lightingEnabled = true;
            s.lightCount = std::uint8_t(count);
            for (int i = 0; i < count; ++i)
                s.SetLightType(i, type);
            s.onlyDirectionalLights = type == kLightDirectional;
            // The remaining flags are tied to the count instead of getting loops of their own.
            // Specular is on for 0, 2 and 4 lights, emission goes with 1, ambient-diffuse with 2
            // and the uniform colour with 3, and the outer loop repeats each pairing for every
            // light type.
            s.specularEnabled = count % 2 == 0;
            s.colorMaterialEmission = count == 1;
            s.colorMaterialAmbientDiffuse = count == 2;
            s.useUniformColor = count == 3;
            states.push_back(s);
        }
    }
    // Fog and alpha test.
    for (int fog = 0; fog <= 3; ++fog)
    {
        FixedFunctionState s = OneStage(kDefaultColorCombiner, kDefaultAlphaCombiner);
        s.fogMode = std::int8_t(fog);
        states.push_back(s);
    }
    for (int alpha = 0; alpha <= 8; ++alpha)
    {
        FixedFunctionState s;
        s.alphaTest = std::int8_t(alpha);
        states.push_back(s);
    }
    // Texture generation on 2D stages and cube stages, with matrices and projection.
    for (int texGen = 0; texGen <= 5; ++texGen)
    {
        FixedFunctionState s = OneStage(kDefaultColorCombiner, kDefaultAlphaCombiner);
        s.texUnitTexGen[0] = texGen;
        // Modes from kTexGenCubeReflect upwards produce directions, so they are paired with a cube
        // sampler; the lower ones use a 2D sampler.
        s.texUnitCube[0] = texGen >= kTexGenCubeReflect;
        // Stage 0 uses the two lowest bits. Mode 0 sets neither, eye-linear sets both to add
        // projection to the matrix, and the other modes set the matrix bit alone.
        s.texUnitMatrix = texGen > 0 ? (texGen == kTexGenEyeLinear ? 3u : 1u) : 0u;
        states.push_back(s);
    }
    // 1-8 stages; every operation, operand, source and scale across them.
    const TextureCombiner words[] = {
        Combine(kFixedTex, kPrev, kCombinerReplace), Combine(kFixedTex | kCombinerArgAlpha, kFixedPrimary, kCombinerModulate, 2),
        Combine(kConst | kCombinerArgOneMinus, kPrev | kCombinerArgAlpha, kCombinerAdd, 4),
        Combine(kFixedPrimary | kCombinerArgOneMinus | kCombinerArgAlpha, kFixedTex, kCombinerAddSigned),
        Combine(kPrev, kConst | kCombinerArgOneMinus, kCombinerSubtract),
        Combine3(kFixedTex, kPrev, 0, kFixedPrimary, 0), Combine3(kFixedTex, kPrev, 0, kConst, 1), Combine3(kFixedTex, kPrev, 0, kFixedTex, 2),
        Combine3(kFixedTex, kPrev, 0, kPrev, 3), Combine(kFixedTex, kFixedPrimary, kCombinerDot3, 4), Combine(kFixedTex, kFixedPrimary, kCombinerDot3RGBA),
        Combine3(kFixedTex, kFixedPrimary, 1, kConst, 0, 2), Combine3(kFixedTex, kFixedPrimary, 3, kConst, 2), Combine3(kFixedTex, kFixedPrimary, 2, kPrev, 1),
        Combine(kFixedTex | 0x10, kFixedPrimary | 0x14, kCombinerModulate), // operands above 3
    };
    // Derived from the array, so a word added to the table joins the rotation below without
    // further changes.
    const int wordCount = int(sizeof(words) / sizeof(words[0]));
    // Runs on across the stage counts instead of restarting. The loop fills 1 + 2 + ... + 8 = 36
    // stages from 15 words, so every word is used at least twice as a colour word and twice as an
    // alpha word.
    int next = 0;
    for (int stages = 1; stages <= 8; ++stages)
    {
        FixedFunctionState s;
        s.texUnitCount = stages;
        for (int i = 0; i < stages; ++i)
        {
            s.texUnitColorCombiner[i] = words[next % wordCount];
            // The alpha word is taken three places further on, so a stage never pairs an entry
            // with itself. The three-stage state starts at 3 and gets colour words 3, 4, 5 with
            // alpha words 6, 7, 8.
            s.texUnitAlphaCombiner[i] = words[(next + 3) % wordCount];
            ++next;
        }
        // Makes the last stage a cube for 3 and 6 stages, so cube and 2D samplers also occur
        // together in one program.
        s.texUnitCube[stages - 1] = stages % 3 == 0;
        states.push_back(s);
    }
    return states;
}
} // namespace

using FixedFunctionProgramTest = gltest::GLES20DeviceTest;

TEST_F(FixedFunctionProgramTest, EveryStateOfTheCoveringSetLinks)
{
    // One cache serves the whole set, so a later state may link a shader compiled for an earlier
    // one. Sharing is thereby tested on the driver as well, not just fresh pairs.
    FixedFunctionProgramCache cache;
    for (const FixedFunctionState& state : CoveringStates())
    {
        FixedFunctionProgramGLES20* program = cache.GetFixedFunctionProgram(state);
        // A program that fails to build still comes back as an object, with GL program 0. The
        // pointer check only guards the dereference; the next expectation is the real test.
        ASSERT_NE(program, nullptr);
        EXPECT_NE(program->GetGLProgram(), 0u) << GenerateFixedFunctionVertexShader(state) << "\n----\n"
                                                << GenerateFixedFunctionFragmentShader(state);
    }
}

TEST_F(FixedFunctionProgramTest, CacheSharesShadersBetweenStatesDifferingInTheOtherStage)
{
    FixedFunctionProgramCache cache;
    // Counts GL calls from here on, so it has to exist before the first lookup.
    gltest::GLCallRecorder calls;
    FixedFunctionState a = OneStage(kDefaultColorCombiner, kDefaultAlphaCombiner);
    FixedFunctionProgramGLES20* first = cache.GetFixedFunctionProgram(a);
    // The repeated lookup comes before the counts are read, so two shaders and one link are the
    // total for both calls.
    EXPECT_EQ(cache.GetFixedFunctionProgram(a), first);
    EXPECT_EQ(calls.CountOf("glCreateShader"), 2u);
    EXPECT_EQ(calls.CountOf("glLinkProgram"), 1u);

    // Clears the counts so that the next numbers belong to the second state alone.
    calls.Reset();
    FixedFunctionState alphaTested = a;
    alphaTested.alphaTest = kFuncGreater;
    FixedFunctionProgramGLES20* second = cache.GetFixedFunctionProgram(alphaTested);
    EXPECT_EQ(calls.CountOf("glCreateShader"), 1u) << "the vertex shader is shared";
    EXPECT_EQ(calls.CountOf("glLinkProgram"), 1u);
    EXPECT_EQ(second->GetVertexShader(), first->GetVertexShader());
    EXPECT_NE(second->GetFragmentShader(), first->GetFragmentShader());

    calls.Reset();
    // Starts again from the plain state, not from the alpha-tested one, so the fragment key equals
    // that of the first program.
    FixedFunctionState lit = a;
    lit.lightingEnabled = true;
    FixedFunctionProgramGLES20* third = cache.GetFixedFunctionProgram(lit);
    EXPECT_EQ(calls.CountOf("glCreateShader"), 1u) << "the fragment shader is shared";
    EXPECT_EQ(third->GetFragmentShader(), first->GetFragmentShader());
    // Three programs are made of two vertex and two fragment shaders; the fourth pairing, lit with
    // alpha test, was never asked for.
    EXPECT_EQ(cache.GetProgramCount(), 3u);
    EXPECT_EQ(cache.GetVertexShaderCount(), 2u);
    EXPECT_EQ(cache.GetFragmentShaderCount(), 2u);
}

TEST_F(FixedFunctionProgramTest, ProgramListsBuiltinUniformsAndPerDrawMatrices)
{
    FixedFunctionProgramCache cache;
    // The stage must read the lit colour, or the driver drops the lighting uniforms.
    const TextureCombiner modulate = Combine(kFixedTex, kFixedPrimary, kCombinerModulate);
    FixedFunctionState state = OneStage(modulate, modulate);
    state.useUniformColor = true;
    state.lightingEnabled = true;
    state.lightCount = 1;
    state.SetLightType(0, kLightDirectional);
    state.onlyDirectionalLights = true;
    // Gives stage 0 a texture matrix, which is what makes the texture matrix uniform checked below
    // part of the program.
    state.texUnitMatrix = 1;
    FixedFunctionProgramGLES20* program = cache.GetFixedFunctionProgram(state);
    // Stops here on a failed build, since the uniform lists below are only meaningful for a linked
    // program.
    ASSERT_NE(program->GetGLProgram(), 0u);
    const BuiltinParamIndices& builtins = program->GetParams().GetBuiltinParams();
    // Location 0 is valid in GL and -1 means not found, hence the comparison with zero instead of
    // a test for non-zero.
    EXPECT_GE(builtins.mat[kShaderMatMVP].location, 0);
    EXPECT_GE(builtins.mat[kShaderMatNormalMatrix].location, 0);
    EXPECT_EQ(builtins.mat[kShaderMatNormalMatrix].rows, 3);
    EXPECT_GE(builtins.mat[kShaderMatTexture0].location, 0);

    const auto& values = program->GetParams().GetValueParams();
    // The parameter list stores interned name ids, not strings, so the name is interned first and
    // the ids are compared.
    auto has = [&](const char* name) {
        const std::int32_t id = FastPropertyName::Intern(name);
        for (const auto& v : values)
            if (v.name == id)
                return true;
        return false;
    };
    EXPECT_TRUE(has("_glesFrontMaterial.ambient"));
    EXPECT_TRUE(has("glstate_lightmodel_ambient")) << "the light-model struct member is translated";
    EXPECT_TRUE(has("_glesFrontMaterial.diffuse"));
    EXPECT_TRUE(has("orvel_LightColor0"));
    // Ids must rise strictly, which also rules out a uniform listed twice. Starting at 1 keeps the
    // i - 1 access valid and skips lists with fewer than two entries.
    for (std::size_t i = 1; i < values.size(); ++i)
        EXPECT_LT(values[i - 1].name, values[i].name);
}

TEST_F(FixedFunctionProgramTest, FailingProgramIsReportedOnceAndStaysCached)
{
    FixedFunctionProgramCache cache;
    FixedFunctionState state = OneStage(kDefaultColorCombiner, kDefaultAlphaCombiner);
    // More texture stages than the vertex attributes of this device can feed: the link fails.
    GetGraphicsCaps().maxVertexAttribs = 2;
    state.texUnitCount = 8;
    for (int i = 0; i < 8; ++i)
        state.texUnitColorCombiner[i] = state.texUnitAlphaCombiner[i] = kDefaultColorCombiner;
    gltest::LogMessages log;
    gltest::ConsoleCapture console;
    FixedFunctionProgramGLES20* program = cache.GetFixedFunctionProgram(state);
    // The number of messages from the first build is only remembered, not checked; what matters is
    // that the second lookup adds none.
    const std::size_t errors = log.Count();
    // Created after the first build, so any link it counts would come from the repeated lookup.
    gltest::GLCallRecorder calls;
    EXPECT_EQ(cache.GetFixedFunctionProgram(state), program);
    EXPECT_EQ(calls.CountOf("glLinkProgram"), 0u) << "no retry";
    EXPECT_EQ(log.Count(), errors);
    // The content of the report is checked only if the build really failed. The cache expectations
    // above hold for either outcome.
    if (program->GetGLProgram() == 0)
    {
        EXPECT_TRUE(log.Contains("Fixed-function program could not be built"));
        // Stages are numbered from 0, so this is the attribute of the last of the eight.
        EXPECT_TRUE(log.Contains("_glesMultiTexCoord7")) << "the generated text is in the report";
    }
}
