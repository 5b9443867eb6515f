/*
 * Tracks which surfaces the ES 2.0 device renders into, creates their GL storage and switches
 * between them. A switch runs in a fixed order: learn the default framebuffer, discard what the
 * old targets no longer need, bind and attach the new ones, rebuild the old target's mipmaps,
 * store the new state, then run pending clears. Framebuffers for a colour and depth pair are
 * cached and live until one of their surfaces is destroyed or the cache is forgotten. The current
 * targets and the cache are file-level state without locking, so calls belong on the thread that
 * owns the GL context.
 */
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GLTextureUpload.h"
#include "Runtime/GfxDevice/GLFramebuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles20/TexturesGLES20.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

namespace
{
// The targets as last stored by a switch, together with what is known about the framebuffer that
// stands for the back buffer.
struct RenderTargetState
{
    GLRenderTargets current;
    // The cube face passed with the current targets; -1 when none was chosen.
    std::int32_t face = -1;
    GLuint defaultFramebuffer = 0;
    // Kept apart from the name because 0 is a valid framebuffer name and cannot mean "not known
    // yet".
    bool defaultFramebufferKnown = false;
    // Set whenever the default framebuffer may have changed, so that its depth bits are read
    // again.
    bool depthFormatStale = true;
};

RenderTargetState gTargets;
} // namespace

// A wrapped record always gets a texture ID, mapped to the GL texture when there is one.
RenderSurfaceHandle CreateColorSurfaceForGLObjects(RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, bool is16bit)
{
    return WrapGLObjectsAsColorSurfaceGL(reuse, texture, renderbuffer, width, height, is16bit, true);
}

RenderSurfaceHandle CreateDepthSurfaceForGLObjects(RenderSurfaceHandle reuse, GLuint texture, GLuint renderbuffer,
    std::int32_t width, std::int32_t height, bool hasStencil)
{
    return WrapGLObjectsAsDepthSurfaceGL(reuse, texture, renderbuffer, width, height, hasStencil, true);
}

void ReleaseColorSurfaceForGLObjects(RenderSurfaceHandle& handle)
{
    ReleaseGLObjectsSurfaceGL(handle, gTargets.current);
}

void ReleaseDepthSurfaceForGLObjects(RenderSurfaceHandle& handle)
{
    ReleaseGLObjectsSurfaceGL(handle, gTargets.current);
}

// The first call takes whatever framebuffer is bound at that moment as the default one, so it has
// to happen before anything else is bound. Platforms whose back buffer has a non-zero name depend
// on this.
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

// Supplies the name directly, so the later getter does not query the binding. The depth format
// becomes stale because another framebuffer may have different depth bits.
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

// Reports the depth format to the device once per default framebuffer. When another framebuffer is
// bound, the stale flag stays set and a later call tries again.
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

// Turns depth bits into the depth format code also used when creating depth surfaces: 0 bits gives
// 0, 16 gives 1, and any other count, such as 24 or 32, gives 2.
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
    return gTargets.current.FirstColor();
}

RenderSurfaceGLES2* GetCurrentDepthSurfaceGLES20()
{
    return gTargets.current.depth;
}

std::int32_t GetCurrentColorFormatGLES20()
{
    return gTargets.current.ColorFormat();
}

bool IsCurrentTargetColorGLES20()
{
    return gTargets.current.IsColorWritable();
}

// Goes back to the default framebuffer directly, without the discard, mipmap and clear steps of a
// normal switch. Pending flags on the surfaces stay as they are.
void ResetRenderTargetsGLES20()
{
    gTargets.current = GLRenderTargets();
    gTargets.face = -1;
    GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, GetDefaultFramebufferGLES20());
}

// Drops the remembered names without deleting any GL object. The next use captures the default
// framebuffer again, from whatever is bound then.
void ForgetRenderTargetStateGLES20()
{
    gTargets = RenderTargetState();
    ForgetFramebufferCacheGLES20();
}

// Takes the size from the surface record when a colour target is set. Otherwise it asks GL about
// the bound framebuffer's colour renderbuffer, which can fail, so the result must be checked
// before the sizes are used.
bool GetCurrentTargetSizeGLES20(std::int32_t& width, std::int32_t& height)
{
    if (const RenderSurfaceGLES2* color = GetCurrentColorSurfaceGLES20())
    {
        width = color->width;
        height = color->height;
        return true;
    }
    if (!QueryColorRenderbufferSizeGL(FramebufferCallsCore(), width, height))
    {
        GLES_CALL(glGetError); // framebuffer 0 of some drivers refuses the query
        return false;
    }
    return true;
}

// ------------------------------------------------------------------------------------------------
// Render-texture surfaces, the framebuffer cache and target switching

namespace
{
// A cache key: the kind of GL object behind a surface and its value.
enum SurfaceKeyKind
{
    kKeyNone = 0,
    kKeyTexture = 1,     // the engine texture ID
    kKeyRenderbuffer = 2 // the GL renderbuffer name
};
// The kind is part of the key because the numbers come from separate name spaces: texture ID 7 and
// renderbuffer 7 must not share a framebuffer.
typedef std::pair<int, std::uint32_t> SurfaceKey;
// First colour surface, then depth surface. Further colour targets and the cube face are not part
// of the key, which is why attachments are set again on every switch.
typedef std::pair<SurfaceKey, SurfaceKey> FramebufferKey;

struct FramebufferCache
{
    // Owns the GL framebuffer names. An entry of 0 has just been inserted and has no GL object
    // yet.
    std::map<FramebufferKey, GLuint> framebuffers;
    // Framebuffers whose incompleteness was already logged, so that a target used every frame does
    // not repeat the message.
    std::set<GLuint> reportedIncomplete;
};

FramebufferCache gFramebufferCache;

// The texture ID wins when a surface has both a texture and a renderbuffer. The key is derived
// from the record's present values, so it must be taken before those are cleared.
SurfaceKey KeyOf(const RenderSurfaceGLES2* surface)
{
    if (surface == nullptr)
        return SurfaceKey(kKeyNone, 0);
    if (surface->textureID != 0)
        return SurfaceKey(kKeyTexture, std::uint32_t(surface->textureID));
    return SurfaceKey(kKeyRenderbuffer, surface->renderbuffer);
}

struct ColorStorage
{
    GLenum internalFormat, format, type; // texture storage
    // With 0 here, a colour surface can only be created on a texture or around an existing
    // renderbuffer.
    GLenum renderbufferFormat;           // 0: none
};

// Maps a render texture format code to GL enums and leaves the output untouched for codes it does
// not list. ES 2.0 texture images use the unsized format as internal format, so the type sets the
// precision: codes 0 and 2 are both GL_RGBA and differ in bytes against half floats.
bool ColorStorageFor(std::int32_t format, ColorStorage& out)
{
    switch (format)
    {
    case 0: out = { GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8_OES }; return true;
    case 2: out = { GL_RGBA, GL_RGBA, GL_HALF_FLOAT_OES, 0 }; return true;
    case 4: out = { GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB565 }; return true;
    case 5: out = { GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0 }; return true;
    case 6: out = { GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 0 }; return true;
    case 11: out = { GL_RGBA, GL_RGBA, GL_FLOAT, 0 }; return true;
    case 12: out = { GL_RG_EXT, GL_RG_EXT, GL_FLOAT, 0 }; return true;
    case 13: out = { GL_RG_EXT, GL_RG_EXT, GL_HALF_FLOAT_OES, 0 }; return true;
    case 14: out = { GL_RED_EXT, GL_RED_EXT, GL_FLOAT, 0 }; return true;
    case 15: out = { GL_RED_EXT, GL_RED_EXT, GL_HALF_FLOAT_OES, 0 }; return true;
    case 16: out = { GL_RED_EXT, GL_RED_EXT, GL_UNSIGNED_BYTE, 0 }; return true;
    default: return false;
    }
}

// Keeps the count between 1 and the device limit: with a limit of 4, a request for 8 gives 4 and a
// request for 0 gives 1. A limit below 1 is treated as 1.
std::int32_t LimitSamples(std::int32_t samples)
{
    return std::max(1, std::min(samples, std::max(GetGraphicsCaps().maxSamples, 1)));
}

RenderSurfaceGLES2* NewSurfaceRecord(bool color, std::int32_t textureID, GLuint renderbuffer, std::int32_t width,
    std::int32_t height, std::uint32_t flags, std::int32_t format, std::int32_t samples)
{
    return NewRenderSurfaceRecordGL(color, textureID, renderbuffer, width, height, flags, format, LimitSamples(samples), 2);
}

// Asks GL instead of relying on the stored targets, so it also notices framebuffers bound
// elsewhere. Each call is a driver query.
GLuint BoundFramebuffer()
{
    GLint bound = 0;
    GLES_CALL(glGetIntegerv, GL_FRAMEBUFFER_BINDING, &bound);
    return GLuint(bound);
}

// Whether the current first colour surface and the depth surface have the pending flag (a
// discard or a clear) set; the flag is taken off both.
void TakePendingFlag(bool RenderSurfaceBase::*pending, bool& color, bool& depth)
{
    RenderSurfaceGLES2* targets[2] = { gTargets.current.FirstColor(), gTargets.current.depth };
    color = targets[0] != nullptr && targets[0]->*pending;
    depth = targets[1] != nullptr && targets[1]->*pending;
    // Both flags are taken off even if the caller then finds it cannot act on them, so an old
    // request does not fire at some later switch.
    for (RenderSurfaceGLES2* target : targets)
    {
        if (target)
            target->*pending = false;
    }
}

// Discard phase: the pending discards of the current first colour surface and depth surface.
void RunDiscardPhase()
{
    // Has to run while the old framebuffer is still bound and gTargets still names the old
    // surfaces, since the discard applies to the bound framebuffer.
    bool discardColor = false, discardDepth = false;
    TakePendingFlag(&RenderSurfaceBase::shouldDiscard, discardColor, discardDepth);
    if (!(discardColor || discardDepth) || gGLExtensions.discardFramebuffer == nullptr)
        return;
    // The extension uses different enums for framebuffer 0 than for framebuffer objects. A default
    // framebuffer with a non-zero name is an object and takes the attachment enums.
    const bool systemFramebuffer = BoundFramebuffer() == 0;
    GLenum attachments[3];
    GLsizei count = 0;
    if (discardColor)
        attachments[count++] = systemFramebuffer ? GL_COLOR_EXT : GL_COLOR_ATTACHMENT0;
    if (discardDepth)
    {
        // Depth and stencil are discarded together, so colour plus depth fills all three array
        // entries.
        attachments[count++] = systemFramebuffer ? GL_DEPTH_EXT : GL_DEPTH_ATTACHMENT;
        attachments[count++] = systemFramebuffer ? GL_STENCIL_EXT : GL_STENCIL_ATTACHMENT;
    }
    GLES_CALL(gGLExtensions.discardFramebuffer, GL_FRAMEBUFFER, count, attachments);
}

// Clear phase: the pending clears of the new first colour surface and depth surface.
void RunClearPhase(GfxDevice& device)
{
    // Runs after the new targets are stored and bound, because the flags are read from
    // gTargets.current and the clear goes to the bound framebuffer.
    bool clearColor = false, clearDepth = false;
    TakePendingFlag(&RenderSurfaceBase::shouldClear, clearColor, clearDepth);
    if (!(clearColor || clearDepth) || !GetGraphicsCaps().needsDefaultTargetAtFrameStart)
        return;
    const float black[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    // Stencil is cleared along with depth. With only the depth flag pending, colour is left alone,
    // depth becomes 1.0 and stencil 0.
    const std::uint32_t flags = (clearColor ? kGfxClearColor : 0u) | (clearDepth ? (kGfxClearDepth | kGfxClearStencil) : 0u);
    device.Clear(flags, black, 1.0f, 0);
}

void BindBackBuffer()
{
    const GLuint defaultFramebuffer = GetDefaultFramebufferGLES20();
    // The detach calls act on the bound framebuffer, so this test also keeps the default
    // framebuffer from losing its own attachments. A cached framebuffer gets its attachments back
    // from AttachTargets the next time it is used.
    if (BoundFramebuffer() != defaultFramebuffer)
    {
        GLES_CALL(glFramebufferTexture2D, GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        GLES_CALL(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        GLES_CALL(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, defaultFramebuffer);
    }
}

// Attaches the surfaces to the framebuffer that is bound now, so the caller binds first. For cube
// maps the face is limited to 0 to 5, which turns -1 into the positive X face.
void AttachTargets(std::int32_t count, RenderSurfaceHandle* colors, RenderSurfaceGLES2* depth, std::int32_t face)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GLenum drawBuffers[kMaxColorTargetsGLES20];
    for (int i = 0; i < count; ++i)
    {
        const RenderSurfaceGLES2* color = static_cast<const RenderSurfaceGLES2*>(colors[i]);
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + GLenum(i);
        // Surfaces hold engine texture IDs; the map gives the GL name. A result of 0 sends the
        // surface down the renderbuffer path.
        const GLuint texture = color ? TextureIdMap::Query(color->textureID) : 0;
        drawBuffers[i] = attachment;
        // Missing surfaces, depth-format placeholders and surfaces without a GL texture all come
        // here. Attaching renderbuffer 0 removes whatever an earlier use left at this attachment,
        // and GL_NONE turns off writes to it.
        if (color == nullptr || IsDepthRenderTextureFormat(color->format) || texture == 0)
        {
            const GLuint renderbuffer = color ? color->renderbuffer : 0;
            if (renderbuffer == 0)
                drawBuffers[i] = GL_NONE;
            GLES_CALL(glFramebufferRenderbuffer, GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
        }
        else if (color->dimension == 4)
            GLES_CALL(glFramebufferTexture2D, GL_FRAMEBUFFER, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(std::clamp(face, 0, 5)),
                texture, 0);
        else if (color->samples > 1 && caps.hasImgMSAA && gGLExtensions.framebufferTexture2DMultisampleIMG)
            GLES_CALL(gGLExtensions.framebufferTexture2DMultisampleIMG, GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0,
                color->samples);
        else
            GLES_CALL(glFramebufferTexture2D, GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
    }
    // The list is positional: entry i is either attachment i or GL_NONE, which matches how the
    // loop filled it.
    if (caps.hasNVMRT && gGLExtensions.drawBuffersNV)
        GLES_CALL(gGLExtensions.drawBuffersNV, count, drawBuffers);

    const GLuint depthTexture = depth ? TextureIdMap::Query(depth->textureID) : 0;
    if (depthTexture != 0)
    {
        GLES_CALL(glFramebufferTexture2D, GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
        // A depth texture needs the render-target stencil capability as well, while the
        // renderbuffer path below asks only for general stencil support.
        const bool stencil = depth->hasStencil && caps.hasStencil && caps.hasRenderTargetStencil;
        // A packed depth-stencil texture is attached at both points. Passing 0 instead removes a
        // stencil attachment left from earlier use of this cached framebuffer.
        GLES_CALL(glFramebufferTexture2D, GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, stencil ? depthTexture : 0, 0);
    }
    else
    {
        const GLuint renderbuffer = depth ? depth->renderbuffer : 0;
        GLES_CALL(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
        const bool stencil = depth != nullptr && depth->hasStencil && caps.hasStencil;
        GLES_CALL(glFramebufferRenderbuffer, GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil ? renderbuffer : 0);
    }
}
} // namespace

// Returns null for unsupported requests before any record or GL object exists, so those exits have
// nothing to release. An existing renderbuffer takes precedence over the texture ID and gets no
// new storage.
RenderSurfaceHandle CreateColorSurfaceGLES20(GfxDevice& device, std::int32_t textureID, GLuint existingRenderbuffer,
    std::int32_t width, std::int32_t height, std::int32_t dimension, std::uint32_t flags, std::int32_t format,
    std::int32_t samples)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture || !IsRenderTextureFormatSupportedGL(format))
        return nullptr;
    const bool depthFormat = IsDepthRenderTextureFormat(format);
    ColorStorage storage = {};
    if (!depthFormat && !ColorStorageFor(format, storage))
        return nullptr;
    const bool useTexture = textureID != 0 && existingRenderbuffer == 0;
    if (!depthFormat && !useTexture && existingRenderbuffer == 0 && storage.renderbufferFormat == 0)
        return nullptr; // no renderbuffer format for this colour format

    RenderSurfaceGLES2* surface = NewSurfaceRecord(true, textureID, existingRenderbuffer, width, height, flags, format, samples);
    surface->dimension = dimension;
    if (useTexture)
        EnsureGLTextureName(textureID);
    // A depth-format colour surface carries only its record. AttachTargets recognises the format
    // and attaches no colour texture for it.
    if (depthFormat)
        return surface;

    if (useTexture)
    {
        // The storage calls below act on the texture bound to the active unit, so the texture has
        // to be set first.
        device.SetTexture(0, 0, -1, textureID, dimension, 0.0f);
        if (dimension == 4)
        {
            // Each of the six faces needs its own storage. The null data pointer allocates it
            // without uploading, so the contents are undefined until something is drawn.
            for (int face = 0; face < 6; ++face)
                GLES_CALL(glTexImage2D, GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face), 0, GLint(storage.internalFormat), width,
                    height, 0, storage.format, storage.type, nullptr);
        }
        else
        {
            // Without mipmaps, a texture left at GL's default mipmapped minification filter would
            // be incomplete and sample as black.
            SetNearestClampParamsGL();
            GLES_CALL(glTexImage2D, GL_TEXTURE_2D, 0, GLint(storage.internalFormat), width, height, 0, storage.format,
                storage.type, nullptr);
            if (flags & kSurfaceCreateMipmap)
            {
                PrintConsole("WARNING: Render target created with mip-map chain - potential performance penalty!\n");
                // Allocates the lower levels now. Their contents are rebuilt in
                // SetRenderTargetsGLES20 each time rendering moves away from this surface.
                GLES_CALL(glGenerateMipmap, GL_TEXTURE_2D);
            }
        }
    }
    else if (existingRenderbuffer == 0)
    {
        // Only formats with a renderbuffer format get this far; in the table above those are codes
        // 0 and 4.
        GLES_CALL(glGenRenderbuffers, 1, &surface->renderbuffer);
        GLES_CALL(glBindRenderbuffer, GL_RENDERBUFFER, surface->renderbuffer);
        if (surface->samples > 1 && caps.hasAppleMSAA && gGLExtensions.renderbufferStorageMultisampleAPPLE)
            GLES_CALL(gGLExtensions.renderbufferStorageMultisampleAPPLE, GL_RENDERBUFFER, surface->samples,
                storage.renderbufferFormat, width, height);
        else
            GLES_CALL(glRenderbufferStorage, GL_RENDERBUFFER, storage.renderbufferFormat, width, height);
    }
    return surface;
}

// Storage goes into a texture when the ID has a GL name, and otherwise into a new renderbuffer.
// Depth format 0 without a texture gives a record that has no storage, and a given renderbuffer is
// taken as it is.
RenderSurfaceHandle CreateDepthSurfaceGLES20(GfxDevice& device, std::int32_t textureID, GLuint existingRenderbuffer,
    std::int32_t width, std::int32_t height, std::uint32_t flags, std::int32_t depthFormat, std::int32_t samples)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture)
        return nullptr;
    RenderSurfaceGLES2* surface = NewSurfaceRecord(false, textureID, existingRenderbuffer, width, height, flags, depthFormat, samples);
    if (textureID != 0 && existingRenderbuffer == 0)
        EnsureGLTextureName(textureID);

    if (textureID != 0 && TextureIdMap::Query(textureID) != 0)
    {
        // 16-bit depth is the starting point. Format 2 becomes packed 24-bit depth with stencil
        // where stencil is supported, else 32-bit integer depth data when the device has 24-bit
        // depth, else it stays at 16 bits.
        GLenum format = GL_DEPTH_COMPONENT, type = GL_UNSIGNED_SHORT;
        if (depthFormat == 2)
        {
            if (caps.hasStencil)
            {
                format = GL_DEPTH_STENCIL_OES;
                type = GL_UNSIGNED_INT_24_8_OES;
                // Recorded on the surface because AttachTargets decides from it whether to attach
                // stencil.
                surface->hasStencil = true;
            }
            else if (caps.hasDepth24)
                type = GL_UNSIGNED_INT;
        }
        device.SetTexture(0, 0, -1, textureID, 2, 0.0f);
        GLES_CALL(glTexImage2D, GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, type, nullptr);
        GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (flags & kSurfaceCreateShadowmap)
        {
            // Sampling then returns the result of comparing a reference depth with the stored one,
            // as shadow samplers expect, instead of the depth itself.
            GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT);
            GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL);
        }
    }
    else if (depthFormat != 0 && existingRenderbuffer == 0)
    {
        // The non-linear variant serves only the 16-bit case; format 2 replaces this choice in
        // each of its branches.
        GLenum format = caps.hasNVNonLinearDepth ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
        if (depthFormat == 2)
        {
            if (caps.hasStencil)
            {
                format = GL_DEPTH24_STENCIL8_OES;
                surface->hasStencil = true;
            }
            else
                format = caps.hasDepth24 ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16;
        }
        GLES_CALL(glGenRenderbuffers, 1, &surface->renderbuffer);
        GLES_CALL(glBindRenderbuffer, GL_RENDERBUFFER, surface->renderbuffer);
        // One sample uses plain storage. For more, Apple's function is tried before IMG's, each
        // only when both its capability and its pointer are present.
        if (surface->samples < 2)
            GLES_CALL(glRenderbufferStorage, GL_RENDERBUFFER, format, width, height);
        else if (caps.hasAppleMSAA && gGLExtensions.renderbufferStorageMultisampleAPPLE)
            GLES_CALL(gGLExtensions.renderbufferStorageMultisampleAPPLE, GL_RENDERBUFFER, surface->samples, format, width, height);
        else if (caps.hasImgMSAA && gGLExtensions.renderbufferStorageMultisampleIMG)
            GLES_CALL(gGLExtensions.renderbufferStorageMultisampleIMG, GL_RENDERBUFFER, surface->samples, format, width, height);
    }
    return surface;
}

void SetSurfacesOfLostContextGLES20(bool lost)
{
    SetSurfacesOfLostContextGL(lost);
}

// Hands the shared destroy routine two steps specific to this device: one that switches to the
// back buffer, and one that removes the GL objects built around the surface.
void DestroySurfaceGLES20(GfxDevice& device, RenderSurfaceHandle& handle)
{
    DestroyRenderSurfaceGL(device, handle, gTargets.current,
        [](GfxDevice& owner) {
            // One null colour without depth is how SetRenderTargetsGLES20 is asked for the back
            // buffer.
            RenderSurfaceHandle none = nullptr;
            SetRenderTargetsGLES20(owner, 1, &none, nullptr, -1);
        },
        [](RenderSurfaceGL& surface) {
            const SurfaceKey key = KeyOf(&surface);
            for (auto it = gFramebufferCache.framebuffers.begin(); it != gFramebufferCache.framebuffers.end();)
            {
                // The scan covers the whole cache, since one surface can be part of several pairs,
                // for example a depth surface shared by three colour targets.
                if (it->first.first == key || it->first.second == key)
                {
                    GLuint name = it->second;
                    // Deleting the bound framebuffer makes GL fall back to framebuffer 0, which is
                    // not the back buffer where the default has another name. The default is
                    // therefore bound first.
                    if (BoundFramebuffer() == name)
                        GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, GetDefaultFramebufferGLES20());
                    GLES_CALL(glDeleteFramebuffers, 1, &name);
                    // GL may hand the same name out again, and a new framebuffer under it should
                    // get its own report.
                    gFramebufferCache.reportedIncomplete.erase(name);
                    it = gFramebufferCache.framebuffers.erase(it);
                }
                else
                    ++it;
            }
            if (surface.renderbuffer != 0)
                GLES_CALL(glDeleteRenderbuffers, 1, &surface.renderbuffer);
        });
}

// Returns true after a completed switch, including one to the back buffer. False means either that
// the targets were already current and nothing was done, or that the framebuffer was incomplete
// and the back buffer was bound instead.
bool SetRenderTargetsGLES20(GfxDevice& device, std::int32_t count, RenderSurfaceHandle* colors,
    RenderSurfaceHandle depthHandle, std::int32_t face)
{
    count = std::clamp(count, 0, std::int32_t(kMaxColorTargetsGLES20));
    RenderSurfaceGLES2* depth = static_cast<RenderSurfaceGLES2*>(depthHandle);
    // A single null colour target with no depth is the back buffer.
    RenderSurfaceGLES2* firstColor = count > 0 ? static_cast<RenderSurfaceGLES2*>(colors[0]) : nullptr;
    if (firstColor == nullptr && depth == nullptr)
    {
        count = 0;
        face = -1;
    }

    // Compares with what was really stored. After an incomplete framebuffer that is the back
    // buffer, so asking for the same targets again repeats the attempt.
    if (count == gTargets.current.colorCount && depth == gTargets.current.depth && face == gTargets.face)
    {
        bool same = true;
        for (int i = 0; i < count; ++i)
            same = same && colors[i] == gTargets.current.colors[i];
        if (same)
            return false;
    }

    // Must come before the first bind below, or the framebuffer bound there could be captured as
    // the default one.
    EnsureDefaultFramebufferKnownGLES20(device);
    RunDiscardPhase();
    device.GetFrameStats().counters.renderTargetChanges += 1;
    // Saved now because Store replaces the current targets before the function ends, and the
    // mipmap step needs the old surface.
    RenderSurfaceGLES2* previous = gTargets.current.FirstColor();

    bool complete = true;
    if (firstColor != nullptr && depth != nullptr)
    {
        const FramebufferKey key(KeyOf(firstColor), KeyOf(depth));
        // The lookup inserts 0 for a new pair. Since this is a reference into the map,
        // glGenFramebuffers writes the new name straight into the cache.
        GLuint& framebuffer = gFramebufferCache.framebuffers[key];
        if (framebuffer == 0)
            GLES_CALL(glGenFramebuffers, 1, &framebuffer);
        GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, framebuffer);
        // Done for cached framebuffers too, because the face or the additional colour targets may
        // differ under the same key.
        AttachTargets(count, colors, depth, face);
        const GLenum status = GLES_CALL(glCheckFramebufferStatus, GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
        {
            complete = false;
            if (gFramebufferCache.reportedIncomplete.insert(framebuffer).second)
            {
                char message[128];
                std::snprintf(message, sizeof(message),
                    "RenderTexture: framebuffer is not complete (status 0x%04X); rendering to the main context", status);
                ErrorString(message);
            }
        }
    }
    // A cached framebuffer is used only with both a first colour and a depth surface. In every
    // other case the stored state is reset to no targets and face -1, so a following back-buffer
    // request matches it and returns early.
    if (!complete || firstColor == nullptr || depth == nullptr)
    {
        BindBackBuffer();
        count = 0;
        depth = nullptr;
        face = -1;
    }

    // Drawing reached only level 0 of the old target, so the smaller levels are rebuilt when it is
    // left. The GL name is checked because the texture may be gone from the map by now.
    if (previous != nullptr && (previous->flags & kSurfaceCreateMipmap) && previous->textureID != 0 &&
        TextureIdMap::Query(previous->textureID) != 0)
    {
        device.SetTexture(0, 0, -1, previous->textureID, previous->dimension, 0.0f);
        GLES_CALL(glGenerateMipmap, previous->dimension == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D);
    }

    gTargets.current.Store(count, colors, depth);
    gTargets.face = face;
    RunClearPhase(device);
    return complete;
}

// Only sets flags. The next switch carries them out: the discard while the surface is being left,
// the clear when it is a target again.
void MarkSurfaceForDiscardGLES20(RenderSurfaceHandle handle)
{
    RenderSurfaceGLES2* surface = static_cast<RenderSurfaceGLES2*>(handle);
    if (surface == nullptr)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Plain assignments, so a new call replaces the earlier request instead of adding to it.
    surface->shouldDiscard = caps.hasDiscardFramebuffer && gTargets.current.FirstColor() == surface;
    surface->shouldClear = caps.needsDefaultTargetAtFrameStart;
}

// Resolves a multisampled colour renderbuffer into the destination's texture through two
// framebuffers supplied by the caller. Unsuitable surfaces give a warning; a device without
// Apple's extension returns silently.
void ResolveSurfaceGLES20(RenderSurfaceHandle sourceHandle, RenderSurfaceHandle destinationHandle, GLuint drawFramebuffer,
    GLuint readFramebuffer)
{
    RenderSurfaceGLES2* source = static_cast<RenderSurfaceGLES2*>(sourceHandle);
    RenderSurfaceGLES2* destination = static_cast<RenderSurfaceGLES2*>(destinationHandle);
    if (source == nullptr || destination == nullptr || !source->colorSurface || !destination->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    const GLuint texture = TextureIdMap::Query(destination->textureID);
    if (source->renderbuffer == 0 || texture == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    if (!GetGraphicsCaps().hasAppleMSAA || gGLExtensions.resolveMultisampleFramebufferAPPLE == nullptr)
        return;
    // Remembered because the separate draw and read bindings below replace the current one. The
    // final bind to GL_FRAMEBUFFER sets both back to this name.
    const GLuint remembered = BoundFramebuffer();
    GLES_CALL(glBindFramebuffer, GL_DRAW_FRAMEBUFFER_APPLE, drawFramebuffer);
    GLES_CALL(glFramebufferTexture2D, GL_DRAW_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    GLES_CALL(glBindFramebuffer, GL_READ_FRAMEBUFFER_APPLE, readFramebuffer);
    GLES_CALL(glFramebufferRenderbuffer, GL_READ_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, source->renderbuffer);
    GLES_CALL(gGLExtensions.resolveMultisampleFramebufferAPPLE);
    // Releases the source from the read framebuffer, so that framebuffer does not keep the
    // renderbuffer attached after the resolve.
    GLES_CALL(glFramebufferRenderbuffer, GL_READ_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    GLES_CALL(glBindFramebuffer, GL_FRAMEBUFFER, remembered);
}

void CopyFramebufferToSurfaceGLES20(GfxDevice& device, RenderSurfaceHandle colorHandle, RenderSurfaceHandle,
    std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    // The display surfaces here are never multisampled (no multisampling extension), so the copy
    // always reads the bound framebuffer directly.
    RenderSurfaceGLES2* color = static_cast<RenderSurfaceGLES2*>(colorHandle);
    if (color == nullptr || color->textureID == 0 || TextureIdMap::Query(color->textureID) == 0 || width <= 0 || height <= 0)
        return;
    device.SetTexture(0, 0, -1, color->textureID, 2, 0.0f);
    // The position x, y is in the framebuffer; the copy lands at texel 0, 0. Limiting the size to
    // the surface keeps it inside the texture: a request 1024 wide into a 512-wide surface copies
    // 512.
    GLES_CALL(glCopyTexSubImage2D, GL_TEXTURE_2D, 0, 0, 0, x, y, std::min(width, color->width), std::min(height, color->height));
}

// Clears only the bookkeeping and makes no GL delete calls, which suits a context whose objects
// are already gone. With a live context the framebuffers would stay allocated.
void ForgetFramebufferCacheGLES20()
{
    gFramebufferCache = FramebufferCache();
}

std::size_t GetFramebufferCacheSizeGLES20()
{
    return gFramebufferCache.framebuffers.size();
}
