using System;
using System.Collections.Generic;
using System.Globalization;
using System.Linq;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The level timer, recording the seconds the goals give it.
    public class RecordingTimer : HintRule
    {
        public readonly List<float> hints = new List<float>();
        public override void AddTime(float seconds) { hints.Add(seconds); base.AddTime(seconds); }
    }

    // The concrete goals in a bag world: the objective counter starts at 1000, the goal's texts go
    // through a screen controller of the test's own with a world-text template, the level timer
    // records its seconds, and a goal tracker counts its steps.
    public abstract class GoalFixture : BagWorldFixture
    {
        protected HudCounter counter;
        protected RecordingTimer timer;
        protected GoalTrackerRule tracker;
        protected ScreenController screens;
        GameObject savedWorldText;
        static TextAsset s_Block;

        [SetUp]
        public void MakeGoalWorld()
        {
            CultureInfo.DefaultThreadCurrentCulture = CultureInfo.InvariantCulture;
            System.Threading.Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
            counter = Keep(new GameObject("Objective")).AddComponent<HudCounter>();
            mode.objective = counter;
            timer = Keep(new GameObject("Timer")).AddComponent<RecordingTimer>();
            Keep(new GameObject(LevelGoal.DisplayObjectName));
            GameObject trackerObject = Keep(new GameObject("Tracker"));
            tracker = trackerObject.AddComponent<GoalTrackerRule>();
            tracker.typeA = tracker.typeB = (GroceryType)9;
            savedWorldText = prefabs.feedbackPrefab;
            SpriteText label = BlockFont.NewText(made);
            if (s_Block == null)
                s_Block = EngineProbe.MakeTextAsset(System.Text.Encoding.UTF8.GetBytes(BlockFont.Definition));
            label.fontDefinition = s_Block;
            label.gameObject.AddComponent<ScreenTransition>();
            label.transform.position = new Vector3(0, -500, 0);
            prefabs.feedbackPrefab = label.gameObject;
            GameObject host = Keep(new GameObject("GoalScreens"));
            host.SetActive(false);
            screens = host.AddComponent<ScreenController>();
            using (new LogRecorder())
                host.SetActive(true);
            template = label.gameObject;
        }

        protected static GameObject template;

        [TearDown]
        public void RestoreWorldText()
        {
            prefabs.feedbackPrefab = savedWorldText;
            ClearTexts();
        }

        protected T Goal<T>(int displayMode) where T : LevelGoal
        {
            T goal = Keep(new GameObject("Goal")).AddComponent<T>();
            goal.objectiveKind = displayMode;
            goal.screens = screens;
            mode.goal = goal;
            counter.SetValue(1000);
            tracker.count = 5;
            timer.hints.Clear();
            ClearTexts();
            return goal;
        }

        protected static void ClearTexts()
        {
            foreach (Object o in Object.FindObjectsOfType(typeof(ScreenTransition)))
                if (((Component)o).gameObject != template)
                    Object.DestroyImmediate(((Component)o).gameObject);
        }

        // By hue alone: the animations fade the texts' alpha.
        static string ColourName(Color c)
        {
            c.a = 1;
            if (c == Color.green) return " green";
            if (c == Color.red) return " red";
            return " " + c;
        }

        // The texts shown since the last clear, each with its colour, in a stable order.
        protected static string[] Texts()
        {
            List<string> texts = new List<string>();
            foreach (Object o in Object.FindObjectsOfType(typeof(ScreenTransition)))
            {
                ScreenTransition t = (ScreenTransition)o;
                if (t.gameObject == template)
                    continue;
                texts.Add(t.text + (t.label != null ? ColourName(t.label.color) : ""));
            }
            texts.Sort(StringComparer.Ordinal);
            return texts.ToArray();
        }

        protected static GroceryRecord Record(int points)
        {
            GroceryRecord record = new GroceryRecord();
            record.reservedValue = points;
            return record;
        }

        protected static BagEventInfo Bag(float fill, float start, float close)
        {
            BagEventInfo info = new BagEventInfo();
            info.finalFill = fill;
            info.startTime = start;
            info.closeTime = close;
            return info;
        }

        protected static RewardItem Reward(int points, int pointsA, int secondsF, int secondsD)
        {
            return new RewardItem { rewardPoints = points, rewardPointsA = pointsA, rewardSecondsF = secondsF, rewardSecondsD = secondsD };
        }

        protected float Score { get { return counter.Value() - 1000; } }
    }

    [TestFixture]
    public class GoalHookTests : GoalFixture
    {
        static object[] C(string name, Type goal, int displayMode, Action<LevelGoal> act, float score, string[] texts,
            float[] seconds, int trackerSteps)
        {
            return new object[] { name, goal, displayMode, act, score, texts, seconds, trackerSteps };
        }

        static readonly string[] None = new string[0];
        static readonly float[] NoTime = new float[0];
        static GroceryRecord R(int points) { return Record(points); }
        static List<GroceryRecord> Group(int n) { return Enumerable.Range(0, n).Select(i => Record(10)).ToList(); }
        static BagEventInfo Set(int n) { BagEventInfo info = Bag(0, 0, 0); info.records.AddRange(Group(n)); return info; }

        static readonly object[] Cases =
        {
            C("common: a release pays its points", typeof(LevelGoalCommon), 0, g => g.OnGroceryReleased(R(40)), 40, new[] { "+40 green" }, NoTime, 0),
            C("common: a release counts 1", typeof(LevelGoalCommon), 1, g => g.OnGroceryReleased(R(40)), 1, new[] { "+1 green" }, NoTime, 0),
            C("common: a release in the bagged count", typeof(LevelGoalCommon), 2, g => g.OnGroceryReleased(R(40)), 0, None, NoTime, 0),
            C("common: a bagged grocery takes its points", typeof(LevelGoalCommon), 0, g => g.OnGroceryCrushed(R(40)), -40, new[] { "-40 red" }, NoTime, 0),
            C("common: bagged in a count", typeof(LevelGoalCommon), 1, g => g.OnGroceryCrushed(R(40)), 0, None, NoTime, 0),
            C("common: small bonus", typeof(LevelGoalCommon), 0, g => g.OnSpareB(R(1)), 250, new[] { "GOAL_BONUS +250 green" }, NoTime, 0),
            C("common: small bonus counted", typeof(LevelGoalCommon), 1, g => g.OnSpareB(R(1)), 3, new[] { "GOAL_BONUS +3 green" }, NoTime, 0),
            C("common: large bonus", typeof(LevelGoalCommon), 0, g => g.OnSpareA(R(1)), 500, new[] { "GOAL_BONUS_BIG +500 green" }, NoTime, 0),
            C("common: a lost grocery in the release count", typeof(LevelGoalCommon), 1, g => g.OnGroceryLost(R(1)), -1, new[] { "-1 red" }, NoTime, 0),
            C("common: a lost grocery in points", typeof(LevelGoalCommon), 0, g => g.OnGroceryLost(R(1)), 0, None, NoTime, 0),
            C("common: full bag in 8 s", typeof(LevelGoalCommon), 0, g => g.OnBagEvent(Bag(100, 0.4f, 8.9f)), 1470, new[] { "GOAL_BAG_PERFECT 1000 green" }, NoTime, 0),
            C("common: 99 is the 500 band", typeof(LevelGoalCommon), 0, g => g.OnBagEvent(Bag(99, 0, 60)), 500, new[] { "GOAL_BAG_GREAT 500 green" }, NoTime, 0),
            C("common: 89 is the 250 band", typeof(LevelGoalCommon), 0, g => g.OnBagEvent(Bag(89, 0, 60)), 250, new[] { "GOAL_BAG_GOOD 250 green" }, NoTime, 0),
            C("common: 79 pays nothing", typeof(LevelGoalCommon), 0, g => g.OnBagEvent(Bag(79, 0, 60)), 0, None, NoTime, 0),
            C("common: a quick bag pays the speed bonus alone", typeof(LevelGoalCommon), 0, g => g.OnBagEvent(Bag(50, 0, 2)), 500, None, NoTime, 0),
            C("common: bags score only points", typeof(LevelGoalCommon), 1, g => g.OnBagEvent(Bag(100, 0, 2)), 0, None, NoTime, 0),
            C("common: a theme pays its points", typeof(LevelGoalCommon), 0, g => g.OnThemeScored(Reward(30, 7, 6, 12), 0), 30, None, NoTime, 0),
            C("common: a theme in a count", typeof(LevelGoalCommon), 1, g => g.OnThemeScored(Reward(30, 7, 6, 12), 0), 0, None, NoTime, 0),
            C("common: the multiplier doubles a release", typeof(LevelGoalCommon), 0,
                g => { g.SetScoreMultiplier(2); g.OnGroceryReleased(R(40)); }, 80, new[] { "+80 green" }, NoTime, 0),
            C("H is the common goal", typeof(LevelGoalH), 0, g => g.OnBagEvent(Bag(100, 0, 8)), 1470, new[] { "GOAL_BAG_PERFECT 1000 green" }, NoTime, 0),

            C("A: bags in points step the tracker", typeof(LevelGoalA), 0, g => g.OnBagEvent(Bag(100, 0, 8)), 1470, new[] { "GOAL_BAG_PERFECT 1000 green" }, NoTime, 1),
            C("A: above 99 in a count", typeof(LevelGoalA), 2, g => g.OnBagEvent(Bag(100, 0, 8)), 50, new[] { "GOAL_A_BAG green", "GOAL_A_PERFECT +50 green" }, NoTime, 1),
            C("A: above 94", typeof(LevelGoalA), 2, g => g.OnBagEvent(Bag(95, 0, 8)), 20, new[] { "GOAL_A_BAG green", "GOAL_A_GREAT +20 green" }, NoTime, 1),
            C("A: above 84", typeof(LevelGoalA), 1, g => g.OnBagEvent(Bag(85, 0, 8)), 5, new[] { "GOAL_A_BAG green", "GOAL_A_GOOD +5 green" }, NoTime, 1),
            C("A: 84 pays nothing", typeof(LevelGoalA), 2, g => g.OnBagEvent(Bag(84, 0, 8)), 0, None, NoTime, 1),
            C("A: bagged groceries cost nothing", typeof(LevelGoalA), 0, g => g.OnGroceryCrushed(R(40)), 0, None, NoTime, 0),
            C("A: a theme pays points A", typeof(LevelGoalA), 2, g => g.OnThemeScored(Reward(30, 7, 6, 12), 0), 7, None, NoTime, 0),

            C("B: a release pays its points in any mode", typeof(LevelGoalB), 2, g => g.OnGroceryReleased(R(40)), 40, new[] { "+40 green" }, NoTime, 0),
            C("B: the tenth release", typeof(LevelGoalB), 0, g => { ((LevelGoalB)g).releaseCount = 9; g.OnGroceryReleased(R(40)); }, 2040, new[] { "+40 green" }, NoTime, 0),
            C("B: the twentieth release", typeof(LevelGoalB), 0, g => { ((LevelGoalB)g).releaseCount = 19; g.OnGroceryReleased(R(40)); }, 4040, new[] { "+40 green" }, NoTime, 0),
            C("B: a three-group", typeof(LevelGoalB), 0, g => g.OnGroupScored(Group(3), 2), 2000, new[] { "GOAL_B_GROUP +2000 green" }, NoTime, 0),
            C("B: a four-group", typeof(LevelGoalB), 0, g => g.OnFourOfAKind(Group(4), 1), 5000, new[] { "GOAL_B_GROUP +5000 green" }, NoTime, 0),
            C("B: a five-group", typeof(LevelGoalB), 0, g => g.OnFiveOfAKind(Group(5), 4), 40000, new[] { "GOAL_B_GROUP 40000 green" }, NoTime, 0),
            C("B: a set of three", typeof(LevelGoalB), 0, g => g.OnBagInfo(Set(3)), 30000, new[] { "3 GOAL_B_SET green", "GOAL_B_SET_BONUS 30000 green" }, NoTime, 0),
            C("B: bags pay nothing", typeof(LevelGoalB), 0, g => g.OnBagEvent(Bag(100, 0, 2)), 0, None, NoTime, 0),

            C("C: bags score and step the tracker", typeof(LevelGoalC), 0, g => g.OnBagEvent(Bag(100, 0, 8)), 1470, new[] { "GOAL_BAG_PERFECT 1000 green" }, NoTime, 1),
            C("C: in a count only the tracker", typeof(LevelGoalC), 1, g => g.OnBagEvent(Bag(100, 0, 8)), 0, None, NoTime, 1),

            C("D: a bagged grocery costs 1 and 5 s", typeof(LevelGoalD), 2, g => g.OnGroceryCrushed(R(40)), -1, new[] { "GOAL_SECONDS red" }, new[] { -5f }, 0),
            C("D: a lost grocery costs 2 s", typeof(LevelGoalD), 2, g => g.OnGroceryLost(R(40)), 0, new[] { "GOAL_SECONDS red" }, new[] { -2f }, 0),
            C("D: above 94 wins 30 s", typeof(LevelGoalD), 0, g => g.OnBagEvent(Bag(100, 0, 60)), 1000,
                new[] { "+GOAL_SECONDS green", "GOAL_BAG_PERFECT 1000 green", "GOAL_D_PERFECT green", "GOAL_D_PERFECT_TIME green" }, new[] { 30f }, 0),
            C("D: above 74 wins 10 s", typeof(LevelGoalD), 2, g => g.OnBagEvent(Bag(75, 0, 60)), 0,
                new[] { "+GOAL_SECONDS green", "GOAL_D_GREAT green", "GOAL_D_GREAT_TIME green" }, new[] { 10f }, 0),
            C("D: above 49 wins 5 s", typeof(LevelGoalD), 2, g => g.OnBagEvent(Bag(50, 0, 60)), 0,
                new[] { "+GOAL_SECONDS green", "GOAL_D_GOOD green", "GOAL_D_GOOD_TIME green" }, new[] { 5f }, 0),
            C("D: 49 consoles", typeof(LevelGoalD), 2, g => g.OnBagEvent(Bag(49, 0, 60)), 0, new[] { "GOAL_D_TRY green", "GOAL_D_TRY_MORE green" }, NoTime, 0),
            C("D: a tap steps the tracker", typeof(LevelGoalD), 2, g => g.OnBagFinishTapped(Bag(0, 0, 0)), 0, None, NoTime, 1),
            C("D: a theme pays its seconds without a text", typeof(LevelGoalD), 2, g => g.OnThemeScored(Reward(30, 7, 6, 12), 0), 0, None, new[] { 12f }, 0),

            C("E: a bagged grocery counts", typeof(LevelGoalE), 2, g => g.OnGroceryCrushed(R(40)), 1, new[] { "+1 green" }, NoTime, 0),
            C("E: a streak of one shows nothing", typeof(LevelGoalE), 2, g => g.OnStreakGrew(1), 0, None, NoTime, 0),
            C("E: the tenth pays 8 s", typeof(LevelGoalE), 2, g => g.OnStreakGrew(10), 0,
                new[] { "+GOAL_SECONDS green", "GOAL_STREAK_BONUS green", "GOAL_STREAK_TIME green", "x10 GOAL_STREAK red" }, new[] { 8f }, 0),
            C("E: eleven does not", typeof(LevelGoalE), 2, g => { g.OnStreakGrew(10); ClearTexts(); g.OnStreakGrew(11); }, 0,
                new[] { "x11 GOAL_STREAK red" }, new[] { 8f }, 0),
            C("F: a theme pays its seconds with a text", typeof(LevelGoalF), 2, g => g.OnThemeScored(Reward(30, 7, 6, 12), 0), 0,
                new[] { "+GOAL_SECONDS green" }, new[] { 6f }, 0),
            C("F: five pays 5 s", typeof(LevelGoalF), 2, g => g.OnStreakGrew(5), 0,
                new[] { "+GOAL_SECONDS green", "GOAL_STREAK_BONUS green", "GOAL_STREAK_TIME green", "x5 GOAL_STREAK red" }, new[] { 5f }, 0),

            C("G: a bagged grocery pays its points unseen", typeof(LevelGoalG), 0, g => g.OnGroceryCrushed(R(40)), 40, None, NoTime, 0),
            C("G: a bagged grocery counts", typeof(LevelGoalG), 2, g => g.OnGroceryCrushed(R(40)), 1, new[] { "+1 green" }, NoTime, 0),
            C("G: a streak of five pays 5", typeof(LevelGoalG), 2, g => g.OnStreakGrew(5), 5, new[] { "GOAL_G_STREAK 5 green" }, NoTime, 0),
            C("G: not in points", typeof(LevelGoalG), 0, g => g.OnStreakGrew(5), 0, None, NoTime, 0),
            C("G: a second bonus needs a new streak", typeof(LevelGoalG), 2,
                g => { g.OnStreakGrew(5); g.OnStreakGrew(6); g.OnStreakEnded(6); g.OnStreakGrew(5); }, 10, new[] { "GOAL_G_STREAK 5 green", "GOAL_G_STREAK 5 green" }, NoTime, 0),
        };

        [TestCaseSource("Cases")]
        public void AHookGivesItsProgressTextsSecondsAndTrackerSteps(string name, Type goalClass, int displayMode, Action<LevelGoal> act,
            float score, string[] texts, float[] seconds, int trackerSteps)
        {
            LevelGoal goal = (LevelGoal)typeof(GoalFixture).GetMethod("Goal", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                .MakeGenericMethod(goalClass).Invoke(this, new object[] { displayMode });
            act(goal);
            Frames(2);
            Assert.AreEqual(score, Score, 1e-3f, name + ": progress");
            CollectionAssert.AreEqual(texts, Texts(), name + ": texts");
            CollectionAssert.AreEqual(seconds, timer.hints, name + ": seconds");
            Assert.AreEqual(5 - trackerSteps, tracker.count, name + ": tracker steps");
        }

        [Test]
        public void ACritterEarnsNothingWhenReleasedAndBaggingResetsTheTenCount()
        {
            LevelGoalCommon common = Goal<LevelGoalCommon>(0);
            common.OnGroceryReleased(MakeGroceryOf<QOB_Critter>(3, 0, 0).record);
            Assert.AreEqual(0, Score);
            LevelGoalB b = Goal<LevelGoalB>(0);
            for (int i = 0; i < 9; ++i)
                b.OnGroceryReleased(Record(1));
            b.OnGroceryCrushed(Record(1));
            b.OnGroceryReleased(Record(1));
            Assert.AreEqual(10, Score, "nine and one, no bonus after the restart");
            Assert.AreEqual(1, b.releaseCount);
        }

        [Test]
        public void StreakValuesGoToTheirAchievementsAndWithoutAManagerAreSkipped()
        {
            LevelGoalE e = Goal<LevelGoalE>(2);
            e.OnStreakGrew(7);
            Assert.AreEqual(7, achievements.bestScore.GetProgress());
            LevelGoalG g = Goal<LevelGoalG>(2);
            g.OnStreakReport(null, 6);
            Assert.AreEqual(6, achievements.bestLoad.GetProgress());
            Object.DestroyImmediate(achievements.gameObject);
            Assert.IsNull(AchievementManager.instance);
            LevelGoalF f = Goal<LevelGoalF>(2);
            Assert.DoesNotThrow(() => f.OnStreakGrew(5));
            Assert.DoesNotThrow(() => g.OnStreakReport(null, 9));
        }

        // The three display numbers of a goal's two messages reach the shown texts unchanged (the
        // screen controller's delay, scale and hold), by goal A's three bag bands.
        [TestCase(100f, "GOAL_A_PERFECT +50", 1.3f)]
        [TestCase(95f, "GOAL_A_GREAT +20", 1.2f)]
        [TestCase(85f, "GOAL_A_GOOD +5", 1.0f)]
        public void TheMessagesPassTheirDisplayNumbersOn(float fill, string text, float scale)
        {
            Goal<LevelGoalA>(2).OnBagEvent(Bag(fill, 0, 8));
            string[] shown = Object.FindObjectsOfType(typeof(ScreenTransition)).Cast<ScreenTransition>()
                .Where(t => t.gameObject != template)
                .Select(t => string.Format(CultureInfo.InvariantCulture, "{0} delay {1} scale {2} hold {3}", t.text, t.delay, t.scale, t.hold))
                .OrderBy(t => t, StringComparer.Ordinal).ToArray();
            CollectionAssert.AreEqual(new[] { "GOAL_A_BAG delay 0.75 scale 0.75 hold 1",
                string.Format(CultureInfo.InvariantCulture, "{0} delay 0.5 scale {1} hold 1", text, scale) }, shown);
        }

        [Test]
        public void TheTimerFoundFirstKeepsTheSecondsUntilItIsDestroyed()
        {
            LevelGoalD goal = Goal<LevelGoalD>(2);
            goal.OnGroceryLost(Record(1));
            Assert.AreSame(timer, goal.LevelTimer());
            RecordingTimer second = Keep(new GameObject("SecondTimer")).AddComponent<RecordingTimer>();
            goal.OnGroceryLost(Record(1));
            CollectionAssert.AreEqual(new[] { -2f, -2f }, timer.hints, "the level's timer is not sought again");
            Assert.AreEqual(0, second.hints.Count);
            Object.DestroyImmediate(timer.gameObject);
            goal.OnGroceryLost(Record(1));
            CollectionAssert.AreEqual(new[] { -2f }, second.hints, "a destroyed timer is sought again");
            Object.DestroyImmediate(second.gameObject);
            Assert.DoesNotThrow(() => goal.OnGroceryLost(Record(1)), "and a level without one gives its seconds to nothing");
        }

        [Test]
        public void ARewardOfAThemeReadsItsFourBonuses()
        {
            RewardItem reward = RewardItem.From(new GroceryTheme { scoreBonus = 4, goalBonus3 = 5, goalBonus4 = 6, goalBonus5 = 7 });
            Assert.AreEqual(new[] { 4, 5, 6, 7 }, new[] { reward.rewardPoints, reward.rewardPointsA, reward.rewardSecondsF, reward.rewardSecondsD });
            Assert.IsNull(RewardItem.From("no reward"));
            Assert.IsNull(RewardItem.From(null));
        }
    }

    // The goals fed by raised events on real frames, with the base's streak tracking.
    [TestFixture]
    public class GoalEventTests : GoalFixture
    {
        QOB_Grocery Placed()
        {
            QOB_Grocery g = MakeGrocery(4, 0, 0);
            g.placed = true;
            return g;
        }

        // One bagged grocery a frame, so the streak grows by one each frame.
        void BagOnePerFrame(QOB_Grocery g, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                GroceryCrushedEvent e = new GroceryCrushedEvent(g.record);
                e.time = Time.timeSinceLevelLoad;
                EventDispatcher.Raise(e);
                Frames(1);
            }
        }

        [Test]
        public void EPaysAtTenTwentyOneAndThirtyTwo()
        {
            LevelGoalE goal = Goal<LevelGoalE>(2);
            BagOnePerFrame(Placed(), 33);
            Assert.AreEqual(33, goal.streakLength);
            CollectionAssert.AreEqual(new[] { 8f, 8f, 8f }, timer.hints);
            Assert.AreEqual(33, Score, "each bagged grocery counts");
        }

        [Test]
        public void FPaysFiveEightAndFifteenOnceEach()
        {
            LevelGoalF goal = Goal<LevelGoalF>(2);
            QOB_Grocery g = Placed();
            BagOnePerFrame(g, 4);
            Assert.AreEqual(0, timer.hints.Count);
            BagOnePerFrame(g, 12);
            Assert.AreEqual(16, goal.streakLength);
            CollectionAssert.AreEqual(new[] { 5f, 8f, 15f }, timer.hints);
        }

        [Test]
        public void GNeedsANewStreakForItsSecondBonus()
        {
            LevelGoalG goal = Goal<LevelGoalG>(2);
            QOB_Grocery g = Placed();
            BagOnePerFrame(g, 8);
            Assert.AreEqual(8 + 5, Score);
            FramesUntil(() => goal.streakLength == 0, 200);
            Assert.IsTrue(goal.bonusArmed);
            BagOnePerFrame(g, 5);
            Assert.AreEqual(8 + 5 + 5 + 5, Score);
            Assert.AreEqual(8, achievements.bestLoad.GetProgress(), "the closed streak's length");
        }

        [Test]
        public void ItemRewardsArriveAfterTheirDelays()
        {
            LevelGoalCommon goal = Goal<LevelGoalCommon>(0);
            for (int i = 0; i < 3; ++i)
                goal.OnThemeScored(Reward(100, 0, 0, 0), i);
            Frames(2);
            Assert.AreEqual(100, Score);
            Frames(60);
            Assert.AreEqual(200, Score);
            Frames(60);
            Assert.AreEqual(300, Score);
        }

        [Test]
        public void LostGroceriesBagsAndRuleEventsArriveThroughTheDispatcher()
        {
            Goal<LevelGoalD>(0);
            EventDispatcher.Raise(new GroceryLostEvent(Placed().record));
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagScored, Bag(100, 0, 60)));
            Assert.DoesNotThrow(() => EventDispatcher.Raise(new EventBase((int)GameEventKind.RandomEventCompleted, new RuleEventInfo())));
            Frames(2);
            Assert.AreEqual(1000, Score, "the full bag's band; a slow bag earns no speed bonus");
            CollectionAssert.AreEqual(new[] { -2f, 30f }, timer.hints, "the lost grocery's 2 s, the full bag's 30 s");
        }

        [Test]
        public void AfterTheLevelOverEventNothingIsApplied()
        {
            LevelGoalF goal = Goal<LevelGoalF>(2);
            EventDispatcher.Raise(new EventBase((int)GameEventKind.ResultsStarted));
            QOB_Grocery g = Placed();
            EventDispatcher.Raise(new GroceryReleasedEvent(g.record));
            BagOnePerFrame(g, 6);
            Assert.AreEqual(0, Score);
            Assert.AreEqual(0, timer.hints.Count, "no seconds either");
            Assert.IsFalse(goal.scoringEnabled);
        }
    }
}
