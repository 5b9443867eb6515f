using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace GameTests
{
    [TestFixture]
    public class CountdownTests : BagWorldFixture
    {
        QOB_Grocery owner;

        // A grocery whose load the test sets: its own evaluation is held.
        CrushCountdown Begin(float seconds, float load)
        {
            owner = Place(2, 4, 0);
            Frames(1);
            owner.fragility.enabled = false;
            owner.fragility.totalLoad = load;
            GameObject made = Keep((GameObject)Object.Instantiate(prefabs.countdownPrefab));
            CrushCountdown c = made.GetComponent<CrushCountdown>();
            c.Begin(seconds, owner.fragility, false);
            return c;
        }

        [Test]
        public void ItShowsTheWholeSecondsLeftRoundedUpAndNeverZero()
        {
            CrushCountdown c = Begin(3.0f, 0);
            Assert.AreEqual("3", c.shownText, "at once");
            List<string> shown = new List<string>();
            for (int i = 0; i < 200 && c != null; ++i)
            {
                if (shown.Count == 0 || shown[shown.Count - 1] != c.shownText)
                    shown.Add(c.shownText);
                Frames(1);
            }
            Assert.AreEqual(new[] { "3", "2", "1" }, shown.ToArray());
            Assert.IsTrue(c == null, "the countdown removes itself");
            Assert.IsFalse(owner.record.crushed, "no load left: no crush");
            Assert.AreEqual(1, achievements.countdown.progress, "the escape is reported");
        }

        // A countdown prefab with its badge panel and its label (the block font) under it.
        GameObject LabelledTemplate()
        {
            GameObject template = Keep(new GameObject("LabelledCountdown"));
            template.transform.position = new Vector3(0, -150, 0);
            GameObject panelObject = new GameObject("Badge");
            panelObject.transform.parent = template.transform;
            GameObject labelObject = new GameObject("Seconds");
            labelObject.transform.parent = panelObject.transform;
            CrushCountdown c = template.AddComponent<CrushCountdown>();
            c.panel = panelObject.AddComponent<BasicPanel>();
            using (new LogRecorder())
            {
                c.label = labelObject.AddComponent<SpriteText>();
                c.label.fontDefinition = BitmapFontTests.StoredDefinition();
            }
            template.SetActive(false);
            return template;
        }

        [Test]
        public void ItsPanelComesInOnceAndItsLabelShowsTheCeilingOfTheTimeLeft()
        {
            owner = Place(2, 4, 0);
            Frames(1);
            owner.fragility.enabled = false;
            GameObject made = Keep((GameObject)Object.Instantiate(LabelledTemplate()));
            made.SetActive(true);
            CrushCountdown c = made.GetComponent<CrushCountdown>();
            Assert.AreSame(made.transform, c.panel.transform.parent, "the copy's own panel");
            Assert.AreSame(c.panel.transform, c.label.transform.parent, "and label");
            List<int> presented = new List<int>();
            c.panel.SetChangeHandler(p => presented.Add(c.panel.LastTransitionIndex));
            c.Begin(2.5f, owner.fragility, false);
            Assert.AreEqual(new[] { 0 }, presented.ToArray(), "brought in when it begins");
            Assert.AreEqual("3", c.label.Text, "rounded up at once");
            c.Begin(2.5f, owner.fragility, false);
            Assert.AreEqual(1, presented.Count, "a second begin renews only the owner");
            List<string> shown = new List<string> { c.label.Text };
            for (int i = 0; i < 200 && c != null; ++i)
            {
                if (shown[shown.Count - 1] != c.label.Text)
                    shown.Add(c.label.Text);
                Frames(1);
            }
            Assert.AreEqual(new[] { "3", "2", "1" }, shown.ToArray(), "rounded up, never 0");
            Assert.IsTrue(c == null, "gone when the time is up");
        }

        [Test]
        public void RunningOutWithTheLoadStillThereCrushes()
        {
            CrushCountdown c = Begin(1.0f, 8.0f);
            FramesUntil(() => c == null, 100);
            Assert.IsTrue(owner.record.crushed);
        }

        [Test]
        public void ACancelledCountdownNeverCrushes()
        {
            CrushCountdown c = Begin(1.0f, 9.0f);
            Frames(10);
            c.Cancel();
            FramesUntil(() => c == null, 100);
            Assert.IsFalse(owner.record.crushed);
        }

        [Test]
        public void PausingHoldsTheTimeWhileTheBadgeFollowsItsGrocery()
        {
            CrushCountdown c = Begin(2.0f, 9.0f);
            Frames(5);
            EventDispatcher.Raise(new EventBase((int)GameEventKind.PauseChanged, true));
            float held = c.remaining;
            owner.transform.position += new Vector3(1, 0, 0);
            Frames(30);
            Assert.AreEqual(held, c.remaining, "paused by event 21");
            Assert.AreEqual(owner.transform.position.x, c.transform.position.x, 1e-4f, "still following");
            EventDispatcher.Raise(new EventBase((int)GameEventKind.PauseChanged, false));
            Frames(5);
            Assert.Less(c.remaining, held);

            CrushCountdown.PauseAll();
            held = c.remaining;
            Frames(30);
            Assert.AreEqual(held, c.remaining, "paused by PauseAll");
            CrushCountdown.ResumeAll();
            FramesUntil(() => c == null, 200);
            Assert.IsTrue(owner.record.crushed);
        }

        [Test]
        public void TheBagClosingDropsItToTheFinishingTime()
        {
            CrushCountdown c = Begin(8.0f, 9.0f);
            Frames(2);
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagClosing, bag.info));
            Assert.AreEqual(prefabs.countdownTimeFinishing, c.remaining);
            c.Cancel();
        }

        [Test]
        public void TheGameFlowsPauseStopsTheClockAndRaisesEventTwentyOne()
        {
            using (EventJournal journal = new EventJournal())
            {
                GameFlow flow = GameRoot.get_GameFlow();
                flow.Pause();
                Assert.AreEqual(0, Time.timeScale);
                Assert.IsTrue(flow.paused);
                flow.SetState(GameState.Playing);
                Assert.AreEqual(1, Time.timeScale);
                Assert.AreEqual(new[] { "21 true", "21 false", "22 Playing" }, journal.lines.ToArray());
            }
        }
    }

    [TestFixture]
    public class DeterminismTests : BagWorldFixture
    {
        // Falls, a crush, the closing with its physics phase and the arrow keys, on fixed frames.
        // The grid phase ends on whole rows: the positions before closing compare to the bit.
        string RunScenario(List<Vector2> positions)
        {
            using (EventJournal journal = new EventJournal())
            {
                List<QOB_Grocery> all = new List<QOB_Grocery>();
                for (int row = 0; row < 4; ++row)
                    all.Add(Place(1 + row, 2, row * 2));
                all.Add(Place(5, 5, 6, 0, 0, 1, 0, 0, 1));
                all.Add(Place(6, 6, 3, 0, 0, 0, 1, 0, 2));
                Frames(120);
                System.Text.StringBuilder settled = new System.Text.StringBuilder("settled");
                foreach (QOB_Grocery g in all)
                    if (g != null)
                        settled.Append(" " + System.BitConverter.ToString(System.BitConverter.GetBytes(g.transform.position.y)));
                EngineProbe.SetKeyState(TiltGravity.LeftArrow, true);
                mode.bagFinishDelay = 1.0f;
                mode.passed = false;
                mode.StartCoroutine(mode.FinishBagRoutine());
                FramesUntil(() => journal.OfKind(12).Count == 1, 400);
                EngineProbe.SetKeyState(TiltGravity.LeftArrow, false);
                System.Text.StringBuilder result = new System.Text.StringBuilder();
                result.Append(settled).Append("|");
                result.Append(string.Join(";", journal.lines.ToArray()));
                foreach (QOB_Grocery g in all)
                {
                    if (g == null)
                    {
                        result.Append("|gone");
                        continue;
                    }
                    // Within one process the physics world's contact order follows body ids that
                    // keep growing from run to run, which moves free bodies in their last bits;
                    // positions are compared within a thousandth.
                    result.Append("|here");
                    positions.Add(new Vector2(g.transform.position.x, g.transform.position.y));
                }
                result.Append("|fill " + bag.info.finalFill.ToString(System.Globalization.CultureInfo.InvariantCulture));
                return result.ToString();
            }
        }

        [Test]
        public void TheSameSceneTwiceGivesTheSameJournalPositionsAndScore()
        {
            List<Vector2> firstAt = new List<Vector2>(), secondAt = new List<Vector2>();
            string first = RunScenario(firstAt);
            DestroyWorld();
            MakeWorld();
            string second = RunScenario(secondAt);
            StringAssert.Contains("2 type1", first, "the scenario crushes");
            StringAssert.Contains("11 records=", first);
            Assert.AreEqual(first, second);
            Assert.AreEqual(firstAt.Count, secondAt.Count);
            for (int i = 0; i < firstAt.Count; ++i)
                Assert.Less((firstAt[i] - secondAt[i]).magnitude, 1e-3f, "grocery " + i + " rests in the same place");
        }
    }
}
