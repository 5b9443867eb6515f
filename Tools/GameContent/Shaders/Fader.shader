// Screen fades: the material's colour over everything, alpha blended.
Shader "Game/Fader" {
Properties { _Color ("Colour", Color) = (0,0,0,1) }
SubShader { Tags { "Queue"="Transparent" } Pass { Cull Off ZWrite Off ZTest Always Blend SrcAlpha OneMinusSrcAlpha
Program "vp" { SubProgram "gles " { "!!GLES
varying vec2 t;
#ifdef VERTEX
attribute vec4 _glesVertex; attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; t = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
" } }
Program "fp" { SubProgram "gles " { "!!GLES" } }
} }
}
