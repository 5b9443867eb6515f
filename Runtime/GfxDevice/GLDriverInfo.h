#pragma once
// The GL information log both GL devices print when they probe a context: renderer, vendor and
// version strings (with the driver version taken from the version string), the extension string
// and the video-memory estimate. Tests may describe another driver through probe overrides,
// which both probes read.

#include "Runtime/GfxDevice/GLDispatch.h"

struct GraphicsCaps;

// glGetIntegerv of one value; the preset when GL leaves it unchanged.
GLint GetGLInteger(GLenum name, GLint preset);

// Lets tests describe another driver: each non-null string replaces GL's answer for the probe.
struct GLCapsProbeOverrides
{
    const char* renderer = nullptr;
    const char* vendor = nullptr;
    const char* version = nullptr;
    const char* extensions = nullptr;
};
// Installs overrides for the following probes (null removes them). The record is not copied.
void SetGLCapsProbeOverrides(const GLCapsProbeOverrides* overrides);
const GLCapsProbeOverrides* GetGLCapsProbeOverrides();

// Fills the driver strings and the video-memory estimate of the record, prints them and the
// extension string to the console, and makes the extension queries read the new context's string.
void LogGLDriverInfo(GraphicsCaps& caps);
