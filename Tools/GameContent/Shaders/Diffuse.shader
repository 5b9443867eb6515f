// The primitives' default material's shader, found by its name "Diffuse". The game has no light,
// so it shows what a lit surface shows under none but full ambient: texture times colour, opaque.
Shader "Diffuse" {
Properties { _MainTex ("Base", 2D) = "white" {} _Color ("Colour", Color) = (1,1,1,1) }
SubShader { Pass { Cull Back ZWrite On
Program "vp" { SubProgram "gles " { "!!GLES
varying vec2 t;
#ifdef VERTEX
attribute vec4 _glesVertex; attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; t = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex; uniform vec4 _Color;
void main() { gl_FragColor = texture2D(_MainTex, t) * _Color; }
#endif
" } }
Program "fp" { SubProgram "gles " { "!!GLES" } }
} }
}
