#pragma once
// The parts of the capability probe that the ES 1.1 and ES 2.0 devices read the same way, each
// called from its own probe (InitGLESCaps, InitGLES20Caps), which sets everything else: the
// filtering extensions, the compressed texture formats the extensions name, and the engine flags
// other subsystems read. All of it reads the current context's extension string only.

struct GraphicsCaps;

// Anisotropic filtering (with its largest level), mip-level bias and the maximum mip level.
void ProbeTextureFilteringCapsGL(GraphicsCaps& caps);

// DXT, PVRTC, ETC and ATC from their extensions (DXT3 and DXT5 also from the browser's own
// extensions when `browserDxt` is set); ARGB32, BGR24 and AlphaLum16 have no GL format and are
// never supported.
void ProbeCompressedTextureFormatsGL(GraphicsCaps& caps, bool browserDxt);

// The flags other subsystems read that both devices set alike; `shaderPath` says the device runs
// GLSL programs (the forward shader path), which only ES 2.0 does.
void SetEngineFlagsGL(GraphicsCaps& caps, bool shaderPath);
