using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    [TestFixture]
    public class GUISliderTests : GUIFrameFixture
    {
        // (2, 10, 60, 10) from 0 to 56 with a 4-pixel thumb: one pixel per value, the thumb of
        // value v at x = 2 + v.
        static readonly Rect Track = new Rect(2, 10, 60, 10);

        [Test]
        public void ThumbDragsMapTheMouseToTheValueBothWaysAndClamp()
        {
            foreach (bool reversed in new[] { false, true })
            {
                float value = 10f;
                GUIDrawer.Draw = () => value = reversed ? GUI.HorizontalSlider(Track, value, 56f, 0f) : GUI.HorizontalSlider(Track, value, 0f, 56f);
                Frame();
                // Reversed, value 10 sits at x = 2 + 46.
                float thumb = reversed ? 50f : 14f;
                Expect((int)thumb, 15, White);
                Touch(Began, thumb, 15);
                Frame();
                Assert.AreEqual(10f, value, "a press on the thumb keeps the value");
                // Ten pixels to the right: ten values up, or down when reversed.
                Touch(Moved, thumb + 10, 15);
                Frame();
                Assert.AreEqual(reversed ? 0f : 20f, value, 0.01f);
                Touch(Moved, reversed ? 0f : 63f, 15);
                Frame();
                Assert.AreEqual(56f, value, 0.01f, "clamped into the range");
                Touch(Ended, reversed ? 0f : 63f, 15);
                Frame();
                Assert.AreEqual(0, GUIUtility.hotControl);
            }
        }

        // Vertical: (10, 2, 10, 44) from 0 to 40, the thumb of value v at y = 2 + v.
        [Test]
        public void AVerticalSliderDragsAlongY()
        {
            float value = 10f;
            GUIDrawer.Draw = () => value = GUI.VerticalSlider(new Rect(10, 2, 10, 44), value, 0f, 40f);
            Frame();
            Expect(15, 14, White);
            Expect(15, 30, Grey);
            Touch(Began, 15, 14);
            Frame();
            Touch(Moved, 15, 24);
            Frame();
            Touch(Ended, 15, 24);
            Frame();
            Assert.AreEqual(20f, value, 0.01f);
            Expect(15, 24, White);
        }

        [Test]
        public void ATroughPressJumpsTheThumbThereAndDragsOn()
        {
            float value = 10f;
            bool changed = false;
            GUIDrawer.Draw = () =>
            {
                value = GUI.HorizontalSlider(Track, value, 0f, 56f);
                changed |= GUI.changed;
            };
            Frame();
            // The thumb's centre goes to the press (the finger lands on the pixel's centre):
            // 40.5 - 2 - 2 = 36.5.
            Touch(Began, 40, 15);
            Frame();
            Assert.AreEqual(36.5f, value, 0.01f);
            Assert.IsTrue(changed);
            Touch(Moved, 45, 15);
            Frame();
            Assert.AreEqual(41.5f, value, 0.01f);
            Touch(Ended, 45, 15);
            Frame();
            Expect(44, 15, White);
        }

        [Test]
        public void AThinThumbIsGrabbedWithinTwelvePixels()
        {
            float value = 10f;
            GUIDrawer.Draw = () => value = GUI.HorizontalSlider(Track, value, 0f, 56f);
            Frame();
            // The thumb covers 12 .. 16; its hit area 8 .. 20. A jump would have given 16.
            Touch(Began, 19, 15);
            Frame();
            Assert.AreEqual(10f, value);
            Touch(Moved, 24, 15);
            Frame();
            Assert.AreEqual(15f, value, 0.01f);
            Touch(Ended, 24, 15);
            Frame();
        }

        // An empty range (equal bounds) has no pixels per value: the thumb sits at the start and
        // every event leaves the value as it was given.
        [Test]
        public void AnEmptyRangeKeepsTheValueAndDrawsTheThumbAtTheStart()
        {
            float value = 5f;
            GUIDrawer.Draw = () => value = GUI.HorizontalSlider(Track, value, 3f, 3f);
            Frame();
            Expect(3, 15, White);
            Expect(30, 15, Grey);
            Touch(Began, 30, 15);
            Frame();
            Touch(Moved, 40, 15);
            Frame();
            Touch(Ended, 40, 15);
            Frame();
            Assert.AreEqual(5f, value);
            Assert.AreEqual(0, GUIUtility.hotControl);
        }
    }

    [TestFixture]
    public class GUIScrollbarTests : GUIFrameFixture
    {
        // (0, 10, 64, 10): arrows 0 .. 8 and 56 .. 64, the trough 8 .. 56 over 0 .. 100.
        static readonly Rect Bar = new Rect(0, 10, 64, 10);

        List<float> HoldAndRecord(float x, int frames, Func<float> read)
        {
            List<float> seen = new List<float>();
            Touch(Began, x, 15);
            for (int i = 0; i < frames; i++)
            {
                Frame();
                seen.Add(read());
            }
            Touch(Ended, x, 15);
            Frame();
            return seen;
        }

        [Test]
        public void ATroughHoldPagesAtOnceThenAfter250MsThenEvery30Ms()
        {
            float value = 0f;
            GUIDrawer.Draw = () => value = GUI.HorizontalScrollbar(Bar, value, 10f, 0f, 100f);
            Frame();
            List<float> seen = HoldAndRecord(40, 16, () => value);
            // At once 0.9 x size; nothing more before 250 ms (the ninth frame, 267 ms on at 33 ms a
            // frame); then a page in every frame until the thumb (8 + 0.48 v, 4.8 wide) reaches the
            // finger.
            CollectionAssert.AreEqual(new float[] { 9, 9, 9, 9, 9, 9, 9, 9, 18, 27, 36, 45, 54, 63, 63, 63 }, seen.ToArray());
        }

        [Test]
        public void ArrowsStepByTenWithThePauseAndTheReleaseRestartsIt()
        {
            float value = 50f;
            GUIDrawer.Draw = () => value = GUI.HorizontalScrollbar(Bar, value, 10f, 0f, 100f);
            Frame();
            List<float> held = HoldAndRecord(60, 10, () => value);
            CollectionAssert.AreEqual(new float[] { 60, 60, 60, 60, 60, 60, 60, 60, 70, 80 }, held.ToArray());
            // A new press steps at once again, and the top is 100 - size.
            List<float> again = HoldAndRecord(60, 2, () => value);
            CollectionAssert.AreEqual(new float[] { 90, 90 }, again.ToArray());
            value = 85f;
            HoldAndRecord(60, 1, () => value);
            Assert.AreEqual(90f, value);
            value = 95f;
            Frame();
            Assert.AreEqual(90f, value);
        }

        [Test]
        public void AReversedScrollbarStepsDownOnTheRightAndStaysInRange()
        {
            float value = 50f;
            GUIDrawer.Draw = () => value = GUI.HorizontalScrollbar(Bar, value, 10f, 100f, 0f);
            Frame();
            HoldAndRecord(60, 1, () => value);
            Assert.AreEqual(40f, value);
            foreach (float start in new[] { -20f, 0f, 95f, 300f })
            {
                value = start;
                Frame();
                Assert.That(value, Is.InRange(0f, 90f), start.ToString());
            }
        }

        // A scrollbar forced on over empty content has an empty range.
        [Test]
        public void AnEmptyScrollbarStaysAtZero()
        {
            float value = 0f;
            GUIDrawer.Draw = () => value = GUI.HorizontalScrollbar(Bar, value, 0f, 0f, 0f);
            Frame();
            HoldAndRecord(30, 3, () => value);
            Assert.AreEqual(0f, value);
        }
    }

    [TestFixture]
    public class GUIScrollViewTests : GUIFrameFixture
    {
        [Test]
        public void OnlyTheNeededBarsShow()
        {
            // (position, view, vertical bar width) -> (visible width, visible height)
            var cases = new[]
            {
                new { view = new Rect(0, 0, 150, 300), barWidth = 6f, visible = new Vector2(194, 100) },
                new { view = new Rect(0, 0, 150, 300), barWidth = 60f, visible = new Vector2(140, 90) },
                new { view = new Rect(0, 0, 150, 80), barWidth = 6f, visible = new Vector2(200, 100) },
                new { view = new Rect(0, 0, 250, 80), barWidth = 6f, visible = new Vector2(200, 90) },
            };
            foreach (var c in cases)
            {
                Rect visible = new Rect();
                GUIDrawer.Skin.verticalScrollbar.fixedWidth = c.barWidth;
                GUIDrawer.Draw = () =>
                {
                    GUI.BeginScrollView(new Rect(0, 0, 200, 100), Vector2.zero, c.view);
                    if (Event.current.type == EventType.Repaint)
                        visible = GUI.GetTopScrollView().visibleRect;
                    GUI.EndScrollView();
                };
                Frame();
                Assert.AreEqual(c.visible, new Vector2(visible.width, visible.height), c.view + " bar " + c.barWidth);
            }
        }

        [Test]
        public void ContentIsClippedToTheView()
        {
            GUIDrawer.Draw = () =>
            {
                GUI.BeginScrollView(new Rect(10, 10, 30, 20), new Vector2(0, 5), new Rect(0, 0, 100, 100), GUIStyle.none, GUIStyle.none);
                GUI.Box(new Rect(0, 0, 100, 100), "");
                GUI.EndScrollView();
            };
            Frame();
            Expect(12, 12, White);
            Expect(38, 28, White);
            Expect(8, 12, new Color32(0, 0, 0, 255));
            Expect(41, 20, new Color32(0, 0, 0, 255));
            Expect(20, 31, new Color32(0, 0, 0, 255));
        }

        [Test]
        public void WheelEventsScrollWithinTheContentAndScrollToMovesTheView()
        {
            Vector2 scroll = Vector2.zero;
            Rect view = new Rect(0, 0, 30, 200);
            bool scrollTo = false;
            GUIDrawer.Draw = () =>
            {
                scroll = GUI.BeginScrollView(new Rect(0, 0, 40, 40), scroll, view);
                if (scrollTo)
                    GUI.ScrollTo(new Rect(0, 100, 10, 10));
                GUI.EndScrollView();
            };
            Frame();
            // The target below the view: scrolled just far enough to show it, and asked again in
            // every pass while shown, it stays.
            scrollTo = true;
            Frame();
            Frame();
            Assert.AreEqual(new Vector2(0, 70), scroll);
            scrollTo = false;
            Frame();
            scroll = Vector2.zero;
            ShellInputProbe.QueueGUIEvent((int)EventType.ScrollWheel, 20, 20, 0, 3, 0, 0, 0);
            Frame();
            Frame();
            Assert.AreEqual(new Vector2(0, 60), scroll);
            ShellInputProbe.QueueGUIEvent((int)EventType.ScrollWheel, 20, 20, 0, 50, 0, 0, 0);
            Frame();
            Frame();
            Assert.AreEqual(new Vector2(0, 160), scroll);
            // Outside the view the wheel is not its.
            ShellInputProbe.QueueGUIEvent((int)EventType.ScrollWheel, 50, 45, 0, -50, 0, 0, 0);
            Frame();
            Frame();
            Assert.AreEqual(new Vector2(0, 160), scroll);
            // Content that fits never scrolls.
            view = new Rect(0, 0, 20, 20);
            scroll = Vector2.zero;
            ShellInputProbe.QueueGUIEvent((int)EventType.ScrollWheel, 20, 20, 5, 5, 0, 0, 0);
            Frame();
            Frame();
            Assert.AreEqual(Vector2.zero, scroll);
        }

        // The layout pass takes the six IDs the bars take in the other events, so the controls
        // after a scroll view keep their IDs in every pass whichever bars show.
        [Test]
        public void ControlsAfterAScrollViewKeepTheirIDsInEveryPass()
        {
            Dictionary<EventType, int> ids = new Dictionary<EventType, int>();
            GUIDrawer.Draw = () =>
            {
                GUI.BeginScrollView(new Rect(0, 0, 40, 40), Vector2.zero, new Rect(0, 0, 10, 10));
                GUI.EndScrollView();
                ids[Event.current.type] = GUIUtility.GetControlID(FocusType.Passive);
            };
            Frame();
            Frame();
            Assert.AreEqual(ids[EventType.Layout], ids[EventType.Repaint]);
        }

        // A pass that throws inside a scroll view leaves its state on the stack; the next pass
        // starts without it, and ScrollTo outside every view moves nothing.
        [Test]
        public void AThrowingPassLeavesNoOpenScrollView()
        {
            int depth = -1;
            GUIDrawer.Draw = () =>
            {
                GUI.BeginScrollView(new Rect(0, 0, 40, 40), Vector2.zero, new Rect(0, 0, 100, 100));
                throw new InvalidOperationException("thrown inside a scroll view");
            };
            using (LogRecorder log = new LogRecorder())
            {
                Frame();
                Frame();
            }
            GUIDrawer.Draw = () =>
            {
                depth = GUI.scrollViewStates.Count;
                GUI.ScrollTo(new Rect(0, 500, 10, 10));
            };
            Frame();
            Assert.AreEqual(0, depth);
        }
    }

    [TestFixture]
    public class GUIGridAndGroupTests : GUIFrameFixture
    {
        [Test]
        public void ToolbarPressesPickTheButtonAndAReleaseOutsidePicksTheNearest()
        {
            int selected = 0, changes = 0;
            GUIDrawer.Draw = () =>
            {
                GUI.changed = false;
                selected = GUI.Toolbar(new Rect(4, 4, 48, 12), selected, new[] { "", "", "" });
                if (GUI.changed)
                    changes++;
            };
            Frame();
            // The selected button is drawn on; the others normal.
            Expect(10, 10, Yellow);
            Expect(28, 10, Red);
            Tap(44, 10);
            Assert.AreEqual(2, selected);
            Expect(44, 10, Yellow);
            // Released outside every button: the nearest one.
            Touch(Began, 28, 10);
            Frame();
            Expect(28, 10, Blue);
            Touch(Moved, 30, 40);
            Frame();
            Touch(Ended, 30, 40);
            Frame();
            Assert.AreEqual(1, selected);
            // A release on the selected button changes nothing but still reports a change.
            Tap(28, 10);
            Assert.AreEqual(1, selected);
            Assert.AreEqual(3, changes);
        }

        [Test]
        public void ToolbarRolesFallBackAndUseSuffixedStylesWhenThere()
        {
            GUIStyle mid = Plain(Green, "button" + GUINames.ToolbarSuffixes[1]);
            GUIStyle left = Plain(Blue, "button" + GUINames.ToolbarSuffixes[0]);
            GUIDrawer.Draw = () => GUI.Toolbar(new Rect(4, 4, 48, 12), -1, new[] { "", "", "" });
            Frame();
            Expect(10, 10, Red);
            Expect(44, 10, Red);
            GUIDrawer.Skin.customStyles = new[] { mid, left };
            Frame();
            Expect(10, 10, Blue);
            Expect(28, 10, Green);
            Expect(44, 10, Green);  // no last style: the middle one
        }

        [Test]
        public void SelectionGridsAreRowsAndRefuseAZeroCount()
        {
            int selected = -1;
            int xCount = 2;
            GUIDrawer.Draw = () => selected = GUI.SelectionGrid(new Rect(0, 0, 40, 30), selected, new[] { "", "", "", "", "" }, xCount);
            Frame();
            // Three rows of ten: the fifth button starts the third row.
            Tap(5, 25);
            Assert.AreEqual(4, selected);
            Expect(5, 25, Yellow);
            Expect(25, 25, new Color32(0, 0, 0, 255));
            xCount = 0;
            using (LogRecorder log = new LogRecorder())
            {
                Frame();
                Assert.IsTrue(log.Entries.Exists(e => e.condition.Contains("DivideByZeroException")), "the division error is logged");
            }
            // The pass ended cleanly: the next frame draws.
            xCount = 5;
            Frame();
            Expect(5, 5, Red);
        }

        [Test]
        public void GroupsMoveTheOriginAndOnlyDrawnGroupsUseTheMouse()
        {
            Vector2 inside = Vector2.zero;
            bool plainUsed = true, drawnUsed = false;
            GUIDrawer.Draw = () =>
            {
                GUI.BeginGroup(new Rect(20, 10, 30, 20));
                inside = Event.current.mousePosition;
                GUI.Box(new Rect(0, 0, 5, 5), "");
                GUI.EndGroup();
                if (Event.current.type == EventType.MouseDown)
                {
                    GUIUtility.mouseUsed = false;
                    GUI.BeginGroup(new Rect(0, 0, 64, 48));
                    GUI.EndGroup();
                    plainUsed = GUIUtility.mouseUsed;
                    GUI.BeginGroup(new Rect(0, 0, 64, 48), GUIDrawer.Skin.box);
                    GUI.EndGroup();
                    drawnUsed = GUIUtility.mouseUsed;
                }
            };
            Frame();
            Expect(22, 12, White);
            Expect(18, 12, new Color32(0, 0, 0, 255));
            Touch(Began, 30, 20);
            Frame();
            Assert.AreEqual(10.5f, inside.x, 0.001f);
            Assert.AreEqual(10.5f, inside.y, 0.001f);
            Assert.IsFalse(plainUsed);
            Assert.IsTrue(drawnUsed);
            Touch(Ended, 30, 20);
            Frame();
        }
    }
}
