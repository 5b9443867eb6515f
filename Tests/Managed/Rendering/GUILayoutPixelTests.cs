using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Laid-out controls on real frames: where the layout puts them, in pixels of the headless
    // target, and touches through the shell's input and the touch-to-mouse emulation.
    [TestFixture]
    public class GUILayoutPixelTests : GUIFrameFixture
    {
        GUIStyle m_Red, m_Yellow, m_Box;

        // Buttons red in every state, windows a blue frame round green with 2 pixels of padding.
        protected override GUISkin MakeSkin()
        {
            GUISkin skin = base.MakeSkin();
            m_Red = Filled(Red);
            m_Yellow = Filled(Yellow);
            m_Box = Filled(Green);
            m_Box.normal.background = Framed(8, Green, Blue);
            m_Box.border = new RectOffset(1, 1, 1, 1);
            m_Box.padding = new RectOffset(2, 2, 2, 2);
            skin.button = m_Red;
            skin.window = m_Box;
            skin.label = Filled(Yellow);
            skin.textField = Filled(Blue);
            return skin;
        }

        // A style of one colour that neither stretches nor has margins.
        GUIStyle Filled(Color32 colour)
        {
            GUIStyle style = new GUIStyle();
            style.normal.background = Solid(colour);
            style.hover.background = style.normal.background;
            style.active.background = style.normal.background;
            style.stretchWidth = false;
            return style;
        }

        static void ExpectBlack(int x, int y) { Expect(x, y, new Color32(0, 0, 0, 255)); }

        [Test]
        public void ATapOnTheThirdOfFiveStackedButtonsRunsOnlyTheThird()
        {
            int[] clicks = new int[5];
            GUIDrawer.Draw = () =>
            {
                for (int i = 0; i < 5; i++)
                    if (GUILayout.Button("", GUILayout.Width(30f), GUILayout.Height(8f)))
                        clicks[i]++;
            };
            Frame();
            // Stacked from the top: the third one covers rows 16 to 23.
            Expect(10, 17, Red);
            Tap(10f, 20f);
            CollectionAssert.AreEqual(new[] { 0, 0, 1, 0, 0 }, clicks);
            Tap(10f, 1f);
            CollectionAssert.AreEqual(new[] { 1, 0, 1, 0, 0 }, clicks);
        }

        [Test]
        public void GroupsPlaceTheirControlsInsideTheirPadding()
        {
            Rect[] seen = new Rect[3];
            GUIDrawer.Draw = () =>
            {
                GUILayout.BeginVertical(GUIContent.none, m_Box);
                GUILayout.BeginHorizontal();
                GUILayout.Button("", GUILayout.Width(10f), GUILayout.Height(8f));
                GUILayout.Button("", m_Yellow, GUILayout.Width(10f), GUILayout.Height(8f));
                GUILayout.EndHorizontal();
                GUILayout.Space(6f);
                GUILayout.Button("", GUILayout.Width(20f), GUILayout.Height(4f));
                GUILayout.EndVertical();
                if (Event.current.type == EventType.Repaint)
                    seen[0] = GUILayoutUtility.current.topLevel.rect;
            };
            Frame();
            // The box: 2 + 20 + 2 wide, 2 + 8 + 6 + 4 + 2 high, a blue frame round green.
            Assert.AreEqual(new Rect(0f, 0f, 24f, 22f), seen[0]);
            Expect(0, 0, Blue);
            Expect(23, 21, Blue);
            // The row's two buttons side by side, then the space, then the last button.
            Expect(2, 2, Red);
            Expect(11, 9, Red);
            Expect(12, 2, Yellow);
            Expect(21, 9, Yellow);
            Expect(5, 13, Green);
            Expect(2, 16, Red);
            Expect(21, 19, Red);
            ExpectBlack(30, 5);
            ExpectBlack(5, 30);
        }

        [Test]
        public void ALaidOutTextFieldTakesItsRectFromTheLayout()
        {
            string seen = null, seenNull = null;
            GUIDrawer.Draw = () =>
            {
                GUILayout.Button("", GUILayout.Width(10f), GUILayout.Height(6f));
                string text = GUILayout.TextField("name", GUILayout.Width(40f), GUILayout.Height(12f));
                string none = GUILayout.TextField(null, GUILayout.Width(40f), GUILayout.Height(12f));
                if (Event.current.type == EventType.Repaint)
                {
                    seen = text;
                    seenNull = none;
                }
            };
            Frame();
            Assert.AreEqual("name", seen);
            Assert.AreEqual("", seenNull);
            // Below the button; the empty field's background shows whole.
            Expect(5, 3, Red);
            Expect(20, 25, Blue);
            Expect(39, 29, Blue);
            ExpectBlack(60, 25);
            ExpectBlack(5, 31);
        }

        [Test]
        public void AnAreaPlacesItsContentAtItsScreenRect()
        {
            GUIDrawer.Draw = () =>
            {
                GUILayout.Button("", GUILayout.Width(4f), GUILayout.Height(4f));
                GUILayout.BeginArea(new Rect(30f, 20f, 20f, 20f));
                GUILayout.Button("", m_Yellow, GUILayout.Width(10f), GUILayout.Height(5f));
                GUILayout.EndArea();
            };
            Frame();
            Expect(1, 1, Red);
            Expect(30, 20, Yellow);
            Expect(39, 24, Yellow);
            ExpectBlack(40, 20);
            ExpectBlack(30, 25);
        }

        [Test]
        public void ALaidOutWindowIsSizedToItsContent()
        {
            // Declared smaller than its content needs.
            Rect declared = new Rect(5f, 5f, 10f, 4f);
            Rect returned = new Rect(), limited = new Rect();
            GUIDrawer.Draw = () =>
            {
                returned = GUILayout.Window(3, declared, id => GUILayout.Button("", m_Yellow, GUILayout.Width(20f), GUILayout.Height(10f)), "");
                // Wider than its content allows: placed at the maximum.
                limited = GUILayout.Window(4, new Rect(5f, 30f, 50f, 14f), id => GUILayout.Button("", GUILayout.Width(20f), GUILayout.Height(10f)),
                    "", GUILayout.MaxWidth(30f));
            };
            Frame();
            Frame();
            // The window keeps its position and grows to 2 + 20 + 2 by 2 + 10 + 2.
            Assert.AreEqual(new Rect(5f, 5f, 24f, 14f), returned);
            Assert.AreEqual(new Rect(5f, 30f, 30f, 14f), limited);
            Expect(29, 36, Green);
            Expect(34, 35, Blue);
            ExpectBlack(36, 35);
            Expect(5, 5, Blue);
            Expect(7, 7, Yellow);
            Expect(26, 16, Yellow);
            ExpectBlack(40, 30);
            ExpectBlack(29, 10);
        }

        [Test]
        public void ALaidOutScrollViewShowsItsContentInsideTheView()
        {
            // The skin's vertical bar is 6 wide.
            Vector2 scroll = new Vector2(0f, 8f);
            Vector2 returned = Vector2.zero;
            Rect content = new Rect();
            Vector2 client = Vector2.zero;
            GUIDrawer.Draw = () =>
            {
                returned = GUILayout.BeginScrollView(scroll, GUILayout.Width(40f), GUILayout.Height(24f));
                for (int i = 0; i < 5; i++)
                    GUILayout.Button("", i % 2 == 0 ? m_Red : m_Yellow, GUILayout.Width(20f), GUILayout.Height(8f));
                if (Event.current.type == EventType.Repaint)
                {
                    GUIScrollGroup group = (GUIScrollGroup)GUILayoutUtility.current.topLevel;
                    content = group.rect;
                    client = new Vector2(group.clientWidth, group.clientHeight);
                }
                GUILayout.EndScrollView();
            };
            Frame();
            Frame();
            // Five buttons of 8 in a view of 24: the content is placed beside the vertical bar.
            Assert.AreEqual(new Vector2(0f, 8f), returned);
            Assert.AreEqual(new Rect(0f, 0f, 40f, 24f), content);
            Assert.AreEqual(new Vector2(34f, 40f), client);
            // Scrolled by 8: the second (yellow) button at the top, the fourth ending the view.
            Expect(5, 3, Yellow);
            Expect(5, 12, Red);
            Expect(5, 20, Yellow);
            ExpectBlack(5, 28);
            ExpectBlack(25, 5);
        }

        [Test]
        public void SpacesFollowTheirGroupAndScrollViewsFindTheirBarsByName()
        {
            GUISkin skin = GUIDrawer.Skin;
            GUIStyle panel = LayoutNone();
            panel.name = "panel";
            GUIStyle panelBar = LayoutNone();
            panelBar.name = "panel" + GUINames.ScrollViewSuffixes[1];
            skin.customStyles = new[] { panelBar };
            GUIStyle other = LayoutNone();
            other.name = "other";
            GUIStyle[] bars = new GUIStyle[4];
            Rect afterRowSpace = new Rect(), afterColumnSpace = new Rect();
            GUIDrawer.Draw = () =>
            {
                GUILayout.BeginHorizontal();
                GUILayout.Space(10f);
                Rect inRow = GUILayoutUtility.GetRect(GUIContent.none, m_Red, GUILayout.Width(4f), GUILayout.Height(4f));
                GUILayout.EndHorizontal();
                GUILayout.Space(6f);
                Rect inColumn = GUILayoutUtility.GetRect(GUIContent.none, m_Red, GUILayout.Width(4f), GUILayout.Height(4f));
                GUILayout.BeginScrollView(Vector2.zero, panel, GUILayout.Width(20f), GUILayout.Height(10f));
                GUIScrollGroup named = (GUIScrollGroup)GUILayoutUtility.current.topLevel;
                GUILayout.EndScrollView();
                GUILayout.BeginScrollView(Vector2.zero, other, GUILayout.Width(20f), GUILayout.Height(10f));
                GUIScrollGroup unnamed = (GUIScrollGroup)GUILayoutUtility.current.topLevel;
                GUILayout.EndScrollView();
                if (Event.current.type != EventType.Repaint)
                    return;
                afterRowSpace = inRow;
                afterColumnSpace = inColumn;
                bars[0] = named.verticalScrollbar;
                bars[1] = named.horizontalScrollbar;
                bars[2] = unnamed.verticalScrollbar;
                bars[3] = unnamed.horizontalScrollbar;
            };
            Frame();
            // A space is as wide as asked in a row and as high in a column.
            Assert.AreEqual(new Rect(10f, 0f, 4f, 4f), afterRowSpace);
            Assert.AreEqual(new Rect(0f, 10f, 4f, 4f), afterColumnSpace);
            // The style's own vertical bar where the skin has one, else the skin's bars.
            Assert.AreSame(panelBar, bars[0]);
            Assert.AreSame(skin.horizontalScrollbar, bars[1]);
            Assert.AreSame(skin.verticalScrollbar, bars[2]);
            Assert.AreSame(skin.horizontalScrollbar, bars[3]);
        }

        static GUIStyle LayoutNone()
        {
            GUIStyle style = new GUIStyle();
            style.stretchWidth = false;
            return style;
        }

        [Test]
        public void TheTopLevelIsLimitedToTheScreenAndWrappedTextTakesItsHeightThere()
        {
            GUIStyle wrapping = new GUIStyle();
            wrapping.wordWrap = true;
            GUIContent text = new GUIContent("one two three four five six seven eight nine ten");
            Rect top = new Rect(), label = new Rect();
            float expected = 0f, line = 0f;
            GUIDrawer.Draw = () =>
            {
                Rect r = GUILayoutUtility.GetRect(text, wrapping);
                if (Event.current.type != EventType.Repaint)
                    return;
                label = r;
                top = GUILayoutUtility.current.topLevel.rect;
                expected = wrapping.CalcHeight(text, 64f);
                line = wrapping.lineHeight;
            };
            Frame();
            Assert.AreEqual(64f, top.width);
            Assert.AreEqual(new Rect(0f, 0f, 64f, expected), label);
            Assert.Greater(expected, 2f * line);
        }

        // Runs the body once, inside the repaint pass of a real frame (styles measure only there).
        static void InRepaint(Action body)
        {
            bool ran = false;
            Exception failure = null;
            GUIDrawer.Draw = () =>
            {
                if (Event.current.type != EventType.Repaint || ran)
                    return;
                ran = true;
                try
                {
                    body();
                }
                catch (Exception e)
                {
                    failure = e;
                }
            };
            Frame();
            GUIDrawer.Draw = null;
            Assert.IsTrue(ran, "a repaint pass ran");
            if (failure != null)
                throw failure;
        }

        static GUILayoutOption Option(int code, object value) { return new GUILayoutOption((GUILayoutOption.Type)code, value); }

        // The layout step on the 64 x 48 screen, with the layout event set by hand.
        [Test]
        public void TheLayoutStepLimitsAScriptsTopLevelToTheScreen()
        {
            GUIStyle plain = LayoutNone();
            Event previous = Event.current;
            const int id = 800001;
            try
            {
                Event layout = new Event();
                layout.type = EventType.Layout;
                Event.current = layout;
                GUILayoutUtility.Begin(id);
                GUILayoutUtility.GetRect(564f, 10f, plain);
                GUILayoutUtility.Layout();
                Assert.AreEqual(64f, GUILayoutUtility.current.topLevel.rect.width);

                // A narrower maximum is kept.
                GUILayoutUtility.Begin(id);
                GUILayoutUtility.GetRect(50f, 10f, plain);
                GUILayoutUtility.Layout();
                Assert.AreEqual(new Rect(0f, 0f, 50f, 10f), GUILayoutUtility.current.topLevel.rect);

                // The editor-window step gives the whole screen whatever the maximum.
                GUILayoutUtility.Begin(id);
                GUILayoutUtility.GetRect(50f, 10f, plain);
                GUILayoutUtility.LayoutFromEditorWindow();
                Assert.AreEqual(new Rect(0f, 0f, 64f, 48f), GUILayoutUtility.current.topLevel.rect);
            }
            finally
            {
                if (previous != null)
                    Event.current = previous;
            }
        }

        // Word-wrapped content in the built-in font.
        static GUIStyle Wrapping()
        {
            GUIStyle style = LayoutNone();
            style.wordWrap = true;
            return style;
        }

        [Test]
        public void AWordWrapEntryTakesItsHeightAtTheWidthJustAssigned()
        {
            InRepaint(() =>
            {
                GUIStyle style = Wrapping();
                GUIContent content = new GUIContent("alpha beta gamma delta epsilon zeta");
                float min, max;
                style.CalcMinMaxWidth(content, out min, out max);
                Assert.Greater(max, min);
                GUIWordWrapSizer sizer = new GUIWordWrapSizer(style, content, null);
                // The sizer keeps its own copy of the content.
                content.text = "x";
                sizer.CalcWidth();
                Assert.AreEqual(min, sizer.minWidth);
                Assert.AreEqual(max, sizer.maxWidth);
                content.text = "alpha beta gamma delta epsilon zeta";
                float narrow = style.CalcHeight(content, min);
                float wide = style.CalcHeight(content, max);
                Assert.Greater(narrow, wide);
                sizer.SetHorizontal(0f, min);
                sizer.CalcHeight();
                Assert.AreEqual(narrow, sizer.minHeight);
                Assert.AreEqual(narrow, sizer.maxHeight);
                sizer.SetHorizontal(0f, max);
                sizer.CalcHeight();
                Assert.AreEqual(wide, sizer.minHeight);

                // In a column the entry takes its height at the column's width.
                GUIWordWrapSizer inColumn = new GUIWordWrapSizer(style, content, null);
                GUILayoutGroup column = new GUILayoutGroup();
                column.Add(inColumn);
                column.CalcWidth();
                column.SetHorizontal(0f, min);
                column.CalcHeight();
                column.SetVertical(0f, 500f);
                Assert.AreEqual(narrow, inColumn.rect.height);
            });
        }

        [Test]
        public void WordWrapOptionsForceTheLimitsTheyGive()
        {
            InRepaint(() =>
            {
                GUIStyle style = Wrapping();
                GUIContent content = new GUIContent("alpha beta gamma delta");
                float min, max;
                style.CalcMinMaxWidth(content, out min, out max);

                // A forced maximum height only: the minimum still comes from the style.
                GUIWordWrapSizer maxOnly = new GUIWordWrapSizer(style, content, new[] { Option(5, 100f) });
                maxOnly.CalcWidth();
                maxOnly.SetHorizontal(0f, max);
                maxOnly.CalcHeight();
                Assert.AreEqual(100f, maxOnly.maxHeight);
                Assert.AreEqual(style.CalcHeight(content, max), maxOnly.minHeight);

                // Both widths given are kept; with only the maximum the minimum is filled.
                GUIWordWrapSizer both = new GUIWordWrapSizer(style, content, new[] { GUILayout.Width(80f) });
                both.CalcWidth();
                Assert.AreEqual(80f, both.minWidth);
                Assert.AreEqual(80f, both.maxWidth);
                GUIWordWrapSizer maxWidth = new GUIWordWrapSizer(style, content, new[] { GUILayout.MaxWidth(500f) });
                maxWidth.CalcWidth();
                Assert.AreEqual(min, maxWidth.minWidth);
                Assert.AreEqual(500f, maxWidth.maxWidth);

                // Both heights forced: nothing is measured.
                GUIWordWrapSizer fixedHeight = new GUIWordWrapSizer(style, content, new[] { GUILayout.Height(7f) });
                fixedHeight.SetHorizontal(0f, 1f);
                fixedHeight.CalcHeight();
                Assert.AreEqual(7f, fixedHeight.minHeight);
                Assert.AreEqual(7f, fixedHeight.maxHeight);
            });
        }

        [Test]
        public void RequestsAfterAControlUsedTheEventGetThePlaceholder()
        {
            int clicks = 0;
            List<Rect> inUsed = new List<Rect>();
            List<Rect> inRepaint = new List<Rect>();
            GUIDrawer.Draw = () =>
            {
                if (GUILayout.Button("", GUILayout.Width(64f), GUILayout.Height(24f)))
                    clicks++;
                Rect r = GUILayoutUtility.GetRect(GUIContent.none, m_Yellow, GUILayout.Width(8f), GUILayout.Height(8f));
                if (Event.current.type == EventType.Used)
                    inUsed.Add(r);
                else if (Event.current.type == EventType.Repaint)
                    inRepaint.Add(r);
            };
            Frame();
            Tap(10f, 10f);
            Assert.AreEqual(1, clicks);
            // The press and the release were used by the button.
            Assert.GreaterOrEqual(inUsed.Count, 2);
            foreach (Rect r in inUsed)
                Assert.AreEqual(new Rect(0f, 0f, 1f, 1f), r);
            Assert.AreEqual(new Rect(0f, 24f, 8f, 8f), inRepaint[inRepaint.Count - 1]);
        }

        // A new user's debug panel: a laid-out window dragged by its top strip, holding a scroll
        // view of 30 labels, a slider and a name field, worked by touches and the keyboard.
        [Test]
        public void ADebugPanelIsDraggedScrolledSlidAndNamed()
        {
            Rect window = new Rect(2f, 2f, 10f, 4f);
            Vector2 scroll = Vector2.zero;
            float volume = 0f;
            string playerName = "";
            List<string> log = new List<string>();
            GUI.WindowFunction panel = id =>
            {
                scroll = GUILayout.BeginScrollView(scroll, GUILayout.Width(40f), GUILayout.Height(16f));
                for (int i = 0; i < 30; i++)
                    GUILayout.Label("Line " + i, GUILayout.Width(20f), GUILayout.Height(4f));
                GUILayout.EndScrollView();
                volume = GUILayout.HorizontalSlider(volume, 0f, 10f, GUILayout.Width(40f), GUILayout.Height(4f));
                string typed = GUILayout.TextField(playerName, GUILayout.Width(40f), GUILayout.Height(6f));
                if (typed != playerName)
                    log.Add("name " + typed);
                playerName = typed;
                GUI.DragWindow(new Rect(0f, 0f, 10000f, 2f));
            };
            GUIDrawer.Draw = () => window = GUILayout.Window(7, window, panel, "");
            Frame();
            Frame();
            // Sized to its content: 2 + 40 + 2 by 2 + 16 + 4 + 6 + 2.
            Assert.AreEqual(new Rect(2f, 2f, 44f, 30f), window);

            // Dragged by 10 both ways from its top strip.
            Touch(Began, 20f, 2f);
            Frame();
            Touch(Moved, 30f, 12f);
            Frame();
            Touch(Ended, 30f, 12f);
            Frame();
            Frame();
            Assert.AreEqual(new Rect(12f, 12f, 44f, 30f), window);

            // The view's down button (the bottom 6 of its bar, at the view's right) steps 10.
            Tap(50f, 27f);
            Frame();
            Assert.AreEqual(new Vector2(0f, 10f), scroll);

            // The slider (14 to 54 across, a 4-pixel thumb) jumps to a press and follows the drag.
            Touch(Began, 34f, 31f);
            Frame();
            Touch(Moved, 44f, 31f);
            Frame();
            Touch(Ended, 44f, 31f);
            Frame();
            Assert.AreEqual((30.5f - 2f) / 3.6f, volume, 0.01f);

            // The name field opens the keyboard; the typed name arrives.
            Tap(20f, 37f);
            Assert.IsTrue(KeyboardProbe.Type("Ada"));
            Frame();
            Assert.IsTrue(KeyboardProbe.Done());
            Frame();
            Frame();
            Assert.AreEqual("Ada", playerName);
            Assert.Contains("name Ada", log);
            // The panel drawn where it was dragged: its frame, the field's end past the name.
            Expect(12, 12, Blue);
            ExpectBlack(8, 20);
            Expect(53, 35, Blue);
            KeyboardProbe.Cancel();
        }

        [Test]
        public void ADifferentSequenceOfCallsAfterTheLayoutEventIsReported()
        {
            GUIDrawer.Draw = () =>
            {
                GUILayout.Button("", GUILayout.Width(8f), GUILayout.Height(8f));
                if (Event.current.type == EventType.Repaint)
                    GUILayout.Button("", m_Yellow, GUILayout.Width(8f), GUILayout.Height(8f));
            };
            using (LogRecorder log = new LogRecorder())
            {
                Frame();
                Assert.AreEqual(1, log.Entries.FindAll(e => e.condition.Contains("Getting control 1's position")).Count);
            }
            // The next frame still runs the script, with the calls of its layout event.
            GUIDrawer.Draw = () =>
            {
                GUILayout.Button("", GUILayout.Width(8f), GUILayout.Height(8f));
                GUILayout.Button("", m_Yellow, GUILayout.Width(8f), GUILayout.Height(8f));
            };
            Frame();
            Expect(2, 2, Red);
            Expect(2, 10, Yellow);
        }
    }
}
