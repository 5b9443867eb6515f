#pragma once
// Capability probe of an OpenGL ES 2.0 context.

struct GraphicsCaps;

// Fills the capability record from the current context (driver strings, extensions, limits and
// the render-target format tests) and prints the driver report to the console.
void InitGLES20Caps(GraphicsCaps& caps);
// Tests describe other drivers through GLCapsProbeOverrides (GLDriverInfo.h).
