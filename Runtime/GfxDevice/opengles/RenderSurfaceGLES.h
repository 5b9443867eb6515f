#pragma once
// Render surfaces of the OpenGL ES 1.1 device for GL objects the shell made for a display: the
// same records as the ES 2.0 device's (RenderSurfaceGLES20.h), for contexts of API 1.

#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(GfxDeviceGLES, RenderSurfaceHandle, CreateColorSurfaceForGLObjectsGLES,
    (RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer, std::int32_t width, std::int32_t height, bool is16bit));
ORVEL_ENTRY_POINT(GfxDeviceGLES, RenderSurfaceHandle, CreateDepthSurfaceForGLObjectsGLES,
    (RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer, std::int32_t width, std::int32_t height, bool hasStencil));
ORVEL_ENTRY_POINT(GfxDeviceGLES, void, ReleaseColorSurfaceForGLObjectsGLES, (RenderSurfaceHandle& handle));
ORVEL_ENTRY_POINT(GfxDeviceGLES, void, ReleaseDepthSurfaceForGLObjectsGLES, (RenderSurfaceHandle& handle));
// The framebuffer the ES 1.1 device renders into when no render texture is current.
ORVEL_ENTRY_POINT(GfxDeviceGLES, void, SetDefaultFramebufferGLES, (GLuint framebuffer));
