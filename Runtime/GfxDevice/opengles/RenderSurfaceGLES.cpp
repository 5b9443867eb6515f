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
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
    std::int32_t mipLevel = 0;
    std::int64_t defaultFramebuffer = -1; // -1: not asked yet
};
TargetsGLES gTargets;

bool HasFramebuffers()
{
    return GetGraphicsCaps().hasRenderToTexture && gGLExtensions.bindFramebufferOES != nullptr;
}

bool IsDepthFormat(std::int32_t format)
{
    return format == 1 || format == 3;
}

RenderSurfaceGLES* PrepareRecord(RenderSurfaceHandle reuse, GLuint texture)
{
    RenderSurfaceGLES* surface = static_cast<RenderSurfaceGLES*>(reuse);
    std::int32_t textureID = 0;
    if (surface == nullptr)
    {
        surface = ORVEL_NEW(RenderSurfaceGLES, kMemGfxDevice)();
        GfxDevice* device = GetGfxDevice();
        textureID = texture != 0 && device ? device->NewTextureID() : 0;
    }
    else
    {
        textureID = surface->textureID;
    }
    *surface = RenderSurfaceGLES();
    surface->textureID = textureID;
    if (textureID != 0 && texture != 0)
        TextureIdMap::Update(textureID, texture);
    surface->samples = 1;
    surface->dimension = 2;
    surface->flags = 0;
    return surface;
}

void ReleaseRecord(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES* surface = static_cast<RenderSurfaceGLES*>(handle);
    if (surface == nullptr)
        return;
    if (gTargets.color == surface)
        gTargets.color = nullptr;
    if (gTargets.depth == surface)
        gTargets.depth = nullptr;
    if (surface->textureID != 0)
        TextureIdMap::Remove(surface->textureID);
    ORVEL_DELETE(surface, kMemGfxDevice);
    handle = nullptr;
}
// A single-sampled surface record without GL storage yet.
RenderSurfaceGLES* NewSurfaceRecord(std::int32_t textureID, std::int32_t width, std::int32_t height, std::uint32_t flags,
    bool colorSurface, std::int32_t format, std::int32_t dimension)
{
    RenderSurfaceGLES* surface = ORVEL_NEW(RenderSurfaceGLES, kMemGfxDevice)();
    surface->textureID = textureID;
    surface->width = width;
    surface->height = height;
    surface->samples = 1;
    surface->flags = flags;
    surface->colorSurface = colorSurface;
    surface->format = format;
    surface->dimension = dimension;
    surface->renderbuffer = 0;
    return surface;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Display wrappers and the default framebuffer

RenderSurfaceHandle CreateColorSurfaceForGLObjectsGLES(RenderSurfaceHandle reuse, GLuint texture,
    GLuint renderbuffer, std::int32_t width, std::int32_t height, bool is16bit)
{
    if (!HasFramebuffers())
        return nullptr;
    RenderSurfaceGLES* surface = PrepareRecord(reuse, texture);
    surface->colorSurface = true;
    surface->renderbuffer = renderbuffer;
    surface->width = width;
    surface->height = height;
    surface->format = is16bit ? 4 : 0;
    return surface;
}

RenderSurfaceHandle CreateDepthSurfaceForGLObjectsGLES(RenderSurfaceHandle reuse, GLuint texture,
    GLuint renderbuffer, std::int32_t width, std::int32_t height, bool hasStencil)
{
    RenderSurfaceGLES* surface = PrepareRecord(reuse, texture);
    surface->colorSurface = false;
    surface->renderbuffer = renderbuffer;
    surface->width = width;
    surface->height = height;
    surface->hasStencil = hasStencil;
    surface->format = hasStencil ? 2 : 1;
    return surface;
}

void ReleaseColorSurfaceForGLObjectsGLES(RenderSurfaceHandle& handle)
{
    ReleaseRecord(handle);
}

void ReleaseDepthSurfaceForGLObjectsGLES(RenderSurfaceHandle& handle)
{
    ReleaseRecord(handle);
}

void SetDefaultFramebufferGLES(GLuint framebuffer)
{
    gTargets.defaultFramebuffer = framebuffer;
}

GLuint QueryBoundFramebufferGLES()
{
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
    EnsureDefaultFramebufferKnownGLES();
    return GLuint(gTargets.defaultFramebuffer);
}

void EnsureDefaultFramebufferKnownGLES()
{
    if (gTargets.defaultFramebuffer < 0)
        gTargets.defaultFramebuffer = QueryBoundFramebufferGLES();
}

RenderSurfaceGLES* GetCurrentColorSurfaceGLES() { return gTargets.color; }
RenderSurfaceGLES* GetCurrentDepthSurfaceGLES() { return gTargets.depth; }

bool IsColorTargetWritableGLES()
{
    return gTargets.color == nullptr || !IsDepthFormat(gTargets.color->format);
}

std::int32_t GetCurrentColorFormatGLES()
{
    if (gTargets.color != nullptr)
        return gTargets.color->format;
    return ColorFormatOfBoundFramebufferGL();
}

void ForgetRenderTargetStateGLES()
{
    gTargets = TargetsGLES();
}

namespace
{
bool gSurfacesOfLostContext = false;
} // namespace

void SetSurfacesOfLostContextGLES(bool lost)
{
    gSurfacesOfLostContext = lost;
}

// ------------------------------------------------------------------------------------------------
// Device members

bool GfxDeviceGLES::GetCurrentTargetSize(std::int32_t& width, std::int32_t& height) const
{
    if (gTargets.color != nullptr)
    {
        width = gTargets.color->width;
        height = gTargets.color->height;
        return true;
    }
    if (!HasFramebuffers() || !gGLExtensions.getFramebufferAttachmentParameterivOES || !gGLExtensions.getRenderbufferParameterivOES)
        return false;
    GLint type = 0, name = 0;
    GLES_CALL(gGLExtensions.getFramebufferAttachmentParameterivOES, GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES, &type);
    if (type != GL_RENDERBUFFER_OES)
        return false;
    GLES_CALL(gGLExtensions.getFramebufferAttachmentParameterivOES, GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_OES, &name);
    GLint previous = 0;
    GLES_CALL(glGetIntegerv, GL_RENDERBUFFER_BINDING_OES, &previous);
    GLES_CALL(gGLExtensions.bindRenderbufferOES, GL_RENDERBUFFER_OES, GLuint(name));
    GLint w = 0, h = 0;
    GLES_CALL(gGLExtensions.getRenderbufferParameterivOES, GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &w);
    GLES_CALL(gGLExtensions.getRenderbufferParameterivOES, GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &h);
    GLES_CALL(gGLExtensions.bindRenderbufferOES, GL_RENDERBUFFER_OES, GLuint(previous));
    if (w <= 0 || h <= 0)
        return false;
    width = w;
    height = h;
    return true;
}

RenderSurfaceHandle GfxDeviceGLES::CreateColorSurface(std::int32_t textureID, std::int32_t width, std::int32_t height,
    std::int32_t, std::int32_t, std::int32_t dimension, std::int32_t format, std::uint32_t flags)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!HasFramebuffers() || format < 0 || format >= kRTFormatCount || !caps.supportsRenderTextureFormat[format])
        return nullptr;
    RenderSurfaceGLES* surface = NewSurfaceRecord(textureID, width, height, flags, true, format, dimension);
    if (textureID == 0 || IsDepthFormat(format))
        return surface;
    EnsureGLTextureName(textureID);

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
    SetNearestClampParamsGL();
    if (dimension == 2)
    {
        GLES_CALL(glTexImage2D, GL_TEXTURE_2D, 0, GLint(glFormat), width, height, 0, glFormat, type, nullptr);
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
    RenderSurfaceGLES* surface = NewSurfaceRecord(textureID, width, height, flags, false, depthFormat, 2);
    if (textureID != 0)
    {
        EnsureGLTextureName(textureID);
        SetTexture(0, 0, 0, textureID, 2, std::numeric_limits<float>::infinity());
        GLES_CALL(glTexImage2D, GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16_OES, width, height, 0, GL_DEPTH_COMPONENT16_OES,
            GL_UNSIGNED_SHORT, nullptr);
        return surface;
    }
    if (depthFormat == 0)
        return surface;
    const GLenum storage =
        depthFormat == 2 && GetGraphicsCaps().hasDepth24 ? GLenum(GL_DEPTH_COMPONENT24_OES) : GLenum(GL_DEPTH_COMPONENT16_OES);
    GLES_CALL(gGLExtensions.genRenderbuffersOES, 1, &surface->renderbuffer);
    GLES_CALL(gGLExtensions.bindRenderbufferOES, GL_RENDERBUFFER_OES, surface->renderbuffer);
    GLES_CALL(gGLExtensions.renderbufferStorageOES, GL_RENDERBUFFER_OES, storage, width, height);
    return surface;
}

void GfxDeviceGLES::DestroySurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES* surface = static_cast<RenderSurfaceGLES*>(handle);
    if (surface == nullptr)
        return;
    if (gSurfacesOfLostContext)
    {
        ORVEL_DELETE(surface, kMemGfxDevice);
        handle = nullptr;
        return;
    }
    if (surface->textureID != 0)
        FreeTexture(surface->textureID);
    if (surface == gTargets.color || surface == gTargets.depth)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        SetRenderTargets(0, nullptr, nullptr, -1, 0);
    }
    if (surface->renderbuffer != 0 && gGLExtensions.deleteRenderbuffersOES)
        GLES_CALL(gGLExtensions.deleteRenderbuffersOES, 1, &surface->renderbuffer);
    ORVEL_DELETE(surface, kMemGfxDevice);
    handle = nullptr;
    ForgetCachedState();
}

void GfxDeviceGLES::SetRenderTargets(std::int32_t count, RenderSurfaceHandle* colorSurfaces,
    RenderSurfaceHandle depthSurface, std::int32_t mipLevel, std::int32_t)
{
    if (!HasFramebuffers())
        return;
    if (m_State.framebuffer == 0)
        GLES_CALL(gGLExtensions.genFramebuffersOES, 1, &m_State.framebuffer);

    RenderSurfaceGLES* color = count > 0 && colorSurfaces ? static_cast<RenderSurfaceGLES*>(colorSurfaces[0]) : nullptr;
    RenderSurfaceGLES* depth = static_cast<RenderSurfaceGLES*>(depthSurface);
    if (color == gTargets.color && depth == gTargets.depth && mipLevel == gTargets.mipLevel)
        return;
    EnsureDefaultFramebufferKnownGLES();
    m_Stats.counters.renderTargetChanges += 1;

    const GLuint defaultFramebuffer = GLuint(gTargets.defaultFramebuffer);
    if (color != nullptr && depth != nullptr)
    {
        GLES_CALL(gGLExtensions.bindFramebufferOES, GL_FRAMEBUFFER_OES, m_State.framebuffer);
        const GLuint colorTexture = color->textureID != 0 ? TextureIdMap::Query(color->textureID) : 0;
        if (colorTexture != 0)
            GLES_CALL(gGLExtensions.framebufferTexture2DOES, GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                colorTexture, 0);
        else
            GLES_CALL(gGLExtensions.framebufferRenderbufferOES, GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                color->renderbuffer);
        const GLuint depthTexture = depth->textureID != 0 ? TextureIdMap::Query(depth->textureID) : 0;
        if (depthTexture != 0)
            GLES_CALL(gGLExtensions.framebufferTexture2DOES, GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_TEXTURE_2D,
                depthTexture, 0);
        else
            GLES_CALL(gGLExtensions.framebufferRenderbufferOES, GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                depth->renderbuffer);
    }
    else
    {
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

    RenderSurfaceGLES* previous = gTargets.color;
    if (previous != nullptr && (previous->flags & kSurfaceCreateMipmap) && previous->textureID != 0 &&
        gGLExtensions.generateMipmapOES)
    {
        SetTexture(0, 0, 0, previous->textureID, 2, std::numeric_limits<float>::infinity());
        GLES_CALL(gGLExtensions.generateMipmapOES, GL_TEXTURE_2D);
    }
    gTargets.color = color;
    gTargets.depth = depth;
    gTargets.mipLevel = mipLevel;
    ForgetCurrentBlendState();
}

void GfxDeviceGLES::ResolveSurface(RenderSurfaceHandle, RenderSurfaceHandle) {}
void GfxDeviceGLES::DiscardSurfaceContents(RenderSurfaceHandle) {}
RenderSurfaceHandle GfxDeviceGLES::GetCurrentColorSurface() { return gTargets.color; }
RenderSurfaceHandle GfxDeviceGLES::GetCurrentDepthSurface() { return gTargets.depth; }

void GfxDeviceGLES::GetSurfaceSize(RenderSurfaceHandle handle, std::int32_t& width, std::int32_t& height)
{
    if (handle == nullptr)
        return;
    width = handle->width;
    height = handle->height;
}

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
    GLES_CALL(glCopyTexSubImage2D, GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}
