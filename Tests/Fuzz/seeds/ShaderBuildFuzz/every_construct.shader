// every construct
Shader "Test/Every Construct" {
Properties {
  [HideInInspector] _Color ("Main Color", Color) = (1, 0.5, 0.25, 1)
  _Vec ("A vector", Vector) = (1, 2, 3, 4)
  _Vec3 ("Float written as vector", Float) = (1, 2, 3)
  _Shininess ("Shininess", Float) = 0.078125
  _Cutoff ("Alpha cutoff", Range(0.01, 1)) = 0.5
  _MainTex ("Base", 2D) = "white" { }
  _Cube ("Reflection", Cube) = "_Skybox" { TexGen CubeReflect }
  _Proj ("Projected", Rect) = "black" { Matrix [_ProjMatrix] LightmapMode }
  _Vol ("Volume", 3D) = "" {}
  _AnyTex ("Any", Any) = "gray" {}
}
Category {
  Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" }
  Blend SrcAlpha OneMinusSrcAlpha
  /* nested /* comments */ are one */
  SubShader {
    LOD 200
    Name "base"
    Pass {
      Tags { LightMode = Vertex }
      Material { Diffuse [_Color] Ambient (1, 1, 1) Specular (0.5, 0.5, 0.5, 1) Emission [_Emit] Shininess [_Shininess] }
      Lighting On SeparateSpecular On ColorMaterial AmbientAndDiffuse
      Fog { Mode Exp2 Density 0.02 Color (0.5, 0.5, 0.5, 1) Range 10, 100 }
      Stencil { Ref 2 ReadMask 15 WriteMask 240 Comp Always Pass Replace Fail Keep ZFail DecrSat
        CompFront Less PassFront IncrSat FailFront Zero ZFailFront Invert
        CompBack Greater PassBack IncrWrap FailBack DecrWrap ZFailBack Replace }
      Offset -1, -1 ColorMask RGB AlphaToMask On
      BindChannels { Bind "Vertex", vertex Bind "normal", normal Bind "texcoord", texcoord0 Bind "Color", color }
      SetTexture [_MainTex] { combine texture * primary Double, texture }
      SetTexture [_Cube] { ConstantColor (0, 0, 0, [_Cutoff]) Matrix [_Rot] combine previous Lerp (constant) texture }
    }
    ZTest Always Cull Front
    Pass {
      ZWrite Off AlphaTest Greater [_Cutoff] BlendOp Min, Add Color [_Color]
      Program "vp" {
        SubProgram "opengl " { "!!ARBvp1.0 skipped" }
        SubProgram "gles " {
          Keywords { "DIRECTIONAL" "SHADOWS_OFF" }
          Bind "vertex" Vertex Bind "texcoord" TexCoord0
          Vector 4 [_Vec] Float 5 [_Shininess] Matrix 0 [_ProjMatrix] SetBuffer 1 [_Buf]
          SetTexture 0 [_MainTex] 2D 0
          ConstBuffer "Globals" 32 Vector 0 [_InBuffer] 3 Matrix 16 [_InBufferM] 3 BindCB "Globals" 0
          "!!GLES
#ifdef VERTEX
void main() {}
#endif"
        }
      }
      Program "fp" { SubProgram { "!!GLES frag" } }
    }
    GrabPass { Name "grab" "_Grabbed" Tags { "LightMode" = "Always" } }
    UsePass "Other/SHADOWCASTER"
  }
}
SubShader { Pass { ColorMask 0 Cull Back ZTest LEqual Blend One One, Zero One Fog { Mode Off } } }
Dependency "BaseShader" = "Test/Base"
CustomEditor "TestEditor"
Fallback "Diffuse", 1
}
