#pragma once
// Local and remote notifications of the application: the local-notification object, what the
// shared application does with it (present now, the scheduled list, cancelling), and the remote
// registration request. Nothing leaves the process: presented notifications and registration
// requests are recorded for tests, and the system's answers (a device token, an error, a
// received notification) are handed in by the host or a test. Main thread only.
//
// Payloads of remote notifications are dictionaries of JSON values (NSDictionary below); the
// device token is a byte string (NSData).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

using NSDictionary = nlohmann::json;
using NSData = std::vector<std::uint8_t>;

// The remote-notification type bits as the platform defines them.
enum UIRemoteNotificationType
{
    UIRemoteNotificationTypeNone = 0,
    UIRemoteNotificationTypeBadge = 1 << 0,
    UIRemoteNotificationTypeSound = 1 << 1,
    UIRemoteNotificationTypeAlert = 1 << 2
};

class UILocalNotification
{
public:
    // Whether the platform has the class (its run-time lookup by the name "UILocalNotification");
    // a test may take it away.
    static bool classExists();
    static void setClassExistsForTesting(bool exists);

    double fireDate = 0.0;  // seconds since the reference date; 0 means now
    std::string alertBody;
    std::string alertAction;
    bool hasAction = true;
    std::string soundName;
    int applicationIconBadgeNumber = 0;
    NSDictionary userInfo;

    void setApplicationIconBadgeNumber(int number) { applicationIconBadgeNumber = number; }
};

// The shared application's notification services.
class UIApplicationNotifications
{
public:
    static UIApplicationNotifications& sharedApplication();

    void presentLocalNotificationNow(const UILocalNotification& notification);
    void scheduleLocalNotification(const UILocalNotification& notification);
    // Systems with local notifications answer it; here they always do.
    bool respondsToScheduledLocalNotifications() const { return UILocalNotification::classExists(); }
    const std::vector<UILocalNotification>& scheduledLocalNotifications() const { return m_Scheduled; }
    void cancelAllLocalNotifications() { m_Scheduled.clear(); }
    void registerForRemoteNotificationTypes(int types) { m_RegistrationRequests.push_back(types); }

    // What was asked of the system (tests).
    const std::vector<UILocalNotification>& presentedLocalNotifications() const { return m_Presented; }
    const std::vector<int>& registrationRequests() const { return m_RegistrationRequests; }
    void resetForTesting();

private:
    std::vector<UILocalNotification> m_Presented;
    std::vector<UILocalNotification> m_Scheduled;
    std::vector<int> m_RegistrationRequests;
};
