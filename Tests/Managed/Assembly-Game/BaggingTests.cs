using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The bagging mode without its own start: the bag world sets the scene up.
    public class TestBagging : BaggingMode
    {
        protected override IEnumerator Start() { yield break; }
    }

    // A goal that records the combination and theme hooks as "kind size xmultiplier" lines.
    public class CombinationGoal : LevelGoal
    {
        public readonly List<string> calls = new List<string>();
        public readonly List<float> themeDelays = new List<float>();
        public readonly List<GroceryRecord> merged = new List<GroceryRecord>();
        public readonly List<BagEventInfo> bagEvents = new List<BagEventInfo>();

        static int Size(object group) { List<QOB_Grocery> g = group as List<QOB_Grocery>; return g != null ? g.Count : -1; }

        public override void OnGroupScored(object group, int multiplier) { calls.Add("three " + Size(group) + " x" + multiplier); }
        public override void OnFourOfAKind(object group, int multiplier) { calls.Add("four " + Size(group) + " x" + multiplier); }
        public override void OnFiveOfAKind(object group, int multiplier) { calls.Add("five " + Size(group) + " x" + multiplier); }
        public override void OnThemeScored(object theme, float delay) { themeDelays.Add(delay); }
        public override void OnGroceryMerged(GroceryRecord record) { merged.Add(record); }
        public override void OnBagEvent(BagEventInfo info) { bagEvents.Add(info); }
    }

    // A bag and belt world with a bagging mode, its assets and a recording goal, the root's level
    // manager emptied of themes.
    public abstract class BaggingWorldFixture : BeltWorldFixture
    {
        protected TestBagging bagging;
        protected BaggingAssets assets;
        protected CombinationGoal goal;
        protected LevelManager levels;

        [SetUp]
        public void MakeBagging()
        {
            levels = GameRoot.get_LevelManager();
            Assert.IsNotNull(levels, "the root's level manager");
            levels.themes = new GroceryTheme[0];
            levels.themesEnabled = true;
            levels.kindBonusEnabled = false;
            levels.ResetStagger();
            ThemeSelector.SetCurrent(null);
            GameObject o = Keep(new GameObject("Bagging"));
            assets = o.AddComponent<BaggingAssets>();
            bagging = o.AddComponent<TestBagging>();
            goal = o.AddComponent<CombinationGoal>();
            bagging.goal = goal;
            bagging.bag = bag;
            bagging.bagGrid = grid;
            bagging.belt = belt;
            bagging.modeSettings = tuning;
            bagging.playState = 1;
            mode.enabled = false;
            Assert.AreSame(bagging, BaggingMode.Instance);
            Assert.AreSame(bagging, GameRoot.CurrentMode());
        }

        [TearDown]
        public void DropBagging()
        {
            ThemeSelector.SetCurrent(null);
            if (levels != null)
            {
                levels.themes = new GroceryTheme[0];
                levels.kindBonusEnabled = false;
            }
        }

        // Groceries of one row, each a unit cell, left to right from the column.
        protected List<QOB_Grocery> Row(int type, int column, int row, int count)
        {
            List<QOB_Grocery> list = new List<QOB_Grocery>();
            for (int i = 0; i < count; ++i)
                list.Add(Place(type, column + i, row));
            return list;
        }

        // The grid takes the new groceries into its cells at the end of a frame; the evaluation of
        // the next frame sees them.
        protected void Settle()
        {
            Frames(1);
            grid.MarkDirty();
            Frames(1);
        }

        protected static GroceryTheme Theme(string id, params int[] types)
        {
            List<GroceryType> list = new List<GroceryType>();
            foreach (int t in types)
                list.Add((GroceryType)t);
            return new GroceryTheme(id, list);
        }
    }

    [TestFixture]
    public class GroupSearchTests : BaggingWorldFixture
    {
        // Groceries of the given types and a table of undirected edges between their indices.
        Dictionary<QOB_Grocery, List<QOB_Grocery>> Table(int[] types, int[] edges, out List<QOB_Grocery> made)
        {
            made = new List<QOB_Grocery>();
            Dictionary<QOB_Grocery, List<QOB_Grocery>> table = new Dictionary<QOB_Grocery, List<QOB_Grocery>>();
            for (int i = 0; i < types.Length; ++i)
            {
                QOB_Grocery g = MakeGrocery(types[i], 20 + i, 20);
                made.Add(g);
                table[g] = new List<QOB_Grocery>();
            }
            for (int i = 0; i < edges.Length; i += 2)
            {
                table[made[edges[i]]].Add(made[edges[i + 1]]);
                table[made[edges[i + 1]]].Add(made[edges[i]]);
            }
            return table;
        }

        // Theme 3 x type 1 + type 2.
        static readonly object[] Cases =
        {
            new object[] { "a chain of exactly the wanted types", new[] { 1, 1, 1, 2 }, new[] { 0, 1, 1, 2, 2, 3 }, 1 },
            new object[] { "a fifth touching type 1 does not prevent it (it starts a second, overlapping group)",
                new[] { 1, 1, 1, 2, 1 }, new[] { 0, 1, 0, 2, 0, 3, 0, 4 }, 2 },
            new object[] { "an unwanted type breaks the chain", new[] { 1, 1, 3, 1, 2 }, new[] { 0, 1, 1, 2, 2, 3, 3, 4 }, 0 },
            new object[] { "groceries that do not touch", new[] { 1, 1, 1, 2 }, new[] { 0, 1, 1, 2 }, 0 },
            new object[] { "two separate sets give two groups", new[] { 1, 1, 1, 2, 1, 1, 1, 2 },
                new[] { 0, 1, 1, 2, 2, 3, 4, 5, 5, 6, 6, 7 }, 2 },
            new object[] { "too few candidates", new[] { 1, 1, 2 }, new[] { 0, 1, 1, 2 }, 0 },
        };

        [TestCaseSource("Cases")]
        public void ThemeGroupsAreConnectedSetsOfExactlyTheWantedTypes(string description, int[] types, int[] edges, int groups)
        {
            List<QOB_Grocery> made;
            Dictionary<QOB_Grocery, List<QOB_Grocery>> table = Table(types, edges, out made);
            List<List<QOB_Grocery>> found = levels.FindGroups(table, Theme("t", 1, 1, 1, 2).groceryTypes);
            Assert.AreEqual(groups, found.Count, description);
            foreach (List<QOB_Grocery> group in found)
            {
                Assert.AreEqual(4, group.Count, description);
                int ones = group.FindAll(g => g.record.groceryType == GroceryType.Type1).Count;
                Assert.AreEqual(3, ones, description);
            }
        }

        [Test]
        public void AGroceryUsedByACombinationIsNotFoundAgain()
        {
            List<QOB_Grocery> made;
            Dictionary<QOB_Grocery, List<QOB_Grocery>> table = Table(new[] { 5, 5, 5 }, new[] { 0, 1, 1, 2 }, out made);
            List<GroceryType> three = Theme("k", 5, 5, 5).groceryTypes;
            Assert.AreEqual(1, levels.FindGroups(table, three).Count);
            made[1].comboAvailable = false;
            Assert.AreEqual(0, levels.FindGroups(table, three).Count, "the unavailable middle grocery breaks the group");
        }

        [Test]
        public void FindThemeBySetComparesMultisets()
        {
            GroceryTheme a = Theme("a", 1, 5), b = Theme("b", 7, 7), c = Theme("c", 5, 5, 5);
            levels.themes = new[] { a, b, c };
            Assert.AreSame(a, levels.FindThemeBySet(new[] { GroceryType.Type5, GroceryType.Type1 }));
            Assert.AreSame(b, levels.FindThemeBySet(new[] { GroceryType.Type7, GroceryType.Type7 }));
            Assert.AreSame(c, levels.FindThemeBySet(new[] { GroceryType.Type5, GroceryType.Type5, GroceryType.Type5 }));
            Assert.IsNull(levels.FindThemeBySet(new[] { GroceryType.Type7 }));
            Assert.IsNull(levels.FindThemeBySet(new[] { GroceryType.Type5, GroceryType.Type5 }));
        }

        [Test]
        public void AWakingModeHandsItsThemeSettingToTheLevelManager()
        {
            GameObject o = Keep(new GameObject("Quiet"));
            o.SetActive(false);
            TestBagging quiet = o.AddComponent<TestBagging>();
            quiet.themesEnabled = false;
            o.SetActive(true);
            Assert.IsFalse(levels.themesEnabled);
            levels.themes = new[] { Theme("pair", 2, 3) };
            quiet.bag = bag;
            quiet.bagGrid = grid;
            quiet.goal = goal;
            quiet.playState = 1;
            Place(2, 0, 0);
            Place(3, 1, 0);
            Settle();
            Assert.AreEqual(0, levels.themes[0].totalCount, "no theme scores while themes are off");
            levels.themesEnabled = true;
        }

        [Test]
        public void MaxPerBagRefusesASecondMatchUntilTheBagIsFinished()
        {
            GroceryTheme theme = Theme("pair", 2, 3);
            theme.maxPerBag = 1;
            levels.themes = new[] { theme };
            List<QOB_Grocery> first = new List<QOB_Grocery> { MakeGrocery(2, 20, 20), MakeGrocery(3, 21, 20) };
            List<QOB_Grocery> second = new List<QOB_Grocery> { MakeGrocery(2, 23, 20), MakeGrocery(3, 24, 20) };
            Assert.IsTrue(theme.TryScore(first, 0.5f));
            Assert.IsFalse(theme.TryScore(second, 0.5f), "one per bag");
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, bag.info));
            Assert.AreEqual(0, theme.bagCount);
            Assert.IsTrue(theme.TryScore(second, 0.5f), "a new bag takes a new match");
            Assert.AreEqual(2, theme.totalCount);
        }

        static readonly object[] MatchedCases =
        {
            // goal kind, members already matched (of two), scores
            new object[] { 0, 1, true },
            new object[] { 0, 2, false },
            new object[] { 4, 1, false },
            new object[] { 4, 0, true },
        };

        [TestCaseSource("MatchedCases")]
        public void AGroupOfMatchedGroceriesIsRefused(int goalKind, int alreadyMatched, bool scores)
        {
            bagging.goalKind = goalKind;
            GroceryTheme theme = Theme("pair", 2, 3);
            List<QOB_Grocery> group = new List<QOB_Grocery> { MakeGrocery(2, 20, 20), MakeGrocery(3, 21, 20) };
            theme.matchedGroceries.AddRange(group.GetRange(0, alreadyMatched));
            Assert.AreEqual(scores, theme.TryScore(group, 0.5f));
        }

        [Test]
        public void TwoMatchesOfOneEvaluationAreStaggeredAndTheDelayReturnsNextFrame()
        {
            levels.themes = new[] { Theme("pair", 2, 3) };
            Place(2, 0, 0);
            Place(3, 1, 0);
            Place(2, 5, 0);
            Place(3, 6, 0);
            Settle();
            CollectionAssert.AreEqual(new[] { 0.5f, 1.5f }, goal.themeDelays);
            Assert.AreEqual(0.5f, levels.staggerDelay, "back to the first delay in the next frame");
        }

        static readonly object[] ThemeAchievementCases =
        {
            // play state, goal kind, themes made, made outside goal kind 4, made while finishing
            new object[] { 1, 0, 1, 1, 0 },
            new object[] { 1, 4, 1, 0, 0 },
            new object[] { 2, 0, 1, 1, 1 },
            new object[] { 2, 4, 1, 0, 1 },
        };

        [TestCaseSource("ThemeAchievementCases")]
        public void AMadeThemeCountsTowardsTheThemeAchievements(int playState, int goalKind, int made, int outside, int finishing)
        {
            GameObject holder = Keep(new GameObject("Achievements"));
            using (new LogRecorder())
                holder.AddComponent<AchievementManager>();
            AchievementManager manager = AchievementManager.instance;
            Assert.IsNotNull(manager);
            foreach (Achievement a in new[] { manager.themesMade, manager.themesMadeOutsideGoal, manager.themesWhileFinishing })
                a.progress = 0;
            bagging.playState = playState;
            bagging.goalKind = goalKind;
            levels.themes = new[] { Theme("pair", 2, 3) };
            List<QOB_Grocery> pair;
            levels.EvaluateBag(Table(new[] { 2, 3 }, new[] { 0, 1 }, out pair));
            Assert.AreEqual(1, levels.themes[0].totalCount, "the theme was made");
            Assert.AreEqual(made, manager.themesMade.progress);
            Assert.AreEqual(outside, manager.themesMadeOutsideGoal.progress);
            Assert.AreEqual(finishing, manager.themesWhileFinishing.progress);
            Assert.AreEqual(AchievementManager.Count, manager.all.Length, "the theme achievements are among the game's own");
            CollectionAssert.Contains(manager.all, manager.themesWhileFinishing);
        }

        [Test]
        public void ThemeRulesFollowTheirThemeById()
        {
            GroceryTheme pair = Theme("Pair", 2, 3);
            levels.themes = new[] { pair };
            GameObject o = Keep(new GameObject("Rule"));
            ThemeRule rule = o.AddComponent<ThemeRule>();
            rule.theme = Theme("pAIR", 2, 3);
            Dictionary<QOB_Grocery, List<QOB_Grocery>> empty = new Dictionary<QOB_Grocery, List<QOB_Grocery>>();
            Assert.IsFalse(levels.EvaluateThemeRule(empty, rule), "the theme was not made yet");
            pair.totalCount = 1;
            Assert.IsTrue(levels.EvaluateThemeRule(empty, rule), "ids compare ignoring case");
            Assert.IsTrue(rule.ShouldFire());
            rule.theme = Theme("other", 2, 3);
            Assert.IsFalse(levels.EvaluateThemeRule(empty, rule), "no theme with the rule's id");

            ThemeRule forbidden = o.AddComponent<ThemeRule>();
            forbidden.forbidden = true;
            forbidden.enabled = false;
            forbidden.enabled = true;
            forbidden.theme = Theme("pair", 2, 3);
            Assert.IsTrue(forbidden.IsSatisfied(), "a forbidden theme starts satisfied");
            EventDispatcher.Raise(new EventBase((int)GameEventKind.ThemeScored, pair));
            Assert.IsFalse(forbidden.IsSatisfied(), "and is no longer once its theme is made");
        }

        [Test]
        public void AThemeRuleMadeInTheBagStopsTheLevelThemes()
        {
            levels.themes = new[] { Theme("pair", 2, 3) };
            GameObject o = Keep(new GameObject("Rule"));
            ThemeRule rule = o.AddComponent<ThemeRule>();
            rule.useExplicitTheme = true;
            rule.explicitTheme = Theme("explicit", 2, 3);
            bagging.rules = new GameRule[] { rule };
            using (LogRecorder log = new LogRecorder())
            {
                Place(2, 0, 0);
                Place(3, 1, 0);
                Settle();
                Assert.IsTrue(log.Contains(LevelManager.RuleMatchLogPrefix + "explicit"));
            }
            Assert.IsTrue(rule.state);
            Assert.AreEqual(1, rule.explicitTheme.totalCount);
            Assert.AreEqual(0, levels.themes[0].totalCount, "the level's themes are not scored on that evaluation");
        }
    }

    [TestFixture]
    public class CombinationTests : BaggingWorldFixture
    {
        [SetUp]
        public void KindBonus()
        {
            levels.kindBonusEnabled = true;
        }

        [Test]
        public void ThreeTouchingGroceriesOfATypeScoreOnceAndAreTossed()
        {
            List<QOB_Grocery> three = Row(5, 0, 0, 3);
            Settle();
            CollectionAssert.AreEqual(new[] { "three 3 x1" }, goal.calls);
            foreach (QOB_Grocery g in three)
                Assert.IsFalse(g.comboAvailable);
            Frames(20);
            foreach (QOB_Grocery g in three)
            {
                Assert.IsTrue(g.detached, "out of the bag once its flash ended");
                Assert.IsNotNull(g.GetComponent<Rigidbody>(), "tossed as a free body");
            }
            Assert.AreEqual(0, bag.info.records.Count);
            Frames(2);
            Assert.AreEqual(1, goal.calls.Count, "scored once");
        }

        [Test]
        public void FiveOfAKindGivesOnlyTheFive()
        {
            Row(5, 0, 0, 5);
            Settle();
            CollectionAssert.AreEqual(new[] { "five 5 x1" }, goal.calls);
            Frames(3);
            Assert.AreEqual(1, goal.calls.Count);
        }

        [Test]
        public void TwoSpecialGroceriesQuadrupleTheGroup()
        {
            List<QOB_Grocery> three = Row(6, 0, 0, 3);
            three[0].SetSpecial(1, null);
            three[2].SetSpecial(1, null);
            Settle();
            CollectionAssert.AreEqual(new[] { "three 3 x4" }, goal.calls);
        }

        [Test]
        public void ADraggedOrFallingMemberHoldsTheGroupBack()
        {
            List<QOB_Grocery> three = Row(5, 0, 0, 3);
            three[1].falling = true;
            Settle();
            Assert.AreEqual(0, goal.calls.Count);
            three[1].falling = false;
            grid.MarkDirty();
            Frames(1);
            Assert.AreEqual(1, goal.calls.Count);
        }

        // Cells (column, row) of four type-5 groceries, supports of type 9 under the raised ones,
        // and the index of the expected keeper.
        static readonly object[] KeeperCases =
        {
            new object[] { new[] { 1, 0, 2, 0, 3, 0, 3, 1 }, new int[0], 2 },
            new object[] { new[] { 5, 0, 6, 0, 7, 0, 5, 1 }, new int[0], 0 },
            new object[] { new[] { 2, 0, 2, 1, 3, 1, 4, 1 }, new[] { 3, 0, 4, 0 }, 0 },
        };

        [TestCaseSource("KeeperCases")]
        public void FourOfAKindKeepsTheLowestMemberNearestTheCentreAndMakesItSpecial(int[] cells, int[] supports, int keeperIndex)
        {
            for (int i = 0; i < supports.Length; i += 2)
                Place(9, supports[i], supports[i + 1]);
            Frames(1);
            List<QOB_Grocery> four = new List<QOB_Grocery>();
            for (int i = 0; i < cells.Length; i += 2)
                four.Add(Place(5, cells[i], cells[i + 1]));
            Settle();
            CollectionAssert.AreEqual(new[] { "four 4 x2" }, goal.calls, "the keeper, now special, doubles the group");
            QOB_Grocery keeper = four[keeperIndex];
            Assert.AreEqual(1, keeper.specialState);
            Assert.IsFalse(keeper.detached);
            for (int i = 0; i < four.Count; ++i)
                if (i != keeperIndex)
                {
                    Assert.IsTrue(four[i].detached);
                    Assert.IsFalse(four[i].comboAvailable);
                }
            Frames(30);
            Assert.AreEqual(3, goal.merged.Count, "every other member reached the keeper");
        }

        [Test]
        public void MakingTheCurrentThemeDoublesTheMultiplierAndDrawsAnother()
        {
            GroceryTheme pair = Theme("pair", 2, 3), other = Theme("other", 7, 8);
            pair.active = other.active = true;
            levels.themes = new[] { pair, other };
            ThemeSelector selector = bagging.gameObject.AddComponent<ThemeSelector>();
            bagging.FindGoal();
            Assert.AreSame(selector, bagging.themeSelector);
            Frames(1);
            ThemeSelector.SetCurrent(pair);
            Place(2, 0, 0);
            Place(3, 1, 0);
            Settle();
            Assert.AreEqual(2, goal.GetScoreMultiplier());
            Assert.AreEqual(1, pair.totalCount);
            Assert.AreSame(other, ThemeSelector.GetCurrent(), "the made theme gives way to the next");
            Assert.IsFalse(selector.candidates.Contains(pair));
        }

        [Test]
        public void CompletingTheThemeDoublesTheMultiplierUpToEight()
        {
            List<int> seen = new List<int> { goal.GetScoreMultiplier() };
            for (int i = 0; i < 4; ++i)
            {
                BaggingMode.CompleteTheme();
                seen.Add(goal.GetScoreMultiplier());
            }
            CollectionAssert.AreEqual(new[] { 1, 2, 4, 8, 8 }, seen);
        }

        static int Children(Component c, string childName)
        {
            int n = 0;
            for (int i = 0; i < c.transform.childCount; ++i)
                if (c.transform.GetChild(i).name == childName)
                    ++n;
            return n;
        }

        static int Named(string objectName)
        {
            int n = 0;
            foreach (Object o in Object.FindObjectsOfType(typeof(Transform)))
                if (o.name == objectName)
                    ++n;
            return n;
        }

        [Test]
        public void ASpecialGroceryCarriesTheAuraAndTheLoopUntilItIsPlainAgain()
        {
            GameObject aura = Keep(new GameObject("Aura"));
            aura.transform.position = new Vector3(0, -300, 0);
            assets.specialAuraPrefab = aura;
            GameObject loss = Keep(new GameObject("LossEffect"));
            loss.transform.position = new Vector3(0, -300, 0);
            assets.specialLossEffectPrefab = loss;
            QOB_Grocery g = MakeGrocery(4, 3, 0);
            g.SetSpecial(1, null);
            Assert.AreEqual(1, g.specialState);
            Assert.AreEqual(1, Children(g, "Aura(Clone)"), "the aura rides on the grocery");
            g.SetSpecial(1, null);
            Assert.AreEqual(1, Children(g, "Aura(Clone)"), "the same state again adds nothing");
            g.SetSpecial(0, null);
            Assert.AreEqual(0, g.specialState);
            Assert.AreEqual(-1, g.soundHandle);

            g.SetSpecial(1, null);
            int before = Named("LossEffect(Clone)");
            EventDispatcher.Raise(new GroceryCrushedEvent(g.record));
            int after = Named("LossEffect(Clone)");
            Assert.AreEqual(before + 1, after, "a crushed special grocery leaves the loss effect");
            foreach (Object o in Object.FindObjectsOfType(typeof(Transform)))
                if (o.name == "LossEffect(Clone)")
                    Object.DestroyImmediate(((Transform)o).gameObject);
        }

        [Test]
        public void TheShortFlashIsIgnoredWhileAFlashRuns()
        {
            QOB_Grocery g = MakeGrocery(4, 3, 0);
            int ended = 0;
            g.Flash(1, 0.5f, 0, x => ++ended);
            Assert.IsTrue(g.flashing);
            g.Flash(0);
            Frames(40);
            Assert.IsFalse(g.flashing);
            Assert.AreEqual(1, ended);
            g.Flash(0);
            Assert.IsTrue(g.flashing, "a new flash once the first has ended");
        }

        [Test]
        public void CombinationsNeedARunningBaggingMode()
        {
            List<QOB_Grocery> three = new List<QOB_Grocery> { MakeGrocery(5, 20, 20), MakeGrocery(5, 21, 20), MakeGrocery(5, 22, 20) };
            bagging.enabled = false;
            Assert.IsNull(BaggingMode.Instance);
            BaggingMode.ScoreThreeOfAKind(three);
            BaggingMode.CompleteTheme();
            bagging.enabled = true;
            Assert.AreEqual(0, goal.calls.Count);
            Assert.AreEqual(1, goal.GetScoreMultiplier());
            Assert.IsTrue(three.TrueForAll(g => g.comboAvailable));
        }
    }
}
