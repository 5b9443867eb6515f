#pragma once
// Local and remote notifications the application receives, as the shell hands them to the engine.

void HandleLocalNotificationForShell(void* notification);
void HandleRemoteNotificationForShell(void* notification);
void SetRemoteNotificationDeviceToken(void* token);
void SetRemoteNotificationError(void* error);

// The engine side of the notification services. Scripts make local notifications (a binding
// owning one platform notification), present them at once and cancel the scheduled ones; they
// register for remote notifications and read the device token the registration returns. What
// the application receives is kept in two queues, in arrival order, that scripts can only empty.
//
// The shell's entry points above pass platform objects as opaque pointers: a UILocalNotification,
// a payload NSDictionary, the token's NSData, an NSError (External/iOS). Main thread only; nothing
// is locked.

#include <cstdint>
#include <memory>
#include <string>

#include "External/iOS/UILocalNotification.h"

class LocalNotificationBinding
{
public:
    // Owns a new platform notification, or nothing when the platform has no such class.
    LocalNotificationBinding();
    ~LocalNotificationBinding();
    LocalNotificationBinding(const LocalNotificationBinding&) = delete;
    LocalNotificationBinding& operator=(const LocalNotificationBinding&) = delete;

    UILocalNotification* GetNotification() const { return m_Notification; }
    // Nothing without a platform notification.
    void SetApplicationIconBadgeNumber(std::int32_t number);

private:
    UILocalNotification* m_Notification = nullptr;
};

struct RemoteNotificationRecord
{
    std::string alertBody;
    bool hasAction = true;
    std::int32_t badgeNumber = 0;
    std::string soundName;
    // Every top-level payload entry other than "aps"; null when there is none.
    std::unique_ptr<NSDictionary> userInfo;
};

// The record of a payload: "aps" gives the alert (a text, or a dictionary with "body" and
// "show-view"), "badge" and "sound"; every other entry goes to userInfo.
RemoteNotificationRecord RemoteNotificationRecordFromPayload(const NSDictionary& payload);

void PresentLocalNotificationNow(const LocalNotificationBinding& binding);
void CancelAllLocalNotifications();
// Forgets the registration error and the device token, then asks the platform (the type mask as
// the platform defines it).
void RegisterForRemoteNotificationTypes(std::int32_t types);
// The token's bytes, null when there is none; its length, 0 when there is none.
const std::uint8_t* GetRemoteNotificationDeviceToken();
std::int32_t GetRemoteNotificationDeviceTokenLength();
// Empty until a registration fails.
const std::string& GetRemoteNotificationError();

int GetLocalNotificationCount();
const UILocalNotification* GetLocalNotification(int index);
int GetRemoteNotificationCount();
const RemoteNotificationRecord* GetRemoteNotification(int index);
void ClearLocalNotifications();
void ClearRemoteNotifications();
