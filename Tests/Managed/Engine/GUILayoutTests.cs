using System;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Styles and entries the layout tables are made of.
    static class LayoutFixtures
    {
        // A style that neither stretches nor has margins or padding.
        public static GUIStyle Plain()
        {
            GUIStyle style = new GUIStyle();
            style.stretchWidth = false;
            style.stretchHeight = false;
            return style;
        }

        public static GUIStyle WithMargin(int left, int right, int top, int bottom)
        {
            GUIStyle style = Plain();
            style.margin = new RectOffset(left, right, top, bottom);
            return style;
        }

        public static GUIStyle WithPadding(int left, int right, int top, int bottom)
        {
            GUIStyle style = Plain();
            style.padding = new RectOffset(left, right, top, bottom);
            return style;
        }

        public static GUILayoutEntry Fixed(float width, float height, GUIStyle style)
        {
            return new GUILayoutEntry(width, width, height, height, style);
        }

        public static GUILayoutGroup Group(bool vertical, params GUILayoutEntry[] entries)
        {
            GUILayoutGroup group = new GUILayoutGroup();
            group.isVertical = vertical;
            foreach (GUILayoutEntry entry in entries)
                group.Add(entry);
            return group;
        }

        public static GUILayoutOption Option(int code, object value)
        {
            return new GUILayoutOption((GUILayoutOption.Type)code, value);
        }

        // Both passes, widths first.
        public static void Place(GUILayoutGroup group, float x, float y, float width, float height)
        {
            group.CalcWidth();
            group.SetHorizontal(x, width);
            group.CalcHeight();
            group.SetVertical(y, height);
        }
    }

    [TestFixture]
    public class GUILayoutOptionTests
    {
        [Test]
        public void EveryOptionCodeChangesTheLimitsItNames()
        {
            // An entry of width 10-20 and height 30-40 given one option: the limits, the stretch
            // weights and the group's flags and spacing afterwards.
            var cases = new[]
            {
                new { code = 0, value = (object)50f, minW = 50f, maxW = 50f, minH = 30f, maxH = 40f, sw = 0, sh = 0, wOpt = true, hOpt = false, spacing = 0f },
                new { code = 1, value = (object)60f, minW = 10f, maxW = 20f, minH = 60f, maxH = 60f, sw = 0, sh = 0, wOpt = false, hOpt = true, spacing = 0f },
                new { code = 2, value = (object)25f, minW = 25f, maxW = 25f, minH = 30f, maxH = 40f, sw = 0, sh = 0, wOpt = true, hOpt = false, spacing = 0f },
                new { code = 3, value = (object)5f, minW = 5f, maxW = 5f, minH = 30f, maxH = 40f, sw = 0, sh = 0, wOpt = true, hOpt = false, spacing = 0f },
                new { code = 4, value = (object)50f, minW = 10f, maxW = 20f, minH = 50f, maxH = 50f, sw = 0, sh = 0, wOpt = false, hOpt = true, spacing = 0f },
                new { code = 5, value = (object)35f, minW = 10f, maxW = 20f, minH = 30f, maxH = 35f, sw = 0, sh = 0, wOpt = false, hOpt = true, spacing = 0f },
                new { code = 6, value = (object)3, minW = 10f, maxW = 20f, minH = 30f, maxH = 40f, sw = 3, sh = 0, wOpt = false, hOpt = false, spacing = 0f },
                new { code = 7, value = (object)2, minW = 10f, maxW = 20f, minH = 30f, maxH = 40f, sw = 0, sh = 2, wOpt = false, hOpt = false, spacing = 0f },
                new { code = 8, value = (object)"any", minW = 10f, maxW = 20f, minH = 30f, maxH = 40f, sw = 0, sh = 0, wOpt = false, hOpt = false, spacing = 0f },
                new { code = 12, value = (object)1.5, minW = 10f, maxW = 20f, minH = 30f, maxH = 40f, sw = 0, sh = 0, wOpt = false, hOpt = false, spacing = 0f },
                new { code = 13, value = (object)7, minW = 10f, maxW = 20f, minH = 30f, maxH = 40f, sw = 0, sh = 0, wOpt = false, hOpt = false, spacing = 7f },
                new { code = 14, value = (object)9f, minW = 10f, maxW = 20f, minH = 30f, maxH = 40f, sw = 0, sh = 0, wOpt = false, hOpt = false, spacing = 0f },
            };
            foreach (var c in cases)
            {
                GUILayoutOption[] options = { LayoutFixtures.Option(c.code, c.value) };
                GUILayoutEntry entry = new GUILayoutEntry(10f, 20f, 30f, 40f, LayoutFixtures.Plain(), options);
                string what = "code " + c.code;
                Assert.AreEqual(c.minW, entry.minWidth, what);
                Assert.AreEqual(c.maxW, entry.maxWidth, what);
                Assert.AreEqual(c.minH, entry.minHeight, what);
                Assert.AreEqual(c.maxH, entry.maxHeight, what);
                Assert.AreEqual(c.sw, entry.stretchWidth, what);
                Assert.AreEqual(c.sh, entry.stretchHeight, what);

                GUILayoutGroup group = new GUILayoutGroup();
                group.ApplyOptions(options);
                Assert.AreEqual(c.wOpt, group.hasWidthOption, what);
                Assert.AreEqual(c.hOpt, group.hasHeightOption, what);
                Assert.AreEqual(c.spacing, group.spacing, what);
            }
        }

        [Test]
        public void SizeOptionsTurnStretchingOffOnlyWhereTheyFixOrLimit()
        {
            GUIStyle stretching = LayoutFixtures.Plain();
            stretching.stretchWidth = true;
            stretching.stretchHeight = true;
            // A maximum below the minimum lowers the minimum and stops the stretch.
            GUILayoutEntry limited = new GUILayoutEntry(100f, 100f, 10f, 10f, stretching, new[] { GUILayout.MaxWidth(80f) });
            Assert.AreEqual(80f, limited.minWidth);
            Assert.AreEqual(80f, limited.maxWidth);
            Assert.AreEqual(0, limited.stretchWidth);
            Assert.AreEqual(1, limited.stretchHeight);
            // A minimum keeps the stretch; ExpandWidth (false) ends it.
            GUILayoutEntry min = new GUILayoutEntry(0f, 0f, 0f, 0f, stretching, new[] { LayoutFixtures.Option(2, 30f) });
            Assert.AreEqual(1, min.stretchWidth);
            GUILayoutEntry kept = new GUILayoutEntry(40f, 40f, 10f, 10f, stretching, new[] { GUILayout.ExpandWidth(false) });
            Assert.AreEqual(0, kept.stretchWidth);
            // A fixed size of the style stops the style's stretch.
            GUIStyle fixedWidth = LayoutFixtures.Plain();
            fixedWidth.stretchWidth = true;
            fixedWidth.fixedWidth = 12f;
            Assert.AreEqual(0, new GUILayoutEntry(0f, 0f, 0f, 0f, fixedWidth).stretchWidth);
            // The maximum is raised to the minimum after all options, unless it is 0 (unlimited).
            GUILayoutEntry raised = new GUILayoutEntry(50f, 10f, 5f, 0f, LayoutFixtures.Plain(), new GUILayoutOption[0]);
            Assert.AreEqual(50f, raised.maxWidth);
            Assert.AreEqual(0f, raised.maxHeight);
        }

        [Test]
        public void AValueOfTheWrongBoxedTypeIsAnInvalidCast()
        {
            GUIStyle plain = LayoutFixtures.Plain();
            Assert.Throws<InvalidCastException>(() => new GUILayoutEntry(0f, 0f, 0f, 0f, plain, new[] { LayoutFixtures.Option(0, 5) }));
            Assert.Throws<InvalidCastException>(() => new GUILayoutEntry(0f, 0f, 0f, 0f, plain, new[] { LayoutFixtures.Option(6, 1f) }));
            Assert.Throws<InvalidCastException>(() => new GUILayoutGroup().ApplyOptions(new[] { LayoutFixtures.Option(13, 2f) }));
        }

        [Test]
        public void NonFiniteSizesAreIgnoredWithOneWarning()
        {
            GUILayoutEntry.s_WarnedNonFiniteOption = false;
            using (LogRecorder log = new LogRecorder())
            {
                GUILayoutOption[] options = { GUILayout.Width(float.NaN), GUILayout.Height(float.PositiveInfinity),
                    LayoutFixtures.Option(3, float.NegativeInfinity), GUILayout.Width(25f) };
                GUILayoutEntry entry = new GUILayoutEntry(10f, 20f, 30f, 40f, LayoutFixtures.Plain(), options);
                Assert.AreEqual(25f, entry.minWidth);
                Assert.AreEqual(25f, entry.maxWidth);
                Assert.AreEqual(30f, entry.minHeight);
                Assert.AreEqual(40f, entry.maxHeight);
                GUILayoutGroup group = new GUILayoutGroup();
                group.ApplyOptions(new[] { GUILayout.Height(float.NaN) });
                Assert.IsFalse(group.hasHeightOption);
                Assert.AreEqual(0f, group.maxHeight);
                Assert.AreEqual(1, log.Entries.Count);
                StringAssert.Contains("non-finite", log.Entries[0].condition);
                Assert.AreEqual(LogType.Warning, log.Entries[0].type);
            }
        }

        [Test]
        public void TheTwoConstructorsTreatANullStyleDifferently()
        {
            GUILayoutEntry substituted = new GUILayoutEntry(1f, 2f, 3f, 4f, null);
            Assert.AreSame(GUIStyle.none, substituted.style);
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), substituted.rect);
            Assert.Throws<NullReferenceException>(() => new GUILayoutEntry(1f, 2f, 3f, 4f, null, null));
        }
    }

    [TestFixture]
    public class GUILayoutGroupTests
    {
        [Test]
        public void AnEmptyGroupMeasuresItsPadding()
        {
            GUIStyle padded = LayoutFixtures.WithPadding(3, 4, 5, 6);
            padded.stretchWidth = true;
            GUILayoutGroup group = new GUILayoutGroup();
            group.style = padded;
            group.CalcWidth();
            group.CalcHeight();
            Assert.AreEqual(7f, group.minWidth);
            Assert.AreEqual(7f, group.maxWidth);
            Assert.AreEqual(11f, group.minHeight);
            Assert.AreEqual(11f, group.maxHeight);
            Assert.AreEqual(1, group.stretchWidth);
            Assert.AreEqual(0, group.stretchHeight);
        }

        [Test]
        public void NeighboursMarginsCollapseAlongTheDirection()
        {
            // Trailing margin 4 and leading margin 6 with spacing 2: 8 apart, not 12.
            GUILayoutEntry first = LayoutFixtures.Fixed(10f, 10f, LayoutFixtures.WithMargin(0, 4, 0, 0));
            GUILayoutEntry second = LayoutFixtures.Fixed(10f, 10f, LayoutFixtures.WithMargin(6, 0, 0, 0));
            GUILayoutGroup row = LayoutFixtures.Group(false, first, second);
            row.ApplyOptions(new[] { LayoutFixtures.Option(13, 2) });
            LayoutFixtures.Place(row, 0f, 0f, 28f, 10f);
            Assert.AreEqual(28f, row.minWidth);
            Assert.AreEqual(0f, first.rect.x);
            Assert.AreEqual(18f, second.rect.x);
            Assert.AreEqual(8f, second.rect.x - first.rect.xMax);

            // The same down a column: bottom margin 3 and top margin 5, spacing 0.
            GUILayoutEntry top = LayoutFixtures.Fixed(10f, 10f, LayoutFixtures.WithMargin(0, 0, 0, 3));
            GUILayoutEntry bottom = LayoutFixtures.Fixed(10f, 20f, LayoutFixtures.WithMargin(0, 0, 5, 0));
            GUILayoutGroup column = LayoutFixtures.Group(true, top, bottom);
            LayoutFixtures.Place(column, 0f, 0f, 10f, 35f);
            Assert.AreEqual(35f, column.minHeight);
            Assert.AreEqual(15f, bottom.rect.y);
        }

        [Test]
        public void SpaceIsSharedByACommonFractionThenByStretchWeights()
        {
            // The flexible space takes 10000 shares of the room beyond the summed maxima.
            GUILayoutEntry entry = new GUILayoutEntry(50f, 100f, 10f, 10f, LayoutFixtures.Plain(), new[] { GUILayout.ExpandWidth(true) });
            GUILayoutOption flexible = GUILayout.ExpandWidth(true);
            flexible.value = 10000;
            GUILayoutEntry space = new GUILayoutEntry(0f, 0f, 0f, 0f, GUILayoutUtility.spaceStyle, new[] { flexible });
            GUILayoutGroup row = LayoutFixtures.Group(false, entry, space);
            LayoutFixtures.Place(row, 0f, 0f, 300f, 10f);
            Assert.AreEqual(new Rect(0f, 0f, 100f, 10f), entry.rect);
            Assert.AreEqual(100f, space.rect.x);
            Assert.AreEqual(200f, space.rect.width);

            // Between the summed minima and maxima every entry grows by the same fraction (here
            // one half), whatever its stretch weight.
            GUILayoutEntry a = new GUILayoutEntry(0f, 100f, 10f, 10f, LayoutFixtures.Plain(), new[] { LayoutFixtures.Option(6, 5) });
            GUILayoutEntry b = new GUILayoutEntry(0f, 300f, 10f, 10f, LayoutFixtures.Plain());
            GUILayoutGroup shared = LayoutFixtures.Group(false, a, b);
            LayoutFixtures.Place(shared, 0f, 0f, 200f, 10f);
            Assert.AreEqual(50f, a.rect.width);
            Assert.AreEqual(50f, b.rect.x);
            Assert.AreEqual(150f, b.rect.width);
        }

        [Test]
        public void PositionsRoundToEvenAlongTheDirectionOnly()
        {
            var cases = new[] { new { x = 10.5f, placed = 10f }, new { x = 11.5f, placed = 12f }, new { x = 12.25f, placed = 12f } };
            foreach (var c in cases)
            {
                GUILayoutEntry entry = LayoutFixtures.Fixed(20f, 10f, LayoutFixtures.Plain());
                GUILayoutGroup row = LayoutFixtures.Group(false, entry);
                LayoutFixtures.Place(row, c.x, 0.5f, 20f, 10f);
                Assert.AreEqual(c.placed, entry.rect.x, "x " + c.x);
                // Across a row nothing is rounded.
                Assert.AreEqual(0.5f, entry.rect.y, "x " + c.x);
            }
        }

        [Test]
        public void MarginsAcrossTheDirection()
        {
            // A row's height ignores its children's top and bottom margins.
            GUILayoutGroup row = LayoutFixtures.Group(false,
                LayoutFixtures.Fixed(10f, 20f, LayoutFixtures.WithMargin(0, 0, 5, 7)),
                LayoutFixtures.Fixed(10f, 18f, LayoutFixtures.WithMargin(0, 0, 2, 3)));
            row.CalcWidth();
            row.CalcHeight();
            Assert.AreEqual(20f, row.minHeight);
            Assert.AreEqual(2, row.margin.top);
            Assert.AreEqual(3, row.margin.bottom);

            // A column's width includes them, less the smallest outer margins it passes up.
            GUILayoutGroup column = LayoutFixtures.Group(true,
                LayoutFixtures.Fixed(30f, 10f, LayoutFixtures.WithMargin(3, 4, 0, 0)),
                LayoutFixtures.Fixed(30f, 10f, LayoutFixtures.WithMargin(10, 0, 0, 0)));
            column.CalcWidth();
            Assert.AreEqual(37f, column.minWidth);
            Assert.AreEqual(3, column.margin.left);
            Assert.AreEqual(0, column.margin.right);
        }

        [Test]
        public void AStylelessGroupPassesMarginsUpUnlessTheOtherAxisHasAnOption()
        {
            // Width pass, keyed on a height option.
            GUILayoutGroup passes = LayoutFixtures.Group(true, LayoutFixtures.Fixed(30f, 10f, LayoutFixtures.WithMargin(3, 4, 0, 0)));
            passes.CalcWidth();
            Assert.AreEqual(30f, passes.minWidth);
            Assert.AreEqual(3, passes.margin.left);
            Assert.AreEqual(4, passes.margin.right);

            GUILayoutGroup pads = LayoutFixtures.Group(true, LayoutFixtures.Fixed(30f, 10f, LayoutFixtures.WithMargin(3, 4, 0, 0)));
            pads.ApplyOptions(new[] { GUILayout.Height(50f) });
            pads.CalcWidth();
            Assert.AreEqual(37f, pads.minWidth);
            Assert.AreEqual(0, pads.margin.left);

            // A width option does not change the width pass, and a style pads by the larger of
            // its padding and the margins.
            GUILayoutGroup widthOption = LayoutFixtures.Group(true, LayoutFixtures.Fixed(30f, 10f, LayoutFixtures.WithMargin(3, 4, 0, 0)));
            widthOption.ApplyOptions(new[] { LayoutFixtures.Option(2, 10f) });
            widthOption.CalcWidth();
            Assert.AreEqual(30f, widthOption.minWidth);
            GUILayoutGroup styled = LayoutFixtures.Group(true, LayoutFixtures.Fixed(30f, 10f, LayoutFixtures.WithMargin(3, 4, 0, 0)));
            styled.style = LayoutFixtures.WithPadding(5, 1, 0, 0);
            styled.CalcWidth();
            Assert.AreEqual(39f, styled.minWidth);

            // Height pass, keyed on a width option.
            GUILayoutGroup column = LayoutFixtures.Group(true, LayoutFixtures.Fixed(10f, 20f, LayoutFixtures.WithMargin(0, 0, 2, 6)));
            column.ApplyOptions(new[] { GUILayout.Width(40f) });
            column.CalcWidth();
            column.CalcHeight();
            Assert.AreEqual(28f, column.minHeight);
            Assert.AreEqual(0, column.margin.top);
        }

        [Test]
        public void AColumnPlacesItsChildrenInsideItsPaddingAndStretchesThem()
        {
            GUIStyle padded = LayoutFixtures.WithPadding(4, 6, 5, 0);
            GUIStyle stretches = LayoutFixtures.WithMargin(2, 8, 0, 0);
            stretches.stretchWidth = true;
            GUILayoutEntry wide = new GUILayoutEntry(10f, 10f, 10f, 10f, stretches);
            GUILayoutEntry narrow = LayoutFixtures.Fixed(10f, 10f, LayoutFixtures.Plain());
            GUILayoutGroup column = LayoutFixtures.Group(true, wide, narrow);
            column.style = padded;
            LayoutFixtures.Place(column, 100f, 50f, 200f, 100f);
            // Inset by the larger of margin and padding on each side.
            Assert.AreEqual(new Rect(104f, 55f, 188f, 10f), wide.rect);
            // A child that does not stretch keeps its size.
            Assert.AreEqual(new Rect(104f, 65f, 10f, 10f), narrow.rect);
            // An area or window group places its children from 0.
            GUILayoutGroup reset = LayoutFixtures.Group(true, LayoutFixtures.Fixed(10f, 10f, LayoutFixtures.Plain()));
            reset.resetCoords = true;
            LayoutFixtures.Place(reset, 100f, 50f, 10f, 10f);
            Assert.AreEqual(new Rect(0f, 0f, 10f, 10f), reset.entries[0].rect);
            Assert.AreEqual(new Rect(100f, 50f, 10f, 10f), reset.rect);
        }

        [Test]
        public void GetNextHandsTheEntriesOutInOrderThenFails()
        {
            GUILayoutEntry a = LayoutFixtures.Fixed(1f, 1f, LayoutFixtures.Plain());
            GUILayoutEntry b = LayoutFixtures.Fixed(1f, 1f, LayoutFixtures.Plain());
            GUILayoutGroup group = LayoutFixtures.Group(true, a, b);
            Assert.AreSame(a, group.GetNext());
            Assert.AreSame(b, group.GetNext());
            ArgumentException error = Assert.Throws<ArgumentException>(() => group.GetNext());
            StringAssert.Contains("2", error.Message);
            Assert.AreEqual(2, group.entries.Count);
            group.ResetCursor();
            Assert.AreSame(a, group.GetNext());
        }
    }

    [TestFixture]
    public class GUIScrollGroupTests
    {
        static GUIScrollGroup Scroll(GUILayoutEntry content, float barWidth, int barMarginLeft)
        {
            GUIScrollGroup scroll = new GUIScrollGroup();
            scroll.resetCoords = true;
            scroll.isVertical = true;
            scroll.stretchWidth = 1;
            scroll.stretchHeight = 1;
            scroll.verticalScrollbar = LayoutFixtures.WithMargin(barMarginLeft, 0, 0, 0);
            scroll.verticalScrollbar.fixedWidth = barWidth;
            scroll.horizontalScrollbar = LayoutFixtures.WithMargin(0, 0, 1, 0);
            scroll.horizontalScrollbar.fixedHeight = 15f;
            scroll.Add(content);
            return scroll;
        }

        [Test]
        public void WideContentReportsASmallMinimumAndNeedsAHorizontalBar()
        {
            GUIScrollGroup scroll = Scroll(LayoutFixtures.Fixed(500f, 10f, LayoutFixtures.Plain()), 20f, 0);
            GUILayoutGroup column = LayoutFixtures.Group(true, scroll);
            column.CalcWidth();
            Assert.AreEqual(32f, scroll.minWidth);
            Assert.AreEqual(32f, column.minWidth);
            column.SetHorizontal(0f, 200f);
            Assert.IsTrue(scroll.needsHorizontalScrollbar);
            Assert.AreEqual(500f, scroll.clientWidth);
            Assert.AreEqual(200f, scroll.rect.width);
            // The horizontal bar's height and top margin join the reported height.
            column.CalcHeight();
            Assert.AreEqual(26f, scroll.minHeight);
            Assert.AreEqual(10f, scroll.calcMinHeight);
        }

        [Test]
        public void TallContentIsPlacedAgainBesideTheVerticalBar()
        {
            GUIScrollGroup scroll = Scroll(LayoutFixtures.Fixed(20f, 400f, LayoutFixtures.Plain()), 20f, 0);
            scroll.CalcWidth();
            scroll.SetHorizontal(0f, 300f);
            Assert.AreEqual(300f, scroll.clientWidth);
            scroll.CalcHeight();
            Assert.AreEqual(32f, scroll.minHeight);
            scroll.SetVertical(0f, 200f);
            Assert.AreEqual(280f, scroll.clientWidth);
            Assert.AreEqual(400f, scroll.clientHeight);
            Assert.AreEqual(new Rect(0f, 0f, 300f, 200f), scroll.rect);
            Assert.IsFalse(scroll.needsHorizontalScrollbar);
        }

        [Test]
        public void OptionsFixTheReportedSizeWhileTheContentKeepsItsOwn()
        {
            GUIScrollGroup scroll = Scroll(LayoutFixtures.Fixed(500f, 10f, LayoutFixtures.Plain()), 20f, 0);
            scroll.ApplyOptions(new[] { GUILayout.Width(150f) });
            scroll.CalcWidth();
            Assert.AreEqual(150f, scroll.minWidth);
            Assert.AreEqual(150f, scroll.maxWidth);
            Assert.AreEqual(0, scroll.stretchWidth);
            Assert.AreEqual(500f, scroll.calcMinWidth);
        }

        [Test]
        public void AnAlwaysShownVerticalBarNarrowsEveryPlacement()
        {
            GUIScrollGroup scroll = Scroll(LayoutFixtures.Fixed(100f, 10f, LayoutFixtures.Plain()), 20f, 2);
            scroll.needsVerticalScrollbar = true;
            scroll.CalcWidth();
            scroll.SetHorizontal(0f, 300f);
            Assert.AreEqual(278f, scroll.clientWidth);
            Assert.AreEqual(300f, scroll.rect.width);
            Assert.IsFalse(scroll.needsHorizontalScrollbar);
        }
    }

    // The layout utility's requests outside a real pass: the event is set by hand.
    [TestFixture]
    public class GUILayoutUtilityTests
    {
        Event m_Previous;
        static int s_NextID = 700000;
        int m_ID;

        [SetUp]
        public void SetUp()
        {
            m_Previous = Event.current;
            m_ID = s_NextID++;
        }

        [TearDown]
        public void TearDown()
        {
            if (m_Previous != null)
                Event.current = m_Previous;
        }

        static void Current(EventType type)
        {
            Event e = new Event();
            e.type = type;
            Event.current = e;
        }

        // One column of two fixed entries and a row of one, as a script's GUI code would ask.
        static Rect[] Requests(GUIStyle style, bool extraLabel)
        {
            Rect first = GUILayoutUtility.GetRect(40f, 10f, style);
            GUILayoutGroup row = GUILayoutUtility.BeginLayoutGroup(GUIStyle.none, null, typeof(GUILayoutGroup));
            row.isVertical = false;
            Rect second = GUILayoutUtility.GetRect(30f, 20f, style);
            GUILayoutUtility.EndLayoutGroup();
            if (extraLabel)
                GUILayoutUtility.GetRect(5f, 5f, style);
            return new[] { first, second };
        }

        [Test]
        public void LaterEventsGetTheRectanglesOfTheLayoutEvent()
        {
            GUIStyle plain = LayoutFixtures.Plain();
            Current(EventType.Layout);
            GUILayoutUtility.Begin(m_ID);
            Rect[] placeholders = Requests(plain, false);
            Assert.AreEqual(new Rect(0f, 0f, 1f, 1f), placeholders[0]);
            Assert.AreEqual(new Rect(0f, 0f, 1f, 1f), placeholders[1]);
            GUILayoutUtility.Layout();

            Current(EventType.Repaint);
            GUILayoutUtility.Begin(m_ID);
            Rect[] placed = Requests(plain, false);
            Assert.AreEqual(new Rect(0f, 0f, 40f, 10f), placed[0]);
            Assert.AreEqual(new Rect(0f, 10f, 30f, 20f), placed[1]);
        }

        [Test]
        public void ALaterEventWithOtherCallsFails()
        {
            GUIStyle plain = LayoutFixtures.Plain();
            Current(EventType.Layout);
            GUILayoutUtility.Begin(m_ID);
            Requests(plain, false);
            GUILayoutUtility.Layout();

            // One request more than in the layout event.
            Current(EventType.Repaint);
            GUILayoutUtility.Begin(m_ID);
            Assert.Throws<ArgumentException>(() => Requests(plain, true));

            // A group where the layout event had a plain entry names the event.
            Current(EventType.Layout);
            GUILayoutUtility.Begin(m_ID);
            Requests(plain, false);
            GUILayoutUtility.Layout();
            Current(EventType.Repaint);
            GUILayoutUtility.Begin(m_ID);
            ArgumentException error = Assert.Throws<ArgumentException>(
                () => GUILayoutUtility.BeginLayoutGroup(GUIStyle.none, null, typeof(GUILayoutGroup)));
            StringAssert.Contains("Repaint", error.Message);
            StringAssert.Contains("group", error.Message);

            Current(EventType.Layout);
            GUILayoutUtility.Begin(m_ID);
            Assert.Throws<ArgumentException>(() => GUILayoutUtility.BeginLayoutGroup(GUIStyle.none, null, typeof(GUILayoutEntry)));
            Assert.Throws<ArgumentException>(() => GUILayoutUtility.BeginLayoutGroup(GUIStyle.none, null, typeof(string)));
        }

        [Test]
        public void TheUsedEventAddsGroupsButTakesNoEntries()
        {
            GUIStyle plain = LayoutFixtures.Plain();
            Current(EventType.Layout);
            GUILayoutUtility.Begin(m_ID);
            GUILayoutUtility.GetRect(40f, 10f, plain);
            GUILayoutUtility.Layout();

            Current(EventType.Used);
            GUILayoutUtility.Begin(m_ID);
            GUILayoutGroup top = GUILayoutUtility.current.topLevel;
            Assert.AreEqual(new Rect(0f, 0f, 1f, 1f), GUILayoutUtility.GetRect(40f, 10f, plain));
            Assert.AreEqual(0, top.cursor);
            GUILayoutGroup added = GUILayoutUtility.BeginLayoutGroup(GUIStyle.none, null, typeof(GUILayoutGroup));
            Assert.AreEqual(2, top.entries.Count);
            Assert.AreSame(added, GUILayoutUtility.current.topLevel);
            GUILayoutUtility.EndLayoutGroup();
            Assert.AreSame(top, GUILayoutUtility.current.topLevel);
        }

        [Test]
        public void NonFiniteSizesOfARequestCountAsZero()
        {
            GUIStyle plain = LayoutFixtures.Plain();
            GUILayoutEntry.s_WarnedNonFiniteOption = false;
            using (LogRecorder log = new LogRecorder())
            {
                for (int pass = 0; pass < 2; pass++)
                {
                    Current(pass == 0 ? EventType.Layout : EventType.Repaint);
                    GUILayoutUtility.Begin(m_ID);
                    Rect a = GUILayoutUtility.GetRect(float.NaN, 5f, plain);
                    Rect b = GUILayoutUtility.GetRect(20f, float.PositiveInfinity, plain, GUILayout.Width(float.NaN));
                    if (pass == 0)
                    {
                        GUILayoutUtility.Layout();
                        continue;
                    }
                    Assert.AreEqual(new Rect(0f, 0f, 0f, 5f), a);
                    Assert.AreEqual(new Rect(0f, 5f, 20f, 0f), b);
                }
                Assert.AreEqual(1, log.Entries.Count);
            }
        }

        [Test]
        public void EachScriptKeepsItsOwnTrees()
        {
            GUIStyle plain = LayoutFixtures.Plain();
            Current(EventType.Layout);
            GUILayoutUtility.Begin(m_ID);
            GUILayoutUtility.GetRect(40f, 10f, plain);
            GUILayoutGroup mine = GUILayoutUtility.current.topLevel;
            int other = s_NextID++;
            GUILayoutUtility.Begin(other);
            GUILayoutGroup theirs = GUILayoutUtility.current.topLevel;
            Assert.AreNotSame(mine, theirs);
            Assert.AreEqual(0, theirs.entries.Count);

            GUILayoutUtility.LayoutCache cache = GUILayoutUtility.SelectIDList(m_ID, false);
            Assert.AreSame(mine, cache.topLevel);
            Assert.AreSame(mine, GUILayoutUtility.current.topLevel);
            Assert.AreSame(cache.layoutGroups, GUILayoutUtility.current.layoutGroups);
            Assert.AreEqual(1, mine.entries.Count);
            // Caches are kept for good: selecting the ID again finds the same one.
            Assert.AreSame(cache, GUILayoutUtility.SelectIDList(m_ID, false));
            // A window of the same number has a cache of its own.
            Assert.AreNotSame(cache, GUILayoutUtility.SelectIDList(m_ID, true));
        }
    }
}
