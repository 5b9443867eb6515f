/*
 * Gives connected screens a window, a view and a GL surface, presents them, and answers size and
 * buffer queries about them. One manager, held in a function-local static, maps screens to
 * connections; screen notifications add and remove entries and then refresh the managed display
 * list. Queries go from a handle or screen to its connection, build the surface if there is none
 * yet, and read it. A new rendering size is stored first and applied after a present. The other
 * screens' contexts share the main one's objects, so the main connection is torn down last.
 */
#include "Classes/Orvel/DisplayManager.h"

#include "Classes/OrvelAppController.h"
#include "External/iOS/EAGL.h"
#include "External/iOS/NSNotificationCenter.h"
#include "External/iOS/UIScreen.h"
#include "External/iOS/UIView.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodCache.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace
{
    // The static holds null until Initialize or Instance fills it. Destroy resets it, and the
    // holder already reads null while the manager's destructor runs, so GetMainDisplaySurface
    // answers null during teardown.
    std::unique_ptr<DisplayManager>& Singleton()
    {
        static std::unique_ptr<DisplayManager> manager;
        return manager;
    }

    // The layer's bounds rounded to whole points, times the screen's scale.
    CGSize PixelSizeOfView(const UIView& view, float scale)
    {
        // Rounding comes before scaling, so at scale 2 a view 320.4 points wide gives 320 * 2 =
        // 640 pixels, not 641.
        const CGRect bounds = view.bounds();
        return { std::round(bounds.size.width) * scale, std::round(bounds.size.height) * scale };
    }

    EAGLContext* MainContext()
    {
        const OrvelRenderingSurface* main = GetMainDisplaySurface();
        return main ? main->context : nullptr;
    }
}

// --- DisplayConnection ----------------------------------------------------------------------

DisplayConnection::DisplayConnection(UIScreen* screen) : m_Screen(screen)
{
    // The mode is set before its size is read, so m_ScreenSize starts as the preferred mode's
    // size; createView and recreateSurface later replace it with the view's pixel size.
    m_Screen->setCurrentMode(m_Screen->preferredMode());
    m_Screen->setOverscanCompensation(2);
    m_ScreenSize = m_Screen->currentMode().size;
}

DisplayConnection::~DisplayConnection()
{
    // The GL objects are deleted while their context is current and alive. The inner block ends
    // before m_Context is released, so the guard's destructor has finished with the context by
    // then.
    if (m_Surface.context)
    {
        EAGLContextSetCurrentAutoRestore autoRestore(m_Surface.context);
        DestroyWholeSurface(m_Surface);
    }
    // DestroyWholeSurface keeps the layer and context pointers, so they are cleared here, before
    // the objects they point to go away.
    m_Surface = OrvelRenderingSurface();
    m_Context.reset();
    if (m_OwnedView)
        m_OwnedView->removeFromSuperview();
    m_OwnedView.reset();
    m_Window.reset();
}

void DisplayConnection::createView(bool useForRendering, bool showRightAway)
{
    if (m_View)
        return;
    const CGRect bounds = m_Screen->bounds();
    m_Window = std::make_unique<UIWindow>(bounds);
    m_Window->setScreen(m_Screen);
    if (m_Screen == UIScreen::mainScreen())
    {
        m_View = InitOrvelView();
        AssertMsg(m_View != nullptr && m_View->layer() != nullptr, "You MUST use OrvelView subclass as orvel view");
        if (!m_View)
            return;
    }
    else
    {
        m_OwnedView = std::make_unique<UIView>(bounds, useForRendering);
        m_OwnedView->setContentScaleFactor(m_Screen->scale());
        m_View = m_OwnedView.get();
    }
    if (showRightAway)
    {
        m_Window->addSubview(m_View);
        m_Window->makeKeyAndVisible();
    }
    m_ScreenSize = PixelSizeOfView(*m_View, m_Screen->scale());
}

void DisplayConnection::createContext(EAGLContext* share)
{
    // A context needs the view's layer, so createView comes first. An existing context is kept,
    // which lets recreateSurface call this on each rebuild.
    if (m_Surface.context || !m_View)
        return;
    m_Surface.layer = m_View->layer();
    m_Context = CreateContext(share);
    m_Surface.context = m_Context.get();
}

void DisplayConnection::recreateSurface(bool use32bitColor, bool use24bitDepth, std::int32_t msaaSamples,
    std::int32_t renderW, std::int32_t renderH)
{
    // Another screen's context shares the main one's objects, because PreparePresent draws a
    // reduced-size target from its texture with the main context current. While the main display
    // has no context, null is passed and nothing is shared.
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    createContext(main && main != this ? main->m_Surface.context : nullptr);
    if (!m_Surface.context || !m_Surface.layer)
        return;
    const CGSize size = PixelSizeOfView(*m_View, m_Screen->scale());
    m_ScreenSize = size;
    // A render size below 1, such as the default -1, means the system size: -1 x -1 on a 1024 x
    // 768 screen gives a 1024 x 768 target.
    const SurfaceRequest request{ use32bitColor, use24bitDepth, msaaSamples, renderW, renderH };
    RecreateSurface(m_Surface, request, static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height));
}

void DisplayConnection::present()
{
    if (!m_Surface.context)
        return;
    PreparePresent(m_Surface, MainContext());
    {
        // presentRenderbuffer shows the renderbuffer bound in the current context, so the system
        // colour buffer is bound first.
        EAGLContextSetCurrentAutoRestore autoRestore(m_Surface.context);
        GLES_CALL(glBindRenderbuffer, GL_RENDERBUFFER, m_Surface.systemColorRB);
        CHECK_GL_ERROR();
        m_Surface.context->presentRenderbuffer(GL_RENDERBUFFER);
    }
    // The rebuild waits until the finished frame has been handed over, since it may delete the
    // storage that frame was drawn into. Colour, depth and sample settings are passed back
    // unchanged, so the size is what differs.
    if (m_NeedRecreateSurface)
    {
        recreateSurface(m_Surface.use32bitColor, m_Surface.use24bitDepth, m_Surface.msaaSamples,
            static_cast<std::int32_t>(m_RequestedRenderingSize.width), static_cast<std::int32_t>(m_RequestedRenderingSize.height));
        m_NeedRecreateSurface = false;
        m_RequestedRenderingSize = { static_cast<float>(m_Surface.targetW), static_cast<float>(m_Surface.targetH) };
    }
}

void DisplayConnection::requestRenderingResolution(float width, float height)
{
    m_RequestedRenderingSize = { width, height };
    m_NeedRecreateSurface = true;
}

// --- DisplayManager -------------------------------------------------------------------------

void DisplayManager::Initialize()
{
    AssertMsg(!Singleton(), "[DisplayManager Initialize] called after creating handler");
    if (!Singleton())
        Singleton().reset(new DisplayManager());
}

DisplayManager& DisplayManager::Instance()
{
    if (!Singleton())
        Singleton().reset(new DisplayManager());
    return *Singleton();
}

void DisplayManager::Destroy() { Singleton().reset(); }
void DisplayManager::DestroyForTesting() { Destroy(); }

DisplayManager::DisplayManager()
{
    // The callbacks capture this, so the destructor has to unregister them before the manager
    // goes.
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    center.addObserver(this, UIScreenDidConnectNotification,
        [this](const NSNotification& n) { screenDidConnect(static_cast<UIScreen*>(n.object)); });
    center.addObserver(this, UIScreenDidDisconnectNotification,
        [this](const NSNotification& n) { screenDidDisconnect(static_cast<UIScreen*>(n.object)); });
    for (UIScreen* screen : UIScreen::screens())
        registerScreen(screen);
    if (m_Connections.empty() && UIScreen::mainScreen())
        registerScreen(UIScreen::mainScreen());
    // This raw pointer stays valid because screenDidDisconnect refuses to erase the main
    // connection.
    m_MainDisplay = display(UIScreen::mainScreen());
}

DisplayManager::~DisplayManager()
{
    // Unregistering comes first so that no notification reaches a manager whose connections are
    // being released.
    NSNotificationCenter::defaultCenter().removeObserver(this);
    // The other screens share the main context's objects: let them go first.
    for (auto& entry : m_Connections)
        if (entry.second.get() != m_MainDisplay)
            entry.second.reset();
    m_Connections.clear();
}

void DisplayManager::registerScreen(UIScreen* screen)
{
    if (screen && !m_Connections.count(screen))
        m_Connections[screen] = std::make_unique<DisplayConnection>(screen);
}

DisplayConnection* DisplayManager::display(UIScreen* screen) const
{
    auto found = m_Connections.find(screen);
    return found == m_Connections.end() ? nullptr : found->second.get();
}

void DisplayManager::updateDisplayListInOrvel() { UpdateDisplayList(); }

void DisplayManager::presentAll()
{
    for (auto& entry : m_Connections)
        entry.second->present();
}

void DisplayManager::presentAllButMain()
{
    for (auto& entry : m_Connections)
        if (entry.second.get() != m_MainDisplay)
            entry.second->present();
}

void DisplayManager::screenDidConnect(UIScreen* screen)
{
    // Registered before the refresh, because UpdateDisplayList passes on just the screens that
    // have a connection.
    registerScreen(screen);
    updateDisplayListInOrvel();
}

void DisplayManager::screenDidDisconnect(UIScreen* screen)
{
    // The main connection is kept even if its screen disconnects, and an unknown screen removes
    // nothing; the managed list is refreshed in these cases too.
    auto found = m_Connections.find(screen);
    if (found != m_Connections.end() && found->second.get() != m_MainDisplay)
    {
        OrvelRenderingSurface& surface = found->second->surface();
        // A non-zero system framebuffer means the buffers were built. Cameras must let go of them
        // here, because erasing the connection destroys them.
        if (surface.systemFB)
            OnDisplayDisconnected(surface.orvelColorBuffer, surface.orvelDepthBuffer);
        m_Connections.erase(found);
    }
    updateDisplayListInOrvel();
}

OrvelRenderingSurface* GetMainDisplaySurface()
{
    if (!Singleton() || !Singleton()->mainDisplay())
        return nullptr;
    return &Singleton()->mainDisplay()->surface();
}

// --- Display functions ----------------------------------------------------------------------

bool IsDisplayAvailable(UIScreen* screen) { return Singleton() && Singleton()->displayAvailable(screen); }

void EnsureDisplaySurface(DisplayConnection* connection)
{
    if (!connection)
        return;
    if (!connection->view())
        connection->createView(true);
    // Zero marks a surface not built yet, so later queries pass through without touching GL.
    if (connection->surface().systemFB == 0)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        connection->recreateSurface(settings ? settings->use32BitDisplayBuffer : true,
            settings ? settings->use24BitDepthBuffer : false);
        OrvelRenderingSurface* main = GetMainDisplaySurface();
        // The context guards inside the rebuild bring back whatever was current before, which need
        // not be the main context, so it is made current outright.
        if (main && main->context)
        {
            EAGLContext::setCurrentContext(main->context);
            BindDefaultFramebuffer(*main);
        }
    }
}

namespace
{
    DisplayConnection* EnsuredConnection(UIScreen* screen)
    {
        // Null without a manager or for a screen with no connection; a non-null result therefore
        // proves the manager exists, which SetDisplayRenderingResolution relies on.
        DisplayConnection* connection = Singleton() ? Singleton()->display(screen) : nullptr;
        EnsureDisplaySurface(connection);
        return connection;
    }
}

namespace
{
    // The ensured surface's system size, or its rendering size.
    bool GetDisplaySize(UIScreen* screen, bool renderingSize, int* width, int* height)
    {
        // Even a size query can create and show the window, view and surface. For a 1280 x 960
        // screen rendering at 640 x 480, it then answers 1280 x 960 or 640 x 480 according to
        // renderingSize.
        DisplayConnection* connection = EnsuredConnection(screen);
        if (!connection)
            return false;
        const OrvelRenderingSurface& surface = connection->surface();
        if (width)
            *width = static_cast<int>(renderingSize ? surface.targetW : surface.systemW);
        if (height)
            *height = static_cast<int>(renderingSize ? surface.targetH : surface.systemH);
        return true;
    }
}

bool GetDisplaySystemResolution(UIScreen* screen, int* width, int* height)
{
    return GetDisplaySize(screen, false, width, height);
}

bool GetDisplayRenderingResolution(UIScreen* screen, int* width, int* height)
{
    return GetDisplaySize(screen, true, width, height);
}

bool GetDisplayRenderingBuffers(UIScreen* screen, RenderSurfaceHandle* color, RenderSurfaceHandle* depth)
{
    DisplayConnection* connection = EnsuredConnection(screen);
    if (!connection)
        return false;
    if (color)
        *color = connection->surface().orvelColorBuffer;
    if (depth)
        *depth = connection->surface().orvelDepthBuffer;
    return true;
}

void SetDisplayRenderingResolution(UIScreen* screen, int width, int height)
{
    DisplayConnection* connection = EnsuredConnection(screen);
    if (!connection)
        return;
    // The main display's request goes to RequestRenderingResolution; another screen's waits in its
    // connection until after its next present, so size queries made before that still give the old
    // size.
    if (connection == Singleton()->mainDisplay())
    {
        RequestRenderingResolution(width, height);
    }
    else
        connection->requestRenderingResolution(static_cast<float>(width), static_cast<float>(height));
}

// --- Display handles of the engine API -----------------------------------------------------

namespace
{
    // The connected screen a script's handle names, or null.
    UIScreen* ScreenOfHandle(void* display)
    {
        UIScreen* screen = static_cast<UIScreen*>(display);
        return display != nullptr && IsDisplayAvailable(screen) ? screen : nullptr;
    }
}

bool DisplayHandleSystemSize(void* display, int* width, int* height)
{
    UIScreen* screen = ScreenOfHandle(display);
    return screen != nullptr && GetDisplaySystemResolution(screen, width, height);
}

bool DisplayHandleRenderingSize(void* display, int* width, int* height)
{
    UIScreen* screen = ScreenOfHandle(display);
    return screen != nullptr && GetDisplayRenderingResolution(screen, width, height);
}

bool DisplayHandleRenderingBuffers(void* display, RenderSurfaceHandle* color, RenderSurfaceHandle* depth)
{
    UIScreen* screen = ScreenOfHandle(display);
    return screen != nullptr && GetDisplayRenderingBuffers(screen, color, depth);
}

bool DisplayHandleSetRenderingResolution(void* display, int width, int height)
{
    UIScreen* screen = ScreenOfHandle(display);
    if (screen == nullptr)
        return false;
    SetDisplayRenderingResolution(screen, width, height);
    return true;
}

// --- Engine side ----------------------------------------------------------------------------

void UpdateDisplayList()
{
    ScriptingManager* scripting = GetScriptingManager();
    ScriptingMethod* method = scripting ? scripting->GetMethodCache().GetMethod("OrvelEngine", "Display", "RecreateDisplays") : nullptr;
    if (!method)
        return;
    if (!CheckThreadAttachedToRuntime())
        return;
    // The array carries the screens' addresses as pointer-sized integers. These are the handles
    // scripts later pass to the DisplayHandle functions, so a screen without a connection is left
    // out: its handle would be refused.
    std::vector<UIScreen*> available;
    for (UIScreen* screen : UIScreen::screens())
        if (IsDisplayAvailable(screen))
            available.push_back(screen);
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_intptr_class(), available.size());
    for (size_t i = 0; i < available.size(); ++i)
        mono_array_set(array, void*, i, available[i]);
    ScriptingInvocation invocation(method);
    invocation.arguments.PushArray(array);
    invocation.Invoke();
}

void OnDisplayDisconnected(RenderSurfaceHandle colorSurface, RenderSurfaceHandle depthSurface)
{
    // Waits until the GL commands issued so far in the current context have finished, before
    // buffers they may use are given up.
    GLES_CALL(glFinish);
    std::vector<SInt32> cameras;
    Object::FindAllDerivedObjects(ClassID(Camera), &cameras, false);
    for (SInt32 instanceID : cameras)
    {
        Object* camera = PPtr<Object>(instanceID, 0).GetObject();
        if (camera && CameraRendersIntoBuffers(*camera, colorSurface, depthSurface))
            CameraClearTargetTexture(*camera);
    }
}
