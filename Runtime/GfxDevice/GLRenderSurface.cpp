/*
 * Keeps the records of render surfaces and the set a device currently renders into, and destroys
 * them in an order that leaves no target pointing at a freed record. Records are either filled for
 * a new surface or wrapped around existing GL objects, and both kinds are owned through a handle
 * that is nulled on release. The device passes in its target set and its own GL deletion and
 * switching functions. One flag, shared by all surfaces, makes destruction skip GL after a context
 * loss. The framebuffer calls go through a table, so the size query serves both GL versions.
 */
#include "Runtime/GfxDevice/GLRenderSurface.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLFramebuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Utilities/LogAssert.h"

bool IsRenderTextureFormatSupportedGL(std::int32_t format)
{
    // The range check must come first, because the code indexes the capability table.
    return format >= 0 && format < kRTFormatCount && GetGraphicsCaps().supportsRenderTextureFormat[format];
}

// ------------------------------------------------------------------------------------------------
// Current targets

bool GLRenderTargets::Holds(const RenderSurfaceGL* surface) const
{
    // Expects a real surface: with no depth target set, null would match here.
    if (depth == surface)
        return true;
    for (int i = 0; i < colorCount; ++i)
    {
        if (colors[i] == surface)
            return true;
    }
    return false;
}

// Clears every slot, not just the first colorCount, and leaves colorCount alone. FirstColor() can
// therefore return null with a count above zero, which IsColorWritable() and ColorFormat() treat
// as having no colour surface.
void GLRenderTargets::Drop(const RenderSurfaceGL* surface)
{
    for (RenderSurfaceGL*& color : colors)
    {
        if (color == surface)
            color = nullptr;
    }
    if (depth == surface)
        depth = nullptr;
}

void GLRenderTargets::Store(std::int32_t count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceGL* depthSurface)
{
    // The count is stored as given and Holds() loops up to it, so it must not exceed
    // kMaxColorTargetsGL. Slots past it are nulled so that no earlier target lingers.
    colorCount = count;
    for (int i = 0; i < kMaxColorTargetsGL; ++i)
        colors[i] = i < count ? static_cast<RenderSurfaceGL*>(colorSurfaces[i]) : nullptr;
    depth = depthSurface;
}

bool GLRenderTargets::IsColorWritable() const
{
    const RenderSurfaceGL* color = FirstColor();
    return color == nullptr || !IsDepthRenderTextureFormat(color->format);
}

std::int32_t GLRenderTargets::ColorFormat() const
{
    if (const RenderSurfaceGL* color = FirstColor())
        return color->format;
    return ColorFormatOfBoundFramebufferGL();
}

// ------------------------------------------------------------------------------------------------
// Records

RenderSurfaceGL* NewRenderSurfaceRecordGL(bool colorSurface, std::int32_t textureID, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, std::uint32_t flags, std::int32_t format, std::int32_t samples,
    std::int32_t dimension)
{
    // The caller owns the record, which must be freed with ORVEL_DELETE under the same
    // kMemGfxDevice label. hasStencil is not among the parameters and is left for the caller to
    // set.
    RenderSurfaceGL* surface = ORVEL_NEW(RenderSurfaceGL, kMemGfxDevice)();
    surface->textureID = textureID;
    surface->renderbuffer = renderbuffer;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->flags = flags;
    surface->colorSurface = colorSurface;
    surface->format = format;
    surface->dimension = dimension;
    return surface;
}

namespace
{
// Shared part of both wrappers: finds or makes the record, resets it and updates the ID mapping.
// The format is left to the wrapper, since colour and depth records number their formats
// differently.
RenderSurfaceGL* PrepareGLObjectsRecord(RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, bool colorSurface, bool idWithoutTexture)
{
    RenderSurfaceGL* surface = static_cast<RenderSurfaceGL*>(reuse);
    std::int32_t textureID = 0;
    if (surface == nullptr)
    {
        surface = ORVEL_NEW(RenderSurfaceGL, kMemGfxDevice)();
        GfxDevice* device = GetGfxDevice();
        textureID = device && (texture != 0 || idWithoutTexture) ? device->NewTextureID() : 0;
    }
    else
    {
        // Read before the whole record is overwritten below, or the ID that others may already
        // refer to would be lost.
        textureID = surface->textureID;
    }
    *surface = RenderSurfaceGL();
    surface->textureID = textureID;
    if (textureID != 0)
    {
        // With no texture and idWithoutTexture false, an existing mapping stays as it was.
        if (texture != 0)
            TextureIdMap::Update(textureID, texture);
        else if (idWithoutTexture)
            TextureIdMap::Remove(textureID);
    }
    surface->colorSurface = colorSurface;
    surface->renderbuffer = renderbuffer;
    surface->width = width;
    surface->height = height;
    surface->samples = 1;
    surface->dimension = 2;
    surface->flags = 0;
    return surface;
}
} // namespace

RenderSurfaceGL* WrapGLObjectsAsColorSurfaceGL(RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, bool is16bit, bool idWithoutTexture)
{
    RenderSurfaceGL* surface = PrepareGLObjectsRecord(reuse, texture, renderbuffer, width, height, true, idWithoutTexture);
    // Neither code counts as a depth format in IsDepthRenderTextureFormat(), so a wrapped colour
    // surface keeps IsColorWritable() true.
    surface->format = is16bit ? 4 : 0;
    return surface;
}

RenderSurfaceGL* WrapGLObjectsAsDepthSurfaceGL(RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, bool hasStencil, bool idWithoutTexture)
{
    RenderSurfaceGL* surface = PrepareGLObjectsRecord(reuse, texture, renderbuffer, width, height, false, idWithoutTexture);
    surface->hasStencil = hasStencil;
    // These are depth-surface codes. IsDepthRenderTextureFormat() reads colour codes and must not
    // be applied to them.
    surface->format = hasStencil ? 2 : 1;
    return surface;
}

void ReleaseGLObjectsSurfaceGL(RenderSurfaceHandle& handle, GLRenderTargets& targets)
{
    RenderSurfaceGL* surface = static_cast<RenderSurfaceGL*>(handle);
    if (surface == nullptr)
        return;
    // Must precede the delete, or the target set would keep a dangling pointer.
    targets.Drop(surface);
    if (surface->textureID != 0)
        TextureIdMap::Remove(surface->textureID);
    ORVEL_DELETE(surface, kMemGfxDevice);
    handle = nullptr;
}

// ------------------------------------------------------------------------------------------------
// Destroying

namespace
{
bool gSurfacesOfLostContext = false;
} // namespace

void SetSurfacesOfLostContextGL(bool lost)
{
    gSurfacesOfLostContext = lost;
}

bool AreSurfacesOfLostContextGL()
{
    return gSurfacesOfLostContext;
}

void DestroyRenderSurfaceGL(GfxDevice& device, RenderSurfaceHandle& handle, GLRenderTargets& targets,
    void (*switchToBackBuffer)(GfxDevice& device), void (*deleteGLObjects)(RenderSurfaceGL& surface))
{
    RenderSurfaceGL* surface = static_cast<RenderSurfaceGL*>(handle);
    if (surface == nullptr)
        return;
    if (gSurfacesOfLostContext)
    {
        // Even without GL work the target set has to forget the record before it is freed.
        // FreeTexture() and deleteGLObjects() are skipped, as they could hit objects of the new
        // context.
        targets.Drop(surface);
        ORVEL_DELETE(surface, kMemGfxDevice);
        handle = nullptr;
        return;
    }
    if (surface->textureID != 0)
        device.FreeTexture(surface->textureID);
    // The switch runs while the record still exists, so the callback can still look at the current
    // targets. It also comes before deleteGLObjects(), so the surface's objects are not deleted
    // while it is still the target.
    if (targets.Holds(surface))
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        switchToBackBuffer(device);
        // Whatever the switch did, the record goes away now.
        targets.Drop(surface);
    }
    deleteGLObjects(*surface);
    ORVEL_DELETE(surface, kMemGfxDevice);
    handle = nullptr;
}

// ------------------------------------------------------------------------------------------------
// Target size

GLFramebufferCalls FramebufferCallsOES()
{
    const GLExtensionEntryPoints& ext = gGLExtensions;
    // Filled by position, so the order must match the members of GLFramebufferCalls. Generating
    // framebuffers and renderbuffers have like signatures, so a swap could compile unnoticed. The
    // table is a copy of the pointers at this moment; call again after they are reloaded.
    return { ext.genFramebuffersOES, ext.bindFramebufferOES, ext.deleteFramebuffersOES, ext.checkFramebufferStatusOES,
        ext.framebufferTexture2DOES, ext.framebufferRenderbufferOES, ext.getFramebufferAttachmentParameterivOES,
        ext.genRenderbuffersOES, ext.bindRenderbufferOES, ext.deleteRenderbuffersOES, ext.renderbufferStorageOES,
        ext.getRenderbufferParameterivOES };
}

const GLFramebufferCalls& FramebufferCallsCore()
{
    static const GLFramebufferCalls calls = { glGenFramebuffers, glBindFramebuffer, glDeleteFramebuffers,
        glCheckFramebufferStatus, glFramebufferTexture2D, glFramebufferRenderbuffer, glGetFramebufferAttachmentParameteriv,
        glGenRenderbuffers, glBindRenderbuffer, glDeleteRenderbuffers, glRenderbufferStorage, glGetRenderbufferParameteriv };
    return calls;
}

bool QueryColorRenderbufferSizeGL(const GLFramebufferCalls& calls, std::int32_t& width, std::int32_t& height)
{
    // Starts as GL_NONE so that a failed query, which writes nothing, ends in false.
    GLint type = GL_NONE;
    GLES_CALL(calls.getFramebufferAttachmentParameteriv, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_RENDERBUFFER)
        return false;
    GLint name = 0, previous = 0, w = 0, h = 0;
    GLES_CALL(calls.getFramebufferAttachmentParameteriv, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    // GL reports the size only of the bound renderbuffer, so the attached one is bound briefly and
    // the caller's binding is put back afterwards.
    GLES_CALL(glGetIntegerv, GL_RENDERBUFFER_BINDING, &previous);
    GLES_CALL(calls.bindRenderbuffer, GL_RENDERBUFFER, static_cast<GLuint>(name));
    GLES_CALL(calls.getRenderbufferParameteriv, GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    GLES_CALL(calls.getRenderbufferParameteriv, GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
    GLES_CALL(calls.bindRenderbuffer, GL_RENDERBUFFER, static_cast<GLuint>(previous));
    width = w;
    height = h;
    return true;
}
