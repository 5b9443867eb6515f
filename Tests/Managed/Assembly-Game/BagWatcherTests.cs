using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    [TestFixture]
    public class BagWatcherTests : BaggingWorldFixture
    {
        BagWatcher watcher;

        [SetUp]
        public void MakeWatcher()
        {
            watcher = Keep(new GameObject("Watcher")).AddComponent<BagWatcher>();
        }

        // The dragged grocery previewed in cell (2, 0) between a neighbour on each side.
        static readonly object[] DragCases =
        {
            // watched, dragged type, left type, right type, left stressed, right stressed
            new object[] { new[] { 3 }, 3, 4, 5, true, false },
            new object[] { new[] { 3 }, 3, 5, 5, false, false },
            new object[] { new[] { 4 }, 4, 3, 4, true, true },
            new object[] { new int[0], 3, 3, 4, false, false },
        };

        [TestCaseSource("DragCases")]
        public void ADraggedWatchedTypeStressesItsOwnKindAround(int[] watched, int draggedType, int leftType, int rightType,
            bool leftStressed, bool rightStressed)
        {
            foreach (int t in watched)
                watcher.watchedTypes.Add((GroceryType)t);
            watcher.enabled = false;
            QOB_Grocery left = Place(leftType, 1, 0), right = Place(rightType, 3, 0);
            QOB_Grocery dragged = MakeGrocery(draggedType, 2, 0);
            grid.EnsureCells();
            grid.claims[2, 0] = dragged;
            Frames(1);
            drag.draggedGrocery = dragged;
            try
            {
                watcher.WarnMatchingNeighbours();
                Assert.AreEqual(leftStressed, left.fragility.forceStress, "left");
                Assert.AreEqual(rightStressed, right.fragility.forceStress, "right");
                Assert.AreEqual(leftStressed || rightStressed, dragged.fragility.forceStress, "the dragged one with them");
                Assert.AreEqual(0, watcher.neighbours.Count, "the work list is left empty");
            }
            finally
            {
                drag.draggedGrocery = null;
                grid.claims[2, 0] = null;
            }
        }

        // The frame in which each grocery was tossed, -1 when never.
        int[] TossFrames(List<QOB_Grocery> groceries, int frames)
        {
            int[] at = new int[groceries.Count];
            for (int i = 0; i < at.Length; ++i)
                at[i] = -1;
            for (int f = 0; f < frames; ++f)
            {
                Frames(1);
                for (int i = 0; i < at.Length; ++i)
                    if (at[i] < 0 && groceries[i].GetComponent<Rigidbody>() != null)
                        at[i] = f;
            }
            return at;
        }

        [Test]
        public void AFailedThemeRuleScattersTheThemeTypeFirst()
        {
            List<QOB_Grocery> inBag = new List<QOB_Grocery> { Place(2, 0, 0), Place(6, 1, 0), Place(2, 2, 0), Place(6, 3, 0) };
            Settle();
            ThemeRule rule = Keep(new GameObject("Rule")).AddComponent<ThemeRule>();
            rule.theme = Theme("sixes", 6, 2);
            bagging.failedRule = rule;
            EventDispatcher.Raise(new EventBase((int)GameEventKind.PlayEnded, false));
            int[] at = TossFrames(inBag, 40);
            Assert.IsTrue(Array.TrueForAll(at, f => f >= 0), "every grocery leaves");
            Assert.Less(at[1], at[3]);
            Assert.Less(at[3], at[0], "the theme's type first");
            Assert.Less(at[0], at[2]);
            // 0.05 s (3 frames) for every record visited, tossed or not.
            Assert.AreEqual(6, at[3] - at[1], 1, "two records apart");
            Assert.AreEqual(3, at[0] - at[3], 1, "the first record of the second pass");
            Assert.AreEqual(6, at[2] - at[0], 1);
        }

        static readonly object[] QuietEnds =
        {
            new object[] { "a pass", true, true },
            new object[] { "a failure on another rule", false, false },
        };

        [TestCaseSource("QuietEnds")]
        public void OtherEndsScatterNothing(string description, bool passed, bool themeRule)
        {
            List<QOB_Grocery> inBag = Row(6, 0, 0, 2);
            Settle();
            GameObject o = Keep(new GameObject("Rule"));
            if (themeRule)
            {
                ThemeRule rule = o.AddComponent<ThemeRule>();
                rule.theme = Theme("sixes", 6);
                bagging.failedRule = rule;
            }
            else
            {
                bagging.failedRule = o.AddComponent<FixedRule>();
            }
            EventDispatcher.Raise(new EventBase((int)GameEventKind.PlayEnded, passed));
            int[] at = TossFrames(inBag, 20);
            CollectionAssert.AreEqual(new[] { -1, -1 }, at, description);
        }
    }

    // The bagging mode's dialogs on the popup templates.
    [TestFixture]
    public class BaggingPopupTests : PopupFixture
    {
        static readonly Action A = () => { }, B = () => { }, C = () => { };
        TestBagging bagging;
        BaggingAssets assets;

        [SetUp]
        public void MakeMode()
        {
            ScreenOrientationHelper.SetHandlers(A, B, C);
            GameObject o = Make("Bagging");
            assets = o.AddComponent<BaggingAssets>();
            bagging = o.AddComponent<TestBagging>();
        }

        [TearDown]
        public void DropMode()
        {
            GameRoot.get_GameFlow().gameMode = null;
        }

        [Test]
        public void TheFourHelpPagesShowInOrderAndLeaveTheSlotsAsBefore()
        {
            bagging.ShowHowToPlay();
            Assert.AreEqual(4, PopupQueue.Count);
            for (int page = 0; page < 4; ++page)
            {
                Popup popup = Shown(PopupKind.Slide);
                Assert.IsNotNull(popup, "page " + (page + 1));
                string key = Popups.HelpTitleKeys[page];
                Assert.AreEqual(key.Length > 0 ? Popups.Text(key) : "", popup.data.title, "page " + (page + 1));
                Settle();
                Assert.AreEqual(1, ScreenOrientationHelper.SavedDepth, "page " + (page + 1) + " saved the slots");
                ScreenOrientationHelper.FireThird();
                Settle();
            }
            Assert.AreEqual(0, PopupQueue.Count);
            Assert.AreSame(A, ScreenOrientationHelper.firstHandler);
            Assert.AreSame(B, ScreenOrientationHelper.secondHandler);
            Assert.AreSame(C, ScreenOrientationHelper.thirdHandler);
            Assert.AreEqual(0, ScreenOrientationHelper.SavedDepth);
        }

        // Times the level was passed, the stored help flag, and the pages the intro shows.
        static readonly object[] IntroCases =
        {
            new object[] { 0, false, new[] { 1, 2, 3 } },
            new object[] { 1, false, new[] { 4 } },
            new object[] { 2, false, new[] { 3 } },
            new object[] { 2, true, new int[0] },
        };

        [TestCaseSource("IntroCases")]
        public void TheIntroShowsTheHelpPagesOfThePlay(int wins, bool helpFlag, int[] pages)
        {
            GameConfig config = GameRoot.get_GameConfig();
            bool savedFlag = config.GetHelpFlag();
            config.SetHelpFlag(helpFlag);
            DragController drag = GameRoot.get_DragController();
            try
            {
                bagging.levelInfo = new LevelInfo();
                bagging.levelInfo.wins = wins;
                bagging.StartCoroutine(bagging.IntroRoutine());
                Frames(16);
                Assert.AreEqual(pages.Length, PopupQueue.Count, "pages queued");
                if (pages.Length > 0 && drag != null)
                    Assert.IsFalse(drag.dragEnabled, "play is held while the help shows");
                foreach (int page in pages)
                {
                    Popup popup = Shown(PopupKind.Slide);
                    string key = Popups.HelpTitleKeys[page - 1];
                    Assert.AreEqual(key.Length > 0 ? Popups.Text(key) : "", popup.data.title, "page " + page);
                    Settle();
                    ScreenOrientationHelper.FireThird();
                    Settle();
                }
                Assert.AreEqual(0, PopupQueue.Count);
                if (drag != null)
                    Assert.IsTrue(drag.dragEnabled, "play goes on when the help has gone");
            }
            finally
            {
                config.SetHelpFlag(savedFlag);
                if (drag != null)
                    drag.EnableDragging();
            }
        }

        [Test]
        public void TheSummaryWritesItsFourNumbersAndNeedsABaggingMode()
        {
            GameObject picture = Make("SummaryPicture");
            picture.transform.position = new Vector3(0f, -1000f, 0f);
            CountLabels counts = picture.AddComponent<CountLabels>();
            for (int i = 0; i < 4; ++i)
            {
                SpriteText label = BlockFont.NewText(made);
                label.fontDefinition = BlockDefinition;
                label.transform.parent = picture.transform;
                counts.labels[i] = label;
            }
            assets.summaryPicture = picture;
            Popups.ShowRewardSummary(3, 1500, 30, 15);
            Popup shown = Shown(PopupKind.Notice);
            CountLabels copy = shown.icon.GetComponent<CountLabels>();
            Assert.AreNotSame(counts, copy);
            CollectionAssert.AreEqual(new[] { "3", "1,500", "30", "15" }, Array.ConvertAll(copy.labels, l => l.Text));
            Assert.AreEqual(1, ScreenOrientationHelper.SavedDepth);
            Settle();
            ScreenOrientationHelper.FireFirst();
            Settle();
            Assert.AreSame(A, ScreenOrientationHelper.firstHandler, "the slots come back when it has gone");

            bagging.enabled = false;
            Popups.ShowRewardSummary(1, 2, 3, 4);
            Popups.ShowProgressBonus(1, 2, 3, 4);
            Assert.AreEqual(0, PopupQueue.Count, "nothing without a running bagging mode");
        }
    }
}
