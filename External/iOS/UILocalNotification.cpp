/*
 * Records what the program asks of the notification system in lists that grow until cleared, and
 * keeps one flag for whether the local-notification class exists.
 */
#include "External/iOS/UILocalNotification.h"

namespace
{
    bool gClassExists = true;
}

bool UILocalNotification::classExists()
{
    return gClassExists;
}

void UILocalNotification::setClassExistsForTesting(bool exists)
{
    gClassExists = exists;
}

UIApplicationNotifications& UIApplicationNotifications::sharedApplication()
{
    static UIApplicationNotifications application;
    return application;
}

void UIApplicationNotifications::presentLocalNotificationNow(const UILocalNotification& notification)
{
    m_Presented.push_back(notification);
}

void UIApplicationNotifications::scheduleLocalNotification(const UILocalNotification& notification)
{
    m_Scheduled.push_back(notification);
}

// The class-exists flag lies outside this object and keeps its value across the reset.
void UIApplicationNotifications::resetForTesting()
{
    m_Presented.clear();
    m_Scheduled.clear();
    m_RegistrationRequests.clear();
}
