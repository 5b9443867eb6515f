using System;
using System.Collections.Generic;
using OrvelEngine;

namespace VanturaPlugin
{
    // Connects the analytics client with the platform's remote notifications through the push part
    // of the native plug-in: it receives the plug-in's callbacks, reports a new device token as a
    // user-information event and reports an opened notification as a request to the address the
    // notification carries.
    //
    // That address comes from outside the game, and the request carries the player's ids and the
    // device token: it is sent only when it is an http(s) address on an allowed host (the settings'
    // push-click hosts, by default the hosts of the client's own base addresses). The token is a
    // secret of the device: it is masked in every log line. Main thread only.
    public class IOSPushNotificationManager : MonoBehaviour
    {
        string m_DeviceToken;

        static IOSPushNotificationManager s_Instance;

        public static IOSPushNotificationManager Instance
        {
            get { return s_Instance != null ? s_Instance : null; }
        }

        public string deviceToken { get { return m_DeviceToken; } }

        void Awake()
        {
            s_Instance = this;
            DontDestroyOnLoad(gameObject);
        }

        void OnDestroy()
        {
            if (s_Instance == this)
                s_Instance = null;
        }

        void Start()
        {
            IPushPlugin plugin = VanturaInternal.Plugin;
            plugin.SetPushListener(gameObject.name);
            VanturaSession session = VanturaSession.Instance;
            if (session != null && session.pushNotificationsEnabled && VanturaPlatform.IsIPhone)
            {
                plugin.EnablePushNotifications();
                SetDeviceToken(plugin.GetDeviceToken());
            }
        }

        void SetDeviceToken(string token)
        {
            m_DeviceToken = token;
            VanturaLog.AddSecret(token);
        }

        public void OnPushTokenUpdated(string token)
        {
            SetDeviceToken(token);
            VanturaLog.Write(VanturaLog.Information, VanturaTexts.TokenUpdated, token);
            VanturaSession session;
            VanturaSender sender;
            if (FindClient(out session, out sender))
                sender.Enqueue(new UserInfoEvent(session.Identity(), token));
        }

        public void OnPushMessageClicked(string text)
        {
            VanturaLog.Write(VanturaLog.Information, VanturaTexts.PushClicked, text);
            VanturaSession session;
            VanturaSender sender;
            if (!FindClient(out session, out sender))
                return;
            if (!IsAllowedAddress(text))
            {
                VanturaLog.Write(VanturaLog.Warning, VanturaTexts.PushAddressRefused);
                return;
            }
            VanturaIdentity identity = session.Identity();
            VanturaParameters parameters = new VanturaParameters();
            parameters.Add(VanturaTexts.UserIdKey, identity.userId);
            parameters.Add(VanturaTexts.ApplicationIdKey, identity.applicationId);
            parameters.Add(VanturaTexts.TimeKey, EpochTime.Now());
            parameters.Add(VanturaTexts.DefaultUserKey, identity.defaultUserId);
            parameters.Add(VanturaTexts.UserInfoMarkerKey, m_DeviceToken);
            sender.Enqueue(VanturaAddress.Build(text, null, parameters), true);
        }

        // The session and its sender; false (logged) while either is missing.
        static bool FindClient(out VanturaSession session, out VanturaSender sender)
        {
            session = VanturaSession.Instance;
            sender = VanturaSender.Instance;
            if (session != null && sender != null)
                return true;
            VanturaLog.Write(VanturaLog.Warning, VanturaTexts.NoSessionForPush);
            return false;
        }

        // An absolute http or https address on an allowed host, without credentials in it.
        public static bool IsAllowedAddress(string text)
        {
            Uri address;
            if (string.IsNullOrEmpty(text) || !Uri.TryCreate(text, UriKind.Absolute, out address))
                return false;
            if (address.Scheme != Uri.UriSchemeHttp && address.Scheme != Uri.UriSchemeHttps)
                return false;
            if (!string.IsNullOrEmpty(address.UserInfo))
                return false;
            return VanturaSettings.IsAllowedPushHost(address.Host);
        }
    }
}
