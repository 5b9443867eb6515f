#pragma once
// A web view and a button. The web view records the requests and HTML it was given (it fetches
// nothing); its delegate hears of a failed load, which tests trigger. The button calls its target
// on touch-up-inside. Main thread only.

#include "External/iOS/AVFoundation.h"
#include "External/iOS/UIView.h"

#include <functional>
#include <string>

class UIWebView;

class UIWebViewDelegate
{
public:
    virtual ~UIWebViewDelegate() = default;
    virtual void webViewDidStartLoad(UIWebView*) {}
    virtual void webViewDidFinishLoad(UIWebView*) {}
    virtual void webViewDidFailLoadWithError(UIWebView* webView, const NSError& error) = 0;
};

class UIWebView : public UIView
{
public:
    explicit UIWebView(const CGRect& frame) : UIView(frame) {}
    void setScalesPageToFit(bool scales) { m_ScalesPageToFit = scales; }
    bool scalesPageToFit() const { return m_ScalesPageToFit; }
    void setDelegate(UIWebViewDelegate* delegate) { m_Delegate = delegate; }
    UIWebViewDelegate* delegate() const { return m_Delegate; }

    // The request's URL; starts a load (the delegate hears of the start).
    void loadRequest(const std::string& url);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    const std::string& requestedURL() const { return m_RequestedURL; }
    const std::string& loadedHTML() const { return m_HTML; }
    int requestCount() const { return m_RequestCount; }

    void finishLoadForTesting();
    void failLoadForTesting(const NSError& error);

private:
    bool m_ScalesPageToFit = false;
    UIWebViewDelegate* m_Delegate = nullptr;
    std::string m_RequestedURL;
    std::string m_HTML;
    int m_RequestCount = 0;
};

enum : int { UIButtonTypeRoundedRect = 1, UIControlStateNormal = 0, UIControlEventTouchUpInside = 64 };

class UIButton : public UIView
{
public:
    explicit UIButton(int type) : UIView(CGRect{}), m_Type(type) {}
    static UIButton* buttonWithType(int type) { return new UIButton(type); }
    int buttonType() const { return m_Type; }
    void setTitle(const std::string& title, int state) { if (state == UIControlStateNormal) m_Title = title; }
    const std::string& title() const { return m_Title; }
    void addTarget(std::function<void(UIButton*)> action, int events)
    {
        if (events & UIControlEventTouchUpInside)
            m_Action = std::move(action);
    }
    // A tap: touch-up inside the button.
    void sendTouchUpInside()
    {
        if (m_Action)
            m_Action(this);
    }

private:
    int m_Type;
    std::string m_Title;
    std::function<void(UIButton*)> m_Action;
};
