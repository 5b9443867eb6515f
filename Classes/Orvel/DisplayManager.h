#pragma once
// The screens the application draws to. DisplayManager keeps one DisplayConnection per connected
// UIScreen; each connection owns a window, a view and the screen's OrvelRenderingSurface. The main
// screen's connection carries the engine's main frame; the others are presented once per frame by
// the frame driver. A connection's window, view and surface are made on first use (for an external
// screen: when a script first asks for its size, buffers or rendering resolution).
//
// Scripts see the list through the managed OrvelEngine.Display, refreshed on connect and
// disconnect; they read both a display's system size and its rendering size, which differ when
// the screen renders below its resolution.
//
// Main thread only: screen notifications arrive on it.

#include "Classes/Orvel/GlesHelper.h"
#include "External/iOS/CGGeometry.h"

#include <map>
#include <memory>

class UIScreen;
class UIView;
class UIWindow;

class DisplayConnection
{
public:
    explicit DisplayConnection(UIScreen* screen);
    // Tears the surface down (system surface, rendering surface, depth buffer, the engine's records),
    // then the context, the view and the window.
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // Nothing when the connection has a view already. The main screen's view is the engine view
    // of the application delegate; other screens get a GL view (or a plain one when not for
    // rendering) of the screen's bounds and scale.
    void createView(bool useForRendering, bool showRightAway = true);
    // Only while the surface has no context: the view's layer and a context sharing `share`'s objects.
    void createContext(EAGLContext* share);
    void recreateSurface(bool use32bitColor, bool use24bitDepth = false, std::int32_t msaaSamples = 0,
        std::int32_t renderW = -1, std::int32_t renderH = -1);
    void present();
    // Stores the size; the surface is rebuilt right after this screen's next present.
    void requestRenderingResolution(float width, float height);

    UIScreen* screen() const { return m_Screen; }
    UIWindow* window() const { return m_Window.get(); }
    UIView* view() const { return m_View; }
    CGSize screenSize() const { return m_ScreenSize; }
    OrvelRenderingSurface& surface() { return m_Surface; }
    bool needRecreateSurface() const { return m_NeedRecreateSurface; }
    CGSize requestedRenderingSize() const { return m_RequestedRenderingSize; }

private:
    UIScreen* m_Screen;
    std::unique_ptr<UIWindow> m_Window;
    UIView* m_View = nullptr;
    std::unique_ptr<UIView> m_OwnedView; // not for the main screen, whose view the delegate owns
    CGSize m_ScreenSize;
    OrvelRenderingSurface m_Surface = {};
    std::unique_ptr<EAGLContext> m_Context;
    bool m_NeedRecreateSurface = false;
    CGSize m_RequestedRenderingSize{ -1, -1 };
};

class DisplayManager
{
public:
    // Creates the singleton; a second call is a programming error (asserted).
    static void Initialize();
    // The singleton, created on first use.
    static DisplayManager& Instance();
    // Releases the singleton and every connection. The shell's terminate path calls it, while the
    // notification centre it is registered with and the GL layer under its surfaces still stand;
    // left to the end of the process it would go after them.
    static void Destroy();
    // Test support: the same.
    static void DestroyForTesting();

    ~DisplayManager();

    void registerScreen(UIScreen* screen);
    int displayCount() const { return static_cast<int>(m_Connections.size()); }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    bool displayAvailable(UIScreen* screen) const { return m_Connections.count(screen) != 0; }
    DisplayConnection* display(UIScreen* screen) const;
    void updateDisplayListInOrvel();
    void presentAll();
    void presentAllButMain();

    void screenDidConnect(UIScreen* screen);
    void screenDidDisconnect(UIScreen* screen);

private:
    DisplayManager();

    std::map<UIScreen*, std::unique_ptr<DisplayConnection>> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
};

// The main display's surface, or null before the display manager exists.
OrvelRenderingSurface* GetMainDisplaySurface();

// Display functions for the engine's OrvelEngine.Display bindings. A screen without a connection
// answers nothing (false, outputs untouched).
bool IsDisplayAvailable(UIScreen* screen);
// Gives the connection its rendering view and surface when it has none yet (colour and depth from
// the player settings), then makes the main context current again with its default framebuffer.
void EnsureDisplaySurface(DisplayConnection* connection);
bool GetDisplaySystemResolution(UIScreen* screen, int* width, int* height);
// The size the screen renders at (its system size unless it renders below it).
bool GetDisplayRenderingResolution(UIScreen* screen, int* width, int* height);
bool GetDisplayRenderingBuffers(UIScreen* screen, RenderSurfaceHandle* color, RenderSurfaceHandle* depth);
void SetDisplayRenderingResolution(UIScreen* screen, int width, int height);

// Engine side: the managed display list, and cameras leaving a disconnected screen's buffers.
void UpdateDisplayList();
void OnDisplayDisconnected(RenderSurfaceHandle colorSurface, RenderSurfaceHandle depthSurface);

// The same functions for the engine API's display bindings, which hold a display only as the
// pointer-sized handle scripts pass back: any value may arrive. The handle is looked up among the
// live connections by its address (never dereferenced before it is found), so an unknown, stale or
// null handle answers false and leaves the outputs alone.
bool DisplayHandleSystemSize(void* display, int* width, int* height);
bool DisplayHandleRenderingSize(void* display, int* width, int* height);
bool DisplayHandleRenderingBuffers(void* display, RenderSurfaceHandle* color, RenderSurfaceHandle* depth);
bool DisplayHandleSetRenderingResolution(void* display, int width, int height);
