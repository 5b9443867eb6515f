/*
 * Builds, rebuilds and presents the GL objects of a screen's surface. The system framebuffer draws
 * into the layer's storage; a texture target is added when the rendering size differs, a
 * multisampled framebuffer when samples are asked for, and one depth buffer hangs on whichever of
 * these is drawn into. RecreateSurface decides what is out of date and remakes it in that order,
 * then refreshes the engine's records. PreparePresent moves a finished frame towards the screen:
 * resolve, screenshot, stretch, discard. QueryGLExtensions has to run first, as the optional paths
 * stay off until its flags are set.
 */
#include "Classes/Orvel/GlesHelper.h"

#include "Classes/Orvel/DisplayManager.h"
#include "Classes/Orvel/LowerResBlitTexture.h"
#include "Classes/OrvelAppController.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/Textures/ScreenCapture.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES2/gl2ext.h>

#include <cstdio>
#include <initializer_list>
#include <vector>

namespace
{
    // Zeroed until QueryGLExtensions runs, so multisampling, packed depth and discarding count as
    // unsupported before that.
    GLESSurfaceExtensions s_Extensions = {};

    bool Multisampled(const OrvelRenderingSurface& surface)
    {
        return s_Extensions.multisample && surface.msaaSamples > 1;
    }

    // Zeroing the name after the delete lets the destroy functions run again, or over a partly
    // built surface, without deleting twice. The renderbuffer and texture versions work the same
    // way.
    void DeleteFramebuffer(std::uint32_t& name)
    {
        if (name == 0)
            return;
        GLES_CALL(glDeleteFramebuffers, 1, &name);
        CHECK_GL_ERROR();
        name = 0;
    }

    void DeleteRenderbuffer(std::uint32_t& name)
    {
        if (name == 0)
            return;
        GLES_CALL(glDeleteRenderbuffers, 1, &name);
        CHECK_GL_ERROR();
        name = 0;
    }

    void DeleteTexture(std::uint32_t& name)
    {
        if (name == 0)
            return;
        GLES_CALL(glDeleteTextures, 1, &name);
        CHECK_GL_ERROR();
        name = 0;
    }

    // Storage of the bound renderbuffer, multisampled when `samples` is 2 or more.
    void RenderbufferStorage(std::int32_t samples, GLenum format, std::uint32_t width, std::uint32_t height)
    {
        // RecreateSurface stores 0 samples when the extension is absent, so the colour and depth
        // storage of one framebuffer come out with the same sample count, which GL needs for it to
        // be complete.
        if (samples >= 2 && gGLExtensions.renderbufferStorageMultisampleAPPLE)
            GLES_CALL(gGLExtensions.renderbufferStorageMultisampleAPPLE, GL_RENDERBUFFER, samples, format, width, height);
        else
            GLES_CALL(glRenderbufferStorage, GL_RENDERBUFFER, format, width, height);
        CHECK_GL_ERROR();
    }

    // The one-pixel storage the system framebuffer draws into while the stand-in is on, and the
    // framebuffer it is attached to (0: the stand-in is off).
    struct SurfaceStandIn
    {
        std::uint32_t color = 0, depth = 0;
        std::uint32_t colorFormat = 0, depthFormat = 0;
        std::uint32_t attachedTo = 0;
        EAGLContext* context = nullptr; // whose names they are
    };
    SurfaceStandIn s_StandIn;

    std::uint32_t OnePixelRenderbuffer(std::uint32_t& name, std::uint32_t& madeFormat, std::uint32_t format)
    {
        // Reused while the format matches; a change, say from GL_RGB565 to GL_RGBA8_OES, makes a
        // new one. The new renderbuffer is left bound, and UseSystemSurfaceStandIn restores the
        // binding.
        if (name != 0 && madeFormat == format)
            return name;
        DeleteRenderbuffer(name);
        GLES_CALL(glGenRenderbuffers, 1, &name);
        GLES_CALL(glBindRenderbuffer, GL_RENDERBUFFER, name);
        GLES_CALL(glRenderbufferStorage, GL_RENDERBUFFER, format, 1, 1);
        CHECK_GL_ERROR();
        madeFormat = format;
        return name;
    }

    // The bound framebuffer's colour, depth and (with packed depth and stencil) stencil storage.
    void AttachStorage(std::uint32_t color, std::uint32_t depth, bool stencil)
    {
        GLES_CALL(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        GLES_CALL(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        GLES_CALL(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil ? depth : 0);
        CHECK_GL_ERROR();
    }

    void Discard(GLenum target, std::initializer_list<GLenum> attachments)
    {
        // Calls the extension's entry point unchecked, so callers test
        // s_Extensions.discardFramebuffer first.
        const std::vector<GLenum> list(attachments);
        GLES_CALL(gGLExtensions.discardFramebuffer, target, static_cast<GLsizei>(list.size()), list.data());
        CHECK_GL_ERROR();
    }
}

void CheckGLError(const char* file, int line)
{
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        printf("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
}

EAGLContextSetCurrentAutoRestore::EAGLContextSetCurrentAutoRestore(EAGLContext* context)
    : m_Previous(EAGLContext::currentContext()), m_Context(context)
{
    // Nothing is switched when the context is already current, so guards can nest: the destroy
    // functions take one inside the create functions' own.
    if (m_Context != m_Previous)
        EAGLContext::setCurrentContext(m_Context);
}

EAGLContextSetCurrentAutoRestore::~EAGLContextSetCurrentAutoRestore()
{
    // Goes by the two saved pointers, not by what is current now. A previous context that differs
    // must therefore still exist when the guard ends.
    if (m_Context != m_Previous)
        EAGLContext::setCurrentContext(m_Previous);
}

std::unique_ptr<EAGLContext> CreateContextForAPI(EAGLContext* share, EAGLRenderingAPI api)
{
    if (share)
        return EAGLContext::create(share->API(), share->sharegroup());
    return EAGLContext::create(api);
}

std::unique_ptr<EAGLContext> CreateContext(EAGLContext* share)
{
    if (share)
        return CreateContextForAPI(share, share->API());
    // Until the player settings say otherwise, the player targets OpenGL ES 2.0.
    if (IsTargetGLESApi(2))
        return EAGLContext::create(kEAGLRenderingAPIOpenGLES2);
    if (IsTargetGLESApi(1))
        return EAGLContext::create(kEAGLRenderingAPIOpenGLES1);
    return nullptr;
}

void QueryGLExtensions()
{
    // The pointers are loaded before the flags, which test them: a flag is true when the extension
    // is both advertised and callable, so code behind it can call without checking. Packed depth
    // and stencil adds a format and no function, so its name is enough.
    LoadGLExtensionEntryPoints(gGLExtensions);
    s_Extensions.discardFramebuffer =
        IsGLExtensionSupported("GL_EXT_discard_framebuffer") && gGLExtensions.discardFramebuffer != nullptr;
    s_Extensions.multisample = IsGLExtensionSupported("GL_APPLE_framebuffer_multisample") &&
        gGLExtensions.renderbufferStorageMultisampleAPPLE != nullptr &&
        gGLExtensions.resolveMultisampleFramebufferAPPLE != nullptr;
    s_Extensions.packedDepthStencil = IsGLExtensionSupported("GL_OES_packed_depth_stencil");
}

const GLESSurfaceExtensions& GetGLESSurfaceExtensions() { return s_Extensions; }

void CreateSystemRenderingSurface(OrvelRenderingSurface& surface)
{
    EAGLContextSetCurrentAutoRestore autoRestore(surface.context);
    DestroySystemRenderingSurface(surface);

    surface.layer->setOpaque(true);
    // Set before renderbufferStorage below, which takes its pixel format from the layer.
    // colorFormat records the matching GL format for the multisampled and one-pixel storage.
    surface.layer->setDrawableProperties(false, surface.use32bitColor ? kEAGLColorFormatRGBA8 : kEAGLColorFormatRGB565);
    surface.colorFormat = surface.use32bitColor ? GL_RGBA8_OES : GL_RGB565;

    GLES_CALL(glGenRenderbuffers, 1, &surface.systemColorRB);
    GLES_CALL(glBindRenderbuffer, GL_RENDERBUFFER, surface.systemColorRB);
    CHECK_GL_ERROR();
    if (!surface.context->renderbufferStorage(GL_RENDERBUFFER, surface.layer))
        printf("Failed to give the layer's storage to its renderbuffer (%u x %u)\n", surface.systemW, surface.systemH);
    GLES_CALL(glGenFramebuffers, 1, &surface.systemFB);
    GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, surface.systemFB);
    GLES_CALL(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.systemColorRB);
    CHECK_GL_ERROR();
}

bool UseSystemSurfaceStandIn(OrvelRenderingSurface& surface, bool standIn)
{
    if (!surface.context || surface.systemFB == 0)
        return false;
    // The system framebuffer is the one drawn into, and holds the depth buffer.
    const bool direct = surface.targetFB == 0 && surface.msaaFB == 0 && surface.depthRB != 0;
    standIn = standIn && direct;
    const bool on = s_StandIn.attachedTo == surface.systemFB;
    if (standIn == on)
        return on;
    EAGLContextSetCurrentAutoRestore autoRestore(surface.context);
    GLint framebuffer = 0, renderbuffer = 0;
    // Attaching changes both bindings, so they are saved here and put back at the end, and the
    // caller's GL state survives the switch.
    GLES_CALL(glGetIntegerv, GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLES_CALL(glGetIntegerv, GL_RENDERBUFFER_BINDING, &renderbuffer);
    const bool packed = surface.depthFormat == GL_DEPTH24_STENCIL8_OES;
    if (standIn)
    {
        if (s_StandIn.context != surface.context)
            s_StandIn = SurfaceStandIn{ 0, 0, 0, 0, 0, surface.context };
        const std::uint32_t color = OnePixelRenderbuffer(s_StandIn.color, s_StandIn.colorFormat, surface.colorFormat);
        const std::uint32_t depth = OnePixelRenderbuffer(s_StandIn.depth, s_StandIn.depthFormat, surface.depthFormat);
        GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, surface.systemFB);
        AttachStorage(color, depth, packed);
        s_StandIn.attachedTo = surface.systemFB;
    }
    else
    {
        GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, surface.systemFB);
        // The layer's storage returns. Depth and stencil come back while the system framebuffer is
        // still the one drawn into; otherwise they are detached.
        AttachStorage(surface.systemColorRB, direct ? surface.depthRB : 0, direct && packed);
        s_StandIn.attachedTo = 0;
    }
    GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    GLES_CALL(glBindRenderbuffer, GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));
    CHECK_GL_ERROR();
    return standIn;
}

bool IsSystemSurfaceStandIn(const OrvelRenderingSurface& surface)
{
    return surface.systemFB != 0 && s_StandIn.attachedTo == surface.systemFB;
}

void DestroySystemRenderingSurface(OrvelRenderingSurface& surface)
{
    EAGLContextSetCurrentAutoRestore autoRestore(surface.context);
    if (s_StandIn.context == surface.context)
    {
        DeleteRenderbuffer(s_StandIn.color);
        DeleteRenderbuffer(s_StandIn.depth);
        s_StandIn = SurfaceStandIn();
    }
    GLES_CALL(glBindRenderbuffer, GL_RENDERBUFFER, 0);
    GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, 0);
    CHECK_GL_ERROR();
    if (surface.systemColorRB)
    {
        // renderbufferStorage works on the bound renderbuffer; with no layer it releases the
        // layer's storage before the name is deleted.
        GLES_CALL(glBindRenderbuffer, GL_RENDERBUFFER, surface.systemColorRB);
        surface.context->renderbufferStorage(GL_RENDERBUFFER, nullptr);
        GLES_CALL(glBindRenderbuffer, GL_RENDERBUFFER, 0);
        DeleteRenderbuffer(surface.systemColorRB);
    }
    // A depth buffer attached to the system framebuffer goes with it.
    if (surface.targetFB == 0 && surface.msaaFB == 0)
        DeleteRenderbuffer(surface.depthRB);
    DeleteFramebuffer(surface.systemFB);
}

void CreateRenderingSurface(OrvelRenderingSurface& surface)
{
    EAGLContextSetCurrentAutoRestore autoRestore(surface.context);
    // Runs even when the new size and samples need neither framebuffer, so going back to full size
    // removes the old target and leaves the system framebuffer as the default.
    DestroyRenderingSurface(surface);

    // A 640 x 480 rendering on a 1280 x 960 screen gets a texture to draw into; at 1280 x 960 the
    // system framebuffer serves directly.
    if (surface.targetW != surface.systemW || surface.targetH != surface.systemH)
    {
        GLES_CALL(glGenTextures, 1, &surface.targetColorRT);
        GLES_CALL(glBindTexture, GL_TEXTURE_2D, surface.targetColorRT);
        // The texture has one level, and its sides need not be powers of two. OpenGL ES 2.0 treats
        // such a texture as complete when its filter uses no mipmaps and its edges are clamped;
        // the linear filter also smooths the stretch.
        GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (surface.use32bitColor)
            GLES_CALL(glTexImage2D, GL_TEXTURE_2D, 0, GL_RGBA, surface.targetW, surface.targetH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        else
            GLES_CALL(glTexImage2D, GL_TEXTURE_2D, 0, GL_RGB, surface.targetW, surface.targetH, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr);
        CHECK_GL_ERROR();
        GLES_CALL(glGenFramebuffers, 1, &surface.targetFB);
        GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, surface.targetFB);
        GLES_CALL(glFramebufferTexture2D, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.targetColorRT, 0);
        GLES_CALL(glBindTexture, GL_TEXTURE_2D, 0);
        CHECK_GL_ERROR();
    }
    if (Multisampled(surface))
    {
        GLES_CALL(glGenRenderbuffers, 1, &surface.msaaColorRB);
        GLES_CALL(glBindRenderbuffer, GL_RENDERBUFFER, surface.msaaColorRB);
        GLES_CALL(glGenFramebuffers, 1, &surface.msaaFB);
        GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, surface.msaaFB);
        RenderbufferStorage(surface.msaaSamples, surface.colorFormat, surface.targetW, surface.targetH);
        GLES_CALL(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.msaaColorRB);
        CHECK_GL_ERROR();
    }
}

void DestroyRenderingSurface(OrvelRenderingSurface& surface)
{
    EAGLContextSetCurrentAutoRestore autoRestore(surface.context);
    DeleteTexture(surface.targetColorRT);
    DeleteFramebuffer(surface.targetFB);
    DeleteRenderbuffer(surface.msaaColorRB);
    DeleteFramebuffer(surface.msaaFB);
}

void CreateSharedDepthbuffer(OrvelRenderingSurface& surface)
{
    EAGLContextSetCurrentAutoRestore autoRestore(surface.context);
    DestroySharedDepthbuffer(surface);

    const bool packed = surface.use24bitDepth && s_Extensions.packedDepthStencil;
    // With 24 bits and packed support this is GL_DEPTH24_STENCIL8_OES, without that support
    // GL_DEPTH_COMPONENT24_OES, and with 16 bits GL_DEPTH_COMPONENT16; the first alone brings a
    // stencil buffer.
    surface.depthFormat = packed ? GL_DEPTH24_STENCIL8_OES : surface.use24bitDepth ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16;
    GLES_CALL(glGenRenderbuffers, 1, &surface.depthRB);
    GLES_CALL(glBindRenderbuffer, GL_RENDERBUFFER, surface.depthRB);
    RenderbufferStorage(surface.msaaSamples, surface.depthFormat, surface.targetW, surface.targetH);
    // The default framebuffer depends on which of the others exist, so this has to follow
    // CreateRenderingSurface; attached earlier, the depth buffer could sit on the wrong
    // framebuffer.
    GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, GetDefaultFramebuffer(surface));
    GLES_CALL(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface.depthRB);
    if (packed)
        GLES_CALL(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface.depthRB);
    CHECK_GL_ERROR();
}

void DestroySharedDepthbuffer(OrvelRenderingSurface& surface)
{
    EAGLContextSetCurrentAutoRestore autoRestore(surface.context);
    DeleteRenderbuffer(surface.depthRB);
}

void CreateOrvelRenderBuffers(OrvelRenderingSurface& surface)
{
    const int api = surface.context->API();
    std::uint32_t texture = 0, renderbuffer = 0;
    // The same preference as GetDefaultFramebuffer, so the engine's record describes the storage
    // that is drawn into. One of texture and renderbuffer is set and the other stays 0.
    if (surface.msaaFB)
        renderbuffer = surface.msaaColorRB;
    else if (surface.targetFB)
        texture = surface.targetColorRT;
    else
        renderbuffer = surface.systemColorRB;
    surface.orvelColorBuffer = CreateSurfaceColorBuffer(api, surface.orvelColorBuffer, texture, renderbuffer,
        surface.targetW, surface.targetH, surface.use32bitColor);
    surface.orvelDepthBuffer = CreateSurfaceDepthBuffer(api, surface.orvelDepthBuffer, 0, surface.depthRB,
        surface.targetW, surface.targetH, surface.use24bitDepth);
}

void DestroyOrvelRenderBuffers(OrvelRenderingSurface& surface)
{
    const int api = surface.context ? surface.context->API() : 2;
    DestroySurfaceColorBuffer(api, surface.orvelColorBuffer);
    DestroySurfaceDepthBuffer(api, surface.orvelDepthBuffer);
}

void DestroyWholeSurface(OrvelRenderingSurface& surface)
{
    if (surface.context)
    {
        DestroySystemRenderingSurface(surface);
        DestroyRenderingSurface(surface);
        DestroySharedDepthbuffer(surface);
        DestroyOrvelRenderBuffers(surface);
    }
    // Sizes, formats and names go back to their defaults, but layer and context are kept so that
    // RecreateSurface can build the surface again; the zero systemFB makes it start from the
    // system framebuffer.
    CAEAGLLayer* layer = surface.layer;
    EAGLContext* context = surface.context;
    surface = OrvelRenderingSurface();
    surface.layer = layer;
    surface.context = context;
}

// Compares the surface as it stands with the request and changes neither, so it has to be called
// before the new values are stored. Example: if just the depth goes from 16 to 24 bits, needSystem
// and needTarget stay false, while needDepth and needRenderBuffers become true.
SurfaceRebuild DecideSurfaceRebuild(const OrvelRenderingSurface& surface, const SurfaceRequest& request,
    std::uint32_t newSystemW, std::uint32_t newSystemH, bool multisampleSupported)
{
    const bool sizeChanged = newSystemW != surface.systemW || newSystemH != surface.systemH;
    // Without support the surface stores 0 samples, so a request for 4 would look like a change
    // each time if this did not test for support.
    const bool msaaChanged = request.msaaSamples != surface.msaaSamples && multisampleSupported;
    // A render size below 1 means the system size. With a 640 x 480 target on a 1280 x 960 screen,
    // a request of -1 x -1 is a change; repeating 640 x 480 is not.
    const bool targetChanged = (request.renderW >= 1 && static_cast<std::uint32_t>(request.renderW) != surface.targetW) ||
        (request.renderH >= 1 && static_cast<std::uint32_t>(request.renderH) != surface.targetH) ||
        (request.renderW < 1 && surface.targetW != surface.systemW) || (request.renderH < 1 && surface.targetH != surface.systemH);
    const bool colorChanged = request.use32bitColor != surface.use32bitColor;
    const bool depthChanged = request.use24bitDepth != surface.use24bitDepth;

    SurfaceRebuild rebuild;
    rebuild.needSystem = sizeChanged || colorChanged || surface.systemFB == 0;
    rebuild.needTarget = sizeChanged || targetChanged || msaaChanged || colorChanged;
    rebuild.needDepth = sizeChanged || targetChanged || msaaChanged || depthChanged;
    // The depth buffer is attached to the default framebuffer. A rebuilt target or multisampled
    // framebuffer is a new framebuffer without it, and a rebuilt system framebuffer that is itself
    // the default one took its depth buffer with it: either way it is made and attached again.
    const std::uint32_t renderW = request.renderW >= 1 ? request.renderW : newSystemW;
    const std::uint32_t renderH = request.renderH >= 1 ? request.renderH : newSystemH;
    const bool systemIsDefault = (renderW == newSystemW && renderH == newSystemH) &&
        !(multisampleSupported && request.msaaSamples > 1);
    // The second test matters when there is no system framebuffer but size and colour are
    // unchanged: needTarget can then stay false, yet the depth buffer still has to be attached to
    // the new framebuffer.
    if (rebuild.needTarget || (rebuild.needSystem && systemIsDefault))
        rebuild.needDepth = true;
    rebuild.needRenderBuffers = rebuild.needDepth || rebuild.needSystem || rebuild.needTarget;
    return rebuild;
}

SurfaceRebuild RecreateSurface(OrvelRenderingSurface& surface, const SurfaceRequest& request,
    std::uint32_t newSystemW, std::uint32_t newSystemH)
{
    // What is rebuilt is attached to the surface's own storage.
    UseSystemSurfaceStandIn(surface, false);
    const bool multisample = s_Extensions.multisample;
    // Decided before the assignments below, which overwrite the old values it compares.
    const SurfaceRebuild rebuild = DecideSurfaceRebuild(surface, request, newSystemW, newSystemH, multisample);

    surface.use32bitColor = request.use32bitColor;
    surface.use24bitDepth = request.use24bitDepth;
    surface.systemW = newSystemW;
    surface.systemH = newSystemH;
    surface.targetW = request.renderW >= 1 ? static_cast<std::uint32_t>(request.renderW) : newSystemW;
    surface.targetH = request.renderH >= 1 ? static_cast<std::uint32_t>(request.renderH) : newSystemH;
    surface.msaaSamples = multisample ? request.msaaSamples : 0;

    // The order matters: the multisampled storage uses the colour format set by the system step,
    // the depth buffer attaches to a framebuffer from the first two steps, and the engine's
    // records name the storage made before them.
    if (rebuild.needSystem)
        CreateSystemRenderingSurface(surface);
    if (rebuild.needTarget)
        CreateRenderingSurface(surface);
    if (rebuild.needDepth)
        CreateSharedDepthbuffer(surface);
    if (rebuild.needRenderBuffers)
        CreateOrvelRenderBuffers(surface);
    return rebuild;
}

std::uint32_t GetDefaultFramebuffer(const OrvelRenderingSurface& surface)
{
    // Drawing goes to the framebuffer furthest from the screen: multisampled, then target, then
    // system. PreparePresent moves the image along the same chain.
    return surface.msaaFB ? surface.msaaFB : surface.targetFB ? surface.targetFB : surface.systemFB;
}

void BindDefaultFramebuffer(OrvelRenderingSurface& surface)
{
    // A framebuffer binding belongs to its context, so it lasts after the guard switches back.
    EAGLContextSetCurrentAutoRestore autoRestore(surface.context);
    const std::uint32_t framebuffer = GetDefaultFramebuffer(surface);
    GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, framebuffer);
    CHECK_GL_ERROR();
    // The graphics device is told the name as well, because on iOS the screen's framebuffer is one
    // the application made and not 0.
    if (surface.context->API() == kEAGLRenderingAPIOpenGLES1)
        SetDefaultFramebufferGLES(framebuffer);
    else
        SetDefaultFramebufferGLES20(framebuffer);
}

void PreparePresent(OrvelRenderingSurface& surface, EAGLContext* mainContext)
{
    {
        EAGLContextSetCurrentAutoRestore autoRestore(surface.context);
        // The resolve comes first, as both the screenshot and the stretch read its result.
        if (Multisampled(surface) && surface.msaaFB)
        {
            GLES_CALL(glBindFramebuffer, GL_READ_FRAMEBUFFER_APPLE, surface.msaaFB);
            GLES_CALL(glBindFramebuffer, GL_DRAW_FRAMEBUFFER_APPLE, surface.targetFB ? surface.targetFB : surface.systemFB);
            GLES_CALL(gGLExtensions.resolveMultisampleFramebufferAPPLE);
            CHECK_GL_ERROR();
        }
        if (surface.allowScreenshot && HasPendingScreenshot() && !IsSystemSurfaceStandIn(surface))
        {
            GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, surface.targetFB ? surface.targetFB : surface.systemFB);
            CHECK_GL_ERROR();
            CaptureScreenshotNow();
        }
    }
    if (surface.targetColorRT)
    {
        EAGLContextSetCurrentAutoRestore autoRestore(mainContext);
        GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, surface.systemFB);
        CHECK_GL_ERROR();
        BlitLowerResolutionTarget(surface.targetColorRT, surface.targetW, surface.targetH, surface.systemW, surface.systemH);
    }
    // Discarding tells GL that the contents need not be kept, which spares a tile-based GPU from
    // writing them to memory. It follows the resolve and the stretch, which still read these
    // buffers.
    if (s_Extensions.discardFramebuffer)
    {
        EAGLContextSetCurrentAutoRestore autoRestore(surface.context);
        if (surface.msaaFB)
        {
            GLES_CALL(glBindFramebuffer, GL_READ_FRAMEBUFFER_APPLE, surface.msaaFB);
            Discard(GL_READ_FRAMEBUFFER_APPLE, { GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT });
        }
        if (surface.targetFB)
        {
            GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, surface.targetFB);
            Discard(GL_FRAMEBUFFER, { GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT });
        }
        GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, surface.systemFB);
        Discard(GL_FRAMEBUFFER, { GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT });
    }
}

bool MainSurfaceNeedsMSAAResolve(std::uint32_t framebuffer)
{
    const OrvelRenderingSurface* main = GetMainDisplaySurface();
    // False for the main surface's multisampled and system framebuffers, and whenever the main
    // surface renders without multisampling.
    return main && Multisampled(*main) && framebuffer != main->msaaFB && framebuffer != main->systemFB;
}

bool ResolveMainSurfaceMSAA(std::uint32_t framebuffer, std::uint32_t colorTexture, std::uint32_t colorRenderbuffer,
    std::uint32_t depthTexture, std::uint32_t depthRenderbuffer)
{
    // No context is switched here: the caller needs the one that owns both framebuffers to be
    // current. On false no GL state has been touched.
    if (!MainSurfaceNeedsMSAAResolve(framebuffer))
        return false;
    const OrvelRenderingSurface& main = *GetMainDisplaySurface();
    GLint previous = 0;
    GLES_CALL(glGetIntegerv, GL_FRAMEBUFFER_BINDING, &previous);
    GLES_CALL(glBindFramebuffer, GL_DRAW_FRAMEBUFFER_APPLE, framebuffer);
    if (colorTexture)
        GLES_CALL(glFramebufferTexture2D, GL_DRAW_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
    else
        GLES_CALL(glFramebufferRenderbuffer, GL_DRAW_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRenderbuffer);
    if (depthTexture)
        GLES_CALL(glFramebufferTexture2D, GL_DRAW_FRAMEBUFFER_APPLE, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
    else
        GLES_CALL(glFramebufferRenderbuffer, GL_DRAW_FRAMEBUFFER_APPLE, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
    if (s_Extensions.packedDepthStencil)
        GLES_CALL(glFramebufferRenderbuffer, GL_DRAW_FRAMEBUFFER_APPLE, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    GLES_CALL(glBindFramebuffer, GL_READ_FRAMEBUFFER_APPLE, main.msaaFB);
    GLES_CALL(gGLExtensions.resolveMultisampleFramebufferAPPLE);
    GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    CHECK_GL_ERROR();
    return true;
}

bool IsMainContextGLES2()
{
    const OrvelRenderingSurface* main = GetMainDisplaySurface();
    return main && main->context && main->context->API() == kEAGLRenderingAPIOpenGLES2;
}

// The texture cache is reported as absent, and the functions after it answer null, or 0, GL's name
// for no texture.
bool IsCVTextureCacheAvailable() { return false; }
void* CreateCVTextureCache() { return nullptr; }
void FlushCVTextureCache(void*) {}
void* CreateTextureFromCVTextureCache(void*, void*, int, int, int, int, int) { return nullptr; }
std::uint32_t GetCVTextureName(void*) { return 0; }

RenderSurfaceHandle CreateSurfaceColorBuffer(int api, RenderSurfaceHandle existing, std::uint32_t texture,
    std::uint32_t renderbuffer, std::uint32_t width, std::uint32_t height, bool use32bitColor)
{
    // use32bitColor is passed on inverted, unlike use24bitDepth in the depth version below.
    if (api == 1)
        return CreateColorSurfaceForGLObjectsGLES(existing, texture, renderbuffer, width, height, !use32bitColor);
    return CreateColorSurfaceForGLObjects(existing, texture, renderbuffer, width, height, !use32bitColor);
}

RenderSurfaceHandle CreateSurfaceDepthBuffer(int api, RenderSurfaceHandle existing, std::uint32_t texture,
    std::uint32_t renderbuffer, std::uint32_t width, std::uint32_t height, bool use24bitDepth)
{
    if (api == 1)
        return CreateDepthSurfaceForGLObjectsGLES(existing, texture, renderbuffer, width, height, use24bitDepth);
    return CreateDepthSurfaceForGLObjects(existing, texture, renderbuffer, width, height, use24bitDepth);
}

void DestroySurfaceColorBuffer(int api, RenderSurfaceHandle& handle)
{
    // A null handle is accepted, so surfaces without records can be destroyed. The api value has
    // to match the one used at creation, because the two devices have separate functions for their
    // records.
    if (!handle)
        return;
    if (api != 1)
        ReleaseColorSurfaceForGLObjects(handle);
    else
        ReleaseColorSurfaceForGLObjectsGLES(handle);
}

void DestroySurfaceDepthBuffer(int api, RenderSurfaceHandle& handle)
{
    if (!handle)
        return;
    if (api != 1)
        ReleaseDepthSurfaceForGLObjects(handle);
    else
        ReleaseDepthSurfaceForGLObjectsGLES(handle);
}

