#pragma once
// Capability probe of an OpenGL ES 2.0 context.

struct GraphicsCaps;

// Fills the capability record from the current context (driver strings, extensions, limits and
// the render-target format tests) and prints the driver report to the console.
void InitGLES20Caps(GraphicsCaps& caps);

// Lets tests describe another driver: each non-null string replaces GL's answer for the probe.
struct GLES20CapsProbeOverrides
{
    const char* renderer = nullptr;
    const char* vendor = nullptr;
    const char* version = nullptr;
    const char* extensions = nullptr;
};
// Installs overrides for the following probes (null removes them). The record is not copied.
void SetGLES20CapsProbeOverrides(const GLES20CapsProbeOverrides* overrides);
