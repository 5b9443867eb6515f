/*
 * Shows a web page over the game with a close button beneath it. load() puts both views on top of
 * the key window and loads the address, or an error page if it is not a web address. A failed load
 * comes back through the delegate method and is shown as an error page in the same view. The
 * button's action() takes the views down and lets the player resume, while the controller keeps
 * them for the next load().
 */
#include "PlatformDependent/iOS/Media/WebViewController.h"

#include "Classes/EngineInterface.h"
#include "External/iOS/UIApplication.h"

#include <cctype>

namespace
{
// Each character is replaced in a single pass, so the ampersands of the replacements are not
// escaped again: "a<b & c" becomes "a&lt;b &amp; c".
std::string EscapeHTML(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text)
        switch (c)
        {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    return escaped;
}

bool IsWebURL(const std::string& url)
{
    const std::size_t colon = url.find("://");
    if (colon == std::string::npos)
        return false;
    std::string scheme = url.substr(0, colon);
    // The scheme is compared without regard to case. The cast to unsigned char matters because
    // tolower is undefined for negative values.
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (scheme == "http" || scheme == "https") && url.size() > colon + 3;
}
} // namespace

WebViewController::WebViewController()
{
    m_WebView = std::make_unique<UIWebView>(CGRect{ { 0, 16 }, { 320, 432 } });
    m_WebView->setBackgroundColor(UIColor::whiteColor());
    m_WebView->setScalesPageToFit(true);
    m_WebView->setDelegate(this);

    m_CloseButton.reset(UIButton::buttonWithType(UIButtonTypeRoundedRect));
    // The button starts where the web view ends: 16 + 432 = 448.
    m_CloseButton->setFrame({ { 0, 448 }, { 320, 32 } });
    m_CloseButton->setTitle("Close", UIControlStateNormal);
    m_CloseButton->setBackgroundColor(UIColor::clearColor());
    m_CloseButton->addTarget([this](UIButton*) { action(); }, UIControlEventTouchUpInside);
}

WebViewController::~WebViewController()
{
    // The delegate is cleared first, so the web view cannot report to a controller that is being
    // destroyed.
    m_WebView->setDelegate(nullptr);
    m_WebView->removeFromSuperview();
    m_CloseButton->removeFromSuperview();
}

std::string WebViewController::ErrorPage(const std::string& description)
{
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" + EscapeHTML(description) +
        "</font></center></html>";
}

void WebViewController::load(const std::string& url)
{
    UIApplication& application = UIApplication::sharedApplication();
    if (UIWindow* window = application.keyWindow())
    {
        // Again on top when shown already.
        m_WebView->removeFromSuperview();
        m_CloseButton->removeFromSuperview();
        window->addSubview(m_WebView.get());
        window->addSubview(m_CloseButton.get());
    }
    application.setStatusBarHidden(false);
    if (!IsWebURL(url))
    {
        // The address goes into the page as text, so ErrorPage() must escape it or its characters
        // could act as markup.
        m_WebView->loadHTMLString(ErrorPage("Only http and https pages can be shown: " + url), "");
        return;
    }
    m_WebView->loadRequest(url);
}

void WebViewController::action()
{
    m_WebView->removeFromSuperview();
    m_CloseButton->removeFromSuperview();
    UIApplication::sharedApplication().setStatusBarHidden(true);
    // The player's rule: no resume while the application is inactive, and preferences are saved.
    PlayerPauseForShell(false);
}

void WebViewController::webViewDidFailLoadWithError(UIWebView* webView, const NSError& error)
{
    if (webView)
        webView->loadHTMLString(ErrorPage(error.localizedDescription), "");
}
