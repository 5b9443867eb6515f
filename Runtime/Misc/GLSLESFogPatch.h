#pragma once

// Fog for OpenGL ES 2 programs written without it: their GLSL source is rewritten just before
// compilation. The vertex text gains the fog uniforms and varyings and the per-vertex fog factor
// after its gl_Position statement; the fragment text blends its final colour with the fog colour.
// The device supplies "_orvel_FogParams" (linear: z, w; exponential: y; exponential squared: x,
// each against the clip-space depth) and "_orvel_FogColor".

#include <string>

enum GLSLFogMode
{
    kGLSLFogLinear = 1,
    kGLSLFogExp = 2,
    kGLSLFogExp2 = 3
};

// Whether two more varyings fit beside those the vertex text declares ("varying " occurrences)
// on a device with maxVaryingVectors.
bool VaryingsFit(const std::string& vertexSource, int maxVaryingVectors);

// Patches both texts for the fog mode: with perVertexColor the fog factor and the pre-multiplied
// fog colour are computed per vertex (two varyings), otherwise one float varying carries the
// factor and the fragment text blends. False when a text lacks what the patch needs (then both
// texts may be partly patched and must be discarded).
bool PatchGLSLForFog(std::string& vertexSource, std::string& fragmentSource, int fogMode, bool perVertexColor);

// The version of a leading "#version" directive; 0 without one.
int GetGLSLVersion(const std::string& source);

// Uniform reflection: *endsWithArrayIndex (optional) is set when the name has 4 or more characters
// and ends with "[0]"; true when the reported size is above 1 or that is the case.
bool IsUniformArrayName(const char* name, int nameLength, int arraySize, bool* endsWithArrayIndex);
