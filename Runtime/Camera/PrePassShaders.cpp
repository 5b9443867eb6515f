// The built-in shaders of the light pre-pass, as Tintcraft source with GLSL ES programs.
//
// Normals buffer (written by the materials' "PREPASSBASE" passes): rgb the world-space normal as
// n * 0.5 + 0.5, alpha the linear depth along the view over the far plane. The lighting shader
// rebuilds the pixel's world position from that depth and the ray the loop hands it in the
// normal channel (the camera-space point on the near plane, +z forward); a cube drawn around a
// light carries a zero normal and takes the ray from its own position.
//
// Light buffer: pass 0 multiplies exp2(-light) into a buffer cleared to white (LDR); pass 1 adds
// the light into a buffer cleared to black (HDR). One program variant per light keyword, and the
// shadowed ones: a directional light's shadows collected on screen (SHADOWS_SCREEN), a spot light's
// depth map (SHADOWS_DEPTH: the pixel is in shadow where the map is nearer the light than the
// pixel under "_World2Shadow") and a point light's cube (SHADOWS_CUBE). A point light's cookie is a
// cube map looked up along the light-space direction to the pixel.
//
// Point-light shadow cubes hold the distance to the light over its range, packed over the four
// channels as the caster passes write it: rgba = fract(d * (1, 255, 65025, 16581375)) less each
// next channel's share (a caster writing d into red alone reads back nearly the same). A pixel
// counts as shadowed when the stored distance is below 97 % of its own, which keeps lit surfaces
// clear of their own texels. Depth maps are compared exactly; casters carry the bias. Soft
// shadows (SHADOWS_SOFT) of spot and point lights average four taps half a texel (the
// "_ShadowOffsets" of the map) around the pixel's place in the map; in the cube the taps spread
// by one texel's angle. Every
// shadow fades out towards the shadow distance: "_LightShadowData" z and w scale and offset the
// pixel's view depth (or its distance to the shadow sphere's centre when
// "orvel_ShadowFadeCenterAndType" w is 1) into the amount of light let through.

#include "Runtime/Camera/PrePassRenderLoop.h"

namespace
{
#define PREPASS_LIGHT_VERTEX                                                                        \
    "varying highp vec4 screenPos;\nvarying highp vec3 ray;\n"                                    \
    "#ifdef VERTEX\n"                                                                               \
    "attribute vec4 _glesVertex; attribute vec3 _glesNormal;\n"                                     \
    "uniform mat4 glstate_matrix_mvp; uniform mat4 glstate_matrix_modelview0;\n"                    \
    "void main() {\n"                                                                               \
    "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"                                           \
    "  screenPos = gl_Position;\n"                                                                  \
    "  highp vec3 viewPos = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);\n" \
    "  ray = dot(_glesNormal, _glesNormal) > 0.0 ? _glesNormal : viewPos;\n"                       \
    "}\n"                                                                                           \
    "#endif\n"

#define PREPASS_LIGHT_FRAGMENT                                                                      \
    "#ifdef FRAGMENT\n"                                                                             \
    "uniform sampler2D _CameraNormalsTexture; uniform highp vec4 _ProjectionParams;\n"              \
    "uniform highp mat4 _CameraToWorld; uniform highp vec4 _LightPos; uniform highp vec4 _LightDir;\n" \
    "uniform mediump vec4 _LightColor; uniform highp mat4 _LightMatrix0;\n"                         \
    "#ifdef POINT_COOKIE\nuniform samplerCube _LightTexture0;\n#else\nuniform sampler2D _LightTexture0;\n#endif\n" \
    "#ifdef SHADOWS_CUBE\nuniform samplerCube _ShadowMapTexture;\n#else\nuniform sampler2D _ShadowMapTexture;\n#endif\n" \
    "uniform highp mat4 _World2Shadow; uniform highp vec4 _LightPositionRange; uniform highp vec4 _LightShadowData;\n" \
    "uniform highp vec4 orvel_ShadowFadeCenterAndType;\n"                                          \
    "uniform highp vec4 _ShadowOffsets0; uniform highp vec4 _ShadowOffsets1;\n"                    \
    "uniform highp vec4 _ShadowOffsets2; uniform highp vec4 _ShadowOffsets3;\n"                    \
    "void main() {\n"                                                                               \
    "  highp vec2 uv = screenPos.xy / screenPos.w * 0.5 + 0.5;\n"                                  \
    "  mediump vec4 stored = texture2D(_CameraNormalsTexture, uv);\n"                               \
    "  mediump vec3 n = normalize(stored.xyz * 2.0 - 1.0);\n"                                       \
    "  highp vec3 viewPos = ray * (stored.w * _ProjectionParams.z / ray.z);\n"                      \
    "  highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;\n"                          \
    "  mediump float atten = 1.0;\n"                                                                \
    "#if defined(DIRECTIONAL) || defined(DIRECTIONAL_COOKIE)\n"                                     \
    "  mediump vec3 toLight = -_LightDir.xyz;\n"                                                    \
    "#else\n"                                                                                       \
    "  highp vec3 offset = _LightPos.xyz - worldPos;\n"                                             \
    "  highp float d2 = dot(offset, offset) * _LightPos.w;\n"                                       \
    "  mediump vec3 toLight = normalize(offset);\n"                                                 \
    "  atten = d2 < 1.0 ? 1.0 / (1.0 + 25.0 * d2) : 0.0;\n"                                         \
    "#endif\n"                                                                                      \
    "#ifdef SPOT\n"                                                                                 \
    "  highp vec4 cookie = _LightMatrix0 * vec4(worldPos, 1.0);\n"                                  \
    "  atten *= cookie.w < 0.0 ? texture2DProj(_LightTexture0, cookie).w : 0.0;\n"                  \
    "#endif\n"                                                                                      \
    "#ifdef DIRECTIONAL_COOKIE\n"                                                                   \
    "  atten *= texture2D(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xy).w;\n"          \
    "#endif\n"                                                                                      \
    "#ifdef POINT_COOKIE\n"                                                                         \
    "  atten *= textureCube(_LightTexture0, (_LightMatrix0 * vec4(worldPos, 1.0)).xyz).w;\n"       \
    "#endif\n"                                                                                      \
    "  highp float shadow = 1.0;\n"                                                                \
    "#ifdef SHADOWS_SCREEN\n"                                                                       \
    "  shadow = texture2D(_ShadowMapTexture, uv).r;\n"                                              \
    "#endif\n"                                                                                      \
    "#ifdef SHADOWS_DEPTH\n"                                                                        \
    "  highp vec4 shadowCoord = _World2Shadow * vec4(worldPos, 1.0);\n"                            \
    "  highp vec3 mapCoord = shadowCoord.xyz / shadowCoord.w;\n"                                    \
    "#ifdef SHADOWS_SOFT\n"                                                                         \
    "  highp vec4 taps = vec4(texture2D(_ShadowMapTexture, mapCoord.xy + _ShadowOffsets0.xy).r,\n"  \
    "      texture2D(_ShadowMapTexture, mapCoord.xy + _ShadowOffsets1.xy).r,\n"                      \
    "      texture2D(_ShadowMapTexture, mapCoord.xy + _ShadowOffsets2.xy).r,\n"                      \
    "      texture2D(_ShadowMapTexture, mapCoord.xy + _ShadowOffsets3.xy).r);\n"                     \
    "  shadow = mix(_LightShadowData.x, 1.0, dot(step(vec4(mapCoord.z), taps), vec4(0.25)));\n"     \
    "#else\n"                                                                                       \
    "  shadow = texture2D(_ShadowMapTexture, mapCoord.xy).r < mapCoord.z ? _LightShadowData.x : 1.0;\n" \
    "#endif\n"                                                                                      \
    "#endif\n"                                                                                      \
    "#ifdef SHADOWS_CUBE\n"                                                                         \
    "  highp vec3 fromLight = worldPos - _LightPositionRange.xyz;\n"                                \
    "  highp vec4 unpack = vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0);\n"           \
    "  highp float pixelDistance = 0.97 * length(fromLight) * _LightPositionRange.w;\n"            \
    "#ifdef SHADOWS_SOFT\n"                                                                         \
    "  highp float spread = 4.0 * _ShadowOffsets1.x * length(fromLight);\n"                        \
    "  highp vec4 taps = vec4(dot(textureCube(_ShadowMapTexture, fromLight + vec3(spread, spread, spread)), unpack),\n" \
    "      dot(textureCube(_ShadowMapTexture, fromLight + vec3(-spread, -spread, spread)), unpack),\n" \
    "      dot(textureCube(_ShadowMapTexture, fromLight + vec3(-spread, spread, -spread)), unpack),\n" \
    "      dot(textureCube(_ShadowMapTexture, fromLight + vec3(spread, -spread, -spread)), unpack));\n" \
    "  shadow = mix(_LightShadowData.x, 1.0, dot(step(vec4(pixelDistance), taps), vec4(0.25)));\n"  \
    "#else\n"                                                                                       \
    "  shadow = dot(textureCube(_ShadowMapTexture, fromLight), unpack) < pixelDistance ? _LightShadowData.x : 1.0;\n" \
    "#endif\n"                                                                                      \
    "#endif\n"                                                                                      \
    "#if defined(SHADOWS_SCREEN) || defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)\n"             \
    "  highp float fadeDistance = orvel_ShadowFadeCenterAndType.w > 0.5 ?\n"                       \
    "      distance(worldPos, orvel_ShadowFadeCenterAndType.xyz) : viewPos.z;\n"                   \
    "  atten *= clamp(shadow + clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);\n" \
    "#endif\n"                                                                                      \
    "  mediump vec3 light = _LightColor.rgb * max(0.0, dot(n, toLight)) * atten;\n"                 \
    "#ifdef HDR_PASS\n"                                                                             \
    "  gl_FragColor = vec4(light, 0.0);\n"                                                          \
    "#else\n"                                                                                       \
    "  gl_FragColor = vec4(exp2(-light), 1.0);\n"                                                   \
    "#endif\n"                                                                                      \
    "}\n"                                                                                           \
    "#endif\n"

#define PREPASS_LIGHT_VARIANT(KEYWORDS, DEFINES)                                                    \
    "SubProgram \"gles \" { Keywords { " KEYWORDS " } \"!!GLES\n" DEFINES PREPASS_LIGHT_VERTEX      \
    PREPASS_LIGHT_FRAGMENT "\" }\n"

#define PREPASS_LIGHT_EMPTY(KEYWORDS) "SubProgram \"gles \" { Keywords { " KEYWORDS " } \"!!GLES\" }\n"

#define PREPASS_LIGHT_PASS(STATE, DEFINES)                                                          \
    "Pass { ZWrite Off ZTest Always Cull Back Fog { Mode Off } " STATE "\n"                         \
    "Program \"vp\" {\n"                                                                            \
    PREPASS_LIGHT_VARIANT("\"POINT\"", DEFINES "#define POINT 1\n")                                \
    PREPASS_LIGHT_VARIANT("\"SPOT\"", DEFINES "#define SPOT 1\n")                                  \
    PREPASS_LIGHT_VARIANT("\"DIRECTIONAL\"", DEFINES "#define DIRECTIONAL 1\n")                    \
    PREPASS_LIGHT_VARIANT("\"POINT_COOKIE\"", DEFINES "#define POINT_COOKIE 1\n")                  \
    PREPASS_LIGHT_VARIANT("\"DIRECTIONAL_COOKIE\"", DEFINES "#define DIRECTIONAL_COOKIE 1\n")      \
    PREPASS_LIGHT_VARIANT("\"DIRECTIONAL\" \"SHADOWS_SCREEN\"",                                     \
        DEFINES "#define DIRECTIONAL 1\n#define SHADOWS_SCREEN 1\n")                              \
    PREPASS_LIGHT_VARIANT("\"DIRECTIONAL_COOKIE\" \"SHADOWS_SCREEN\"",                              \
        DEFINES "#define DIRECTIONAL_COOKIE 1\n#define SHADOWS_SCREEN 1\n")                       \
    PREPASS_LIGHT_VARIANT("\"SPOT\" \"SHADOWS_DEPTH\"", DEFINES "#define SPOT 1\n#define SHADOWS_DEPTH 1\n") \
    PREPASS_LIGHT_VARIANT("\"POINT\" \"SHADOWS_CUBE\"", DEFINES "#define POINT 1\n#define SHADOWS_CUBE 1\n") \
    PREPASS_LIGHT_VARIANT("\"POINT_COOKIE\" \"SHADOWS_CUBE\"",                                      \
        DEFINES "#define POINT_COOKIE 1\n#define SHADOWS_CUBE 1\n")                               \
    PREPASS_LIGHT_VARIANT("\"SPOT\" \"SHADOWS_DEPTH\" \"SHADOWS_SOFT\"",                               \
        DEFINES "#define SPOT 1\n#define SHADOWS_DEPTH 1\n#define SHADOWS_SOFT 1\n")              \
    PREPASS_LIGHT_VARIANT("\"POINT\" \"SHADOWS_CUBE\" \"SHADOWS_SOFT\"",                               \
        DEFINES "#define POINT 1\n#define SHADOWS_CUBE 1\n#define SHADOWS_SOFT 1\n")              \
    PREPASS_LIGHT_VARIANT("\"POINT_COOKIE\" \"SHADOWS_CUBE\" \"SHADOWS_SOFT\"",                        \
        DEFINES "#define POINT_COOKIE 1\n#define SHADOWS_CUBE 1\n#define SHADOWS_SOFT 1\n")       \
    "}\nProgram \"fp\" {\n"                                                                         \
    PREPASS_LIGHT_EMPTY("\"POINT\"") PREPASS_LIGHT_EMPTY("\"SPOT\"") PREPASS_LIGHT_EMPTY("\"DIRECTIONAL\"") \
    PREPASS_LIGHT_EMPTY("\"POINT_COOKIE\"") PREPASS_LIGHT_EMPTY("\"DIRECTIONAL_COOKIE\"")          \
    PREPASS_LIGHT_EMPTY("\"DIRECTIONAL\" \"SHADOWS_SCREEN\"")                                      \
    PREPASS_LIGHT_EMPTY("\"DIRECTIONAL_COOKIE\" \"SHADOWS_SCREEN\"")                               \
    PREPASS_LIGHT_EMPTY("\"SPOT\" \"SHADOWS_DEPTH\"") PREPASS_LIGHT_EMPTY("\"POINT\" \"SHADOWS_CUBE\"") \
    PREPASS_LIGHT_EMPTY("\"POINT_COOKIE\" \"SHADOWS_CUBE\"")                                       \
    PREPASS_LIGHT_EMPTY("\"SPOT\" \"SHADOWS_DEPTH\" \"SHADOWS_SOFT\"")                                \
    PREPASS_LIGHT_EMPTY("\"POINT\" \"SHADOWS_CUBE\" \"SHADOWS_SOFT\"")                                \
    PREPASS_LIGHT_EMPTY("\"POINT_COOKIE\" \"SHADOWS_CUBE\" \"SHADOWS_SOFT\"")                         \
    "} }\n"

const char kLighting[] =
    "Shader \"Hidden/Internal-PrePassLighting\" {\n"
    "Properties { _LightTexture0 (\"\", Any) = \"white\" {} _LightTextureB0 (\"\", 2D) = \"white\" {}\n"
    "  _ShadowMapTexture (\"\", Any) = \"white\" {} }\n"
    "SubShader {\n"
    PREPASS_LIGHT_PASS("Blend DstColor Zero", "")
    PREPASS_LIGHT_PASS("Blend One One", "#define HDR_PASS 1\n")
    "}\nFallback Off }\n";

// Shadows of a directional light collected on screen: red 1 lit, the shadow strength's complement
// where the shadow map is nearer the light than the pixel; alpha the pixel's linear depth over the
// far plane, which the soft-shadow blur compares so that it blends only pixels of one surface.
//
// The second sub-shader ("RenderType" "Opaque") is the replacement the loop draws the forward
// leftovers' depth with before the collection: it writes the normals buffer's encoding (world
// normal, linear depth over far), so the collection finds a leftover where it is. The camera's
// depth-texture shader would write the same depth into the depth buffer but its window depth
// into the colour, which this shader would read as a linear depth nearly twice as far away.
const char kCollectShadows[] =
    "Shader \"Hidden/Internal-PrePassCollectShadows\" {\n"
    "Properties { _ShadowMapTexture (\"\", 2D) = \"white\" {} }\n"
    "SubShader { Pass { ZWrite Off ZTest Always Cull Off Fog { Mode Off }\n"
    "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
    "varying highp vec2 uv;\nvarying highp vec3 ray;\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex; attribute vec3 _glesNormal; attribute vec4 _glesMultiTexCoord0;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; ray = _glesNormal; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform sampler2D _CameraNormalsTexture; uniform sampler2D _ShadowMapTexture;\n"
    "uniform highp vec4 _ProjectionParams; uniform highp mat4 _CameraToWorld; uniform highp mat4 _World2Shadow;\n"
    "uniform highp vec4 _LightShadowData;\n"
    "void main() {\n"
    "  highp float storedDepth = texture2D(_CameraNormalsTexture, uv).w;\n"
    "  highp float depth = storedDepth * _ProjectionParams.z;\n"
    "  highp vec3 worldPos = (_CameraToWorld * vec4(ray * (depth / ray.z), 1.0)).xyz;\n"
    "  highp vec4 coord = _World2Shadow * vec4(worldPos, 1.0);\n"
    "  highp float stored = texture2D(_ShadowMapTexture, coord.xy).r;\n"
    "  gl_FragColor = vec4(stored < coord.z ? _LightShadowData.x : 1.0, 1.0, 1.0, storedDepth);\n"
    "}\n"
    "#endif\n"
    "\" } }\n"
    "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } }\n"
    "SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { Fog { Mode Off }\n"
    "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
    "varying highp vec4 normalAndDepth;\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex; attribute vec3 _glesNormal;\n"
    "uniform mat4 glstate_matrix_mvp; uniform mat4 glstate_matrix_modelview0; uniform mat4 _World2Object;\n"
    "uniform highp vec4 _ProjectionParams;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "  normalAndDepth.xyz = (vec4(_glesNormal, 0.0) * _World2Object).xyz;\n"
    "  normalAndDepth.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "void main() { gl_FragColor = vec4(normalize(normalAndDepth.xyz) * 0.5 + 0.5, normalAndDepth.w); }\n"
    "#endif\n"
    "\" } }\n"
    "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } }\n"
    "Fallback Off }\n";

// The normals buffer re-encoded as the camera's depth-and-normals texture: the view-space normal
// (the camera's space with z towards the viewer) in red and green, the linear depth over blue and
// alpha.
const char kCombineDepthNormals[] =
    "Shader \"Hidden/Internal-CombineDepthNormals\" {\n"
    "SubShader { Pass { ZWrite Off ZTest Always Cull Off Fog { Mode Off }\n"
    "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
    "varying highp vec2 uv;\n"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex; attribute vec4 _glesMultiTexCoord0; uniform mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform sampler2D _CameraNormalsTexture; uniform highp mat4 _WorldToCamera;\n"
    "void main() {\n"
    "  highp vec4 stored = texture2D(_CameraNormalsTexture, uv);\n"
    "  highp vec3 n = normalize((_WorldToCamera * vec4(stored.xyz * 2.0 - 1.0, 0.0)).xyz * vec3(1.0, 1.0, -1.0));\n"
    "  highp vec2 encoded = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;\n"
    "  highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(stored.w, 0.0, 0.999));\n"
    "  depth.x -= depth.y / 255.0;\n"
    "  gl_FragColor = vec4(encoded, depth);\n"
    "}\n"
    "#endif\n"
    "\" } }\n"
    "Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } }\n"
    "Fallback Off }\n";

#undef PREPASS_LIGHT_VERTEX
#undef PREPASS_LIGHT_FRAGMENT
#undef PREPASS_LIGHT_VARIANT
#undef PREPASS_LIGHT_EMPTY
#undef PREPASS_LIGHT_PASS
} // namespace

const char* GetPrePassLightingShaderSource()
{
    return kLighting;
}

const char* GetPrePassCollectShadowsShaderSource()
{
    return kCollectShadows;
}

const char* GetCombineDepthNormalsShaderSource()
{
    return kCombineDepthNormals;
}
