#pragma once
// The sprite shaders of the tests and benchmarks that draw the sprite kit: texture times vertex
// colour, alpha blended, unlit, with no depth write; the vertex program reads positions, colours
// and UVs only, so skinned meshes (which skin positions) draw with them too. The transparent one
// is drawn in the transparent queue (farthest first), so a label in front of a control is drawn
// after it; the plain one in the geometry queue.

// The pass both shaders share.
#define ORVEL_TEST_SPRITE_PASS                                                                                           \
    "Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha\n"                                                       \
    "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"                                                                 \
    "varying vec4 c; varying vec2 t;\n#ifdef VERTEX\nattribute vec4 _glesVertex; attribute vec4 _glesColor;\n"          \
    "attribute vec4 _glesMultiTexCoord0; uniform mat4 glstate_matrix_mvp;\n"                                             \
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; c = _glesColor; t = _glesMultiTexCoord0.xy; }\n#endif\n" \
    "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvoid main() { gl_FragColor = texture2D(_MainTex, t) * c; }\n#endif\n"  \
    "\" } }\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }"

inline constexpr const char kSpriteShaderSource[] =
    "Shader \"Test/Sprite\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
    "SubShader { " ORVEL_TEST_SPRITE_PASS;

inline constexpr const char kTransparentSpriteShaderSource[] =
    "Shader \"Test/Sprite Transparent\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
    "SubShader { Tags { \"Queue\"=\"Transparent\" } " ORVEL_TEST_SPRITE_PASS;

#undef ORVEL_TEST_SPRITE_PASS
