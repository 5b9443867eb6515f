using System;
using System.Reflection;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Local and remote notifications through the platform's notification services.
    [TestFixture]
    public class NotificationTests
    {
        [Test]
        public void PresentedAtOnceWithItsBadge()
        {
            int before = EngineProbe.PresentedLocalNotificationCount();
            LocalNotification notification = new LocalNotification();
            notification.applicationIconBadgeNumber = 3;
            NotificationServices.PresentLocalNotificationNow(notification);
            Assert.AreEqual(before + 1, EngineProbe.PresentedLocalNotificationCount());
            Assert.AreEqual(3, EngineProbe.LastPresentedBadgeNumber());
            NullReferenceException error = Assert.Throws<NullReferenceException>(() =>
                NotificationServices.PresentLocalNotificationNow(null));
            Assert.AreEqual("(null)", error.Message);
        }

        [Test]
        public void DestroyTwiceFreesOnce()
        {
            LocalNotification notification = new LocalNotification();
            MethodInfo destroy = typeof(LocalNotification).GetMethod("Destroy", BindingFlags.NonPublic | BindingFlags.Instance);
            int pending = EngineProbe.PendingMainThreadReleases();
            destroy.Invoke(notification, null);
            destroy.Invoke(notification, null);
            Assert.AreEqual(pending, EngineProbe.PendingMainThreadReleases());
            // Without its record the notification is a dead holder.
            Assert.Throws<NullReferenceException>(() => notification.applicationIconBadgeNumber = 1);
        }

        [Test]
        public void CancelAndClear()
        {
            EngineProbe.ScheduleLocalNotification();
            Assert.Greater(EngineProbe.ScheduledLocalNotificationCount(), 0);
            NotificationServices.CancelAllLocalNotifications();
            Assert.AreEqual(0, EngineProbe.ScheduledLocalNotificationCount());

            NotificationServices.ClearLocalNotifications();
            NotificationServices.ClearLocalNotifications();
            Assert.AreEqual(0, EngineProbe.ReceivedLocalNotificationCount());
            EngineProbe.ReceiveLocalNotification();
            EngineProbe.ReceiveLocalNotification();
            Assert.AreEqual(2, EngineProbe.ReceivedLocalNotificationCount());
            NotificationServices.ClearLocalNotifications();
            Assert.AreEqual(0, EngineProbe.ReceivedLocalNotificationCount());
            NotificationServices.ClearRemoteNotifications();
        }

        [Test]
        public void DeviceTokenIsNullUntilTheRegistrationIsAnswered()
        {
            NotificationServices.RegisterForRemoteNotificationTypes(RemoteNotificationType.Badge | RemoteNotificationType.Alert);
            Assert.IsNull(NotificationServices.deviceToken);
            EngineProbe.AnswerRegistrationWithToken(new byte[] { 0xde, 0xad, 0x00, 0x01 });
            byte[] token = NotificationServices.deviceToken;
            Assert.AreEqual(new byte[] { 0xde, 0xad, 0x00, 0x01 }, token);
            token[0] = 0;
            Assert.AreEqual(0xde, NotificationServices.deviceToken[0], "each read is a copy");
            // A new registration forgets the earlier token.
            NotificationServices.RegisterForRemoteNotificationTypes(RemoteNotificationType.Sound);
            Assert.IsNull(NotificationServices.deviceToken);
        }
    }
}
