#pragma once
// Render surfaces of the OpenGL ES 1.1 device (through GL_OES_framebuffer_object): the surface
// records, the current targets, the default framebuffer, and the wrappers of GL objects the
// shell made for a display (the same records as the ES 2.0 device's, for contexts of API 1).
//
// The current targets and the default framebuffer are process-wide, like the device; main thread
// only. The device's own off-screen framebuffer name lives in its GL shadow (DeviceStateGLES).

#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/GLRenderSurface.h"

class GfxDeviceGLES;

// The record both GL devices keep (depth formats here: 0 none, 1 16-bit, 2 24-bit).
typedef RenderSurfaceGL RenderSurfaceGLES;

RenderSurfaceHandle CreateColorSurfaceForGLObjectsGLES(RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, bool is16bit);
RenderSurfaceHandle CreateDepthSurfaceForGLObjectsGLES(RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, bool hasStencil);
void ReleaseColorSurfaceForGLObjectsGLES(RenderSurfaceHandle& handle);
void ReleaseDepthSurfaceForGLObjectsGLES(RenderSurfaceHandle& handle);
// The framebuffer the ES 1.1 device renders into when no render texture is current.
void SetDefaultFramebufferGLES(GLuint framebuffer);

// The default framebuffer, asked of GL once (the bound framebuffer at that time).
GLuint GetDefaultFramebufferGLES();
void EnsureDefaultFramebufferKnownGLES();
// The bound framebuffer (0 without the extension, or when asking raises a GL error).
GLuint QueryBoundFramebufferGLES();

RenderSurfaceGLES* GetCurrentColorSurfaceGLES();
RenderSurfaceGLES* GetCurrentDepthSurfaceGLES();
// False only while the current colour surface has a depth render-texture format.
bool IsColorTargetWritableGLES();
// Format of the current colour surface, else of the default framebuffer from its channel bits
// (8/8/8/8 -> 0, 4/4/4/4 -> 5, 5/6/5/0 -> 4, 5/5/5/1 -> 6, anything else 0).
std::int32_t GetCurrentColorFormatGLES();
// Forgets the current targets and the default framebuffer without GL calls (a new context).
// While set, destroying a surface frees its record only: its renderbuffer belongs to a lost
// context, and the new context may already use the same number.
void SetSurfacesOfLostContextGLES(bool lost);
void ForgetRenderTargetStateGLES();
