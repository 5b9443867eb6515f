#include "Tests/External/tintcraft/TintcraftTestUtilities.h"

#include <gtest/gtest.h>

#include <cctype>

namespace
{
typedef std::vector<std::string> Tokens;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct KeywordCase
{
    const char* text;      // what is scanned (after a prefix that enters the state)
    const char* expected;  // description of the token it gives
};

// Scans prefix + word in three letter cases and expects the prefix's tokens plus one more.
void ExpectTable(const char* prefix, const std::vector<KeywordCase>& table)
{
    const Tokens prefixTokens = ScanDescribe(prefix);
    for (const KeywordCase& c : table)
    {
        for (const std::string& word : { std::string(c.text), Lower(c.text), Upper(c.text) })
        {
            Tokens expected = prefixTokens;
            // "IDENTIFIER:" stands for the word itself as an identifier.
            expected.push_back(std::string(c.expected) == "IDENTIFIER:" ? "IDENTIFIER:" + word : c.expected);
            EXPECT_EQ(ScanDescribe(std::string(prefix) + " " + word), expected) << "word: " << word;
        }
    }
}
} // namespace

TEST(TintcraftLexer, GeneralKeywordsInEveryLetterCase)
{
    ExpectTable("", {
        { "Shader", "SHADER" }, { "Properties", "PROPERTIES" }, { "Range", "RANGE" },
        { "SubShader", "SUBSHADER" }, { "Category", "CATEGORY" }, { "Fallback", "FALLBACK" },
        { "Dependency", "DEPENDENCY" }, { "CustomEditor", "CUSTOMEDITOR" }, { "Tags", "TAGS" },
        { "LOD", "LOD" }, { "Name", "NAME" }, { "Pass", "PASS" }, { "GrabPass", "GRABPASS" },
        { "UsePass", "USEPASS" }, { "Program", "PROGRAM" }, { "SubProgram", "SUBPROGRAM" },
        { "BindChannels", "BINDCHANNELS" }, { "Material", "MATERIAL" }, { "Ambient", "AMBIENT" },
        { "Diffuse", "DIFFUSE" }, { "Specular", "SPECULAR" }, { "Emission", "EMISSION" },
        { "Shininess", "SHININESS" }, { "Lighting", "LIGHTING" },
        { "SeparateSpecular", "SEPARATESPECULAR" }, { "Color", "COLOR" }, { "ZWrite", "ZWRITE" },
        { "AlphaToMask", "ALPHATOMASK" }, { "Cull", "CULL" }, { "Blend", "BLEND" },
        { "BlendOp", "BLENDOP" }, { "Offset", "OFFSET" }, { "Bind", "BIND" }, { "ZTest", "ZTEST" },
        { "AlphaTest", "ALPHATEST" }, { "ColorMask", "COLORMASK" }, { "Fog", "FOG" },
        { "Stencil", "STENCIL" }, { "ColorMaterial", "COLORMATERIAL" },
        { "On", "ON" }, { "True", "ON" }, { "Off", "OFF" }, { "False", "OFF" },
        { "Front", "CULLFACE:1" }, { "Back", "CULLFACE:2" },
        { "Zero", "BLENDFACTOR:0" }, { "One", "BLENDFACTOR:1" }, { "DstColor", "BLENDFACTOR:2" },
        { "SrcColor", "BLENDFACTOR:3" }, { "OneMinusDstColor", "BLENDFACTOR:4" },
        { "SrcAlpha", "BLENDFACTOR:5" }, { "OneMinusSrcColor", "BLENDFACTOR:6" },
        { "DstAlpha", "BLENDFACTOR:7" }, { "OneMinusDstAlpha", "BLENDFACTOR:8" },
        { "SrcAlphaSaturate", "BLENDFACTOR:9" }, { "OneMinusSrcAlpha", "BLENDFACTOR:10" },
        { "ConstantColor", "BLENDFACTOR:1" }, { "ConstantAlpha", "BLENDFACTOR:1" },
        { "OneMinusConstantColor", "BLENDFACTOR:0" }, { "OneMinusConstantAlpha", "BLENDFACTOR:0" },
        { "Add", "BLENDOPVAL:0" }, { "Sub", "BLENDOPVAL:1" }, { "RevSub", "BLENDOPVAL:2" },
        { "Min", "BLENDOPVAL:3" }, { "Max", "BLENDOPVAL:4" },
        // Initial-only words.
        { "SetTexture", "SETTEXTURE" }, { "2D", "TEXDIM:2" }, { "3D", "TEXDIM:3" },
        { "Cube", "TEXDIM:4" }, { "Rect", "TEXDIM:2" }, { "Any", "TEXDIM:5" },
        { "Float", "FLOAT" }, { "Vector", "VECTOR" }, { "Matrix", "MATRIX" },
        { "Keywords", "KEYWORDS" }, { "ConstBuffer", "CONSTBUFFER" }, { "BindCB", "BINDCB" },
        { "SetBuffer", "SETBUFFER" },
    });
}

TEST(TintcraftLexer, StateSwitchingKeywordsChangeWhatFollows)
{
    // Each entry word switches state, the state's word is a keyword there, then the state ends.
    EXPECT_EQ(ScanDescribe("ZTest Less Less"), (Tokens{ "ZTEST", "COMPARISON:2", "IDENTIFIER:Less" }));
    EXPECT_EQ(ScanDescribe("ztest less"), ScanDescribe("ZTEST LESS"));
    EXPECT_EQ(ScanDescribe("ColorMask A Shader"), (Tokens{ "COLORMASK", "COLORMASKVAL:1", "SHADER" }));
    EXPECT_EQ(ScanDescribe("Fog { Mode Exp } Mode"),
        (Tokens{ "FOG", "'{'", "MODE", "FOGMODE:2", "'}'", "IDENTIFIER:Mode" }));
    EXPECT_EQ(ScanDescribe("Stencil { Ref 2 } Ref"),
        (Tokens{ "STENCIL", "'{'", "REF", "NUMBER:2", "'}'", "IDENTIFIER:Ref" }));
    EXPECT_EQ(ScanDescribe("Bind Normal Color"), (Tokens{ "BIND", "VERTEXCHANNEL:3", "COLOR" }));
    EXPECT_EQ(ScanDescribe("SetTexture } Zero"), (Tokens{ "SETTEXTURE", "'}'", "BLENDFACTOR:0" }));
    EXPECT_EQ(ScanDescribe("Cube Zero } Zero"),
        (Tokens{ "TEXDIM:4", "IDENTIFIER:Zero", "'}'", "BLENDFACTOR:0" }));
    // Words of a state stay plain words elsewhere, and a wrong word keeps the state.
    EXPECT_EQ(ScanDescribe("Less Keep Vertex SphereMap"),
        (Tokens{ "IDENTIFIER:Less", "IDENTIFIER:Keep", "IDENTIFIER:Vertex", "IDENTIFIER:SphereMap" }));
    EXPECT_EQ(ScanDescribe("ZTest On Less"), (Tokens{ "ZTEST", "IDENTIFIER:On", "COMPARISON:2" }));
}

TEST(TintcraftLexer, ComparisonTable)
{
    ExpectTable("ZTest", {
        { "Never", "COMPARISON:1" }, { "Less", "COMPARISON:2" }, { "Equal", "COMPARISON:3" },
        { "LEqual", "COMPARISON:4" }, { "Greater", "COMPARISON:5" }, { "NotEqual", "COMPARISON:6" },
        { "GEqual", "COMPARISON:7" }, { "Always", "COMPARISON:8" }, { "True", "COMPARISON:4" },
        { "False", "OFF" }, { "Off", "OFF" }, { "On", "IDENTIFIER:" },
    });
    EXPECT_EQ(ScanDescribe("AlphaTest Greater [_Cutoff]"),
        (Tokens{ "ALPHATEST", "COMPARISON:5", "PROPREF:_Cutoff" }));
}

TEST(TintcraftLexer, ColorMaskTable)
{
    EXPECT_EQ(ScanDescribe("ColorMask RGB"), (Tokens{ "COLORMASK", "COLORMASKVAL:14" }));
    EXPECT_EQ(ScanDescribe("ColorMask rgba"), (Tokens{ "COLORMASK", "COLORMASKVAL:15" }));
    EXPECT_EQ(ScanDescribe("ColorMask 0"), (Tokens{ "COLORMASK", "COLORMASKVAL:0" }));
    EXPECT_EQ(ScanDescribe("ColorMask gA0a"), (Tokens{ "COLORMASK", "COLORMASKVAL:5" }));
    EXPECT_EQ(ScanDescribe("ColorMask RGBX"), (Tokens{ "COLORMASK", "IDENTIFIER:RGBX" }));
}

TEST(TintcraftLexer, CombinerTable)
{
    ExpectTable("SetTexture", {
        { "SetTexture", "SETTEXTURE" }, { "Bind", "BIND" }, { "ConstantColor", "CONSTANTCOLOR" },
        { "Combine", "COMBINE" }, { "One", "ONE" }, { "Quad", "QUAD" }, { "Double", "DOUBLE" },
        { "Lerp", "LERP" }, { "Dot3", "DOT3" }, { "Dot3rgba", "DOT3RGBA" },
        { "LightmapMode", "LIGHTMAPMODE" }, { "TexGen", "TEXGEN" },
        { "Previous", "COMBSOURCE:0" }, { "Texture", "COMBSOURCE:1" }, { "Constant", "COMBSOURCE:2" },
        { "Primary", "COMBSOURCE:3" }, { "Previous Alpha", "COMBSOURCE:4" },
        { "Texture Alpha", "COMBSOURCE:5" }, { "Constant Alpha", "COMBSOURCE:6" },
        { "Primary Alpha", "COMBSOURCE:7" },
        { "2D", "TEXDIM:2" }, { "3D", "TEXDIM:3" }, { "Cube", "TEXDIM:4" }, { "Rect", "TEXDIM:2" },
        { "Any", "TEXDIM:5" }, { "Float", "FLOAT" }, { "Vector", "VECTOR" }, { "Matrix", "MATRIX" },
        { "Keywords", "KEYWORDS" }, { "ConstBuffer", "CONSTBUFFER" }, { "BindCB", "BINDCB" },
        { "SetBuffer", "SETBUFFER" }, { "Shader", "IDENTIFIER:" },
    });
}

TEST(TintcraftLexer, CombinerSourcesNeedExactlyOneBlankBeforeAlpha)
{
    EXPECT_EQ(ScanDescribe("SetTexture previous  alpha"),
        (Tokens{ "SETTEXTURE", "COMBSOURCE:0", "IDENTIFIER:alpha" }));
    EXPECT_EQ(ScanDescribe("SetTexture texture\talpha"),
        (Tokens{ "SETTEXTURE", "COMBSOURCE:1", "IDENTIFIER:alpha" }));
}

TEST(TintcraftLexer, TexGenTable)
{
    ExpectTable("SetTexture TexGen", {
        { "SphereMap", "TEXGENMODE:1" }, { "ObjectLinear", "TEXGENMODE:2" },
        { "EyeLinear", "TEXGENMODE:3" }, { "CubeReflect", "TEXGENMODE:4" },
        { "CubeNormal", "TEXGENMODE:5" }, { "Shader", "SHADER" }, { "Float", "IDENTIFIER:" },
    });
    // A mode returns to the combiner state; "}" is a plain character while the mode is missing.
    EXPECT_EQ(ScanDescribe("SetTexture TexGen SphereMap Combine"),
        (Tokens{ "SETTEXTURE", "TEXGEN", "TEXGENMODE:1", "COMBINE" }));
    EXPECT_EQ(ScanDescribe("SetTexture TexGen } CubeNormal"),
        (Tokens{ "SETTEXTURE", "TEXGEN", "'}'", "TEXGENMODE:5" }));
}

TEST(TintcraftLexer, FogTable)
{
    ExpectTable("Fog", {
        { "Color", "COLOR" }, { "Mode", "MODE" }, { "Density", "DENSITY" }, { "Range", "RANGE" },
        { "Off", "FOGMODE:0" }, { "Linear", "FOGMODE:1" }, { "Exp", "FOGMODE:2" },
        { "Exp2", "FOGMODE:3" }, { "Global", "FOGMODE:-1" }, { "Shader", "IDENTIFIER:" },
    });
}

TEST(TintcraftLexer, StencilTable)
{
    ExpectTable("Stencil", {
        { "Ref", "REF" }, { "ReadMask", "READMASK" }, { "WriteMask", "WRITEMASK" }, { "Comp", "COMP" },
        { "CompFront", "COMPFRONT" }, { "CompBack", "COMPBACK" }, { "Pass", "SPASS" },
        { "Fail", "SFAIL" }, { "ZFail", "SZFAIL" }, { "PassFront", "SPASSFRONT" },
        { "FailFront", "SFAILFRONT" }, { "ZFailFront", "SZFAILFRONT" }, { "PassBack", "SPASSBACK" },
        { "FailBack", "SFAILBACK" }, { "ZFailBack", "SZFAILBACK" },
        { "Never", "STENCILCOMP:1" }, { "Less", "STENCILCOMP:2" }, { "Equal", "STENCILCOMP:3" },
        { "LEqual", "STENCILCOMP:4" }, { "Greater", "STENCILCOMP:5" }, { "NotEqual", "STENCILCOMP:6" },
        { "GEqual", "STENCILCOMP:7" }, { "Always", "STENCILCOMP:8" },
        { "Keep", "STENCILOPVAL:0" }, { "Zero", "STENCILOPVAL:1" }, { "Replace", "STENCILOPVAL:2" },
        { "IncrSat", "STENCILOPVAL:3" }, { "DecrSat", "STENCILOPVAL:4" }, { "Invert", "STENCILOPVAL:5" },
        { "IncrWrap", "STENCILOPVAL:6" }, { "DecrWrap", "STENCILOPVAL:7" },
    });
}

TEST(TintcraftLexer, ChannelTable)
{
    std::vector<KeywordCase> table = {
        { "Vertex", "VERTEXCHANNEL:1" }, { "Color", "VERTEXCHANNEL:2" }, { "Color0", "VERTEXCHANNEL:2" },
        { "Normal", "VERTEXCHANNEL:3" }, { "TexCoord", "VERTEXCHANNEL:4" },
        { "Tangent", "IDENTIFIER:" }, { "Attr16", "IDENTIFIER:" }, { "Shader", "SHADER" },
    };
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i)
        names.push_back("TexCoord" + std::to_string(i));
    for (int i = 0; i < 16; ++i)
        names.push_back("Attr" + std::to_string(i));
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back("VERTEXCHANNEL:" + std::to_string(5 + i));
    for (int i = 0; i < 16; ++i)
        expected.push_back("VERTEXCHANNEL:" + std::to_string(13 + i));
    for (size_t i = 0; i < names.size(); ++i)
        table.push_back({ names[i].c_str(), expected[i].c_str() });
    ExpectTable("Bind", table);
}

TEST(TintcraftLexer, ColorMaterialSkipsEverythingButItsModes)
{
    ShaderErrors errors;
    const std::vector<ScannedToken> tokens = ScanAll("ColorMaterial ( x \"q\n y AmbientAndDiffuse Shader", &errors);
    EXPECT_EQ(DescribeTokens(tokens), (Tokens{ "COLORMATERIAL", "COLORMATMODE:2", "SHADER" }));
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].line, 2);
    EXPECT_EQ(ScanDescribe("ColorMaterial Emission"), (Tokens{ "COLORMATERIAL", "COLORMATMODE:1" }));
    EXPECT_TRUE(errors.IsEmpty());
}

TEST(TintcraftLexer, NumbersIdentifiersStringsAndReferences)
{
    EXPECT_EQ(ScanDescribe("3 -1 1. .5 -.25 0.125"),
        (Tokens{ "NUMBER:3", "NUMBER:-1", "NUMBER:1", "NUMBER:0.5", "NUMBER:-0.25", "NUMBER:0.125" }));
    EXPECT_EQ(ScanDescribe("1e5 +1"), (Tokens{ "NUMBER:1", "IDENTIFIER:e5", "'+'", "NUMBER:1" }));
    EXPECT_EQ(ScanDescribe("_a1 #pragma x#y"), (Tokens{ "IDENTIFIER:_a1", "IDENTIFIER:#pragma", "IDENTIFIER:x#y" }));
    EXPECT_EQ(ScanDescribe("[_Color] [ _Color]"),
        (Tokens{ "PROPREF:_Color", "'['", "IDENTIFIER:_Color", "']'" }));
    EXPECT_EQ(ScanDescribe("\"a // not a comment\" \"\""), (Tokens{ "STRING:a // not a comment", "STRING:" }));
    EXPECT_EQ(ScanDescribe("\"open"), (Tokens{ "'\"'", "IDENTIFIER:open" }));
    EXPECT_EQ(ScanDescribe("{ } ( ) , = * + - ; \v \f"),
        (Tokens{ "'{'", "'}'", "'('", "')'", "','", "'='", "'*'", "'+'", "'-'", "';'", "char:11", "char:12" }));
}

TEST(TintcraftLexer, LineCounting)
{
    // CRLF, LFCR, CR and LF are one line each.
    std::vector<ScannedToken> t = ScanAll("a\r\nb\n\rc\rd\ne");
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].line, 1);
    EXPECT_EQ(t[1].line, 2);
    EXPECT_EQ(t[2].line, 3);
    EXPECT_EQ(t[3].line, 4);
    EXPECT_EQ(t[4].line, 5);

    // A string spanning three lines advances by two; a comment runs to the line break.
    t = ScanAll("\"x\ny\nz\" w // c\nv");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].str, "x\ny\nz");
    EXPECT_EQ(t[1].line, 3);
    EXPECT_EQ(t[2].line, 4);
}

TEST(TintcraftLexer, BlockCommentsNest)
{
    std::vector<ScannedToken> t = ScanAll("/* a /* b */ c */ x /**/ y /*/ */ z /*\r\n\n*/ w");
    EXPECT_EQ(DescribeTokens(t), (Tokens{ "IDENTIFIER:x", "IDENTIFIER:y", "IDENTIFIER:z", "IDENTIFIER:w" }));
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[3].line, 3);

    ShaderErrors errors;
    EXPECT_TRUE(ScanAll("x /* a /* b */ c", &errors).size() == 1);
    EXPECT_EQ(DescribeErrors(errors), (Tokens{ "1: Parse error: Block comment not closed (EOF in comment)" }));
}

TEST(TintcraftLexer, LineDirective)
{
    std::vector<ScannedToken> t = ScanAll("a\n#line 40\nb\n#LINE\t7\r\nc\n#line\nd");
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1].line, 40);
    EXPECT_EQ(t[2].line, 7); // a CRLF after the number is one line break
    EXPECT_EQ(t[3].line, 0);
    // "#line" followed by more letters is an identifier.
    EXPECT_EQ(ScanDescribe("#linex 5"), (Tokens{ "IDENTIFIER:#linex", "NUMBER:5" }));
    // A number beyond 32 bits saturates instead of overflowing.
    t = ScanAll("#line 99999999999999999999\nq\nr");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].line, 2147483647);
    EXPECT_EQ(t[1].line, 2147483647);
}

TEST(TintcraftLexer, WarningAndErrorDirectivesFeedTheErrorList)
{
    ShaderErrors errors;
    std::vector<ScannedToken> t = ScanAll("a\n#warning look here\r\nb\n#ERROR broken\nc", &errors);
    EXPECT_EQ(DescribeTokens(t), (Tokens{ "IDENTIFIER:a", "IDENTIFIER:b", "IDENTIFIER:c" }));
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].line, 3);
    EXPECT_EQ(t[2].line, 5);
    EXPECT_EQ(DescribeErrors(errors), (Tokens{ "2: look here (warning)", "4: broken" }));

    ShaderErrors unterminated;
    EXPECT_EQ(DescribeTokens(ScanAll("x\n#warning no line break", &unterminated)), (Tokens{ "IDENTIFIER:x" }));
    EXPECT_EQ(DescribeTokens(ScanAll("#error\nnever scanned", &unterminated)), Tokens{});
    EXPECT_EQ(DescribeErrors(unterminated),
        (Tokens{ "1: Parse error: #error not terminated", "2: Parse error: #warning not terminated" }));
}

TEST(TintcraftLexer, HighBytesAreCharactersAndAZeroByteEndsTheInput)
{
    EXPECT_EQ(ScanDescribe("\xC3\xA9 a\xFF"), (Tokens{ "char:195", "char:169", "IDENTIFIER:a", "char:255" }));
    EXPECT_EQ(ScanDescribe(std::string("a\0b", 3)), (Tokens{ "IDENTIFIER:a" }));
    EXPECT_EQ(ScanDescribe(std::string("\"a\0b\"", 5)), (Tokens{ "'\"'", "IDENTIFIER:a" }));
    EXPECT_EQ(ScanDescribe(""), Tokens{});
}
