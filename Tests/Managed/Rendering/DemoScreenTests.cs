using System.Collections.Generic;
using System.Text;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // A plug-in test screen on the demo base: two columns of buttons with a toggle, the three
    // bottom buttons, and the console check once a frame. It records what was pressed.
    public class DemoScreen : DemoGuiHelper
    {
        public static readonly List<string> Pressed = new List<string>();
        public static bool Toggle;

        void Update()
        {
            checkConsoleToggle();
        }

        public void DrawScreen()
        {
            beginColumn();
            Note("A1", GUILayout.Button("A1"));
            Note("A2", GUILayout.Button("A2"));
            Toggle = toggleButton("Sound on", "Sound off");
            endColumn(true);
            Note("B1", GUILayout.Button("B1"));
            endColumn();
            Note("Left", bottomLeftButton("Left", 100f));
            Note("Centre", bottomCenterButton("Centre", 120f));
            Note("Right", bottomRightButton("Right", 100f));
        }

        static void Note(string label, bool pressed)
        {
            if (pressed)
                Pressed.Add(label);
        }
    }

    // The demo screen base on real frames with scripted touches through the shell; the phone's
    // screen reports the size each test gives, which the GUI maps onto the 64 x 48 target.
    [TestFixture]
    public class DemoScreenTests : GUIFrameFixture
    {
        DemoScreen m_Screen;
        int m_Width;
        int m_Height;

        [SetUp]
        public void StartScreen()
        {
            EngineProbe.RegisterScriptForType(typeof(DemoScreen));
            DemoScreen.Pressed.Clear();
            GameObject holder = new GameObject("demo");
            m_Made.Add(holder);
            m_Screen = holder.AddComponent<DemoScreen>();
            GUIDrawer.Draw = () => m_Screen.DrawScreen();
            UseScreen(640, 960);
        }

        [TearDown]
        public void StopScreen()
        {
            Application.RegisterLogCallback(null);
        }

        void UseScreen(int width, int height)
        {
            m_Width = width;
            m_Height = height;
            RenderingProbe.SetScreenSize(width, height);
            Frame();
        }

        // A finger at the middle of the screen pixel (x, y) from the top left.
        void Finger(int finger, int phase, float x, float y)
        {
            ShellInputProbe.Touch(finger, phase, (x + 0.5f) * 320f / m_Width, (y + 0.5f) * 480f / m_Height, 1);
        }

        void TapAt(float x, float y)
        {
            Finger(0, Began, x, y);
            Frame();
            Finger(0, Ended, x, y);
            Frame();
        }

        // A tap, then frames enough that the next press is no second press of a double tap.
        void Press(float x, float y)
        {
            TapAt(x, y);
            for (int i = 0; i < 4; i++)
                Frame();
        }

        void PressCentre(Rect r) { Press(r.x + r.width / 2f, r.y + r.height / 2f); }

        // The buttons a tap at each point presses, one after another ("-" for none).
        string Presses(params float[] points)
        {
            List<string> seen = new List<string>();
            for (int i = 0; i < points.Length; i += 2)
            {
                DemoScreen.Pressed.Clear();
                Press(points[i], points[i + 1]);
                seen.Add(DemoScreen.Pressed.Count == 0 ? "-" : string.Join("+", DemoScreen.Pressed.ToArray()));
            }
            DemoScreen.Pressed.Clear();
            return string.Join(" ", seen.ToArray());
        }

        // Column width is half the screen less 15; buttons are 70 high once a side reaches 960
        // pixels, else 30; the columns stand 10 pixels in from either edge and from the top (the
        // first button's margin is the column's own), each button 10 below the one before. Taps
        // just inside and just outside each edge find them.
        [TestCase(640, 960, 305f, 70f)]
        [TestCase(1024, 768, 497f, 70f)]
        [TestCase(480, 320, 225f, 30f)]
        public void ColumnsAndButtonsTakeTheirSizesFromTheScreen(int width, int height, float column, float button)
        {
            UseScreen(width, height);
            Assert.AreEqual(column, m_Screen.columnWidth);
            Assert.AreEqual(button, m_Screen.buttonHeight);
            float top = 10f, second = top + button + 10f, right = width - column - 10f;
            // Pixels: the first and last row and column of each button, and the ones just outside.
            Assert.AreEqual("A1 A1 - - - - A2 A2",
                Presses(10f, top, 9f + column, top + button - 1f, 9f, top + 5f, 10f + column, top + 5f,
                    50f, top - 1f, 50f, top + button, 50f, second, 50f, second + button - 1f));
            Assert.AreEqual("B1 B1 - -",
                Presses(right, top, right + column - 1f, top + button - 1f, right - 1f, top + 5f, right + column, top + 5f));
        }

        // Left, centre and right at the bottom, 10 pixels above the edge; each takes only its own taps.
        [TestCase(640, 960)]
        [TestCase(1024, 768)]
        public void TheBottomButtonsSitInTheirCorners(int width, int height)
        {
            UseScreen(width, height);
            float top = height - 70f - 10f;
            Press(10f + 50f, top + 35f);
            Press(width / 2 - 60f + 60f, top + 35f);
            Press(width - 100f - 10f + 50f, top + 35f);
            Press(5f, top + 35f);
            Press(10f + 50f, height - 5f);
            Press(width / 2 - 60f - 5f, top + 35f);
            CollectionAssert.AreEqual(new[] { "Left", "Centre", "Right" }, DemoScreen.Pressed);
        }

        [Test]
        public void AToggleKeepsItsStateByItsOnLabelAndFlipsOnATap()
        {
            Frame();
            Assert.IsTrue(DemoScreen.Toggle);
            Assert.IsTrue(m_Screen.toggleButtonState("Sound on"));
            // The third button of the first column.
            Rect toggle = new Rect(10f, 170f, 305f, 70f);
            PressCentre(toggle);
            Assert.IsFalse(DemoScreen.Toggle);
            Assert.IsFalse(m_Screen.toggleButtonState("Sound on"));
            Assert.IsTrue(m_Screen.toggleButtonState("Music on"), "another label starts on");
            PressCentre(toggle);
            Assert.IsTrue(DemoScreen.Toggle);
            Assert.AreEqual(FontStyle.Normal, GUIDrawer.Skin.button.fontStyle, "the button style is put back");
        }

        // Two presses within 0.15 s (frames of 1/30 s) open the console, two more close it; presses
        // 0.2 s apart do nothing; two fingers down flip it.
        [Test]
        public void TheConsoleOpensOnADoubleTapOrTwoFingers()
        {
            TapAt(300f, 500f);
            Finger(0, Began, 300f, 500f);
            Frame();
            Assert.IsTrue(m_Screen.consoleShown, "double tap");
            Finger(0, Ended, 300f, 500f);
            Frame();
            TapAt(300f, 500f);
            TapAt(300f, 500f);
            Assert.IsFalse(m_Screen.consoleShown, "a second double tap closes it");

            for (int i = 0; i < 6; i++)
                Frame();
            TapAt(300f, 500f);
            for (int i = 0; i < 4; i++)
                Frame();
            TapAt(300f, 500f);
            Assert.IsFalse(m_Screen.consoleShown, "presses 0.2 s apart");

            for (int i = 0; i < 6; i++)
                Frame();
            Finger(0, Began, 100f, 100f);
            Finger(1, Began, 400f, 400f);
            Frame();
            Assert.IsTrue(m_Screen.consoleShown, "two fingers");
            Finger(0, Ended, 100f, 100f);
            Finger(1, Ended, 400f, 400f);
            Frame();
        }

        // A double tap does not move the last press: presses at 0, 0.10 and 0.12 s are two double
        // taps (each within 0.15 s of the first press), so the console opens and closes again; a
        // fourth press 0.2 s after the first starts afresh.
        [Test]
        public void AThirdQuickPressFlipsTheConsoleBack()
        {
            float[] gaps = { 0.1f, 0.02f };
            bool[] shownAfter = { true, false };
            Finger(0, Began, 300f, 500f);
            Frame();
            Assert.IsFalse(m_Screen.consoleShown, "one press");
            for (int i = 0; i < gaps.Length; i++)
            {
                Finger(0, Ended, 300f, 500f);
                ShellInputProbe.RunFrames(1, gaps[i] / 2f);
                Finger(0, Began, 300f, 500f);
                ShellInputProbe.RunFrames(1, gaps[i] / 2f);
                Assert.AreEqual(shownAfter[i], m_Screen.consoleShown, "press " + (i + 2));
            }
            Finger(0, Ended, 300f, 500f);
            ShellInputProbe.RunFrames(1, 0.04f);
            Finger(0, Began, 300f, 500f);
            ShellInputProbe.RunFrames(1, 0.04f);
            Assert.IsFalse(m_Screen.consoleShown, "a press 0.2 s after the first is a first press");
            Finger(0, Ended, 300f, 500f);
            Frame();
        }

        // While open, the console is the only thing on screen: the columns take no taps, the log
        // lines are collected, and its clear button empties them.
        [Test]
        public void TheConsoleShowsTheLogAndItsClearButtonEmptiesIt()
        {
            Frame();
            Debug.Log("first line");
            Debug.LogWarning("second line");
            StringAssert.Contains("first line\nsecond line\n", m_Screen.logText);
            TapAt(300f, 500f);
            TapAt(300f, 500f);
            Assert.IsTrue(m_Screen.consoleShown);
            Frame();
            Frame();
            // The clear button is the window's first control, across its whole width (the frames
            // after it may log again, so only the earlier lines are looked for).
            TapAt(320f, 40f);
            StringAssert.DoesNotContain("first line", m_Screen.logText);
            StringAssert.DoesNotContain("second line", m_Screen.logText);
            Assert.IsEmpty(DemoScreen.Pressed, "the columns take no taps under the console");
            Assert.IsTrue(m_Screen.consoleShown, "one press keeps the console up");
        }

        // Only the last 64 KB of log text are kept.
        [Test]
        public void TheConsoleKeepsTheLast64KilobytesOfLog()
        {
            Frame();
            string line = new string('x', 999);
            for (int i = 0; i < 80; i++)
                Debug.Log(i.ToString("D3") + line);
            string kept = m_Screen.logText;
            Assert.AreEqual(DemoGuiHelper.LogLimit, kept.Length);
            StringAssert.EndsWith("079" + line + "\n", kept);
            Assert.IsFalse(kept.Contains("000" + line));
        }

        // Disabling unregisters the handler; enabling again registers it anew on the next check.
        [Test]
        public void TheLogHandlerComesBackAfterTheScreenIsEnabledAgain()
        {
            Frame();
            m_Screen.enabled = false;
            Debug.Log("while disabled");
            m_Screen.enabled = true;
            Frame();
            Debug.Log("enabled again");
            StringAssert.DoesNotContain("while disabled", m_Screen.logText);
            StringAssert.Contains("enabled again\n", m_Screen.logText);
        }

        [Test]
        public void TheFixedTextsHaveTheirLengths()
        {
            Assert.AreEqual(45, DemoGuiHelper.ConsoleTitle.Length);
            Assert.AreEqual(13, DemoGuiHelper.ClearLabel.Length);
            Assert.AreEqual(4, DemoGuiHelper.LogLineFormat.Length);
            Assert.AreEqual("x\n", new StringBuilder().AppendFormat(DemoGuiHelper.LogLineFormat, "x").ToString());
        }
    }
}
