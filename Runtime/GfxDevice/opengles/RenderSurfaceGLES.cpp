/*
 * Creates, switches and frees the images ES 1.1 renders into, using the OES framebuffer calls on
 * one framebuffer owned by the device. Surface records come from helpers shared with the other GL
 * device; this code adds the texture or renderbuffer storage. SetRenderTargets swaps attachments
 * or returns to the default framebuffer, then notes the choice in gTargets, which the size and
 * format queries, the wrappers and DestroySurface share. The default framebuffer is learned from
 * GL on first need, so that must happen before an off-screen one is bound, unless
 * SetDefaultFramebufferGLES has named it.
 */
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GLFramebuffer.h"
#include "Runtime/GfxDevice/GLTextureUpload.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Utilities/LogAssert.h"

#include <limits>

namespace
{
struct TargetsGLES
{
    GLRenderTargets current; // one colour target at the most
    std::int32_t mipLevel = 0;
    // Wider than GLuint so that -1 cannot collide with a framebuffer name: 0 is a real answer
    // here, not a sign of "unknown".
    std::int64_t defaultFramebuffer = -1; // -1: not asked yet
};
TargetsGLES gTargets;

// The gate for the OES calls below: the capability alone would not protect a call through a null
// entry point.
bool HasFramebuffers()
{
    return GetGraphicsCaps().hasRenderToTexture && gGLExtensions.bindFramebufferOES != nullptr;
}

// Attaches the surface's texture (level 0) to the bound framebuffer, else its renderbuffer (0 detaches).
void AttachSurface(GLenum attachment, const RenderSurfaceGLES& surface)
{
    // A surface whose texture ID has no GL name yet gives 0 here and falls through to its
    // renderbuffer.
    const GLuint texture = surface.textureID != 0 ? TextureIdMap::Query(surface.textureID) : 0;
    if (texture != 0)
        GLES_CALL(gGLExtensions.framebufferTexture2DOES, GL_FRAMEBUFFER_OES, attachment, GL_TEXTURE_2D, texture, 0);
    else
        GLES_CALL(gGLExtensions.framebufferRenderbufferOES, GL_FRAMEBUFFER_OES, attachment, GL_RENDERBUFFER_OES,
            surface.renderbuffer);
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Display wrappers and the default framebuffer

// A wrapped record gets a texture ID only with a GL texture to map it to.
RenderSurfaceHandle CreateColorSurfaceForGLObjectsGLES(RenderSurfaceHandle reuse, GLuint texture,
    GLuint renderbuffer, std::int32_t width, std::int32_t height, bool is16bit)
{
    if (!HasFramebuffers())
        return nullptr;
    return WrapGLObjectsAsColorSurfaceGL(reuse, texture, renderbuffer, width, height, is16bit, false);
}

RenderSurfaceHandle CreateDepthSurfaceForGLObjectsGLES(RenderSurfaceHandle reuse, GLuint texture,
    GLuint renderbuffer, std::int32_t width, std::int32_t height, bool hasStencil)
{
    return WrapGLObjectsAsDepthSurfaceGL(reuse, texture, renderbuffer, width, height, hasStencil, false);
}

void ReleaseColorSurfaceForGLObjectsGLES(RenderSurfaceHandle& handle)
{
    ReleaseGLObjectsSurfaceGL(handle, gTargets.current);
}

void ReleaseDepthSurfaceForGLObjectsGLES(RenderSurfaceHandle& handle)
{
    ReleaseGLObjectsSurfaceGL(handle, gTargets.current);
}

void SetDefaultFramebufferGLES(GLuint framebuffer)
{
    // Only records the name and binds nothing. Any value stored here, 0 included, ends the -1
    // state, so GL is not asked later.
    gTargets.defaultFramebuffer = framebuffer;
}

GLuint QueryBoundFramebufferGLES()
{
    // Errors left by earlier calls are drained first, otherwise the check after the query would
    // blame them on it and return 0. Callers therefore lose pending GL errors.
    while (GLES_CALL(glGetError) != GL_NO_ERROR)
    {
    }
    if (!HasFramebuffers())
        return 0;
    GLint bound = 0;
    GLES_CALL(glGetIntegerv, GL_FRAMEBUFFER_BINDING_OES, &bound);
    if (GLES_CALL(glGetError) != GL_NO_ERROR)
        return 0;
    return GLuint(bound);
}

GLuint GetDefaultFramebufferGLES()
{
    // Must come before the cast: an unasked -1 would turn into framebuffer name 4294967295.
    EnsureDefaultFramebufferKnownGLES();
    return GLuint(gTargets.defaultFramebuffer);
}

void EnsureDefaultFramebufferKnownGLES()
{
    if (gTargets.defaultFramebuffer < 0)
        gTargets.defaultFramebuffer = QueryBoundFramebufferGLES();
}

RenderSurfaceGLES* GetCurrentColorSurfaceGLES() { return gTargets.current.FirstColor(); }
RenderSurfaceGLES* GetCurrentDepthSurfaceGLES() { return gTargets.current.depth; }

bool IsColorTargetWritableGLES()
{
    return gTargets.current.IsColorWritable();
}

std::int32_t GetCurrentColorFormatGLES()
{
    return gTargets.current.ColorFormat();
}

void ForgetRenderTargetStateGLES()
{
    // Surface records are not freed, only no longer referred to. The default framebuffer returns
    // to -1, so the next user asks whichever context is current then.
    gTargets = TargetsGLES();
}

void SetSurfacesOfLostContextGLES(bool lost)
{
    SetSurfacesOfLostContextGL(lost);
}

// ------------------------------------------------------------------------------------------------
// Device members

bool GfxDeviceGLES::GetCurrentTargetSize(std::int32_t& width, std::int32_t& height) const
{
    if (const RenderSurfaceGLES* color = gTargets.current.FirstColor())
    {
        width = color->width;
        height = color->height;
        return true;
    }
    if (!HasFramebuffers() || !gGLExtensions.getFramebufferAttachmentParameterivOES || !gGLExtensions.getRenderbufferParameterivOES)
        return false;
    // Queried into locals, so the caller's width and height stay untouched when the result is
    // false.
    std::int32_t w = 0, h = 0;
    if (!QueryColorRenderbufferSizeGL(FramebufferCallsOES(), w, h) || w <= 0 || h <= 0)
        return false;
    width = w;
    height = h;
    return true;
}

RenderSurfaceHandle GfxDeviceGLES::CreateColorSurface(std::int32_t textureID, std::int32_t width, std::int32_t height,
    std::int32_t, std::int32_t, std::int32_t dimension, std::int32_t format, std::uint32_t flags)
{
    if (!HasFramebuffers() || !IsRenderTextureFormatSupportedGL(format))
        return nullptr;
    RenderSurfaceGLES* surface = NewRenderSurfaceRecordGL(true, textureID, 0, width, height, flags, format, 1, dimension);
    // Without a texture, or with a depth format, the caller gets the bare record and no GL storage
    // is made here.
    if (textureID == 0 || IsDepthRenderTextureFormat(format))
        return surface;
    EnsureGLTextureName(textureID);

    // ES 1.1 wants the internal format equal to the pixel format, so glFormat is passed for both
    // and the type picks the bit layout. Format 4 at 256x256 takes 2 bytes a pixel, 131072 bytes;
    // the default RGBA with unsigned bytes takes 262144.
    GLenum glFormat = GL_RGBA, type = GL_UNSIGNED_BYTE;
    switch (format)
    {
    case 4:
        glFormat = GL_RGB;
        type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case 5: type = GL_UNSIGNED_SHORT_4_4_4_4; break;
    case 6: type = GL_UNSIGNED_SHORT_5_5_5_1; break;
    default: break;
    }
    SetTexture(0, 0, 0, textureID, 2, std::numeric_limits<float>::infinity());
    // GL's initial minification filter reads mipmaps, which would leave a texture with only level
    // 0 incomplete.
    SetNearestClampParamsGL();
    if (dimension == 2)
    {
        GLES_CALL(glTexImage2D, GL_TEXTURE_2D, 0, GLint(glFormat), width, height, 0, glFormat, type, nullptr);
        // Gives the texture its full mip chain now; the contents are still undefined.
        // SetRenderTargets fills the levels again when the surface stops being the target.
        if ((flags & kSurfaceCreateMipmap) && gGLExtensions.generateMipmapOES)
            GLES_CALL(gGLExtensions.generateMipmapOES, GL_TEXTURE_2D);
    }
    return surface;
}

RenderSurfaceHandle GfxDeviceGLES::CreateDepthSurface(std::int32_t textureID, std::int32_t width, std::int32_t height,
    std::int32_t, std::int32_t, std::int32_t depthFormat, std::uint32_t flags)
{
    if (!HasFramebuffers())
        return nullptr;
    RenderSurfaceGLES* surface = NewRenderSurfaceRecordGL(false, textureID, 0, width, height, flags, depthFormat, 1, 2);
    if (textureID != 0)
    {
        EnsureGLTextureName(textureID);
        SetTexture(0, 0, 0, textureID, 2, std::numeric_limits<float>::infinity());
        GLES_CALL(glTexImage2D, GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16_OES, width, height, 0, GL_DEPTH_COMPONENT16_OES,
            GL_UNSIGNED_SHORT, nullptr);
        return surface;
    }
    // Format 0 means no depth buffer: the record alone stands for it.
    if (depthFormat == 0)
        return surface;
    // 24 bits are used only when asked for and supported; format 2 without the depth24 extension
    // gets 16 bits.
    const GLenum storage =
        depthFormat == 2 && GetGraphicsCaps().hasDepth24 ? GLenum(GL_DEPTH_COMPONENT24_OES) : GLenum(GL_DEPTH_COMPONENT16_OES);
    GLES_CALL(gGLExtensions.genRenderbuffersOES, 1, &surface->renderbuffer);
    GLES_CALL(gGLExtensions.bindRenderbufferOES, GL_RENDERBUFFER_OES, surface->renderbuffer);
    GLES_CALL(gGLExtensions.renderbufferStorageOES, GL_RENDERBUFFER_OES, storage, width, height);
    return surface;
}

void GfxDeviceGLES::DestroySurface(RenderSurfaceHandle& handle)
{
    if (handle == nullptr)
        return;
    // A surface of a lost context is only freed: the state is forgotten once the context is back.
    const bool ofLostContext = AreSurfacesOfLostContextGL();
    // The shared helper is handed the two device-specific steps: going back to the default
    // framebuffer and deleting the renderbuffer. Mip level -1 differs from the usual 0, so
    // SetRenderTargets does not take its early exit even when no surfaces are current.
    DestroyRenderSurfaceGL(*this, handle, gTargets.current,
        [](GfxDevice& owner) { owner.SetRenderTargets(0, nullptr, nullptr, -1, 0); },
        [](RenderSurfaceGL& surface) {
            if (surface.renderbuffer != 0 && gGLExtensions.deleteRenderbuffersOES)
                GLES_CALL(gGLExtensions.deleteRenderbuffersOES, 1, &surface.renderbuffer);
        });
    if (!ofLostContext)
        ForgetCachedState();
}

void GfxDeviceGLES::SetRenderTargets(std::int32_t count, RenderSurfaceHandle* colorSurfaces,
    RenderSurfaceHandle depthSurface, std::int32_t mipLevel, std::int32_t)
{
    if (!HasFramebuffers())
        return;
    if (m_State.framebuffer == 0)
        GLES_CALL(gGLExtensions.genFramebuffersOES, 1, &m_State.framebuffer);

    // Only the first colour surface is used; a count of 0 or a null array means no colour target.
    RenderSurfaceGLES* color = count > 0 && colorSurfaces ? static_cast<RenderSurfaceGLES*>(colorSurfaces[0]) : nullptr;
    RenderSurfaceGLES* depth = static_cast<RenderSurfaceGLES*>(depthSurface);
    // The mip level takes part in the comparison only; attaching uses level 0 whatever its value.
    if (color == gTargets.current.FirstColor() && depth == gTargets.current.depth && mipLevel == gTargets.mipLevel)
        return;
    // Has to run before the device's own framebuffer is bound below, or that one would be
    // remembered as the default.
    EnsureDefaultFramebufferKnownGLES();
    m_Stats.counters.renderTargetChanges += 1;

    const GLuint defaultFramebuffer = GLuint(gTargets.defaultFramebuffer);
    // The off-screen framebuffer is used only with both a colour and a depth surface; any other
    // combination binds the default one. Attachments apply to the bound framebuffer, so binding
    // comes first.
    if (color != nullptr && depth != nullptr)
    {
        GLES_CALL(gGLExtensions.bindFramebufferOES, GL_FRAMEBUFFER_OES, m_State.framebuffer);
        AttachSurface(GL_COLOR_ATTACHMENT0_OES, *color);
        AttachSurface(GL_DEPTH_ATTACHMENT_OES, *depth);
    }
    else
    {
        // Leaving an off-screen framebuffer: its images are detached while it is still bound, so
        // it keeps no hold on surfaces that may be destroyed later. The colour image is detached
        // by the call matching its type, and nothing is done when none is attached. Binding the
        // default framebuffer first would aim these calls at the wrong object.
        const GLuint bound = QueryBoundFramebufferGLES();
        if (bound != defaultFramebuffer && gGLExtensions.getFramebufferAttachmentParameterivOES)
        {
            GLint type = 0;
            GLES_CALL(gGLExtensions.getFramebufferAttachmentParameterivOES, GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES, &type);
            if (type == GL_RENDERBUFFER_OES)
                GLES_CALL(gGLExtensions.framebufferRenderbufferOES, GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                    GL_RENDERBUFFER_OES, 0);
            else if (type == GL_TEXTURE)
                GLES_CALL(gGLExtensions.framebufferTexture2DOES, GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
            GLES_CALL(gGLExtensions.framebufferRenderbufferOES, GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
        }
        GLES_CALL(gGLExtensions.bindFramebufferOES, GL_FRAMEBUFFER_OES, defaultFramebuffer);
    }

    // Read before Store replaces it. Rendering changed only level 0, so the smaller levels are
    // rebuilt from it now. The old record is dereferenced here and must therefore stay alive until
    // the targets have been switched or forgotten.
    RenderSurfaceGLES* previous = gTargets.current.FirstColor();
    if (previous != nullptr && (previous->flags & kSurfaceCreateMipmap) && previous->textureID != 0 &&
        gGLExtensions.generateMipmapOES)
    {
        SetTexture(0, 0, 0, previous->textureID, 2, std::numeric_limits<float>::infinity());
        GLES_CALL(gGLExtensions.generateMipmapOES, GL_TEXTURE_2D);
    }
    // Store takes an array of handles, so this local serves as an array of one; with no colour
    // surface the count is 0.
    RenderSurfaceHandle colorHandle = color;
    gTargets.current.Store(color != nullptr ? 1 : 0, &colorHandle, depth);
    gTargets.mipLevel = mipLevel;
    // Makes the next blend state count as new for this target, even if it equals the last one set.
    ForgetCurrentBlendState();
}

// The capability probe reports no multisampling for ES 1.1, so there are no samples to resolve.
void GfxDeviceGLES::ResolveSurface(RenderSurfaceHandle, RenderSurfaceHandle) {}
void GfxDeviceGLES::DiscardSurfaceContents(RenderSurfaceHandle) {}
RenderSurfaceHandle GfxDeviceGLES::GetCurrentColorSurface() { return gTargets.current.FirstColor(); }
RenderSurfaceHandle GfxDeviceGLES::GetCurrentDepthSurface() { return gTargets.current.depth; }

void GfxDeviceGLES::CopyFramebufferToTexture(RenderSurfaceHandle colorSurface, RenderSurfaceHandle,
    std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    RenderSurfaceGLES* destination = static_cast<RenderSurfaceGLES*>(colorSurface);
    if (destination == nullptr || destination->textureID == 0)
        return;
    // A multisampled main display is never made on ES 1.1 here, so there is nothing to resolve
    // first: the rectangle is copied from the bound framebuffer.
    SetTexture(0, 0, 0, destination->textureID, 2, std::numeric_limits<float>::infinity());
    GLES_CALL(glPixelStorei, GL_UNPACK_ALIGNMENT, 1);
    // Copies into level 0 from texel (0, 0), whatever the source corner: x 16, y 8, size 64x32
    // reads columns 16 to 79 and rows 8 to 39 into texels 0 to 63 by 0 to 31. The call allocates
    // nothing, so the texture must already have storage at least that large.
    GLES_CALL(glCopyTexSubImage2D, GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}
