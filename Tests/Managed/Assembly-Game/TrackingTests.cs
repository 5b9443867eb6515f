using System;
using System.Collections.Generic;
using System.Globalization;
using System.Threading;
using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    using OrvelEngineTests;
    using OrvelPluginTests;

    // The analytics reporter against the native service stand-in's journal, on real frames: the
    // root drains the queue one event a frame.
    [TestFixture]
    public class TrackingTests
    {
        const string Release = "RELEASEKEY0123456789";
        const string Development = "DEVELOPKEY0123456789";

        // One event as it crossed to the native side.
        struct Sent
        {
            public string name;
            public Dictionary<string, string> values;
            public override string ToString() { return name; }
        }

        [SetUp]
        public void Start()
        {
            BagWorldFixture.PrepareRoot();
            Assert.IsNotNull(GameRoot.get_GameFlow(), "the root drains the queue");
            PluginPlatform.platformOverride = PluginPlatform.IPhonePlayer;
            BuildInfo.OverrideForTests(1, 6, 2, 2, 2);
            Tracking.ResetForTests();
            Tracking.ReloadSettingsForTests();
            Tracking.releaseKey = Release;
            Tracking.developmentKey = Development;
            ServicePluginProbe.Reset();
            ServicePluginProbe.SetJournalEnabled(true);
            Tracking.Init();
        }

        [TearDown]
        public void Stop()
        {
            Tracking.ResetForTests();
            Tracking.ReloadSettingsForTests();
            ServicePluginProbe.SetJournalEnabled(false);
            ServicePluginProbe.Reset();
            PluginPlatform.platformOverride = null;
            BuildInfo.ClearOverride();
        }

        static List<Sent> Events()
        {
            var sent = new List<Sent>();
            const string Prefix = "_flurryLogEventWithParameters(";
            foreach (string line in ServicePluginProbe.Journal())
            {
                if (!line.StartsWith(Prefix, StringComparison.Ordinal))
                    continue;
                string arguments = line.Substring(Prefix.Length, line.LastIndexOf(", b", StringComparison.Ordinal) - Prefix.Length);
                List<object> parts = RestKitJson.decodeToList("[" + arguments + "]");
                var values = new Dictionary<string, string>();
                foreach (KeyValuePair<string, object> pair in RestKitJson.decodeToDictionary((string)parts[1]))
                    values[pair.Key] = (string)pair.Value;
                sent.Add(new Sent { name = (string)parts[0], values = values });
            }
            return sent;
        }

        static List<string> Names()
        {
            return Events().ConvertAll(e => e.name);
        }

        static List<string> Sessions()
        {
            return new List<string>(ServicePluginProbe.Journal()).FindAll(l => l.StartsWith("_flurryStartSession", StringComparison.Ordinal));
        }

        // Everything queued so far leaves, one event a frame.
        static List<Sent> Drain()
        {
            ServicePluginProbe.ClearJournal();
            int frames = Tracking.queueCount;
            EngineProbe.RunFrames(frames + 1, 0.02f);
            Assert.AreEqual(0, Tracking.queueCount);
            return Events();
        }

        static Sent Only(string name)
        {
            List<Sent> sent = Events().FindAll(e => e.name == name);
            Assert.AreEqual(1, sent.Count, name + " among " + string.Join(", ", Names().ToArray()));
            return sent[0];
        }

        [Test]
        public void ReportsLeaveOneAFrameAndTheSessionEndFlushesTheRest()
        {
            EngineProbe.RunFrames(2, 0.02f);
            ServicePluginProbe.ClearJournal();
            Tracking.LogScreenAction(0);
            Tracking.LogHelpOpened(2);
            Tracking.LogModeEventA();
            Assert.AreEqual(3, Tracking.queueCount);
            Assert.AreEqual(0, Events().Count, "nothing is sent while reporting");
            var expected = new List<string> { "Tap_Play", "HelpOpened", "IntroFirst" };
            for (int frame = 1; frame <= 3; ++frame)
            {
                EngineProbe.RunFrames(1, 0.02f);
                CollectionAssert.AreEqual(expected.GetRange(0, frame), Names(), "after frame " + frame);
            }
            EngineProbe.RunFrames(1, 0.02f);
            Assert.AreEqual(3, Events().Count);

            ServicePluginProbe.ClearJournal();
            Tracking.LogModeEventB();
            Tracking.LogFacebookShare();
            Tracking.OnQuit();
            Assert.AreEqual(0, Tracking.queueCount, "the session end sends everything at once");
            List<string> names = Names();
            Assert.AreEqual("IntroSecond", names[0]);
            Assert.AreEqual("FacebookInvite", names[1]);
            Assert.AreEqual("Build", names[names.Count - 1]);
            Assert.IsFalse(Tracking.sessionActive);
        }

        [Test]
        public void TheKeyFollowsTheStageAndTheServiceSessionOpensOncePerProcess()
        {
            CollectionAssert.AreEqual(new[] { "_flurryStartSession(\"" + Release + "\")" }, Sessions());
            Tracking.OnPause();
            Tracking.OnResume();
            Tracking.OnPause();
            Tracking.OnResume();
            Assert.AreEqual(1, Sessions().Count, "pauses and resumes open no second service session");
            Assert.IsTrue(Tracking.sessionActive);

            var stages = new[] { new { stage = 0, key = Development }, new { stage = 1, key = Development }, new { stage = 2, key = Release } };
            foreach (var c in stages)
            {
                Tracking.ResetForTests();
                Tracking.ReloadSettingsForTests();
                Tracking.releaseKey = Release;
                Tracking.developmentKey = Development;
                BuildInfo.OverrideForTests(1, 6, 2, 2, c.stage);
                ServicePluginProbe.ClearJournal();
                Tracking.Init();
                CollectionAssert.AreEqual(new[] { "_flurryStartSession(\"" + c.key + "\")" }, Sessions(), "stage " + c.stage);
            }
        }

        [Test]
        public void WithoutAKeyNoSessionOpensAndEventsAreDroppedAtSending()
        {
            Tracking.ResetForTests();
            Tracking.ReloadSettingsForTests();
            Tracking.releaseKey = "";
            ServicePluginProbe.ClearJournal();
            Tracking.Init();
            Tracking.LogScreenAction(2);
            Tracking.LogScreenAction(4);
            Assert.AreEqual(2, Tracking.queueCount, "the queue fills as before");
            EngineProbe.RunFrames(1, 0.02f);
            Assert.AreEqual(1, Tracking.queueCount, "and drains one a frame");
            EngineProbe.RunFrames(2, 0.02f);
            Assert.AreEqual(0, Tracking.queueCount);
            Assert.AreEqual(0, Sessions().Count);
            Assert.AreEqual(0, Events().Count);
        }

        [Test]
        public void PausingInALevelQueuesTheLeaveTheStatesTheSummaryAndTheBuildInOrder()
        {
            Tracking.LogProgress(8);
            Tracking.LogLevelStart(2, 9, 1000, 1, 0);
            Drain();
            EngineProbe.RunFrames(5, 0.02f);
            ServicePluginProbe.ClearJournal();
            Tracking.OnPause();

            var expected = new List<string> { "Leave_09_BON_02", "StateTime_Playing", "Enter_Background", "Session" };
            for (int pack = 0; pack < 10; ++pack)
                expected.Add(Tracking.PackStatsPrefix + Tracking.PackCode(pack));
            expected.Add("LastLevel_None");
            expected.Add("Build");
            CollectionAssert.AreEqual(expected, Names());

            Sent leave = Only("Leave_09_BON_02");
            Assert.AreEqual("DuringAttempt", leave.values[Tracking.KeyLeaveReason]);
            Assert.AreEqual("Background", leave.values[Tracking.KeyLeaveKind]);
            Assert.AreEqual("1000", leave.values[Tracking.KeyScore]);
            Sent lastPack = Only("PackTime_09_BON");
            Assert.AreEqual("1", lastPack.values[Tracking.KeyStarts], "the tenth pack has a slot of its own");
            Assert.AreEqual(leave.values[Tracking.KeyTime], lastPack.values[Tracking.KeyTime]);
            Assert.AreEqual("Background", Only("Session").values[Tracking.KeyEndReason]);
            Assert.AreEqual("Playing", Only("Enter_Background").values[Tracking.KeyPreviousState]);
        }

        // Two levels of pack 1 (one won) and three won ones of pack 10 in the flow, the sound off
        // and an English sheet.
        sealed class ConfiguredGame : IDisposable
        {
            readonly LevelPack[] savedPacks;
            readonly bool savedSound;
            public readonly GameConfig config = GameRoot.get_GameConfig();
            public readonly LevelPack first = new LevelPack { packNumber = 1 };
            public readonly LevelPack tenth = new LevelPack { packNumber = 10 };

            public ConfiguredGame()
            {
                GameFlow flow = GameRoot.get_GameFlow();
                savedPacks = flow.packs;
                savedSound = config.GetSoundSetting();
                first.levels.Add(new LevelInfo { pack = first, stars = 2, bestScore = 100, wins = 1, bonus1 = true });
                first.levels.Add(new LevelInfo { pack = first });
                for (int i = 0; i < 3; ++i)
                    tenth.levels.Add(new LevelInfo { pack = tenth, stars = 1, bestScore = 40, wins = 1 });
                flow.packs = new[] { first, tenth };
                config.SetSoundSetting(false);
                TextTable.AddSheet(new LanguageSheet { sheetName = "EnglishGB", languageName = "English" }, true);
            }

            public void Dispose()
            {
                GameRoot.get_GameFlow().packs = savedPacks;
                config.SetSoundSetting(savedSound);
                TextTable.Reset();
            }
        }

        [Test]
        public void TheConfigurationsCountsTotalsAndLanguageGoIntoTheReports()
        {
            using (ConfiguredGame game = new ConfiguredGame())
            {
                GameConfig config = game.config;
                int sessionsBefore = config.GetSessionCount();
                float playBefore = config.GetTotalPlayTime();
                Tracking.LogProgress(3);  // the session's totals are captured: 5 stars, 220 points
                Assert.AreEqual(5, Tracking.sessionStartStars);
                Assert.AreEqual(220, Tracking.sessionStartScore);
                EngineProbe.RunFrames(10, 0.5f);
                Assert.AreEqual(playBefore + 5f, Tracking.GetTotalPlayTime(), 0.01f, "stored and running play time");

                LevelInfo second = game.first.levels[1];
                Tracking.LogProgress(8);
                Tracking.LogLevelStart(second, 0);
                LevelInfo before = second.Clone();
                second.stars = 3;
                second.bestScore = 250;
                second.wins = 1;
                Tracking.LogLevelEnd(before, -2, 250, 3, 0, 4, "bagged");
                Tracking.LogLevelTotalsIfCompleted(0, game.first, 0.5f);
                Tracking.LogLevelTotalsIfCompleted(9, game.tenth, 1.0f);
                Tracking.LogPackUnlocked("Market");
                Tracking.LogAchievement("full_bag");
                Tracking.LogRatingPrompt(0, 2, 1);
                Tracking.LogPopupChoiceShort(9, 1);
                Tracking.OnPause();
                Assert.AreEqual(sessionsBefore + 1, config.GetSessionCount(), "the summary records the session");
                Assert.Greater(config.GetTotalPlayTime(), playBefore + 4.9f);
                string sessions = (sessionsBefore + 1).ToString(CultureInfo.InvariantCulture);
                string sessionsEarlier = sessionsBefore.ToString(CultureInfo.InvariantCulture);

                Assert.AreEqual(0, Tracking.queueCount, "the session end flushed everything");
                Sent summary = Only("Session");
                Assert.AreEqual(sessions, summary.values[Tracking.KeySessions]);
                Assert.AreEqual("True", summary.values[Tracking.KeyMuted]);
                Assert.AreEqual("3", summary.values[Tracking.KeyStarsGained]);
                Assert.AreEqual("250", summary.values[Tracking.KeyScoreGained]);
                Assert.AreEqual("EnglishGB", summary.values[Tracking.KeyLanguage]);
                Assert.AreEqual("English", Only("Build").values[Tracking.KeyLanguage]);

                Sent milestone = Only(Tracking.LevelCountPrefix + "5");
                Assert.AreEqual("470", milestone.values[Tracking.KeyTotalScore], "the first completion counts itself");
                Assert.AreEqual("8", milestone.values[Tracking.KeyTotalStars]);
                Assert.AreEqual(0, Events().FindAll(e => e.name.StartsWith(Tracking.PackTotalsPrefix + "09")).Count,
                    "a pack complete before the level sends no totals");
                Sent totals = Only(Tracking.PackTotalsPrefix + Tracking.PackCode(0));
                Assert.AreEqual("5", totals.values[Tracking.KeyStars]);
                Assert.AreEqual("1", totals.values[Tracking.KeyAwards]);
                Assert.AreEqual("0.6", totals.values[Tracking.KeyPackRatio]);
                Assert.AreEqual("8", totals.values[Tracking.KeyTotalStars]);
                Assert.AreEqual("470", totals.values[Tracking.KeyTotalScore]);
                Assert.AreEqual(sessionsEarlier, totals.values[Tracking.KeySessions]);
                Sent unlocked = Only(Tracking.PackUnlockedPrefix + "Market");
                Assert.AreEqual("8", unlocked.values[Tracking.KeyTotalStars]);
                Assert.AreEqual(sessionsEarlier, unlocked.values[Tracking.KeySessions]);
                Assert.AreEqual(sessionsEarlier, Only("Achievement_full_bag").values[Tracking.KeySessions]);
                Sent popup = Events().Find(e => e.name.StartsWith(Tracking.PopupPrefix, StringComparison.Ordinal));
                Assert.AreEqual("470", popup.values[Tracking.KeyTotalScore]);
                Assert.AreEqual("8", popup.values[Tracking.KeyTotalStars]);
                Assert.AreEqual(sessionsEarlier, Events().Find(e => e.name.StartsWith(Tracking.RatingPrefix, StringComparison.Ordinal))
                    .values[Tracking.KeySessions]);
            }
        }

        [Test]
        public void ALevelsRecordGivesItsIndexInPackAndStoredValues()
        {
            using (ConfiguredGame game = new ConfiguredGame())
            {
                Tracking.LogProgress(8);
                Tracking.LogLevelStart(game.first.levels[0], 0);
                Assert.AreEqual(0, Tracking.levelIndex);
                Assert.AreEqual(0, Tracking.packIndex);
                Assert.AreEqual(100, Tracking.recordScore);
                Assert.AreEqual(2, Tracking.recordStars);
                Assert.AreEqual(1, Tracking.recordAwards, "the first award alone");
                Tracking.LogLevelStart(game.tenth.levels[2], 9);
                Assert.AreEqual(2, Tracking.levelIndex);
                Assert.AreEqual(9, Tracking.packIndex);
                Assert.AreEqual(40, Tracking.recordScore);
                Assert.AreEqual(0, Tracking.recordAwards);
                Assert.AreEqual(1, Tracking.packStarts[0]);
                Assert.AreEqual(1, Tracking.packStarts[9]);
                using (GameLogLines log = new GameLogLines())
                {
                    Tracking.LogLevelStart(null, 0);
                    Assert.AreEqual(1, log.CountOfType(LogType.Error));
                }
                Assert.AreEqual(2, Tracking.levelIndex, "a missing record changes nothing");
                Assert.AreEqual(1, Tracking.packStarts[0]);
            }
        }

        [Test]
        public void ResumingIntoALevelRestartsItsTimersAndCarriesTheLastValuesOver()
        {
            Tracking.LogProgress(8);
            Tracking.LogLevelStart(0, 1, 100, 1, 0);
            Tracking.LogLevelEnd(-2, 500, 2, 1, 7, "all", 1, 0, 1, 3);
            Tracking.LogLevelStart(0, 1, 100, 1, 0);
            Tracking.OnPause();
            EngineProbe.RunFrames(4, 0.5f);
            Tracking.OnResume();
            Assert.AreEqual("2", Drain().Find(e => e.name == "StateTime_Background").values[Tracking.KeyTime],
                "the paused seconds on the game clock");
            Assert.IsTrue(Tracking.sessionActive);
            Assert.AreEqual(8, Tracking.progressState);
            Assert.AreEqual(500, Tracking.recordScore);
            Assert.AreEqual(2, Tracking.recordStars);
            Assert.AreEqual(1, Tracking.recordAwards);
            Assert.Less(Tracking.SecondsSince(Tracking.levelStart), 0.1f);
            Assert.Less(Tracking.SecondsSince(Tracking.attemptStart), 0.1f);

            EngineProbe.RunFrames(2, 0.02f);
            Tracking.LogLevelStart(0, 1, 100, 1, 0);
            Drain();
            Sent restart = Only("Restart_01_MAR_00");
            Assert.AreEqual("500", restart.values[Tracking.KeyRecordScore]);
            Assert.AreEqual("2", restart.values[Tracking.KeyStars]);
            Assert.AreEqual("1", restart.values[Tracking.KeyAwards]);
        }

        [Test]
        public void StateTimeAndFramesFollowTheGameClockAndARepeatedStateSendsNothing()
        {
            EngineProbe.RunFrames(10, 0.1f);
            Tracking.LogProgress(3);
            Tracking.LogProgress(3);
            Tracking.LogProgress(5);
            List<Sent> sent = Drain();
            CollectionAssert.AreEqual(new[] { "StateTime_Start", "Enter_MainMenu", "StateTime_MainMenu", "Enter_Settings" },
                sent.ConvertAll(e => e.name));
            Dictionary<string, string> start = sent[0].values;
            Assert.AreEqual("1", start[Tracking.KeyTime], "seconds since the reporter started, not since year 1");
            Assert.AreEqual("10", start[Tracking.KeyFps]);
            Assert.AreEqual("0", sent[2].values[Tracking.KeyTime]);
            Assert.AreEqual("0", sent[2].values[Tracking.KeyFps], "no frame rate over no time");
        }

        [Test]
        public void LevelStartsRestartsEndsAndMilestones()
        {
            Tracking.LogProgress(8);
            Tracking.LogLevelStart(4, 0, 0, 0, 0);
            Tracking.LogLevelStart(4, 0, 0, 0, 0);
            Tracking.LogLevelEnd(1, 20, 0, 0, 2, "x", 0, 0, 0, 0);
            Tracking.LogLevelStart(4, 0, 0, 0, 0);
            Tracking.LogLevelEnd(-2, 300, 2, 1, 5, "y", 0, 0, 0, 1);
            Tracking.LogLevelStart(4, 0, 0, 0, 0);
            Tracking.LogLevelEnd(-2, 400, 3, 1, 5, "z", 2, 1, 1, 1);
            Tracking.LogLevelStart(4, 0, 0, 0, 0);
            Assert.AreEqual(1, Tracking.restartCount, "only a start while an attempt runs is a restart");
            Tracking.LogLevelEnd(-2, 400, 3, 1, 5, "z", 3, 1, 2, 1);
            Tracking.LogLevelStart(5, 0, 0, 0, 0);
            List<string> names = Drain().ConvertAll(e => e.name);
            CollectionAssert.AreEqual(new[] {
                "Enter_Playing",
                "Restart_00_COR_04", "Fail_00_COR_04", "Complete_00_COR_04",
                "FirstStar - 00_COR_04", "SecondStar - 00_COR_04", "FirstAward - 00_COR_04", "LevelsCompleted_1",
                "Complete_00_COR_04", "ThirdStar - 00_COR_04",
                "Complete_00_COR_04", "Leave_00_COR_04" }, names.GetRange(1, names.Count - 1));

            Sent fail = Only("Fail_00_COR_04");
            Assert.AreEqual(Tracking.KeyTime, fail.values[Tracking.KeyFailureReason]);
            Assert.AreEqual("x", fail.values[Tracking.KeySummary]);
            Sent third = Only("ThirdStar - 00_COR_04");
            Assert.AreEqual("4", third.values[Tracking.KeyAttempts]);
            Sent leave = Only("Leave_00_COR_04");
            Assert.AreEqual("OtherLevel", leave.values[Tracking.KeyLeaveReason]);
            Assert.AreEqual("InGame", leave.values[Tracking.KeyLeaveKind]);
            Assert.AreEqual("3", leave.values[Tracking.KeyCompletions]);
            Assert.AreEqual("1", leave.values[Tracking.KeyFails]);
            Assert.AreEqual(0, Tracking.restartCount, "another level starts its counts afresh");

            Tracking.LogLevelEnd(-2, 1, 0, 0, 0, "", 0, 0, 0, 2);
            Tracking.LogLevelStart(5, 0, 0, 0, 0);
            Tracking.LogLevelEnd(-2, 1, 0, 0, 0, "", 0, 0, 0, 5);
            Tracking.LogLevelStart(5, 0, 0, 0, 0);
            Tracking.LogLevelEnd(-2, 1, 0, 0, 0, "", 0, 0, 1, 5);
            CollectionAssert.AreEqual(new[] { "LevelsCompleted_5" },
                Drain().ConvertAll(e => e.name).FindAll(n => n.StartsWith(Tracking.LevelCountPrefix, StringComparison.Ordinal)),
                "2 is no milestone, and a repeated completion never sends one");
        }

        [Test]
        public void PackTotalsAndNumbersUseTheInvariantCulture()
        {
            CultureInfo saved = Thread.CurrentThread.CurrentCulture;
            try
            {
                Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
                Tracking.LogLevelTotals(3, 14, 5, 0.5f);
                Sent totals = Drain()[0];
                Assert.AreEqual("PackDone_03_DEL", totals.name);
                Assert.AreEqual("0.5", totals.values[Tracking.KeyPackRatio]);
                Assert.AreEqual("14", totals.values[Tracking.KeyStars]);
                Assert.AreEqual("5", totals.values[Tracking.KeyAwards]);
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = saved;
            }
        }

        [Test]
        public void BracketBoundaries()
        {
            var scores = new[] {
                new { value = 500000, label = "ScoreLow" }, new { value = 500001, label = "Score500K" },
                new { value = 1000000, label = "Score500K" }, new { value = 1000001, label = "Score1M" },
                new { value = 6000000, label = "Score5M" }, new { value = 6000001, label = "Score6M" },
                new { value = -5, label = "ScoreLow" } };
            foreach (var c in scores)
                Assert.AreEqual(c.label, Tracking.ScoreLabel(c.value), "score " + c.value);
            var coins = new[] {
                new { value = 1000, label = "CoinsLow" }, new { value = 1001, label = "Coins1000" },
                new { value = 2001, label = "Coins2000" }, new { value = 3000, label = "Coins2000" },
                new { value = 3001, label = "Coins3000" } };
            foreach (var c in coins)
                Assert.AreEqual(c.label, Tracking.CoinLabel(c.value), "coins " + c.value);

            Tracking.LogScoreBracket(500001, 1000, new Dictionary<string, int> { { "Milk", 2 }, { "Eggs", 12 } });
            List<Sent> sent = Drain();
            CollectionAssert.AreEqual(new[] { "Score500K", "CoinsLow", "ScoreBracket" }, sent.ConvertAll(e => e.name));
            Assert.AreEqual("12", sent[0].values["Eggs"]);
            Assert.AreEqual("2", sent[1].values["Milk"]);
            Assert.AreEqual("CoinsLow", sent[2].values[Tracking.KeyCoinBracket]);
        }

        [Test]
        public void PopupSubjectsAndOneEventReports()
        {
            Tracking.LogPopupChoice(2, 7, 1);
            Tracking.LogPopupChoiceShort(2, 0);
            var reports = new[] {
                new { report = (Action)(() => Tracking.LogScreenAction(21)), name = "Tap_Rate", key = Tracking.KeyTime, value = "0" },
                new { report = (Action)(() => Tracking.LogScreenAction(22)), name = "Tap_Unknown", key = Tracking.KeyTime, value = "0" },
                new { report = (Action)(() => Tracking.LogRatingPrompt(1, 2, 1)), name = "Rating_Menu", key = Tracking.KeyRatingChoice, value = "Never" },
                new { report = (Action)(() => Tracking.LogPackSelected("Deli")), name = "PackSelected_Deli", key = Tracking.KeyTime, value = "0" },
                new { report = (Action)(() => Tracking.LogPackUnlocked("Dairy")), name = "PackUnlocked_Dairy", key = Tracking.KeyTime, value = "0" },
                new { report = (Action)(() => Tracking.LogAchievement("full_bag")), name = "Achievement_full_bag", key = Tracking.KeyTime, value = "0" },
                new { report = (Action)(() => Tracking.LogFacebookState(3)), name = "FacebookLogin", key = Tracking.KeySource, value = "Results" },
                new { report = (Action)(() => Tracking.LogFacebookAction(0)), name = "FacebookLogout", key = Tracking.KeySource, value = "Hud" },
                new { report = (Action)(() => Tracking.LogHelpOpened(2)), name = "HelpOpened", key = Tracking.KeySource, value = "PauseMenu" },
                new { report = (Action)(() => Tracking.LogPowerupUsed("magnet")), name = "PowerupUsed", key = Tracking.KeyLevel, value = "magnet" },
                new { report = (Action)(() => Tracking.LogThemeAction(30, 45)), name = "ThemeCoins", key = Tracking.KeyValueB, value = "45" },
                new { report = (Action)(() => Tracking.LogShopOpened(1250)), name = "ShopOpened", key = Tracking.KeyBalance, value = "1250" },
                new { report = (Action)(() => Tracking.LogShopItem("shop_rate")), name = "ShopItem_shop_rate", key = Tracking.KeyTime, value = "0" },
            };
            foreach (var r in reports)
                r.report();
            Tracking.LogFacebookShare();
            Tracking.LogModeEventA();
            Tracking.LogModeEventB();
            List<Sent> sent = Drain();
            CollectionAssert.AreEqual(new[] { "Popup_02_BAK_07", "Popup_02_BAK_07 - No", "Popup_02_BAK", "Popup_02_BAK - Yes" },
                sent.GetRange(0, 4).ConvertAll(e => e.name));
            Assert.AreEqual("No", sent[0].values[Tracking.KeyChoice]);
            Assert.IsFalse(sent[1].values.ContainsKey(Tracking.KeyChoice));
            for (int i = 0; i < reports.Length; ++i)
            {
                Sent one = sent[4 + i];
                Assert.AreEqual(reports[i].name, one.name);
                Assert.AreEqual(reports[i].value, one.values[reports[i].key], one.name);
            }
            CollectionAssert.AreEqual(new[] { "FacebookInvite", "IntroFirst", "IntroSecond" },
                sent.GetRange(4 + reports.Length, 3).ConvertAll(e => e.name));
            Assert.AreEqual(0, sent[4 + reports.Length].values.Count);
        }

        [Test]
        public void TheLevelBrowseIsSentOncePerSession()
        {
            for (int i = 0; i < 4; ++i)
                Tracking.LogLevelBrowse();
            Assert.AreEqual(1, Drain().FindAll(e => e.name == "LevelBrowse").Count);
            Tracking.OnPause();
            Tracking.OnResume();
            Tracking.LogLevelBrowse();
            Tracking.LogLevelBrowse();
            Assert.AreEqual(1, Drain().FindAll(e => e.name == "LevelBrowse").Count, "a new session browses once more");
        }

        [Test]
        public void StoreNamesByTarget()
        {
            var named = new Dictionary<int, string> {
                { 0, "AppStore" }, { 1, "AppStore" }, { 2, "MacStore" }, { 4, "GooglePlay" }, { 5, "Amazon" }, { 6, "Nook" },
                { 7, "Samsung" }, { 8, "Windows" }, { 9, "WindowsPhone" }, { 10, "BlackBerry" }, { 14, "Web" }, { 15, "Steam" } };
            foreach (int target in new[] { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 40 })
            {
                string expected = named.ContainsKey(target) ? named[target] : Tracking.DefaultStoreName;
                Assert.AreEqual(expected, Tracking.StoreName(target), "target " + target);
            }
            BuildInfo.OverrideForTests(5, 6, 3, 2, 2);
            Tracking.LogBuildInfo();
            Sent build = Drain()[0];
            Assert.AreEqual("Amazon", build.values[Tracking.KeyStore]);
            Assert.AreEqual("Deluxe", build.values[Tracking.KeyVariant]);
        }

        [Test]
        public void IndicesOutsideTheTablesAreNamedUnknownAndCountedNowhere()
        {
            Tracking.LogProgress(8);
            Tracking.LogLevelStart(1, 12, 0, 0, 0);
            Tracking.LogLevelEnd(9, 0, 0, 0, 0, null, 0, 0, 0, 0);
            Tracking.LogProgress(42);
            Tracking.LogRatingPrompt(-1, 5, 9);
            List<Sent> sent = Drain();
            CollectionAssert.Contains(sent.ConvertAll(e => e.name), "Fail_12_Unknown_01");
            CollectionAssert.Contains(sent.ConvertAll(e => e.name), "Enter_Unknown");
            Assert.AreEqual(Tracking.Unknown, Only("Fail_12_Unknown_01").values[Tracking.KeyFailureReason]);
            CollectionAssert.AreEqual(new int[Tracking.PackSlots], Tracking.packStarts, "no pack counted the start");
            CollectionAssert.AreEqual(new float[Tracking.PackSlots], Tracking.packSeconds);
        }
    }
}
