#include "PlatformDependent/iOS/Notifications.h"

#include <vector>

#include "External/iOS/NSURLConnection.h"

namespace
{
    struct NotificationState
    {
        std::vector<std::unique_ptr<UILocalNotification>> local;
        std::vector<std::unique_ptr<RemoteNotificationRecord>> remote;
        std::unique_ptr<NSData> deviceToken;
        std::string registrationError;
    };

    NotificationState& State()
    {
        static NotificationState state;
        return state;
    }
}

LocalNotificationBinding::LocalNotificationBinding()
{
    if (UILocalNotification::classExists())
        m_Notification = new UILocalNotification();
}

LocalNotificationBinding::~LocalNotificationBinding()
{
    delete m_Notification;
    m_Notification = nullptr;
}

void LocalNotificationBinding::SetApplicationIconBadgeNumber(std::int32_t number)
{
    if (m_Notification != nullptr)
        m_Notification->setApplicationIconBadgeNumber(number);
}

RemoteNotificationRecord RemoteNotificationRecordFromPayload(const NSDictionary& payload)
{
    RemoteNotificationRecord record;
    if (!payload.is_object())
        return record;
    for (const auto& [key, value] : payload.items())
    {
        if (key != "aps")
        {
            if (!record.userInfo)
                record.userInfo = std::make_unique<NSDictionary>(NSDictionary::object());
            (*record.userInfo)[key] = value;
            continue;
        }
        if (!value.is_object())
            continue;
        if (const auto alert = value.find("alert"); alert != value.end())
        {
            if (alert->is_object())
            {
                if (const auto body = alert->find("body"); body != alert->end() && body->is_string())
                    record.alertBody = body->get<std::string>();
                if (const auto show = alert->find("show-view"); show != alert->end())
                    record.hasAction = show->is_boolean() ? show->get<bool>() : (show->is_number() && show->get<double>() != 0);
            }
            else if (alert->is_string())
                record.alertBody = alert->get<std::string>();
        }
        if (const auto badge = value.find("badge"); badge != value.end() && badge->is_number())
            record.badgeNumber = (std::int32_t)badge->get<double>();
        if (const auto sound = value.find("sound"); sound != value.end() && sound->is_string())
            record.soundName = sound->get<std::string>();
    }
    return record;
}

void PresentLocalNotificationNow(const LocalNotificationBinding& binding)
{
    if (binding.GetNotification() != nullptr)
        UIApplicationNotifications::sharedApplication().presentLocalNotificationNow(*binding.GetNotification());
}

void CancelAllLocalNotifications()
{
    UIApplicationNotifications& application = UIApplicationNotifications::sharedApplication();
    if (application.respondsToScheduledLocalNotifications())
        application.cancelAllLocalNotifications();
}

void RegisterForRemoteNotificationTypes(std::int32_t types)
{
    State().registrationError.clear();
    State().deviceToken.reset();
    UIApplicationNotifications::sharedApplication().registerForRemoteNotificationTypes(types);
}

const std::uint8_t* GetRemoteNotificationDeviceToken()
{
    const NSData* token = State().deviceToken.get();
    return token != nullptr && !token->empty() ? token->data() : nullptr;
}

std::int32_t GetRemoteNotificationDeviceTokenLength()
{
    const NSData* token = State().deviceToken.get();
    return token != nullptr ? (std::int32_t)token->size() : 0;
}

const std::string& GetRemoteNotificationError()
{
    return State().registrationError;
}

int GetLocalNotificationCount() { return (int)State().local.size(); }
int GetRemoteNotificationCount() { return (int)State().remote.size(); }

const UILocalNotification* GetLocalNotification(int index)
{
    return index >= 0 && index < GetLocalNotificationCount() ? State().local[index].get() : nullptr;
}

const RemoteNotificationRecord* GetRemoteNotification(int index)
{
    return index >= 0 && index < GetRemoteNotificationCount() ? State().remote[index].get() : nullptr;
}

void ClearLocalNotifications()
{
    State().local.clear();
}

void ClearRemoteNotifications()
{
    State().remote.clear();
}

void HandleLocalNotificationForShell(void* notification)
{
    if (notification != nullptr)
        State().local.push_back(std::make_unique<UILocalNotification>(*static_cast<const UILocalNotification*>(notification)));
}

void HandleRemoteNotificationForShell(void* notification)
{
    if (notification != nullptr)
        State().remote.push_back(std::make_unique<RemoteNotificationRecord>(
            RemoteNotificationRecordFromPayload(*static_cast<const NSDictionary*>(notification))));
}

void SetRemoteNotificationDeviceToken(void* token)
{
    State().deviceToken.reset();
    if (token != nullptr)
        State().deviceToken = std::make_unique<NSData>(*static_cast<const NSData*>(token));
}

void SetRemoteNotificationError(void* error)
{
    const NSError* failure = static_cast<const NSError*>(error);
    State().registrationError = failure != nullptr && !failure->localizedDescription.empty()
        ? failure->localizedDescription
        : "unknown error";
}
