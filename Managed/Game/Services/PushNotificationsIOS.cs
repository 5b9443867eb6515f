using System;
using System.Runtime.InteropServices;
using OrvelEngine;

// The managed side of the push-service plug-in: tells the plug-in which object receives its
// messages, clears the badge and delivered notifications when the game is left, and logs what the
// plug-in reports. The device token is the device's secret: a log line shows only its end.
public class PushNotificationsIOS : MonoBehaviour
{
    public const string RegisteredPrefix = "Registered for push notifications: ";
    public const string FailedPrefix = "Push notification registration failed: ";
    public const string ReceivedText = "Push notification received";

    [DllImport("__Internal")] static extern void setListenerName(string objectName);
    [DllImport("__Internal")] static extern IntPtr _getPushToken();
    [DllImport("__Internal")] static extern void setIntTag(string tag, int value);
    [DllImport("__Internal")] static extern void setStringTag(string tag, string value);
    [DllImport("__Internal")] static extern void sendLocation(double latitude, double longitude);
    [DllImport("__Internal")] static extern void startLocationTracking();
    [DllImport("__Internal")] static extern void startLocationTrackingWithMode(string mode);
    [DllImport("__Internal")] static extern void stopLocationTracking();

    const int IPhonePlayerPlatform = 8;

    static bool OnPhone()
    {
        return Application.platform == IPhonePlayerPlatform;
    }

    void Start()
    {
        if (OnPhone())
            setListenerName(gameObject.name);
    }

    void OnApplicationPause(bool paused)
    {
        ClearNotifications(paused);
    }

    public void ClearNotifications(bool clear)
    {
        if (!clear)
            return;
        LocalNotification badge = new LocalNotification();
        badge.applicationIconBadgeNumber = -1;
        NotificationServices.PresentLocalNotificationNow(badge);
        NotificationServices.CancelAllLocalNotifications();
        NotificationServices.ClearLocalNotifications();
        NotificationServices.ClearRemoteNotifications();
    }

    public string getPushToken()
    {
        return OnPhone() ? PluginNative.TakeText(_getPushToken()) : null;
    }

    // All but the last four characters hidden.
    public static string Masked(string token)
    {
        if (string.IsNullOrEmpty(token))
            return "(none)";
        int shown = Math.Min(4, token.Length / 4);
        return new string('*', token.Length - shown) + token.Substring(token.Length - shown);
    }

    void onRegisteredForPushNotifications(string token)
    {
        Debug.Log(RegisteredPrefix + Masked(token));
    }

    void onFailedToRegisteredForPushNotifications(string error)
    {
        Debug.Log(FailedPrefix + error);
    }

    void onPushNotificationsReceived(string payload)
    {
        Debug.Log(ReceivedText);
    }
}
