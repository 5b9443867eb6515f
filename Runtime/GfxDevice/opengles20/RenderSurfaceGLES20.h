#pragma once
// Render surfaces of the ES 2.0 device: the records, the wrappers of the display's own GL
// objects, the current render targets and the default framebuffer.

#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/RenderSurface.h"

class GfxDevice;

struct RenderSurfaceGLES2 : RenderSurfaceBase
{
    GLuint renderbuffer; // 0 when none
    // Colour surfaces: a render-texture format code; depth surfaces: 0 none, 1 16-bit, 2 24-bit
    // (with stencil when available).
    std::int32_t format;
    std::int32_t dimension; // colour only: 2 for 2D, 4 for cube
};

const int kMaxColorTargetsGLES20 = 4;

// Wraps GL objects the shell made for the display. A reused record keeps its texture ID; a new
// one gets a new ID mapped to the GL texture. Colour format 4 with the 16-bit flag, else 0; depth
// format 2 with the stencil flag, else 1; one sample, dimension 2, flags 0.
RenderSurfaceHandle CreateColorSurfaceForGLObjects(RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, bool is16bit);
RenderSurfaceHandle CreateDepthSurfaceForGLObjects(RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, bool hasStencil);
// Free such records without touching the GL objects; the handle is nulled.
void ReleaseColorSurfaceForGLObjects(RenderSurfaceHandle& handle);
void ReleaseDepthSurfaceForGLObjects(RenderSurfaceHandle& handle);

// The framebuffer the engine renders into when no render texture is current. Learned from the
// GL binding on first use, or told by the shell after it rebuilt the display surface.
GLuint GetDefaultFramebufferGLES20();
void SetDefaultFramebufferGLES20(GLuint framebuffer);
bool IsDefaultFramebufferKnownGLES20();
// Records the bound framebuffer as the default one when none is known yet, and refreshes the
// device's depth-buffer format when the default framebuffer was (re)learned.
void EnsureDefaultFramebufferKnownGLES20(GfxDevice& device);
// Depth-buffer format of the bound framebuffer from its depth bits: 0 -> 0, 16 -> 1, else 2.
std::int32_t QueryDepthBufferFormatGLES20();

// Current targets.
RenderSurfaceGLES2* GetCurrentColorSurfaceGLES20();
RenderSurfaceGLES2* GetCurrentDepthSurfaceGLES20();
// Format of the first current colour surface, else of the default framebuffer from its colour bits.
std::int32_t GetCurrentColorFormatGLES20();
// False only while the first current colour surface has a depth format.
bool IsCurrentTargetColorGLES20();
// Forgets the current targets and binds the default framebuffer.
void ResetRenderTargetsGLES20();
// Forgets the current targets and the default framebuffer without GL calls (the context is gone).
void ForgetRenderTargetStateGLES20();

// Size of the current target: the first colour surface, else the colour attachment of the bound
// framebuffer when it is a renderbuffer. False when it cannot be told.
bool GetCurrentTargetSizeGLES20(std::int32_t& width, std::int32_t& height);

inline bool IsDepthRenderTextureFormat(std::int32_t format) { return format == 1 || format == 3; }
