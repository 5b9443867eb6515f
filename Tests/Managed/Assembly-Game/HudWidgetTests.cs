using System.Collections;
using System.Globalization;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    [TestFixture]
    public class HudWidgetTests : LevelScreenFixture
    {
        T Widget<T>() where T : HudWidget { return Keep(new GameObject(typeof(T).Name)).AddComponent<T>(); }

        HudCounter Counter(int a, int b, int c, float v)
        {
            HudCounter w = Widget<HudCounter>();
            w.threshold1 = a; w.threshold2 = b; w.threshold3 = c;
            w.SetValue(v);
            return w;
        }

        HudStars Clock(float a, float b, float c, float v)
        {
            GameObject o = Keep(new GameObject("Clock"));
            o.SetActive(false);
            HudStars w = o.AddComponent<HudStars>();
            w.threshold1 = a; w.threshold2 = b; w.threshold3 = c;
            o.SetActive(true);
            w.value = v;
            return w;
        }

        static float[] Fills(HudWidget w)
        {
            float[] f = new float[3];
            w.GetStarFills(f);
            return f;
        }

        // thresholds, value, rating, three fills
        [TestCase(100, 200, 300, 250f, 2, 1f, 1f, 0.5f)]
        [TestCase(10, 20, 30, 0f, 0, 0f, 0f, 0f)]
        [TestCase(100, 100, 300, 150f, 2, 1f, 1f, 0.25f)]
        [TestCase(0, 10, 20, 0f, 1, 1f, 0f, 0f)]
        [TestCase(0, 0, 0, 0f, 3, 1f, 1f, 1f)]
        public void TheCounterRatesAndFillsItsStars(int a, int b, int c, float v, int stars, float f0, float f1, float f2)
        {
            HudCounter w = Counter(a, b, c, v);
            Assert.AreEqual(stars, w.GetStars());
            CollectionAssert.AreEqual(new[] { f0, f1, f2 }, Fills(w), "a zero span is full once reached, never NaN");
        }

        // A finish in exactly a star's second earns that star, a second beyond it does not, in
        // either direction of the clock; the overlay's full bars are the stars earned.
        // thresholds, value, rating
        [TestCase(90, 60, 45, 45f, 3)]
        [TestCase(90, 60, 45, 46f, 2)]
        [TestCase(90, 60, 45, 60f, 2)]
        [TestCase(90, 60, 45, 61f, 1)]
        [TestCase(90, 60, 45, 90f, 1)]
        [TestCase(90, 60, 45, 91f, 1)]
        [TestCase(10, 20, 30, 30f, 3)]
        [TestCase(10, 20, 30, 29f, 2)]
        [TestCase(10, 20, 30, 20f, 2)]
        [TestCase(10, 20, 30, 19f, 1)]
        public void TheClockEarnsAStarInExactlyItsSecond(int a, int b, int c, float v, int stars)
        {
            HudStars w = Clock(a, b, c, v);
            Assert.AreEqual(stars, w.GetStars());
            Assert.AreEqual(stars, System.Array.FindAll(Fills(w), f => f >= 1f).Length, "bars full");
        }

        [Test]
        public void TheClockTruncatesToWholeSecondsAndNeverGivesFewerThanOneStar()
        {
            HudStars down = Clock(90, 60, 45, 59.7f);
            Assert.IsFalse(down.ascending);
            Assert.AreEqual(2, down.GetStars());
            CollectionAssert.AreEqual(new[] { 1f, 1f, 0f }, Fills(down));
            // Rising thresholds between whole seconds: the fills read the same whole seconds the
            // rating reads, so the bars full are the stars earned.
            HudStars between = Clock(1.5f, 4.5f, 9.5f, 9.7f);
            Assert.AreEqual(2, between.GetStars());
            float[] fills = Fills(between);
            Assert.AreEqual(2, System.Array.FindAll(fills, f => f >= 1f).Length, "9.7 s reads as 9 s");
            HudStars up = Clock(10, 20, 30, 0f);
            Assert.IsTrue(up.ascending);
            foreach (float t in new[] { 0f, 5f, 25f, 300f })
            {
                up.value = t;
                Assert.GreaterOrEqual(up.GetStars(), 1, "at " + t);
            }
        }

        [Test]
        public void TheInGameClockRunsWhilePlayingAndStopsAtTimeScaleZero()
        {
            HudStars w = Clock(90, 60, 45, 0f);
            mode.playState = 1;
            Frames(30);
            Assert.AreEqual(0.5f, w.value, 0.02f);
            Time.timeScale = 0;
            Frames(30);
            Assert.AreEqual(0.5f, w.value, 0.02f, "paused time does not count");
            Time.timeScale = 1;
            mode.playState = 3;
            Frames(10);
            Assert.AreEqual(0.5f, w.value, 0.02f, "only play counts");
        }

        [Test]
        public void TheMeterRollsDownToALowerValueWithoutUndershooting()
        {
            HudMeter w = Widget<HudMeter>();
            w.shownValue = 5000f;
            w.SetValue(1200f);
            for (int i = 0; i < 200 && w.shownValue != w.value; ++i)
            {
                w.Roll(1f / 60f);
                Assert.GreaterOrEqual(w.shownValue, 1200f);
            }
            Assert.AreEqual(1200f, w.shownValue);
            w.SetValue(1500f);
            for (int i = 0; i < 200 && w.shownValue != w.value; ++i)
                w.Roll(1f / 60f);
            Assert.AreEqual(1500f, w.shownValue, "rolling up stops on the value");
        }

        [Test]
        public void LabelsKeepTheirKeyAndGiveTheSameTextTwice()
        {
            HudCounter w = Counter(1, 2, 3, 0);
            w.labelKey = "some_widget_label";
            string first = w.GetLabel();
            Assert.AreEqual("some_widget_label", w.labelKey, "the key is kept");
            Assert.AreEqual(first, w.GetLabel());
            w.labelKey = "";
            Assert.AreEqual(TextTable.GetText(HudCounter.CounterLabelKey), w.GetLabel(), "the kind's default key");
            Assert.AreEqual("", w.labelKey);

            FullBagRule rule = Keep(new GameObject("Rule")).AddComponent<FullBagRule>();
            rule.threshold = 75;
            rule.labelKey = "some_rule_label";
            string text = rule.GetLabel();
            Assert.AreEqual(text, rule.GetLabel());
            Assert.AreEqual("some_rule_label", rule.labelKey);
        }
    }

    // The results count-up on the wall clock (the stepped clock of the runner).
    [TestFixture]
    public class TallyTests : LevelScreenFixture
    {
        RecordingResults screen;
        AudioClip tally;
        SoundManager sounds;

        [SetUp]
        public void MakeScreen()
        {
            AudioProbe.Start();
            sounds = GameRoot.get_SoundManager();
            sounds.StopAllSounds();
            tally = AudioClip.Create(HudWidget.TallyClipName, 44100, 1, 44100, false, false);
            SoundLibrary.Level.loaded = new Object[] { tally };
            screen = Keep(new GameObject("Results")).AddComponent<RecordingResults>();
        }

        [TearDown]
        public void DropScreen()
        {
            SoundLibrary.Level.loaded = null;
            sounds.StopAllSounds();
            Object.DestroyImmediate(tally);
            AudioProbe.Stop();
        }

        bool TallyPlaying()
        {
            foreach (SoundSlot slot in sounds.effectSlots)
                if (slot.source.clip == tally && slot.source.isPlaying)
                    return true;
            return false;
        }

        HudCounter Counter(float v, int a, int b, int c, float rate)
        {
            HudCounter w = Keep(new GameObject("Counter")).AddComponent<HudCounter>();
            w.threshold1 = a; w.threshold2 = b; w.threshold3 = c;
            w.countUpRate = rate;
            w.value = v;
            mode.objective = w;
            return w;
        }

        // value, thresholds, the stars lit, the last score text
        [TestCase(0f, 10, 20, 30, new int[0], "0")]
        [TestCase(0f, 0, 20, 30, new[] { 0 }, "0")]
        [TestCase(20f, 10, 20, 30, new[] { 0, 1 }, "20")]
        [TestCase(35f, 10, 20, 30, new[] { 0, 1, 2 }, "35")]
        public void TheCountUpEndsOnTheValueWithTheStarsItReached(float v, int a, int b, int c, int[] stars, string last)
        {
            HudCounter w = Counter(v, a, b, c, 100f);
            screen.StartCoroutine(w.AnimateResults(screen));
            Frames(60);
            CollectionAssert.AreEqual(stars, screen.lit);
            Assert.AreEqual(last, screen.scores[screen.scores.Count - 1]);
            Assert.AreEqual("0", screen.scores[0], "the count starts at zero");
            Assert.IsFalse(TallyPlaying(), "the tally sound stops with the count");
        }

        [Test]
        public void ASkipShowsTheFinalValueAndStarsOnTheNextFrameAndStopsTheSound()
        {
            HudCounter w = Counter(35f, 10, 20, 30, 10f);
            screen.StartCoroutine(w.AnimateResults(screen));
            Frames(30);
            Assert.IsTrue(TallyPlaying());
            float shown = float.Parse(screen.scores[screen.scores.Count - 1], CultureInfo.InvariantCulture);
            Assert.AreEqual(5f, shown, 1.01f, "half a second at 10 per second");
            CollectionAssert.AreEqual(new int[0], screen.lit);
            w.SkipCountUp();
            Frames(1);
            Assert.AreEqual("35", screen.scores[screen.scores.Count - 1]);
            CollectionAssert.AreEqual(new[] { 0, 1, 2 }, screen.lit);
            Assert.IsFalse(TallyPlaying());
        }

        [Test]
        public void TheCountUpRunsOnTheWallClockWhileTheGameIsPaused()
        {
            HudCounter w = Counter(35f, 10, 20, 30, 10f);
            Time.timeScale = 0;
            screen.StartCoroutine(w.AnimateResults(screen));
            Frames(60);
            Assert.AreEqual(10f, float.Parse(screen.scores[screen.scores.Count - 1], CultureInfo.InvariantCulture), 1.01f);
        }

        [Test]
        public void ATallyStoppedWithItsScreenLeavesNoLoopingSound()
        {
            HudCounter w = Counter(1000f, 10, 20, 30, 10f);
            screen.StartCoroutine(w.AnimateResults(screen));
            Frames(5);
            Assert.IsTrue(TallyPlaying());
            Object.DestroyImmediate(screen.gameObject);
            Frames(1);
            Assert.IsFalse(TallyPlaying(), "the shared source is released with the screen");
        }

        // thresholds (lower is better), the value, the stars lit in order, the waits before the end
        [TestCase(30f, 20f, 10f, 25.0f, new[] { 0 }, 1)]
        [TestCase(30f, 20f, 10f, 15.0f, new[] { 0, 1 }, 2)]
        [TestCase(30f, 10f, 20f, 15.0f, new[] { 0, 2 }, 1)]
        [TestCase(30f, 20f, 12f, 12.9f, new[] { 0, 1, 2 }, 2)]
        public void TheClockLightsItsStarsOneByOne(float a, float b, float c, float v, int[] stars, int waits)
        {
            GameObject o = Keep(new GameObject("Clock"));
            HudStars w = o.AddComponent<HudStars>();
            w.threshold1 = a; w.threshold2 = b; w.threshold3 = c;
            w.ascending = false;
            w.starDelay = 0.5f;
            w.value = v;
            mode.objective = w;
            bool done = false;
            screen.StartCoroutine(Then(w.AnimateResults(screen), () => done = true));
            int frames = FramesUntil(() => done, 400);
            CollectionAssert.AreEqual(stars, screen.lit);
            Assert.AreEqual(0.5f * (waits + 1), frames * Frame, 0.05f, "one wait for the time, then the waits between stars");
            Assert.AreEqual(GameUtil.FormatTime(v), screen.scores[0]);
        }

        [Test]
        public void ANewBestFollowsTheWidgetsOwnDirection()
        {
            HudStars down = Keep(new GameObject("Down")).AddComponent<HudStars>();
            down.ascending = false;
            HudStars up = Keep(new GameObject("Up")).AddComponent<HudStars>();
            up.ascending = true;
            HudCounter counter = Keep(new GameObject("Counter")).AddComponent<HudCounter>();
            LevelInfo before = new LevelInfo { bestScore = 50 }, zero = new LevelInfo { bestScore = 0 };
            Assert.IsTrue(ResultsScreen.IsNewBest(down, before, new LevelInfo { bestScore = 40 }));
            Assert.IsFalse(ResultsScreen.IsNewBest(down, before, new LevelInfo { bestScore = 50 }));
            Assert.IsTrue(ResultsScreen.IsNewBest(down, zero, new LevelInfo { bestScore = 80 }), "a previous best of 0 is always beaten");
            Assert.IsTrue(ResultsScreen.IsNewBest(up, before, new LevelInfo { bestScore = 60 }), "a clock where more is better");
            Assert.IsFalse(ResultsScreen.IsNewBest(up, before, new LevelInfo { bestScore = 40 }));
            Assert.IsFalse(ResultsScreen.IsNewBest(counter, before, new LevelInfo { bestScore = 50 }), "only a strict gain");
            Assert.IsTrue(ResultsScreen.IsNewBest(counter, before, new LevelInfo { bestScore = 51 }));
        }
    }
}
