/*
 * Runs two shader sources through the parser and compares a text dump of each resulting tree,
 * character by character, with a golden string. DumpOf does the work for both tests: it resets the
 * tag registry, parses, and puts any parser messages ahead of the tree. The goldens contain no
 * message lines, so a match also proves that the source parsed without errors or warnings. A
 * change to the grammar, to the parser's defaults or to the dump format shows up here as a
 * mismatch, and source and golden then have to be changed together.
 */
#include "Tests/External/tintcraft/ParseTreeDump.h"
#include "Tests/External/tintcraft/TintcraftTestUtilities.h"

#include "Runtime/Shaders/ShaderTags.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// The engine's built-in default shader: everything in opaque magenta, culling off.
const char kDefaultShaderSource[] =
    "Shader \"Default\" {"
    "\t"
    "SubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off SetTexture[_Dummy] { constantColor (1,0,1,1) combine constant }}}"
    "\t \n"
    "}";

// One shader that uses every construct of the language.
const char kEveryConstruct[] =
    "// every construct\n"
    "Shader \"Test/Every Construct\" {\n"
    "Properties {\n"
    "  [HideInInspector] _Color (\"Main Color\", Color) = (1, 0.5, 0.25, 1)\n"
    "  _Vec (\"A vector\", Vector) = (1, 2, 3, 4)\n"
    "  _Vec3 (\"Float written as vector\", Float) = (1, 2, 3)\n"
    "  _Shininess (\"Shininess\", Float) = 0.078125\n"
    "  _Cutoff (\"Alpha cutoff\", Range(0.01, 1)) = 0.5\n"
    "  _MainTex (\"Base\", 2D) = \"white\" { }\n"
    "  _Cube (\"Reflection\", Cube) = \"_Skybox\" { TexGen CubeReflect }\n"
    "  _Proj (\"Projected\", Rect) = \"black\" { Matrix [_ProjMatrix] LightmapMode }\n"
    "  _Vol (\"Volume\", 3D) = \"\" {}\n"
    "  _AnyTex (\"Any\", Any) = \"gray\" {}\n"
    "}\n"
    "Category {\n"
    "  Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" }\n"
    "  Blend SrcAlpha OneMinusSrcAlpha\n"
    "  /* nested /* comments */ are one */\n"
    "  SubShader {\n"
    "    LOD 200\n"
    "    Name \"base\"\n"
    "    Pass {\n"
    "      Tags { LightMode = Vertex }\n"
    "      Material { Diffuse [_Color] Ambient (1, 1, 1) Specular (0.5, 0.5, 0.5, 1) Emission [_Emit] Shininess [_Shininess] }\n"
    "      Lighting On SeparateSpecular On ColorMaterial AmbientAndDiffuse\n"
    "      Fog { Mode Exp2 Density 0.02 Color (0.5, 0.5, 0.5, 1) Range 10, 100 }\n"
    "      Stencil { Ref 2 ReadMask 15 WriteMask 240 Comp Always Pass Replace Fail Keep ZFail DecrSat\n"
    "        CompFront Less PassFront IncrSat FailFront Zero ZFailFront Invert\n"
    "        CompBack Greater PassBack IncrWrap FailBack DecrWrap ZFailBack Replace }\n"
    "      Offset -1, -1 ColorMask RGB AlphaToMask On\n"
    "      BindChannels { Bind \"Vertex\", vertex Bind \"normal\", normal Bind \"texcoord\", texcoord0 Bind \"Color\", color }\n"
    "      SetTexture [_MainTex] { combine texture * primary Double, texture }\n"
    "      SetTexture [_Cube] { ConstantColor (0, 0, 0, [_Cutoff]) Matrix [_Rot] combine previous Lerp (constant) texture }\n"
    "    }\n"
    "    ZTest Always Cull Front\n"
    "    Pass {\n"
    "      ZWrite Off AlphaTest Greater [_Cutoff] BlendOp Min, Add Color [_Color]\n"
    "      Program \"vp\" {\n"
    "        SubProgram \"opengl \" { \"!!ARBvp1.0 skipped\" }\n"
    "        SubProgram \"gles \" {\n"
    "          Keywords { \"DIRECTIONAL\" \"SHADOWS_OFF\" }\n"
    "          Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0\n"
    "          Vector 4 [_Vec] Float 5 [_Shininess] Matrix 0 [_ProjMatrix] SetBuffer 1 [_Buf]\n"
    "          SetTexture 0 [_MainTex] 2D 0\n"
    "          ConstBuffer \"Globals\" 32 Vector 0 [_InBuffer] 3 Matrix 16 [_InBufferM] 3 BindCB \"Globals\" 0\n"
    "          \"!!GLES\n#ifdef VERTEX\nvoid main() {}\n#endif\"\n"
    "        }\n"
    "      }\n"
    "      Program \"fp\" { SubProgram { \"!!GLES frag\" } }\n"
    "    }\n"
    "    GrabPass { Name \"grab\" \"_Grabbed\" Tags { \"LightMode\" = \"Always\" } }\n"
    "    UsePass \"Other/SHADOWCASTER\"\n"
    "  }\n"
    "}\n"
    "SubShader { Pass { ColorMask 0 Cull Back ZTest LEqual Blend One One, Zero One Fog { Mode Off } } }\n"
    "Dependency \"BaseShader\" = \"Test/Base\"\n"
    "CustomEditor \"TestEditor\"\n"
    "Fallback \"Diffuse\", 1\n"
    "}\n";

// Values that equal the pass defaults are left out: Fail Keep and Comp Always leave no trace.
// State flows downwards in source order, so ZTest Always and Cull Front, written between the two
// passes, reach only the second, while the Category's Blend reaches both. The second SubShader
// stands outside the Category and gets neither its tags nor its blending. Missing fourth
// components become 1: (1, 2, 3) gives (1,2,3,1), and _Vec3 turns into a Vector although declared
// Float. A Range stores its default, then its limits: (0.5,0.01,1,0). The "opengl " subprogram is
// dropped. In this raw string \n is two characters, as the dump escapes line breaks.
const char kEveryConstructDump[] = R"(Shader "Test/Every Construct"
  Property _Color "Main Color" Color flags=1 values=(1,0.5,0.25,1)
  Property _Vec "A vector" Vector flags=0 values=(1,2,3,4)
  Property _Vec3 "Float written as vector" Vector flags=0 values=(1,2,3,1)
  Property _Shininess "Shininess" Float flags=0 values=(0.078125,0,0,0)
  Property _Cutoff "Alpha cutoff" Range flags=0 values=(0.5,0.01,1,0)
  Property _MainTex "Base" Texture flags=0 dim=2 default="white" texGen=0 matrix=""
  Property _Cube "Reflection" Texture flags=0 dim=4 default="_Skybox" texGen=4 matrix=""
  Property _Proj "Projected" Texture flags=0 dim=2 default="black" texGen=0 matrix="_ProjMatrix"
  Property _Vol "Volume" Texture flags=0 dim=3 default="" texGen=0 matrix=""
  Property _AnyTex "Any" Texture flags=0 dim=5 default="gray" texGen=0 matrix=""
  Fallback "Diffuse"
  CustomEditor "TestEditor"
  Dependency "BaseShader" = "Test/Base"
  SubShader lod=200 tags={Queue=Transparent,IgnoreProjector=True}
    Pass name="BASE" shininess=[_Shininess] lighting=1 alphaToMask=1 srcBlend=5 dstBlend=10
         srcBlendAlpha=5 dstBlendAlpha=10 colorMask=14 ambient=(1,1,1,1) diffuse=[_Color]
         specular=(0.5,0.5,0.5,1) emission=[_Emit] separateSpecular=1 stencilPass=2 stencilZFail=4
         stencilPassFront=3 stencilFailFront=1 stencilZFailFront=5 stencilCompFront=2
         stencilPassBack=6 stencilFailBack=7 stencilZFailBack=2 stencilCompBack=5 stencilReadMask=15
         stencilWriteMask=240 stencilRef=2 fogStart=10 fogEnd=100 fogDensity=0.02
         fogColor=(0.5,0.5,0.5,1) fogMode=3 offsetFactor=-1 offsetUnits=-1 colorMaterial=2
         tags={Queue=Transparent,IgnoreProjector=True,LightMode=Vertex} lod=200
         channelBindings={0>1,2>2,1>3,3>5}
      SetTexture [_MainTex] color=0x02010103 alpha=0x01050004
      SetTexture [_Cube] color=0x01008201 alpha=0x01008201 matrix=[_Rot] constant=(0,0,0,[_Cutoff])
    Pass name="BASE" zTest=8 alphaTest=5 alphaTestValue=[_Cutoff] cull=1 zWrite=0 srcBlend=5
         dstBlend=10 srcBlendAlpha=5 dstBlendAlpha=10 blendOp=3 color=[_Color]
         tags={Queue=Transparent,IgnoreProjector=True} lod=200
      Program vp
        SubProgram text="!!GLES\n#ifdef VERTEX\nvoid main() {}\n#endif" keywords=0x00000000:0x00000022 bindings={0>1,3>5}
          Vector 4 _Vec 4
          Vector 5 _Shininess 1
          Matrix 0 _ProjMatrix 4
          Texture 0 _MainTex dim=2 sampler=0
          Buffer 1 _Buf
          ConstBuffer "Globals" 32
            Vector 0 _InBuffer 3
            Matrix 16 _InBufferM 3
          BindCB "Globals" 0
      Program fp
        SubProgram text="!!GLES frag" keywords=0x00000000:0x00000000 bindings={}
    GrabPass name="GRAB" texture="_Grabbed" tags={LightMode=Always}
    UsePass "Other/SHADOWCASTER"
  SubShader lod=0 tags={}
    Pass dstBlend=1 srcBlendAlpha=0 dstBlendAlpha=1 colorMask=0 fogMode=0
)";

// Blending, depth and colour mask do not appear because the source leaves them at their defaults;
// Cull Off does, as cull=0. The SubShader's tag is repeated on the pass, which inherits it. The
// combine has no separate alpha part after a comma, so color and alpha hold the same value.
const char kDefaultShaderDump[] = R"(Shader "Default"
  SubShader lod=0 tags={ForceSupported=True}
    Pass cull=0 tags={ForceSupported=True}
      SetTexture [_Dummy] color=0x01020000 alpha=0x01020000 constant=(1,0,1,1)
)";

// Returns the messages, one per line, followed by the dump, or "no tree:" and the messages when
// parsing yields no tree. The tree is freed on return, so only text leaves this function.
std::string DumpOf(const char* source)
{
    // Tags are dumped in the order of their IDs: start the registry afresh so that the IDs
    // follow the source whatever ran before.
    ClearShaderTags();
    ShaderErrors errors;
    // Uses the default renderer kind, 8, which decides the subprograms seen in the golden: "gles "
    // is kept and "opengl " is not.
    ParserShaderPtr shader = Parse(source, errors);
    std::string messages;
    for (const std::string& m : DescribeErrors(errors))
        messages += m + "\n";
    // DumpParseTree takes a reference, so a null tree must be turned away before the call below.
    if (!shader)
        return "no tree:\n" + messages;
    // Messages go first, so even a lone warning on a usable tree makes the comparison fail and
    // shows up at the top of the output.
    return messages + DumpParseTree(*shader);
}
} // namespace

TEST(TintcraftParseTree, EveryConstructGolden)
{
    const std::string dump = DumpOf(kEveryConstruct);
    // Setting the variable to any value, even an empty one, prints the dump. This happens before
    // the comparison, so the new text is available when the golden no longer matches. The "%s"
    // keeps a percent sign in the dump from being read as a format.
    if (std::getenv("ORVEL_PRINT_DUMPS"))
        std::printf("%s", dump.c_str());
    // Compares contents, not pointers, since dump is a std::string. Spaces, the wrapping of long
    // passes and the final line break all count.
    EXPECT_EQ(dump, kEveryConstructDump);
}

TEST(TintcraftParseTree, DefaultShaderGolden)
{
    // sizeof counts the terminating zero, hence the - 1. The ASSERT form leaves the test at once,
    // so an edited source is reported by its length before any dump is compared.
    ASSERT_EQ(sizeof(kDefaultShaderSource) - 1, 150u);
    const std::string dump = DumpOf(kDefaultShaderSource);
    if (std::getenv("ORVEL_PRINT_DUMPS"))
        std::printf("%s", dump.c_str());
    EXPECT_EQ(dump, kDefaultShaderDump);
}
