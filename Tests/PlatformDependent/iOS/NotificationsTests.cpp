// Local and remote notifications: the records made of remote payloads, the two queues, the device
// token around a registration, and the local-notification binding with and without the platform's
// class.

#include <gtest/gtest.h>

#include "External/iOS/NSURLConnection.h"
#include "PlatformDependent/iOS/Notifications.h"

namespace
{
    class NotificationsTest : public ::testing::Test
    {
    protected:
        void SetUp() override { Reset(); }
        void TearDown() override { Reset(); }
        static void Reset()
        {
            ClearLocalNotifications();
            ClearRemoteNotifications();
            UILocalNotification::setClassExistsForTesting(true);
            UIApplicationNotifications::sharedApplication().resetForTesting();
        }
    };
}

TEST(RemoteNotificationPayload, ApsFillsTheRecordAndEverythingElseGoesToUserInfo)
{
    {
        const RemoteNotificationRecord record = RemoteNotificationRecordFromPayload(
            NSDictionary::parse(R"({"aps": {"alert": "Your bags are ready"}})"));
        EXPECT_EQ("Your bags are ready", record.alertBody);
        EXPECT_TRUE(record.hasAction);
        EXPECT_EQ(0, record.badgeNumber);
        EXPECT_EQ("", record.soundName);
        EXPECT_EQ(nullptr, record.userInfo);
    }
    {
        const RemoteNotificationRecord record = RemoteNotificationRecordFromPayload(NSDictionary::parse(
            R"({"aps": {"alert": {"body": "Level 4 unlocked", "show-view": false}, "badge": 3, "sound": "ding.caf"}, "level": 4})"));
        EXPECT_EQ("Level 4 unlocked", record.alertBody);
        EXPECT_FALSE(record.hasAction);
        EXPECT_EQ(3, record.badgeNumber);
        EXPECT_EQ("ding.caf", record.soundName);
        ASSERT_NE(nullptr, record.userInfo);
        EXPECT_EQ(NSDictionary::parse(R"({"level": 4})"), *record.userInfo);
    }
    {
        const RemoteNotificationRecord record = RemoteNotificationRecordFromPayload(
            NSDictionary::parse(R"({"campaign": "spring", "ids": [1, 2], "nested": {"a": true}})"));
        EXPECT_EQ("", record.alertBody);
        EXPECT_TRUE(record.hasAction);
        EXPECT_EQ(0, record.badgeNumber);
        EXPECT_EQ("", record.soundName);
        ASSERT_NE(nullptr, record.userInfo);
        EXPECT_EQ(NSDictionary::parse(R"({"campaign": "spring", "ids": [1, 2], "nested": {"a": true}})"), *record.userInfo);
    }
    {
        // Entries of the wrong kind are left at their defaults.
        const RemoteNotificationRecord record = RemoteNotificationRecordFromPayload(
            NSDictionary::parse(R"({"aps": {"alert": 5, "badge": "many", "sound": 1}})"));
        EXPECT_EQ("", record.alertBody);
        EXPECT_EQ(0, record.badgeNumber);
        EXPECT_EQ("", record.soundName);
    }
}

TEST_F(NotificationsTest, ReceivedNotificationsQueueInOrderUntilCleared)
{
    UILocalNotification first;
    first.alertBody = "first";
    UILocalNotification second;
    second.alertBody = "second";
    HandleLocalNotificationForShell(&first);
    HandleLocalNotificationForShell(&second);
    first.alertBody = "changed afterwards";
    ASSERT_EQ(2, GetLocalNotificationCount());
    EXPECT_EQ("first", GetLocalNotification(0)->alertBody);
    EXPECT_EQ("second", GetLocalNotification(1)->alertBody);

    NSDictionary payload = NSDictionary::parse(R"({"aps": {"alert": "one"}})");
    HandleRemoteNotificationForShell(&payload);
    payload = NSDictionary::parse(R"({"aps": {"alert": "two"}})");
    HandleRemoteNotificationForShell(&payload);
    ASSERT_EQ(2, GetRemoteNotificationCount());
    EXPECT_EQ("one", GetRemoteNotification(0)->alertBody);
    EXPECT_EQ("two", GetRemoteNotification(1)->alertBody);
    EXPECT_EQ(nullptr, GetRemoteNotification(2));

    ClearLocalNotifications();
    EXPECT_EQ(0, GetLocalNotificationCount());
    EXPECT_EQ(2, GetRemoteNotificationCount());
    ClearRemoteNotifications();
    EXPECT_EQ(0, GetRemoteNotificationCount());
}

TEST_F(NotificationsTest, TheTokenIsGoneBetweenARegistrationRequestAndItsAnswer)
{
    NSData token = { 0xde, 0xad, 0xbe, 0xef };
    SetRemoteNotificationDeviceToken(&token);
    ASSERT_NE(nullptr, GetRemoteNotificationDeviceToken());
    EXPECT_EQ(4, GetRemoteNotificationDeviceTokenLength());

    RegisterForRemoteNotificationTypes(UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeAlert);
    EXPECT_EQ(nullptr, GetRemoteNotificationDeviceToken());
    EXPECT_EQ(0, GetRemoteNotificationDeviceTokenLength());
    ASSERT_EQ(1u, UIApplicationNotifications::sharedApplication().registrationRequests().size());
    EXPECT_EQ(5, UIApplicationNotifications::sharedApplication().registrationRequests()[0]);

    NSData answer = { 1, 2, 3 };
    SetRemoteNotificationDeviceToken(&answer);
    answer[0] = 9;  // the engine keeps a copy
    ASSERT_EQ(3, GetRemoteNotificationDeviceTokenLength());
    EXPECT_EQ(1, GetRemoteNotificationDeviceToken()[0]);
}

TEST_F(NotificationsTest, ARegistrationFailureKeepsItsDescriptionOrSaysUnknownError)
{
    NSError described;
    described.localizedDescription = "no valid entitlement";
    SetRemoteNotificationError(&described);
    EXPECT_EQ("no valid entitlement", GetRemoteNotificationError());
    RegisterForRemoteNotificationTypes(UIRemoteNotificationTypeSound);
    EXPECT_EQ("", GetRemoteNotificationError());
    NSError bare;
    SetRemoteNotificationError(&bare);
    EXPECT_EQ("unknown error", GetRemoteNotificationError());
}

TEST_F(NotificationsTest, ALocalNotificationIsPresentedWithItsBadgeAndCancellingClearsTheScheduledOnes)
{
    UIApplicationNotifications& application = UIApplicationNotifications::sharedApplication();
    {
        LocalNotificationBinding binding;
        ASSERT_NE(nullptr, binding.GetNotification());
        binding.SetApplicationIconBadgeNumber(7);
        PresentLocalNotificationNow(binding);
    }
    ASSERT_EQ(1u, application.presentedLocalNotifications().size());
    EXPECT_EQ(7, application.presentedLocalNotifications()[0].applicationIconBadgeNumber);

    application.scheduleLocalNotification(UILocalNotification());
    CancelAllLocalNotifications();
    EXPECT_TRUE(application.scheduledLocalNotifications().empty());

    // Without the platform's class every operation does nothing.
    UILocalNotification::setClassExistsForTesting(false);
    application.scheduleLocalNotification(UILocalNotification());
    LocalNotificationBinding missing;
    EXPECT_EQ(nullptr, missing.GetNotification());
    missing.SetApplicationIconBadgeNumber(3);
    PresentLocalNotificationNow(missing);
    CancelAllLocalNotifications();
    EXPECT_EQ(1u, application.presentedLocalNotifications().size());
    EXPECT_EQ(1u, application.scheduledLocalNotifications().size());
}
