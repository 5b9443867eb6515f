using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // The phone's input played through the shell (registered by the rendering runner): fingers on
    // the engine view's touch methods, accelerometer samples to the shell's motion manager, and
    // frames that run the shell's input step before the player loop. The view is 320 x 480 points
    // over 640 x 960 pixels: a point (x, y) from the top left is the pixel (2x, 960 - 2y).
    static class ShellInputProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Start();

        // phase: the platform's touch phase (0 began .. 4 cancelled).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Touch(int finger, int phase, float x, float y, int taps);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void LoseTouch(int finger);

        // A GUI event no platform source makes (wheel, key), at a mouse position in GUI pixels.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void QueueGUIEvent(int type, float x, float y, float deltaX, float deltaY, int keyCode, int character, int modifiers);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Tilt(float x, float y, float z);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetContentOrientation(int orientation);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RunFrames(int count, float seconds);

        // The build settings' flag that has the frame send the mouse messages.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UseMouseEvents(bool enabled);
    }

    // What one frame's Update read of the input API.
    public class InputFrame
    {
        public int touchCount;
        public Touch[] touches;
        public Touch[] byIndex;
        public string pastTheEnd;
        public Vector3 acceleration;
        public bool mouseHeld;
        public bool mouseDown;
        public bool mouseUp;
        public Vector3 mousePosition;
    }

    public class InputReader : MonoBehaviour
    {
        public static readonly List<InputFrame> Frames = new List<InputFrame>();

        void Update()
        {
            InputFrame frame = new InputFrame();
            frame.touchCount = Input.touchCount;
            frame.touches = Input.touches;
            frame.byIndex = new Touch[frame.touchCount];
            for (int i = 0; i < frame.touchCount; ++i)
                frame.byIndex[i] = Input.GetTouch(i);
            try
            {
                Input.GetTouch(frame.touchCount);
            }
            catch (OrvelException error)
            {
                frame.pastTheEnd = error.Message;
            }
            frame.acceleration = Input.acceleration;
            frame.mouseHeld = Input.GetMouseButton(0);
            frame.mouseDown = Input.GetMouseButtonDown(0);
            frame.mouseUp = Input.GetMouseButtonUp(0);
            frame.mousePosition = Input.mousePosition;
            Frames.Add(frame);
        }
    }

    [TestFixture]
    public class ShellInputTests
    {
        const int Began = 0, Ended = 3;
        const float FrameSeconds = 1.0f / 30.0f;

        GameObject m_Reader;

        [SetUp]
        public void SetUp()
        {
            ShellInputProbe.Start();
            EngineProbe.RegisterScriptForType(typeof(InputReader));
            m_Reader = new GameObject("Input reader");
            m_Reader.AddComponent<InputReader>();
            ShellInputProbe.RunFrames(2, FrameSeconds);
            InputReader.Frames.Clear();
        }

        [TearDown]
        public void TearDown()
        {
            OrvelEngine.Object.DestroyImmediate(m_Reader);
            ShellInputProbe.Start();
            ShellInputProbe.Tilt(0f, 0f, 0f);
        }

        static InputFrame Frame()
        {
            ShellInputProbe.RunFrames(1, FrameSeconds);
            Assert.IsNotEmpty(InputReader.Frames, "the reader's Update did not run");
            return InputReader.Frames[InputReader.Frames.Count - 1];
        }

        // "finger phase x y dx dy" for each touch, in order.
        static string Describe(Touch[] touches)
        {
            List<string> parts = new List<string>();
            foreach (Touch touch in touches)
                parts.Add(string.Format(System.Globalization.CultureInfo.InvariantCulture, "{0} {1} {2:0.###} {3:0.###} {4:0.###} {5:0.###}",
                    touch.fingerId, touch.phase, touch.position.x, touch.position.y, touch.deltaPosition.x, touch.deltaPosition.y));
            return string.Join(", ", parts.ToArray());
        }

        static void AssertFrame(InputFrame frame, string expected)
        {
            Assert.AreEqual(expected, Describe(frame.touches), "Input.touches");
            Assert.AreEqual(expected, Describe(frame.byIndex), "Input.GetTouch");
            Assert.AreEqual(frame.touches.Length, frame.touchCount, "Input.touchCount");
            Assert.AreEqual("Index out of bounds.", frame.pastTheEnd, "GetTouch(touchCount)");
        }

        static readonly string[] PhaseNames = { "began", "moved", "stationary", "ended", "cancelled" };

        // Plays a script of steps separated by ";": "<finger> <phase> <x> <y>" is a touch event at a
        // point of the view, "<finger> lost" a finger the system forgets without an event, and
        // "= <touches>" runs one frame and holds what scripts read against the expected touches.
        static void Play(string script)
        {
            foreach (string raw in script.Split(';'))
            {
                string step = raw.Trim();
                if (step.StartsWith("="))
                {
                    AssertFrame(Frame(), step.Substring(1).Trim());
                    continue;
                }
                string[] words = step.Split(' ');
                int finger = int.Parse(words[0], System.Globalization.CultureInfo.InvariantCulture);
                if (words[1] == "lost")
                {
                    ShellInputProbe.LoseTouch(finger);
                    continue;
                }
                int phase = Array.IndexOf(PhaseNames, words[1]);
                Assert.GreaterOrEqual(phase, 0, "unknown phase in the script: " + step);
                ShellInputProbe.Touch(finger, phase, float.Parse(words[2], System.Globalization.CultureInfo.InvariantCulture),
                    float.Parse(words[3], System.Globalization.CultureInfo.InvariantCulture), 1);
            }
        }

        [TestCase("0 began 100 200; = 0 Began 200 560 0 0; = 0 Stationary 200 560 0 0; 0 moved 110 190;" +
            "= 0 Moved 220 580 20 20; 0 ended 110 190; = 0 Ended 220 580 0 0; =",
            TestName = "OneFingerBeganStationaryMovedEndedThenGone")]
        [TestCase("0 began 10 10; = 0 Began 20 940 0 0; 0 moved 20 10; 0 moved 30 5; = 0 Moved 60 950 40 10",
            TestName = "MovesOfOneFrameAddUpInTheDelta")]
        [TestCase("0 began 160 240; 0 ended 160 240; = 0 Began 320 480 0 0; = 0 Ended 320 480 0 0; =",
            TestName = "ATapWithinOneFrameShowsBeganThenEnded")]
        [TestCase("0 began 160 240; 0 cancelled 160 240; = 0 Began 320 480 0 0; = 0 Canceled 320 480 0 0; =",
            TestName = "ACancelWithinOneFrameShowsBeganThenCanceled")]
        [TestCase("0 began 10 20; 1 began 30 40; = 0 Began 20 920 0 0, 1 Began 60 880 0 0; 0 ended 10 20;" +
            "= 0 Ended 20 920 0 0, 1 Stationary 60 880 0 0; = 1 Stationary 60 880 0 0;" +
            "2 began 50 60; = 0 Began 100 840 0 0, 1 Stationary 60 880 0 0",
            TestName = "FingerIdsAreSlotsKeptWhileDownAndTheFirstFreeOneIsReused")]
        [TestCase("0 began 10 20; 1 began 30 40; = 0 Began 20 920 0 0, 1 Began 60 880 0 0; 0 lost; 1 moved 35 40;" +
            "= 1 Moved 70 880 10 0; 1 cancelled 35 40; = 1 Canceled 70 880 0 0; =",
            TestName = "AFingerTheSystemForgotIsDroppedByTheNextEvent")]
        public void ScriptedTouchesAsScriptsReadThem(string script)
        {
            Play(script);
        }

        [Test]
        public void TouchesAreTheMouseWhileAFingerIsDown()
        {
            ShellInputProbe.Touch(0, Began, 10f, 20f, 1);
            ShellInputProbe.Touch(1, Began, 30f, 40f, 1);
            InputFrame first = Frame();
            Assert.IsTrue(first.mouseDown && first.mouseHeld && !first.mouseUp);
            // The pointer is the average of the frame's touches.
            Assert.AreEqual(40f, first.mousePosition.x, 1e-4f);
            Assert.AreEqual(900f, first.mousePosition.y, 1e-4f);
            InputFrame held = Frame();
            Assert.IsTrue(!held.mouseDown && held.mouseHeld && !held.mouseUp);
            ShellInputProbe.Touch(0, Ended, 10f, 20f, 1);
            ShellInputProbe.Touch(1, Ended, 30f, 40f, 1);
            InputFrame lifted = Frame();
            Assert.IsTrue(!lifted.mouseHeld && lifted.mouseUp);
        }

        // The device's sample as scripts read it after the shell turned it into the content's
        // orientation: portrait, upside down, landscape left and right.
        [TestCase(1, 0.25f, -0.5f, -0.75f, TestName = "TiltInPortrait")]
        [TestCase(2, -0.25f, 0.5f, -0.75f, TestName = "TiltUpsideDown")]
        [TestCase(3, 0.5f, 0.25f, -0.75f, TestName = "TiltInLandscapeLeft")]
        [TestCase(4, -0.5f, -0.25f, -0.75f, TestName = "TiltInLandscapeRight")]
        public void AccelerationReachesScriptsInTheContentOrientation(int orientation, float x, float y, float z)
        {
            ShellInputProbe.SetContentOrientation(orientation);
            ShellInputProbe.Tilt(0.25f, -0.5f, -0.75f);
            Vector3 read = Frame().acceleration;
            Assert.AreEqual(x, read.x, 1e-6f, "x");
            Assert.AreEqual(y, read.y, 1e-6f, "y");
            Assert.AreEqual(z, read.z, 1e-6f, "z");
        }

        [Test]
        public void TheLatestSampleBeforeTheFrameWinsAndStaysUntilTheNext()
        {
            ShellInputProbe.Tilt(1f, 0f, 0f);
            ShellInputProbe.Tilt(0f, -1f, 0f);
            Assert.AreEqual(-1f, Frame().acceleration.y, 1e-6f);
            Vector3 kept = Frame().acceleration;
            Assert.AreEqual(0f, kept.x, 1e-6f);
            Assert.AreEqual(-1f, kept.y, 1e-6f);
        }
    }
}
