#include "External/iOS/UIApplication.h"

#include "External/iOS/NSLog.h"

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
