#pragma once
// The GL surface of a screen: one OrvelRenderingSurface per display connection, with the context
// and the framebuffers that turn the engine's rendering into the pixels of the screen's layer.
//
// The engine renders into the surface's default framebuffer: the multisampled one when it exists,
// else the reduced-resolution target when the rendering size differs from the layer's, else the
// system framebuffer whose colour is the layer's storage. Rebuilding follows a decision table so
// that an unchanged request costs no GL call; whenever a framebuffer that carries the depth buffer
// is rebuilt, the depth buffer (and the engine's surface records) are made and attached again.
//
// Every GL call goes through the engine's counted dispatch (GLES_CALL) and is followed by
// CheckGLError, which only prints. Every function taking a surface makes its context current for
// its duration and restores the caller's. Main thread only.

#include "External/iOS/EAGL.h"
#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <cstdint>
#include <memory>

struct OrvelRenderingSurface
{
    CAEAGLLayer* layer;
    EAGLContext* context; // owned by the display connection
    RenderSurfaceHandle orvelColorBuffer;
    RenderSurfaceHandle orvelDepthBuffer;
    std::uint32_t systemFB;
    std::uint32_t systemColorRB;
    std::uint32_t targetFB;
    std::uint32_t targetColorRT;
    std::uint32_t msaaFB;
    std::uint32_t msaaColorRB;
    std::uint32_t depthRB;
    std::uint32_t systemW, systemH;
    std::uint32_t targetW, targetH;
    std::uint32_t colorFormat;
    std::uint32_t depthFormat;
    std::int32_t msaaSamples;
    bool use32bitColor;
    bool use24bitDepth;
    bool allowScreenshot;
};

// Prints "OpenGLES error 0x%04X in %s:%i\n" when GL reports an error.
void CheckGLError(const char* file, int line);
#define CHECK_GL_ERROR() CheckGLError(__FILE__, __LINE__)

// Makes a context current for a scope and restores the previous one after, each only when they differ.
class EAGLContextSetCurrentAutoRestore
{
public:
    explicit EAGLContextSetCurrentAutoRestore(EAGLContext* context);
    ~EAGLContextSetCurrentAutoRestore();
    EAGLContextSetCurrentAutoRestore(const EAGLContextSetCurrentAutoRestore&) = delete;
    EAGLContextSetCurrentAutoRestore& operator=(const EAGLContextSetCurrentAutoRestore&) = delete;

private:
    EAGLContext* m_Previous;
    EAGLContext* m_Context;
};

// A context in the share group of `share` with its API; without one, API 2 when the player targets
// OpenGL ES 2.0 (also while the target is not known), else API 1 when it targets 1.1. Null when the
// driver has none (there is no fall-back from 2.0 to 1.1).
std::unique_ptr<EAGLContext> CreateContext(EAGLContext* share);
// The same with the API chosen by the caller (1 or 2) when there is no share context.
std::unique_ptr<EAGLContext> CreateContextForAPI(EAGLContext* share, EAGLRenderingAPI api);

// The three extensions the surfaces use, asked of the current context.
struct GLESSurfaceExtensions
{
    bool discardFramebuffer;   // "GL_EXT_discard_framebuffer"
    bool multisample;          // "GL_APPLE_framebuffer_multisample" (with its entry points)
    bool packedDepthStencil;   // "GL_OES_packed_depth_stencil"
};
void QueryGLExtensions();
const GLESSurfaceExtensions& GetGLESSurfaceExtensions();

void CreateSystemRenderingSurface(OrvelRenderingSurface& surface);
void DestroySystemRenderingSurface(OrvelRenderingSurface& surface);
void CreateRenderingSurface(OrvelRenderingSurface& surface);
void DestroyRenderingSurface(OrvelRenderingSurface& surface);
void CreateSharedDepthbuffer(OrvelRenderingSurface& surface);
void DestroySharedDepthbuffer(OrvelRenderingSurface& surface);
void CreateOrvelRenderBuffers(OrvelRenderingSurface& surface);
void DestroyOrvelRenderBuffers(OrvelRenderingSurface& surface);
// Everything of the surface, in the display connection's teardown order; the record is zeroed
// except for its layer and context.
void DestroyWholeSurface(OrvelRenderingSurface& surface);

// What a recreate request asks for; sizes below 1 mean the system size.
struct SurfaceRequest
{
    bool use32bitColor = true;
    bool use24bitDepth = false;
    std::int32_t msaaSamples = 0;
    std::int32_t renderW = -1;
    std::int32_t renderH = -1;
};

struct SurfaceRebuild
{
    bool needSystem;
    bool needTarget;
    bool needDepth;
    bool needRenderBuffers;
};

// The decision table, given the surface as it is, the request, the new system size and whether
// multisampling is supported.
SurfaceRebuild DecideSurfaceRebuild(const OrvelRenderingSurface& surface, const SurfaceRequest& request,
    std::uint32_t newSystemW, std::uint32_t newSystemH, bool multisampleSupported);
// Applies the request to a surface whose layer has the new system size: stores the configuration
// and rebuilds what the decision asks. Returns the decision.
SurfaceRebuild RecreateSurface(OrvelRenderingSurface& surface, const SurfaceRequest& request,
    std::uint32_t newSystemW, std::uint32_t newSystemH);

// The framebuffer the engine renders into.
std::uint32_t GetDefaultFramebuffer(const OrvelRenderingSurface& surface);
// Binds it and tells the context's graphics device that it is its default framebuffer.
void BindDefaultFramebuffer(OrvelRenderingSurface& surface);

// A frame that nothing reads back need not be shaded. With the stand-in on, the system framebuffer
// draws into storage of one pixel (colour and depth of the surface's own formats) in place of the
// layer's and the depth buffer: the driver still takes and checks every call of the frame, but its
// rasteriser has next to nothing to fill. Only a surface that the engine draws into straight (no
// reduced-resolution target, no multisampling) is stood in for; off, the surface's own storage is
// attached again as it was. The layer's image keeps the last frame drawn without the stand-in.
// Returns whether the stand-in is on now.
bool UseSystemSurfaceStandIn(OrvelRenderingSurface& surface, bool standIn);
bool IsSystemSurfaceStandIn(const OrvelRenderingSurface& surface);

// Before the layer's renderbuffer is presented: resolve, pending screen capture, the blit of a
// reduced-resolution target into the system framebuffer (in the main context), and discarding what
// the next frame does not need. A screen capture pending over a frame drawn into the stand-in waits
// for the next frame drawn in full.
void PreparePresent(OrvelRenderingSurface& surface, EAGLContext* mainContext);

// For both graphics devices: whether the main surface's multisampled image must be resolved into
// `framebuffer`, and the resolve itself (false, doing nothing, when it need not).
bool MainSurfaceNeedsMSAAResolve(std::uint32_t framebuffer);
bool ResolveMainSurfaceMSAA(std::uint32_t framebuffer, std::uint32_t colorTexture, std::uint32_t colorRenderbuffer,
    std::uint32_t depthTexture, std::uint32_t depthRenderbuffer);
bool IsMainContextGLES2();

// The video texture cache: not available on this machine (no CoreVideo), so every function
// answers null or false and does nothing.
bool IsCVTextureCacheAvailable();
void* CreateCVTextureCache();
void FlushCVTextureCache(void* cache);
void* CreateTextureFromCVTextureCache(void* cache, void* image, int width, int height, int format,
    int internalFormat, int type);
std::uint32_t GetCVTextureName(void* texture);

// The engine side: surface records of the graphics device for the shell's GL objects, for the
// device of the API (1: the OpenGL ES 1.1 device; otherwise the 2.0 device). The old handle is
// updated in place when given. Null when that device is not part of the program.
RenderSurfaceHandle CreateSurfaceColorBuffer(int api, RenderSurfaceHandle existing, std::uint32_t texture,
    std::uint32_t renderbuffer, std::uint32_t width, std::uint32_t height, bool use32bitColor);
RenderSurfaceHandle CreateSurfaceDepthBuffer(int api, RenderSurfaceHandle existing, std::uint32_t texture,
    std::uint32_t renderbuffer, std::uint32_t width, std::uint32_t height, bool use24bitDepth);
void DestroySurfaceColorBuffer(int api, RenderSurfaceHandle& handle);
void DestroySurfaceDepthBuffer(int api, RenderSurfaceHandle& handle);

// Engine start: the extension flags, then the main surface built through the engine view, allowed
// to give screen captures, bound, with the viewport over its rendering size. Sets the flag below.
void InitMainGLESSurface();
// InitMainGLESSurface has run: surfaces may be built.
bool IsGLESInitialized();
