#pragma once
// The application object: its delegate, key window, status bar, idle timer and the URLs it was
// asked to open. Opening a URL here records it and logs it; no text is ever handed to a shell or
// another program. Main thread only.

#include <string>
#include <vector>

class UIWindow;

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
    UIStatusBarStyle statusBarStyle() const { return m_StatusBarStyle; }
    void setStatusBarStyle(UIStatusBarStyle style) { m_StatusBarStyle = style; }
    bool isIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }

    // Records and logs the URL. False (logged, not recorded) for a text that is not a URL: no scheme,
    // or control characters or spaces in it.
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return m_OpenedURLs; }
    void clearOpenedURLsForTesting() { m_OpenedURLs.clear(); }

private:
    UIApplication() = default;

    void* m_Delegate = nullptr;
    UIWindow* m_KeyWindow = nullptr;
    bool m_StatusBarHidden = true;
    UIStatusBarStyle m_StatusBarStyle = UIStatusBarStyleDefault;
    bool m_IdleTimerDisabled = false;
    std::vector<std::string> m_OpenedURLs;
};
