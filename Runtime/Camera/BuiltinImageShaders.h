#pragma once
// The built-in shaders of the image blits and the camera depth textures, as Tintcraft source:
// "Hidden/BlitCopy" (a fixed-function copy of _MainTex, so both devices can run it),
// "Hidden/Camera-DepthTexture" and "Hidden/Camera-DepthNormalTexture" (GLSL ES; the second packs
// the view-space normal in red and green and the linear depth over blue and alpha), the light
// pre-pass's "Hidden/Internal-PrePassLighting", "Hidden/Internal-PrePassCollectShadows" and
// "Hidden/Internal-CombineDepthNormals" (resource "Internal-CombineDepthNormals.shader"), and the
// screen-space shadow blurs "Hidden/Shadow-ScreenBlur" and "Hidden/Shadow-ScreenBlurRotated"
// (ScreenSpaceShadows.h). The data-folder builder stores them in the built-in resources; tests
// parse them directly.


#include <cstddef>

struct BuiltinImageShader
{
    const char* fileName;   // the built-in resource's name
    const char* shaderName; // the name the shader declares, under which the name table lists it
    const char* source;
};

// Every built-in image shader; count receives how many.
const BuiltinImageShader* GetBuiltinImageShaders(std::size_t& count);

// The source for a built-in resource file name ("Internal-BlitCopy.shader", ...) or a shader name
// ("Hidden/BlitCopy", ...); null for any other.
const char* GetBuiltinImageShaderSource(const char* name);
