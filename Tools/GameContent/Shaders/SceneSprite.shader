// The sprite shader of the scenes' own materials (a scene cannot name the resources' sprite shader): the
// atlas texture times the vertex colour, alpha blended, both faces, no depth writes; its own name, so
// that the game's sprite shader is the one its name finds.
Shader "Game/Scene Sprite" {
Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader { Tags { "Queue"="Transparent" } Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha
Program "vp" { SubProgram "gles " { "!!GLES
varying vec4 c; varying vec2 t;
#ifdef VERTEX
attribute vec4 _glesVertex; attribute vec4 _glesColor; attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; c = _glesColor; t = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
void main() { gl_FragColor = texture2D(_MainTex, t) * c; }
#endif
" } }
Program "fp" { SubProgram "gles " { "!!GLES" } }
} }
}
