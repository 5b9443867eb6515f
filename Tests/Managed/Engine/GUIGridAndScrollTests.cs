using System;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // The pieces of button grids, scroll views and repeats that need no frame: the grid's button
    // rects and mouse selection, a scroll view's ScrollTo, the repeat clock and the GUI's stacks.
    [TestFixture]
    public class GUIGridAndScrollTests
    {
        static GUIStyle Margins(int left, int right, int top, int bottom)
        {
            GUIStyle style = new GUIStyle();
            style.margin = new RectOffset(left, right, top, bottom);
            return style;
        }

        static void AreRects(Rect[] expected, Rect[] seen)
        {
            Assert.AreEqual(expected.Length, seen.Length);
            for (int i = 0; i < expected.Length; i++)
                Assert.AreEqual(expected[i], seen[i], "button " + i);
        }

        [Test]
        public void ButtonRectsFollowTheMarginsAndRows()
        {
            GUIStyle none = Margins(0, 0, 0, 0);
            // A toolbar of three in (0, 0, 300, 20), no margins.
            AreRects(new[] { new Rect(0, 0, 100, 20), new Rect(100, 0, 100, 20), new Rect(200, 0, 100, 20) },
                GUI.CalcMouseRects(new Rect(0, 0, 300, 20), 3, 3, 100, 20, none, none, none, none));
            // Five in rows of two: the fifth starts the third row at the grid's x.
            GUIStyle spaced = Margins(4, 4, 2, 6);
            Rect[] grid = GUI.CalcMouseRects(new Rect(10, 5, 100, 90), 5, 2, 48, 26, spaced, spaced, spaced, spaced);
            Assert.AreEqual(new Rect(10, 5, 48, 26), grid[0]);
            Assert.AreEqual(new Rect(62, 5, 48, 26), grid[1]);
            Assert.AreEqual(new Rect(10, 37, 48, 26), grid[2]);
            Assert.AreEqual(new Rect(10, 69, 48, 26), grid[4]);
            // Only the x edges snap to whole pixels, halves to the even integer.
            Rect[] thirds = GUI.CalcMouseRects(new Rect(0.5f, 0.25f, 10, 7), 2, 2, 2.5f, 7.25f, none, none, none, none);
            Assert.AreEqual(new Rect(0, 0.25f, 3, 7.25f), thirds[0]);
            Assert.AreEqual(new Rect(3, 0.25f, 3, 7.25f), thirds[1]);
        }

        [Test]
        public void SpacingTakesTheLargerOfTwoFacingMargins()
        {
            GUIStyle first = Margins(0, 6, 0, 0), mid = Margins(3, 5, 0, 0), last = Margins(2, 0, 0, 0);
            Assert.AreEqual(0, GUI.CalcTotalHorizSpacing(1, mid, first, mid, last));
            Assert.AreEqual(6, GUI.CalcTotalHorizSpacing(2, mid, first, mid, last));
            Assert.AreEqual(6 + 5, GUI.CalcTotalHorizSpacing(3, mid, first, mid, last));
            Assert.AreEqual(6 + 5 + 5 * 2, GUI.CalcTotalHorizSpacing(5, mid, first, mid, last));
        }

        [Test]
        public void TheMouseSelectsTheButtonUnderItOrTheNearest()
        {
            Rect[] rects = { new Rect(0, 0, 10, 10), new Rect(20, 0, 10, 10), new Rect(40, 0, 10, 10) };
            var cases = new[]
            {
                new { x = 5f, y = 5f, nearest = false, expected = 0 },
                new { x = 10f, y = 5f, nearest = false, expected = -1 },  // right edges are outside
                new { x = 10f, y = 5f, nearest = true, expected = 0 },
                new { x = 33f, y = 50f, nearest = true, expected = 1 },
                new { x = 15f, y = 5f, nearest = true, expected = 0 },  // a tie goes to the earlier
                new { x = 400f, y = -30f, nearest = true, expected = 2 },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.expected, GUI.GetButtonGridMouseSelection(rects, new Vector2(c.x, c.y), c.nearest), c.x + ", " + c.y);
            Assert.AreEqual(-1, GUI.GetButtonGridMouseSelection(new Rect[0], Vector2.zero, true));
        }

        [Test]
        public void ScrollToBringsTheTargetIntoTheVisibleRect()
        {
            var cases = new[]
            {
                // target, scroll position before, after
                new { target = new Rect(0, 250, 10, 10), from = Vector2.zero, to = new Vector2(0, 160) },
                new { target = new Rect(0, 20, 10, 10), from = new Vector2(0, 100), to = new Vector2(0, 20) },
                new { target = new Rect(10, 10, 10, 10), from = Vector2.zero, to = Vector2.zero },
                // Wider than the view: both corrections apply.
                new { target = new Rect(-10, 0, 300, 10), from = Vector2.zero, to = new Vector2(80, 0) },
            };
            foreach (var c in cases)
            {
                GUI.ScrollViewState state = new GUI.ScrollViewState();
                state.visibleRect = new Rect(0, 0, 200, 100);
                state.scrollPosition = c.from;
                state.ScrollTo(c.target);
                Assert.AreEqual(c.to, state.scrollPosition, c.target.ToString());
                Assert.IsTrue(state.apply);
                Assert.IsFalse(state.hasScrollTo);
                Assert.AreEqual(c.target, state.scrollTo);
            }
        }

        // The repeat clock counts the player's real time, which only moves forward.
        [Test]
        public void TheRepeatClockFollowsTheRealTimeSinceStartUp()
        {
            EngineProbe.RunFrames(1, 0.1f);  // the frames' stepped clock from here on
            DateTime before = LocalClock.now;
            float realBefore = Time.realtimeSinceStartup;
            EngineProbe.RunFrames(3, 0.1f);
            double seconds = (LocalClock.now - before).TotalSeconds;
            Assert.AreEqual(Time.realtimeSinceStartup - realBefore, seconds, 0.002);
            Assert.Greater(seconds, 0.25);
        }

        [Test]
        public void TheGUIStacksRefuseToPopWhenEmpty()
        {
            GUIObjectStack stack = new GUIObjectStack();
            Assert.Throws<InvalidOperationException>(() => stack.Pop());
            Assert.Throws<InvalidOperationException>(() => stack.Peek());
            stack.Push(1);
            Assert.AreEqual(1, stack.Peek());
            Assert.AreEqual(1, stack.Count);
            // Ending a scroll view that was never begun fails before the GUI check.
            GUI.ClearScrollViewStates();
            Assert.Throws<InvalidOperationException>(() => GUI.EndScrollView());
            Assert.IsNull(GUI.GetTopScrollView());
        }

        [Test]
        public void TheNamingSuffixesAreFixed()
        {
            Assert.AreEqual(5, GUINames.ScrollbarSuffixes.Length);
            Assert.AreEqual(3, GUINames.ToolbarSuffixes.Length);
            Assert.AreEqual(2, GUINames.ScrollViewSuffixes.Length);
            // The built-in skin's scrollbar part styles carry the slot names that the suffixes make.
            CollectionAssert.Contains(GUINames.StyleSlots, "horizontalscrollbar" + GUINames.ScrollbarSuffixes[0]);
            CollectionAssert.Contains(GUINames.StyleSlots, "horizontalscrollbar" + GUINames.ScrollbarSuffixes[1]);
            CollectionAssert.Contains(GUINames.StyleSlots, "horizontalscrollbar" + GUINames.ScrollbarSuffixes[2]);
            CollectionAssert.Contains(GUINames.StyleSlots, "verticalscrollbar" + GUINames.ScrollbarSuffixes[3]);
            CollectionAssert.Contains(GUINames.StyleSlots, "verticalscrollbar" + GUINames.ScrollbarSuffixes[4]);
            Assert.IsNotEmpty(GUINames.SliderSampleText);
        }
    }
}
