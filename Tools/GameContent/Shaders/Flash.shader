// A model flashing: its texture times twice the flash colour, so grey leaves it as it is and white
// doubles its brightness (the flash tweens the colour between the two).
Shader "Game/Flash" {
Properties { _MainTex ("Base", 2D) = "white" {} _Color ("Flash", Color) = (0.5,0.5,0.5,1) }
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
void main() { vec4 base = texture2D(_MainTex, t); gl_FragColor = vec4(base.rgb * _Color.rgb * 2.0, base.a); }
#endif
" } }
Program "fp" { SubProgram "gles " { "!!GLES" } }
} }
}
