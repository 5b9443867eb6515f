// The particle shader, alpha blended, of the levels' own particle materials (a level cannot name the
// resources' shader): texture times vertex colour; its own name, so that the game's particle shader is the
// one its name finds.
Shader "Game/Scene Particle Blended" {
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
