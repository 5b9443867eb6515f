#pragma once
// The application object: its delegate, key window, status bar, idle timer and the URLs it was
// asked to open. Opening a URL here records it and logs it; no text is ever handed to a shell or
// another program. Main thread only.

#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <vector>

class UIApplication;
class UIWindow;

// What launching hands the delegate: the notification the application was opened with, if any
// (the platform's launch-option keys, as opaque objects).
struct UILaunchOptions
{
    void* localNotification = nullptr;  // UIApplicationLaunchOptionsLocalNotificationKey
    void* remoteNotification = nullptr; // UIApplicationLaunchOptionsRemoteNotificationKey
};

// The application delegate: the application's events, each a virtual doing nothing by default.
class UIApplicationDelegate
{
public:
    virtual ~UIApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(UIApplication& application, const UILaunchOptions& options) = 0;
    virtual void applicationDidBecomeActive(UIApplication&) {}
    virtual void applicationWillResignActive(UIApplication&) {}
    virtual void applicationDidEnterBackground(UIApplication&) {}
    virtual void applicationWillEnterForeground(UIApplication&) {}
    virtual void applicationDidReceiveMemoryWarning(UIApplication&) {}
    virtual void applicationWillTerminate(UIApplication&) {}
    virtual unsigned supportedInterfaceOrientationsForWindow(UIApplication&, UIWindow*) { return 30; }
};

// Delegate classes by name, as the platform's runtime finds a class from the name given to
// UIApplicationMain. A class registers a factory once (a static initialiser of its source).
using UIApplicationDelegateFactory = UIApplicationDelegate* (*)();
bool RegisterApplicationDelegateClass(const char* name, UIApplicationDelegateFactory factory);

// The application loop: makes the delegate of the named class, launches it (didFinishLaunching,
// then the first didBecomeActive), and runs the main run loop in the default mode until the
// application ends. It ends by termination (terminate(), or SIGINT / SIGTERM when the host let
// the application catch them), which tells the delegate applicationWillTerminate, or by
// exitApplicationLoop(status), which does not. Returns the exit status; 1 with a system-log line
// when no delegate class has the name. The principal class name is not used.
int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);

enum UIStatusBarStyle
{
    UIStatusBarStyleDefault = 0,
    UIStatusBarStyleLightContent = 1
};

class UIApplication
{
public:
    static UIApplication& sharedApplication();

    void* delegate() const { return m_Delegate; }
    void setDelegate(void* delegate) { m_Delegate = delegate; }
    UIWindow* keyWindow() const { return m_KeyWindow; }
    void setKeyWindow(UIWindow* window) { m_KeyWindow = window; }
    bool isStatusBarHidden() const { return m_StatusBarHidden; }
    void setStatusBarHidden(bool hidden) { m_StatusBarHidden = hidden; }
    // The status bar's height in points: 20 while shown, 0 while hidden.
    float statusBarHeight() const { return m_StatusBarHidden ? 0.0f : 20.0f; }
    UIStatusBarStyle statusBarStyle() const { return m_StatusBarStyle; }
    void setStatusBarStyle(UIStatusBarStyle style) { m_StatusBarStyle = style; }
    // The status bar's orientation (an interface orientation, 1-4).
    int statusBarOrientation() const { return m_StatusBarOrientation; }
    void setStatusBarOrientation(int orientation) { m_StatusBarOrientation = orientation; }
    bool isIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }

    // Records and logs the URL. False (logged, not recorded) for a text that is not a URL: no scheme,
    // or control characters or spaces in it.
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return m_OpenedURLs; }
    void clearOpenedURLsForTesting() { m_OpenedURLs.clear(); }

    // Ends the application loop at the next turn with the terminate path (the delegate's
    // applicationWillTerminate).
    void terminate() { m_TerminateRequested = true; }
    // Ends the application loop at the next turn with this status, without the terminate path
    // (the engine has cleaned up already).
    void exitApplicationLoop(int status);
    bool isEndRequested() const { return m_TerminateRequested || m_ExitRequested || s_TerminationSignal != 0; }
    // SIGINT and SIGTERM request termination instead of ending the process.
    static void catchTerminationSignals();
    // Forgets end requests (tests that run the loop more than once).
    void resetEndRequestsForTesting();

private:
    friend int UIApplicationMain(int, char**, const char*, const char*);
    UIApplication() = default;
    static void OnTerminationSignal(int);
    static volatile std::sig_atomic_t s_TerminationSignal;

    bool m_TerminateRequested = false;
    bool m_ExitRequested = false;
    int m_ExitStatus = 0;

    void* m_Delegate = nullptr;
    UIWindow* m_KeyWindow = nullptr;
    bool m_StatusBarHidden = true;
    UIStatusBarStyle m_StatusBarStyle = UIStatusBarStyleDefault;
    int m_StatusBarOrientation = 1;
    bool m_IdleTimerDisabled = false;
    std::vector<std::string> m_OpenedURLs;
};
