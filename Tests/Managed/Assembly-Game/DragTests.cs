using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    // The drag controller's moves driven straight through its drag world position (no camera in
    // this runner: the drag routine keeps the position it is given): drops, returns, rotations.
    [TestFixture]
    public class DragTests : BeltWorldFixture
    {
        // Without fingers the controller's own update ends every drag; its routine runs on.
        [SetUp]
        public void NoTouchUpdates() { drag.enabled = false; }

        [TearDown]
        public void TouchUpdatesAgain() { drag.enabled = true; }

        [TestCase(new string[0], "iPhone5,2", true)]
        [TestCase(new[] { "iPad" }, "iPad3,1", true)]
        [TestCase(new[] { "iPad" }, "iPhone5,2", false)]
        [TestCase(new[] { "ipad", "iPhone" }, "iPhone5,2", true)]
        [TestCase(new[] { "iPad", "iPhone" }, "iPod5,1", false)]
        [TestCase(new[] { "iPad", "iPhone" }, "IPAD2,5", true)]
        public void MultiTouchWhenNoModelIsListedOrTheDeviceMatchesOne(string[] models, string device, bool expected)
        {
            Assert.AreEqual(expected, DragController.UsesMultiTouch(new List<string>(models), device));
        }

        void Steer(Vector3 world, int frames)
        {
            drag.dragWorldPos = world;
            Frames(frames);
        }

        QOB_Grocery BeginFromBelt()
        {
            StartBelt();
            QOB_Grocery g = Spawn();
            Frames(10);
            drag.BeginDrag(g);
            drag.StartCoroutine(DragController.DragRoutineName);
            return g;
        }

        [Test]
        public void AGroceryDroppedOverTheBagFallsToRowZeroAndIsDroppedForTheFirstTimeOnce()
        {
            using (EventJournal journal = new EventJournal())
            {
                QOB_Grocery g = BeginFromBelt();
                Assert.AreEqual(QOB_Grocery.StateDragged, g.state);
                Assert.AreEqual(0, g.transform.position.z);
                Steer(new Vector3(4.5f, 8.5f, 0), 40);
                Assert.IsFalse(drag.overBelt);
                drag.Release();
                Assert.AreEqual(1, journal.OfKind(1).Count);
                Assert.IsTrue(g.placed);
                Assert.AreEqual(QOB_Grocery.StateReleased, g.state);
                Assert.IsFalse(belt.groceries.Contains(g), "off the belt");
                Frames(200);
                Assert.AreEqual(0, Row(g), "rests on row 0 at " + g.transform.position + " falling " + g.falling + " target " + drag.target);
                Assert.AreEqual(4, grid.GetLeftColumn(g), "the nearest free column");
                Assert.IsTrue(bag.info.records.Contains(g.record));

                // Picked again from the bag and lifted above the belt: it stays in the bag.
                drag.BeginDrag(g);
                drag.StartCoroutine(DragController.DragRoutineName);
                Assert.IsFalse(drag.overBelt);
                Steer(new Vector3(6.5f, 30, 0), 30);
                Assert.IsFalse(drag.overBelt, "a placed grocery never goes back to the belt");
                drag.Release();
                Assert.AreEqual(1, journal.OfKind(1).Count, "no second first drop");
                Assert.AreEqual(QOB_Grocery.StateReleased, g.state);
                Assert.IsFalse(belt.groceries.Contains(g));
            }
        }

        [Test]
        public void AReleaseAboveTheBeltReturnsTheGroceryToItsSlotInItsStartingOrientation()
        {
            QOB_Grocery g = BeginFromBelt();
            int start = (int)g.record.orientation;
            Steer(new Vector3(0, 26, 0), 20);
            Assert.IsTrue(drag.overBelt);
            drag.Rotate(true);
            Assert.AreNotEqual(start, (int)g.record.orientation, "over the belt any turn is accepted");
            using (EventJournal journal = new EventJournal())
            {
                drag.Release();
                Assert.AreEqual(0, journal.OfKind(1).Count);
            }
            Assert.AreEqual(QOB_Grocery.StateOnBelt, g.state);
            Assert.AreEqual(start, (int)g.record.orientation);
            Assert.AreEqual(4.0f, g.transform.position.z, 1e-5f, "at z 4");
            Assert.IsTrue(belt.groceries.Contains(g));
            Assert.IsFalse(g.placed);
        }

        // A clip of the level's sound group under a sound's name, listed in the resources.
        static AudioClip LevelClip(string soundName)
        {
            AudioClip clip = AudioClip.Create(soundName, 44100, 1, 44100, false, false);
            OrvelEngineTests.EngineProbe.AddResource(("Sounds/Level/" + soundName).ToLowerInvariant(), clip);
            return clip;
        }

        [Test]
        public void APickATurnAndADropPlayTheirSoundsByName()
        {
            OrvelEngineTests.AudioProbe.Start();
            // A turn clicks like the pick.
            AudioClip pick = LevelClip(GameplaySounds.Pick), drop = LevelClip(GameplaySounds.Drop);
            Assert.AreEqual(GameplaySounds.Pick, GameplaySounds.Rotate);
            SoundManager sounds = GameRoot.get_SoundManager();
            sounds.StopAllSounds();
            // Loaded afresh with the clips listed above.
            SoundLibrary.Level.Unload();
            SoundLibrary.Level.LoadAll();
            try
            {
                QOB_Grocery g = BeginFromBelt();
                Assert.AreEqual(1, sounds.CountPlaying(pick), "the pick");
                Steer(new Vector3(0, 26, 0), 20);
                drag.Rotate(true);
                Assert.AreEqual(2, sounds.CountPlaying(pick), "an accepted turn");
                Assert.AreEqual(0, sounds.CountPlaying(drop));
                drag.Release();
                Assert.AreEqual(1, sounds.CountPlaying(drop), "the release, back to the belt here");
                Assert.AreEqual(QOB_Grocery.StateOnBelt, g.state);
            }
            finally
            {
                SoundLibrary.Level.Unload();
                sounds.StopAllSounds();
                foreach (AudioClip clip in new[] { pick, drop })
                    Object.DestroyImmediate(clip);
                OrvelEngineTests.AudioProbe.Stop();
            }
        }

        [Test]
        public void PickingFromTheBeltClearsItsPause()
        {
            StartBelt();
            QOB_Grocery g = Spawn();
            belt.pauseTimer = 5;
            drag.BeginDrag(g);
            Assert.AreEqual(0, belt.pauseTimer);
            belt.pauseTimer = 5;
            drag.Release();
            drag.BeginDrag(g);
            Assert.AreEqual(0, belt.pauseTimer, "each pick from the belt");
            drag.Release();
        }

        [Test]
        public void AFullTurnThatFitsNowhereShowsTheMarkerForASecond()
        {
            GameObject marker = Keep(new GameObject("Marker"));
            marker.SetActive(false);
            drag.marker = marker;
            BagController small = MakeBag(new Vector3(40, 0, 0), 1, 1, 0);
            Keep(small.gameObject);
            mode.bag = small;
            mode.bagGrid = small.grid;
            QOB_Grocery g = MakeGrocery(3, 0, 0, 0, 0, 1, 0);
            g.transform.position = new Vector3(40.5f, 0.5f, 0);
            g.placed = true;
            g.SetState(QOB_Grocery.StateReleased);
            Frames(1);
            drag.BeginDrag(g);
            drag.StartCoroutine(DragController.DragRoutineName);
            drag.dragWorldPos = new Vector3(41, 0.5f, 0);
            Quaternion before = g.transform.rotation;
            drag.Rotate(true);
            Assert.AreEqual(GroceryOrientation.Upright, g.record.orientation, "back in its starting orientation");
            Assert.AreEqual(before.eulerAngles.z, g.transform.rotation.eulerAngles.z, 0.01f);
            Assert.IsTrue(marker.activeSelf);
            Frames(2);
            Assert.AreEqual(g.GetBounds().center.z - 3, marker.transform.position.z, 1e-4f, "3 units in front");
            Frames(50);
            Assert.IsTrue(marker.activeSelf);
            Frames(15);
            Assert.IsFalse(marker.activeSelf, "gone after 1.0 s");
            drag.Release();
        }

        [Test]
        public void DisablingDraggingReleasesAndRefusesNewDrags()
        {
            QOB_Grocery g = BeginFromBelt();
            Steer(new Vector3(4.5f, 8.5f, 0), 20);
            drag.DisableDragging();
            Assert.IsFalse(drag.IsDragging());
            Assert.AreEqual(QOB_Grocery.StateReleased, g.state, "released where it was headed");
            Assert.IsFalse(drag.CanDrag());
            drag.EnableDragging();
        }
    }
}
