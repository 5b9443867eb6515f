using System.Collections;
using System.Collections.Generic;
using System.Threading;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The theme draws with the engine's seeded random, and the slot-machine spin.
    [TestFixture]
    public class ThemeSelectorTests : TweenFixture
    {
        ThemeSelector selector;

        [SetUp]
        public void MakeSelector()
        {
            OrvelEngine.Random.seed = 75;
            GameObject go = Make("Selector");
            go.SetActive(false);
            selector = go.AddComponent<ThemeSelector>();
            ThemeSelector.SetCurrent(null);
        }

        [TearDown]
        public void ClearThemes()
        {
            ThemeSelector.SetCurrent(null);
            ThemeSelector.ThemesActive = false;
            ThemeSelector.chosenTheme = null;
        }

        static List<GroceryTheme> Themes(params string[] keys)
        {
            List<GroceryTheme> themes = new List<GroceryTheme>();
            foreach (string key in keys)
            {
                GroceryTheme theme = new GroceryTheme(key);
                theme.nameKey = key;
                themes.Add(theme);
            }
            return themes;
        }

        // Runs the draw on a thread of its own: a draw that redraws forever fails here instead of
        // hanging the run.
        static GroceryTheme DrawWithin(List<GroceryTheme> themes, GroceryTheme previous)
        {
            GroceryTheme drawn = null;
            Thread worker = new Thread(() => drawn = ThemeSelector.DrawOther(themes, previous));
            worker.Start();
            Assert.IsTrue(worker.Join(2000), "the draw ends");
            return drawn;
        }

        [Test]
        public void ADrawNeverRepeatsThePreviousThemeAndNeverHangs()
        {
            List<GroceryTheme> three = Themes("A", "B", "C");
            GroceryTheme previous = three[0];
            HashSet<GroceryTheme> seen = new HashSet<GroceryTheme>();
            for (int i = 0; i < 60; ++i)
            {
                GroceryTheme next = DrawWithin(three, previous);
                Assert.AreNotSame(previous, next, "draw " + i);
                Assert.Contains(next, three);
                seen.Add(next);
                previous = next;
            }
            Assert.AreEqual(3, seen.Count, "every theme comes up");

            List<GroceryTheme> one = Themes("ONLY");
            Assert.AreSame(one[0], DrawWithin(one, one[0]), "the only theme stays when it is the current one");
            Assert.AreSame(one[0], DrawWithin(one, null), "and is drawn when none is current");
            Assert.IsNull(DrawWithin(new List<GroceryTheme>(), three[0]), "none from an empty list");
            Assert.IsNull(DrawWithin(null, null));
            List<GroceryTheme> twice = new List<GroceryTheme> { one[0], one[0], one[0] };
            Assert.AreSame(one[0], DrawWithin(twice, one[0]), "duplicates of the current theme are not others");
        }

        [Test]
        public void TheQueueComesFirstAndConsumingRetiresTheTheme()
        {
            List<GroceryTheme> themes = Themes("A", "B", "C");
            selector.candidates = new List<GroceryTheme>(themes);
            selector.SetThemeQueue(new List<GroceryTheme> { themes[2], themes[1] });
            ThemeSelector.SetCurrent(themes[2]);
            selector.ChooseNext();
            Assert.AreSame(themes[2], ThemeSelector.StoredTheme, "the queue's head, even when it is the current one");
            selector.Consume();
            Assert.IsNull(ThemeSelector.StoredTheme);
            CollectionAssert.AreEqual(new[] { themes[1] }, selector.queue, "the consumed head leaves the queue");
            CollectionAssert.DoesNotContain(selector.candidates, themes[2], "and the level's themes");

            ThemeSelector.SetCurrent(themes[0]);
            selector.Consume();
            CollectionAssert.AreEqual(new[] { themes[1] }, selector.queue, "a theme that is not the queue's head leaves it alone");
            CollectionAssert.AreEqual(new[] { themes[1] }, selector.candidates);
        }

        [Test]
        public void GetCurrentGivesNoneWhileThemesAreInactive()
        {
            List<GroceryTheme> themes = Themes("A");
            ThemeSelector.SetCurrent(themes[0]);
            ThemeSelector.ThemesActive = false;
            Assert.IsNull(ThemeSelector.GetCurrent());
            ThemeSelector.ThemesActive = true;
            Assert.AreSame(themes[0], ThemeSelector.GetCurrent());
        }

        [Test]
        public void EachSpinStepShowsAnotherThemeForAShorterTime()
        {
            List<GroceryTheme> themes = Themes("A", "B", "C");
            selector.candidates = themes;
            SpriteText label = BlockFont.NewText(made);
            IEnumerator spin = selector.SpinRoutine(label, Color.red);
            GroceryTheme previous = null;
            List<float> steps = new List<float>();
            while (spin.MoveNext())
            {
                GroceryTheme shown = ThemeSelector.StoredTheme;
                Assert.IsNotNull(shown);
                Assert.AreNotSame(previous, shown, "step " + steps.Count);
                Assert.AreEqual(shown.GetName(), label.Text, "the label names the theme");
                Assert.IsNull(ThemeSelector.chosenTheme, "nothing is chosen while spinning");
                steps.Add(selector.spinStepNow);
                previous = shown;
            }
            Assert.AreEqual(20, steps.Count, "0.1 s shrinking by 0.005 s");
            for (int i = 0; i < steps.Count; ++i)
                Assert.AreEqual(0.1f - 0.005f * i, steps[i], 1e-5f, "step " + i);
            Assert.AreSame(previous, ThemeSelector.chosenTheme, "the last theme shown is chosen");
        }

        [Test]
        public void ASpinOverOneThemeOrItsDuplicatesChoosesItAndOverNoneChoosesNothing()
        {
            List<GroceryTheme> only = Themes("ONLY");
            List<GroceryTheme> pair = Themes("A", "B");
            var cases = new[]
            {
                new { themes = only, steps = 1, chosen = only[0] },
                new { themes = Themes(), steps = 0, chosen = (GroceryTheme)null },
                // The same theme listed thrice is one theme, not three.
                new { themes = new List<GroceryTheme> { only[0], only[0], only[0] }, steps = 1, chosen = only[0] },
                // Listed twice beside another, it still alternates with it for the whole spin.
                new { themes = new List<GroceryTheme> { pair[0], pair[0], pair[1] }, steps = 20, chosen = (GroceryTheme)null },
            };
            foreach (var c in cases)
            {
                selector.candidates = c.themes;
                IEnumerator spin = selector.SpinRoutine(null, Color.white);
                int steps = 0;
                bool repeated = false;
                Thread worker = new Thread(() =>
                {
                    GroceryTheme last = null;
                    while (spin.MoveNext())
                    {
                        ++steps;
                        repeated |= ReferenceEquals(last, ThemeSelector.StoredTheme);
                        last = ThemeSelector.StoredTheme;
                    }
                });
                worker.Start();
                Assert.IsTrue(worker.Join(2000), "the spin over " + c.themes.Count + " entries ends");
                Assert.AreEqual(c.steps, steps);
                Assert.IsFalse(repeated, "no step shows the theme before it again");
                if (c.chosen != null)
                    Assert.AreSame(c.chosen, ThemeSelector.chosenTheme);
                else if (c.themes.Count == 0)
                    Assert.IsNull(ThemeSelector.chosenTheme);
                else
                    Assert.Contains(ThemeSelector.chosenTheme, c.themes);
            }
        }
    }
}
