using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelPluginTests
{
    // The social-network, micro-blogging and sharing bindings over the native stand-in: what each
    // operation sends across, what it answers off the phone, and the managers' receivers.
    [TestFixture]
    public class SocialBindingTests : PluginFixture
    {
        static readonly string[] Permissions = { "email", "user_likes" };

        static object[] Op(Action call, params string[] journal) { return new object[] { call, journal }; }

        // Every operation (with the overloads) and the journal of what crossed, logged out.
        static readonly object[] Operations =
        {
            Op(() => FacebookBinding.init(), "_facebookInit()", "_facebookGetFacebookAccessToken()"),
            Op(() => FacebookBinding.getAppLaunchUrl(), "_facebookGetAppLaunchUrl()"),
            Op(() => FacebookBinding.setSessionLoginBehavior(FacebookSessionLoginBehavior.ForcingWebView),
                "_facebookSetSessionLoginBehavior(i2)"),
            Op(() => FacebookBinding.enableFrictionlessRequests(), "_facebookEnableFrictionlessRequests()"),
            Op(() => FacebookBinding.renewCredentialsForAllFacebookAccounts(), "_facebookRenewCredentialsForAllFacebookAccounts()"),
            Op(() => FacebookBinding.isLoggedIn(), "_facebookIsLoggedIn()"),
            Op(() => FacebookBinding.getFacebookAccessToken(), "_facebookGetFacebookAccessToken()"),
            Op(() => FacebookBinding.getSessionPermissions(), "_facebookGetSessionPermissions()"),
            Op(() => FacebookBinding.loginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(Permissions, "lite"),
                "_facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(\"email,user_likes\", \"lite\")"),
            Op(() => FacebookBinding.loginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(Permissions),
                "_facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(\"email,user_likes\", null)"),
            Op(() => FacebookBinding.loginWithRequestedPermissions(Permissions, "x"),
                "_facebookLoginWithRequestedPermissions(\"email,user_likes\", \"x\")"),
            Op(() => FacebookBinding.loginWithRequestedPermissions(null), "_facebookLoginWithRequestedPermissions(\"\", null)"),
            Op(() => FacebookBinding.login(), "_facebookLoginWithRequestedPermissions(\"\", null)"),
            Op(() => FacebookBinding.reauthorizeWithReadPermissions(Permissions), "_facebookReauthorizeWithReadPermissions(\"email,user_likes\")"),
            Op(() => FacebookBinding.reauthorizeWithPublishPermissions(new[] { "publish_actions" }, FacebookSessionDefaultAudience.Friends),
                "_facebookReauthorizeWithPublishPermissions(\"publish_actions\", i20)"),
            Op(() => FacebookBinding.logout(), "_facebookLogout()"),
            Op(() => FacebookBinding.canUserUseFacebookComposer(), "_facebookCanUserUseFacebookComposer()"),
            Op(() => FacebookBinding.showFacebookComposer("hi", "/tmp/a.png", "http://l"),
                "_facebookShowFacebookComposer(\"hi\", \"/tmp/a.png\", \"http://l\")"),
            Op(() => FacebookBinding.showFacebookComposer("hi"), "_facebookShowFacebookComposer(\"hi\", null, null)"),
            Op(() => FacebookBinding.showFacebookShareDialog(new Dictionary<string, object> { { "link", "http://l" }, { "n", 2 } }),
                "_facebookShowFacebookShareDialog(\"{\\\"link\\\":\\\"http://l\\\", \\\"n\\\":2}\")"),
            // Logged out, the two operations that need a session log in first.
            Op(() => FacebookBinding.showDialog("feed", new Dictionary<string, string> { { "to", "me" } }),
                "_facebookIsLoggedIn()", "_facebookLoginWithRequestedPermissions(\"\", null)"),
            Op(() => FacebookBinding.graphRequest("me", "GET", null),
                "_facebookIsLoggedIn()", "_facebookLoginWithRequestedPermissions(\"\", null)"),

            Op(() => TwitterBinding.init("key", "secret"), "_twitterInit(\"key\", \"secret\")"),
            Op(() => TwitterBinding.isLoggedIn(), "_twitterIsLoggedIn()"),
            Op(() => TwitterBinding.loggedInUsername(), "_twitterLoggedInUsername()"),
            Op(() => TwitterBinding.showOauthLoginDialog(), "_twitterShowOauthLoginDialog()"),
            Op(() => TwitterBinding.logout(), "_twitterLogout()"),
            Op(() => TwitterBinding.postStatusUpdateWithImage("s", "/tmp/i.png"), "_twitterPostStatusUpdateWithImage(\"s\", \"/tmp/i.png\")"),
            Op(() => TwitterBinding.performRequest("GET", "1.1/x.json", new Dictionary<string, string> { { "a", "b" } }),
                "_twitterPerformRequest(\"GET\", \"1.1/x.json\", \"{\\\"a\\\":\\\"b\\\"}\")"),
            Op(() => TwitterBinding.postStatusUpdate("hello \"world\""),
                "_twitterPerformRequest(\"POST\", \"1.1/statuses/update.json\", \"{\\\"status\\\":\\\"hello \\\\\\\"world\\\\\\\"\\\"}\")"),
            Op(() => TwitterBinding.getHomeTimeline(), "_twitterPerformRequest(\"GET\", \"1.1/statuses/home_timeline.json\", null)"),
            Op(() => TwitterBinding.isTweetSheetSupported(), "_twitterIsTweetSheetSupported()"),
            Op(() => TwitterBinding.canUserTweet(), "_twitterCanUserTweet()"),
            Op(() => TwitterBinding.showTweetComposer("m"), "_twitterShowTweetComposer(\"m\", null, null)"),
            Op(() => TwitterBinding.showTweetComposer("m", "/i"), "_twitterShowTweetComposer(\"m\", \"/i\", null)"),
            Op(() => TwitterBinding.showTweetComposer("m", "/i", "http://l"), "_twitterShowTweetComposer(\"m\", \"/i\", \"http://l\")"),

            Op(() => SharingBinding.shareItems(new[] { "a", "http://l" }), "_sharingShareItems(\"[\\\"a\\\", \\\"http://l\\\"]\", null)"),
            Op(() => SharingBinding.shareItems(new[] { "a" }, new[] { "mail" }), "_sharingShareItems(\"[\\\"a\\\"]\", \"[\\\"mail\\\"]\")"),
        };

        [TestCaseSource("Operations")]
        public void OnThePhoneEachOperationCrossesAsItsNativeCalls(Action call, string[] journal)
        {
            call();
            Assert.AreEqual(journal, Journal());
        }

        [TestCaseSource("Operations")]
        public void ElsewhereNoOperationReachesNativeCode(Action call, string[] journal)
        {
            PluginPlatform.platformOverride = 1;
            call();
            Assert.AreEqual(0, Journal().Length);
        }

        [Test]
        public void OffThePhoneQueriesAnswerTheirDefaultsAndTheTokenStillFollowsInitAndLogout()
        {
            PluginPlatform.platformOverride = 2;
            Assert.IsNull(FacebookBinding.getAppLaunchUrl());
            Assert.IsNull(FacebookBinding.getFacebookAccessToken());
            Assert.IsFalse(FacebookBinding.isLoggedIn());
            Assert.IsFalse(FacebookBinding.canUserUseFacebookComposer());
            List<object> first = FacebookBinding.getSessionPermissions();
            Assert.AreEqual(0, first.Count);
            Assert.AreNotSame(first, FacebookBinding.getSessionPermissions(), "a new list each time");
            Assert.IsFalse(TwitterBinding.isLoggedIn());
            Assert.IsNull(TwitterBinding.loggedInUsername());
            Assert.IsFalse(TwitterBinding.canUserTweet());
            Assert.IsFalse(TwitterBinding.isTweetSheetSupported());

            FacebookGraphClient.instance.accessToken = "stale";
            FacebookBinding.init();
            Assert.IsNull(FacebookGraphClient.instance.accessToken);
            FacebookGraphClient.instance.accessToken = "stale";
            FacebookBinding.logout();
            Assert.AreEqual("", FacebookGraphClient.instance.accessToken);
        }

        [Test]
        public void OnThePhoneInitCopiesTheSessionsTokenAndLogoutEmptiesIt()
        {
            ServicePluginProbe.ScriptSocialSession("T-init", "[]");
            FacebookBinding.init();
            Assert.AreEqual("T-init", FacebookGraphClient.instance.accessToken);
            FacebookBinding.logout();
            Assert.AreEqual("", FacebookGraphClient.instance.accessToken);
            Assert.IsFalse(FacebookBinding.isLoggedIn());
        }

        [Test]
        public void ASessionsPermissionsArriveAsAList()
        {
            ServicePluginProbe.ScriptSocialSession("T", "[\"email\",\"publish_stream\"]");
            Assert.AreEqual(new object[] { "email", "publish_stream" }, FacebookBinding.getSessionPermissions().ToArray());
            Assert.AreEqual("T", FacebookBinding.getFacebookAccessToken());
        }

        // ---- Receivers ----

        // What one receiver raised: the event's name and payload as text.
        sealed class Heard : IDisposable
        {
            public readonly List<string> lines = new List<string>();
            readonly List<Action> m_Unsubscribe = new List<Action>();

            void Add(string name, object payload)
            {
                lines.Add(payload == null ? name : name + " " + Describe(payload));
            }

            static string Describe(object payload)
            {
                if (payload is bool)
                    return (bool)payload ? "true" : "false";
                if (payload is string)
                    return "\"" + payload + "\"";
                return RestKitJson.encode(payload);
            }

            public Heard Listen()
            {
                Action sessionOpened = () => Add("sessionOpened", null);
                Action preSessionOpened = () => Add("preSessionOpened " + FacebookGraphClient.instance.accessToken, null);
                Action<string> loginFailed = text => Add("loginFailed", text);
                Action<string> dialogCompleted = text => Add("dialogCompletedWithUrl", text);
                Action<string> dialogFailed = text => Add("dialogFailed", text);
                Action<object> graphCompleted = value => Add("graphRequestCompleted", value ?? "no value");
                Action<string> graphFailed = text => Add("graphRequestFailed", text);
                Action<object> restCompleted = value => Add("restRequestCompleted", value ?? "no value");
                Action<string> restFailed = text => Add("restRequestFailed", text);
                Action<bool> composer = sent => Add("facebookComposerCompleted", sent);
                Action reauthorized = () => Add("reauthorizationSucceeded", null);
                Action<string> reauthorizationFailed = text => Add("reauthorizationFailed", text);
                Action<string> shareFailed = text => Add("shareDialogFailed", text);
                Action<IDictionary<string, object>> shareSucceeded = value => Add("shareDialogSucceeded", (object)value ?? "no value");
                FacebookManager.sessionOpenedEvent += sessionOpened;
                FacebookManager.preSessionOpenedEvent += preSessionOpened;
                FacebookManager.loginFailedEvent += loginFailed;
                FacebookManager.dialogCompletedWithUrlEvent += dialogCompleted;
                FacebookManager.dialogFailedEvent += dialogFailed;
                FacebookManager.graphRequestCompletedEvent += graphCompleted;
                FacebookManager.graphRequestFailedEvent += graphFailed;
                FacebookManager.restRequestCompletedEvent += restCompleted;
                FacebookManager.restRequestFailedEvent += restFailed;
                FacebookManager.facebookComposerCompletedEvent += composer;
                FacebookManager.reauthorizationSucceededEvent += reauthorized;
                FacebookManager.reauthorizationFailedEvent += reauthorizationFailed;
                FacebookManager.shareDialogFailedEvent += shareFailed;
                FacebookManager.shareDialogSucceededEvent += shareSucceeded;
                m_Unsubscribe.Add(() =>
                {
                    FacebookManager.sessionOpenedEvent -= sessionOpened;
                    FacebookManager.preSessionOpenedEvent -= preSessionOpened;
                    FacebookManager.loginFailedEvent -= loginFailed;
                    FacebookManager.dialogCompletedWithUrlEvent -= dialogCompleted;
                    FacebookManager.dialogFailedEvent -= dialogFailed;
                    FacebookManager.graphRequestCompletedEvent -= graphCompleted;
                    FacebookManager.graphRequestFailedEvent -= graphFailed;
                    FacebookManager.restRequestCompletedEvent -= restCompleted;
                    FacebookManager.restRequestFailedEvent -= restFailed;
                    FacebookManager.facebookComposerCompletedEvent -= composer;
                    FacebookManager.reauthorizationSucceededEvent -= reauthorized;
                    FacebookManager.reauthorizationFailedEvent -= reauthorizationFailed;
                    FacebookManager.shareDialogFailedEvent -= shareFailed;
                    FacebookManager.shareDialogSucceededEvent -= shareSucceeded;
                });

                Action<string> twitterLogin = text => Add("twitter loginSucceeded", text);
                Action<string> twitterLoginFailed = text => Add("twitter loginFailed", text);
                Action<object> twitterRequest = value => Add("twitter requestSucceeded", value ?? "no value");
                Action<string> twitterRequestFailed = text => Add("twitter requestFailed", text);
                Action<bool> tweetSheet = sent => Add("twitter tweetSheetCompleted", sent);
                Action<string> shared = text => Add("sharing finished", text);
                Action cancelled = () => Add("sharing cancelled", null);
                TwitterManager.loginSucceededEvent += twitterLogin;
                TwitterManager.loginFailedEvent += twitterLoginFailed;
                TwitterManager.requestSucceededEvent += twitterRequest;
                TwitterManager.requestFailedEvent += twitterRequestFailed;
                TwitterManager.tweetSheetCompletedEvent += tweetSheet;
                SharingManager.sharingFinishedWithActivityTypeEvent += shared;
                SharingManager.sharingCancelledEvent += cancelled;
                m_Unsubscribe.Add(() =>
                {
                    TwitterManager.loginSucceededEvent -= twitterLogin;
                    TwitterManager.loginFailedEvent -= twitterLoginFailed;
                    TwitterManager.requestSucceededEvent -= twitterRequest;
                    TwitterManager.requestFailedEvent -= twitterRequestFailed;
                    TwitterManager.tweetSheetCompletedEvent -= tweetSheet;
                    SharingManager.sharingFinishedWithActivityTypeEvent -= shared;
                    SharingManager.sharingCancelledEvent -= cancelled;
                });
                return this;
            }

            public void Dispose()
            {
                foreach (Action unsubscribe in m_Unsubscribe)
                    unsubscribe();
            }
        }

        static object[] Message(string manager, string method, string text, params string[] heard)
        {
            return new object[] { manager, method, text, heard };
        }

        // Each message a plug-in sends, and what the managers' listeners hear.
        static readonly object[] Messages =
        {
            // The binding listens first and copies the plug-in's token before the game hears the event.
            Message("FacebookManager", "sessionOpened", "T9", "preSessionOpened plug-in token", "sessionOpened"),
            Message("FacebookManager", "loginFailed", "unknown error", "loginFailed \"unknown error\""),
            Message("FacebookManager", "dialogCompletedWithUrl", "", "dialogCompletedWithUrl \"\""),
            Message("FacebookManager", "dialogFailedWithError", "Unknown Error", "dialogFailed \"Unknown Error\""),
            Message("FacebookManager", "graphRequestCompleted", "{\"id\":\"7\"}", "graphRequestCompleted {\"id\":\"7\"}"),
            Message("FacebookManager", "graphRequestCompleted", "not json", "graphRequestCompleted \"no value\""),
            Message("FacebookManager", "graphRequestFailed", "e1", "graphRequestFailed \"e1\""),
            Message("FacebookManager", "restRequestCompleted", "[1]", "restRequestCompleted [1]"),
            Message("FacebookManager", "restRequestFailed", "e2", "restRequestFailed \"e2\""),
            Message("FacebookManager", "facebookComposerCompleted", "1", "facebookComposerCompleted true"),
            Message("FacebookManager", "facebookComposerCompleted", "0", "facebookComposerCompleted false"),
            Message("FacebookManager", "facebookComposerCompleted", "yes", "facebookComposerCompleted false"),
            Message("FacebookManager", "reauthorizationSucceeded", "", "reauthorizationSucceeded"),
            Message("FacebookManager", "reauthorizationFailed", "no", "reauthorizationFailed \"no\""),
            Message("FacebookManager", "shareDialogFailed", "e3", "shareDialogFailed \"e3\""),
            Message("FacebookManager", "shareDialogSucceeded", "{\"postId\":\"9\"}", "shareDialogSucceeded {\"postId\":\"9\"}"),
            Message("FacebookManager", "shareDialogSucceeded", "[2]", "shareDialogSucceeded \"no value\""),
            Message("TwitterManager", "loginSucceeded", "bob", "twitter loginSucceeded \"bob\""),
            Message("TwitterManager", "loginFailed", "cancelled", "twitter loginFailed \"cancelled\""),
            Message("TwitterManager", "requestSucceeded", "{\"text\":\"t\"}", "twitter requestSucceeded {\"text\":\"t\"}"),
            Message("TwitterManager", "requestSucceeded", "<html>", "twitter requestSucceeded \"no value\""),
            Message("TwitterManager", "requestFailed", "down", "twitter requestFailed \"down\""),
            Message("TwitterManager", "tweetSheetCompleted", "1", "twitter tweetSheetCompleted true"),
            Message("TwitterManager", "tweetSheetCompleted", "0", "twitter tweetSheetCompleted false"),
            Message("SharingManager", "sharingFinishedWithActivityType", "mail", "sharing finished \"mail\""),
            Message("SharingManager", "sharingCancelled", "", "sharing cancelled"),
        };

        static void MakeManagers()
        {
            FacebookBinding.isLoggedIn();  // the binding's own listener is in place, as in the game
            RestKitManagerBase.initialize(typeof(FacebookManager));
            RestKitManagerBase.initialize(typeof(TwitterManager));
            RestKitManagerBase.initialize(typeof(SharingManager));
        }

        [TestCaseSource("Messages")]
        public void EachMessageRaisesItsOwnEvent(string manager, string method, string text, string[] heard)
        {
            MakeManagers();
            FacebookGraphClient.instance.accessToken = "old";
            ServicePluginProbe.ScriptSocialSession("plug-in token", "[]");
            using (new LogLines())
            using (Heard listener = new Heard().Listen())
            {
                ServicePluginProbe.InjectMessage(manager, method, text);
                Frames(1);
                Assert.AreEqual(heard, listener.lines.ToArray());
            }
        }

        [Test]
        public void ASessionOpeningHandsItsTokenToTheGraphClient()
        {
            MakeManagers();
            FacebookGraphClient.instance.accessToken = "old";
            ServicePluginProbe.InjectMessage("FacebookManager", "sessionOpened", "T9");
            Frames(1);
            Assert.AreEqual("T9", FacebookGraphClient.instance.accessToken);
        }

        [Test]
        public void RequestResultsAreDecodedOnlyForListeners()
        {
            MakeManagers();
            using (LogLines log = new LogLines())
            {
                ServicePluginProbe.InjectMessage("FacebookManager", "graphRequestCompleted", "{broken");
                ServicePluginProbe.InjectMessage("FacebookManager", "restRequestCompleted", "{broken");
                ServicePluginProbe.InjectMessage("TwitterManager", "requestSucceeded", "{broken");
                Frames(1);
                Assert.AreEqual(0, log.Count("could not read the text as JSON"), log.Joined);
            }
        }

        [Test]
        public void TheMicroBloggingManagerCallsItsListenersDirectly()
        {
            MakeManagers();
            List<string> heard = new List<string>();
            Action<string> failing = text => { heard.Add("first"); throw new InvalidOperationException("listener failed"); };
            Action<string> second = text => heard.Add("second");
            TwitterManager.loginSucceededEvent += failing;
            TwitterManager.loginSucceededEvent += second;
            try
            {
                TwitterManager manager = (TwitterManager)OrvelEngine.Object.FindObjectOfType(typeof(TwitterManager));
                Assert.AreEqual("TwitterManager", manager.gameObject.name);
                Assert.Throws<InvalidOperationException>(() => manager.loginSucceeded("bob"));
                Assert.AreEqual(new[] { "first" }, heard.ToArray(), "a failing listener stops the rest");
            }
            finally
            {
                TwitterManager.loginSucceededEvent -= failing;
                TwitterManager.loginSucceededEvent -= second;
            }
        }

        [Test]
        public void TheSharingManagerSkipsADestroyedListenerAndCallsTheRest()
        {
            MakeManagers();
            Listener gone = Make<Listener>("Gone");
            List<string> heard = new List<string>();
            Action<string> alive = text => heard.Add("alive " + text);
            SharingManager.sharingFinishedWithActivityTypeEvent += gone.Hear;
            SharingManager.sharingFinishedWithActivityTypeEvent += alive;
            try
            {
                OrvelEngine.Object.DestroyImmediate(gone.gameObject);
                using (LogLines log = new LogLines())
                {
                    ServicePluginProbe.InjectMessage("SharingManager", "sharingFinishedWithActivityType", "mail");
                    Frames(1);
                    Assert.AreEqual(1, log.Count("has been destroyed"), log.Joined);
                }
                Assert.AreEqual(new[] { "alive mail" }, heard.ToArray());
            }
            finally
            {
                SharingManager.sharingFinishedWithActivityTypeEvent -= gone.Hear;
                SharingManager.sharingFinishedWithActivityTypeEvent -= alive;
            }
        }
    }

    public class Listener : MonoBehaviour
    {
        public readonly List<string> heard = new List<string>();
        public void Hear(string text) { heard.Add(text); }
    }
}
