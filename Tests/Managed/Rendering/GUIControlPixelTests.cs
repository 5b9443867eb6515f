using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Runs whatever the test gives it in OnGUI, with the test's skin.
    public class GUIDrawer : MonoBehaviour
    {
        public static Action Draw;
        public static GUISkin Skin;

        void OnGUI()
        {
            if (GUISkin.IsUsable(Skin))
                GUI.skin = Skin;
            if (Draw != null)
                Draw();
        }
    }

    // A script drawing one overlapping button at its own GUI depth, counting its clicks.
    public class GUIDepthButton : MonoBehaviour
    {
        public static readonly Dictionary<string, int> Depths = new Dictionary<string, int>();
        public static readonly Dictionary<string, GUIStyle> Styles = new Dictionary<string, GUIStyle>();
        public static readonly Dictionary<string, int> Clicks = new Dictionary<string, int>();

        void OnGUI()
        {
            GUI.depth = Depths[name];
            if (GUI.Button(new Rect(10, 10, 30, 20), "", Styles[name]))
                Clicks[name] = Clicks.ContainsKey(name) ? Clicks[name] + 1 : 1;
        }
    }

    // The controls on real frames: pixels of the headless target, touches through the shell's
    // input and the touch-to-mouse emulation.
    [TestFixture]
    public class GUIControlPixelTests : GUIFrameFixture
    {
        protected override GUISkin MakeSkin()
        {
            GUISkin skin = GUISkin.MakeInCode();
            GUIStyle box = new GUIStyle();
            box.normal.background = Framed(8, Green, Blue);
            box.border = new RectOffset(1, 1, 1, 1);
            GUIStyle button = new GUIStyle();
            button.normal.background = Framed(4, Red, Red);
            button.hover.background = Framed(4, Green, Green);
            button.active.background = Framed(4, Blue, Blue);
            button.onNormal.background = Framed(4, Yellow, Yellow);
            button.alignment = TextAnchor.MiddleCenter;
            skin.box = box;
            skin.button = button;
            skin.toggle = button;
            return skin;
        }

        static void Expect(int x, int y, int r, int g, int b)
        {
            Color32 seen = At(x, y);
            Assert.IsTrue(RenderingProbe.Near(seen, r, g, b), "pixel (" + x + ", " + y + ") is " + RenderingProbe.Describe(seen));
        }

        // Bright pixels in the columns [x0, x1) of the rows [y0, y1).
        static int Bright(int x0, int x1, int y0, int y1)
        {
            int count = 0;
            for (int y = y0; y < y1; y++)
                for (int x = x0; x < x1; x++)
                    if (At(x, y).r > 128)
                        count++;
            return count;
        }

        // Labels in the built-in font.
        static GUIStyle TextStyle(TextClipping clipping)
        {
            GUIStyle style = new GUIStyle();
            style.normal.textColor = Color.white;
            style.clipping = clipping;
            return style;
        }

        [Test]
        public void ALabelsGlyphsLieInsideItsRect()
        {
            GUIStyle style = TextStyle(TextClipping.Overflow);
            GUIDrawer.Draw = () => GUI.Label(new Rect(4, 10, 56, 24), "WWW", style);
            Frame();
            Assert.Greater(Bright(4, 60, 10, 34), 20);
            Assert.AreEqual(0, Bright(0, 64, 0, 10) + Bright(0, 64, 34, 48) + Bright(0, 4, 0, 48) + Bright(60, 64, 0, 48));
        }

        [Test]
        public void TextClippingCutsAtThePaddedRect()
        {
            GUIStyle clipped = TextStyle(TextClipping.Clip);
            clipped.padding = new RectOffset(0, 2, 0, 0);
            GUIStyle overflowing = TextStyle(TextClipping.Overflow);
            GUIDrawer.Draw = () =>
            {
                GUI.Label(new Rect(4, 0, 14, 22), "WWWWWWWW", clipped);
                GUI.Label(new Rect(4, 24, 14, 22), "WWWWWWWW", overflowing);
            };
            Frame();
            Assert.Greater(Bright(4, 16, 0, 22), 10);
            Assert.AreEqual(0, Bright(16, 64, 0, 23));
            Assert.Greater(Bright(18, 64, 24, 48), 10);
        }

        // Measuring and the text cursor in the built-in font, inside a pass of the real frame.
        [Test]
        public void MeasuringAndCursorIndicesRoundTrip()
        {
            GUIStyle style = TextStyle(TextClipping.Overflow);
            style.padding = new RectOffset(3, 5, 2, 4);
            GUIContent text = new GUIContent("Round trip");
            Vector2 empty = Vector2.zero, measured = Vector2.zero;
            float line = 0f, minWidth = 0f, maxWidth = 0f, height = 0f;
            List<int> indices = new List<int>();
            List<float> xs = new List<float>();
            Rect field = new Rect(0, 0, 200, 40);
            GUIDrawer.Draw = () =>
            {
                if (Event.current.type != EventType.Repaint)
                    return;
                empty = style.CalcSize(GUIContent.none);
                measured = style.CalcSize(text);
                line = style.lineHeight;
                style.CalcMinMaxWidth(text, out minWidth, out maxWidth);
                height = style.CalcHeight(text, 200f);
                indices.Clear();
                xs.Clear();
                for (int i = 0; i <= text.text.Length; i++)
                {
                    Vector2 at = style.GetCursorPixelPosition(field, text, i);
                    xs.Add(at.x);
                    indices.Add(style.GetCursorStringIndex(field, text, at + new Vector2(0.5f, 2f)));
                }
            };
            Frame();
            Assert.Greater(line, 0f);
            Assert.AreEqual(8f, empty.x);
            Assert.AreEqual(Mathf.Round(line) + 6f, Mathf.Round(empty.y));
            Assert.AreEqual(maxWidth, measured.x);
            Assert.AreEqual(minWidth, maxWidth);
            Assert.AreEqual(measured.y, height);
            Assert.AreEqual(3f, xs[0]);
            for (int i = 1; i < xs.Count; i++)
                Assert.Greater(xs[i], xs[i - 1]);
            for (int i = 0; i < indices.Count; i++)
                Assert.AreEqual(i, indices[i], "index " + i);
            style.wordWrap = true;
            style.fixedWidth = 80f;
            GUIDrawer.Draw = () => { if (Event.current.type == EventType.Repaint) style.CalcMinMaxWidth(text, out minWidth, out maxWidth); };
            Frame();
            Assert.AreEqual(80f, minWidth);
            Assert.AreEqual(80f, maxWidth);
        }

        // Input goes front to back (the lower depth first), drawing back to front.
        [Test]
        public void TheLowerDepthIsInFrontForDrawingAndInput()
        {
            EngineProbe.RegisterScriptForType(typeof(GUIDepthButton));
            GUIDepthButton.Clicks.Clear();
            string[] names = { "front", "back" };
            int[] depths = { -1, 5 };
            Color32[] colours = { Green, Red };
            for (int i = 0; i < 2; i++)
            {
                GUIStyle style = new GUIStyle();
                style.normal.background = Framed(4, colours[i], colours[i]);
                GUIDepthButton.Styles[names[i]] = style;
                GUIDepthButton.Depths[names[i]] = depths[i];
            }
            // The back one is added last and the front one first, and the other way round.
            foreach (int order in new[] { 0, 1 })
            {
                List<GameObject> made = new List<GameObject>();
                for (int k = 0; k < 2; k++)
                {
                    GameObject holder = new GameObject(names[(k + order) % 2]);
                    made.Add(holder);
                    holder.AddComponent<GUIDepthButton>();
                }
                GUIDepthButton.Clicks.Clear();
                Frame();
                Expect(20, 20, 0, 255, 0);
                Touch(Began, 20, 20);
                Frame();
                Touch(Ended, 20, 20);
                Frame();
                Assert.AreEqual(1, GUIDepthButton.Clicks["front"]);
                Assert.IsFalse(GUIDepthButton.Clicks.ContainsKey("back"));
                foreach (GameObject holder in made)
                    Object.DestroyImmediate(holder);
            }
        }

        [Test]
        public void ABoxKeepsItsFrameUnscaledAndStretchesTheMiddle()
        {
            GUIDrawer.Draw = () => GUI.Box(new Rect(10, 10, 30, 20), "");
            Frame();
            Expect(5, 5, 0, 0, 0);
            Expect(10, 10, 0, 0, 255);
            Expect(39, 29, 0, 0, 255);
            Expect(10, 20, 0, 0, 255);
            Expect(13, 13, 0, 255, 0);
            Expect(25, 20, 0, 255, 0);
            Expect(36, 26, 0, 255, 0);
            Expect(40, 20, 0, 0, 0);
        }

        [Test]
        public void OverflowTintsAndTheDisabledGUI()
        {
            GUIStyle style = new GUIStyle();
            style.normal.background = Framed(4, White, White);
            style.overflow = new RectOffset(2, 0, 0, 0);
            GUIDrawer.Draw = () =>
            {
                GUI.Box(new Rect(10, 10, 10, 10), "", style);
                GUI.color = new Color(1f, 1f, 0f, 1f);
                GUI.backgroundColor = new Color(0f, 1f, 1f, 1f);
                GUI.Box(new Rect(30, 10, 10, 10), "", style);
                GUI.color = Color.white;
                GUI.backgroundColor = Color.white;
                GUI.enabled = false;
                GUI.Box(new Rect(50, 10, 10, 10), "", style);
            };
            Frame();
            Expect(8, 15, 255, 255, 255);
            Expect(7, 15, 0, 0, 0);
            Expect(35, 15, 0, 255, 0);
            Expect(55, 15, 128, 128, 128);
        }

        [Test]
        public void HoverActiveAndOnStatesShowByTheirColours()
        {
            bool on = true;
            GUIDrawer.Draw = () =>
            {
                GUI.Button(new Rect(4, 4, 20, 16), "");
                on = GUI.Toggle(new Rect(40, 4, 20, 16), on, "");
            };
            Frame();
            Expect(14, 12, 255, 0, 0);
            Expect(50, 12, 255, 255, 0);
            Touch(Began, 14, 12);
            Frame();
            Expect(14, 12, 0, 0, 255);
            Touch(Ended, 14, 12);
            Frame();
            // Nothing stays hovered after the release.
            Expect(14, 12, 255, 0, 0);
        }

        [Test]
        public void AButtonClicksOnceOnAReleaseInsideAndNotOutside()
        {
            int clicks = 0;
            GUIDrawer.Draw = () => { if (GUI.Button(new Rect(10, 10, 40, 20), "Play")) clicks++; };
            Frame();
            Touch(Began, 20, 20);
            Frame();
            Assert.AreEqual(0, clicks);
            Touch(Ended, 20, 20);
            Frame();
            Assert.AreEqual(1, clicks);
            Frame();
            Assert.AreEqual(1, clicks);
            Touch(Began, 20, 20);
            Frame();
            Touch(Moved, 60, 40);
            Frame();
            Touch(Ended, 60, 40);
            Frame();
            Assert.AreEqual(1, clicks);
            Assert.AreEqual(0, GUIUtility.hotControl);
        }

        [Test]
        public void AToggleFlipsAndARepeatButtonHoldsEachRepaint()
        {
            bool value = false;
            int held = 0;
            GUIDrawer.Draw = () =>
            {
                value = GUI.Toggle(new Rect(2, 2, 20, 20), value, "");
                if (GUI.RepeatButton(new Rect(30, 2, 20, 20), "") && Event.current.type == EventType.Repaint)
                    held++;
            };
            Frame();
            Touch(Began, 10, 10);
            Frame();
            Touch(Ended, 10, 10);
            Frame();
            Assert.IsTrue(value);
            Touch(Began, 40, 10);
            Frame();
            Frame();
            Frame();
            Assert.AreEqual(3, held);
            Touch(Ended, 40, 10);
            Frame();
            Frame();
            Assert.AreEqual(3, held);
        }
    }
}
