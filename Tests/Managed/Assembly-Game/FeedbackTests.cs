using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The feedback behaviours on frames of 1/30 s (the spin's own rate) or the bag world's 1/60 s.
    [TestFixture]
    public class FeedbackTests
    {
        const float Frame30 = 1.0f / 30.0f;
        readonly List<GameObject> made = new List<GameObject>();

        GameObject Make(string objectName, Vector3 localPosition)
        {
            GameObject o = new GameObject(objectName);
            o.transform.localPosition = localPosition;
            made.Add(o);
            return o;
        }

        static void Frames(int count, float seconds) { OrvelEngineTests.EngineProbe.RunFrames(count, seconds); }

        [SetUp]
        public void Prepare()
        {
            BagWorldFixture.PrepareRoot();
            Time.timeScale = 1;
        }

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject o in made)
                if (o != null)
                    Object.DestroyImmediate(o);
            made.Clear();
        }

        ComboDisplay MakeDisplay()
        {
            GameObject root = Make("Combo", Vector3.zero);
            ComboDisplay display = root.AddComponent<ComboDisplay>();
            display.banner = Make("Banner", new Vector3(0, 5, 0));
            display.firstPiece = Make("First", new Vector3(1, 1, 0));
            display.secondPiece = Make("Second", new Vector3(-1, 2, 0));
            display.dropObject = Make("Drop", new Vector3(0, 3, 0));
            display.spinner = Make("Spinner", Vector3.zero);
            Frames(1, Frame30);
            return display;
        }

        // The look of the display: the pieces' and the banner's positions.
        static string Look(ComboDisplay d)
        {
            return d.firstPiece.transform.localPosition + " " + d.secondPiece.transform.localPosition + " " + d.banner.transform.position;
        }

        [Test]
        public void PhaseOneTwoOneReturnsToTheFirstLook()
        {
            ComboDisplay d = MakeDisplay();
            Assert.IsFalse(d.spinner.activeSelf);
            d.SetPhase(1);
            string first = Look(d);
            Assert.AreEqual(new Vector3(21, 1, 0), d.firstPiece.transform.localPosition, "out by 20 along x");
            d.SetPhase(2);
            Assert.AreEqual(-5.0f, d.banner.transform.position.y, 1e-4f, "the banner jumps down at once");
            Frames(16, Frame30);
            Assert.AreEqual(new Vector3(1, 1, 0), d.firstPiece.transform.localPosition, "slid in over half a second");
            Assert.AreEqual(new Vector3(-1, 2, 0), d.secondPiece.transform.localPosition);
            d.SetPhase(1);
            Assert.AreEqual(first, Look(d));
        }

        static readonly object[] QuietPairs =
        {
            new object[] { 1, 4 }, new object[] { 1, 1 }, new object[] { 0, 5 },
        };

        [TestCaseSource("QuietPairs")]
        public void PairsOutsideTheTableDoNothing(int before, int next)
        {
            ComboDisplay d = MakeDisplay();
            d.SetPhase(before);
            Frames(20, Frame30);
            string look = Look(d);
            d.SetPhase(next);
            Frames(20, Frame30);
            Assert.AreEqual(look, Look(d));
            Assert.AreEqual(next, d.phase, "the phase is stored anyway");
        }

        [Test]
        public void TheCelebrationFollowsPhaseFourAfterSixTenths()
        {
            ComboDisplay d = MakeDisplay();
            d.SetPhase(2);
            d.SetPhase(4);
            Frames(13, Frame30);
            Assert.AreEqual(3.0f - 8.0f, d.dropObject.transform.position.y, 1e-3f, "dropped by 8 over 0.4 s");
            Frames(4, Frame30);
            Assert.Greater(d.secondPiece.transform.position.y, -6.0f + 0.1f, "the second piece is still dropping at 0.57 s");
            Frames(2, Frame30);
            Assert.AreEqual(-6.0f, d.secondPiece.transform.position.y, 1e-3f, "down by 0.63 s, when the celebration plays");
        }

        [Test]
        public void TheSpinCoversAtLeast280DegreesAt300ASecond()
        {
            ComboDisplay d = MakeDisplay();
            d.StartSpin();
            Assert.IsTrue(d.spinner.activeSelf);
            // The first step runs at the start, with the last frame's time.
            float last = 220.0f;
            float turned = 0;
            int steps = 0;
            for (int frame = 0; frame < 60; ++frame)
            {
                float z = d.spinner.transform.eulerAngles.z;
                float step = ((z - last) % 360.0f + 540.0f) % 360.0f - 180.0f;
                last = z;
                if (step < 1e-3f)
                    break;
                Assert.AreEqual(10.0f, step, 1e-2f, "300 degrees a second at 30 frames a second");
                turned += step;
                ++steps;
                Frames(1, Frame30);
            }
            Assert.AreEqual(28, steps);
            Assert.AreEqual(280.0f, turned, 0.1f);
            Assert.AreEqual((220.0f + 280.0f) % 360.0f, d.spinner.transform.eulerAngles.z, 0.1f, "it stays where it stopped");
        }

        // Durations and the frames they run: duration, frames until the handler, whether it moved.
        static readonly object[] MoveCases =
        {
            new object[] { 0.0f, -1, true },
            new object[] { 0.5f, 16, true },
            new object[] { -1.0f, 1, false },
        };

        [TestCaseSource("MoveCases")]
        public void MoveAnimEndsAsItsDurationSays(float duration, int handlerFrame, bool moves)
        {
            GameObject o = Make("Mover", Vector3.zero);
            MoveAnim anim = o.AddComponent<MoveAnim>();
            int calledAt = -1;
            int frame = 0;
            anim.SetFinishedHandler(a => calledAt = frame);
            anim.MoveTo(new Vector3(3, 0, 0), duration);
            for (frame = 1; frame <= 20; ++frame)
                Frames(1, Frame30);
            Assert.AreEqual(handlerFrame, calledAt);
            Assert.AreEqual(moves ? 3.0f : 0.0f, o.transform.localPosition.x, 1e-5f);
        }

        [Test]
        public void AZeroMoveDuringAMoveEndsItNextFrameInPlace()
        {
            GameObject o = Make("Mover", Vector3.zero);
            MoveAnim anim = o.AddComponent<MoveAnim>();
            int calls = 0;
            anim.SetFinishedHandler(a => ++calls);
            anim.MoveTo(new Vector3(3, 0, 0), 1.0f);
            Frames(3, Frame30);
            anim.MoveTo(new Vector3(-2, 0, 0), 0);
            Assert.AreEqual(-2.0f, o.transform.localPosition.x, 1e-5f);
            Frames(1, Frame30);
            Assert.AreEqual(1, calls);
            Assert.AreEqual(-2.0f, o.transform.localPosition.x, 1e-5f, "the ended move does not move the object");
        }

        [Test]
        public void FlashDelaysFallOnOneFourSecondGrid()
        {
            MaterialFlash.phaseStart = 0;
            float[] moments = { 0.0f, 1.0f, 3.5f, 4.0f, 9.25f };
            foreach (float now in moments)
            {
                float delay = MaterialFlash.DelayToGrid(now);
                Assert.Greater(delay, 0.0f);
                Assert.LessOrEqual(delay, 4.0f);
                float onGrid = (now + delay) % 4.0f;
                Assert.IsTrue(onGrid < 1e-4f || onGrid > 4.0f - 1e-4f, "the first pass from " + now + " starts on the grid");
            }
            MaterialFlash.phaseStart = 1.5f;
            Assert.AreEqual(4.0f - 0.5f, MaterialFlash.DelayToGrid(2.0f), 1e-5f, "the grid moves with its origin");
        }

        [Test]
        public void AFlashWithoutARendererDoesNothing()
        {
            GameObject o = Make("Plain", Vector3.zero);
            MaterialFlash flash = o.AddComponent<MaterialFlash>();
            flash.StartFlash(null);
            Assert.IsNull(flash.savedMaterial);
            flash.enabled = false;
            Assert.IsNull(flash.targetRenderer);
        }

        [Test]
        public void ViewportAnchorWithoutACameraShiftsTheAnchoredAxes()
        {
            foreach (Camera c in Camera.allCameras)
                Assert.AreNotEqual("MainCamera", c.tag, "no main camera in this test");
            GameObject o = Make("Anchored", new Vector3(1, 2, 3));
            ViewportAnchor anchor = o.AddComponent<ViewportAnchor>();
            anchor.horizontal = 2;
            anchor.vertical = 0;
            anchor.offset = new Vector2(0.5f, 7);
            Frames(1, Frame30);
            Assert.AreEqual(new Vector3(1.5f, 2, 3), o.transform.position);
        }

        [Test]
        public void ATweenTriggerWithOnlyAStartMovesByIt()
        {
            GameObject point = Make("From", new Vector3(2, 0, 0));
            GameObject o = Make("Mover", new Vector3(1, 1, 0));
            EventTweenTrigger trigger = o.AddComponent<EventTweenTrigger>();
            trigger.fromPoint = point.transform;
            trigger.duration = 0.5f;
            Frames(1, Frame30);
            EventDispatcher.Raise(new EventBase((int)GameEventKind.LevelStarted));
            Frames(20, Frame30);
            Assert.AreEqual(new Vector3(3, 1, 0), o.transform.localPosition, "moved by the point's position, not to it");

            GameObject lone = Make("Lone", Vector3.zero);
            using (LogRecorder log = new LogRecorder())
            {
                EventTweenTrigger empty = lone.AddComponent<EventTweenTrigger>();
                Frames(1, Frame30);
                Assert.IsFalse(empty.enabled, "switched off without points");
                Assert.AreEqual(1, log.Count(LogType.Error));
            }
        }
    }
}
