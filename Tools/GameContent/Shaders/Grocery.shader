// The gameplay's models: the atlas over the vertex colour (the colour shows where the atlas is
// clear), times twice the material's colour, so a grey tint (0.5) leaves a model as drawn; opaque.
Shader "Game/Grocery" {
Properties { _MainTex ("Base", 2D) = "white" {} _Color ("Tint", Color) = (0.5,0.5,0.5,1) }
SubShader { Pass { Cull Back ZWrite On
Program "vp" { SubProgram "gles " { "!!GLES
varying vec2 t; varying vec4 c;
#ifdef VERTEX
attribute vec4 _glesVertex; attribute vec4 _glesColor; attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; t = _glesMultiTexCoord0.xy; c = _glesColor; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex; uniform vec4 _Color;
void main() { vec4 a = texture2D(_MainTex, t); gl_FragColor = vec4(mix(c.rgb, a.rgb, a.a), 1.0) * _Color * 2.0; }
#endif
" } }
Program "fp" { SubProgram "gles " { "!!GLES" } }
} }
}
