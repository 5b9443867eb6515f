using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelPluginTests
{
    [TestFixture]
    public class BindingFrameTests : PluginFixture
    {
        static readonly string[] Ids = { "p1", "p2" };

        // Every game-service operation (with the overloads) and the journal line of what crossed.
        static readonly object[] GameServiceOperations =
        {
            Op(() => GameCenterBinding.isGameCenterAvailable(), "_gameCenterIsGameCenterAvailable()"),
            Op(() => GameCenterBinding.authenticateLocalPlayer(), "_gameCenterAuthenticateLocalPlayer()"),
            Op(() => GameCenterBinding.isPlayerAuthenticated(), "_gameCenterIsPlayerAuthenticated()"),
            Op(() => GameCenterBinding.playerAlias(), "_gameCenterPlayerAlias()"),
            Op(() => GameCenterBinding.playerIdentifier(), "_gameCenterPlayerIdentifier()"),
            Op(() => GameCenterBinding.isUnderage(), "_gameCenterIsUnderage()"),
            Op(() => GameCenterBinding.retrieveFriends(true, false), "_gameCenterRetrieveFriends(b1, b0)"),
            Op(() => GameCenterBinding.loadPlayerData(Ids, false, true), "_gameCenterLoadPlayerData(\"p1,p2\", b0, b1)"),
            Op(() => GameCenterBinding.loadPlayerData(new string[0], false, false), "_gameCenterLoadPlayerData(\"\", b0, b0)"),
            Op(() => GameCenterBinding.loadProfilePhotoForLocalPlayer(), "_gameCenterLoadProfilePhotoForLocalPlayer()"),
            Op(() => GameCenterBinding.showGameCenterViewController(GameCenterViewControllerState.Achievements,
                GameCenterLeaderboardTimeScope.Week, "board"), "_gameCenterShowGameCenterViewController(i1, i1, \"board\")"),
            Op(() => GameCenterBinding.showGameCenterViewController(GameCenterViewControllerState.Leaderboards),
                "_gameCenterShowGameCenterViewController(i0, i2, null)"),
            Op(() => GameCenterBinding.loadLeaderboardLeaderboardTitles(), "_gameCenterLoadLeaderboardLeaderboardTitles()"),
            Op(() => GameCenterBinding.reportScore(-5000000000L, "board"), "_gameCenterReportScore(l-5000000000, u0, \"board\")"),
            Op(() => GameCenterBinding.reportScore(42L, ulong.MaxValue, null), "_gameCenterReportScore(l42, u18446744073709551615, null)"),
            Op(() => GameCenterBinding.showLeaderboardWithTimeScope(GameCenterLeaderboardTimeScope.Today),
                "_gameCenterShowLeaderboardWithTimeScope(i0)"),
            Op(() => GameCenterBinding.showLeaderboardWithTimeScopeAndLeaderboardId(GameCenterLeaderboardTimeScope.AllTime, ""),
                "_gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(i2, \"\")"),
            Op(() => GameCenterBinding.retrieveScores(true, GameCenterLeaderboardTimeScope.Week, 1, 25),
                "_gameCenterRetrieveScores(b1, i1, i1, i25)"),
            Op(() => GameCenterBinding.retrieveScoresForLeaderboard(false, GameCenterLeaderboardTimeScope.AllTime, 3, 10, "board"),
                "_gameCenterRetrieveScoresForLeaderboard(b0, i2, i3, i10, \"board\")"),
            Op(() => GameCenterBinding.retrieveScoresForPlayerId("G:1"), "_gameCenterRetrieveScoresForPlayerId(\"G:1\")"),
            Op(() => GameCenterBinding.retrieveScoresForPlayerIdAndLeaderboard("G:1", "board"),
                "_gameCenterRetrieveScoresForPlayerIdAndLeaderboard(\"G:1\", \"board\")"),
            Op(() => GameCenterBinding.reportAchievement("ach", 33.5f), "_gameCenterReportAchievement(\"ach\", f33.5)"),
            Op(() => GameCenterBinding.getAchievements(), "_gameCenterGetAchievements()"),
            Op(() => GameCenterBinding.resetAchievements(), "_gameCenterResetAchievements()"),
            Op(() => GameCenterBinding.showAchievements(), "_gameCenterShowAchievements()"),
            Op(() => GameCenterBinding.retrieveAchievementMetadata(), "_gameCenterRetrieveAchievementMetadata()"),
            Op(() => GameCenterBinding.showCompletionBannerForAchievements(), "_gameCenterShowCompletionBannerForAchievements()"),
            Op(() => GameCenterBinding.configureChallengeBanners(true, false, true), "_gameCenterConfigureChallengeBanners(b1, b0, b1)"),
            Op(() => GameCenterBinding.loadReceivedChallenges(), "_gameCenterLoadReceivedChallenges()"),
            Op(() => GameCenterBinding.issueScoreChallenge(7L, -2L, "board", Ids, "beat me"),
                "_gameCenterIssueScoreChallenge(l7, l-2, \"board\", \"p1,p2\", \"beat me\")"),
            Op(() => GameCenterBinding.selectChallengeablePlayerIDsForAchievement("ach", Ids),
                "_gameCenterSelectChallengeablePlayerIDsForAchievement(\"ach\", \"p1,p2\")"),
            Op(() => GameCenterBinding.issueAchievementChallenge("ach", new List<string> { "p3" }, null),
                "_gameCenterIssueAchievementChallenge(\"ach\", \"p3\", null)"),
        };

        static object[] Op(Action call, string journal) { return new object[] { call, journal }; }

        static readonly Dictionary<string, string> NoParameters = null;

        // The interstitial and analytics operations and the journal line of what crossed.
        static readonly object[] AdAndAnalyticsOperations =
        {
            Op(() => ChartBoostBinding.init("app", "sig"), "_chartBoostInit(\"app\", \"sig\")"),
            Op(() => ChartBoostBinding.cacheInterstitial(null), "_chartBoostCacheInterstitial(null)"),
            Op(() => ChartBoostBinding.hasCachedInterstitial(""), "_chartBoostHasCachedInterstitial(\"\")"),
            Op(() => ChartBoostBinding.showInterstitial("menu"), "_chartBoostShowInterstitial(\"menu\")"),
            Op(() => ChartBoostBinding.cacheMoreApps(), "_chartBoostCacheMoreApps()"),
            Op(() => ChartBoostBinding.showMoreApps(), "_chartBoostShowMoreApps()"),
            Op(() => ChartBoostBinding.forceOrientation(ScreenOrientation.PortraitUpsideDown),
                "_chartBoostForceOrientation(\"PortraitUpsideDown\")"),
            Op(() => FlurryBinding.startSession("key"), "_flurryStartSession(\"key\")"),
            Op(() => FlurryBinding.logEvent("e", true), "_flurryLogEvent(\"e\", b1)"),
            Op(() => FlurryBinding.logEventWithParameters("e", NoParameters, true), "_flurryLogEventWithParameters(\"e\", \"{}\", b1)"),
            Op(() => FlurryBinding.endTimedEvent("e", new Dictionary<string, string> { { "k", "v" } }),
                "_flurryEndTimedEvent(\"e\", \"{\\\"k\\\":\\\"v\\\"}\")"),
            Op(() => FlurryBinding.setAge(-1), "_flurrySetAge(i-1)"),
            Op(() => FlurryBinding.setGender("f"), "_flurrySetGender(\"f\")"),
            Op(() => FlurryBinding.setUserId(null), "_flurrySetUserId(null)"),
            Op(() => FlurryBinding.setSessionReportsOnCloseEnabled(true), "_flurrySetSessionReportsOnCloseEnabled(b1)"),
            Op(() => FlurryBinding.setSessionReportsOnPauseEnabled(false), "_flurrySetSessionReportsOnPauseEnabled(b0)"),
            Op(() => FlurryBinding.adsInitialize(true), "_flurryAdsInitialize(b1)"),
            Op(() => FlurryBinding.adsSetUserCookies("{\"a\":1}"), "_flurryAdsSetUserCookies(\"{\\\"a\\\":1}\")"),
            Op(() => FlurryBinding.adsClearUserCookies(), "_flurryAdsClearUserCookies()"),
            Op(() => FlurryBinding.adsSetKeywords("{}"), "_flurryAdsSetKeywords(\"{}\")"),
            Op(() => FlurryBinding.adsClearKeywords(), "_flurryAdsClearKeywords()"),
            Op(() => FlurryBinding.fetchAdForSpace("s", 1), "_flurryFetchAdForSpace(\"s\", i1)"),
            Op(() => FlurryBinding.isAdAvailableForSpace("s", 2), "_flurryIsAdAvailableForSpace(\"s\", i2)"),
            Op(() => FlurryBinding.fetchAndDisplayAdForSpace("s", 3), "_flurryFetchAndDisplayAdForSpace(\"s\", i3)"),
            Op(() => FlurryBinding.displayAdForSpace("s", 4), "_flurryDisplayAdForSpace(\"s\", i4)"),
            Op(() => FlurryBinding.removeAdFromSpace("s"), "_flurryRemoveAdFromSpace(\"s\")"),
        };

        [TestCaseSource("AdAndAnalyticsOperations")]
        public void OnThePhoneEachAdOrAnalyticsOperationCrossesAsItsNativeCall(Action call, string journal)
        {
            call();
            Assert.AreEqual(new[] { journal }, Journal());
        }

        [TestCaseSource("AdAndAnalyticsOperations")]
        public void ElsewhereNoAdOrAnalyticsOperationReachesNativeCode(Action call, string journal)
        {
            PluginPlatform.platformOverride = 5;
            call();
            Assert.AreEqual(0, Journal().Length);
        }

        [TestCaseSource("GameServiceOperations")]
        public void OnThePhoneEachOperationCrossesAsItsNativeCall(Action call, string journal)
        {
            call();
            Assert.AreEqual(new[] { journal }, Journal());
        }

        [TestCaseSource("GameServiceOperations")]
        public void ElsewhereNoOperationReachesNativeCode(Action call, string journal)
        {
            PluginPlatform.platformOverride = 3;
            using (LogLines log = new LogLines())
            {
                call();
                Assert.AreEqual(0, Journal().Length);
                Assert.AreEqual(0, log.lines.Count, "nothing is logged either");
            }
        }

        [Test]
        public void ElsewhereQueriesGiveTheirDefaults()
        {
            PluginPlatform.platformOverride = 7;
            ServicePluginProbe.ScriptAuthenticatedGameService("Bob", "G:1");
            ServicePluginProbe.ScriptCachedInterstitial(true);
            Assert.IsFalse(GameCenterBinding.isGameCenterAvailable());
            Assert.IsFalse(GameCenterBinding.isPlayerAuthenticated());
            Assert.AreEqual("", GameCenterBinding.playerAlias());
            Assert.AreEqual("", GameCenterBinding.playerIdentifier());
            Assert.IsFalse(ChartBoostBinding.hasCachedInterstitial(null));
            Assert.IsFalse(FlurryBinding.isAdAvailableForSpace("space", 1));
            Assert.IsFalse(BannerAdBinding.isBannerShown());
            Assert.AreEqual(0, Journal().Length);
        }

        [Test]
        public void OnThePhoneResultsComeBackAndMissingTextsStayNull()
        {
            Assert.IsNull(GameCenterBinding.playerAlias(), "an unreachable service has no alias");
            Assert.IsFalse(GameCenterBinding.isPlayerAuthenticated());
            ServicePluginProbe.ScriptAuthenticatedGameService("B\u00f6b \u2603", "G:123");
            Assert.AreEqual("B\u00f6b \u2603", GameCenterBinding.playerAlias(), "UTF-8 both ways");
            Assert.AreEqual("G:123", GameCenterBinding.playerIdentifier());
            Assert.IsTrue(GameCenterBinding.isPlayerAuthenticated());
            Assert.IsTrue(GameCenterBinding.isGameCenterAvailable());
        }

        [Test]
        public void TextResultsAreReleased()
        {
            ServicePluginProbe.ScriptAuthenticatedGameService(new string('a', 8192), "G:1");
            ServicePluginProbe.SetJournalEnabled(false);
            for (int i = 0; i < 50; ++i)
                GameCenterBinding.playerAlias();
            long before = ServicePluginProbe.HeapInUse();
            for (int i = 0; i < 1000; ++i)
                Assert.AreEqual(8192, GameCenterBinding.playerAlias().Length);
            long grown = ServicePluginProbe.HeapInUse() - before;
            // Kept copies would be 8 MB; what the runtime itself keeps is far below that.
            Assert.Less(grown, 1000L * 8192 / 8, "the native copies are freed");
        }

        [Test]
        public void AMissingListFailsBeforeAnythingIsSent()
        {
            Assert.Throws<ArgumentNullException>(() => GameCenterBinding.loadPlayerData(null, true, true));
            Assert.Throws<ArgumentNullException>(() => GameCenterBinding.issueScoreChallenge(1, 0, "b", null, "m"));
            Assert.AreEqual(0, Journal().Length);
            PluginPlatform.platformOverride = 3;
            Assert.DoesNotThrow(() => GameCenterBinding.loadPlayerData(null, true, true), "the join happens only on the phone");
        }

        [Test]
        public void AnalyticsParametersCrossAsJsonAndAMissingDictionaryAsAnEmptyObject()
        {
            FlurryBinding.logEventWithParameters("level", new Dictionary<string, string> { { "name", "one" }, { "q", "\"" } }, true);
            FlurryBinding.logEventWithParameters("level", null, false);
            FlurryBinding.endTimedEvent("level");
            FlurryBinding.endTimedEvent("level", null);
            FlurryBinding.logEvent("start", false);
            FlurryBinding.setAge(33);
            FlurryBinding.fetchAdForSpace("space", 2);
            Assert.AreEqual(new[]
            {
                "_flurryLogEventWithParameters(\"level\", \"{\\\"name\\\":\\\"one\\\", \\\"q\\\":\\\"\\\\\\\"\\\"}\", b1)",
                "_flurryLogEventWithParameters(\"level\", \"{}\", b0)",
                "_flurryEndTimedEvent(\"level\", \"{}\")",
                "_flurryEndTimedEvent(\"level\", \"{}\")",
                "_flurryLogEvent(\"start\", b0)",
                "_flurrySetAge(i33)",
                "_flurryFetchAdForSpace(\"space\", i2)",
            }, Journal());
        }

        [Test]
        public void InterstitialOrientationCrossesAsTheMembersName()
        {
            ChartBoostBinding.forceOrientation(ScreenOrientation.Portrait);
            ChartBoostBinding.forceOrientation(ScreenOrientation.LandscapeRight);
            ChartBoostBinding.init("app", null);
            Assert.AreEqual(new[]
            {
                "_chartBoostForceOrientation(\"Portrait\")",
                "_chartBoostForceOrientation(\"LandscapeRight\")",
                "_chartBoostInit(\"app\", null)",
            }, Journal());
        }

        [Test]
        public void EventsRunInSubscriptionOrderOncePerSubscription()
        {
            List<string> heard = new List<string>();
            Action<string> first = text => heard.Add("first " + text);
            Action<string> second = text => heard.Add("second " + text);
            ChartBoostManager manager = Make<ChartBoostManager>("Ads");
            manager.didCacheInterstitial("nobody listens");
            ChartBoostManager.didCacheInterstitialEvent += first;
            ChartBoostManager.didCacheInterstitialEvent += second;
            ChartBoostManager.didCacheInterstitialEvent += first;
            try
            {
                manager.didCacheInterstitial("a");
                ChartBoostManager.didCacheInterstitialEvent -= first;
                manager.didCacheInterstitial("b");
            }
            finally
            {
                ChartBoostManager.didCacheInterstitialEvent -= first;
                ChartBoostManager.didCacheInterstitialEvent -= second;
            }
            Assert.AreEqual(new[] { "first a", "second a", "first a", "first b", "second b" }, heard.ToArray());
            manager.didCacheInterstitial("c");
            Assert.AreEqual(5, heard.Count, "no subscriber, no effect");
        }
    }
}
