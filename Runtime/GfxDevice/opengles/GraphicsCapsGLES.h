#pragma once
// Capability probe of an OpenGL ES 1.1 context.

struct GraphicsCaps;

// Fills the capability record from the current ES 1.1 context: the GL information log, limits,
// extensions, texture formats and the render-texture format tests. A missing capability only
// lowers the record; nothing fails.
void InitGLESCaps(GraphicsCaps& caps);
