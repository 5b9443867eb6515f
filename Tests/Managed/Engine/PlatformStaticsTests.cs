using System;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Keys by code, the mouse buttons and the input manager's texts through Input.
    [TestFixture]
    public class InputTests
    {
        [TearDown]
        public void LiftEverything()
        {
            for (int code = 1; code < 570; ++code)
                EngineProbe.SetKeyState(code, false);
            EngineProbe.EndInputFrame();
            EngineProbe.SetInputStrings("", "");
        }

        // The quit request lives in the input manager, which this fixture's probes make.
        [Test]
        public void QuitThenCancelInOneFrameKeepsRunning()
        {
            Assert.IsFalse(EngineProbe.QuitRequested());
            Application.Quit();
            Assert.IsTrue(EngineProbe.QuitRequested());
            Application.CancelQuit();
            Assert.IsFalse(EngineProbe.QuitRequested());
        }

        [Test]
        public void KeyCodesOutsideTheTableRaise()
        {
            Assert.IsFalse(Input.GetKey(KeyCode.None));
            Assert.IsFalse(Input.GetKeyDown(KeyCode.None));
            Assert.IsFalse(Input.GetKey(KeyCode.Joystick11Button19));
            foreach (int code in new[] { 570, -1, int.MinValue, int.MaxValue })
            {
                OrvelException held = Assert.Throws<OrvelException>(() => Input.GetKey((KeyCode)code), code.ToString());
                Assert.AreEqual("Invalid KeyCode enum.", held.Message);
                OrvelException down = Assert.Throws<OrvelException>(() => Input.GetKeyDown((KeyCode)code), code.ToString());
                Assert.AreEqual("Invalid KeyCode enum.", down.Message);
            }
        }

        [Test]
        public void HeldOrDownWithinAFrame()
        {
            // Pressed and released within one frame reads as held in that frame, down only then.
            EngineProbe.SetKeyState((int)KeyCode.Space, true);
            EngineProbe.SetKeyState((int)KeyCode.Space, false);
            Assert.IsTrue(Input.GetKey(KeyCode.Space));
            Assert.IsTrue(Input.GetKeyDown(KeyCode.Space));
            EngineProbe.EndInputFrame();
            Assert.IsFalse(Input.GetKey(KeyCode.Space));
            Assert.IsFalse(Input.GetKeyDown(KeyCode.Space));

            // The last code of the table, held across a frame.
            EngineProbe.SetKeyState(569, true);
            EngineProbe.EndInputFrame();
            Assert.IsTrue(Input.GetKey(KeyCode.Joystick11Button19));
            Assert.IsFalse(Input.GetKeyDown(KeyCode.Joystick11Button19));
        }

        [Test]
        public void MouseButtonsAreKeyCodesFrom323()
        {
            EngineProbe.SetKeyState((int)KeyCode.Mouse1, true);
            Assert.IsTrue(Input.GetMouseButton(1));
            Assert.IsTrue(Input.GetMouseButtonDown(1));
            Assert.IsFalse(Input.GetMouseButton(0));
            EngineProbe.EndInputFrame();
            EngineProbe.SetKeyState((int)KeyCode.Mouse1, false);
            Assert.IsTrue(Input.GetMouseButtonUp(1));
            Assert.IsFalse(Input.GetMouseButton(1));

            // Button 246 is key 569; beyond the key sets, and below 0, the answer is false.
            EngineProbe.SetKeyState(569, true);
            Assert.IsTrue(Input.GetMouseButton(246));
            foreach (int button in new[] { 247, 1000, -1, -323, int.MinValue, int.MaxValue })
            {
                Assert.IsFalse(Input.GetMouseButton(button), button.ToString());
                Assert.IsFalse(Input.GetMouseButtonDown(button), button.ToString());
                Assert.IsFalse(Input.GetMouseButtonUp(button), button.ToString());
            }
        }

        [Test]
        public void MouseTextAndComposition()
        {
            EngineProbe.SetMousePosition(12.5f, 300f);
            Vector3 mouse = Input.mousePosition;
            Assert.AreEqual(12.5f, mouse.x);
            Assert.AreEqual(300f, mouse.y);
            Assert.AreEqual(0f, mouse.z);

            EngineProbe.SetInputStrings("ab\u00e9", "\u304b");
            Assert.AreEqual("ab\u00e9", Input.inputString);
            Assert.AreEqual("\u304b", Input.compositionString);
            Input.compositionCursorPos = new Vector2(3, 4);
            Vector2 cursor;
            EngineProbe.CompositionCursorPos(out cursor);
            Assert.AreEqual(3f, cursor.x);
            Assert.AreEqual(4f, cursor.y);
        }

        [Test]
        public void AxesAndButtonsOfNoNameAreZero()
        {
            Assert.AreEqual(0f, Input.GetAxis("No Such Axis"));
            Assert.IsFalse(Input.GetButton("No Such Button"));
        }

        [Test]
        public void WithoutTheTouchTableThereAreNoTouches()
        {
            // This process has no platform input: no touch, no tilt, an unknown orientation.
            Assert.AreEqual(0, Input.touchCount);
            Assert.AreEqual(0, Input.touches.Length);
            OrvelException error = Assert.Throws<OrvelException>(() => Input.GetTouch(0));
            Assert.AreEqual("Index out of bounds.", error.Message);
            Assert.AreEqual("Index out of bounds.", Assert.Throws<OrvelException>(() => Input.GetTouch(-1)).Message);
            Assert.AreEqual(Vector3.zero, Input.acceleration);
            Assert.AreEqual(DeviceOrientation.Unknown, Input.deviceOrientation);
        }
    }

    // The time manager's clocks through real frames of the player loop.
    [TestFixture]
    public class TimeTests
    {
        [Test]
        public void FramesAdvanceTimeAndTheFrameCount()
        {
            EngineProbe.RunFrames(1, 0.02f);
            int frames = Time.frameCount;
            float realtime = Time.realtimeSinceStartup;
            float time = Time.time;
            EngineProbe.RunFrames(3, 0.02f);
            Assert.AreEqual(frames + 3, Time.frameCount);
            Assert.AreEqual(0.06f, Time.realtimeSinceStartup - realtime, 1e-4f);
            Assert.AreEqual(0.06f, Time.time - time, 1e-4f);
            Assert.AreEqual(0.02f, Time.deltaTime, 1e-5f);
            Assert.AreEqual((float)EngineProbe.CurrentTime(), Time.time);
            Assert.Greater(Time.fixedDeltaTime, 0f);
        }

        [Test]
        public void TimeScaleTakesZeroToAHundred()
        {
            float before = Time.timeScale;
            try
            {
                using (LogRecorder log = new LogRecorder())
                {
                    Time.timeScale = 150;
                    Assert.AreEqual(before, Time.timeScale);
                    Time.timeScale = -1;
                    Assert.AreEqual(before, Time.timeScale);
                    Time.timeScale = float.NaN;
                    Assert.AreEqual(before, Time.timeScale);
                    int refusals = log.Entries.FindAll(e =>
                        e.condition == "Time.timeScale is out of range. Needs to be between 0 and 100.").Count;
                    Assert.AreEqual(3, refusals);
                }
                Time.timeScale = 0;
                Assert.AreEqual(0f, Time.timeScale);
                Time.timeScale = 100;
                Assert.AreEqual(100f, Time.timeScale);

                // A stopped clock: frames run, game time stays, real time goes on.
                Time.timeScale = 0;
                float time = Time.time;
                float realtime = Time.realtimeSinceStartup;
                EngineProbe.RunFrames(2, 0.05f);
                Assert.AreEqual(time, Time.time);
                Assert.AreEqual(0.1f, Time.realtimeSinceStartup - realtime, 1e-4f);
            }
            finally
            {
                Time.timeScale = before;
            }
        }

        [Test]
        public void TimeSinceLevelLoadNeverRunsAheadOfTime()
        {
            EngineProbe.RunFrames(1, 0.02f);
            Assert.LessOrEqual(Time.timeSinceLevelLoad, Time.time + 1e-4f);
        }
    }

    // Screen, device and keyboard answers of a process without a screen manager or a shell.
    [TestFixture]
    public class ScreenAndDeviceTests
    {
        [Test]
        public void OrientationRequestsOutsideTheRangeAreRefused()
        {
            using (LogRecorder log = new LogRecorder())
            {
                foreach (int value in new[] { 0, 6, -1, 1000 })
                    Screen.orientation = (ScreenOrientation)value;
                Assert.AreEqual(4, log.Entries.FindAll(e => e.condition.Contains("is not an orientation (1-5)")).Count);
                Screen.orientation = ScreenOrientation.AutoRotation;
                Assert.AreEqual(4, log.Entries.Count);
            }
            Assert.AreEqual(0, Screen.width);
            Assert.AreEqual(0, Screen.height);
        }

        [Test]
        public void GenerationComesFromTheDeviceModelOnce()
        {
            // The built-in device profile is an iPhone3,1.
            Assert.AreEqual(DeviceGeneration.iPhone4, iPhone.generation);
            Assert.AreEqual(iPhone.generation, iPhone.generation);
        }

        [Test]
        public void KeyboardWithoutTheShellAnswersNeutrallyAndDestroysTwice()
        {
            TouchScreenKeyboard keyboard = TouchScreenKeyboard.Open("text", KeyboardKind.EmailAddress, false, true, false);
            Assert.AreEqual("", keyboard.text);
            Assert.IsFalse(keyboard.active);
            Assert.IsFalse(keyboard.done);
            Assert.IsFalse(keyboard.wasCanceled);
            keyboard.text = "ignored";
            keyboard.active = true;
            TouchScreenKeyboard.hideInput = true;
            TouchScreenKeyboard.hideInput = false;

            // Destroy (what the finaliser runs) frees the record once, at once on the main thread;
            // after it the object is neutral.
            int pending = EngineProbe.PendingMainThreadReleases();
            typeof(TouchScreenKeyboard).GetMethod("Destroy",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).Invoke(keyboard, null);
            typeof(TouchScreenKeyboard).GetMethod("Destroy",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).Invoke(keyboard, null);
            Assert.AreEqual("", keyboard.text);
            Assert.IsFalse(keyboard.active);
            Assert.AreEqual(pending, EngineProbe.PendingMainThreadReleases());
        }
    }
}
