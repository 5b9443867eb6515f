#pragma once
// The process's notification centre: observers register a handler for a notification name (and
// optionally one sender); posting calls the matching handlers at once, on the posting thread, in
// registration order. Handlers may add or remove observers while being called (a handler removed
// during a post is not called after its removal).

#include "External/iOS/CGGeometry.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct NSNotification
{
    std::string name;
    void* object = nullptr; // the sender
    // The notification's user info: the rectangles it carries by key (empty: no user info).
    std::map<std::string, CGRect> userInfo;
};

class NSNotificationCenter
{
public:
    using Handler = std::function<void(const NSNotification&)>;

    static NSNotificationCenter& defaultCenter();

    // `sender` null: every sender.
    void addObserver(void* observer, const std::string& name, Handler handler, void* sender = nullptr);
    void removeObserver(void* observer);
    void removeObserver(void* observer, const std::string& name);
    void postNotificationName(const std::string& name, void* object);
    void postNotificationName(const std::string& name, void* object, std::map<std::string, CGRect> userInfo);

    // Number of registrations (tests).
    size_t observerCount();

private:
    struct Registration
    {
        unsigned long long serial;
        void* observer;
        std::string name;
        void* sender;
        Handler handler;
    };

    std::recursive_mutex m_Mutex;
    std::vector<Registration> m_Registrations;
    unsigned long long m_NextSerial = 1;
};

// Names posted by this layer.
extern const char* const UIScreenDidConnectNotification;
extern const char* const UIScreenDidDisconnectNotification;
