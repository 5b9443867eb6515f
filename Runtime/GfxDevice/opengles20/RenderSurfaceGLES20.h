#pragma once
// Render surfaces of the ES 2.0 device: the records, the wrappers of the display's own GL
// objects, the current render targets and the default framebuffer.

#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/GLRenderSurface.h"

class GfxDevice;

// The record both GL devices keep (depth format 2 is packed with stencil when available).
typedef RenderSurfaceGL RenderSurfaceGLES2;

const int kMaxColorTargetsGLES20 = kMaxColorTargetsGL;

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

// Render-texture surfaces. A colour surface is backed by the GL texture of its texture ID, or,
// without one, by a renderbuffer; a colour format without a renderbuffer format gives no surface
// (null) rather than one without storage. Depth formats: 0 none, 1 16-bit, 2 24-bit (packed with
// stencil when available).
RenderSurfaceHandle CreateColorSurfaceGLES20(GfxDevice& device, std::int32_t textureID, GLuint existingRenderbuffer,
    std::int32_t width, std::int32_t height, std::int32_t dimension, std::uint32_t flags, std::int32_t format,
    std::int32_t samples);
RenderSurfaceHandle CreateDepthSurfaceGLES20(GfxDevice& device, std::int32_t textureID, GLuint existingRenderbuffer,
    std::int32_t width, std::int32_t height, std::uint32_t flags, std::int32_t depthFormat, std::int32_t samples);
// Frees the surface's GL texture, its cached framebuffers and its renderbuffer, then the record.
// Destroying a current target logs once and switches to the back buffer.
void DestroySurfaceGLES20(GfxDevice& device, RenderSurfaceHandle& handle);

// Binds a set of targets through one cached framebuffer per colour/depth pair (the cache keys on
// the kind of object and its name, so a texture ID and a renderbuffer name never collide). True
// when the targets changed. A framebuffer that is not complete is reported once per framebuffer
// and not used: the back buffer becomes the target and the result is false.
bool SetRenderTargetsGLES20(GfxDevice& device, std::int32_t count, RenderSurfaceHandle* colors,
    RenderSurfaceHandle depth, std::int32_t face);
// Discarding: a pending discard of the current first colour surface (and its depth) is sent
// before the next target switch.
void MarkSurfaceForDiscardGLES20(RenderSurfaceHandle handle);
// Resolves a multisampled colour renderbuffer into a colour texture (only with Apple
// multisampling; warns on misuse).
void ResolveSurfaceGLES20(RenderSurfaceHandle source, RenderSurfaceHandle destination, GLuint drawFramebuffer,
    GLuint readFramebuffer);
// Copies a rectangle of the bound framebuffer into level 0 of the colour surface's texture at (0, 0).
void CopyFramebufferToSurfaceGLES20(GfxDevice& device, RenderSurfaceHandle color, RenderSurfaceHandle depth,
    std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
// Drops every cached framebuffer without GL calls (the context is gone).
void ForgetFramebufferCacheGLES20();
// While set, destroying a surface frees its record only: its renderbuffer and framebuffer names
// belong to a lost context, and the new context may already use the same numbers.
void SetSurfacesOfLostContextGLES20(bool lost);
std::size_t GetFramebufferCacheSizeGLES20();
