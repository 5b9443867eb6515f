using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // A goal that records the hooks the base calls.
    public class RecordingGoal : LevelGoal
    {
        public readonly List<string> calls = new List<string>();
        public override void OnStreakGrew(int length) { calls.Add("grew " + length); }
        public override void OnStreakEnded(int length) { calls.Add("ended " + length); }
        public override void OnStreakReport(GroceryRecord last, int length) { calls.Add("report " + length + (last != null ? " type" + (int)last.groceryType : "")); }
    }

    // A rule whose answers the test sets.
    public class FixedRule : GameRule
    {
        public bool fire;
        public bool satisfied;
        public int asked;
        public override bool ShouldFire() { ++asked; return fire; }
        public override bool IsSatisfied() { return satisfied; }
        public override GameObject GetHudPrefab() { return null; }
    }

    // The least kit control the bag-finish button needs: an enabled flag and an input handler.
    public class TestControl : MonoBehaviour, IUIObject
    {
        public bool controlEnabled = true;
        public ControlInputDelegate handler;
        public bool ControlEnabled { get { return controlEnabled; } set { controlEnabled = value; } }
        public bool ReleasePointersOnDisable { get; set; }
        public IUIObject ResolveControl(ref POINTER_INFO pointer) { return this; }
        public IUIObject Holder { get; set; }
        public bool AcceptHost(IUIObject candidate) { return false; }
        public bool TakesKeyFocus { get { return false; } }
        public void TakePointer(POINTER_INFO pointer) { if (controlEnabled && handler != null) handler(ref pointer); }
        public void SetInputHandler(ControlInputDelegate h) { handler = h; }
        public void AddInputHandler(ControlInputDelegate h) { handler += h; }
        public void RemoveInputHandler(ControlInputDelegate h) { handler -= h; }
        public void SetChangeHandler(ControlChangedDelegate h) { }
        public void AddChangeHandler(ControlChangedDelegate h) { }
        public void RemoveChangeHandler(ControlChangedDelegate h) { }
    }

    [TestFixture]
    public class LevelGoalTests : BagWorldFixture
    {
        RecordingGoal goal;
        HudCounter counter;

        [SetUp]
        public void MakeGoal()
        {
            goal = Keep(new GameObject("Goal")).AddComponent<RecordingGoal>();
            counter = Keep(new GameObject("Objective")).AddComponent<HudCounter>();
            mode.goal = goal;
            mode.objective = counter;
        }

        GroceryCrushedEvent CrushedAt(QOB_Grocery g, float time)
        {
            GroceryCrushedEvent e = new GroceryCrushedEvent(g.record);
            e.time = time;
            return e;
        }

        QOB_Grocery Placed(int type)
        {
            QOB_Grocery g = MakeGrocery(type, 0, 0);
            g.placed = true;
            return g;
        }

        [Test]
        public void CrushesCloseTogetherMakeOneStreakThatEndsAfterTheGap()
        {
            QOB_Grocery g = Placed(4);
            float t = Time.timeSinceLevelLoad;
            EventDispatcher.Raise(CrushedAt(g, t));
            EventDispatcher.Raise(CrushedAt(g, t + 0.5f));
            EventDispatcher.Raise(CrushedAt(g, t + 0.9f));
            Frames(1);
            Assert.AreEqual(3, goal.streakLength);
            CollectionAssert.AreEqual(new[] { "grew 3" }, goal.calls);
            FramesUntil(() => goal.streakLength == 0, 200);
            Assert.Greater(Time.timeSinceLevelLoad - (t + 0.9f), 1.0f);
            CollectionAssert.AreEqual(new[] { "grew 3", "ended 3", "report 3 type4" }, goal.calls);
            Assert.AreEqual(3, goal.bestStreak);
        }

        [Test]
        public void ACrushAGapAwayEndsTheStreakAndIsNotCounted()
        {
            QOB_Grocery g = Placed(2);
            float t = Time.timeSinceLevelLoad;
            EventDispatcher.Raise(CrushedAt(g, t - 1.0f));
            EventDispatcher.Raise(CrushedAt(g, t));
            Frames(1);
            Assert.AreEqual(0, goal.streakLength);
            CollectionAssert.AreEqual(new[] { "ended 1", "report 1 type2" }, goal.calls);

            QOB_Grocery loose = MakeGrocery(3, 0, 0);
            EventDispatcher.Raise(CrushedAt(loose, Time.timeSinceLevelLoad));
            Frames(1);
            Assert.AreEqual(0, goal.streakLength, "a grocery never placed in the bag starts no streak");
            Assert.AreSame(loose.record, goal.lastCrushed);
        }

        [TestCase(3.0f, 1, -5.0f, 0.0f, -5.0f)]
        [TestCase(3.0f, 2, 5.0f, 13.0f, 10.0f)]
        [TestCase(3.0f, 2, -2.0f, 1.0f, -2.0f)]
        public void ScoreIsMultipliedWhenPositiveAndNeverBelowZero(float start, int multiplier, float amount, float value, float added)
        {
            counter.SetValue(start);
            goal.SetScoreMultiplier(multiplier);
            Assert.AreEqual(added, goal.AddScore(amount));
            Assert.AreEqual(value, counter.Value());
        }

        [Test]
        public void TheResultsStopTheScoringAndTheQueuesStayBounded()
        {
            QOB_Grocery g = MakeGrocery(1, 0, 0);
            for (int i = 0; i < 12; ++i)
                EventDispatcher.Raise(new GroceryReleasedEvent(g.record));
            Assert.AreEqual(4, goal.releaseQueueShort.Count);
            Assert.AreEqual(8, goal.releaseQueueLong.Count);
            goal.SetObjective(counter);
            Assert.AreEqual(2, goal.objectiveKind);
            EventDispatcher.Raise(new EventBase((int)GameEventKind.ResultsStarted));
            counter.SetValue(7);
            Assert.AreEqual(0.0f, goal.AddScore(5));
            Assert.AreEqual(7.0f, counter.Value());
        }
    }

    [TestFixture]
    public class GameModeBaseTests : BagWorldFixture
    {
        HudCounter counter;

        [SetUp]
        public void MakeObjective()
        {
            counter = Keep(new GameObject("Objective")).AddComponent<HudCounter>();
            counter.threshold1 = 10;
            counter.threshold2 = 20;
            counter.threshold3 = 30;
            mode.objective = counter;
        }

        FixedRule Rule(int kind, int action, bool fire)
        {
            FixedRule rule = Keep(new GameObject("Rule")).AddComponent<FixedRule>();
            rule.kind = kind;
            rule.triggerAction = action;
            rule.fire = fire;
            return rule;
        }

        [TestCase(typeof(LevelGoalH), true, 2)]
        [TestCase(typeof(LevelGoalH), false, 0)]
        [TestCase(typeof(LevelGoalG), false, 1)]
        [TestCase(typeof(LevelGoalE), false, 1)]
        [TestCase(typeof(LevelGoalF), false, 4)]
        [TestCase(typeof(LevelGoalA), false, 3)]
        [TestCase(typeof(LevelGoalD), true, 5)]
        [TestCase(typeof(LevelGoalB), false, 7)]
        [TestCase(typeof(LevelGoalC), true, 0)]
        [TestCase(null, false, 0)]
        public void TheGoalsClassGivesTheGoalKind(System.Type goalClass, bool altStyle, int kind)
        {
            mode.goal = goalClass != null ? (LevelGoal)Keep(new GameObject("Goal")).AddComponent(goalClass) : null;
            mode.altStyle = altStyle;
            mode.ClassifyGoal();
            Assert.AreEqual(kind, mode.goalKind);
        }

        [TestCase(7, 6)]
        [TestCase(9, 8)]
        [TestCase(3, 3)]
        public void SpecialPacksReportTheirOwnTrackingKind(int packNumber, int tracking)
        {
            GameFlow flow = GameRoot.get_GameFlow();
            LevelPack saved = flow.currentPack;
            flow.currentPack = new LevelPack { packNumber = packNumber };
            mode.goal = Keep(new GameObject("Goal")).AddComponent<LevelGoalA>();
            mode.ClassifyGoal();
            flow.currentPack = saved;
            Assert.AreEqual(tracking, mode.trackingKind);
        }

        [Test]
        public void TheSoundGroupFollowsTheGoalKind()
        {
            int[] expected = { 0, 1, 2, 0, 1, 1, -1, 2, -1 };
            for (int kind = 0; kind < expected.Length; ++kind)
                Assert.AreEqual(expected[kind], GameModeBase.SoundGroupFor(kind), "goal kind " + kind);
        }

        [Test]
        public void AFailingRuleStopsTheLaterRules()
        {
            FixedRule before = Rule(2, 3, true);
            FixedRule failing = Rule(1, 3, true);
            FixedRule after = Rule(1, 3, true);
            mode.rules = new GameRule[] { before, null, failing, after };
            counter.SetValue(15);
            mode.CheckRules(false);
            Assert.AreEqual(0, before.asked + failing.asked, "action 3 waits for the forced check");
            mode.CheckRules(true);
            Assert.IsFalse(mode.passed);
            Assert.AreSame(failing, mode.failedRule);
            Assert.IsFalse(before.armed);
            Assert.IsFalse(failing.armed);
            Assert.AreEqual(0, after.asked);
            Assert.IsTrue(after.armed);
            mode.CheckRules(true);
            Assert.AreEqual(0, after.asked, "a failed level checks no more");
        }

        [Test]
        public void TheForcedCheckFailsALevelWithoutAStar()
        {
            mode.rules = new GameRule[0];
            counter.SetValue(9);
            mode.CheckRules(false);
            Assert.IsTrue(mode.passed);
            mode.CheckRules(true);
            Assert.IsFalse(mode.passed);
            Assert.IsNull(mode.failedRule);
        }

        // A clock's thresholds are times a faster finish beats: its stars are its own rating, so
        // the quickest finish passes with three and the slowest still earns its one.
        [Test]
        public void AClockLevelCountsTheStarsItsClockRatesAndNeverFailsForWantOfOne()
        {
            HudStars clock = Keep(new GameObject("Clock")).AddComponent<HudStars>();
            clock.threshold1 = 30; clock.threshold2 = 20; clock.threshold3 = 12;
            clock.ascending = false;
            mode.objective = clock;
            mode.rules = new GameRule[0];
            foreach (float seconds in new[] { 4.5f, 17f, 45f })
            {
                clock.value = seconds;
                mode.passed = true;
                Assert.AreEqual(clock.GetStars(), mode.CountStars(), seconds + " s");
                mode.CheckRules(true);
                Assert.IsTrue(mode.passed, seconds + " s");
            }
            clock.value = 4.5f;
            Assert.AreEqual(3, mode.CountStars());
        }

        [Test]
        public void TriggerActionsFinishTheBagOrEndPlay()
        {
            using (EventJournal journal = new EventJournal())
            {
                mode.StartCoroutine(mode.RunFiredRule(Rule(2, 3, true)));
                Frames(2);
                Assert.IsFalse(mode.finished, "action 3 does nothing");
                Assert.AreEqual(0, journal.OfKind(12).Count);

                mode.StartCoroutine(mode.RunFiredRule(Rule(2, 2, true)));
                Assert.IsTrue(mode.finished, "action 2 ends play at once");
                Assert.AreEqual(1, journal.OfKind(12).Count, "with the bag record");
            }
            mode.finished = false;
            Place(1, 2, 0);
            mode.StartCoroutine(mode.RunFiredRule(Rule(2, 0, true)));
            Assert.AreEqual(2, mode.playState, "action 0 starts finishing the bag");
            Assert.IsFalse(mode.finished);
            Assert.IsTrue(bag.closing);
        }

        [Test]
        public void ActionOneEndsPlayOnceTheBagIsFinished()
        {
            Place(1, 2, 0);
            mode.nextBags = 0;
            mode.StartCoroutine(mode.RunFiredRule(Rule(2, 1, true)));
            Frames(2);
            Assert.IsTrue(bag.closing);
            Assert.IsFalse(mode.finished);
            FramesUntil(() => mode.finished, 1200);
        }

        [Test]
        public void TheResultKeepsTheBestValueAndOnlyGrowingStars()
        {
            LevelPack pack = new LevelPack { packNumber = 61 };
            LevelInfo level = new LevelInfo { pack = pack };
            pack.levels.Add(level);
            mode.levelInfo = level;
            FixedRule bonus = Rule(2, 3, false);
            bonus.satisfied = true;
            FixedRule missed = Rule(2, 3, false);
            mode.setupRules = new GameRule[] { bonus, missed };
            counter.SetValue(25);
            mode.RecordResult();
            Assert.AreEqual(25, level.bestScore);
            Assert.AreEqual(2, level.stars);
            Assert.IsTrue(level.bonus1);
            Assert.IsFalse(level.bonus2);
            Assert.AreEqual(1, level.wins);
            counter.SetValue(12);
            bonus.satisfied = false;
            mode.RecordResult();
            Assert.AreEqual(25, level.bestScore);
            Assert.AreEqual(2, level.stars, "stars only grow");
            Assert.IsTrue(level.bonus1, "a bonus once earned stays");
            mode.passed = false;
            mode.RecordResult();
            Assert.AreEqual(2, level.wins);
            Assert.AreEqual(1, level.losses);

            HudStars clock = Keep(new GameObject("Clock")).AddComponent<HudStars>();
            clock.threshold1 = 90;
            clock.threshold2 = 60;
            clock.threshold3 = 45;
            mode.objective = clock;
            mode.passed = true;
            LevelInfo timed = new LevelInfo { pack = pack };
            pack.levels.Add(timed);
            mode.levelInfo = timed;
            foreach (float seconds in new[] { 70.0f, 59.7f, 80.0f })
            {
                clock.value = seconds;
                mode.RecordResult();
            }
            Assert.AreEqual(59, timed.bestScore, "the lowest time is the best");
            Assert.AreEqual(2, timed.stars);
            GameRoot.get_GameConfig().ClearSavedProgress();
        }

        [Test]
        public void CrushedGroceriesAreCountedOncePerBag()
        {
            RuleEventInfo delivery = new RuleEventInfo();
            BagEventInfo earlier = new BagEventInfo();
            for (int i = 0; i < 12; ++i)
                earlier.records.Add(new GroceryRecord { groceryType = GroceryType.Type2, crushed = true });
            earlier.records.Add(new GroceryRecord { groceryType = GroceryType.Type7, crushed = false });
            delivery.bagEvents.Add(earlier);
            for (int i = 0; i < 3; ++i)
                bag.info.records.Add(new GroceryRecord { groceryType = GroceryType.Type10, crushed = true });
            mode.eventInfos = new[] { delivery };
            Assert.AreEqual(15, mode.CountCrushed());
            Assert.AreEqual("[2:12,10:3]", mode.DescribeCrushed());
            delivery.bagEvents.Add(bag.info);
            Assert.AreEqual(15, mode.CountCrushed(), "the bag in play is not counted twice");
            mode.eventInfos = new RuleEventInfo[0];
            Assert.AreEqual("", mode.DescribeCrushed());
        }

        // Builds of target 0 also count the pass among the session's levels.
        [TestCase(1, 0)]
        [TestCase(0, 1)]
        public void TheReplayFlagSkipsTheIntroAndTheSequenceRecordsThePass(int target, int sessionLevels)
        {
            BuildInfo.OverrideForTests(target, 6, 2, 2, 2);
            SessionCounters.ResetLevels();
            GameFlow flow = GameRoot.get_GameFlow();
            LevelPack pack = new LevelPack { packNumber = 62 };
            LevelInfo level = new LevelInfo { pack = pack };
            pack.levels.Add(level);
            mode.levelInfo = level;
            mode.levelSnapshot = level.Clone();
            FixedRule bonus = Rule(2, 3, false);
            bonus.satisfied = true;
            mode.setupRules = new GameRule[] { bonus };
            counter.SetValue(25);
            GameRoot.get_InterstitialAds().requestArmed = false;
            using (EventJournal journal = new EventJournal())
            {
                mode.ShowIntro();
                Assert.AreEqual(0, journal.OfKind(16).Count, "without the flag the intro screen starts the level");
                flow.restartRequested = true;
                mode.ShowIntro();
                Assert.IsFalse(flow.restartRequested, "the flag is cleared");
                FramesUntil(() => journal.OfKind(18).Count == 1, 300);
                List<string> order = journal.lines.FindAll(l => l == "16" || l.StartsWith("17 ") || l == "18");
                CollectionAssert.AreEqual(new[] { "16", "17 true", "18" }, order);
            }
            Assert.AreEqual(3, mode.playState);
            Assert.IsTrue(mode.finished);
            Assert.IsTrue(GameRoot.get_InterstitialAds().requestArmed, "a pass allows the next interstitial");
            Assert.AreEqual(-2, mode.endReason);
            Assert.AreEqual(1, level.wins);
            Assert.AreEqual(2, level.stars);
            Assert.IsTrue(level.bonus1);
            Assert.AreEqual(25, level.bestScore);
            LevelInfo stored = new LevelInfo { pack = pack };
            pack.levels[0] = stored;
            stored.Load();
            Assert.AreEqual(1, stored.wins, "the result is in the configuration");
            Assert.AreEqual(2, stored.stars);
            Assert.AreEqual(sessionLevels, SessionCounters.levelsThisSession);
            GameRoot.get_GameConfig().ClearSavedProgress();
            SessionCounters.ResetLevels();
            BuildInfo.ClearOverride();
        }

        [Test]
        public void PackKindsReportTheirOwnAchievements()
        {
            GameFlow flow = GameRoot.get_GameFlow();
            LevelPack saved = flow.currentPack;
            LevelPack pack = new LevelPack { packNumber = 2 };
            for (int i = 0; i < 3; ++i)
                pack.levels.Add(new LevelInfo { pack = pack, wins = i < 2 ? 1 : 0, stars = 3, bonus1 = true, bonus2 = i == 0 });
            flow.currentPack = pack;
            try
            {
                mode.ReportPackAchievements(2);
                Assert.AreEqual(2, achievements.pack2Completed.progress);
                Assert.AreEqual(1, achievements.pack2Perfect.progress);
                Assert.AreEqual(0, achievements.pack3Completed.progress);
                mode.ReportPackAchievements(8);
                Assert.AreEqual(0, achievements.shopsCompleted.progress, "kind 8 reports nothing");
                mode.levelSnapshot = new LevelInfo();
                mode.levelInfo = new LevelInfo { wins = 1, stars = 3, bonus1 = true, bonus2 = true };
                mode.ReportPackAchievements(5);
                Assert.AreEqual(1, achievements.shopsCompleted.progress, "the first pass of a shop pack");
                Assert.AreEqual(1, achievements.shopsPerfect.progress);
                mode.levelSnapshot = mode.levelInfo.Clone();
                mode.ReportPackAchievements(5);
                Assert.AreEqual(1, achievements.shopsCompleted.progress, "counted once");
            }
            finally
            {
                flow.currentPack = saved;
            }
        }
    }
}
