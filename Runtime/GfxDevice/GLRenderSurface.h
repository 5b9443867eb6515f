#pragma once
// What both GL devices do alike with render surfaces: the surface record, the set of current
// targets, the records wrapping GL objects the shell made for a display, the order of destroying
// a surface, the size of the current target and the support of a render-texture format. The
// framebuffer-object calls differ: ES 1.1 reaches them through its framebuffer extension, ES 2.0
// has them in its core, so each device hands its own calls in.
//
// Main (rendering) thread only, like the devices.

#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <cstdint>

class GfxDevice;

struct RenderSurfaceGL : RenderSurfaceBase
{
    GLuint renderbuffer; // 0 when none
    // Colour surfaces: a render-texture format code; depth surfaces: 0 none, 1 16-bit, 2 24-bit
    // (with stencil where the device has it).
    std::int32_t format;
    std::int32_t dimension; // colour only: 2 for 2D, 4 for cube
};

const int kMaxColorTargetsGL = 4;

inline bool IsDepthRenderTextureFormat(std::int32_t format) { return format == 1 || format == 3; }

// True when the capabilities list the render-texture format code as one to render into.
bool IsRenderTextureFormatSupportedGL(std::int32_t format);

// The surfaces a device renders into; none means the back buffer.
struct GLRenderTargets
{
    std::int32_t colorCount = 0;
    RenderSurfaceGL* colors[kMaxColorTargetsGL] = {};
    RenderSurfaceGL* depth = nullptr;

    RenderSurfaceGL* FirstColor() const { return colorCount > 0 ? colors[0] : nullptr; }
    // The surface is the depth target or one of the colour targets.
    bool Holds(const RenderSurfaceGL* surface) const;
    // Every target that is the surface becomes none (the surface is going away).
    void Drop(const RenderSurfaceGL* surface);
    // The first count colour surfaces (the rest none) and the depth surface become current.
    void Store(std::int32_t count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceGL* depthSurface);
    // False only while the first colour surface has a depth format.
    bool IsColorWritable() const;
    // The first colour surface's format, else that of the bound framebuffer from its colour bits.
    std::int32_t ColorFormat() const;
};

// A new record of a surface without GL storage yet.
RenderSurfaceGL* NewRenderSurfaceRecordGL(bool colorSurface, std::int32_t textureID, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, std::uint32_t flags, std::int32_t format, std::int32_t samples,
    std::int32_t dimension);

// Wrap GL objects the shell made for the display. A reused record keeps its texture ID; a new one
// gets a new ID (only with a GL texture unless idWithoutTexture) mapped to the GL texture, and a
// reused ID given no texture loses its mapping when idWithoutTexture. Colour format 4 with the
// 16-bit flag, else 0; depth format 2 with the stencil flag, else 1; one sample, dimension 2,
// flags 0. No GL storage is made.
RenderSurfaceGL* WrapGLObjectsAsColorSurfaceGL(RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, bool is16bit, bool idWithoutTexture);
RenderSurfaceGL* WrapGLObjectsAsDepthSurfaceGL(RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, bool hasStencil, bool idWithoutTexture);
// Frees such a record without touching the GL objects: it stops being a target, its texture ID
// loses its mapping, and the handle is nulled.
void ReleaseGLObjectsSurfaceGL(RenderSurfaceHandle& handle, GLRenderTargets& targets);

// While set, destroying a surface frees its record only: its GL objects belong to a lost
// context, and the new context may already use the same numbers.
void SetSurfacesOfLostContextGL(bool lost);
bool AreSurfacesOfLostContextGL();

// Destroying a surface, in the order both devices keep: nothing for null; a surface of a lost
// context only stops being a target and is freed. Otherwise its texture is freed through the
// device; a current target logs the error and switchToBackBuffer() makes the back buffer current
// (the surface stops being a target whatever the switch did); deleteGLObjects(surface) deletes
// the device's GL objects of the surface; the record is freed and the handle nulled.
void DestroyRenderSurfaceGL(GfxDevice& device, RenderSurfaceHandle& handle, GLRenderTargets& targets,
    void (*switchToBackBuffer)(GfxDevice& device), void (*deleteGLObjects)(RenderSurfaceGL& surface));

// The framebuffer-object calls as a device reaches them (the extension's entry points have the
// signatures of the core calls, and its enum values are the core ones).
struct GLFramebufferCalls
{
    GLGenFramebuffersOESProc genFramebuffers;
    GLBindFramebufferOESProc bindFramebuffer;
    GLDeleteFramebuffersOESProc deleteFramebuffers;
    GLCheckFramebufferStatusOESProc checkFramebufferStatus;
    GLFramebufferTexture2DOESProc framebufferTexture2D;
    GLFramebufferRenderbufferOESProc framebufferRenderbuffer;
    GLGetFramebufferAttachmentParameterivOESProc getFramebufferAttachmentParameteriv;
    GLGenRenderbuffersOESProc genRenderbuffers;
    GLBindRenderbufferOESProc bindRenderbuffer;
    GLDeleteRenderbuffersOESProc deleteRenderbuffers;
    GLRenderbufferStorageOESProc renderbufferStorage;
    GLGetRenderbufferParameterivOESProc getRenderbufferParameteriv;
};
// ES 1.1's: the framebuffer extension's loaded entry points (null where the lookup found none).
GLFramebufferCalls FramebufferCallsOES();
// ES 2.0's: the core calls.
const GLFramebufferCalls& FramebufferCallsCore();

// The size of the colour renderbuffer attached to the bound framebuffer, leaving the renderbuffer
// binding as it was. False, with nothing written, when the colour attachment is not a renderbuffer.
bool QueryColorRenderbufferSizeGL(const GLFramebufferCalls& calls, std::int32_t& width, std::int32_t& height);
