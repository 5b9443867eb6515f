#include "External/iOS/DesktopWindow.h"

#include "External/iOS/CADisplayLink.h"
#include "External/iOS/CoreMotion.h"
#include "External/iOS/EAGL.h"
#include "External/iOS/EGLFences.h"
#include "External/iOS/GameController.h"
#include "External/iOS/NSLog.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIKeyboard.h"
#include "External/iOS/UIScreen.h"
#include "External/iOS/UITouch.h"
#include "External/iOS/UIView.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// --- Tilt ---------------------------------------------------------------------------------------

void DesktopTilt::setStick(float x, float y)
{
    const float kRest = 0.15f;
    m_StickX = std::fabs(x) < kRest ? 0.0f : std::clamp(x, -1.0f, 1.0f);
    m_StickY = std::fabs(y) < kRest ? 0.0f : std::clamp(y, -1.0f, 1.0f);
}

void DesktopTilt::releaseAll()
{
    std::fill(std::begin(m_Keys), std::end(m_Keys), false);
    m_StickX = m_StickY = 0;
}

void DesktopTilt::step(double seconds)
{
    const double targetX = std::clamp((m_Keys[kRight] ? 1.0 : 0.0) - (m_Keys[kLeft] ? 1.0 : 0.0) + m_StickX, -1.0, 1.0);
    const double targetY = std::clamp((m_Keys[kUp] ? 1.0 : 0.0) - (m_Keys[kDown] ? 1.0 : 0.0) + m_StickY, -1.0, 1.0);
    const double reach = seconds > 0 ? seconds / kRampSeconds : 0.0;
    auto toward = [reach](double value, double target) {
        return value < target ? std::min(target, value + reach) : std::max(target, value - reach);
    };
    m_LeanX = toward(m_LeanX, targetX);
    m_LeanY = toward(m_LeanY, targetY);
}

double DesktopTilt::y() const { return -std::sqrt(std::max(0.0, 1.0 - x() * x() - z() * z())); }

// --- Geometry -----------------------------------------------------------------------------------

DesktopRect DesktopWindow::fitRect(int contentWidth, int contentHeight, int areaWidth, int areaHeight)
{
    DesktopRect rect;
    if (contentWidth <= 0 || contentHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return rect;
    // Wider area than content: full height, bars left and right; else full width.
    if (static_cast<long long>(areaWidth) * contentHeight > static_cast<long long>(areaHeight) * contentWidth)
    {
        rect.height = areaHeight;
        rect.width = static_cast<int>(std::lround(static_cast<double>(areaHeight) * contentWidth / contentHeight));
    }
    else
    {
        rect.width = areaWidth;
        rect.height = static_cast<int>(std::lround(static_cast<double>(areaWidth) * contentHeight / contentWidth));
    }
    rect.x = (areaWidth - rect.width) / 2;
    rect.y = (areaHeight - rect.height) / 2;
    return rect;
}

DesktopRect DesktopWindow::windowSizeFor(int screenWidth, int screenHeight, float scale, int usableWidth, int usableHeight)
{
    DesktopRect size;
    if (screenWidth <= 0 || screenHeight <= 0 || !(scale > 0) || !std::isfinite(scale))
        return size;
    size.width = std::max(1, static_cast<int>(std::lround(screenWidth * static_cast<double>(scale))));
    size.height = std::max(1, static_cast<int>(std::lround(screenHeight * static_cast<double>(scale))));
    if (usableWidth > 0 && usableHeight > 0 && (size.width > usableWidth || size.height > usableHeight))
    {
        const DesktopRect fitted = fitRect(size.width, size.height, usableWidth, usableHeight);
        size.width = std::max(1, fitted.width);
        size.height = std::max(1, fitted.height);
    }
    return size;
}

bool DesktopWindow::viewPointFor(int windowX, int windowY, const DesktopRect& content, CGSize viewSize, CGPoint& point)
{
    if (content.width <= 0 || content.height <= 0 || windowX < content.x || windowY < content.y ||
        windowX >= content.x + content.width || windowY >= content.y + content.height)
        return false;
    point.x = static_cast<float>((windowX - content.x + 0.5) * viewSize.width / content.width);
    point.y = static_cast<float>((windowY - content.y + 0.5) * viewSize.height / content.height);
    return true;
}

// --- The window ---------------------------------------------------------------------------------

namespace
{
const int kMaxFingers = 16;
const char* const kMouseFinger = "mouse";

struct Pad
{
    SDL_GameController* device = nullptr;
    GCController* controller = nullptr;
};

struct WindowState
{
    DesktopWindowSettings settings;
    bool started = false;
    SDL_Window* window = nullptr;
    bool wayland = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    // On X11: the server's name and the window, for the presenting thread's own connection.
    std::string x11Server;
    unsigned long x11Window = 0;
    // The screen's size in pixels the window was made for (the content's aspect for the mouse).
    int screenWidth = 0, screenHeight = 0;

    bool focused = true;
    bool visible = true;
    bool active = true;
    bool textInput = false;

    UITouchPlayer touches;
    DesktopTilt tilt;
    std::shared_ptr<NSTimer> tiltTimer;
    std::shared_ptr<NSTimer> pumpTimer;
    double tiltInterval = 0;
    double lastTiltTime = -1;
    std::map<SDL_JoystickID, Pad> pads;
};
WindowState gWindow;

// --- The window system going away ---------------------------------------------------------------
//
// Xlib's own handlers end the process (exit(1)) at the first refused request and at a broken
// connection, from whichever thread made the call: with the window destroyed by the window system
// or the server gone, that was every run. The window's connections (the window system's, made by
// SDL, and the presenting thread's own) have handlers of the window's instead: a request about the
// window once it is gone, or the connection breaking, only marks the window or its display as gone,
// from any thread, and the main thread's next pump ends the run through the terminate path, as a
// closed window does (the game saves at its quit). Once either is gone nothing more is shown, and
// the connection that broke is not used again. Errors of other connections go to the handlers
// there were before.
std::atomic<Display*> gSystemConnection{ nullptr };
std::atomic<Display*> gPresentingConnection{ nullptr };
// The presenting connection's picture of the window (gone with the window).
std::atomic<unsigned long> gWindowPicture{ 0 };
std::atomic<bool> gWindowGone{ false };
std::atomic<bool> gDisplayGone{ false };
// Set by the presenting thread around a request the server may refuse (the shared image's attach),
// and the refusal noted for it.
std::atomic<bool> gExpectingRefusal{ false };
std::atomic<bool> gRefused{ false };
// Unexpected refusals are said, a few of them.
std::atomic<int> gRefusalsSaid{ 0 };
XErrorHandler gEarlierErrorHandler = nullptr;
XIOErrorHandler gEarlierIOErrorHandler = nullptr;
bool gEndRequested = false;

bool IsWindowConnection(Display* display)
{
    return display != nullptr && (display == gSystemConnection.load() || display == gPresentingConnection.load());
}

// Whether the window system has the window no more (or cannot be reached), so nothing is shown.
bool WindowSystemGone() { return gWindowGone.load() || gDisplayGone.load(); }

int OnWindowSystemError(Display* display, XErrorEvent* error)
{
    if (!IsWindowConnection(display))
        return gEarlierErrorHandler ? gEarlierErrorHandler(display, error) : 0;
    if (display == gPresentingConnection.load() && gExpectingRefusal.load())
    {
        gRefused = true;
        return 0;
    }
    // A request on the window, or on the presenting thread's picture of it, that finds it no more.
    const bool aboutWindow = gWindow.x11Window != 0 && error->resourceid == gWindow.x11Window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable);
    const bool aboutPicture = gWindowPicture.load() != 0 && error->resourceid == gWindowPicture.load();
    if (aboutWindow || aboutPicture)
        gWindowGone = true;
    if (WindowSystemGone())
        return 0;
    if (gRefusalsSaid.fetch_add(1) < 3)
    {
        char text[128] = {};
        XGetErrorText(display, error->error_code, text, sizeof(text) - 1);
        std::fprintf(stderr,
            "DesktopWindow: the window system refused a request (%s; request %d.%d, resource 0x%lx)\n", text,
            static_cast<int>(error->request_code), static_cast<int>(error->minor_code), error->resourceid);
    }
    return 0;
}

int OnWindowSystemIOError(Display* display)
{
    if (!IsWindowConnection(display))
        return gEarlierIOErrorHandler ? gEarlierIOErrorHandler(display) : 0;
    gDisplayGone = true;
    return 0;
}

// Called by Xlib after the handler above, in place of its exit: the run ends through the terminate path.
void ContinueAfterIOError(Display*, void*) {}

// The window's handlers, installed once with the window system (the previous ones are kept for
// the connections that are not the window's).
void InstallWindowSystemHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    gEarlierErrorHandler = XSetErrorHandler(&OnWindowSystemError);
    gEarlierIOErrorHandler = XSetIOErrorHandler(&OnWindowSystemIOError);
}

void AdoptWindowConnection(std::atomic<Display*>& slot, Display* display)
{
    if (display == nullptr)
        return;
    XSetIOErrorExitHandler(display, &ContinueAfterIOError, nullptr);
    slot = display;
}

// The window system's event of the window's end: its DestroyNotify.
void OnWindowSystemEvent(const SDL_SysWMmsg* message)
{
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify && gWindow.x11Window != 0 && event.xdestroywindow.window == gWindow.x11Window)
        gWindowGone = true;
}

// On the main thread, at each pump: a window or display gone ends the run, once.
void EndRunIfWindowSystemGone()
{
    if (gEndRequested || !WindowSystemGone())
        return;
    gEndRequested = true;
    // A display gone is said by the host as the run ends (its status says so too).
    if (!gDisplayGone.load())
        NSLog("DesktopWindow: the window was destroyed by the window system; the player ends as for a closed window");
    UIApplication::sharedApplication().terminate();
}

UIView* FindGLView(UIView* view)
{
    if (view == nullptr)
        return nullptr;
    if (view->layer() != nullptr)
        return view;
    for (UIView* child : view->subviews())
        if (UIView* found = FindGLView(child))
            return found;
    return nullptr;
}

// The view the window shows: the GL view of the main screen's window (the engine's view), seen
// while that window is the key window; an external screen's window taking the key keeps it.
UIView* ShownView()
{
    static UIView* shown = nullptr;
    UIWindow* key = UIApplication::sharedApplication().keyWindow();
    if (key != nullptr && key->screen() == UIScreen::mainScreen())
        if (UIView* view = FindGLView(key))
            shown = view;
    return shown;
}

UIApplicationDelegate* Delegate() { return static_cast<UIApplicationDelegate*>(UIApplication::sharedApplication().delegate()); }

bool CreateWindowSurface()
{
    UIScreen* screen = UIScreen::mainScreen();
    const CGRect bounds = screen ? screen->bounds() : CGRect();
    const float pixels = screen ? screen->scale() : 1.0f;
    gWindow.screenWidth = static_cast<int>(std::lround(bounds.size.width * pixels));
    gWindow.screenHeight = static_cast<int>(std::lround(bounds.size.height * pixels));
    SDL_Rect usable{};
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    const DesktopRect size = DesktopWindow::windowSizeFor(gWindow.screenWidth, gWindow.screenHeight,
        gWindow.settings.scale, known ? usable.w : 0, known ? usable.h : 0);
    if (size.width <= 0)
    {
        NSLog("DesktopWindow: the main screen has no size to show");
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    gWindow.wayland = driver && std::string(driver) == "wayland";
    // On Wayland the window system makes the EGL window only for GL windows.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | (gWindow.wayland ? SDL_WINDOW_OPENGL : 0);
    gWindow.window = SDL_CreateWindow("Orvel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
    if (gWindow.window == nullptr)
    {
        NSLog("DesktopWindow: cannot make the window: %s", SDL_GetError());
        return false;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(gWindow.window, &info))
    {
        NSLog("DesktopWindow: the window system tells nothing of the window: %s", SDL_GetError());
        return false;
    }
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return false;
    void* nativeWindow = nullptr;
    EGLint visual = 0;
    if (info.subsystem == SDL_SYSWM_X11)
    {
        AdoptWindowConnection(gSystemConnection, info.info.x11.display);
        gWindow.display = getPlatformDisplay(EGL_PLATFORM_X11_KHR, info.info.x11.display, nullptr);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
            visual = static_cast<EGLint>(XVisualIDFromVisual(attributes.visual));
        nativeWindow = reinterpret_cast<void*>(info.info.x11.window);
        const char* server = DisplayString(info.info.x11.display);
        gWindow.x11Server = server ? server : "";
        gWindow.x11Window = info.info.x11.window;
    }
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    else if (info.subsystem == SDL_SYSWM_WAYLAND && info.info.wl.egl_window != nullptr)
    {
        gWindow.display = getPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, info.info.wl.display, nullptr);
        nativeWindow = info.info.wl.egl_window;
    }
#endif
    EGLint major = 0, minor = 0;
    if (gWindow.display == EGL_NO_DISPLAY || !eglInitialize(gWindow.display, &major, &minor))
    {
        NSLog("DesktopWindow: no EGL display for the window");
        gWindow.display = EGL_NO_DISPLAY;
        return false;
    }
    const EGLint wanted[] = { EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_RED_SIZE, 8,
        EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE };
    EGLConfig configs[64];
    EGLint count = 0;
    eglChooseConfig(gWindow.display, wanted, configs, 64, &count);
    for (EGLint i = 0; i < count && gWindow.config == nullptr; ++i)
    {
        EGLint id = 0;
        eglGetConfigAttrib(gWindow.display, configs[i], EGL_NATIVE_VISUAL_ID, &id);
        if (visual == 0 || id == visual)
            gWindow.config = configs[i];
    }
    if (gWindow.config == nullptr)
    {
        NSLog("DesktopWindow: no EGL configuration draws to the window");
        return false;
    }
    auto createPlatformWindowSurface = reinterpret_cast<PFNEGLCREATEPLATFORMWINDOWSURFACEEXTPROC>(
        eglGetProcAddress("eglCreatePlatformWindowSurfaceEXT"));
    if (createPlatformWindowSurface != nullptr)
        gWindow.surface = createPlatformWindowSurface(gWindow.display, gWindow.config,
            info.subsystem == SDL_SYSWM_X11 ? static_cast<void*>(&info.info.x11.window) : nativeWindow, nullptr);
    if (gWindow.surface == EGL_NO_SURFACE)
    {
        NSLog("DesktopWindow: no EGL surface for the window (0x%04X)", eglGetError());
        return false;
    }
    return true;
}

void* WindowDisplay()
{
    if (gWindow.display != EGL_NO_DISPLAY)
        return gWindow.display;
    if (!CreateWindowSurface())
    {
        // Without the window's display no context can be made: the engine's start fails and says so.
        NSLog("DesktopWindow: the window cannot show the screen");
        return EGL_NO_DISPLAY;
    }
    return gWindow.display;
}

// The presenting context: a context of its own on the window's configuration, so the window's
// copy and swap never touch the engine context's state, whatever API that one has.
EGLContext MakePresentContext(EGLContext share)
{
    const EGLint attributes[] = { EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE };
    const EGLContext context = eglCreateContext(gWindow.display, gWindow.config, share, attributes);
    if (context == EGL_NO_CONTEXT)
        NSLog("DesktopWindow: no presenting context (0x%04X); frames are not shown", eglGetError());
    return context;
}

// The window's size in pixels as the window system last told it (asking the surface is a round
// trip to the server each time).
void WindowPixels(int& width, int& height)
{
    width = height = 0;
    SDL_GetWindowSizeInPixels(gWindow.window, &width, &height);
}

// Clears the window's back buffer to black and copies the frame bound for reading into the
// largest rectangle of its aspect there (the presenting context current on the window's surface).
void CopyFrameIntoWindow(int frameWidth, int frameHeight, int width, int height)
{
    const DesktopRect content = DesktopWindow::fitRect(frameWidth, frameHeight, width, height);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // Bars only where the frame leaves some of the window.
    if (content.width != width || content.height != height)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && content.width > 0)
    {
        const bool sameSize = content.width == frameWidth && content.height == frameHeight;
        glBlitFramebuffer(0, 0, frameWidth, frameHeight, content.x, content.y, content.x + content.width,
            content.y + content.height, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    }
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// --- The presenting thread ----------------------------------------------------------------------
//
// The window keeps up to two frames in flight, as a headless present does. The layer's
// renderbuffer draws into one of kWindowBuffers images in turn: a present hands the image just
// drawn to the window's presenting thread with a fence behind the frame, and moves the
// renderbuffer on to the next image. The thread waits for the fence, copies the image into the
// window and swaps at the display's pace, while the main thread goes on with the next frame; the
// main thread waits only for an image the thread has not done with. With a third image the
// thread's copy of one frame overlaps the drawing of the next, so the window keeps the pace of the
// slower of the two rather than of their sum. The fourth is for the software renderer, which draws
// every context's frames in one queue: the thread's read of a frame waits until the frame handed
// over after it is drawn too, and meanwhile the main thread draws on into the fourth. The
// presenting context is current on that thread alone, on the window's surface, from its start.
//
// A copy of the frame into an image of the window's, in the engine context, is what the images
// replace: on the software renderer that copy waits for the frame to be drawn, as the swap did.
// A swap of the frame before, on the main thread, would not do either: switching contexts hands the
// new frame to the driver first, and the driver draws in order.
//
// Where the driver has no fences or images, the present copies and swaps on the main thread and
// waits for the swap, switching to the presenting context and back.

const int kWindowBuffers = 4;

struct PresentCalls
{
    PFNEGLCREATEIMAGEKHRPROC createImage = nullptr;
    PFNEGLDESTROYIMAGEKHRPROC destroyImage = nullptr;
    PFNGLEGLIMAGETARGETRENDERBUFFERSTORAGEOESPROC imageStorage = nullptr;
    EGLFenceCalls fences;
};

struct WindowFrame
{
    int buffer = 0;
    EGLSyncKHR drawn = EGL_NO_SYNC_KHR;
    int width = 0, height = 0;
    int windowWidth = 0, windowHeight = 0;
};

struct Presenter
{
    enum Mode { kUnknown, kThreaded, kOnMainThread, kNone };
    Mode mode = kUnknown;
    PresentCalls calls;
    EGLContext context = EGL_NO_CONTEXT;
    std::thread thread;

    std::mutex mutex;
    std::condition_variable changed;
    // Under the mutex.
    bool stop = false;
    std::deque<WindowFrame> queue;
    bool busy[kWindowBuffers] = {};                 // queued, or being shown
    EGLSyncKHR readFence[kWindowBuffers] = {};      // behind the thread's last copy of the image
    EGLImageKHR images[kWindowBuffers] = {};
    int imagesVersion = 0;
    long long shown = 0;
    double threadSeconds = 0;
    bool ended = false;

    // The main thread's: the storage the images were made for, and the image being drawn.
    std::uint64_t storageSerial = 0;
    int drawing = 0;
    double presentSeconds = 0;
};
// Never destroyed: at the process's exit the main thread or the presenting thread may still wait on
// its condition (a condition destroyed under a waiter waits for ever).
Presenter& gPresenter = *new Presenter;

bool LookUpPresentCalls(PresentCalls& calls)
{
    const char* extensions = eglQueryString(gWindow.display, EGL_EXTENSIONS);
    const std::string egl = extensions ? extensions : "";
    const char* gl = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (egl.find("EGL_KHR_gl_renderbuffer_image") == std::string::npos || gl == nullptr ||
        std::string(gl).find("GL_OES_EGL_image") == std::string::npos)
        return false;
    calls.createImage = reinterpret_cast<PFNEGLCREATEIMAGEKHRPROC>(eglGetProcAddress("eglCreateImageKHR"));
    calls.destroyImage = reinterpret_cast<PFNEGLDESTROYIMAGEKHRPROC>(eglGetProcAddress("eglDestroyImageKHR"));
    calls.imageStorage = reinterpret_cast<PFNGLEGLIMAGETARGETRENDERBUFFERSTORAGEOESPROC>(
        eglGetProcAddress("glEGLImageTargetRenderbufferStorageOES"));
    calls.fences = LookUpEGLFences(gWindow.display);
    return calls.createImage && calls.destroyImage && calls.imageStorage && calls.fences;
}

void WaitAndDestroy(EGLSyncKHR fence)
{
    if (fence == EGL_NO_SYNC_KHR)
        return;
    gPresenter.calls.fences.wait(gWindow.display, fence, 0, EGL_FOREVER_KHR);
    gPresenter.calls.fences.destroy(gWindow.display, fence);
}

// Where the driver draws in software on an X server of this machine, its swap sends the whole
// window's pixels through the server's socket, a piece at a time, each waiting for the server to
// read the one before. The window then has a shared-memory image of the frame's size instead: the
// thread reads the frame into it as the driver gives it (bottom row first), the server copies it
// into a pixmap at one request, and draws the pixmap into the window through a transform that
// turns it upright and scales it to the window (with black bars where the shapes differ). The
// server does that while the thread goes on with the next frame, into the other of two images;
// the thread writes into an image again only once the server says its copy out of it is done.
class SharedMemoryWindow
{
public:
    ~SharedMemoryWindow() { Close(); }

    // On the presenting thread, its context current. False where the server, the window's visual
    // or the driver do not allow it.
    bool Open()
    {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const std::string name = renderer ? renderer : "";
        if (gWindow.x11Window == 0 || (name.find("llvmpipe") == std::string::npos && name.find("softpipe") == std::string::npos))
            return false;
        m_Display = XOpenDisplay(gWindow.x11Server.c_str());
        AdoptWindowConnection(gPresentingConnection, m_Display);
        int renderEvents = 0, renderErrors = 0;
        if (m_Display == nullptr || !XShmQueryExtension(m_Display) || !XRenderQueryExtension(m_Display, &renderEvents, &renderErrors))
            return Close();
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_Display, gWindow.x11Window, &attributes) || attributes.visual == nullptr ||
            attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
            attributes.visual->blue_mask != 0xFF || (attributes.depth != 24 && attributes.depth != 32))
            return Close();
        m_Visual = attributes.visual;
        m_Depth = attributes.depth;
        m_Format = XRenderFindVisualFormat(m_Display, m_Visual);
        if (m_Format == nullptr || m_Format->type != PictTypeDirect)
            return Close();
        m_WindowPicture = XRenderCreatePicture(m_Display, gWindow.x11Window, m_Format, 0, nullptr);
        gWindowPicture = m_WindowPicture;
        m_CompletionEvent = XShmGetEventBase(m_Display) + ShmCompletion;
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        m_ReadsBGRA = extensions && std::string(extensions).find("GL_EXT_read_format_bgra") != std::string::npos;
        return true;
    }

    // Shows the frame bound for reading, of the given size, in the window of the given size.
    // False when the server refuses the image (the caller then swaps instead).
    bool Show(int frameWidth, int frameHeight, int width, int height)
    {
        if (width <= 0 || height <= 0 || frameWidth <= 0 || frameHeight <= 0)
            return true;
        if ((frameWidth != m_FrameWidth || frameHeight != m_FrameHeight) && !MakeImages(frameWidth, frameHeight))
            return false;
        if (width != m_WindowWidth || height != m_WindowHeight)
            FitToWindow(width, height);
        // The server has done with the image before the next frame is written into it.
        SharedImage& image = m_Images[m_Next];
        m_Next = (m_Next + 1) % kImages;
        WaitForPut(image);
        ReadFrame(*image.image);
        XShmPutImage(m_Display, m_Pixmap, m_Context, image.image, 0, 0, 0, 0, static_cast<unsigned>(frameWidth),
            static_cast<unsigned>(frameHeight), True);
        image.putPending = true;
        XRenderComposite(m_Display, PictOpSrc, m_FramePicture, None, m_WindowPicture, 0, 0, 0, 0, m_Content.x, m_Content.y,
            static_cast<unsigned>(m_Content.width), static_cast<unsigned>(m_Content.height));
        if (!m_Bars.empty())
        {
            const XRenderColor black = { 0, 0, 0, 0xFFFF };
            XRenderFillRectangles(m_Display, PictOpSrc, m_WindowPicture, &black, m_Bars.data(), static_cast<int>(m_Bars.size()));
        }
        XFlush(m_Display);
        return true;
    }

    bool Close()
    {
        // A broken connection is not used again: it goes with the process.
        if (m_Display != nullptr && gDisplayGone.load())
        {
            m_Display = nullptr;
            return false;
        }
        FreeImages();
        if (m_Display && m_WindowPicture)
            XRenderFreePicture(m_Display, m_WindowPicture);
        m_WindowPicture = 0;
        gWindowPicture = 0;
        if (m_Display)
        {
            XCloseDisplay(m_Display);
            gPresentingConnection = nullptr;
        }
        m_Display = nullptr;
        return false;
    }

private:

    struct SharedImage
    {
        XShmSegmentInfo segment{};
        XImage* image = nullptr;
        bool attached = false;
        bool putPending = false;
    };
    static const int kImages = 2;

    // The frame bound for reading into the image, its rows as the driver gives them.
    void ReadFrame(XImage& into)
    {
        std::uint8_t* image = reinterpret_cast<std::uint8_t*>(into.data);
        const std::size_t line = static_cast<std::size_t>(into.bytes_per_line);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        if (m_ReadsBGRA)
        {
            // The window's own byte order: straight into the image.
            glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(line / 4));
            glReadPixels(0, 0, m_FrameWidth, m_FrameHeight, GL_BGRA_EXT, GL_UNSIGNED_BYTE, image);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            return;
        }
        const std::size_t row = static_cast<std::size_t>(m_FrameWidth) * 4;
        m_Rows.resize(row * static_cast<std::size_t>(m_FrameHeight));
        glReadPixels(0, 0, m_FrameWidth, m_FrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_Rows.data());
        for (int y = 0; y < m_FrameHeight; ++y)
        {
            const std::uint8_t* from = m_Rows.data() + row * static_cast<std::size_t>(y);
            std::uint8_t* to = image + line * static_cast<std::size_t>(y);
            for (int x = 0; x < m_FrameWidth; ++x, from += 4, to += 4)
            {
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                to[3] = from[3];
            }
        }
    }

    // Until the server has copied the image's last put into the pixmap (nothing else sends this
    // connection events). A put the server refused sends none: after a second the thread stops
    // waiting for it.
    void WaitForPut(SharedImage& image)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (image.putPending)
        {
            while (XPending(m_Display) > 0)
            {
                XEvent event;
                XNextEvent(m_Display, &event);
                if (event.type != m_CompletionEvent)
                    continue;
                const ShmSeg done = reinterpret_cast<const XShmCompletionEvent&>(event).shmseg;
                for (SharedImage& each : m_Images)
                    each.putPending = each.putPending && each.segment.shmseg != done;
            }
            if (!image.putPending)
                return;
            // No completion comes over a broken connection.
            if (gDisplayGone.load())
            {
                image.putPending = false;
                return;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
            pollfd connection = { ConnectionNumber(m_Display), POLLIN, 0 };
            if (left.count() <= 0 || poll(&connection, 1, static_cast<int>(left.count()) + 1) <= 0)
                image.putPending = false;
        }
    }

    // Where the frame goes in a window of the given size, the transform from the window's pixels
    // to the frame's (upright, scaled), and the bars around it.
    void FitToWindow(int width, int height)
    {
        m_WindowWidth = width;
        m_WindowHeight = height;
        const DesktopRect fit = DesktopWindow::fitRect(m_FrameWidth, m_FrameHeight, width, height);
        // fitRect counts rows from the bottom, as GL does; the window from the top.
        m_Content = { fit.x, height - fit.y - fit.height, fit.width, fit.height };
        m_Bars.clear();
        const auto bar = [&](int x, int y, int w, int h) {
            if (w > 0 && h > 0)
                m_Bars.push_back({ static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(w), static_cast<unsigned short>(h) });
        };
        bar(0, 0, width, m_Content.y);
        bar(0, m_Content.y + m_Content.height, width, height - m_Content.y - m_Content.height);
        bar(0, m_Content.y, m_Content.x, m_Content.height);
        bar(m_Content.x + m_Content.width, m_Content.y, width - m_Content.x - m_Content.width, m_Content.height);
        if (m_Content.width <= 0 || m_Content.height <= 0)
            return;
        const double sx = double(m_FrameWidth) / m_Content.width, sy = double(m_FrameHeight) / m_Content.height;
        XTransform transform = { { { XDoubleToFixed(sx), 0, 0 },
            { 0, XDoubleToFixed(-sy), XDoubleToFixed(m_FrameHeight) },
            { 0, 0, XDoubleToFixed(1) } } };
        XRenderSetPictureTransform(m_Display, m_FramePicture, &transform);
        const bool sameSize = m_Content.width == m_FrameWidth && m_Content.height == m_FrameHeight;
        XRenderSetPictureFilter(m_Display, m_FramePicture, sameSize ? FilterNearest : FilterBilinear, nullptr, 0);
    }

    bool MakeImages(int width, int height)
    {
        FreeImages();
        for (SharedImage& image : m_Images)
            if (!AttachImage(image, width, height))
            {
                FreeImages();
                return false;
            }
        m_Pixmap = XCreatePixmap(m_Display, gWindow.x11Window, static_cast<unsigned>(width), static_cast<unsigned>(height),
            static_cast<unsigned>(m_Depth));
        m_Context = XCreateGC(m_Display, m_Pixmap, 0, nullptr);
        // Beyond its edges the frame repeats its edge pixels, so the scaled edge blends with itself.
        XRenderPictureAttributes repeat{};
        repeat.repeat = RepeatPad;
        m_FramePicture = XRenderCreatePicture(m_Display, m_Pixmap, m_Format, CPRepeat, &repeat);
        m_FrameWidth = width;
        m_FrameHeight = height;
        // The transform follows the frame's size.
        m_WindowWidth = m_WindowHeight = 0;
        return true;
    }

    bool AttachImage(SharedImage& shared, int width, int height)
    {
        XImage* image = XShmCreateImage(m_Display, m_Visual, static_cast<unsigned>(m_Depth), ZPixmap, nullptr,
            &shared.segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image == nullptr)
            return false;
        shared.image = image;
        if (image->bits_per_pixel != 32)
            return false;
        shared.segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
        void* memory = shared.segment.shmid < 0 ? reinterpret_cast<void*>(-1) : shmat(shared.segment.shmid, nullptr, 0);
        if (memory == reinterpret_cast<void*>(-1))
        {
            if (shared.segment.shmid >= 0)
                shmctl(shared.segment.shmid, IPC_RMID, nullptr);
            return false;
        }
        shared.segment.shmaddr = image->data = static_cast<char*>(memory);
        shared.segment.readOnly = False;
        // A server that cannot reach this memory refuses the attach: asked and answered here (the
        // window's error handler notes the refusal).
        gRefused = false;
        gExpectingRefusal = true;
        XShmAttach(m_Display, &shared.segment);
        XSync(m_Display, False);
        gExpectingRefusal = false;
        // Gone with the last detach.
        shmctl(shared.segment.shmid, IPC_RMID, nullptr);
        shared.attached = !gRefused.load() && !gDisplayGone.load();
        return shared.attached;
    }

    void FreeImages()
    {
        if (m_FramePicture)
            XRenderFreePicture(m_Display, m_FramePicture);
        if (m_Context)
            XFreeGC(m_Display, m_Context);
        if (m_Pixmap)
            XFreePixmap(m_Display, m_Pixmap);
        m_FramePicture = 0;
        m_Context = nullptr;
        m_Pixmap = 0;
        for (SharedImage& shared : m_Images)
        {
            if (shared.image == nullptr)
                continue;
            WaitForPut(shared);
            if (shared.attached)
                XShmDetach(m_Display, &shared.segment);
            XSync(m_Display, False);
            if (shared.image->data)
                shmdt(shared.segment.shmaddr);
            shared.image->data = nullptr;
            XDestroyImage(shared.image);
            shared = SharedImage();
        }
        m_FrameWidth = m_FrameHeight = m_WindowWidth = m_WindowHeight = 0;
    }

    Display* m_Display = nullptr;
    Visual* m_Visual = nullptr;
    int m_Depth = 0;
    XRenderPictFormat* m_Format = nullptr;
    Picture m_WindowPicture = 0, m_FramePicture = 0;
    Pixmap m_Pixmap = 0;
    GC m_Context = nullptr;
    SharedImage m_Images[kImages];
    int m_Next = 0;
    int m_CompletionEvent = 0;
    bool m_ReadsBGRA = false;
    int m_FrameWidth = 0, m_FrameHeight = 0, m_WindowWidth = 0, m_WindowHeight = 0;
    DesktopRect m_Content;
    std::vector<XRectangle> m_Bars;
    std::vector<std::uint8_t> m_Rows;
};

void PresentingThread()
{
    Presenter& p = gPresenter;
    const bool current = eglMakeCurrent(gWindow.display, gWindow.surface, gWindow.surface, p.context);
    if (!current)
        NSLog("DesktopWindow: the presenting context cannot draw to the window (0x%04X); frames are not shown", eglGetError());
    GLuint renderbuffers[kWindowBuffers] = {}, framebuffers[kWindowBuffers] = {};
    if (current)
    {
        // One swap per refresh.
        eglSwapInterval(gWindow.display, 1);
        glGenRenderbuffers(kWindowBuffers, renderbuffers);
        glGenFramebuffers(kWindowBuffers, framebuffers);
    }
    SharedMemoryWindow shared;
    bool sharing = current && shared.Open();
    int version = 0;
    for (;;)
    {
        WindowFrame frame;
        EGLImageKHR images[kWindowBuffers];
        int imagesVersion = 0;
        {
            std::unique_lock<std::mutex> lock(p.mutex);
            p.changed.wait(lock, [&] { return p.stop || !p.queue.empty(); });
            if (p.stop)
                break;
            frame = p.queue.front();
            p.queue.pop_front();
            std::copy(std::begin(p.images), std::end(p.images), images);
            imagesVersion = p.imagesVersion;
        }
        const auto start = std::chrono::steady_clock::now();
        WaitAndDestroy(frame.drawn);
        EGLSyncKHR read = EGL_NO_SYNC_KHR;
        bool swapped = false;
        // Once the window or its display is gone, frames are only let go of.
        if (current && !WindowSystemGone())
        {
            if (imagesVersion != version)
            {
                // The images are new (no frame of the old ones is in flight): read through them.
                for (int i = 0; i < kWindowBuffers; ++i)
                {
                    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[i]);
                    p.calls.imageStorage(GL_RENDERBUFFER, images[i]);
                    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[i]);
                    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[i]);
                }
                glBindRenderbuffer(GL_RENDERBUFFER, 0);
                version = imagesVersion;
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[frame.buffer]);
            if (sharing && !shared.Show(frame.width, frame.height, frame.windowWidth, frame.windowHeight))
                sharing = shared.Close();
            // A read into shared memory has ended with its call, so the image needs no fence.
            if (sharing)
                swapped = true;
            else
            {
                CopyFrameIntoWindow(frame.width, frame.height, frame.windowWidth, frame.windowHeight);
                read = p.calls.fences.create(gWindow.display, EGL_SYNC_FENCE_KHR, nullptr);
                glFlush();
                swapped = eglSwapBuffers(gWindow.display, gWindow.surface);
            }
        }
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            p.busy[frame.buffer] = false;
            p.readFence[frame.buffer] = read;
            if (swapped)
                ++p.shown;
            p.threadSeconds += SecondsSince(start);
        }
        p.changed.notify_all();
    }
    shared.Close();
    if (current && !gDisplayGone.load())
    {
        glDeleteFramebuffers(kWindowBuffers, framebuffers);
        glDeleteRenderbuffers(kWindowBuffers, renderbuffers);
        eglMakeCurrent(gWindow.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.ended = true;
    }
    p.changed.notify_all();
}

// Ends the presenting thread at the process's exit, before the window system goes. The exit may
// be made on any thread: on the presenting thread itself (a library ending the process from a call
// there) the thread is left to end with the process, and elsewhere a thread that does not end
// within a second (held in a call that does not come back) is left the same way, rather than
// joined for ever.
void StopPresentingThread()
{
    Presenter& p = gPresenter;
    if (!p.thread.joinable())
        return;
    if (p.thread.get_id() == std::this_thread::get_id())
    {
        p.thread.detach();
        return;
    }
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(p.mutex);
        p.stop = true;
        p.changed.notify_all();
        ended = p.changed.wait_for(lock, std::chrono::seconds(1), [&] { return p.ended; });
    }
    if (ended)
        p.thread.join();
    else
        p.thread.detach();
}

// Waits until the thread holds no image (main thread, lock held).
void WaitForIdleThread(std::unique_lock<std::mutex>& lock)
{
    Presenter& p = gPresenter;
    p.changed.wait(lock, [&] {
        return p.queue.empty() && std::none_of(std::begin(p.busy), std::end(p.busy), [](bool busy) { return busy; });
    });
}

// Makes the images for the layer's new storage: the storage itself holds the first (the frame
// just drawn is in it), renderbuffers of its size and format the others. The layer's renderbuffer
// is bound; it is left bound. False when the driver refuses.
bool MakeImagesForLayer(const CAEAGLLayer& layer)
{
    Presenter& p = gPresenter;
    const EGLContext engine = eglGetCurrentContext();
    EGLImageKHR images[kWindowBuffers] = {};
    // The frame is in the storage already: its pixels stay through the image's making.
    const EGLint preserved[] = { EGL_IMAGE_PRESERVED_KHR, EGL_TRUE, EGL_NONE };
    images[0] = p.calls.createImage(gWindow.display, engine, EGL_GL_RENDERBUFFER_KHR,
        reinterpret_cast<EGLClientBuffer>(static_cast<std::uintptr_t>(layer.storageRenderbuffer())), preserved);
    bool made = images[0] != EGL_NO_IMAGE_KHR;
    const GLenum format = layer.colorFormat() == kEAGLColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
    for (int i = 1; i < kWindowBuffers && made; ++i)
    {
        // The image keeps the storage when the renderbuffer's name goes.
        GLuint renderbuffer = 0;
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, format, layer.storageWidth(), layer.storageHeight());
        images[i] = p.calls.createImage(gWindow.display, engine, EGL_GL_RENDERBUFFER_KHR,
            reinterpret_cast<EGLClientBuffer>(static_cast<std::uintptr_t>(renderbuffer)), nullptr);
        glBindRenderbuffer(GL_RENDERBUFFER, layer.storageRenderbuffer());
        glDeleteRenderbuffers(1, &renderbuffer);
        made = images[i] != EGL_NO_IMAGE_KHR;
    }
    if (!made)
    {
        for (EGLImageKHR image : images)
            if (image != EGL_NO_IMAGE_KHR)
                p.calls.destroyImage(gWindow.display, image);
        NSLog("DesktopWindow: the driver makes no image of the screen's storage (0x%04X)", eglGetError());
        return false;
    }
    std::unique_lock<std::mutex> lock(p.mutex);
    WaitForIdleThread(lock);
    for (int i = 0; i < kWindowBuffers; ++i)
    {
        if (p.images[i] != EGL_NO_IMAGE_KHR)
            p.calls.destroyImage(gWindow.display, p.images[i]);
        p.images[i] = images[i];
        WaitAndDestroy(p.readFence[i]);
        p.readFence[i] = EGL_NO_SYNC_KHR;
    }
    ++p.imagesVersion;
    p.storageSerial = layer.storageSerial();
    p.drawing = 0;
    return true;
}

// The present with frames in flight: the frame goes to the thread behind a fence, and the
// layer's renderbuffer moves on to the next image once the thread has done with that one.
void PresentThroughThread(const CAEAGLLayer& layer)
{
    Presenter& p = gPresenter;
    if (p.storageSerial != layer.storageSerial() && !MakeImagesForLayer(layer))
        return;
    const auto start = std::chrono::steady_clock::now();
    WindowFrame frame{ p.drawing, p.calls.fences.create(gWindow.display, EGL_SYNC_FENCE_KHR, nullptr), layer.storageWidth(),
        layer.storageHeight() };
    glFlush();
    WindowPixels(frame.windowWidth, frame.windowHeight);
    if (frame.drawn == EGL_NO_SYNC_KHR)
        glFinish();
    const int next = (p.drawing + 1) % kWindowBuffers;
    EGLSyncKHR read = EGL_NO_SYNC_KHR;
    {
        std::unique_lock<std::mutex> lock(p.mutex);
        p.queue.push_back(frame);
        p.busy[frame.buffer] = true;
        p.changed.notify_all();
        p.changed.wait(lock, [&] { return !p.busy[next]; });
        read = p.readFence[next];
        p.readFence[next] = EGL_NO_SYNC_KHR;
    }
    // The thread's copy out of the next image is done before the next frame draws into it.
    WaitAndDestroy(read);
    p.calls.imageStorage(GL_RENDERBUFFER, p.images[next]);
    p.drawing = next;
    p.presentSeconds += SecondsSince(start);
}

// The present without a thread: the copy and the swap on the main thread, in the presenting
// context (sharing the engine context's objects), and back to the engine context.
void PresentOnMainThread(const CAEAGLLayer& layer)
{
    Presenter& p = gPresenter;
    const EGLContext engine = eglGetCurrentContext();
    const auto start = std::chrono::steady_clock::now();
    static GLuint readFramebuffer = 0;
    if (!eglMakeCurrent(gWindow.display, gWindow.surface, gWindow.surface, p.context))
        return;
    if (readFramebuffer == 0)
    {
        // One swap per refresh.
        eglSwapInterval(gWindow.display, 1);
        glGenFramebuffers(1, &readFramebuffer);
    }
    // Attached at every present: a rebuilt surface may give the layer a new renderbuffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, layer.storageRenderbuffer());
    int width = 0, height = 0;
    WindowPixels(width, height);
    CopyFrameIntoWindow(layer.storageWidth(), layer.storageHeight(), width, height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const bool swapped = eglSwapBuffers(gWindow.display, gWindow.surface);
    eglMakeCurrent(gWindow.display, EGL_NO_SURFACE, EGL_NO_SURFACE, engine);
    std::lock_guard<std::mutex> lock(p.mutex);
    if (swapped)
        ++p.shown;
    p.presentSeconds += SecondsSince(start);
}

// Chooses how the window presents, at the first present (the engine context current).
void StartPresenting()
{
    Presenter& p = gPresenter;
    const bool threaded = LookUpPresentCalls(p.calls);
    p.context = MakePresentContext(threaded ? EGL_NO_CONTEXT : eglGetCurrentContext());
    if (p.context == EGL_NO_CONTEXT)
    {
        p.mode = Presenter::kNone;
        return;
    }
    if (!threaded)
    {
        p.mode = Presenter::kOnMainThread;
        return;
    }
    p.mode = Presenter::kThreaded;
    p.thread = std::thread(&PresentingThread);
    std::atexit(&StopPresentingThread);
}

// The shown layer's display: called inside its present with the engine context current and the
// layer's storage renderbuffer bound.
void PresentToWindow(const CAEAGLLayer& layer)
{
    UIView* shown = ShownView();
    if (shown == nullptr || shown->layer() != &layer || gWindow.surface == EGL_NO_SURFACE || WindowSystemGone())
        return;
    if (gPresenter.mode == Presenter::kUnknown)
        StartPresenting();
    if (gPresenter.mode == Presenter::kThreaded)
        PresentThroughThread(layer);
    else if (gPresenter.mode == Presenter::kOnMainThread)
        PresentOnMainThread(layer);
}

const EAGLWindowBackEnd kBackEnd = { &WindowDisplay };

// The window shows the main screen's layer from the first refresh that sees it on the key window
// (a layer it no longer shows keeps the display, which then shows nothing).
void AttachShownLayer()
{
    static CAEAGLLayer* attached = nullptr;
    UIView* shown = ShownView();
    CAEAGLLayer* layer = shown ? shown->layer() : nullptr;
    if (layer == nullptr || layer == attached)
        return;
    layer->setDisplay(&PresentToWindow);
    attached = layer;
}

// --- Activity -----------------------------------------------------------------------------------

void UpdateActivity()
{
    const bool active = gWindow.focused && gWindow.visible;
    if (active == gWindow.active)
        return;
    gWindow.active = active;
    UIApplicationDelegate* delegate = Delegate();
    if (!active)
    {
        // Keys held when the window went away are never released to it.
        gWindow.tilt.releaseAll();
        if (delegate)
            delegate->applicationWillResignActive(UIApplication::sharedApplication());
    }
    else if (delegate)
        delegate->applicationDidBecomeActive(UIApplication::sharedApplication());
}

// --- Fingers ------------------------------------------------------------------------------------

bool ViewPoint(int windowX, int windowY, UIView* view, CGPoint& point, bool clamp)
{
    int width = 0, height = 0;
    SDL_GetWindowSize(gWindow.window, &width, &height);
    const DesktopRect content = DesktopWindow::fitRect(gWindow.screenWidth, gWindow.screenHeight, width, height);
    if (clamp && content.width > 0)
    {
        windowX = std::clamp(windowX, content.x, content.x + content.width - 1);
        windowY = std::clamp(windowY, content.y, content.y + content.height - 1);
    }
    return DesktopWindow::viewPointFor(windowX, windowY, content, view->bounds().size, point);
}

void PlayFinger(const std::string& finger, UITouchPhase phase, int windowX, int windowY)
{
    UIView* view = ShownView();
    if (view == nullptr)
        return;
    const bool down = gWindow.touches.isDown(finger);
    if (phase == UITouchPhaseBegan && (down || gWindow.touches.downCount() >= kMaxFingers))
        return;
    if (phase != UITouchPhaseBegan && !down)
        return;
    CGPoint point;
    // A finger lands only on the screen; once down it may slide off, where it stays at the edge.
    if (!ViewPoint(windowX, windowY, view, point, phase != UITouchPhaseBegan))
        return;
    const double now = NSRunLoop::mainRunLoop().now();
    UITouch* touch = gWindow.touches.play(finger, phase, point, 1, now, view);
    if (touch != nullptr)
        gWindow.touches.send(view, UITouchPlayer::methodOf(phase), UITouchSet{ touch }, now);
}

// --- Tilt samples -------------------------------------------------------------------------------

void ScheduleTiltTimer(double interval);

void SampleTilt()
{
    const double interval = CMMotionManager::activeAccelerometerInterval();
    if (interval != gWindow.tiltInterval)
    {
        ScheduleTiltTimer(interval);
        return;
    }
    const double now = NSRunLoop::mainRunLoop().now();
    const double elapsed = gWindow.lastTiltTime < 0 ? interval : now - gWindow.lastTiltTime;
    gWindow.lastTiltTime = now;
    if (interval <= 0)
        return;
    gWindow.tilt.step(elapsed);
    CMMotionManager::deliverAccelerometerSample(gWindow.tilt.x(), gWindow.tilt.y(), gWindow.tilt.z(), now);
}

// While no manager samples, the timer looks again every tenth of a second.
void ScheduleTiltTimer(double interval)
{
    if (gWindow.tiltTimer)
        gWindow.tiltTimer->invalidate();
    gWindow.tiltInterval = interval;
    gWindow.lastTiltTime = -1;
    gWindow.tiltTimer = NSRunLoop::mainRunLoop().scheduleTimer(interval > 0 ? interval : 0.1, true,
        [](NSTimer&) { SampleTilt(); }, { NSRunLoopCommonModes });
}

// --- Keys and pads ------------------------------------------------------------------------------

bool TiltKey(SDL_Keycode key, DesktopTilt::Direction& direction)
{
    switch (key)
    {
        case SDLK_LEFT: case SDLK_a: direction = DesktopTilt::kLeft; return true;
        case SDLK_RIGHT: case SDLK_d: direction = DesktopTilt::kRight; return true;
        case SDLK_UP: case SDLK_w: direction = DesktopTilt::kUp; return true;
        case SDLK_DOWN: case SDLK_s: direction = DesktopTilt::kDown; return true;
        default: return false;
    }
}

void OnKey(const SDL_KeyboardEvent& key, bool down)
{
    if (UIKeyboard::isVisible())
    {
        if (!down || key.repeat)
            return;
        if (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER)
            UIKeyboard::pressReturn();
        else if (key.keysym.sym == SDLK_ESCAPE)
            UIKeyboard::pressToolbarButton(UIBarButtonSystemItemCancel);
        return;
    }
    DesktopTilt::Direction direction;
    if (TiltKey(key.keysym.sym, direction))
        gWindow.tilt.setKey(direction, down);
}

void OnPadAdded(int index)
{
    SDL_GameController* device = SDL_GameControllerOpen(index);
    if (device == nullptr)
        return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(device));
    if (gWindow.pads.count(id))
    {
        SDL_GameControllerClose(device);
        return;
    }
    // Null when four are connected or the system has no controller kit: the pad then only tilts.
    gWindow.pads[id] = Pad{ device, GCController::connect(true) };
}

void OnPadRemoved(SDL_JoystickID id)
{
    auto found = gWindow.pads.find(id);
    if (found == gWindow.pads.end())
        return;
    if (found->second.controller)
        GCController::disconnect(found->second.controller);
    SDL_GameControllerClose(found->second.device);
    gWindow.pads.erase(found);
    gWindow.tilt.setStick(0, 0);
}

void OnPadButton(const SDL_ControllerButtonEvent& event, bool down)
{
    auto found = gWindow.pads.find(event.which);
    GCController* controller = found != gWindow.pads.end() ? found->second.controller : nullptr;
    if (controller == nullptr)
        return;
    const char* name = nullptr;
    switch (event.button)
    {
        case SDL_CONTROLLER_BUTTON_A: name = "a"; break;
        case SDL_CONTROLLER_BUTTON_B: name = "b"; break;
        case SDL_CONTROLLER_BUTTON_X: name = "x"; break;
        case SDL_CONTROLLER_BUTTON_Y: name = "y"; break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: name = "l1"; break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: name = "r1"; break;
        case SDL_CONTROLLER_BUTTON_START:
            if (down)
                controller->pressPause();
            return;
        default: break;
    }
    if (name != nullptr)
    {
        if (GCButton* button = controller->buttonNamed(name))
        {
            button->pressed = down;
            button->value = down ? 1.0f : 0.0f;
        }
        return;
    }
    SDL_GameController* device = found->second.device;
    GCDirectionPad& dpad = *controller->directionPadNamed("dpad");
    auto held = [device](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(device, b) ? 1.0f : 0.0f; };
    dpad.x = held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - held(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    dpad.y = held(SDL_CONTROLLER_BUTTON_DPAD_UP) - held(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
}

void OnPadAxis(const SDL_ControllerAxisEvent& event)
{
    auto found = gWindow.pads.find(event.which);
    if (found == gWindow.pads.end())
        return;
    SDL_GameController* device = found->second.device;
    auto axis = [device](SDL_GameControllerAxis a) { return std::max(-1.0f, SDL_GameControllerGetAxis(device, a) / 32767.0f); };
    // The window system's sticks point down for positive y; the controller kit's point up.
    const float leftX = axis(SDL_CONTROLLER_AXIS_LEFTX), leftY = -axis(SDL_CONTROLLER_AXIS_LEFTY);
    gWindow.tilt.setStick(leftX, leftY);
    GCController* controller = found->second.controller;
    if (controller == nullptr)
        return;
    GCDirectionPad& left = *controller->directionPadNamed("left-stick");
    left.x = leftX;
    left.y = leftY;
    GCDirectionPad& right = *controller->directionPadNamed("right-stick");
    right.x = axis(SDL_CONTROLLER_AXIS_RIGHTX);
    right.y = -axis(SDL_CONTROLLER_AXIS_RIGHTY);
    const char* const triggers[] = { "l2", "r2" };
    const SDL_GameControllerAxis axes[] = { SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT };
    for (int i = 0; i < 2; ++i)
    {
        GCButton& trigger = *controller->buttonNamed(triggers[i]);
        trigger.value = std::max(0.0f, axis(axes[i]));
        trigger.pressed = trigger.value > 0.5f;
    }
}

// --- Events -------------------------------------------------------------------------------------

void OnWindowEvent(const SDL_WindowEvent& event)
{
    switch (event.event)
    {
        case SDL_WINDOWEVENT_CLOSE: UIApplication::sharedApplication().terminate(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: gWindow.focused = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: gWindow.focused = false; break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED: gWindow.visible = false; break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: gWindow.visible = true; break;
        default: return;
    }
    UpdateActivity();
}

void OnEvent(const SDL_Event& event)
{
    switch (event.type)
    {
        case SDL_QUIT: UIApplication::sharedApplication().terminate(); break;
        case SDL_SYSWMEVENT: OnWindowSystemEvent(event.syswm.msg); break;
        case SDL_WINDOWEVENT: OnWindowEvent(event.window); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID)
                PlayFinger(kMouseFinger, event.type == SDL_MOUSEBUTTONDOWN ? UITouchPhaseBegan : UITouchPhaseEnded,
                    event.button.x, event.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && (event.motion.state & SDL_BUTTON_LMASK))
                PlayFinger(kMouseFinger, UITouchPhaseMoved, event.motion.x, event.motion.y);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        {
            int width = 0, height = 0;
            SDL_GetWindowSize(gWindow.window, &width, &height);
            const UITouchPhase phase = event.type == SDL_FINGERDOWN ? UITouchPhaseBegan
                : event.type == SDL_FINGERUP ? UITouchPhaseEnded : UITouchPhaseMoved;
            PlayFinger("finger" + std::to_string(event.tfinger.touchId) + "." + std::to_string(event.tfinger.fingerId), phase,
                static_cast<int>(event.tfinger.x * width), static_cast<int>(event.tfinger.y * height));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: OnKey(event.key, event.type == SDL_KEYDOWN); break;
        case SDL_TEXTINPUT:
            if (UIKeyboard::isVisible())
                UIKeyboard::typeText(event.text.text);
            break;
        case SDL_CONTROLLERDEVICEADDED: OnPadAdded(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: OnPadRemoved(event.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: OnPadButton(event.cbutton, event.type == SDL_CONTROLLERBUTTONDOWN); break;
        case SDL_CONTROLLERAXISMOTION: OnPadAxis(event.caxis); break;
        default: break;
    }
}
} // namespace

bool DesktopWindow::environmentHasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

bool DesktopWindow::start(const DesktopWindowSettings& settings, std::string& error)
{
    if (gWindow.started)
        return true;
    if (!(settings.scale > 0) || !std::isfinite(settings.scale))
    {
        error = "the window scale must be above 0";
        return false;
    }
    // Touches stay touches and the mouse stays the mouse: neither is made from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The frames pause while the window is away; the window system does not also minimise it.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    // Interrupts stay the application's: SIGINT and SIGTERM take the terminate path.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        error = std::string("the window system cannot start: ") + SDL_GetError();
        return false;
    }
    // Game pads are welcome, not needed.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_StopTextInput();
    // The window system's own events, for the window's end.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    InstallWindowSystemHandlers();
    gWindow = WindowState();
    gWindow.settings = settings;
    gWindow.started = true;
    EAGLInstallWindowBackEnd(&kBackEnd);
    CADisplayLink::setRefreshHook(&DesktopWindow::pumpEvents);
    // Between refreshes too (start-up, before the display link runs), so the window stays alive.
    gWindow.pumpTimer = NSRunLoop::mainRunLoop().scheduleTimer(CADisplayLink::kRefreshPeriod, true,
        [](NSTimer&) { DesktopWindow::pumpEvents(); }, { NSRunLoopCommonModes });
    ScheduleTiltTimer(0);
    return true;
}

bool DesktopWindow::isStarted() { return gWindow.started; }

bool DesktopWindow::displayWentAway() { return gDisplayGone.load(); }

std::string DesktopWindow::displayName() { return gWindow.x11Server; }

void DesktopWindow::pumpEvents()
{
    if (!gWindow.started)
        return;
    // A broken connection is not read again.
    if (!gDisplayGone.load())
    {
        AttachShownLayer();
        SDL_Event event;
        while (SDL_PollEvent(&event) && !gDisplayGone.load())
            OnEvent(event);
    }
    EndRunIfWindowSystemGone();
    if (gDisplayGone.load())
        return;
    const bool keyboard = UIKeyboard::isVisible();
    if (keyboard != gWindow.textInput)
    {
        gWindow.textInput = keyboard;
        if (keyboard)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

long long DesktopWindow::shownFrameCount()
{
    std::lock_guard<std::mutex> lock(gPresenter.mutex);
    return gPresenter.shown;
}

double DesktopWindow::showingSeconds() { return gPresenter.presentSeconds; }

double DesktopWindow::presentingThreadSeconds()
{
    std::lock_guard<std::mutex> lock(gPresenter.mutex);
    return gPresenter.threadSeconds;
}
