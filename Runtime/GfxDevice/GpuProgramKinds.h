#pragma once
// Program kinds: the stage a GPU program runs at (the slot a pass keeps it in) and the kind of
// program text, told by the tag the text starts with.

#include <cstdint>

// Program stage; a pass holds one program slot per stage (slot 0 is never used).
enum GpuProgramKind : std::int32_t
{
    kGpuProgramNone = 0,
    kGpuProgramVertex = 1,    // "vp"
    kGpuProgramFragment = 2,  // "fp"
    kGpuProgramGeometry = 3,  // "gp"
    kGpuProgramHull = 4,      // "hp"
    kGpuProgramDomain = 5,    // "dp"
    kGpuProgramKindCount = 6
};

// The stage named by a "Program" block's kind string (exact, case-sensitive), or kGpuProgramNone.
GpuProgramKind GpuProgramKindFromString(const char* kind);
// "vp", "fp", "gp", "hp", "dp"; "" for kGpuProgramNone and out-of-range values.
const char* GetGpuProgramKindString(int kind);

// Kind of a program text, from its leading tag.
enum GpuProgramTextKind : std::int32_t
{
    kGpuProgramTextUnrecognized = 0, // none of the tags below
    kGpuProgramTextARBVertex,        // "!!ARBvp1.0", "3.0-!!ARBvp1.0"
    kGpuProgramTextARBFragment,      // "!!ARBfp1.0", "3.0-!!ARBfp1.0"
    kGpuProgramTextGLSL,             // "!!GLSL"
    kGpuProgramTextGLES3,            // "!!GLES3"
    kGpuProgramTextGLES,             // "!!GLES": GLSL ES 2 vertex and fragment text
    kGpuProgramTextATIfs,            // "!!ATIfs1.0"
    kGpuProgramTextD3D,              // the Direct3D profiles ("vs_2_0", "ps_5_0", ...)
    kGpuProgramTextConsole,          // console and Flash profiles ("vs_360", "agal_ps", ...)
    kGpuProgramTextError             // "!!error": failed to compile offline
};

GpuProgramTextKind GetGpuProgramTextKind(const char* text);

// Whether a device of the given renderer kind can take the text at all: renderer kind 4 takes
// everything; "!!GLES" is usable on kinds 8 and 10; every other recognised tag is refused;
// "!!error" and unrecognised texts are accepted (compiling them reports the problem).
// "!!ATIfs1.0" prints a console line.
bool DetectGpuProgramType(const char* text, int rendererKind);
