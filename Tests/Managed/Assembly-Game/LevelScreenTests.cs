using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The screens over a flow whose scenes are names only.
    public abstract class LevelFlowFixture : LevelScreenFixture
    {
        protected GameFlow flow;
        protected readonly List<string> loaded = new List<string>();

        [SetUp]
        public void StubScenes()
        {
            flow = GameRoot.get_GameFlow();
            flow.sceneName = () => "Level";
            flow.sceneLoader = n => { loaded.Add(n); return None(); };
            flow.sceneBreak = None;
            loaded.Clear();
        }

        static IEnumerator None() { yield break; }

        [TearDown]
        public void RestoreScenes()
        {
            flow.StopAllCoroutines();
            flow.sceneName = null;
            flow.sceneLoader = null;
            flow.sceneBreak = null;
            flow.state = GameState.None;
        }

        protected LevelPack Pack(int levels)
        {
            LevelPack pack = new LevelPack { packNumber = 1 };
            for (int i = 0; i < levels; ++i)
            {
                LevelInfo level = new LevelInfo { pack = pack, sceneName = "Level" + i };
                pack.levels.Add(level);
            }
            pack.currentLevel = 0;
            flow.currentPack = pack;
            return pack;
        }
    }

    [TestFixture]
    public class OverlayTests : LevelFlowFixture
    {
        InGameOverlay overlay;
        HudCounter widget;
        int pauses;

        InGameOverlay MakeOverlay()
        {
            GameObject o = Keep(new GameObject("Overlay"));
            o.SetActive(false);
            InGameOverlay made = o.AddComponent<InGameOverlay>();
            made.pauseButton = Button("Pause");
            made.restartButton = Button("Restart");
            for (int i = 0; i < 3; ++i)
            {
                StateSpriteAlt bar = Star("Bar" + i);
                bar.width = 2f;
                bar.height = 0.5f;
                made.starBars.Add(bar);
            }
            made.closeCallback = () => ++pauses;
            return made;
        }

        [SetUp]
        public void Make()
        {
            widget = Keep(new GameObject("Widget")).AddComponent<HudCounter>();
            widget.threshold1 = 10; widget.threshold2 = 20; widget.threshold3 = 30;
            mode.objective = widget;
            pauses = 0;
        }

        [Test]
        public void AFillReachingOneFromBelowStartsOneStarFlight()
        {
            widget.SetValue(5);
            overlay = MakeOverlay();
            overlay.gameObject.SetActive(true);
            Frames(1);
            Assert.AreEqual(0, overlay.StarFlights);
            Assert.AreEqual(1f, overlay.starBars[0].width, 1e-4f, "half full");
            widget.SetValue(10);
            Frames(1);
            Assert.AreEqual(1, overlay.StarFlights);
            widget.SetValue(12);
            Frames(2);
            Assert.AreEqual(1, overlay.StarFlights, "each star once");
            Assert.IsTrue(overlay.starReached[0]);
            Assert.IsFalse(overlay.starReached[1]);
        }

        [Test]
        public void AFillAlreadyFullAtTheStartIsNeverCelebrated()
        {
            widget.SetValue(25);
            overlay = MakeOverlay();
            overlay.gameObject.SetActive(true);
            Frames(3);
            Assert.AreEqual(0, overlay.StarFlights);
            Assert.AreEqual(2f, overlay.starBars[1].width, 1e-4f);
        }

        [Test]
        public void TheRestartOfAOneLevelPackIsHiddenAndOffAndRestartWaitsForTheDrag()
        {
            Pack(1);
            overlay = MakeOverlay();
            overlay.gameObject.SetActive(true);
            Frames(1);
            Assert.IsFalse(overlay.restartButton.ControlEnabled);
            Assert.IsTrue(overlay.restartButton.IsHidden);

            Pack(3);
            InGameOverlay other = MakeOverlay();
            other.gameObject.SetActive(true);
            Frames(1);
            Assert.IsTrue(other.restartButton.ControlEnabled);
            drag.draggedGrocery = MakeGrocery(1, 0, 0);
            POINTER_INFO tap = Tap();
            other.OnRestartTap(ref tap);
            Assert.IsFalse(flow.restartRequested, "nothing during a drag");
            Assert.IsTrue(other.restartButton.ControlEnabled);
            drag.draggedGrocery = null;
            other.OnRestartTap(ref tap);
            Assert.IsTrue(flow.restartRequested, "the level is played again without its intro");
            Assert.IsFalse(other.restartButton.ControlEnabled);
        }

        [Test]
        public void APauseTapDuringADragDropsTheGroceryFirst()
        {
            overlay = MakeOverlay();
            overlay.gameObject.SetActive(true);
            Frames(1);
            drag.draggedGrocery = MakeGrocery(1, 0, 0);
            bool draggingAtPause = true;
            overlay.closeCallback = () => { draggingAtPause = drag.IsDragging(); ++pauses; };
            POINTER_INFO tap = Tap();
            overlay.OnCloseTap(ref tap);
            Assert.AreEqual(1, pauses);
            Assert.IsFalse(draggingAtPause);
        }

        [Test]
        public void WithoutAScoreWidgetTheBarsStayEmptyAndNothingIsLogged()
        {
            mode.objective = null;
            using (LogRecorder log = new LogRecorder())
            {
                overlay = MakeOverlay();
                overlay.gameObject.SetActive(true);
                Frames(3);
                Assert.AreEqual(0, log.Count(LogType.Error) + log.Count(LogType.Exception), string.Join("\n", log.lines.ToArray()));
            }
            Assert.AreEqual(0f, overlay.starBars[0].width);
            Assert.AreEqual(0, overlay.StarFlights);
        }

        [Test]
        public void AfterTheLevelEndsThePauseButtonStaysOff()
        {
            overlay = MakeOverlay();
            overlay.gameObject.SetActive(true);
            Frames(1);
            overlay.EnablePauseButton();
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagScored, bag.info));
            Assert.IsTrue(overlay.pauseButton.ControlEnabled, "play goes on");
            mode.finished = true;
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagScored, bag.info));
            Assert.IsFalse(overlay.pauseButton.ControlEnabled);
        }
    }

    [TestFixture]
    public class IntroAndCardTests : LevelFlowFixture
    {
        LevelIntroScreen intro;

        LevelIntroScreen MakeIntro()
        {
            GameObject o = Keep(new GameObject("Intro"));
            LevelIntroScreen made = o.AddComponent<LevelIntroScreen>();
            made.bestText = Text("Best");
            made.bestText.transform.parent = o.transform;
            for (int i = 0; i < 3; ++i)
            {
                made.stars[i] = Star("Star" + i);
                made.stars[i].transform.parent = o.transform;
            }
            made.playButton = Button("Play");
            made.playButton.transform.parent = o.transform;
            made.backButton = Button("Back");
            return made;
        }

        // best result, clock, the best text
        [TestCase(0, false, LevelScreens.NoRecordKey)]
        [TestCase(75, true, "1:15")]
        [TestCase(95, true, "1:35")]
        [TestCase(1234, false, "1,234")]
        public void TheBestLineNamesTheRecord(int best, bool clock, string expected)
        {
            string text = LevelScreens.BestText(new LevelInfo { bestScore = best }, clock);
            Assert.AreEqual(best == 0 ? TextTable.GetText(expected) : expected, text);
        }

        [Test]
        public void TheIntroLightsTheBestStarsAndPlayStartsTheLevelOnce()
        {
            intro = MakeIntro();
            int plays = 0;
            LevelInfo record = new LevelInfo { stars = 2, bestScore = 0 };
            intro.Open(null, null, record, () => ++plays);
            Assert.AreEqual(1, ((RecordingStar)intro.stars[0]).state);
            Assert.AreEqual(1, ((RecordingStar)intro.stars[1]).state);
            Assert.AreEqual(-1, ((RecordingStar)intro.stars[2]).state, "only two stars");
            Assert.IsTrue(GameFlow.ButtonsEnabled);
            Assert.IsNotNull(ScreenOrientationHelper.firstHandler, "the first orientation event goes back");
            POINTER_INFO tap = Tap();
            intro.OnPlayTap(ref tap);
            Assert.AreEqual(1, plays);
            Assert.IsFalse(intro.playButton.ControlEnabled, "disabled at once");
            intro.OnPlayTap(ref tap);
            Assert.AreEqual(1, plays, "the callback is gone");
            Assert.IsFalse(GameFlow.ButtonsEnabled);
        }

        [Test]
        public void TheCloseFadesEverythingOutAndParksTheScreen()
        {
            intro = MakeIntro();
            intro.Open(null, null, new LevelInfo(), () => { });
            POINTER_INFO tap = Tap();
            intro.OnPlayTap(ref tap);
            Frames(15);
            Assert.AreNotEqual(LevelScreens.ParkedIntro, intro.transform.position, "still fading at 0.25 s");
            Assert.Greater(intro.bestText.Color.a, 0.2f);
            Frames(20);
            Assert.AreEqual(LevelScreens.ParkedIntro, intro.transform.position);
            Assert.AreEqual(0f, intro.bestText.Color.a, 1e-4f);
            foreach (StateSpriteBase star in intro.stars)
                Assert.AreEqual(0f, star.Color.a, 1e-4f);
        }

        GroceryCard Card()
        {
            GroceryCard card = Keep(new GameObject("Card")).AddComponent<GroceryCard>();
            card.firstMark = Group("FirstMark");
            card.secondMark = Group("SecondMark");
            card.lockIcon = Group("Lock");
            return card;
        }

        static IEnumerator Timed(IEnumerator inner, List<string> trace, GroceryCard card)
        {
            float start = Time.time;
            while (inner.MoveNext())
            {
                trace.Add(string.Format(System.Globalization.CultureInfo.InvariantCulture, "{0:0.0} first={1} second={2} revealed={3}",
                    Time.time - start, card.firstMark.localScale.x > 0 ? 1 : 0, card.secondMark.localScale.x > 0 ? 1 : 0,
                    card.secondRevealed ? 1 : 0));
                yield return inner.Current;
            }
            trace.Add("done " + (Time.time - start).ToString("0.0", System.Globalization.CultureInfo.InvariantCulture));
        }

        // before (first, second), after, the steps with their times
        [TestCase(true, false, true, false, new[] { "done 0.0" })]
        [TestCase(false, false, true, false, new[] { "0.0 first=0 second=0 revealed=0", "1.0 first=1 second=0 revealed=1", "done 2.0" })]
        [TestCase(true, false, true, true, new[] { "0.0 first=0 second=0 revealed=1", "done 1.0" })]
        [TestCase(false, false, false, true, new[] { "0.0 first=0 second=0 revealed=1", "1.0 first=0 second=0 revealed=1", "done 2.0" })]
        [TestCase(false, false, true, true, new[] { "0.0 first=0 second=0 revealed=0", "1.0 first=1 second=0 revealed=1",
            "2.0 first=1 second=0 revealed=1", "done 3.0" })]
        public void NewMarksAreRevealedASecondApartInOrder(bool b1, bool b2, bool a1, bool a2, string[] steps)
        {
            GroceryCard card = Card();
            card.secondRevealed = b1 || b2;
            card.firstMark.localScale = Vector3.zero;
            card.secondMark.localScale = Vector3.zero;
            List<string> trace = new List<string>();
            card.StartCoroutine(Timed(card.RevealRoutine(new LevelInfo { bonus1 = b1, bonus2 = b2 },
                new LevelInfo { bonus1 = a1, bonus2 = a2 }), trace, card));
            FramesUntil(() => trace.Count > 0 && trace[trace.Count - 1].StartsWith("done"), 400);
            CollectionAssert.AreEqual(steps, trace);
        }
    }

    [TestFixture]
    public class PauseScreenTests : LevelFlowFixture
    {
        [TestCase(11, true)]
        [TestCase(8, false)]
        public void TheAchievementsButtonComesOnlyWithTheSecondKindOfGameService(int platformCode, bool offered)
        {
            System.Func<int> savedPlatform = GameCenterReporter.platform;
            GameCenterReporter.platform = () => platformCode;
            try
            {
                GameObject edge = Keep(new GameObject(GameNames.RightEdgeMarker));
                edge.transform.position = new Vector3(4f, 6f, 0f);
                GameObject prefab = Keep(new GameObject("AchievementsPrefab"));
                prefab.AddComponent<UIPushButton>();
                prefab.transform.position = new Vector3(0f, -1000f, 0f);
                GameObject host = Keep(new GameObject("Pause"));
                host.SetActive(false);
                GameOverScreen pause = host.AddComponent<GameOverScreen>();
                pause.achievementsPrefab = prefab;
                host.transform.position = new Vector3(0f, 0f, -16f);
                host.SetActive(true);
                Frames(1);
                Assert.AreEqual(offered, pause.achievementsButton != null);
                if (!offered)
                    return;
                Keep(pause.achievementsButton.gameObject);
                Assert.AreEqual(new Vector3(4.3f, 6.3f, -16f), pause.achievementsButton.transform.position);
                Assert.IsTrue(pause.achievementsButton.IsHidden, "hidden until the screen shows it");
            }
            finally
            {
                GameCenterReporter.platform = savedPlatform;
            }
        }

        // Back and restart stand as far in from the edge markers as the phone's scene puts them
        // (3 units), whatever the view's width; without the markers they keep the scene's places.
        [TestCase(true)]
        [TestCase(false)]
        public void BackAndRestartKeepTheirDistanceFromTheViewsEdges(bool markers)
        {
            if (markers)
            {
                Keep(new GameObject(GameNames.LeftEdgeMarker)).transform.position = new Vector3(-13.3f, 0f, 0f);
                Keep(new GameObject(GameNames.RightEdgeMarker)).transform.position = new Vector3(13.3f, 0f, 0f);
            }
            GameObject host = Keep(new GameObject("Pause"));
            host.SetActive(false);
            host.transform.position = LevelScreens.ParkedPause;
            GameOverScreen pause = host.AddComponent<GameOverScreen>();
            pause.backButton = Button("Back");
            pause.restartButton = Button("Restart");
            pause.resumeButton = Button("Resume");
            foreach (UIPushButton b in new[] { pause.backButton, pause.restartButton, pause.resumeButton })
                b.transform.parent = host.transform;
            pause.backButton.transform.localPosition = new Vector3(-7f, -12f, 0f);
            pause.restartButton.transform.localPosition = new Vector3(7f, -12f, 0f);
            pause.resumeButton.transform.localPosition = new Vector3(0f, -12f, 0f);
            host.SetActive(true);
            Frames(1);
            Assert.AreEqual(markers ? -10.3f : -7f, pause.backButton.transform.localPosition.x, 1e-4f);
            Assert.AreEqual(markers ? 10.3f : 7f, pause.restartButton.transform.localPosition.x, 1e-4f);
            Assert.AreEqual(-12f, pause.restartButton.transform.localPosition.y, "the height is the scene's");
            Assert.AreEqual(0f, pause.resumeButton.transform.localPosition.x, "resume stays in the middle");
        }

        [Test]
        public void PausingParksTheScreenInFrontAndResumeRestoresTheLevel()
        {
            GameOverScreen pause = Keep(new GameObject("Pause")).AddComponent<GameOverScreen>();
            pause.resumeButton = Button("Resume");
            mode.pauseScreen = pause;
            pause.Close();
            Assert.AreEqual(LevelScreens.ParkedPause, pause.transform.position);
            SoundManager sounds = GameRoot.get_SoundManager();
            mode.OpenPauseScreen();
            Assert.AreEqual(new Vector3(0, 0, -16), pause.transform.position);
            Assert.AreEqual(0f, Time.timeScale);
            Assert.IsTrue(flow.paused);
            Assert.AreEqual(0.2f, sounds.musicVolume, 1e-5f);
            Assert.IsNotNull(ScreenOrientationHelper.firstHandler);
            Assert.IsNull(ScreenOrientationHelper.secondHandler);

            // The third orientation event resumes.
            ScreenOrientationHelper.thirdHandler();
            Assert.AreEqual(1f, Time.timeScale);
            Assert.IsFalse(flow.paused);
            Assert.AreEqual(1f, sounds.musicVolume, 1e-5f);
            Assert.AreEqual(LevelScreens.ParkedPause, pause.transform.position);
            ScreenOrientationHelper.firstHandler();
            Assert.AreEqual(0f, Time.timeScale, "the mode's slots: an interruption pauses again");
            Assert.IsTrue(pause.IsOpen);

            // The first acts as back: the level grid of goal kind 0.
            mode.goalKind = 0;
            ScreenOrientationHelper.firstHandler();
            Assert.AreEqual(1f, Time.timeScale);
            Assert.AreEqual(GameState.PackSelect, flow.state);
        }
    }

    [TestFixture]
    public class ResultsScreenTests : LevelFlowFixture
    {
        ResultsScreen results;
        HudCounter widget;

        [SetUp]
        public void MakeResults()
        {
            GameObject o = Keep(new GameObject("Results"));
            results = o.AddComponent<ResultsScreen>();
            results.backButton = Button("Back");
            results.retryButton = Button("Retry");
            results.nextButton = Button("Next");
            results.backGroup = Group("BackGroup");
            results.retryGroup = Group("RetryGroup");
            results.nextGroup = Group("NextGroup");
            results.goalArea = Keep(new GameObject("GoalArea"));
            results.goalArea.transform.position = new Vector3(2f, 1f, 0f);
            results.captionText = Text("Caption");
            for (int i = 0; i < 3; ++i)
                results.thresholdTexts[i] = Text("Threshold" + i);
            widget = Keep(new GameObject("Widget")).AddComponent<HudCounter>();
            widget.threshold1 = 10; widget.threshold2 = 20; widget.threshold3 = 30;
            mode.objective = widget;
        }

        [TearDown]
        public void ResetBanner()
        {
            BannerAds.bannerHeight = 0f;
        }

        bool Opened(bool won, LevelInfo before, LevelInfo after)
        {
            IEnumerator open = results.Show(won, before, after);
            results.StartCoroutine(open);
            return results.ButtonsEnabled;
        }

        [Test]
        public void AOneLevelPackWithALeaderboardOffersItWhileTheGameServiceIsReady()
        {
            results.leaderboardGroup = Group("BoardGroup");
            results.leaderboardButton = Button("Board");
            OrvelPluginTests.ServicePluginProbe.Reset();
            OrvelPluginTests.ServicePluginProbe.SetJournalEnabled(true);
            OrvelPluginTests.ServicePluginProbe.ScriptAuthenticatedGameService("Me", "G:1");
            GameCenterControl.Init();
            GameCenterReporter.Init();
            try
            {
                // levels in the pack, pack kind (5 has a leaderboard, 7 none), offered
                int[][] cases = { new[] { 1, 5, 1 }, new[] { 3, 5, 0 }, new[] { 1, 7, 0 } };
                foreach (int[] c in cases)
                {
                    Pack(c[0]).packKind = c[1];
                    results.leaderboardGroup.localScale = Vector3.zero;
                    Opened(true, new LevelInfo(), new LevelInfo());
                    Frames(60);
                    results.StopAllCoroutines();
                    Assert.AreEqual(c[2] == 1 ? 1f : 0f, results.leaderboardGroup.localScale.x, 1e-3f, c[0] + " levels, kind " + c[1]);
                }
                Pack(1).packKind = 5;
                POINTER_INFO tap = new POINTER_INFO { kind = (int)PointerEventKind.Tap };
                results.OnLeaderboardTap(ref tap);
                CollectionAssert.Contains(OrvelPluginTests.ServicePluginProbe.Journal(),
                    "_gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(i2, \"" + GameCenterReporter.IdPrefix + "pack5\")");
            }
            finally
            {
                GameCenterReporter.Reset();
                GameCenterControl.Reset();
                OrvelPluginTests.ServicePluginProbe.SetJournalEnabled(false);
                OrvelPluginTests.ServicePluginProbe.Reset();
            }
        }

        [Test]
        public void ALostLevelExplainsItselfAndEnablesTheButtonsAtOnce()
        {
            widget.SetValue(3);
            foreach (UIPushButton b in new[] { results.backButton, results.retryButton, results.nextButton })
                b.ControlEnabled = false;
            Assert.IsTrue(Opened(false, new LevelInfo(), new LevelInfo()), "in the same frame");
            Assert.AreEqual(widget.GetLabel().ToUpperInvariant(), results.captionText.Text.ToUpperInvariant(), "the widget's caption");
            Assert.IsTrue(results.thresholdTexts[1].IsHidden && results.thresholdTexts[2].IsHidden, "only the missed first target");
            Assert.IsFalse(results.thresholdTexts[0].IsHidden);
        }

        [Test]
        public void ATimeUpShowsTheLimitAndATrackerShowsItsRowCentredOnTheGoalArea()
        {
            GameObject timeUp = Keep(new GameObject("TimeUp"));
            Text("Limit").transform.parent = timeUp.transform;
            timeUp.SetActive(false);
            results.timeUpPrefab = timeUp;
            HintRule limit = Keep(new GameObject("Limit")).AddComponent<HintRule>();
            limit.timeLimit = 5f;
            mode.failedRule = limit;
            Opened(false, new LevelInfo(), new LevelInfo());
            Assert.IsFalse(results.goalArea.activeSelf);
            Assert.IsNotNull(results.failurePart);
            Assert.AreEqual(GameUtil.FormatTime(5f), results.failurePart.GetComponentsInChildren<SpriteText>(true)[0].Text);
            Assert.AreEqual(results.goalArea.transform.position, results.failurePart.transform.position);

            UIPrefabLibrary ui = GameResources.get_UIPrefabs();
            GameObject savedIcon = ui.trackerIconPrefab;
            GameObject icon = Keep(new GameObject("TrackerIcon"));
            icon.SetActive(false);
            ui.trackerIconPrefab = icon;
            try
            {
                GoalTrackerRule tracker = Keep(new GameObject("Tracker")).AddComponent<GoalTrackerRule>();
                tracker.maxCount = 2;
                mode.failedRule = tracker;
                results.goalArea.SetActive(true);
                Opened(false, new LevelInfo(), new LevelInfo());
                Transform row = results.failurePart.transform;
                Assert.AreEqual(3, row.childCount);
                float[] xs = { row.GetChild(0).position.x, row.GetChild(1).position.x, row.GetChild(2).position.x };
                Assert.AreEqual(1.8f, xs[1] - xs[0], 1e-4f);
                Assert.AreEqual(3.6f, xs[2] - xs[0], 1e-4f);
                Assert.AreEqual(2f, (xs[0] + xs[2]) * 0.5f, 1e-4f, "centred on the goal area");
                Assert.AreEqual(Vector3.one * 1.5f, row.GetChild(0).localScale);
            }
            finally
            {
                ui.trackerIconPrefab = savedIcon;
            }
        }

        [Test]
        public void AClockLevelWithoutAPreviousBestShowsTheBadgeAndBannersShrinkTheButtons()
        {
            HudStars clock = Keep(new GameObject("Clock")).AddComponent<HudStars>();
            clock.threshold1 = 90; clock.threshold2 = 60; clock.threshold3 = 45;
            clock.ascending = false;
            clock.starDelay = 0f;
            clock.value = 70f;
            mode.objective = clock;
            BannerAds.bannerHeight = 1f;
            results.MakeRoomForBanner();
            Assert.AreEqual(0.8f, results.bannerFactor);
            Opened(true, new LevelInfo { bestScore = 0 }, new LevelInfo { bestScore = 70 });
            FramesUntil(() => results.ButtonsEnabled, 200);
            Assert.IsTrue(results.newBestShown);
            Assert.AreEqual(0.8f, results.backGroup.localScale.x, 1e-3f, "the groups grow to 0.8");
        }

        [Test]
        public void NextAfterTheLastLevelOfAPackOpensTheGrid()
        {
            LevelPack pack = Pack(3);
            pack.currentLevel = 2;
            results.Next();
            Assert.AreEqual(GameState.PackSelect, flow.state);
            pack.currentLevel = 0;
            pack.levels[1].SetUnlocked(true);
            results.Next();
            Assert.AreEqual(GameState.Playing, flow.state);
            Assert.AreEqual(1, pack.currentLevel);
        }

        [Test]
        public void TheSupportMailOpensOncePerTokenAndAFailedSendGivesItBack()
        {
            List<string> mails = new List<string>();
            ExternalLinks.opener = mails.Add;
            try
            {
                Frames(1);
                POINTER_INFO tap = Tap();
                Frames(70);
                results.OnFeedbackTap(ref tap);
                Frames(70);
                results.OnFeedbackTap(ref tap);
                Assert.AreEqual(1, results.supportMailsOpened);
                results.OnSupportMailResult(false);
                Frames(70);
                results.OnFeedbackTap(ref tap);
                Assert.AreEqual(2, results.supportMailsOpened);
                Assert.AreEqual(2, mails.Count, "one mail per opening");
                Assert.IsTrue(mails.TrueForAll(m => m.StartsWith("mailto:" + ExternalLinks.SupportAddress + "?subject=", StringComparison.Ordinal)),
                    "to the support address");
            }
            finally
            {
                ExternalLinks.opener = Application.OpenURL;
            }
        }
    }

    [TestFixture]
    public class TutorialPromptTests : LevelScreenFixture
    {
        TutorialPrompt Prompt()
        {
            GameObject o = Keep(new GameObject("Prompt"));
            o.SetActive(false);
            StateSpriteAlt sprite = o.AddComponent<StateSpriteAlt>();
            sprite.States = new TextureSequence[] { new TextureSequence("idle") };
            TutorialPrompt prompt = o.AddComponent<TutorialPrompt>();
            o.SetActive(true);
            Frames(1);
            return prompt;
        }

        static void Show() { EventDispatcher.Raise(new EventBase((int)GameEventKind.LevelStarted)); }
        static void Dismiss() { EventDispatcher.Raise(new EventBase((int)GameEventKind.BagClosing)); }

        [Test]
        public void ByDefaultItIsHalfOpaqueAfterASecondAndFadesOutFromFourSeconds()
        {
            TutorialPrompt p = Prompt();
            Assert.AreEqual(0f, p.sprite.Color.a);
            Show();
            Frames(61);
            Assert.AreEqual(0.5f, p.sprite.Color.a, 1e-3f);
            Frames(60 * 3 - 2);
            Assert.AreEqual(0.5f, p.sprite.Color.a, 1e-3f, "held until 4 s");
            Frames(31);
            Assert.AreEqual(0.25f, p.sprite.Color.a, 0.03f, "half way out at 4.5 s");
            Frames(32);
            Assert.AreEqual(0f, p.sprite.Color.a, 1e-3f);
            Assert.IsTrue(p.sprite.IsHidden);
        }

        [Test]
        public void ADismissDuringTheFadeInFadesOutAtOnceAndTheLaterHoldDoesNothing()
        {
            TutorialPrompt p = Prompt();
            Show();
            Frames(30);
            Dismiss();
            Frames(31);
            Assert.IsTrue(p.dismissed);
            Assert.IsTrue(p.sprite.IsHidden, "gone half a second after the dismissal");
            Frames(60 * 5);
            Assert.IsTrue(p.sprite.IsHidden);
        }

        [Test]
        public void ADelayAndFadeInLongerThanTheDisplayTimeHoldNothing()
        {
            TutorialPrompt p = Prompt();
            p.showDelay = 3f;
            p.fadeInTime = 2f;
            Show();
            Frames(60 * 5 + 2);
            Assert.AreEqual(0.5f, p.sprite.Color.a, 0.03f, "shown at 5 s");
            Frames(30);
            Assert.Less(p.sprite.Color.a, 0.4f, "the fade-out started right after the fade-in");
        }
    }
}

namespace GameTests
{
    // Next on the results of a level whose next level is still locked.
    [TestFixture]
    public class LockedNextTests : GameFlowFixture
    {
        [Test]
        public void NextToALockedLevelSaysWhatIsMissingAndItsButtonLeavesForThePackList()
        {
            LevelPack pack = new LevelPack { packNumber = 1 };
            for (int i = 0; i < 9; ++i)
                pack.levels.Add(new LevelInfo { pack = pack, stars = i < 7 ? 3 : 2 });
            LevelInfo locked = new LevelInfo { pack = pack, starsRequired = 30 };
            pack.levels.Add(locked);
            pack.currentLevel = 8;
            flow.packs = new[] { pack };
            flow.currentPack = pack;
            flow.state = GameState.Playing;
            ResultsScreen results = Make("Results").AddComponent<ResultsScreen>();
            results.Next();
            Assert.AreEqual(8, pack.currentLevel, "the screen stays");
            Popup shown = Shown(PopupKind.Picture);
            Assert.AreEqual(GameConfig.ComposeSummaryMessage(TextTable.GetText(GameConfig.SummaryMessageKey), 5,
                TextTable.GetText(GameConfig.SummaryStarsKey)), shown.data.body, "25 of 30 stars");
            Settle();
            Tap(shown, true);
            Settle();
            Assert.AreEqual(GameState.LevelSelect, flow.state);
            flow.packs = null;
        }
    }
}

namespace GameTests
{
    // What a locked level or pack says opens it: the count with its currency, one or many, and the
    // name of what it opens.
    [TestFixture]
    public class RequirementWordsTests : GameFlowFixture
    {
        LevelPack PackWithStars(int number, params int[] stars)
        {
            LevelPack pack = new LevelPack { packNumber = number };
            foreach (int s in stars)
            {
                string label = number + "-" + (pack.levels.Count + 1);
                pack.levels.Add(new LevelInfo { pack = pack, stars = s, labelText = label });
            }
            return pack;
        }

        [Test]
        public void OneMissingStarIsSaidInTheSingularAndMoreInThePlural()
        {
            foreach (bool byStars in new[] { true, false })
            {
                string one = byStars ? GameConfig.SummaryStarKey : GameConfig.SummaryBonusOneKey;
                string many = byStars ? GameConfig.SummaryStarsKey : GameConfig.SummaryBonusKey;
                Assert.AreEqual(one, GameConfig.CurrencyKey(byStars, 1));
                foreach (int count in new[] { 0, 2, 24 })
                    Assert.AreEqual(many, GameConfig.CurrencyKey(byStars, count));
            }
            Assert.AreEqual("Win 1 more star to open level 1-3.",
                GameConfig.ComposeSummaryMessage("Win {count} more {currency} to open level {opens}.", 1, "star",
                    "1-3"));
        }

        [Test]
        public void ALockedPacksNoticeSaysHowManyMoreStarsOpenItAndLeavesThePlayerOnTheList()
        {
            LevelPack first = PackWithStars(1, 3, 3, 3, 3, 3, 3, 3, 2);
            LevelPack locked = new LevelPack { packNumber = 2, starsRequired = 24, textKey = "PACK_02" };
            flow.packs = new[] { first, locked };
            flow.state = GameState.LevelSelect;
            GameConfig config = GameRoot.get_GameConfig();
            config.ShowPackRequirement(locked);
            Popup shown = Shown(PopupKind.Picture);
            Assert.AreEqual(GameConfig.ComposeSummaryMessage(TextTable.GetText(GameConfig.SummaryPackMessageKey), 1,
                TextTable.GetText(GameConfig.SummaryStarKey), TextTable.GetText("PACK_02")), shown.data.body,
                "23 of 24 stars");
            Settle();
            Tap(shown, true);
            Settle();
            Assert.AreEqual(GameState.LevelSelect, flow.state, "the list stays");
            flow.packs = null;
        }

        [Test]
        public void TheGridNamesTheFirstLockedLevelAndWhatItStillNeedsAndNothingWhenAllAreOpen()
        {
            LevelPack pack = PackWithStars(1, 1, 0, 0);
            pack.levels[1].starsRequired = 1;
            pack.levels[2].starsRequired = 2;
            flow.packs = new[] { pack };
            GameConfig config = GameRoot.get_GameConfig();
            pack.levels[0].SetUnlocked(true);
            pack.levels[1].SetUnlocked(true);
            Assert.AreEqual(GameConfig.ComposeSummaryMessage(TextTable.GetText(GameConfig.SummaryMessageKey), 1,
                TextTable.GetText(GameConfig.SummaryStarKey), "1-3"), PackSelectScreen.RequirementLine(pack, config));
            // A level asking for bonus goals only is told in bonus goals.
            pack.levels[2].starsRequired = 0;
            pack.levels[2].bonusRequired = 2;
            Assert.AreEqual(GameConfig.ComposeSummaryMessage(TextTable.GetText(GameConfig.SummaryMessageKey), 2,
                TextTable.GetText(GameConfig.SummaryBonusKey), "1-3"), PackSelectScreen.RequirementLine(pack, config));
            pack.levels[2].SetUnlocked(true);
            Assert.IsNull(PackSelectScreen.RequirementLine(pack, config), "every level is open");
            // A fresh pack: the second level asks for the first star.
            LevelPack fresh = PackWithStars(1, 0, 0);
            fresh.levels[1].starsRequired = 1;
            flow.packs = new[] { fresh };
            fresh.levels[0].SetUnlocked(true);
            fresh.levels[1].SetUnlocked(false);
            Assert.AreEqual(GameConfig.ComposeSummaryMessage(TextTable.GetText(GameConfig.SummaryMessageKey), 1,
                TextTable.GetText(GameConfig.SummaryStarKey), "1-2"), PackSelectScreen.RequirementLine(fresh, config));
            flow.packs = null;
        }

        [Test]
        public void LeavingQuickPlayGoesToTheMainMenuAndLeavingAPackLevelToItsGrid()
        {
            foreach (bool quick in new[] { true, false })
            {
                LevelPack pack = PackWithStars(1, 0);
                flow.bonusPack = quick ? pack : null;
                flow.currentPack = pack;
                flow.state = GameState.Playing;
                LevelIntroScreen.LeaveLevel();
                Settle();
                Assert.AreEqual(quick ? GameState.MainMenu : GameState.PackSelect, flow.state,
                    quick ? "quick play" : "a pack's level");
            }
            flow.bonusPack = null;
        }
    }
}
