/*
 * Carries the application from launch to termination: didFinishLaunchingWithOptions builds the
 * view hierarchy and splash screen and queues startOrvel, which starts the engine, swaps the
 * splash for the game's view and makes the display link. The link then calls repaintDisplayLink
 * for each frame. The activity callbacks steer those frames through the shared flag appInactive,
 * and startOrvel sets engineStarted for the orientation code. gAppController points at the
 * delegate constructed last, and the free functions reach the views through it, answering null
 * when there is none.
 */
#include "Classes/OrvelAppController.h"

#include "Classes/EngineInterface.h"
#include "Classes/Orvel/DisplayManager.h"
#include "Classes/Orvel/GlesHelper.h"
#include "Classes/OrvelAppController/FrameDriver.h"
#include "Classes/OrvelAppController/Orientation.h"
#include "Classes/OrvelAppController/SplashScreen.h"
#include "Classes/OrvelView.h"
#include "Classes/Sensors.h"
#include "Classes/ShellFlags.h"
#include "Classes/UI/Keyboard.h"
#include "External/iOS/CADisplayLink.h"
#include "External/iOS/NSBundle.h"
#include "External/iOS/NSNotificationCenter.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/UIDevice.h"
#include "External/iOS/UIScreen.h"
#include "External/iOS/UIView.h"
#include "PlatformDependent/iOS/MoviePlayer.h"
#include "PlatformDependent/iOS/iPhoneInput.h"
#include "PlatformDependent/iOS/Notifications.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/PlayerLoopSteps.h"

#include <cstdio>
#include <cstdlib>

// Owners that may be absent from the program; their steps are skipped while unbound.

const char* const OrvelAppController::kClassName = "OrvelAppController";
const char* const kOrvelViewWillRotate = "kOrvelViewWillRotate";
const char* const kOrvelViewDidRotate = "kOrvelViewDidRotate";

namespace
{
    OrvelAppController* gAppController = nullptr;
    bool gDefaultControllerMethodsAdded = false;

    UIApplicationDelegate* CreateAppController() { return new OrvelAppController(); }
    // Runs during static initialization, so the application loop can find the class by name;
    // kClassName is a constant-initialized pointer and is already set by then.
    const bool gClassRegistered = RegisterApplicationDelegateClass(OrvelAppController::kClassName, &CreateAppController);

    // The progress lines of the application events go to standard output.
    void Progress(const char* line)
    {
        std::puts(line);
        std::fflush(stdout);
    }

    DisplayConnection* MainDisplay() { return DisplayManager::Instance().mainDisplay(); }

    void BindMainSurface()
    {
        if (OrvelRenderingSurface* surface = GetMainDisplaySurface(); surface && surface->context)
        {
            EAGLContext::setCurrentContext(surface->context);
            BindDefaultFramebuffer(*surface);
        }
    }
}

OrvelAppController* GetAppController() { return gAppController; }

OrvelAppController::OrvelAppController() { gAppController = this; }

OrvelAppController::~OrvelAppController()
{
    StopMotionUpdates();
    HideActivityIndicator();
    DestroySplashScreen();
    // The link's callback holds a bare `this`, so the link is stopped before the delegate's
    // members go.
    if (m_DisplayLink)
        m_DisplayLink->invalidate();
    if (gAppController == this)
        gAppController = nullptr;
}

// --- Launch --------------------------------------------------------------------------------

bool OrvelAppController::didFinishLaunchingWithOptions(UIApplication& application, const UILaunchOptions& options)
{
    Progress("-> applicationDidFinishLaunching()");
    if (options.localNotification)
        HandleLocalNotificationForShell(options.localNotification);
    if (options.remoteNotification)
        HandleRemoteNotificationForShell(options.remoteNotification);

    UIDevice& device = UIDevice::currentDevice();
    if (!device.isGeneratingDeviceOrientationNotifications())
        device.beginGeneratingDeviceOrientationNotifications();

    DisplayManager::Initialize();
    MainDisplay()->createView(true, false);
    InitializeKeyboardDelegate();

    // The flag outlives the delegate, so a second delegate in the same process does not add the
    // methods again. They are added before createViewHierarchy makes a controller of that class.
    if (!gDefaultControllerMethodsAdded)
    {
        AddOrientationMethods("OrvelDefaultViewController");
        gDefaultControllerMethodsAdded = true;
    }
    createViewHierarchy();
    UIWindow* window = MainDisplay()->window();
    if (window)
        window->makeKeyAndVisible();
    UIView::setAnimationsEnabled(false);
    ShowSplashScreen(window);
    long long style = -1;
    NSBundle::mainBundle().infoInt("Orvel_LoadingActivityIndicatorStyle", style);
    if (style >= 0)
        ShowActivityIndicator(SplashScreen::Instance(), static_cast<int>(style));

    // Delay 0 still only queues the call: it runs after this method has returned to the run loop.
    // Both captures are unowned and must still exist then.
    NSRunLoop::mainRunLoop().performAfterDelay(0, [this, &application] { startOrvel(application); });
    return false;
}

void OrvelAppController::createViewHierarchy()
{
    createViewHierarchyImpl();
    AssertMsg(m_RootView != nullptr, "createViewHierarchyImpl must assign _rootView");
    AssertMsg(m_RootController != nullptr, "createViewHierarchyImpl must assign _rootController");
    if (!m_RootView || !m_RootController)
        return;
    m_RootView->setContentScaleFactor(UIScreen::mainScreen()->scale());
    m_RootView->setFlexibleSize(true);
    m_RootController->setWantsFullScreenLayout(true);
    m_RootController->setView(m_RootView);
    if (auto* base = dynamic_cast<OrvelViewControllerBase*>(m_RootController.get()))
        base->assignOrvelView(m_OrvelView.get());
}

void OrvelAppController::createViewHierarchyImpl()
{
    // A borrowed pointer: m_OrvelView keeps ownership, and initOrvelView must have filled it
    // before createViewHierarchy runs.
    m_RootView = m_OrvelView.get();
    m_RootController = std::make_unique<OrvelDefaultViewController>();
}

OrvelView* OrvelAppController::initOrvelView()
{
    OrvelView* view = initOrvelViewImpl();
    if (!view)
        return nullptr;
    view->setContentScaleFactor(UIScreen::mainScreen()->scale());
    view->setFlexibleSize(true);
    // An override may hand back the view already owned; resetting a unique_ptr to its own pointer
    // would delete that view and leave the member dangling.
    if (view != m_OrvelView.get())
        m_OrvelView.reset(view);
    return view;
}

OrvelView* OrvelAppController::initOrvelViewImpl() { return new OrvelView(UIScreen::mainScreen()->bounds()); }

void OrvelAppController::showGameUI(UIWindow* window)
{
    if (!window || !m_RootView)
        return;
    window->addSubview(m_RootView);
    window->setRootViewController(m_RootController.get());
    // Brought to the front: the last subview is the frontmost.
    window->addSubview(m_RootView);
}

// --- Engine start --------------------------------------------------------------------------

void OrvelAppController::startOrvel(UIApplication& application)
{
    if (!PlayerInitApplication(NSBundle::mainBundle().bundlePath().c_str()))
    {
        // Nothing is cleaned up: the engine is half started.
        std::fflush(nullptr);
        // _Exit skips static destructors and atexit handlers, so the open streams are flushed by
        // hand first.
        std::_Exit(1);
    }
    DisplayManager::Instance().updateDisplayListInOrvel();
    OrientFromViewController(SplashScreenController::Instance());
    SetScreenScale(UIScreen::mainScreen()->scale());
    PlayerLoadFirstLevelForShell();
    // Set before the second OrientFromViewController, whose OrientView finishes pending rendering
    // only once this is true.
    engineStarted = true;
    // The game's first scene starts here: a scripted run's clock on the real clock with it.
    StartInputScriptClock();

    HideActivityIndicator();
    DestroySplashScreen();
    OrientFromViewController(m_RootController.get());
    showGameUI(MainDisplay()->window());
    if (m_OrvelView)
        m_OrvelView->recreateGLESSurface();
    // The first step runs directly, ahead of the link, and it may already ask the application to
    // end; in that case no link is made and no further frame is driven.
    PlayerLoopStep();
    UIView::setAnimationsEnabled(true);
    if (application.isEndRequested())
        return;

    m_DisplayLink = std::make_unique<CADisplayLink>([this] { repaintDisplayLink(); });
    m_DisplayLink->setFrameInterval(StartupFrameInterval(GetShellTargetFrameRate()));
    // The common modes include the tracking mode, so frames go on while the user is scrolling or
    // dragging.
    m_DisplayLink->addToRunLoop(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
}

void SetShellFrameInterval(int fps)
{
    OrvelAppController* controller = GetAppController();
    if (controller && controller->displayLink())
        controller->displayLink()->setFrameInterval(ScriptFrameInterval(fps));
}

// --- Frame ---------------------------------------------------------------------------------

void OrvelAppController::RunTrackingSlice()
{
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    static const std::string mode = UITrackingRunLoopMode;
    // The count is read once and only falls: with 3 tasks pending the loop turns at most 3 times,
    // and it ends early when a turn handles no source.
    for (int pending = loop.pendingSourceCount(mode); pending > 0; --pending)
        if (loop.runInMode(mode, 0.001, true) != kCFRunLoopRunHandledSource)
            break;
}

void OrvelAppController::repaintDisplayLink()
{
    if (IsEngineQuit())
        return;
    // The link is also scheduled in the tracking mode, so without the pause the nested run loop
    // could call this method again inside itself.
    m_DisplayLink->setPaused(true);
    RunTrackingSlice();
    m_DisplayLink->setPaused(false);
    // Tested after the slice, so events are still handled while inactive, and a change of activity
    // made by one of them counts for this frame.
    if (appInactive)
        return;

    BindMainSurface();
    CheckOrientationChange();
    if (m_OrvelView)
        m_OrvelView->recreateGLESSurfaceIfNeeded();
    UpdateInputForFrame();
    PlayerLoopStep();
    // The step itself can end the engine; the link is then stopped for good and nothing more is
    // presented.
    if (IsEngineQuit())
    {
        m_DisplayLink->invalidate();
        return;
    }
    DisplayManager::Instance().presentAllButMain();
    // Presenting the other displays may leave a different context or framebuffer bound; this way
    // the code that runs between frames finds the main one again.
    BindMainSurface();
}

// --- Activity ------------------------------------------------------------------------------

void OrvelAppController::applicationWillResignActive(UIApplication&)
{
    Progress("-> applicationWillResignActive()");
    PlayerPauseForShell(true);
    StopCurrentMovie();
    appInactive = true;
}

void OrvelAppController::applicationDidBecomeActive(UIApplication&)
{
    Progress("-> applicationDidBecomeActive()");
    if (appInactive)
    {
        // Cleared before the resume, because a resume asked for while inactive is held back until
        // activation. An activation that finds the flag unset resumes nothing.
        appInactive = false;
        PlayerPauseForShell(false);
    }
    appInactive = false;
}

void OrvelAppController::applicationDidEnterBackground(UIApplication&) { Progress("-> applicationDidEnterBackground()"); }

void OrvelAppController::applicationWillEnterForeground(UIApplication&)
{
    Progress("-> applicationWillEnterForeground()");
    if (m_OrvelView)
        m_OrvelView->recreateGLESSurfaceIfNeeded();
}

void OrvelAppController::applicationDidReceiveMemoryWarning(UIApplication&)
{
    Progress("WARNING -> applicationDidReceiveMemoryWarning()");
}

void OrvelAppController::applicationWillTerminate(UIApplication&)
{
    Progress("-> applicationWillTerminate()");
    // Stopped first, so no frame can run on an engine that is shut down.
    if (m_DisplayLink)
        m_DisplayLink->invalidate();
    PlayerShutdown();
}

// --- Orientation by hand -------------------------------------------------------------------

void OrvelAppController::onForcedOrientation(int orientation)
{
    // The engine's view is told before and after, and the layout runs in between, so didRotate
    // finds the new bounds in place. Unlike a platform rotation, this path posts no notification.
    if (m_OrvelView)
        m_OrvelView->willRotateTo(orientation);
    RotateViewToOrientation(m_RootView, orientation);
    if (m_RootView)
        m_RootView->layoutSubviews();
    if (m_OrvelView)
        m_OrvelView->didRotate();
}

void OrvelViewControllerBase::willRotateToInterfaceOrientation(int interfaceOrientation)
{
    // Animations follow the setting only for the length of the rotation;
    // didRotateFromInterfaceOrientation turns them on again whatever it was.
    UIView::setAnimationsEnabled(GetUseOSAutorotation());
    if (m_OrvelView)
        m_OrvelView->willRotateTo(EngineOrientationFromInterface(interfaceOrientation));
    NSNotificationCenter::defaultCenter().postNotificationName(kOrvelViewWillRotate, this);
}

void OrvelViewControllerBase::didRotateFromInterfaceOrientation(int)
{
    NSNotificationCenter::defaultCenter().postNotificationName(kOrvelViewDidRotate, this);
    if (view())
        view()->layoutSubviews();
    if (m_OrvelView)
        m_OrvelView->didRotate();
    UIView::setAnimationsEnabled(true);
}

// --- The shell side of the C interface -----------------------------------------------------

UIViewController* GetAppRootViewController() { return gAppController ? gAppController->rootViewController() : nullptr; }
UIView* GetAppGLView() { return gAppController ? reinterpret_cast<UIView*>(gAppController->orvelView()) : nullptr; }

UIView* InitOrvelView()
{
    return gAppController ? static_cast<UIView*>(gAppController->initOrvelView()) : nullptr;
}

void AbortOnUnhandledException() { std::abort(); }

namespace
{
    // The scripts' target frame rate sets the display link's frame interval.
    const bool gFrameRateHandlerRegistered = RegisterPlayerLoopFrameRateHandler(&SetShellFrameInterval);
}
