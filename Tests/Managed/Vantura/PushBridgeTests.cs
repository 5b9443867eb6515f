using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using VanturaPlugin;

namespace VanturaTests
{
    // The push bridge with a recording plug-in in place of the native one.
    [TestFixture]
    public class PushBridgeTests : VanturaScenario
    {
        const string Token = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

        static IOSPushNotificationManager Bridge()
        {
            GameObject holder = GameObject.Find(VanturaTexts.PushBridgeObjectName);
            Assert.IsTrue(holder != null, "the session made the bridge");
            return holder.GetComponent<IOSPushNotificationManager>();
        }

        [Test]
        public void OnTheIPhoneTheBridgeRegistersEnablesAndReadsTheStoredToken()
        {
            m_Plugin.storedToken = Token;
            NewSession();
            Frames(1);
            Assert.AreEqual(new[] { "listener " + VanturaTexts.PushBridgeObjectName, "enable", "token" }, m_Plugin.calls.ToArray());
            Assert.AreEqual(Token, Bridge().deviceToken);
        }

        // The platform, the push flag as the tracker leaves it: only the listener is registered.
        [TestCase(VanturaPlatform.WindowsEditor, true)]
        [TestCase(VanturaPlatform.WebPlayerTwo, true)]
        [TestCase(VanturaPlatform.IPhonePlayer, false)]
        public void ElsewhereOrWithPushOffOnlyTheListenerIsRegistered(int platform, bool pushFlag)
        {
            VanturaPlatform.Override = platform;
            VanturaSession session = NewSession();
            session.pushNotificationsEnabled = pushFlag;
            if (platform != VanturaPlatform.IPhonePlayer)
            {
                Assert.IsTrue(GameObject.Find(VanturaTexts.PushBridgeObjectName) == null, "the session makes the bridge on the iPhone only");
                Keep(new GameObject("OwnBridge")).AddComponent<IOSPushNotificationManager>();
            }
            Frames(1);
            Assert.AreEqual(1, m_Plugin.calls.Count, string.Join(", ", m_Plugin.calls.ToArray()));
            StringAssert.StartsWith("listener ", m_Plugin.calls[0]);
            Assert.IsNull(IOSPushNotificationManager.Instance.deviceToken);
        }

        [Test]
        public void ANewTokenIsReportedOnceAsAUserEventAndNeverLogged()
        {
            using (LogRecorder log = new LogRecorder())
            {
                NewSession(true, true);
                Settle();
                Bridge().gameObject.SendMessage("OnPushTokenUpdated", Token);
                Settle();
                List<string> reports = TargetsOf("/ev/userInfo");
                Assert.AreEqual(1, reports.Count);
                Assert.AreEqual(Token, Parameter(reports[0], VanturaTexts.TokenKey));
                Assert.AreEqual(VanturaTexts.UserInfoMarker, Parameter(reports[0], VanturaTexts.UserInfoMarkerKey));
                Assert.IsTrue(log.Contains("/ev/userInfo"), "the send was logged: " + log.Joined);
                Assert.IsFalse(log.Contains(Token.Substring(8)), log.Joined);
                Assert.IsTrue(log.Contains(VanturaLog.Mask(Token)), log.Joined);
            }
        }

        [Test]
        public void AnOpenedNotificationRequestsItsAddressWithTheIdsAndTheKnownToken()
        {
            VanturaSession session = NewSession();
            Settle();
            HttpProbe.SetHttpPathAnswer("/push/open", 200, "ok");
            Bridge().gameObject.SendMessage("OnPushMessageClicked", m_Server + "/push/open?c=1");
            Settle();
            List<string> opened = TargetsOf("/push/open");
            Assert.AreEqual(1, opened.Count);
            Assert.AreEqual("c,u,a,t,d", Keys(opened[0]), "no token while none is known");
            Assert.AreEqual(session.userId, Parameter(opened[0], "u"));

            Bridge().gameObject.SendMessage("OnPushTokenUpdated", Token);
            Bridge().gameObject.SendMessage("OnPushMessageClicked", m_Server + "/push/open");
            Settle();
            opened = TargetsOf("/push/open");
            Assert.AreEqual(2, opened.Count);
            Assert.AreEqual("u,a,t,d,ui", Keys(opened[1]));
            Assert.AreEqual(Token, Parameter(opened[1], "ui"));
        }

        // Addresses a notification may carry that must not receive the player's ids and token.
        [TestCase("http://elsewhere.example/collect")]
        [TestCase("https://127.0.0.1.elsewhere.example/collect")]
        [TestCase("ftp://127.0.0.1/collect")]
        [TestCase("javascript:alert(1)")]
        [TestCase("file:///etc/passwd")]
        [TestCase("http://user:secret@127.0.0.1/collect")]
        [TestCase("/relative/collect")]
        [TestCase("")]
        public void AnAddressOffTheAllowedHostsIsNotRequested(string address)
        {
            using (LogRecorder log = new LogRecorder())
            {
                VanturaSession session = NewSession(true, true);
                Settle();
                int before = HttpProbe.HttpRequestCount();
                Bridge().gameObject.SendMessage("OnPushTokenUpdated", Token);
                Settle();
                Bridge().gameObject.SendMessage("OnPushMessageClicked", address);
                Settle();
                Assert.AreEqual(before + 1, HttpProbe.HttpRequestCount(), "only the token report");
                Assert.AreEqual(0, VanturaSender.Instance.QueuedCount);
                Assert.IsTrue(log.Contains(VanturaTexts.PushAddressRefused), log.Joined);
                foreach (string line in log.lines)
                    if (line.Contains(VanturaTexts.PushAddressRefused))
                        Assert.IsFalse(line.Contains(session.userId) || line.Contains(Token), line);
            }
        }

        [Test]
        public void WithoutTheNativePlugInThereIsNoTokenAndTheMissingCallsAreLogged()
        {
            VanturaInternal.Plugin = null;
            using (LogRecorder log = new LogRecorder())
            {
                NewSession(true, true);
                Frames(1);
                Assert.IsNull(Bridge().deviceToken);
                Assert.IsTrue(log.Contains("_setPushListener") && log.Contains("_getDeviceToken"), log.Joined);
                Settle();
                Assert.AreEqual(1, TargetsOf("/ev/sessionStart").Count, "the client runs on without push");
            }
        }

        [Test]
        public void TheAllowedHostsDefaultToTheBaseAddressesHosts()
        {
            VanturaSettings.EventsProductionBase = "https://events.example/v1/";
            Assert.IsTrue(IOSPushNotificationManager.IsAllowedAddress("https://EVENTS.example/open?x=1"));
            Assert.IsTrue(IOSPushNotificationManager.IsAllowedAddress("http://127.0.0.1:9/open"));
            Assert.IsFalse(IOSPushNotificationManager.IsAllowedAddress("https://events.example.evil/open"));
            VanturaSettings.PushClickHosts = new List<string> { "push.example" };
            Assert.IsTrue(IOSPushNotificationManager.IsAllowedAddress("https://push.example/o"));
            Assert.IsFalse(IOSPushNotificationManager.IsAllowedAddress("https://events.example/o"));
        }
    }
}
