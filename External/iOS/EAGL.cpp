/*
 * Runs GL contexts without EGL surfaces and lets layers own renderbuffers that stand in for the
 * screen. A context is created on one process-wide display and made current, renderbufferStorage
 * then ties the bound renderbuffer to a layer, and presentRenderbuffer finds that layer again and
 * shows or paces the frame. The tie is recorded on both sides: the share group maps the
 * renderbuffer name to the layer, and the layer holds a shared reference to the group. Code that
 * drops one side has to drop the other.
 */
#include "External/iOS/EAGL.h"

#include "External/iOS/EGLFences.h"
#include "External/iOS/NSLog.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

const char* const kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const kEAGLColorFormatRGB565 = "EAGLColorFormatRGB565";

namespace
{
const EAGLWindowBackEnd* gWindowBackEnd = nullptr;

// The answer is worked out once and kept, failure included, so a missing display is not looked for
// again. A back end's display is returned without eglInitialize, so the back end has to initialize
// it itself.
EGLDisplay Display()
{
    static EGLDisplay display = [] {
        if (gWindowBackEnd && gWindowBackEnd->display)
            return static_cast<EGLDisplay>(gWindowBackEnd->display());
        EGLDisplay d = EGL_NO_DISPLAY;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // Without the entry point d stays EGL_NO_DISPLAY, and the test below then fails before
        // eglInitialize is called.
        if (getPlatformDisplay)
            d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor))
        {
            NSLog("EAGL: no surfaceless EGL display is available");
            return EGL_NO_DISPLAY;
        }
        return d;
    }();
    return display;
}

// The methods compare themselves with this pointer instead of asking EGL, so context switches have
// to go through setCurrentContext.
thread_local EAGLContext* t_CurrentContext = nullptr;

// The driver's fences, looked up once; null where the driver has none.
const EGLFenceCalls& Fences()
{
    static const EGLFenceCalls calls = LookUpEGLFences(Display());
    return calls;
}
bool gLeaveDriverContexts = false;
double gFramePacingWaitSeconds = 0;
std::uint64_t gDriverContextsLeft = 0;
// Incremented before use: the first storage gets 1, and 0 stays free to mean no storage.
std::uint64_t gStorageSerials = 0;
EAGLContext::FenceObserver gFenceObserver = nullptr;
} // namespace

// Only the pointer is kept, so the struct must outlive its use. Installing it after Display() has
// first run changes nothing, because that result is cached.
void EAGLInstallWindowBackEnd(const EAGLWindowBackEnd* backEnd) { gWindowBackEnd = backEnd; }

EAGLSharegroup::~EAGLSharegroup()
{
    for (auto& entry : m_LayerStorage)
        entry.second->ForgetStorage();
}

std::unique_ptr<EAGLContext> EAGLContext::create(EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup)
{
    const EGLDisplay display = Display();
    if (display == EGL_NO_DISPLAY || (api != kEAGLRenderingAPIOpenGLES1 && api != kEAGLRenderingAPIOpenGLES2) ||
        !eglBindAPI(EGL_OPENGL_ES_API))
        return nullptr;
    EGLContext share = EGL_NO_CONTEXT;
    // Sharing with one member is enough, since EGL contexts that share with the same context share
    // with each other. A group without contexts starts afresh.
    if (sharegroup && !sharegroup->m_Contexts.empty())
        share = static_cast<EGLContext>(sharegroup->m_Contexts.front()->m_EGLContext);
    // The enum's values are the client versions themselves, 1 or 2, which is why the cast works.
    const EGLint attributes[] = { EGL_CONTEXT_CLIENT_VERSION, static_cast<EGLint>(api), EGL_NONE };
    const EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, share, attributes);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    std::unique_ptr<EAGLContext> result(new EAGLContext());
    result->m_API = api;
    result->m_EGLContext = context;
    result->m_Sharegroup = sharegroup ? std::move(sharegroup) : std::make_shared<EAGLSharegroup>();
    // The group keeps a plain pointer, which the context's destructor takes out again.
    result->m_Sharegroup->m_Contexts.push_back(result.get());
    return result;
}

EAGLContext::~EAGLContext()
{
    ReleaseFrameFences();
    // EGL puts off destroying a context that is still current, and t_CurrentContext would be left
    // pointing at a dead object.
    if (t_CurrentContext == this)
        setCurrentContext(nullptr);
    std::vector<EAGLContext*>& contexts = m_Sharegroup->m_Contexts;
    contexts.erase(std::remove(contexts.begin(), contexts.end(), this), contexts.end());
    if (contexts.empty())
    {
        // The group's GL objects go with its last context: the layers lose their storage.
        std::map<GLuint, CAEAGLLayer*> layers;
        // The group may live on in a caller's shared pointer and get a new context later. Emptying
        // its map here keeps old renderbuffer names from matching new ones.
        layers.swap(m_Sharegroup->m_LayerStorage);
        for (auto& entry : layers)
            entry.second->ForgetStorage();
    }
    if (gLeaveDriverContexts)
        ++gDriverContextsLeft;
    else
        eglDestroyContext(Display(), static_cast<EGLContext>(m_EGLContext));
}

void EAGLContext::leaveDriverContextsToProcessEnd() { gLeaveDriverContexts = true; }
std::uint64_t EAGLContext::driverContextsLeftCount() { return gDriverContextsLeft; }

bool EAGLContext::setCurrentContext(EAGLContext* context)
{
    const EGLDisplay display = Display();
    if (display == EGL_NO_DISPLAY)
        return false;
    const EGLContext egl = context ? static_cast<EGLContext>(context->m_EGLContext) : EGL_NO_CONTEXT;
    // The pointer changes only after EGL has accepted the switch, so on failure the earlier
    // context stays current for both.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl))
        return false;
    t_CurrentContext = context;
    return true;
}

EAGLContext* EAGLContext::currentContext() { return t_CurrentContext; }

// The bound renderbuffer is detached from its earlier layer before the new one is looked at. A
// false caused by the size or by the allocation therefore leaves it with no layer, and presenting
// it fails.
bool EAGLContext::renderbufferStorage(GLenum target, CAEAGLLayer* layer)
{
    if (t_CurrentContext != this || target != GL_RENDERBUFFER)
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    if (bound == 0)
        return false;
    const GLuint renderbuffer = static_cast<GLuint>(bound);
    auto held = m_Sharegroup->m_LayerStorage.find(renderbuffer);
    if (held != m_Sharegroup->m_LayerStorage.end())
    {
        // The layer is copied out first because erase invalidates the iterator. When a layer is
        // resized on the same renderbuffer, holder and layer are the same object, detached here
        // and attached again below.
        CAEAGLLayer* holder = held->second;
        m_Sharegroup->m_LayerStorage.erase(held);
        holder->ForgetStorage();
    }
    if (!layer)
        return true;

    // Rounding keeps float error from losing a pixel: 333.3 points at scale 3 give 999.9, which
    // becomes 1000, where truncation would give 999.
    const int width = static_cast<int>(std::lround(layer->bounds().size.width * layer->contentsScale()));
    const int height = static_cast<int>(std::lround(layer->bounds().size.height * layer->contentsScale()));
    if (width <= 0 || height <= 0)
        return false;
    // This also removes the map entry of the layer's former renderbuffer, in whichever group it
    // was.
    layer->ReleaseStorage(); // a layer has one storage at a time
    const GLenum format = layer->colorFormat() == kEAGLColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    if (glGetError() != GL_NO_ERROR)
        return false;
    layer->m_StorageGroup = m_Sharegroup;
    layer->m_StorageRenderbuffer = renderbuffer;
    // A new serial is given even when the renderbuffer and size are unchanged, since the
    // allocation replaced the contents.
    layer->m_StorageSerial = ++gStorageSerials;
    layer->m_StorageWidth = width;
    layer->m_StorageHeight = height;
    m_Sharegroup->m_LayerStorage[renderbuffer] = layer;
    return true;
}

namespace
{
std::uint64_t s_ReadBackCount = 0;

// Reads a layer's storage into its image through a framebuffer of our own, leaving the caller's
// binding and pack alignment as they were. False when the storage cannot be read.
bool ReadStorageIntoImage(GLuint renderbuffer, int width, int height, std::vector<std::uint8_t>& image)
{
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete)
    {
        // Every byte is written by the read: sized, not cleared.
        image.resize(static_cast<size_t>(width) * height * 4);
        GLint packAlignment = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
        // Rows must be packed tightly to match the buffer's size. With a caller's alignment of 8,
        // a row of 3 pixels (12 bytes) would be stepped as 16 and run past the end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
        ++s_ReadBackCount;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    return complete;
}
} // namespace

std::uint64_t EAGLContext::readBackCount() { return s_ReadBackCount; }

bool EAGLContext::presentRenderbuffer(GLenum target)
{
    if (t_CurrentContext != this || target != GL_RENDERBUFFER)
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    auto held = m_Sharegroup->m_LayerStorage.find(static_cast<GLuint>(bound));
    if (bound == 0 || held == m_Sharegroup->m_LayerStorage.end())
        return false;
    CAEAGLLayer& layer = *held->second;

    // A failed read returns before the present is counted and leaves the request standing for the
    // next present.
    if (layer.m_ImageRequested)
    {
        if (!ReadStorageIntoImage(layer.m_StorageRenderbuffer, layer.m_StorageWidth, layer.m_StorageHeight, layer.m_Image))
            return false;
        layer.m_ImageRequested = false;
        layer.m_ImageWidth = layer.m_StorageWidth;
        layer.m_ImageHeight = layer.m_StorageHeight;
        // The count rises only after the display has run, hence the + 1: the first present is
        // number 1, while presentCount() still answers 0 inside the display call.
        layer.m_ImagePresent = layer.m_PresentCount + 1;
    }
    if (layer.m_Display)
        layer.m_Display(layer);
    else
        PaceHeadlessFrame();
    ++layer.m_PresentCount;
    return true;
}

// A display paces a device's frames: its present blocks while the frames queued for it are
// undrawn. Headless nothing shows the frame, so the frame is handed to the driver (a flush) with
// a fence of its own, and the present waits for the frame before the last one to be drawn: the
// driver holds at most kFramesInFlight frames. Without that the main thread runs ahead of the
// driver's rasterizer by as many frames as the driver will queue, and whoever waits next (a
// capture, a read-back, the wait at quit) pays for all of them at once.
void EAGLContext::PaceHeadlessFrame()
{
    const EGLFenceCalls& fences = Fences();
    // Without driver fences there is nothing to wait on, so frames are flushed but not paced.
    if (!fences.create)
    {
        glFlush();
        return;
    }
    const EGLDisplay display = Display();
    const EGLSyncKHR fence = fences.create(display, EGL_SYNC_FENCE_KHR, nullptr);
    // The flush has to follow the fence's creation. The wait below passes no flush flag and has no
    // time limit, so a fence never sent to the driver could block it forever.
    glFlush();
    if (fence != EGL_NO_SYNC_KHR)
    {
        m_FramesInFlight.push_back(fence);
        if (gFenceObserver)
            gFenceObserver(fence, false);
    }
    // With a limit of 2 the first two presents do not wait. The third makes the queue 3 long,
    // waits for the first frame and leaves 2.
    while (m_FramesInFlight.size() > kFramesInFlight)
    {
        const EGLSyncKHR oldest = static_cast<EGLSyncKHR>(m_FramesInFlight.front());
        m_FramesInFlight.pop_front();
        if (gFenceObserver)
            gFenceObserver(oldest, true);
        const auto waitStart = std::chrono::steady_clock::now();
        fences.wait(display, oldest, 0, EGL_FOREVER_KHR);
        gFramePacingWaitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStart).count();
        fences.destroy(display, oldest);
    }
}

double EAGLContext::framePacingWaitSeconds() { return gFramePacingWaitSeconds; }

void EAGLContext::setFenceObserverForTesting(FenceObserver observer) { gFenceObserver = observer; }

// Destroys the fences without waiting for them; the frames' drawing does not depend on them. With
// no driver fences the queue is empty.
void EAGLContext::ReleaseFrameFences()
{
    const EGLFenceCalls& fences = Fences();
    for (void* fence : m_FramesInFlight)
        if (fences.destroy)
            fences.destroy(Display(), static_cast<EGLSyncKHR>(fence));
    m_FramesInFlight.clear();
}

CAEAGLLayer::~CAEAGLLayer() { ReleaseStorage(); }

// The layer's own way out. The map entry goes first, while the renderbuffer name is still known
// and the group is still held, because the reset may free the group. The GL renderbuffer itself is
// not deleted.
void CAEAGLLayer::ReleaseStorage()
{
    if (m_StorageGroup)
        m_StorageGroup->m_LayerStorage.erase(m_StorageRenderbuffer);
    m_StorageGroup.reset();
    m_StorageRenderbuffer = 0;
    m_StorageSerial = 0;
    m_StorageWidth = m_StorageHeight = 0;
}

// Used from the group's side, where the caller deals with the map entry. Leaving the map alone
// lets a caller walk it while calling this. The image and present count are kept.
void CAEAGLLayer::ForgetStorage()
{
    m_StorageGroup.reset();
    m_StorageRenderbuffer = 0;
    m_StorageSerial = 0;
    m_StorageWidth = m_StorageHeight = 0;
}

void CAEAGLLayer::setDrawableProperties(bool retainedBacking, const std::string& colorFormat)
{
    m_RetainedBacking = retainedBacking;
    // A format other than RGB565 falls back to RGBA8. Existing storage keeps its format until the
    // next renderbufferStorage.
    m_ColorFormat = colorFormat == kEAGLColorFormatRGB565 ? kEAGLColorFormatRGB565 : kEAGLColorFormatRGBA8;
}

std::uint32_t CAEAGLLayer::pixel(int x, int y) const
{
    // Checked against the image's size, not the storage's, which may have changed since the read.
    // Before the first image both sizes are 0, so the empty vector is not indexed.
    if (x < 0 || y < 0 || x >= m_ImageWidth || y >= m_ImageHeight)
        return 0;
    const std::uint8_t* p = &m_Image[(static_cast<size_t>(y) * m_ImageWidth + x) * 4];
    // Red ends up in the top byte whatever the machine's byte order: opaque red (255, 0, 0, 255)
    // gives 0xFF0000FF.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
