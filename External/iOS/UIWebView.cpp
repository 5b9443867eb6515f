/*
 * Records what a web view is asked to show and passes load events on to a delegate that may be
 * null.
 */
#include "External/iOS/UIWebView.h"

void UIWebView::loadRequest(const std::string& url)
{
    m_RequestedURL = url;
    // Done before the delegate hears, so its callback sees the new state.
    m_HTML.clear();
    ++m_RequestCount;
    if (m_Delegate)
        m_Delegate->webViewDidStartLoad(this);
}

void UIWebView::loadHTMLString(const std::string& html, const std::string&)
{
    m_HTML = html;
}

void UIWebView::finishLoadForTesting()
{
    if (m_Delegate)
        m_Delegate->webViewDidFinishLoad(this);
}

void UIWebView::failLoadForTesting(const NSError& error)
{
    if (m_Delegate)
        m_Delegate->webViewDidFailLoadWithError(this, error);
}
