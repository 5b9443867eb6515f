#pragma once
// The parts of the capability probe that the ES 1.1 and ES 2.0 devices read the same way, each
// called from its own probe (InitGLESCaps, InitGLES20Caps), which sets everything else: the
// filtering extensions, the compressed texture formats the extensions name, and the engine flags
// other subsystems read. All of it reads the current context's extension string only.

struct GLFramebufferCalls;
struct GraphicsCaps;

// The start of both probes: the driver strings and extension report (GLDriverInfo), the extension
// entry points, and the vendors told by the renderer string (Mali, Adreno).
void StartCapsProbeGL(GraphicsCaps& caps);
// Whether the renderer string names the word (a GPU family).
bool RendererStringHasGL(const GraphicsCaps& caps, const char* word);

// Anisotropic filtering (with its largest level), mip-level bias and the maximum mip level.
void ProbeTextureFilteringCapsGL(GraphicsCaps& caps);

// DXT, PVRTC, ETC and ATC from their extensions (DXT3 and DXT5 also from the browser's own
// extensions when `browserDxt` is set); ARGB32, BGR24 and AlphaLum16 have no GL format and are
// never supported.
void ProbeCompressedTextureFormatsGL(GraphicsCaps& caps, bool browserDxt);

// Whether colour textures of 5-6-5, 4-4-4-4 and 5-5-5-1 storage (render-texture formats 4, 5 and
// 6) can be rendered into: each is tried as the colour attachment, beside a 16-bit depth
// renderbuffer, of an 8x8 framebuffer made through the device's framebuffer calls. The previous
// framebuffer and renderbuffer bindings are put back and what the test made is deleted.
void ProbeSixteenBitRenderTextureFormatsGL(GraphicsCaps& caps, const GLFramebufferCalls& calls);

// The flags other subsystems read that both devices set alike; `shaderPath` says the device runs
// GLSL programs (the forward shader path), which only ES 2.0 does.
void SetEngineFlagsGL(GraphicsCaps& caps, bool shaderPath);
