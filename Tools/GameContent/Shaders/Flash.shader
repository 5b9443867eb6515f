// A model flashing: its texture blended towards the flash colour by the colour's alpha.
Shader "Game/Flash" {
Properties { _MainTex ("Base", 2D) = "white" {} _FlashColor ("Flash", Color) = (1,1,1,0) }
SubShader { Pass { Cull Back ZWrite On
Program "vp" { SubProgram "gles " { "!!GLES
varying vec2 t;
#ifdef VERTEX
attribute vec4 _glesVertex; attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; t = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex; uniform vec4 _FlashColor;
void main() { vec4 base = texture2D(_MainTex, t); gl_FragColor = vec4(mix(base.rgb, _FlashColor.rgb, _FlashColor.a), base.a); }
#endif
" } }
Program "fp" { SubProgram "gles " { "!!GLES" } }
} }
}
