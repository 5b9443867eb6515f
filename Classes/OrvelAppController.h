#pragma once
// The application delegate, OrvelAppController: it builds the launch user interface, starts the
// engine on the first turn of the run loop (so the launch screen shows first), drives one engine
// frame per display-link call, follows the application's activity changes and shuts the engine
// down at termination. The application loop makes it by its class name.
//
// Frame (repaintDisplayLink): the link pauses while the run loop handles, in the tracking mode, at
// most the tasks that were pending when the frame began (a task that posts itself again waits for
// the next frame instead of stalling frames for ever); an inactive application ends the frame
// there; otherwise the surface is bound, a pending orientation applied, the surface rebuilt when
// needed, input closed and one PlayerLoopStep run, whose PlayerLoop presents the main display;
// the other displays follow. A resume asked for while the application is inactive (a movie view
// going away as the application resigns) waits for the next activation.
//
// Everything runs on the main thread. Views and controllers are owned here for the life of the
// delegate, which the application keeps for the life of the process.

#include "External/iOS/UIApplication.h"
#include "External/iOS/UIView.h"

#include <memory>

class CADisplayLink;
class OrvelView;
class UIView;
class UIViewController;
class UIWindow;

// The player settings target this OpenGL ES API (2 or 1).
bool IsTargetGLESApi(int api);

// Creates the engine's view for the main screen (an OrvelView); null when it cannot.
UIView* InitOrvelView();

// Asks for the main screen's rendering size through the engine's screen manager.
void RequestRenderingResolution(int width, int height);

class OrvelDefaultViewController;

class OrvelAppController : public UIApplicationDelegate
{
public:
    OrvelAppController();
    ~OrvelAppController() override; // dealloc

    bool didFinishLaunchingWithOptions(UIApplication& application, const UILaunchOptions& options) override;
    void applicationDidBecomeActive(UIApplication& application) override;
    void applicationWillResignActive(UIApplication& application) override;
    void applicationDidEnterBackground(UIApplication& application) override;
    void applicationWillEnterForeground(UIApplication& application) override;
    void applicationDidReceiveMemoryWarning(UIApplication& application) override;
    void applicationWillTerminate(UIApplication& application) override;

    void startOrvel(UIApplication& application);
    void repaintDisplayLink();
    void createViewHierarchy();
    OrvelView* initOrvelView();
    void showGameUI(UIWindow* window);
    // Rotates the content by hand to an engine orientation (1-4).
    void onForcedOrientation(int orientation);

    OrvelView* orvelView() const { return m_OrvelView.get(); }
    UIView* rootView() const { return m_RootView; }
    UIViewController* rootViewController() const { return m_RootController.get(); }
    CADisplayLink* displayLink() const { return m_DisplayLink.get(); }

    // The delegate's class name for the application loop.
    static const char* const kClassName; // "OrvelAppController"

protected:
    // Sets the root view to the engine view and the root controller to a new default controller.
    virtual void createViewHierarchyImpl();
    virtual OrvelView* initOrvelViewImpl();

    UIView* m_RootView = nullptr;
    std::unique_ptr<UIViewController> m_RootController;

private:
    void RunTrackingSlice();

    std::unique_ptr<OrvelView> m_OrvelView;
    std::unique_ptr<CADisplayLink> m_DisplayLink;
};

// The root view controller's class: the platform asks it the orientation questions whose methods
// the launch adds (Orientation.h).
class OrvelViewControllerBase : public UIViewController
{
public:
    explicit OrvelViewControllerBase(const char* className) : UIViewController(className) {}
    void assignOrvelView(OrvelView* view) { m_OrvelView = view; }
    OrvelView* orvelView() const { return m_OrvelView; }
    // The platform rotating the controller (auto-rotation).
    void willRotateToInterfaceOrientation(int interfaceOrientation);
    void didRotateFromInterfaceOrientation(int interfaceOrientation);

private:
    OrvelView* m_OrvelView = nullptr;
};

class OrvelDefaultViewController : public OrvelViewControllerBase
{
public:
    OrvelDefaultViewController() : OrvelViewControllerBase("OrvelDefaultViewController") {}
};

// The launched delegate, or null before launch.
OrvelAppController* GetAppController();

UIViewController* GetAppRootViewController();

extern "C"
{
    UIView* GetAppGLView();
    // Stops the process at once with an abnormal-termination status.
    void AbortOnUnhandledException();
}

// The notifications posted by the root controller around a rotation.
extern const char* const kOrvelViewWillRotate; // "kOrvelViewWillRotate"
extern const char* const kOrvelViewDidRotate;  // "kOrvelViewDidRotate"
