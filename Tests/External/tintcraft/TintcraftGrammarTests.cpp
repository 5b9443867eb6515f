#include "Tests/External/tintcraft/TintcraftTestUtilities.h"

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <gtest/gtest.h>

namespace
{
typedef std::vector<std::string> Messages;

const Tintcraft::ParserPass& PassAt(const ParserShader& shader, size_t subShader, size_t pass)
{
    const Tintcraft::ParserBasePass& base = *shader.subShaders.at(subShader)->passes.at(pass);
    EXPECT_EQ(base.kind, Tintcraft::kParserPassNormal);
    return static_cast<const Tintcraft::ParserPass&>(base);
}

// A shader with one sub-shader around the given pass body.
std::string OnePass(const std::string& passBody)
{
    return "Shader \"T\" { SubShader { Pass { " + passBody + " } } }";
}

std::string TagText(const ParserTagMap& tags, const char* key)
{
    const std::int32_t* value = tags.Find(GetShaderTagID(key));
    return value ? GetShaderTagName(*value) : std::string("<none>");
}
} // namespace

// Sources the grammar accepts or rejects, with every message the parse reports.
TEST(TintcraftGrammar, AcceptsAndRejectsWithMessagesAndLines)
{
    struct Case
    {
        const char* source;
        bool builds;
        Messages messages;
    };
    const Case cases[] = {
        { "Shader \"A\" { SubShader { Pass { } } }", true, {} },
        { "Shader \"A\" { }", true, {} },
        { "Shader \"A\" { Properties { } Fallback Off CustomEditor \"E\" }", true, {} },
        { "", false, { "1: Parse error: syntax error" } },
        { "Shader \"A\" { }\n x", false, { "2: Parse error: syntax error" } },
        { "Shader \"A\" {\n SubShader {\n }\n}", false, { "3: Parse error: syntax error" } },
        { "Shader \"A\" { SubShader { Pass { }\n ZWrite Off\n } }", false, { "3: Parse error: syntax error" } },
        { "Shader \"A\" { SubShader { Pass { SetTexture [_A] ZWrite Off } } }", false,
            { "1: Parse error: syntax error" } },
        { "Shader \"A\" { Properties { } Properties { } }", false, { "1: Parse error: syntax error" } },
        { "Shader \"A\" { ZWrite Off SubShader { Pass { } } }", false, { "1: Parse error: syntax error" } },
        { "Shader \"A\" { SubShader { Pass { } } \xC3 }", false, { "1: Parse error: syntax error" } },
        { "Shader \"A\" {\n /* open", false,
            { "2: Parse error: Block comment not closed (EOF in comment)", "2: Parse error: syntax error" } },
        { "Shader \"A\" {\n#warning careful\n#error stop\n}", true, { "2: careful (warning)", "3: stop" } },
        { "Shader \"A\" { }\n#error", true, { "2: Parse error: #error not terminated" } },
        { "Shader \"A\" { SubShader { Pass {\n Program \"vp\" { }\n Program \"vp\" { } } } }", true,
            { "3: Shader program of type 'vp' already exists" } },
        { "Shader \"A\" { SubShader { Pass {\n Program \"xp\" { } } } }", true,
            { "2: Shader program had errors" } },
        { "Shader \"A\" { SubShader { Pass { Program \"VP\" { } } } }", true, { "1: Shader program had errors" } },
        { "Shader \"A\" { SubShader {\n Pass { BindChannels { Bind \"Color\", Vertex } } } }", true,
            { "0: Invalid channel binding (2 to 1)" } },
        { "Shader \"A\" { SubShader { Pass { Stencil {\n ReadMask 256 } } } }", false,
            { "2: Parse error: number out of range" } },
        { "Shader \"A\" { SubShader { Pass { Stencil { WriteMask -1 } } } }", false,
            { "1: Parse error: number out of range" } },
        { "Shader \"A\" { SubShader { Pass { Stencil { Ref 300 } } } }", false,
            { "1: Parse error: number out of range" } },
        { "Shader \"A\" { SubShader { LOD 99999999999 Pass { } } }", false,
            { "1: Parse error: number out of range" } },
        { "Shader \"A\" { SubShader { LOD -99999999999 Pass { } } }", false,
            { "1: Parse error: number out of range" } },
        { "Shader \"A\" { SubShader { LOD 2147483520 Pass { } } }", true, {} },
        { "Shader \"A\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { Vector 0 [_A] 5 } } } } }",
            false, { "1: Parse error: number out of range" } },
        { "Shader \"A\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { SetTexture -1 [_A] 2D } } } } }",
            false, { "1: Parse error: number out of range" } },
        // Skipped sub-programs are not checked.
        { "Shader \"A\" { SubShader { Pass { Program \"vp\" { SubProgram \"d3d9 \" { Vector 0 [_A] 5 } } } } }",
            true, {} },
        { "Shader \"A\" { SubShader { Pass { Program \"vp\" { SubProgram { SetTexture 0 [_A] 2D Bind \"vertex\" Vertex } } } } }",
            false, { "1: Parse error: syntax error" } },
        { "Shader \"A\" { Properties { _A (\"a\", 2D) = \"white\" _B (\"b\", Color) = (1,1,1,1) } }", false,
            { "1: Parse error: syntax error" } },
        { "Shader \"A\" { Properties { _A (\"a\", 2D) = \"white\" { } _B (\"b\", Color) = (1,1,1,1) } }", true, {} },
        { "Shader \"A\" { Properties { _A (\"a\", 2D) = \"white\" _B (\"b\", Float) = 1 } }", true, {} },
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        ParserShaderPtr shader = Parse(c.source, errors);
        EXPECT_EQ(shader != nullptr, c.builds) << c.source;
        EXPECT_EQ(DescribeErrors(errors), c.messages) << c.source;
        EXPECT_EQ(GetLastParseStats().unreleasedStrings, 0) << c.source;
    }
}

TEST(TintcraftGrammar, HugeNumbersAreRangeErrors)
{
    // Hundreds of digits overflow the float; the conversion to an integer must not happen.
    const std::string huge = "1" + std::string(400, '0');
    for (const std::string& command : { "Stencil { ReadMask " + huge + " }", "LOD " + huge,
             "Program \"vp\" { SubProgram { SetBuffer " + huge + " [_B] } }" })
    {
        ShaderErrors errors;
        EXPECT_FALSE(Parse(OnePass(command), errors)) << command.substr(0, 30);
        EXPECT_EQ(DescribeErrors(errors), (Messages{ "1: Parse error: number out of range" }));
    }
    // As a plain float (a property default) the same number is kept as it reads.
    ShaderErrors errors;
    ParserShaderPtr s = Parse("Shader \"A\" { Properties { _F (\"F\", Float) = " + huge + " } }", errors);
    ASSERT_TRUE(s);
    EXPECT_GT(s->properties.at(0).values[0], 3.0e38f);
}

TEST(TintcraftGrammar, ShaderLevelConstructs)
{
    ShaderErrors errors;
    ParserShaderPtr s = Parse(
        "\xEF\xBB\xBFShader \"Group/Name\" {\n"
        "  Properties {\n"
        "    [HideInInspector] [Other] _Color (\"Main\", Color) = (1, 0.5, 0, 1)\n"
        "    [hideininspector] _V (\"Vec\", Float) = (1, 2, 3)\n"
        "    _F (\"F\", Float) = 2.5\n"
        "    _R (\"R\", Range(0, 4)) = 1\n"
        "    _T (\"T\", Cube) = \"grey\" { TexGen CubeReflect Matrix [_M] LightmapMode 2D }\n"
        "  }\n"
        "  Fallback \"Old\", 1\n"
        "  Fallback \"Diffuse\"\n"
        "  Dependency \"Base\" = \"Other/Base\"\n"
        "  CustomEditor \"Ed\"\n"
        "}", errors);
    ASSERT_TRUE(s) << DescribeErrors(errors).size();
    EXPECT_EQ(s->name, "Group/Name");
    EXPECT_EQ(GetCurrentShaderName(), "Group/Name");
    ASSERT_EQ(s->properties.size(), 5u);
    EXPECT_EQ(s->properties[0].kind, kParserPropColor);
    EXPECT_EQ(s->properties[0].flags, kParserPropHideInInspector);
    EXPECT_EQ(s->properties[0].values[1], 0.5f);
    EXPECT_EQ(s->properties[1].kind, kParserPropVector);
    EXPECT_EQ(s->properties[1].flags, kParserPropHideInInspector);
    EXPECT_EQ(s->properties[1].values[2], 3.0f);
    EXPECT_EQ(s->properties[1].values[3], 1.0f);
    EXPECT_EQ(s->properties[2].kind, kParserPropFloat);
    EXPECT_EQ(s->properties[2].values[0], 2.5f);
    EXPECT_EQ(s->properties[2].dimension, 5);
    EXPECT_EQ(s->properties[3].kind, kParserPropRange);
    EXPECT_EQ(s->properties[3].values[0], 1.0f);
    EXPECT_EQ(s->properties[3].values[2], 4.0f);
    const ParserProperty& t = s->properties[4];
    EXPECT_EQ(t.kind, kParserPropTexture);
    EXPECT_EQ(t.dimension, 4);
    EXPECT_EQ(t.defaultTexture, "grey");
    EXPECT_EQ(t.texGen, kTexGenCubeReflect);
    EXPECT_EQ(t.matrixName, "_M");
    EXPECT_EQ(s->fallbackName, "Diffuse");
    EXPECT_FALSE(s->fallbackOff);
    ASSERT_EQ(s->dependencies.size(), 1u);
    EXPECT_EQ(s->dependencies[0].second, "Other/Base");
    EXPECT_EQ(s->customEditorName, "Ed");
}

TEST(TintcraftGrammar, StateFlowsIntoNestedBlocksAndNeverOutOfAPass)
{
    ShaderErrors errors;
    ParserShaderPtr s = Parse(
        "Shader \"T\" {\n"
        " Category { ZWrite Off Blend SrcAlpha OneMinusSrcAlpha\n"
        "  SubShader { Tags { \"Queue\" = \"Transparent\" LightMode = A } LOD 200\n"
        "   Pass { Name \"first\" Cull Front Tags { \"LightMode\" = \"B\" \"Other\" = \"C\" } Blend Off }\n"
        "   ZTest Always LOD 300\n"
        "   Pass { Tags { Q = first Q = second } }\n"
        "  }\n"
        " }\n"
        " SubShader { Pass { } }\n"
        "}", errors);
    ASSERT_TRUE(s) << DescribeErrors(errors).at(0);
    EXPECT_TRUE(errors.IsEmpty());
    ASSERT_EQ(s->subShaders.size(), 2u);
    const ParserSubShader& first = *s->subShaders[0];
    EXPECT_EQ(first.lod, 300);
    EXPECT_EQ(TagText(first.tags, "QUEUE"), "Transparent");

    const ParserShaderState& p0 = PassAt(*s, 0, 0).state;
    EXPECT_EQ(p0.name, "FIRST");
    EXPECT_FALSE(p0.zWrite);
    EXPECT_EQ(p0.cull, kCullFront);
    EXPECT_EQ(p0.zTest, kFuncLEqual);
    EXPECT_EQ(p0.lod, 200);
    EXPECT_EQ((std::vector<int>{ p0.srcBlend, p0.dstBlend, p0.srcBlendAlpha, p0.dstBlendAlpha }),
        (std::vector<int>{ 1, 0, 1, 0 }));
    EXPECT_EQ(TagText(p0.tags, "LightMode"), "A"); // inherited keys keep their value
    EXPECT_EQ(TagText(p0.tags, "Other"), "C");

    const ParserShaderState& p1 = PassAt(*s, 0, 1).state;
    EXPECT_EQ(p1.name, "");
    EXPECT_EQ(p1.cull, kCullBack);
    EXPECT_EQ(p1.zTest, kFuncAlways);
    EXPECT_FALSE(p1.zWrite);
    EXPECT_EQ((std::vector<int>{ p1.srcBlend, p1.dstBlend, p1.srcBlendAlpha, p1.dstBlendAlpha }),
        (std::vector<int>{ 5, 10, 5, 10 }));
    EXPECT_EQ(TagText(p1.tags, "Q"), "second");
    EXPECT_EQ(TagText(p1.tags, "Other"), "<none>");

    // Nothing of the category leaks into the next sub-shader.
    const ParserShaderState& p2 = PassAt(*s, 1, 0).state;
    EXPECT_TRUE(p2.zWrite);
    EXPECT_EQ(p2.srcBlend, kBlendOne);
    EXPECT_TRUE(p2.tags.empty());
    EXPECT_EQ(s->subShaders[1]->lod, 0);
}

TEST(TintcraftGrammar, RenderStateCommands)
{
    ShaderErrors errors;
    ParserShaderPtr s = Parse(OnePass(
        "Lighting On SeparateSpecular On AlphaToMask True ZWrite Off ZTest Off Cull Off "
        "AlphaTest Greater [_Cutoff] ColorMask RGB ColorMaterial AmbientAndDiffuse Offset -1, -2 "
        "Blend One One, Zero SrcAlpha BlendOp RevSub, Max Color (1, 0, 0) "
        "Material { Diffuse [_Color] Ambient (0.5, 0.5, 0.5, 1) Shininess 0.7 Specular (1,1,1,1) Emission (0,0,0) } "
        "Fog { Mode Linear Range 1, [_End] Density 0.5 Color (1, 1, 1, 1) } "
        "Stencil { Ref [_Ref] ReadMask 7 WriteMask 254.9 Comp Equal CompBack Less Pass Replace "
        "  ZFailFront IncrWrap FailBack Invert }"), errors);
    ASSERT_TRUE(s);
    const ParserShaderState& st = PassAt(*s, 0, 0).state;
    EXPECT_TRUE(st.lighting);
    EXPECT_TRUE(st.separateSpecular);
    EXPECT_TRUE(st.alphaToMask);
    EXPECT_FALSE(st.zWrite);
    EXPECT_EQ(st.zTest, kFuncDisabled);
    EXPECT_EQ(st.cull, kCullOff);
    EXPECT_EQ(st.alphaTest, kFuncGreater);
    EXPECT_EQ(st.alphaTestValue.property, FastPropertyName::Intern("_Cutoff"));
    EXPECT_EQ(st.colorMask, 14);
    EXPECT_EQ(st.colorMaterial, 2);
    EXPECT_EQ(st.offsetFactor, -1.0f);
    EXPECT_EQ(st.offsetUnits, -2.0f);
    EXPECT_EQ((std::vector<int>{ st.srcBlend, st.dstBlend, st.srcBlendAlpha, st.dstBlendAlpha }),
        (std::vector<int>{ 1, 1, 0, 5 }));
    EXPECT_EQ(st.blendOp, kBlendOpRevSub);
    EXPECT_EQ(st.blendOpAlpha, kBlendOpMax);
    EXPECT_EQ(st.color, ParserVectorValue(1, 0, 0, 1));
    EXPECT_EQ(st.diffuse.property, FastPropertyName::Intern("_Color"));
    EXPECT_EQ(st.ambient, ParserVectorValue(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(st.shininess.val, 0.7f);
    EXPECT_EQ(st.emission, ParserVectorValue(0, 0, 0, 1));
    EXPECT_EQ(st.fogMode, 1);
    EXPECT_EQ(st.fogStart, ParserFloatValue(1, -1));
    EXPECT_EQ(st.fogEnd.property, FastPropertyName::Intern("_End"));
    EXPECT_EQ(st.fogDensity, ParserFloatValue(0.5f, -1));
    EXPECT_EQ(st.fogColor, ParserVectorValue(1, 1, 1, 1));
    EXPECT_EQ(st.stencilRef.property, FastPropertyName::Intern("_Ref"));
    EXPECT_EQ(st.stencilReadMask, 7);
    EXPECT_EQ(st.stencilWriteMask, 254);
    EXPECT_EQ(st.stencilComp, kFuncEqual);
    EXPECT_EQ(st.stencilCompBack, kFuncLess);
    EXPECT_EQ(st.stencilPass, kStencilOpReplace);
    EXPECT_EQ(st.stencilZFailFront, kStencilOpIncrWrap);
    EXPECT_EQ(st.stencilFailBack, kStencilOpInvert);
    EXPECT_EQ(st.stencilCompFront, kFuncAlways);

    // The bottom state reads the global fog properties.
    ParserShaderPtr plain = Parse(OnePass(""), errors);
    ASSERT_TRUE(plain);
    const ParserShaderState& d = PassAt(*plain, 0, 0).state;
    EXPECT_EQ(d.fogMode, -1);
    EXPECT_EQ(d.fogStart.property, FastPropertyName::Intern("orvel_FogStart"));
    EXPECT_TRUE(FastPropertyName::IsBuiltinID(d.fogStart.property));
    EXPECT_EQ(d.fogColor.property, FastPropertyName::Intern("orvel_FogColor"));
}

TEST(TintcraftGrammar, CombinerEncodings)
{
    struct Case
    {
        const char* combine;
        unsigned color, alpha;
    };
    const Case cases[] = {
        { "texture * primary Double, texture", 0x02010103, 0x01050004 },
        { "previous * texture + primary", 0x0100A103, 0x0100A103 },
        { "texture", 0x01010000, 0x01010000 },
        { "constant Quad", 0x04020000, 0x04020000 },
        { "texture + primary", 0x01010203, 0x01010203 },
        { "texture + - primary", 0x01010303, 0x01010303 },
        { "texture - One - primary alpha", 0x0101040F, 0x0101040F },
        { "texture Dot3 primary", 0x01010603, 0x01010603 },
        { "texture Dot3rgba primary", 0x01010703, 0x01010703 },
        { "texture Lerp (constant) previous", 0x01018200, 0x01018200 },
        { "texture * previous alpha + - primary", 0x0101C403, 0x0101C403 },
        { "texture * One - constant - primary", 0x0101EA03, 0x0101EA03 },
        { "previous, One - texture alpha Double", 0x01000000, 0x020D0004 },
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        ParserShaderPtr s = Parse(OnePass(std::string("SetTexture [_MainTex] { Combine ") + c.combine + " }"), errors);
        ASSERT_TRUE(s) << c.combine;
        const ParserTextureStage& stage = PassAt(*s, 0, 0).textureStages.at(0);
        EXPECT_EQ(stage.colorCombiner, c.color) << c.combine;
        EXPECT_EQ(stage.alphaCombiner, c.alpha) << c.combine;
    }
}

TEST(TintcraftGrammar, TextureStages)
{
    ShaderErrors errors;
    ParserShaderPtr s = Parse(OnePass(
        "SetTexture [_A] "
        "SetTexture [_B] { ConstantColor [_Tint] Matrix [_BM] combine previous * constant } "
        "SetTexture [_C] { constantColor (1, 0, 1) }"), errors);
    ASSERT_TRUE(s);
    const std::vector<ParserTextureStage>& stages = PassAt(*s, 0, 0).textureStages;
    ASSERT_EQ(stages.size(), 3u);
    EXPECT_EQ(stages[0].texture, FastPropertyName::Intern("_A"));
    EXPECT_EQ(stages[0].colorCombiner, kDefaultColorCombiner);
    EXPECT_EQ(stages[0].alphaCombiner, kDefaultAlphaCombiner);
    EXPECT_EQ(stages[0].matrix, -1);
    EXPECT_FALSE(stages[0].hasConstantColor);
    EXPECT_EQ(stages[1].matrix, FastPropertyName::Intern("_BM"));
    EXPECT_EQ(stages[1].constantColor.property, FastPropertyName::Intern("_Tint"));
    EXPECT_TRUE(stages[1].hasConstantColor);
    EXPECT_EQ(stages[1].colorCombiner, 0x01000102u);
    EXPECT_EQ(stages[2].constantColor, ParserVectorValue(1, 0, 1, 1));
}

TEST(TintcraftGrammar, ChannelBindingsMergeIntoTheInheritedOnes)
{
    ShaderErrors errors;
    ParserShaderPtr s = Parse(
        "Shader \"T\" { SubShader { BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord0 }\n"
        " Pass { BindChannels { Bind \"Normal\", Normal Bind \"texcoord1\", TexCoord0 Bind \"Tangent\", Attr3"
        " Bind \"Color\", Normal } } } }", errors);
    ASSERT_TRUE(s);
    EXPECT_EQ(DescribeErrors(errors), (Messages{ "0: Invalid channel binding (2 to 3)" }));
    const ParserChannelBindings& b = PassAt(*s, 0, 0).state.channelBindings;
    EXPECT_EQ(b.slots[kVertexInputVertex], kVertexChannelVertex);
    EXPECT_EQ(b.slots[kVertexInputNormal], kVertexChannelNormal);
    EXPECT_EQ(b.slots[kVertexInputTexCoord0], kVertexChannelTexCoord1); // the pass's binding wins
    EXPECT_EQ(b.slots[kVertexInputAttr0 + 3], kVertexChannelTangent);
    EXPECT_EQ(b.slots[kVertexInputColor], -1);
    EXPECT_EQ(b.targetMask, (1u << 1) | (1u << 3) | (1u << 5) | (1u << 16));
    EXPECT_EQ(b.sourceMask, (1u << 0) | (1u << 1) | (1u << 3) | (1u << 4) | (1u << 5));
}

TEST(TintcraftGrammar, ProgramsAndSubPrograms)
{
    const std::string source =
        "Shader \"T\" { SubShader {\n"
        " Program \"fp\" { SubProgram { \"outside a pass\" } }\n"
        " Pass {\n"
        "  Program \"vp\" {\n"
        "   SubProgram \"opengl \" { \"desktop\" Keywords { \"NOT_REGISTERED_BY_A_SKIPPED_PROGRAM\" } }\n"
        "   SubProgram \"gles \" {\n"
        "     Keywords { \"POINT\" \"SHADOWS_NATIVE\" }\n"
        "     Keywords { \"SPOT\" \"LIGHTMAP_ON\" \"SPOT\" }\n"
        "     Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 Bind \"nothing\" Normal\n"
        "     Float 3 [_F] Vector 4 [_V] Vector 5 [_V3] 3 Matrix 0 [_M] Matrix 8 [_M3] 3\n"
        "     SetBuffer 2 [_Buf]\n"
        "     SetTexture 0 [_A] 2D 1 SetTexture 2 [_B] Cube SetTexture [_C] 3D\n"
        "     ConstBuffer \"CB\" 64 Vector 16 [_InCB] Matrix 32 [_MInCB] BindCB \"CB\" 1\n"
        "     \"first text\" \"!!GLES\n#version 100\"\n"
        "   }\n"
        "   SubProgram { }\n"
        "  }\n"
        "  Program \"fp\" { SubProgram \"gles glesdesktop \" { \"frag\" } }\n"
        " }\n"
        "} }";
    ShaderErrors errors;
    ParserShaderPtr s = Parse(source, errors, 8);
    ASSERT_TRUE(s);
    EXPECT_TRUE(errors.IsEmpty()) << DescribeErrors(errors).size();
    const Tintcraft::ParserPass& pass = PassAt(*s, 0, 0);
    EXPECT_FALSE(pass.programs[0]);
    ASSERT_TRUE(pass.programs[kGpuProgramVertex]);
    ASSERT_TRUE(pass.programs[kGpuProgramFragment]);
    EXPECT_FALSE(pass.programs[kGpuProgramGeometry]);
    ASSERT_EQ(pass.programs[kGpuProgramFragment]->subPrograms.size(), 1u);
    EXPECT_EQ(pass.programs[kGpuProgramFragment]->subPrograms[0]->text, "frag");

    const auto& subs = pass.programs[kGpuProgramVertex]->subPrograms;
    ASSERT_EQ(subs.size(), 2u); // the "opengl " one is skipped
    const ParserSubProgram& sp = *subs[0];
    EXPECT_EQ(sp.text, "!!GLES\n#version 100");
    EXPECT_EQ(sp.keywords[0], (1u << kKeywordSpot) | (1u << kKeywordLightmapOn));
    EXPECT_EQ(sp.keywords[1], 0u);
    EXPECT_EQ(sp.bindings.slots[kVertexInputVertex], kVertexChannelVertex);
    EXPECT_EQ(sp.bindings.slots[kVertexInputTexCoord0], kVertexChannelTexCoord0);
    EXPECT_EQ(sp.bindings.slots[kVertexInputNormal], -1); // "nothing" is no channel
    ASSERT_EQ(sp.vectorParams.size(), 3u);
    EXPECT_EQ(sp.vectorParams[0].name, "_F");
    EXPECT_EQ(sp.vectorParams[0].index, 3);
    EXPECT_EQ(sp.vectorParams[0].dim, 1);
    EXPECT_EQ(sp.vectorParams[1].dim, 4);
    EXPECT_EQ(sp.vectorParams[2].dim, 3);
    ASSERT_EQ(sp.matrixParams.size(), 2u);
    EXPECT_EQ(sp.matrixParams[0].rowCount, 4);
    EXPECT_EQ(sp.matrixParams[1].index, 8);
    EXPECT_EQ(sp.matrixParams[1].rowCount, 3);
    ASSERT_EQ(sp.textureParams.size(), 3u);
    EXPECT_EQ(sp.textureParams[0].samplerIndex, 1);
    EXPECT_EQ(sp.textureParams[1].index, 2);
    EXPECT_EQ(sp.textureParams[1].samplerIndex, 2);
    EXPECT_EQ(sp.textureParams[1].dim, 4);
    EXPECT_EQ(sp.textureParams[2].index, 2);
    EXPECT_EQ(sp.textureParams[2].samplerIndex, 2);
    EXPECT_EQ(sp.textureParams[2].dim, 3);
    ASSERT_EQ(sp.buffers.size(), 1u);
    EXPECT_EQ(sp.buffers[0].index, 2);
    ASSERT_EQ(sp.constantBuffers.size(), 1u);
    EXPECT_EQ(sp.constantBuffers[0].size, 64);
    ASSERT_EQ(sp.constantBuffers[0].vectorParams.size(), 1u);
    EXPECT_EQ(sp.constantBuffers[0].vectorParams[0].name, "_InCB");
    ASSERT_EQ(sp.constantBuffers[0].matrixParams.size(), 1u);
    ASSERT_EQ(sp.constantBufferBindings.size(), 1u);
    EXPECT_EQ(sp.constantBufferBindings[0].index, 1);
    EXPECT_TRUE(subs[1]->text.empty());

    // The skipped sub-program's keywords were never registered; on a desktop device only the
    // sub-programs without a platform string remain.
    const int keywordCount = ShaderKeywords::GetKeywordCount();
    EXPECT_EQ(ShaderKeywords::GetKeywordIndex("NOT_REGISTERED_BY_A_SKIPPED_PROGRAM"), keywordCount);
    ShaderErrors desktopErrors;
    ParserShaderPtr desktop = Parse(source, desktopErrors, 0);
    ASSERT_TRUE(desktop);
    const Tintcraft::ParserPass& dp = PassAt(*desktop, 0, 0);
    ASSERT_EQ(dp.programs[kGpuProgramVertex]->subPrograms.size(), 2u);
    EXPECT_EQ(dp.programs[kGpuProgramVertex]->subPrograms[0]->text, "desktop");
    EXPECT_TRUE(dp.programs[kGpuProgramFragment]->subPrograms.empty());
}

TEST(TintcraftGrammar, PlatformTest)
{
    EXPECT_FALSE(SkipSubProgramForPlatform(8, nullptr));
    EXPECT_FALSE(SkipSubProgramForPlatform(8, "gles "));
    EXPECT_TRUE(SkipSubProgramForPlatform(0, "gles "));
    EXPECT_TRUE(SkipSubProgramForPlatform(8, "glesdesktop "));
    EXPECT_FALSE(SkipSubProgramForPlatform(10, "opengl glesdesktop "));
    EXPECT_TRUE(SkipSubProgramForPlatform(8, "GLES "));
    EXPECT_TRUE(SkipSubProgramForPlatform(5, "anything"));
    EXPECT_FALSE(SkipSubProgramForPlatform(7, "d3d9"));
    EXPECT_FALSE(SkipSubProgramForPlatform(4, "d3d9"));
    EXPECT_FALSE(SkipSubProgramForPlatform(42, "d3d9"));
}

TEST(TintcraftGrammar, PassKinds)
{
    ShaderErrors errors;
    ParserShaderPtr s = Parse(
        "Shader \"T\" { SubShader { Tags { \"LightMode\" = \"Always\" }\n"
        " UsePass \"Other/BASE\"\n"
        " GrabPass { Name \"grab\" Tags { \"A\" = \"1\" } \"_Target\" Tags { \"A\" = \"2\" \"B\" = \"3\" } }\n"
        " GrabPass { }\n"
        "} }", errors);
    ASSERT_TRUE(s);
    const auto& passes = s->subShaders[0]->passes;
    ASSERT_EQ(passes.size(), 3u);
    ASSERT_EQ(passes[0]->kind, Tintcraft::kParserPassUse);
    EXPECT_EQ(static_cast<const Tintcraft::ParserUsePass&>(*passes[0]).name, "Other/BASE");
    ASSERT_EQ(passes[1]->kind, Tintcraft::kParserPassGrab);
    const auto& grab = static_cast<const Tintcraft::ParserGrabPass&>(*passes[1]);
    EXPECT_EQ(grab.name, "GRAB");
    EXPECT_EQ(grab.textureName, "_Target");
    EXPECT_EQ(TagText(grab.tags, "A"), "1");
    EXPECT_EQ(TagText(grab.tags, "B"), "3");
    EXPECT_EQ(TagText(grab.tags, "LightMode"), "<none>"); // a grab pass reads no state
    EXPECT_TRUE(static_cast<const Tintcraft::ParserGrabPass&>(*passes[2]).textureName.empty());
}

TEST(TintcraftGrammar, DeepNestingEndsWithMemoryExhausted)
{
    std::string source = "Shader \"Deep\" { ";
    for (int i = 0; i < 4000; ++i)
        source += "Category { ";
    ShaderErrors errors;
    ParserShaderPtr s = Parse(source, errors);
    EXPECT_FALSE(s);
    EXPECT_EQ(GetLastParseStats().result, 2);
    EXPECT_EQ(DescribeErrors(errors), (Messages{ "1: Parse error: memory exhausted" }));
    EXPECT_EQ(GetCurrentShaderName(), "Deep");

    // Nesting that fits in the stack parses.
    std::string fits = "Shader \"Fits\" { ";
    for (int i = 0; i < 1000; ++i)
        fits += "Category { ";
    fits += "SubShader { Pass { } }";
    for (int i = 0; i < 1000; ++i)
        fits += " }";
    fits += " }";
    ShaderErrors fitsErrors;
    EXPECT_TRUE(Parse(fits, fitsErrors));
    EXPECT_TRUE(fitsErrors.IsEmpty());
}

// Every pass and nested block copies the render state; a source built to make those copies grow
// with the square of its length runs out of its copy budget instead of memory.
std::string ManyTagsThenManyPasses()
{
    std::string s = "Shader \"Q\" { SubShader { Tags {";
    for (int i = 0; i < 4000; ++i)
        s += " t" + std::to_string(i) + "=v";
    s += " }";
    for (int i = 0; i < 2000; ++i)
        s += " Pass{Tags{x=y}}";
    return s + " } }";
}

TEST(TintcraftGrammar, StateCopiesStayWithinABudget)
{
    ShaderErrors errors;
    EXPECT_FALSE(Parse(ManyTagsThenManyPasses(), errors));
    EXPECT_EQ(GetLastParseStats().result, 2);
    ASSERT_EQ(errors.GetCount(), 1u);
    EXPECT_EQ(errors.begin()->message, "Parse error: memory exhausted");

    std::string longName = "Shader \"N\" { SubShader { Name \"" + std::string(40000, 'n') + "\"";
    for (int i = 0; i < 3000; ++i)
        longName += " Pass { }";
    longName += " } }";
    ShaderErrors nameErrors;
    EXPECT_FALSE(Parse(longName, nameErrors));
    EXPECT_EQ(DescribeErrors(nameErrors).size(), 1u);

    // Many passes with small states are fine.
    std::string manyPasses = "Shader \"M\" { SubShader { Tags { \"Queue\" = \"Geometry\" } Name \"p\"";
    for (int i = 0; i < 3000; ++i)
        manyPasses += " Pass { Tags { \"LightMode\" = \"Vertex\" } }";
    manyPasses += " } }";
    ShaderErrors manyErrors;
    ParserShaderPtr s = Parse(manyPasses, manyErrors);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->subShaders[0]->passes.size(), 3000u);
}

TEST(TintcraftGrammar, ScannerAllocationFailureFailsTheParse)
{
    const std::string source = OnePass("ZWrite Off");
    for (int failAt = 0; failAt < 5; ++failAt)
    {
        SetScannerAllocationFailureCountdown(failAt);
        ShaderErrors errors;
        ParserShaderPtr s = Parse(source, errors);
        SetScannerAllocationFailureCountdown(-1);
        EXPECT_FALSE(s) << failAt;
        ASSERT_FALSE(errors.IsEmpty()) << failAt;
        EXPECT_EQ(errors.begin()->message.rfind("Parse error: out of dynamic memory in ", 0), 0u)
            << errors.begin()->message;
    }
    SetScannerAllocationFailureCountdown(5);
    ShaderErrors errors;
    EXPECT_TRUE(Parse(source, errors));
    SetScannerAllocationFailureCountdown(-1);
}

TEST(TintcraftGrammar, NothingLeaksAfterAParse)
{
    const std::string good = OnePass(
        "Tags { \"A\" = \"B\" } Program \"vp\" { SubProgram \"gles \" { \"text\" Vector 0 [_V] } }"
        " SetTexture [_T] { combine texture }");
    std::string deep = "Shader \"A\" { ";
    for (int i = 0; i < 3000; ++i)
        deep += "Category { Fallback \"x\" ";
    const std::string sources[] = {
        good,
        good.substr(0, good.size() / 2),                         // syntax error half way
        "Shader \"A\" { /* unclosed",                            // scanner error
        "Shader \"A\" { SubShader { Pass { Stencil { ReadMask 999 } } } }",
        std::string("Shader \"A\" { ") + std::string(3000, '{'), // character tokens, then the error
        deep,                                                    // stack exhausted, strings on it
        ManyTagsThenManyPasses(),                                // copy budget exhausted
    };
    // The process-wide registries (property names, tags) keep what the first rounds add.
    const int kRounds = 4;
    for (const std::string& source : sources)
    {
        for (int i = 0; i < 3; ++i)
        {
            ShaderErrors errors;
            Parse(source, errors);
        }
        const long before = LiveHeapBlocks();
        for (int i = 0; i < kRounds; ++i)
        {
            ShaderErrors errors;
            ParserShaderPtr s = Parse(source, errors);
            EXPECT_EQ(GetLastParseStats().unreleasedStrings, 0);
        }
        EXPECT_EQ(LiveHeapBlocks() - before, 0) << source.substr(0, 60);
    }
}
