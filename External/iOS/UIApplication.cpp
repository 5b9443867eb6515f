#include "External/iOS/UIApplication.h"

#include "External/iOS/NSLog.h"
#include "External/iOS/NSRunLoop.h"

#include <cctype>

namespace
{
bool IsURLText(const std::string& url)
{
    if (url.empty() || url.size() > 8192 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    size_t colon = 0;
    while (colon < url.size() && (std::isalnum(static_cast<unsigned char>(url[colon])) || url[colon] == '+' ||
                                     url[colon] == '-' || url[colon] == '.'))
        ++colon;
    if (colon == url.size() || url[colon] != ':')
        return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f)
            return false;
    return true;
}
} // namespace

UIApplication& UIApplication::sharedApplication()
{
    static UIApplication application;
    return application;
}

bool UIApplication::openURL(const std::string& url)
{
    if (!IsURLText(url))
    {
        NSLog("openURL: refused a text that is not a URL (%zu bytes)", url.size());
        return false;
    }
    m_OpenedURLs.push_back(url);
    NSLog("openURL: %s", url.c_str());
    return true;
}

// --- The application loop -------------------------------------------------------------------

volatile std::sig_atomic_t UIApplication::s_TerminationSignal = 0;

namespace
{
std::map<std::string, UIApplicationDelegateFactory>& DelegateClasses()
{
    static std::map<std::string, UIApplicationDelegateFactory> classes;
    return classes;
}

// The application keeps its delegate for the life of the process, as the platform does.
std::unique_ptr<UIApplicationDelegate>& LaunchedDelegate()
{
    static std::unique_ptr<UIApplicationDelegate> launched;
    return launched;
}

// How long one turn of the application loop may wait before it looks at the end requests.
const double kLoopTurnSeconds = 1.0 / 60.0;
} // namespace

bool RegisterApplicationDelegateClass(const char* name, UIApplicationDelegateFactory factory)
{
    if (!name || !factory)
        return false;
    return DelegateClasses().emplace(name, factory).second;
}

void UIApplication::exitApplicationLoop(int status)
{
    m_ExitRequested = true;
    m_ExitStatus = status;
}

void UIApplication::OnTerminationSignal(int signal) { s_TerminationSignal = signal; }

void UIApplication::catchTerminationSignals()
{
    std::signal(SIGINT, &UIApplication::OnTerminationSignal);
    std::signal(SIGTERM, &UIApplication::OnTerminationSignal);
}

void UIApplication::resetEndRequestsForTesting()
{
    m_TerminateRequested = false;
    m_ExitRequested = false;
    m_ExitStatus = 0;
    s_TerminationSignal = 0;
}

int UIApplicationMain(int, char**, const char*, const char* delegateClassName)
{
    auto found = DelegateClasses().find(delegateClassName ? delegateClassName : "");
    if (found == DelegateClasses().end())
    {
        NSLog("UIApplicationMain: no application delegate class named '%s'", delegateClassName ? delegateClassName : "");
        return 1;
    }
    UIApplication& application = UIApplication::sharedApplication();
    LaunchedDelegate().reset(found->second());
    UIApplicationDelegate& delegate = *LaunchedDelegate();
    application.setDelegate(&delegate);

    delegate.didFinishLaunchingWithOptions(application, UILaunchOptions());
    if (!application.isEndRequested())
        delegate.applicationDidBecomeActive(application);

    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    while (!application.isEndRequested())
        loop.runInMode(NSDefaultRunLoopMode, kLoopTurnSeconds, false);

    if (!application.m_ExitRequested)
    {
        application.m_TerminateRequested = true;
        delegate.applicationWillTerminate(application);
    }
    return application.m_ExitRequested ? application.m_ExitStatus : 0;
}
