using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelPluginTests
{
    [TestFixture]
    public class SelfStandingManagerTests : PluginFixture
    {
        static readonly object[] Managers =
        {
            new object[] { typeof(ChartBoostManager), "ChartBoostManager", true },
            new object[] { typeof(FlurryManager), "FlurryManager", true },
            new object[] { typeof(StatusMessageManager), "StatusMessageManager", true },
            new object[] { typeof(SpareEventManager), "SpareEventManager", true },
            new object[] { typeof(ToggleStateManager), "ToggleStateManager", false },
        };

        [TestCaseSource("Managers")]
        public void AwakeNamesTheObjectForThePlugInAndKeepsItAcrossLevelLoads(Type type, string name, bool kept)
        {
            GameObject placed = new GameObject("Placed by the scene");
            m_Made.Add(placed);
            Component manager = placed.AddComponent(type);
            Assert.AreEqual(name, placed.name);
            Assert.AreEqual(kept, KeptAcrossLevelLoads(manager));
        }

        [Test]
        public void UnreachableAdsAnswerWithTheirFailuresInALaterFrame()
        {
            Make<ChartBoostManager>("Ads");
            Make<FlurryManager>("Analytics");
            List<string> heard = new List<string>();
            Action<string> failedInterstitial = location => heard.Add("interstitial " + location);
            Action failedMoreApps = () => heard.Add("more apps");
            Action<string> failedSpace = space => heard.Add("space " + space);
            ChartBoostManager.didFailToLoadInterstitialEvent += failedInterstitial;
            ChartBoostManager.didFailToLoadMoreAppsEvent += failedMoreApps;
            FlurryManager.spaceDidFailToReceiveAdEvent += failedSpace;
            try
            {
                ChartBoostBinding.cacheInterstitial(null);
                ChartBoostBinding.showInterstitial("level end");
                ChartBoostBinding.cacheMoreApps();
                FlurryBinding.fetchAndDisplayAdForSpace("banner", 1);
                Assert.AreEqual(0, heard.Count);
                Frames(1);
            }
            finally
            {
                ChartBoostManager.didFailToLoadInterstitialEvent -= failedInterstitial;
                ChartBoostManager.didFailToLoadMoreAppsEvent -= failedMoreApps;
                FlurryManager.spaceDidFailToReceiveAdEvent -= failedSpace;
            }
            Assert.AreEqual(new[] { "interstitial Default", "interstitial level end", "more apps", "space banner" }, heard.ToArray());
        }

        [Test]
        public void AScriptedInterstitialIsShownUntilThePlayerDismissesIt()
        {
            Make<ChartBoostManager>("Ads");
            ServicePluginProbe.ScriptCachedInterstitial(true);
            List<string> heard = new List<string>();
            Action<string> cached = location => heard.Add("cached " + location);
            Action<string> dismissed = location => heard.Add("dismissed " + location);
            ChartBoostManager.didCacheInterstitialEvent += cached;
            ChartBoostManager.didDismissInterstitialEvent += dismissed;
            try
            {
                ChartBoostBinding.cacheInterstitial("menu");
                Assert.IsTrue(ChartBoostBinding.hasCachedInterstitial("menu"));
                ChartBoostBinding.showInterstitial("menu");
                Assert.IsTrue(ServicePluginProbe.IsInterstitialShown());
                Frames(1);
                Assert.IsTrue(ServicePluginProbe.DismissInterstitial());
                Frames(1);
            }
            finally
            {
                ChartBoostManager.didCacheInterstitialEvent -= cached;
                ChartBoostManager.didDismissInterstitialEvent -= dismissed;
            }
            Assert.AreEqual(new[] { "cached menu", "dismissed menu" }, heard.ToArray());
        }

        [Test]
        public void MoreAppsTellHowThePageWasLeft()
        {
            ChartBoostManager manager = Make<ChartBoostManager>("Ads");
            List<string> heard = new List<string>();
            Action<string> finished = how => heard.Add(how);
            ChartBoostManager.didFinishMoreAppsEvent += finished;
            try
            {
                manager.didFinishMoreApps("click");
            }
            finally
            {
                ChartBoostManager.didFinishMoreAppsEvent -= finished;
            }
            Assert.AreEqual(new[] { "click" }, heard.ToArray());
        }

        [Test]
        public void ARewardIsDecodedOnlyForListeners()
        {
            FlurryManager manager = Make<FlurryManager>("Analytics");
            using (LogLines log = new LogLines())
            {
                manager.spaceDidReward("{ not json");
                Assert.AreEqual(0, log.lines.Count, "nobody listens: the text is not even read");
            }
            List<IDictionary<string, object>> rewards = new List<IDictionary<string, object>>();
            Action<IDictionary<string, object>> rewarded = reward => rewards.Add(reward);
            FlurryManager.spaceDidRewardEvent += rewarded;
            try
            {
                manager.spaceDidReward("{\"coins\":\"5\", \"adSpace\":\"banner\"}");
                using (LogLines log = new LogLines())
                {
                    manager.spaceDidReward("{ not json");
                    Assert.AreEqual(1, log.Count(RestKitTexts.DecodeFailed));
                }
            }
            finally
            {
                FlurryManager.spaceDidRewardEvent -= rewarded;
            }
            Assert.AreEqual(2, rewards.Count);
            Assert.AreEqual("banner", rewards[0]["adSpace"]);
            Assert.AreEqual("5", rewards[0]["coins"]);
            Assert.IsNull(rewards[1]);
        }
    }

    [TestFixture]
    public class MinorManagerTests : PluginFixture
    {
        static readonly object[] Splits =
        {
            new object[] { "1:done:ok", "done:ok/True", "done/False", "done:ok/True" },
            new object[] { "0", "null/False", "null/True", "/False" },
            new object[] { "3:::x", "::x/True", "/True", "x/True" },
            new object[] { "-2:a", "a/False", "a/False", "a/False" },
        };

        static string Pair(string message, bool flag) { return (message ?? "null") + "/" + flag; }

        [TestCaseSource("Splits")]
        public void StatusMessagesSplitAtTheColons(string text, string first, string second, string third)
        {
            StatusMessageManager manager = Make<StatusMessageManager>("Status");
            List<string> heard = new List<string>();
            Action<string, bool> a = (message, flag) => heard.Add("1 " + Pair(message, flag));
            Action<string, bool> b = (message, flag) => heard.Add("2 " + Pair(message, flag));
            Action<string, bool> c = (message, flag) => heard.Add("3 " + Pair(message, flag));
            StatusMessageManager.statusReceivedEvent += a;
            StatusMessageManager.requestFinishedEvent += b;
            StatusMessageManager.operationCompletedEvent += c;
            try
            {
                manager.statusReceived(text);
                manager.requestFinished(text);
                manager.operationCompleted(text);
            }
            finally
            {
                StatusMessageManager.statusReceivedEvent -= a;
                StatusMessageManager.requestFinishedEvent -= b;
                StatusMessageManager.operationCompletedEvent -= c;
            }
            Assert.AreEqual(new[] { "1 " + first, "2 " + second, "3 " + third }, heard.ToArray());
        }

        [Test]
        public void AStatusCodeThatIsNoNumberRaisesNothing()
        {
            StatusMessageManager manager = Make<StatusMessageManager>("Status");
            int raised = 0;
            Action<string, bool> any = (message, flag) => ++raised;
            StatusMessageManager.statusReceivedEvent += any;
            StatusMessageManager.requestFinishedEvent += any;
            StatusMessageManager.operationCompletedEvent += any;
            try
            {
                using (LogLines log = new LogLines())
                {
                    manager.statusReceived("x:done");
                    manager.requestFinished("x:done");
                    manager.operationCompleted("x:done");
                    Assert.AreEqual(3, log.Count("is not a number"));
                }
            }
            finally
            {
                StatusMessageManager.statusReceivedEvent -= any;
                StatusMessageManager.requestFinishedEvent -= any;
                StatusMessageManager.operationCompletedEvent -= any;
            }
            Assert.AreEqual(0, raised);
        }

        [Test]
        public void TheToggleFlagIsSetOnlyByItsText()
        {
            ToggleStateManager manager = Make<ToggleStateManager>("Toggle");
            List<bool> flags = new List<bool>();
            Action<bool> changed = flag => flags.Add(flag);
            ToggleStateManager.flagChangedEvent += changed;
            try
            {
                manager.setFlag(ToggleStateManager.OnText);
                Assert.IsTrue(ToggleStateManager.state);
                manager.setFlag("true");
                Assert.IsFalse(ToggleStateManager.state);
            }
            finally
            {
                ToggleStateManager.flagChangedEvent -= changed;
            }
            Assert.AreEqual(new[] { true, false }, flags.ToArray());
        }

        [Test]
        public void TextEventsArriveUnchangedThroughTheKit()
        {
            List<string> heard = new List<string>();
            Action<string> handler = text => heard.Add(text);
            TextEventManager.completedEvent += handler;
            try
            {
                TextEventManager manager = (TextEventManager)OrvelEngine.Object.FindObjectOfType(typeof(TextEventManager));
                Assert.IsNotNull(manager, "made on first use of the class");
                Assert.AreEqual("TextEventManager", manager.gameObject.name);
                manager.completed("a:b");
            }
            finally
            {
                TextEventManager.completedEvent -= handler;
            }
            Assert.AreEqual(new[] { "a:b" }, heard.ToArray());
        }

        [Test]
        public void SpareEventsAreLoggedWhileTheLoggerIsEnabled()
        {
            SpareEventManager manager = Make<SpareEventManager>("Spare");
            SpareEventLogger logger = Make<SpareEventLogger>("Logger");
            using (LogLines log = new LogLines())
            {
                manager.first("");
                manager.second("two");
                manager.third("");
                manager.fourth("four");
                logger.enabled = false;
                manager.second("unheard");
                Assert.AreEqual(new[]
                {
                    SpareEventLogger.FirstText, SpareEventLogger.SecondText + "two", SpareEventLogger.ThirdText,
                    SpareEventLogger.FourthText + "four",
                }, log.lines.ToArray());
            }
            Assert.AreEqual(new[] { 23, 30, 44, 46 }, new[] { SpareEventLogger.FirstText.Length, SpareEventLogger.SecondText.Length,
                SpareEventLogger.ThirdText.Length, SpareEventLogger.FourthText.Length });
        }

        [Test]
        public void TheAnalyticsHookIsTheSessionAndWakesAsItDoes()
        {
            VanturaSession before = VanturaSession.Instance;
            if (before != null)
                Object.DestroyImmediate(before.gameObject);
            VanturaHook hook = Make<VanturaHook>("Analytics");
            Assert.AreSame(hook, VanturaSession.Instance, "the base's wake made the hook the session");
            Assert.IsNotNull(hook.GetComponent<VanturaSender>(), "the base's wake added the sender");
            Assert.IsTrue(KeptAcrossLevelLoads(hook), "the base's wake keeps the session across level loads");
            Object.DestroyImmediate(hook.gameObject);
            Assert.IsNull(VanturaSession.Instance, "the base's destroy step still clears the session");
        }

        [Test]
        public void KeyedRecordsComeFromDictionaries()
        {
            List<object> decoded = RestKitJson.decodeToList(
                "[{\"title\":\"T\", \"subtitle\":2, \"body\":true}, {\"text1\":\"a\", \"text5\":5, \"number\":\"9000000000\", \"kind\":2, \"text8\":1.5}]");
            KeyedTextRecord text = new KeyedTextRecord((IDictionary<string, object>)decoded[0]);
            Assert.AreEqual("<KeyedTextRecord> T, 2, True, , ", text.ToString());
            List<KeyedRecord> records = KeyedRecord.fromList(new List<object> { decoded[1] });
            Assert.AreEqual(9000000000L, records[0].number);
            Assert.AreEqual(KeyedRecordKind.Offer, records[0].kind);
            Assert.IsNull(records[0].text5, "text 5 is taken only when it is a text");
            Assert.AreEqual("1.5", records[0].text8);
            Assert.AreEqual("<KeyedRecord> a, , , , , Offer, , , 1.5", records[0].ToString());
            Assert.Throws<InvalidCastException>(() => KeyedTextRecord.fromList(new List<object> { 1 }));
        }
    }
}
