// The menu curtain's shader: the sprite shader of the scenes with the material's colour as a tint
// (the atlas texture times the vertex colour times the tint), alpha blended, both faces, no depth
// writes; its own name, as the scenes' sprite shader has.
Shader "Game/Scene Curtain" {
Properties { _MainTex ("Base", 2D) = "white" {} _Color ("Tint", Color) = (1,1,1,1) }
SubShader { Tags { "Queue"="Transparent" } Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha
Program "vp" { SubProgram "gles " { "!!GLES
varying vec4 c; varying vec2 t;
#ifdef VERTEX
attribute vec4 _glesVertex; attribute vec4 _glesColor; attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; c = _glesColor; t = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex; uniform vec4 _Color;
void main() { gl_FragColor = texture2D(_MainTex, t) * c * _Color; }
#endif
" } }
Program "fp" { SubProgram "gles " { "!!GLES" } }
} }
}
