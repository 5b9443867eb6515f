#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

namespace
{
struct RenderTargetState
{
    std::int32_t colorCount = 0;
    RenderSurfaceGLES2* colors[kMaxColorTargetsGLES20] = {};
    RenderSurfaceGLES2* depth = nullptr;
    std::int32_t face = -1;
    GLuint defaultFramebuffer = 0;
    bool defaultFramebufferKnown = false;
    bool depthFormatStale = true;
};

RenderTargetState gTargets;

RenderSurfaceGLES2* PrepareRecord(RenderSurfaceHandle reuse, GLuint texture)
{
    RenderSurfaceGLES2* surface = static_cast<RenderSurfaceGLES2*>(reuse);
    std::int32_t textureID = 0;
    if (surface == nullptr)
    {
        surface = ORVEL_NEW(RenderSurfaceGLES2, kMemGfxDevice)();
        GfxDevice* device = GetGfxDevice();
        textureID = device ? device->NewTextureID() : 0;
    }
    else
    {
        textureID = surface->textureID;
    }
    *surface = RenderSurfaceGLES2();
    surface->textureID = textureID;
    if (textureID != 0)
    {
        if (texture != 0)
            TextureIdMap::Update(textureID, texture);
        else
            TextureIdMap::Remove(textureID);
    }
    surface->samples = 1;
    surface->dimension = 2;
    surface->flags = 0;
    return surface;
}

void ReleaseRecord(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES2* surface = static_cast<RenderSurfaceGLES2*>(handle);
    if (surface == nullptr)
        return;
    for (int i = 0; i < gTargets.colorCount; ++i)
    {
        if (gTargets.colors[i] == surface)
            gTargets.colors[i] = nullptr;
    }
    if (gTargets.depth == surface)
        gTargets.depth = nullptr;
    if (surface->textureID != 0)
        TextureIdMap::Remove(surface->textureID);
    ORVEL_DELETE(surface, kMemGfxDevice);
    handle = nullptr;
}
} // namespace

RenderSurfaceHandle CreateColorSurfaceForGLObjects(RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, bool is16bit)
{
    RenderSurfaceGLES2* surface = PrepareRecord(reuse, texture);
    surface->colorSurface = true;
    surface->renderbuffer = renderbuffer;
    surface->width = width;
    surface->height = height;
    surface->format = is16bit ? 4 : 0;
    return surface;
}

RenderSurfaceHandle CreateDepthSurfaceForGLObjects(RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, bool hasStencil)
{
    RenderSurfaceGLES2* surface = PrepareRecord(reuse, texture);
    surface->colorSurface = false;
    surface->renderbuffer = renderbuffer;
    surface->width = width;
    surface->height = height;
    surface->hasStencil = hasStencil;
    surface->format = hasStencil ? 2 : 1;
    return surface;
}

void ReleaseColorSurfaceForGLObjects(RenderSurfaceHandle& handle)
{
    ReleaseRecord(handle);
}

void ReleaseDepthSurfaceForGLObjects(RenderSurfaceHandle& handle)
{
    ReleaseRecord(handle);
}

GLuint GetDefaultFramebufferGLES20()
{
    if (!gTargets.defaultFramebufferKnown)
    {
        GLint bound = 0;
        GLES_CALL(glGetIntegerv, GL_FRAMEBUFFER_BINDING, &bound);
        gTargets.defaultFramebuffer = static_cast<GLuint>(bound);
        gTargets.defaultFramebufferKnown = true;
        gTargets.depthFormatStale = true;
    }
    return gTargets.defaultFramebuffer;
}

void SetDefaultFramebufferGLES20(GLuint framebuffer)
{
    gTargets.defaultFramebuffer = framebuffer;
    gTargets.defaultFramebufferKnown = true;
    gTargets.depthFormatStale = true;
}

bool IsDefaultFramebufferKnownGLES20()
{
    return gTargets.defaultFramebufferKnown;
}

void EnsureDefaultFramebufferKnownGLES20(GfxDevice& device)
{
    GetDefaultFramebufferGLES20();
    if (!gTargets.depthFormatStale)
        return;
    // The depth bits are those of the bound framebuffer: only trust them while it is the default one.
    GLint bound = 0;
    GLES_CALL(glGetIntegerv, GL_FRAMEBUFFER_BINDING, &bound);
    if (static_cast<GLuint>(bound) != gTargets.defaultFramebuffer)
        return;
    device.SetDepthBufferFormat(QueryDepthBufferFormatGLES20());
    gTargets.depthFormatStale = false;
}

std::int32_t QueryDepthBufferFormatGLES20()
{
    GLint depthBits = 0;
    GLES_CALL(glGetIntegerv, GL_DEPTH_BITS, &depthBits);
    if (depthBits == 0)
        return 0;
    return depthBits == 16 ? 1 : 2;
}

RenderSurfaceGLES2* GetCurrentColorSurfaceGLES20()
{
    return gTargets.colorCount > 0 ? gTargets.colors[0] : nullptr;
}

RenderSurfaceGLES2* GetCurrentDepthSurfaceGLES20()
{
    return gTargets.depth;
}

std::int32_t GetCurrentColorFormatGLES20()
{
    if (const RenderSurfaceGLES2* color = GetCurrentColorSurfaceGLES20())
        return color->format;
    GLint r = 0, g = 0, b = 0, a = 0;
    GLES_CALL(glGetIntegerv, GL_RED_BITS, &r);
    GLES_CALL(glGetIntegerv, GL_GREEN_BITS, &g);
    GLES_CALL(glGetIntegerv, GL_BLUE_BITS, &b);
    GLES_CALL(glGetIntegerv, GL_ALPHA_BITS, &a);
    if (r == 4 && g == 4 && b == 4 && a == 4)
        return 5;
    if (r == 5 && g == 5 && b == 5 && a == 1)
        return 6;
    if (r == 5 && g == 6 && b == 5 && a == 0)
        return 4;
    return 0;
}

bool IsCurrentTargetColorGLES20()
{
    const RenderSurfaceGLES2* color = GetCurrentColorSurfaceGLES20();
    return color == nullptr || !IsDepthRenderTextureFormat(color->format);
}

void ResetRenderTargetsGLES20()
{
    gTargets.colorCount = 0;
    for (RenderSurfaceGLES2*& color : gTargets.colors)
        color = nullptr;
    gTargets.depth = nullptr;
    gTargets.face = -1;
    GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, GetDefaultFramebufferGLES20());
}

void ForgetRenderTargetStateGLES20()
{
    gTargets = RenderTargetState();
}

bool GetCurrentTargetSizeGLES20(std::int32_t& width, std::int32_t& height)
{
    if (const RenderSurfaceGLES2* color = GetCurrentColorSurfaceGLES20())
    {
        width = color->width;
        height = color->height;
        return true;
    }
    GLint type = GL_NONE;
    GLES_CALL(glGetFramebufferAttachmentParameteriv, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_RENDERBUFFER)
    {
        GLES_CALL(glGetError); // framebuffer 0 of some drivers refuses the query
        return false;
    }
    GLint name = 0, previous = 0, w = 0, h = 0;
    GLES_CALL(glGetFramebufferAttachmentParameteriv, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    GLES_CALL(glGetIntegerv, GL_RENDERBUFFER_BINDING, &previous);
    GLES_CALL(glBindRenderbuffer, GL_RENDERBUFFER, static_cast<GLuint>(name));
    GLES_CALL(glGetRenderbufferParameteriv, GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    GLES_CALL(glGetRenderbufferParameteriv, GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
    GLES_CALL(glBindRenderbuffer, GL_RENDERBUFFER, static_cast<GLuint>(previous));
    width = w;
    height = h;
    return true;
}
