#pragma once
// A web page over the game: a web view with a "Close" button under it, laid on the key window at a
// fixed layout. Only http and https pages load; any other address, and a page that fails, show a
// short red error page naming the error (escaped as HTML). Closing hides the status bar and lets
// the game run again. Nothing in the engine makes one. Main thread only.

#include "External/iOS/UIWebView.h"

#include <memory>
#include <string>

class WebViewController : public UIWebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;
    WebViewController(const WebViewController&) = delete;
    WebViewController& operator=(const WebViewController&) = delete;

    void load(const std::string& url);
    // The button's action.
    void action();
    void webViewDidFailLoadWithError(UIWebView* webView, const NSError& error) override;

    UIWebView* webView() const { return m_WebView.get(); }
    UIButton* closeButton() const { return m_CloseButton.get(); }

    // The error page for a description (escaped here).
    static std::string ErrorPage(const std::string& description);

private:
    std::unique_ptr<UIWebView> m_WebView;
    std::unique_ptr<UIButton> m_CloseButton;
};
