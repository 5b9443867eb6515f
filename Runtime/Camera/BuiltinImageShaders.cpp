/*
 * Keeps the sources of the built-in image, depth and shadow shaders in one table and finds them by
 * name. Three sources are string literals here and the others are taken from the pre-pass and
 * screen-space shadow code. A lookup compares the name with both names of an entry and hands back
 * the table's own pointer, so callers neither free nor change it. The table is filled during
 * static initialization, so use it after that.
 */
#include "Runtime/Camera/BuiltinImageShaders.h"
#include "Runtime/Camera/PrePassRenderLoop.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"

#include <cstring>

namespace
{
// The texture stage replaces the incoming colour with the texel. With depth test, depth write,
// culling and fog off, what the target held before cannot affect the copy.
const char kBlitCopy[] =
    "Shader \"Hidden/BlitCopy\" {\n"
    "Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
    "SubShader { Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off }\n"
    "  SetTexture [_MainTex] { combine texture } } }\n"
    "Fallback Off }\n";

// Both GLSL stages sit in the "vp" string behind VERTEX and FRAGMENT; the "fp" program holds just
// the marker. The window depth goes to all four channels.
const char kDepthTexture[] =
    "Shader \"Hidden/Camera-DepthTexture\" {\n"
    "SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { Fog { Mode Off }\n"
    "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "void main() { gl_FragColor = vec4(gl_FragCoord.z); }\n"
    "#endif\n"
    "\" } }\n"
    "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } }\n"
    "Fallback Off }\n";

// Depth is clamped to 0.999 because fract would turn 1.0 into 0. Subtracting depth.y / 255 removes
// from the first byte what the second one carries: 0.5 gives y = 0.5 and x = 127/255, and x +
// y/255 is 0.5 again. View-space z is negative in front of the camera, hence the minus.
const char kDepthNormalTexture[] =
    "Shader \"Hidden/Camera-DepthNormalTexture\" {\n"
    "SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { Fog { Mode Off }\n"
    "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
    "varying highp vec4 normalAndDepth;\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex; attribute vec3 _glesNormal;\n"
    "uniform mat4 glstate_matrix_mvp; uniform mat4 glstate_matrix_modelview0;\n"
    "uniform mat4 glstate_matrix_invtrans_modelview0; uniform vec4 _ProjectionParams;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "  normalAndDepth.xyz = (glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz;\n"
    "  normalAndDepth.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "void main() {\n"
    "  highp vec3 n = normalize(normalAndDepth.xyz);\n"
    "  highp vec2 encoded = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;\n"
    "  highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(normalAndDepth.w, 0.0, 0.999));\n"
    "  depth.x -= depth.y / 255.0;\n"
    "  gl_FragColor = vec4(encoded, depth);\n"
    "}\n"
    "#endif\n"
    "\" } }\n"
    "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } }\n"
    "Fallback Off }\n";

// Adding a row is enough to publish a shader, since the count and the lookup both follow the
// array.
const BuiltinImageShader kEntries[] = {
    { "Internal-BlitCopy.shader", "Hidden/BlitCopy", kBlitCopy },
    { "Camera-DepthTexture.shader", "Hidden/Camera-DepthTexture", kDepthTexture },
    { "Camera-DepthNormalTexture.shader", "Hidden/Camera-DepthNormalTexture", kDepthNormalTexture },
    { "Internal-PrePassLighting.shader", "Hidden/Internal-PrePassLighting", GetPrePassLightingShaderSource() },
    { "Internal-PrePassCollectShadows.shader", "Hidden/Internal-PrePassCollectShadows",
        GetPrePassCollectShadowsShaderSource() },
    { "Internal-CombineDepthNormals.shader", "Hidden/Internal-CombineDepthNormals", GetCombineDepthNormalsShaderSource() },
    { "Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur", kShadowScreenBlurShader },
    { "Shadow-ScreenBlurRotated.shader", "Hidden/Shadow-ScreenBlurRotated", kShadowScreenBlurRotatedShader },
};
} // namespace

const char* GetBuiltinImageShaderSource(const char* name)
{
    // strcmp must not receive null.
    if (name == nullptr)
        return nullptr;
    for (const BuiltinImageShader& entry : kEntries)
        if (std::strcmp(name, entry.fileName) == 0 || std::strcmp(name, entry.shaderName) == 0)
            return entry.source;
    return nullptr;
}

const BuiltinImageShader* GetBuiltinImageShaders(std::size_t& count)
{
    count = sizeof(kEntries) / sizeof(kEntries[0]);
    return kEntries;
}
