/*
 * Keeps a list of registrations and calls the handlers that match a posted name and sender. A post
 * first notes the serials of the matches, then looks each one up again just before calling it, so
 * the list may change between calls. The lock covers the list only and is not held by the post
 * while a handler runs.
 */
#include "External/iOS/NSNotificationCenter.h"

#include <algorithm>

const char* const UIScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const UIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

NSNotificationCenter& NSNotificationCenter::defaultCenter()
{
    // The centre lives as long as the process and is never destroyed, as the platform's does: its
    // observers that end with the process (the displays, the keyboard, the movie players) leave
    // it in their destructors, whatever order the end of the process destroys them in.
    static NSNotificationCenter* const center = new NSNotificationCenter;
    return *center;
}

void NSNotificationCenter::addObserver(void* observer, const std::string& name, Handler handler, void* sender)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Appending keeps registration order. Nothing looks for duplicates: an observer added twice
    // for one name has two registrations and is called twice.
    m_Registrations.push_back({ m_NextSerial++, observer, name, sender, std::move(handler) });
}

void NSNotificationCenter::removeObserver(void* observer)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Registrations.erase(std::remove_if(m_Registrations.begin(), m_Registrations.end(),
        [&](const Registration& r) { return r.observer == observer; }), m_Registrations.end());
}

void NSNotificationCenter::removeObserver(void* observer, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_Registrations.erase(std::remove_if(m_Registrations.begin(), m_Registrations.end(),
        [&](const Registration& r) { return r.observer == observer && r.name == name; }), m_Registrations.end());
}

void NSNotificationCenter::postNotificationName(const std::string& name, void* object)
{
    postNotificationName(name, object, {});
}

void NSNotificationCenter::postNotificationName(const std::string& name, void* object, std::map<std::string, CGRect> userInfo)
{
    const NSNotification notification{ name, object, std::move(userInfo) };
    // Serials stay meaningful when handlers add or remove registrations, where iterators into the
    // vector would not. A handler added during the post is not in this list and first hears the
    // next one.
    std::vector<unsigned long long> serials;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        for (const Registration& r : m_Registrations)
            if (r.name == name && (r.sender == nullptr || r.sender == object))
                serials.push_back(r.serial);
    }
    for (unsigned long long serial : serials)
    {
        Handler handler;
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            auto found = std::find_if(m_Registrations.begin(), m_Registrations.end(),
                [&](const Registration& r) { return r.serial == serial; });
            if (found == m_Registrations.end())
                continue; // removed by an earlier handler
            // A copy, since the handler may remove its own registration and so destroy the stored
            // function while it runs.
            handler = found->handler;
        }
        handler(notification);
    }
}

size_t NSNotificationCenter::observerCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Registrations.size();
}
