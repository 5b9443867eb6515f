using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The theme banner's badge and name chains on frames of 1/20 s.
    [TestFixture]
    public class FloatingHintTests : TweenFixture
    {
        const float Step = 0.05f;
        FloatingHint hint;
        GameObject[] badges;
        UICycleButton[] markers;
        static readonly Color[] Colours = { new Color(1, 0, 0, 1), new Color(0, 1, 0, 1), new Color(0, 0, 1, 1) };

        [SetUp]
        public void MakeBanner()
        {
            GameObject go = Make("Banner");
            go.transform.position = new Vector3(0f, 6f, -4f);
            hint = go.AddComponent<FloatingHint>();
            hint.nameText = BlockFont.NewText(made);
            hint.nameText.transform.parent = go.transform;
            hint.kindColours = Colours;
            badges = new GameObject[3];
            markers = new UICycleButton[3];
            for (int i = 0; i < 3; ++i)
            {
                badges[i] = Make("Badge" + i);
                badges[i].transform.position = new Vector3(0f, -1000f, 0f);
                markers[i] = Make("Slot" + i).AddComponent<UICycleButton>();
                // Unlit, lit and the disabled state.
                markers[i].stateAnimations = new TextureSequence[]
                {
                    new TextureSequence(SpriteKitNames.StateFirst), new TextureSequence("lit"), new TextureSequence(SpriteKitNames.StateDisabled)
                };
                markers[i].transform.position = new Vector3(2f + i, 5f, -4f);
            }
            hint.badgePrefabs = badges;
            hint.slotMarkers = markers;
            ThemeSelector.ThemesActive = true;
            Frames(1);
        }

        [TearDown]
        public void DropThemes()
        {
            ThemeSelector.SetCurrent(null);
            ThemeSelector.ThemesActive = false;
            foreach (int i in new[] { 0, 1, 2 })
            {
                GameObject left = GameObject.Find("Badge" + i + "(Clone)");
                if (left != null)
                    Object.DestroyImmediate(left);
            }
        }

        static void Steps(int count) { EngineProbe.RunFrames(count, Step); }

        static GameObject Clone(int index) { return GameObject.Find("Badge" + index + "(Clone)"); }

        [Test]
        public void MultipliersUseTheirOwnBadgesAndColours()
        {
            Assert.AreEqual(new[] { 0, 1, 2, 0, 0, 0 }, System.Array.ConvertAll(new[] { 2, 4, 8, 3, 5, 16 }, FloatingHint.KindIndex));
            Assert.AreEqual(new[] { 4, 8, 2, 2 }, System.Array.ConvertAll(new[] { 2, 4, 8, 1 }, FloatingHint.NextMultiplier), "8 wraps to 2");
            foreach (int k in new[] { 2, 4, 8 })
            {
                hint.ShowAt(k);
                Steps(1);
                Assert.IsNotNull(Clone(FloatingHint.KindIndex(k)), k + " makes its own badge");
            }
        }

        [Test]
        public void TheBadgeGrowsFliesAndLandsOnItsSlotOnTime()
        {
            hint.ShowAt(4);
            GameObject badge = Clone(1);
            Assert.IsNotNull(badge);
            AssertNear(FloatingHint.BadgeStart, badge.transform.position, 1e-5f, "made in the middle");
            Steps(11);
            AssertNear(Vector3.one * 2.5f, badge.transform.localScale, 1e-3f, "2.5 times at 0.5 s");
            Steps(8);
            AssertNear(Vector3.one, badge.transform.localScale, 1e-3f, "back to 1 at 0.9 s");
            AssertNear(FloatingHint.BadgeStart, badge.transform.position, 1e-5f, "still in the middle before 1.0 s");
            Steps(3);
            Assert.Greater(badge.transform.position.x, 0f, "flying from 1.0 s");
            Assert.AreEqual(0, markers[1].CurrentStateIndex, "the slot is not lit before the landing");
            Steps(7);
            Assert.IsNull(Clone(1), "gone after 1.4 s");
            Assert.AreEqual(1, markers[1].CurrentStateIndex, "the slot lights on landing");
            Steps(12);
            AssertNear(Vector3.one * 2f, markers[1].transform.localScale, 1e-3f, "the pulse at its top at 2.0 s");
            Steps(6);
            AssertNear(Vector3.one, markers[1].transform.localScale, 1e-3f, "the pulse is over at 2.3 s");
            Assert.AreEqual(0, YqAnimationRunner.RunningCount, "the chain has ended");
        }

        [Test]
        public void TheCentredFlashChangesTheThemeAtOneSecondAndWhitensOnlyWhenShrunk()
        {
            GroceryTheme first = new GroceryTheme("first") { nameKey = "FIRST" };
            GroceryTheme second = new GroceryTheme("second") { nameKey = "TWO\nLINES" };
            GameObject holder = Make("Selector");
            holder.SetActive(false);
            ThemeSelector selector = holder.AddComponent<ThemeSelector>();
            selector.candidates = new List<GroceryTheme> { first, second };
            ThemeSelector.SetCurrent(first);
            hint.nameText.SetColor(new Color(1f, 1f, 1f, 0.5f));
            hint.ShowCentered(selector, 8);
            Steps(9);
            Color c = hint.nameText.Color;
            Assert.AreEqual(0f, c.r, 1e-3f, "flashed in colour 2");
            Assert.AreEqual(1f, c.b, 1e-3f);
            Assert.AreEqual(0.5f, c.a, 1e-3f, "keeping its alpha");
            Steps(10);
            Assert.AreSame(first, ThemeSelector.GetCurrent(), "the theme holds until 1.0 s");
            Assert.AreNotEqual(Color.white.r, hint.nameText.Color.r, "not white while shrinking");
            Steps(2);
            Assert.AreSame(second, ThemeSelector.GetCurrent(), "the next theme after 1.0 s");
            Assert.AreEqual(new Color(1f, 1f, 1f, 0.5f), hint.nameText.Color, "white again once shrunk");
            Assert.IsFalse(hint.nameText.Text.Contains("\n"), "a name with a line feed shows on one line");
            StringAssert.Contains("TWO LINES", hint.nameText.Text.ToUpperInvariant());
            Steps(5);
            AssertNear(Vector3.one, hint.nameText.transform.localScale, 1e-3f, "grown back");
            Assert.IsNotNull(Clone(2), "the badge of 8 flies meanwhile");
        }

        static void PressM()
        {
            EngineProbe.SetKeyState(FloatingHint.DeveloperKey, true);
            Steps(1);
            EngineProbe.EndInputFrame();
            EngineProbe.SetKeyState(FloatingHint.DeveloperKey, false);
            Steps(1);
        }

        BaggingMode StartMode()
        {
            GameObject go = Make("BaggingMode");
            go.SetActive(false);
            go.AddComponent<BaggingAssets>();
            go.AddComponent<LevelGoalA>();
            BaggingMode mode = go.AddComponent<BaggingMode>();
            go.SetActive(true);
            return mode;
        }

        static void DropMode(BaggingMode mode)
        {
            GameFlow flow = GameRoot.get_GameFlow();
            if (flow != null && flow.gameMode == mode)
                flow.gameMode = null;
        }

        [Test]
        public void PressingMCyclesTheModesMultiplierThroughTwoFourAndEight()
        {
            BaggingMode mode = StartMode();
            Assert.IsNotNull(mode.goal);
            List<int> seen = new List<int>();
            for (int i = 0; i < 4; ++i)
            {
                PressM();
                seen.Add(mode.goal.GetScoreMultiplier());
            }
            CollectionAssert.AreEqual(new[] { 2, 4, 8, 2 }, seen, "16 is never stored");
            DropMode(mode);
        }

        [Test]
        public void PressingMStartsACelebration()
        {
            PressM();
            Assert.IsNotNull(Clone(0), "the multiplier doubles to 2 and its badge shows");
        }
    }

    // The banner's sounds through the running mode, with the root's sound service.
    [TestFixture]
    public class BannerSoundTests : CardsFixture
    {
        [Test]
        public void TheBannerHandsTheModesColourFeedbackEachMultipliersColour()
        {
            StartMode(1, false, new Powerup[0]);
            ComboDisplay display = Make("Combo").AddComponent<ComboDisplay>();
            display.badge = Quad(display.gameObject, "badge", Vector3.zero);
            mode.comboDisplay = display;
            GameObject go = Make("Banner");
            FloatingHint hint = go.AddComponent<FloatingHint>();
            hint.kindColours = new[] { new Color(1, 0, 0, 1), new Color(0, 1, 0, 1), new Color(0, 0, 1, 1) };
            hint.MoveIn(0.1f);
            Assert.AreEqual(hint.kindColours[0], display.badge.color, "the first colour as the banner comes in");
            BaggingCards.ModeColour(hint.kindColours[1]);
            Assert.AreEqual(hint.kindColours[1], display.badge.color, "a landed badge's colour");
            mode.comboDisplay = null;
            mode.SetFeedbackColour(Color.white);
            Assert.AreEqual(hint.kindColours[1], display.badge.color, "without a display nothing changes");
        }

        [Test]
        public void TheGrownBadgePlaysTheMultiplierSoundAtItsPitch()
        {
            StartMode(1, false, new Powerup[0]);
            GameObject go = Make("Banner");
            FloatingHint hint = go.AddComponent<FloatingHint>();
            GameObject badge = Make("SoundBadge");
            badge.transform.position = new Vector3(0f, -1000f, 0f);
            hint.badgePrefabs = new[] { badge, badge, badge };
            SoundManager sounds = GameRoot.get_SoundManager();
            AudioClip clip = AudioClip.Create("multiplier", 44100, 1, 44100, false, false);
            mode.assets.multiplierSound = clip;
            // The pool's first handle, 0, is also what its unused slots hold, so a pitch set on it may
            // reach another slot; the sounds here start after it.
            sounds.PlaySound(clip);
            sounds.StopAllSounds();
            var cases = new[] { new { k = 4, pitch = mode.multiplierPitches[1] }, new { k = 3, pitch = 1f } };
            foreach (var c in cases)
            {
                hint.ShowAt(c.k);
                EngineProbe.RunFrames(9, 0.05f);
                Assert.AreEqual(0, sounds.CountPlaying(clip), "silent while the badge grows");
                EngineProbe.RunFrames(2, 0.05f);
                SoundSlot slot = System.Array.Find(sounds.effectSlots, s => s.source != null && s.source.clip == clip && s.source.isPlaying);
                Assert.IsNotNull(slot, c.k + " plays once grown");
                Assert.AreEqual(c.pitch, slot.source.pitch, 1e-5f, c.k + " pitch");
                sounds.StopAllSounds();
                EngineProbe.RunFrames(40, 0.05f);
            }
            Object.DestroyImmediate(clip);
        }
    }
}
