using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // A level of mode D from its intro to its results over screens made from the UI prefab
    // library's templates (made in code), on the bag world's real frames: the intro's play starts
    // the level, a finished bag ends it, the results count the score up, and their buttons lead on.
    [TestFixture]
    public class LevelRunTests : LevelFlowFixture
    {
        UIPrefabLibrary ui;
        GameObject[] saved;
        GameModeD run;
        HudCounter objective;
        RandomEventTrigger delivery;
        LevelPack pack;
        readonly List<GameObject> templates = new List<GameObject>();

        GameObject Template(string name)
        {
            GameObject o = Keep(new GameObject(name));
            o.SetActive(false);
            templates.Add(o);
            return o;
        }

        T Under<T>(GameObject parent, T part) where T : Component
        {
            part.transform.parent = parent.transform;
            return part;
        }

        GameObject IntroTemplate()
        {
            GameObject o = Template("IntroTemplate");
            LevelIntroScreen intro = o.AddComponent<LevelIntroScreen>();
            intro.playButton = Under(o, Button("Play"));
            intro.backButton = Under(o, Button("Back"));
            intro.bestText = Under(o, Text("Best"));
            return o;
        }

        GameObject ResultsTemplate()
        {
            GameObject o = Template("ResultsTemplate");
            ResultsScreen results = o.AddComponent<ResultsScreen>();
            results.backButton = Under(o, Button("Back"));
            results.retryButton = Under(o, Button("Retry"));
            results.nextButton = Under(o, Button("Next"));
            results.backGroup = Under(o, Group("BackGroup"));
            results.retryGroup = Under(o, Group("RetryGroup"));
            results.nextGroup = Under(o, Group("NextGroup"));
            results.resultAnchor = Under(o, Group("ResultAnchor"));
            results.captionText = Under(o, Text("Caption"));
            GameObject area = Keep(new GameObject("GoalArea"));
            area.transform.parent = o.transform;
            results.goalArea = area;
            for (int i = 0; i < 3; ++i)
            {
                results.stars[i] = Under(o, Group("Star" + i));
                results.starFrames[i] = results.stars[i];
                results.thresholdTexts[i] = Under(o, Text("Threshold" + i));
            }
            results.timeUpPrefab = Template("TimeUp");
            Under(results.timeUpPrefab, Text("Limit"));
            results.counterResultPrefab = Template("CounterResult");
            Under(results.counterResultPrefab, Text(ResultsScreen.ScoreTextName));
            return o;
        }

        GameObject OverlayTemplate()
        {
            GameObject o = Template("OverlayTemplate");
            InGameOverlay overlay = o.AddComponent<InGameOverlay>();
            overlay.pauseButton = Under(o, Button("Pause"));
            overlay.restartButton = Under(o, Button("Restart"));
            overlay.hudAnchor = Under(o, Group("HudAnchor"));
            for (int i = 0; i < 3; ++i)
            {
                RecordingStar bar = Under(o, Star("Bar" + i));
                bar.width = 1f;
                bar.height = 0.2f;
                overlay.starBars.Add(bar);
            }
            return o;
        }

        [SetUp]
        public void MakeLevel()
        {
            ui = GameResources.get_UIPrefabs();
            saved = new[] { ui.introScreenPrefab, ui.resultsScreenPrefab, ui.pauseScreenPrefab, ui.overlayPrefab, ui.counterViewPrefab };
            ui.introScreenPrefab = IntroTemplate();
            ui.resultsScreenPrefab = ResultsTemplate();
            GameObject pause = Template("PauseTemplate");
            pause.AddComponent<GameOverScreen>().resumeButton = Under(pause, Button("Resume"));
            ui.pauseScreenPrefab = pause;
            ui.overlayPrefab = OverlayTemplate();
            GameObject view = Template("CounterView");
            Under(view, Text("Score"));
            ui.counterViewPrefab = view;

            pack = Pack(2);
            pack.levels[0].SetUnlocked(true);
            GameObject setup = Keep(new GameObject(GameModeBase.LevelSetupName));
            objective = setup.AddComponent<HudCounter>();
            objective.threshold1 = 10; objective.threshold2 = 20; objective.threshold3 = 30;
            objective.countUpRate = 40f;
            setup.AddComponent<LevelSetup>().objective = objective;
            GameObject events = Keep(new GameObject(GameModeBase.RandomEventName));
            GameObject deliveryObject = Keep(new GameObject("Delivery"));
            delivery = deliveryObject.AddComponent<RandomEventTrigger>();
            events.AddComponent<RandomEventSet>().triggerObjects = new[] { deliveryObject };
            Popups.ratingPrompt = null;
        }

        [TearDown]
        public void DropLevel()
        {
            ui.introScreenPrefab = saved[0];
            ui.resultsScreenPrefab = saved[1];
            ui.pauseScreenPrefab = saved[2];
            ui.overlayPrefab = saved[3];
            ui.counterViewPrefab = saved[4];
            Popups.ratingPrompt = Popups.DefaultRatingPrompt;
            foreach (Object o in Object.FindObjectsOfType(typeof(InGameOverlay)))
                Object.DestroyImmediate(((Component)o).gameObject);
            foreach (System.Type t in new[] { typeof(LevelIntroScreen), typeof(ResultsScreen), typeof(GameOverScreen) })
                foreach (Object o in Object.FindObjectsOfType(t))
                    Object.DestroyImmediate(((Component)o).gameObject);
            if (run != null)
                Object.DestroyImmediate(run.gameObject);
            GameRoot.get_GameFlow().gameMode = mode;
        }

        GameModeD StartLevel(params GameRule[] rules)
        {
            GameObject o = Keep(new GameObject("ModeD"));
            o.SetActive(false);
            run = o.AddComponent<GameModeD>();
            run.bag = bag;
            run.bagGrid = grid;
            run.ruleObjects = new GameObject[rules.Length];
            for (int i = 0; i < rules.Length; ++i)
                run.ruleObjects[i] = rules[i].gameObject;
            o.SetActive(true);
            Frames(3);
            return run;
        }

        [Test]
        public void AWonLevelCountsUpLightsItsStarsAndNextOpensTheSecondLevel()
        {
            using (EventJournal journal = new EventJournal())
            {
                GameModeD d = StartLevel();
                Assert.AreSame(pack.levels[0], d.levelInfo);
                Assert.IsNotNull(d.introScreen);
                Assert.IsNotNull(d.resultsScreen);
                Assert.IsNotNull(d.pauseScreen);
                Assert.AreEqual(LevelScreens.ParkedPause, d.pauseScreen.transform.position);
                Assert.AreEqual(LevelScreens.ShownInFront, d.introScreen.transform.position, "the intro is up");
                InGameOverlay overlay = InGameOverlay.Instance;
                Assert.IsNotNull(overlay);
                Assert.IsFalse(overlay.gameObject.activeSelf, "the overlay waits for the level");
                Assert.AreEqual(0, journal.OfKind(16).Count);

                POINTER_INFO tap = Tap();
                d.introScreen.OnPlayTap(ref tap);
                Frames(2);
                Assert.AreEqual(1, journal.OfKind(16).Count, "play starts the level");
                Assert.IsTrue(overlay.gameObject.activeSelf);
                Assert.IsTrue(overlay.pauseButton.ControlEnabled);
                Assert.AreEqual(1, d.playState);
                Assert.AreEqual(1, objective.texts.Count, "the widget's view under the overlay");
                Assert.AreSame(overlay.hudAnchor, objective.texts[0].transform.parent.parent);
                FramesUntil(() => d.introScreen.transform.position == LevelScreens.ParkedIntro, 60);

                // The pause during play, then back to it.
                overlay.OnCloseTap(ref tap);
                Assert.AreEqual(0f, Time.timeScale);
                Assert.IsTrue(d.pauseScreen.IsOpen);
                ScreenOrientationHelper.thirdHandler();
                Assert.AreEqual(1f, Time.timeScale);

                objective.SetValue(25f);
                EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, bag.info));
                ResultsScreen results = d.resultsScreen;
                FramesUntil(() => results.countUpActive && results.ButtonsEnabled, 400);
                Assert.AreEqual(3, d.playState);
                Assert.IsFalse(overlay.pauseButton.ControlEnabled, "no pause after the level");
                CollectionAssert.AreEqual(new[] { true, true, false }, results.starLit);
                Assert.AreEqual("25", results.scoreTexts[0].Text);
                Assert.IsTrue(results.newBestShown, "the first result is a best");
                Assert.AreEqual(1, pack.levels[0].wins);
                Assert.AreEqual(2, pack.levels[0].stars);
                Assert.AreEqual(25, pack.levels[0].bestScore);
                Assert.IsTrue(pack.levels[1].IsUnlocked(), "the next level asks for nothing");
                List<string> order = journal.lines.FindAll(l => l == "16" || l.StartsWith("17 ") || l == "18");
                CollectionAssert.AreEqual(new[] { "16", "17 true", "18" }, order);

                results.OnNextTap(ref tap);
                Assert.AreEqual(1, pack.currentLevel);
                Assert.AreEqual(GameState.Playing, flow.state);
            }
        }

        // One won run: its event journal and the results' texts.
        List<string> WonRun()
        {
            List<string> trace = new List<string>();
            using (EventJournal journal = new EventJournal())
            {
                GameModeD d = StartLevel();
                POINTER_INFO tap = Tap();
                d.introScreen.OnPlayTap(ref tap);
                Frames(30);
                objective.SetValue(25f);
                EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, bag.info));
                ResultsScreen results = d.resultsScreen;
                int frames = FramesUntil(() => results.countUpActive && results.ButtonsEnabled, 400);
                trace.AddRange(journal.lines);
                trace.Add("frames " + frames);
                trace.Add("score " + results.scoreTexts[0].Text);
                trace.Add("stars " + string.Join(",", System.Array.ConvertAll(results.starLit, b => b ? "1" : "0")));
                Object.DestroyImmediate(d.gameObject);
            }
            foreach (Object o in Object.FindObjectsOfType(typeof(InGameOverlay)))
                Object.DestroyImmediate(((Component)o).gameObject);
            foreach (System.Type t in new[] { typeof(LevelIntroScreen), typeof(ResultsScreen), typeof(GameOverScreen) })
                foreach (Object o in Object.FindObjectsOfType(t))
                    Object.DestroyImmediate(((Component)o).gameObject);
            return trace;
        }

        [Test]
        public void TwoRunsOfTheLevelGiveTheSameTrace()
        {
            List<string> first = WonRun();
            pack.levels[0].bestScore = 0;
            pack.levels[0].stars = 0;
            pack.levels[0].wins = 0;
            objective.SetValue(0f);
            List<string> second = WonRun();
            Assert.Greater(first.Count, 5);
            CollectionAssert.AreEqual(first, second);
        }

        [Test]
        public void ALevelLostByTimeShowsTheLimitAndRetryPlaysItAgainWithoutTheIntro()
        {
            GameObject limitObject = Keep(new GameObject("TimeLimit"));
            limitObject.SetActive(false);
            HintRule limit = limitObject.AddComponent<HintRule>();
            limit.timeLimit = 5f;
            limit.kind = 1;
            limit.triggerAction = 2;
            limitObject.SetActive(true);
            GameModeD d = StartLevel(limit);
            POINTER_INFO tap = Tap();
            d.introScreen.OnPlayTap(ref tap);
            ResultsScreen results = d.resultsScreen;
            int frames = FramesUntil(() => results.countUpActive && results.ButtonsEnabled, 60 * 8);
            Assert.Greater(frames, 60 * 5 - 10, "the level runs its five seconds");
            Assert.IsFalse(d.passed);
            Assert.AreSame(limit, d.failedRule);
            Assert.AreEqual(1, d.endReason);
            Assert.IsFalse(results.goalArea.activeSelf);
            Assert.AreEqual(GameUtil.FormatTime(5f), results.failurePart.GetComponentsInChildren<SpriteText>(true)[0].Text);
            Assert.AreEqual(1, pack.levels[0].losses);

            results.OnRetryTap(ref tap);
            Assert.IsTrue(flow.restartRequested, "the replay flag skips the intro");
            Assert.AreEqual(GameState.Playing, flow.state);
            results.Back();
            Assert.AreEqual(GameState.PackSelect, flow.state, "back to the level grid");
        }
    }
}
