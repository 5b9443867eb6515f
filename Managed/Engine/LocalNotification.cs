using System;
using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // Remote-notification kinds as the platform numbers them.
    [Flags]
    public enum RemoteNotificationType
    {
        None = 0,
        Badge = 1,
        Sound = 2,
        Alert = 4
    }

    // One local notification of the platform, owned from construction until Destroy (which the
    // finaliser runs too; the release itself happens on the main thread).
    public sealed class LocalNotification
    {
        private IntPtr notificationWrapper;

        // The platform's date reference, 1 January 2001 00:00:00 UTC, in ticks.
        private static long m_NSReferenceDateTicks = new DateTime(2001, 1, 1, 0, 0, 0, DateTimeKind.Utc).Ticks;

        public LocalNotification()
        {
            InitWrapper();
        }

        ~LocalNotification()
        {
            Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InitWrapper();

        // Nothing when the record holds no platform notification.
        public extern int applicationIconBadgeNumber
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();
    }

    // Presenting and cancelling local notifications, emptying the queues of received ones, and
    // registering for remote notifications.
    public sealed class NotificationServices
    {
        // A null notification raises a null-reference error "(null)".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PresentLocalNotificationNow(LocalNotification notification);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelAllLocalNotifications();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearLocalNotifications();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearRemoteNotifications();

        // Forgets the token and the error of an earlier registration, then asks the platform.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RegisterForRemoteNotificationTypes(RemoteNotificationType notificationTypes);

        // Null until the platform answered a registration with a token; a copy each read.
        public static extern byte[] deviceToken
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
