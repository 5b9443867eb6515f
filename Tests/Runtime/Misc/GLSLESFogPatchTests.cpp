/*
 * Feeds small GLSL shader pairs to PatchGLSLForFog and checks the rewritten text: the vertex
 * shader gains a fog factor computed after its gl_Position statement, and the fragment shader
 * blends its colour with the fog colour. Both strings are changed in place, so each patch call
 * gets fresh copies. The last test covers the helpers for varying limits and uniform array names.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Misc/GLSLESFogPatch.h"

namespace
{
    const char* kVertex = "attribute vec4 p;\nvoid main() {\n  gl_Position = p;\n}\n";
    const char* kFragment = "void main() {\n  gl_FragColor = vec4(1.0);\n}\n";

    TEST(GLSLESFogPatch, LinearSingleVaryingPatch)
    {
        std::string vs = kVertex, fs = kFragment;
        ASSERT_TRUE(PatchGLSLForFog(vs, fs, kGLSLFogLinear, false));
        // The factor is 1 for no fog and 0 for full fog. With z = -0.1 and w = 1 in the
        // parameters, a position z of 5 gives 0.5, and 20 gives -1, which the clamp raises to 0.
        EXPECT_EQ("uniform highp vec4 _orvel_FogParams;\nvarying lowp float _orvel_FogVar;\n"
                  "attribute vec4 p;\nvoid main() {\n  gl_Position = p;\n"
                  "  _orvel_FogVar = clamp (_orvel_FogParams.z * gl_Position.z + _orvel_FogParams.w, 0.0, 1.0);\n}\n",
            vs);
        // The colour goes into a local first, since the blend has to read it before the real
        // output is written. The declaration lands where the output's name stood, so the
        // assignment after it has no indentation.
        EXPECT_EQ("uniform lowp vec4 _orvel_FogColor;\nvarying lowp float _orvel_FogVar;\n"
                  "void main() {\n  lowp vec4 _patchFragColor;\n_patchFragColor = vec4(1.0);\n"
                  "  _patchFragColor.rgb = mix (_orvel_FogColor.rgb, _patchFragColor.rgb, _orvel_FogVar); "
                  "gl_FragColor = _patchFragColor;\n}\n",
            fs);
    }

    TEST(GLSLESFogPatch, VariantsAndModes)
    {
        struct Case { int mode; bool perVertex; const char* vertexHas; const char* fragmentHas; };
        // With perVertex the vertex shader already multiplies the fog colour by one minus the
        // factor, leaving the fragment shader a multiply and an add. For colour 1, fog 0.2 and
        // factor 0.25 both forms give 0.25 + 0.15 = 0.4.
        const Case cases[] = {
            { kGLSLFogExp, false, "_orvel_FogParams.y * gl_Position.z", "mix (_orvel_FogColor.rgb" },
            { kGLSLFogExp2, false, "_patchFog = _patchFog * _patchFog;", "varying lowp float _orvel_FogVar;" },
            { kGLSLFogLinear, true, "_orvel_FogColorPreMul = _orvel_FogColor * (vec4(1.0)-_orvel_FogVar);",
              "_patchFragColor = _patchFragColor * _orvel_FogVar + _orvel_FogColorPreMul; gl_FragColor" },
            { kGLSLFogExp2, true, "varying lowp vec4 _orvel_FogColorPreMul;", "varying lowp vec4 _orvel_FogVar;" },
        };
        for (const Case& c : cases)
        {
            std::string vs = kVertex, fs = kFragment;
            EXPECT_TRUE(PatchGLSLForFog(vs, fs, c.mode, c.perVertex));
            EXPECT_NE(std::string::npos, vs.find(c.vertexHas)) << c.mode << c.perVertex << "\n" << vs;
            EXPECT_NE(std::string::npos, fs.find(c.fragmentHas)) << c.mode << c.perVertex << "\n" << fs;
        }

        // Another mode: declarations and blend, no vertex computation.
        std::string vs = kVertex, fs = kFragment;
        EXPECT_TRUE(PatchGLSLForFog(vs, fs, 0, false));
        EXPECT_EQ(std::string::npos, vs.find("_orvel_FogVar ="));
        EXPECT_NE(std::string::npos, fs.find("gl_FragColor = _patchFragColor;"));
    }

    TEST(GLSLESFogPatch, VersionDirectivesPlaceAndFormDeclarations)
    {
        std::string vs = "#version 300 es\n#extension GL_EXT_foo : enable\nin vec4 p;\nvoid main() { gl_Position = p; }\n";
        std::string fs = "#version 300 es\r\n  #extension GL_EXT_foo : enable\nout vec4 c;\nvoid main() { gl_FragData[0] = vec4(0.0); c = gl_FragColor; }\n";
        EXPECT_EQ(300, GetGLSLVersion(vs));
        ASSERT_TRUE(PatchGLSLForFog(vs, fs, kGLSLFogLinear, false));
        // Position 0 pins the whole beginning: the declarations must come after the last
        // #extension line and before the shader's own, with out and in where version 100 has
        // varying.
        EXPECT_EQ(0u, vs.find("#version 300 es\n#extension GL_EXT_foo : enable\nuniform highp vec4 _orvel_FogParams;\nout lowp float _orvel_FogVar;\nin vec4 p;"));
        EXPECT_NE(std::string::npos, fs.find("enable\nuniform lowp vec4 _orvel_FogColor;\nin lowp float _orvel_FogVar;\nout vec4 c;"));
        // gl_FragData[0] wins over gl_FragColor.
        EXPECT_NE(std::string::npos, fs.find("gl_FragData[0] = _patchFragColor;"));
        EXPECT_NE(std::string::npos, fs.find("c = gl_FragColor;"));

        struct Case { const char* text; int version; };
        // The directive counts only when it opens the text, blanks aside; after a comment, or in
        // an empty text, the result is 0.
        const Case versions[] = { { "#version 100\n", 100 }, { "  #  version   150", 150 }, { "// x\n#version 300", 0 }, { "", 0 } };
        for (const Case& c : versions)
            EXPECT_EQ(c.version, GetGLSLVersion(c.text)) << c.text;

        std::string old = std::string("#version 100\n") + kVertex, oldFs = std::string("#version 100\n") + kFragment;
        ASSERT_TRUE(PatchGLSLForFog(old, oldFs, kGLSLFogLinear, true));
        EXPECT_NE(std::string::npos, old.find("#version 100\nuniform highp vec4 _orvel_FogParams;\nuniform lowp vec4 _orvel_FogColor;\nvarying lowp vec4"));
    }

    TEST(GLSLESFogPatch, SourcesWithoutWhatThePatchNeedsAreRefused)
    {
        struct Case { const char* vs; const char* fs; };
        const Case cases[] = {
            { "void main() { }\n", kFragment },                          // no gl_Position
            { "void main() { gl_Position = vec4(0.0);", kFragment },      // its statement ends the text
            { kVertex, "void main() { }\n" },                            // no colour output
            { kVertex, "void main() { gl_FragColor = vec4(1.0);" },       // its statement ends the text
        };
        for (const Case& c : cases)
        {
            std::string vs = c.vs, fs = c.fs;
            EXPECT_FALSE(PatchGLSLForFog(vs, fs, kGLSLFogLinear, false)) << c.vs << " / " << c.fs;
        }
    }

    TEST(GLSLESFogPatch, VaryingRoomAndUniformArrays)
    {
        // Three varyings plus the two that a per-vertex patch declares make 5, in line with the
        // limits tested below.
        const std::string vs = "varying a;\nvarying b;\nvarying c;\nvaryingd;\n";
        EXPECT_TRUE(VaryingsFit(vs, 5));
        EXPECT_FALSE(VaryingsFit(vs, 4));

        bool indexed = false;
        EXPECT_TRUE(IsUniformArrayName("_Lights[0]", 10, 1, &indexed));
        EXPECT_TRUE(indexed);
        // A bare index has no name in front and is refused, and the flag, still true from the
        // previous call, has to come back false.
        EXPECT_FALSE(IsUniformArrayName("[0]", 3, 1, &indexed));
        EXPECT_FALSE(indexed);
        EXPECT_TRUE(IsUniformArrayName("_Bones", 6, 4, &indexed));
        EXPECT_FALSE(indexed);
        // Without an index the third argument decides: 4 makes _Bones an array, 1 leaves _Color a
        // plain uniform.
        EXPECT_FALSE(IsUniformArrayName("_Color", 6, 1, nullptr));
    }
}
