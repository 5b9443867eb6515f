using System.Collections.Generic;
using GameTests;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Fingers through the shell's view on the belt-and-bag world, seen by an orthographic main
    // camera (half height 6) over the 64 x 48-pixel device: the belt lies at y 4, z 4 (groceries
    // rest at y 4.5), the bag's interior is x 0..8 from y 0 up, in the plane z 0.
    [TestFixture]
    public class DragTouchTests : BeltWorldFixture
    {
        const int MainCameraTag = 5;
        const int Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4;
        Camera m_Camera;
        readonly Dictionary<int, Vector2> m_Down = new Dictionary<int, Vector2>();

        [SetUp]
        public void MakeView()
        {
            if (!RenderingProbe.StartDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            Assert.IsNotNull(mode, "the test mode");
            Assert.IsNotNull(belt, "the belt");
            Assert.IsNotNull(drag, "the drag controller");
            ShellInputProbe.Start();
            GameObject holder = Keep(new GameObject("MainCamera"));
            holder.transform.position = new Vector3(4, 2, -20);
            m_Camera = holder.AddComponent<Camera>();
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color black = new Color(0f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(m_Camera, true, 6f, 0.3f, 100f, ref full, -1, -1, 2, ref black, 0f);
            RenderingProbe.SetTag(holder, MainCameraTag);
            Assert.AreSame(m_Camera, Camera.main);
            belt.transform.position = new Vector3(0, 4, 4);
            endTrigger.transform.position = new Vector3(14, 4.5f, 0);
            killArea.transform.position = new Vector3(14, 4.5f, 0);
            GameRoot.get_GameFlow().SetState(GameState.Playing);
            m_Down.Clear();
        }

        [TearDown]
        public void LiftFingers()
        {
            foreach (KeyValuePair<int, Vector2> finger in new List<KeyValuePair<int, Vector2>>(m_Down))
                Finger(finger.Key, Ended, finger.Value);
            Step(1);
            GameRoot.get_GameFlow().Resume();
            ShellInputProbe.Start();
        }

        Vector2 Pixel(Vector3 world)
        {
            Vector3 p = m_Camera.WorldToScreenPoint(world);
            return new Vector2(p.x, p.y);
        }

        // A finger event at a world point (through the view's points: (px / 2, (960 - py) / 2)).
        void Finger(int finger, int phase, Vector2 pixel)
        {
            ShellInputProbe.Touch(finger, phase, pixel.x / 2f, (960f - pixel.y) / 2f, 1);
            if (phase == Ended || phase == Cancelled)
                m_Down.Remove(finger);
            else
                m_Down[finger] = pixel;
        }

        void FingerAt(int finger, int phase, Vector3 world) { Finger(finger, phase, Pixel(world)); }

        static void Step(int frames) { ShellInputProbe.RunFrames(frames, Frame); }

        // A grocery resting on the belt, in the middle of the view.
        QOB_Grocery OnBelt()
        {
            StartBelt();
            tuning.startSpeed = 0;
            QOB_Grocery g = Spawn();
            g.transform.position = new Vector3(2, 4.5f, 4);
            Step(2);
            return g;
        }

        [Test]
        public void AGroceryPickedFromTheBeltAndDroppedOverTheBagFallsToRowZero()
        {
            QOB_Grocery g = OnBelt();
            using (EventJournal journal = new EventJournal())
            {
                FingerAt(0, Began, g.GetBounds().center + new Vector3(0.4f, 0.3f, 0));
                Step(1);
                Assert.AreSame(g, drag.draggedGrocery, "picked by its bounds boxes within 0.6");
                for (int i = 1; i <= 10; ++i)
                {
                    FingerAt(0, Moved, Vector3.Lerp(new Vector3(2.4f, 4.8f, 0), new Vector3(5.5f, 2.5f, 0), i / 10f));
                    Step(1);
                }
                Step(20);
                Assert.IsFalse(drag.overBelt);
                FingerAt(0, Ended, new Vector3(5.5f, 2.5f, 0));
                Step(1);
                Assert.IsFalse(drag.IsDragging());
                Assert.AreEqual(1, journal.OfKind(1).Count);
                FramesUntil(() => !g.falling && Row(g) == 0, 200);
                Assert.AreEqual(5, grid.GetLeftColumn(g));
            }
        }

        [Test]
        public void ATouchAwayFromEveryGroceryPicksNothing()
        {
            OnBelt();
            FingerAt(0, Began, new Vector3(9, 1, 0));
            Step(1);
            Assert.IsNull(drag.pickedGrocery);
            Assert.AreEqual(-1, drag.dragFingerId);
        }

        [Test]
        public void TheBeltTargetIsClampedInsideTheScreenByHalfTheGrocerysWidth()
        {
            QOB_Grocery g = OnBelt();
            FingerAt(0, Began, g.GetBounds().center);
            Step(1);
            FingerAt(0, Moved, new Vector3(30, 7.5f, 0));
            Step(30);
            Assert.IsTrue(drag.overBelt);
            float right = m_Camera.ViewportToWorldPoint(new Vector3(1, 1, 1)).x;
            Assert.AreEqual(right - g.originBounds.extents.x, drag.target.x, 1e-3f);
            FingerAt(0, Ended, new Vector3(30, 7.5f, 0));
            Step(1);
            Assert.AreEqual(QOB_Grocery.StateOnBelt, g.state);
            Assert.AreEqual(4.0f, g.transform.position.z, 1e-5f);
            Assert.LessOrEqual(g.GetBounds().max.x, right + 1e-3f, "returned inside the screen, not past its edge");
        }

        // A second finger lifted within half a second turns the grocery clockwise.
        [TestCase(20, 1)]
        [TestCase(40, 0)]
        public void ASecondFingerTapTurnsClockwise(int heldFrames, int quarters)
        {
            QOB_Grocery g = OnBelt();
            FingerAt(0, Began, g.GetBounds().center);
            Step(1);
            FingerAt(1, Began, new Vector3(9, 6, 0));
            Step(1);
            for (int i = 0; i < heldFrames; ++i)
            {
                FingerAt(1, Stationary, new Vector3(9, 6, 0));
                FingerAt(0, Stationary, g.GetBounds().center);
                Step(1);
            }
            FingerAt(1, Ended, new Vector3(9, 6, 0));
            Step(1);
            Assert.AreEqual(quarters, (int)g.record.orientation);
        }

        [Test]
        public void InTheSingleTouchPathLiftingASecondFingerTurnsClockwise()
        {
            drag.multiTouch = false;
            try
            {
                QOB_Grocery g = OnBelt();
                FingerAt(0, Began, g.GetBounds().center);
                Step(1);
                Assert.AreSame(g, drag.draggedGrocery);
                FingerAt(1, Began, new Vector3(9, 6, 0));
                FingerAt(0, Stationary, g.GetBounds().center);
                Step(1);
                Assert.AreEqual(GroceryOrientation.Upright, g.record.orientation);
                FingerAt(1, Ended, new Vector3(9, 6, 0));
                FingerAt(0, Stationary, g.GetBounds().center);
                Step(1);
                FingerAt(0, Stationary, g.GetBounds().center);
                Step(1);
                Assert.AreEqual(GroceryOrientation.Clockwise, g.record.orientation);
                FingerAt(0, Ended, g.GetBounds().center);
                Step(2);
                Assert.IsFalse(drag.IsDragging(), "no finger left ends the drag");
            }
            finally
            {
                drag.multiTouch = true;
            }
        }

        [TestCase(30.0f, GroceryOrientation.CounterClockwise)]
        [TestCase(-30.0f, GroceryOrientation.Clockwise)]
        [TestCase(15.0f, GroceryOrientation.Upright)]
        public void ATwistOfMoreThanTwentyDegreesTurnsAQuarterItsWay(float degrees, GroceryOrientation expected)
        {
            QOB_Grocery g = OnBelt();
            Vector3 c = g.GetBounds().center;
            FingerAt(0, Began, c);
            Step(1);
            Vector3 start = c + new Vector3(4, 0, 0);
            FingerAt(1, Began, start);
            Step(1);
            float r = degrees * (float)System.Math.PI / 180f;
            FingerAt(1, Moved, c + new Vector3(4 * Mathf.Cos(r), 4 * Mathf.Sin(r), 0));
            FingerAt(0, Stationary, c);
            Step(1);
            Assert.AreEqual(expected, g.record.orientation);
            for (int i = 0; i < 40; ++i)
            {
                FingerAt(1, Stationary, c + new Vector3(4 * Mathf.Cos(r), 4 * Mathf.Sin(r), 0));
                FingerAt(0, Stationary, c);
                Step(1);
            }
            FingerAt(1, Ended, c + new Vector3(4 * Mathf.Cos(r), 4 * Mathf.Sin(r), 0));
            Step(1);
            Assert.AreEqual(expected, g.record.orientation, "a lift after half a second is no tap");
        }

        [Test]
        public void TouchingWhilePausedRecordsTheFingerAndStartsNoDrag()
        {
            QOB_Grocery g = OnBelt();
            GameRoot.get_GameFlow().Pause();
            FingerAt(3, Began, g.GetBounds().center);
            Step(1);
            Assert.AreSame(g, drag.pickedGrocery);
            Assert.AreNotEqual(-1, drag.dragFingerId);
            Assert.IsFalse(drag.IsDragging());
            Assert.AreEqual(QOB_Grocery.StateOnBelt, g.state);
        }

        [Test]
        public void WhileTheBagIsFinishingThePickIsASphereCastOnThePickLayers()
        {
            mode.playState = 0;
            QOB_Grocery g = Place(2, 5, 1);
            Frames(1);
            g.SetPhysicsMode(true);
            mode.playState = 2;
            Step(2);
            FingerAt(0, Began, g.GetBounds().center + new Vector3(0.5f, 0, 0));
            Step(1);
            Assert.AreSame(g, drag.pickedGrocery, "the sphere cast's nearest hit");
            Assert.IsFalse(drag.IsDragging(), "no drag outside play state 1");
        }

        [Test]
        public void InGoalKindSevenAPickBlockerUnderTheRayBlocksThePick()
        {
            QOB_Grocery g = OnBelt();
            mode.goalKind = 7;
            GameObject cover = Keep(new GameObject("Cover"));
            cover.transform.position = g.GetBounds().center + new Vector3(0, 0, -5);
            cover.AddComponent<BoxCollider>().size = new Vector3(3, 3, 1);
            cover.AddComponent<PickBlocker>();
            Step(2);
            FingerAt(0, Began, g.GetBounds().center);
            Step(1);
            Assert.IsNull(drag.pickedGrocery);
            FingerAt(0, Ended, g.GetBounds().center);
            Step(1);
            Object.DestroyImmediate(cover);
            Step(1);
            FingerAt(0, Began, g.GetBounds().center);
            Step(1);
            Assert.AreSame(g, drag.pickedGrocery, "without the cover");
        }

        [Test]
        public void TheEyesFollowAHeldFingerAndReturnAfterTheLift()
        {
            EyeController eyes = MakeEyes(new Vector3(9, 1, 0));
            GameObject pupil = eyes.pupilA.gameObject;
            Step(2);
            FingerAt(0, Began, new Vector3(11, 1, 0));
            Step(1);
            Vector3 held = pupil.transform.position;
            Assert.AreEqual(9 + 0.315f, held.x, 1e-3f, "the limit at size 1");
            for (int i = 0; i < 5; ++i)
            {
                FingerAt(0, Stationary, new Vector3(11, 1, 0));
                Step(1);
                Assert.AreEqual(held.x, pupil.transform.position.x, 1e-5f, "a held finger keeps the pupil still");
            }
            FingerAt(0, Ended, new Vector3(11, 1, 0));
            Step(1);
            Assert.IsTrue(eyes.pupilA.returning, "the lift starts the return");
            Step(65);
            Assert.AreEqual(9, pupil.transform.position.x, 1e-4f, "at rest again");
        }

        [Test]
        public void ACancelledTouchStartsNoReturn()
        {
            EyeController eyes = MakeEyes(Vector3.zero);
            Step(2);
            FingerAt(0, Began, new Vector3(3, 1, 0));
            Step(1);
            FingerAt(0, Cancelled, new Vector3(3, 1, 0));
            Step(1);
            Assert.IsFalse(eyes.pupilA.returning);
        }

        [Test]
        public void AWatchedGroceryDroppedOutsideTheBagReturnsTheEyesAtOnce()
        {
            QOB_Grocery g = OnBelt();
            EyeController eyes = MakeEyes(new Vector3(9, 0, 0));
            Step(2);
            FingerAt(0, Began, g.GetBounds().center);
            Step(2);
            Assert.AreSame(g, eyes.watched);
            FingerAt(0, Moved, new Vector3(2, 7.5f, 0));
            Step(5);
            FingerAt(0, Ended, new Vector3(2, 7.5f, 0));
            Step(2);
            Assert.AreEqual(QOB_Grocery.StateOnBelt, g.state, "returned to the belt");
            Assert.IsNull(eyes.watched, "forgotten");
            Assert.IsFalse(eyes.watching);
            Assert.IsTrue(eyes.pupilA.returning);
        }

        // Three groceries from the belt into the bag (the second turned by a second finger), one
        // released over the belt: the journal, the cells and the turns it ends with.
        string PlayRound()
        {
            tuning.startSpeed = 0;
            tuning.killAreaOn = true;
            // Short of the belt's end (x 10), where the front grocery stops 1.0 before it.
            killArea.transform.position = new Vector3(9, 4.5f, 4);
            StartBelt();
            OrvelEngine.Random.seed = 68;
            List<QOB_Grocery> line = new List<QOB_Grocery>();
            for (int i = 0; i < 4; ++i)
            {
                QOB_Grocery g = Spawn();
                g.transform.position = new Vector3(7.5f - 2.5f * i, 4.5f, 4);
                line.Add(g);
            }
            Step(2);
            List<string> result = new List<string>();
            using (EventJournal journal = new EventJournal())
            {
                Vector3[] drops = { new Vector3(1.5f, 2.5f, 0), new Vector3(4.5f, 2.5f, 0), new Vector3(7.5f, 2.5f, 0), new Vector3(5, 7.5f, 0) };
                for (int i = 0; i < 4; ++i)
                {
                    Vector3 from = line[i].GetBounds().center;
                    FingerAt(0, Began, from);
                    Step(1);
                    for (int k = 1; k <= 8; ++k)
                    {
                        FingerAt(0, Moved, Vector3.Lerp(from, drops[i], k / 8f));
                        Step(1);
                    }
                    if (i == 1)
                    {
                        FingerAt(1, Began, new Vector3(10, 6, 0));
                        Step(1);
                        FingerAt(1, Ended, new Vector3(10, 6, 0));
                        Step(1);
                    }
                    Step(15);
                    FingerAt(0, Ended, drops[i]);
                    Step(30);
                }
                // The fourth, back on the belt, runs off into the kill area.
                belt.speed = 4;
                Step(90);
                result.AddRange(journal.lines);
            }
            for (int i = 0; i < 3; ++i)
                result.Add("cell " + grid.GetLeftColumn(line[i]) + "," + Row(line[i]) + " turn " + (int)line[i].record.orientation);
            result.Add("belt " + belt.groceries.Count);
            return string.Join("|", result.ToArray());
        }

        [Test]
        public void TheSameFingersTwiceGiveTheSameJournalCellsAndTurns()
        {
            string first = PlayRound();
            StringAssert.Contains("cell 1,0 turn 0", first);
            StringAssert.Contains("turn 1", first, "the second finger's tap turned one");
            StringAssert.StartsWith("1 type1|1 type1|1 type1|3 type1|", first, "three first drops, then the loss");
            StringAssert.EndsWith("belt 0", first, "the fourth went back to its slot and ran off");
            foreach (QOB_Grocery g in Object.FindObjectsOfType(typeof(QOB_Grocery)))
                Object.DestroyImmediate(g.gameObject);
            bag.info.records.Clear();
            grid.MarkDirty();
            belt.groceries.Clear();
            Step(2);
            string second = PlayRound();
            Assert.AreEqual(first, second);
        }
    }
}
