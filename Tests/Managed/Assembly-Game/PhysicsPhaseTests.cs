using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace GameTests
{
    [TestFixture]
    public class PhysicsPhaseTests : BagWorldFixture
    {
        [Test]
        public void PhysicsModeMakesAPlanarBodyWithoutGravityAndGridModeLeavesStaticCells()
        {
            QOB_Grocery g = Place(1, 2, 0);
            Frames(1);
            g.SetPhysicsMode(true);
            Rigidbody body = g.GetComponent<Rigidbody>();
            Assert.IsNotNull(body);
            Assert.AreEqual((RigidbodyConstraints)56, body.constraints);
            Assert.AreEqual(RigidbodyInterpolation.Interpolate, body.interpolation);
            Assert.IsFalse(body.useGravity);
            Assert.IsFalse(body.isKinematic);
            Assert.AreEqual(1.0f, body.mass);
            Assert.IsTrue(g.transform.Find("PhysicsCollider").gameObject.activeSelf);
            Assert.IsFalse(g.transform.Find("GridCollider").gameObject.activeSelf);

            g.SetPhysicsMode(false);
            Assert.IsTrue(g.GetComponent<Rigidbody>() == null);
            Frames(1);
            Collider cell = g.transform.Find("GridCollider").GetComponentInChildren<Collider>();
            Assert.IsTrue(cell.gameObject.activeSelf);
            Assert.IsNull(cell.attachedRigidbody, "static");
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(new Vector3(2.5f, 5, 0), Vector3.down, out hit, 10, -1));
            Assert.AreSame(cell, hit.collider, "present in the next step");
        }

        [Test]
        public void TheFixedStepPushesWithTheGroceryGravityAndClampsToMaxSpeed()
        {
            QOB_Grocery g = Place(1, 2, 6);
            Frames(1);
            mode.playState = 2;
            g.SetPhysicsMode(true);
            g.acceleration = new Vector3(0, -200, 0);
            Frames(6);
            Rigidbody body = g.GetComponent<Rigidbody>();
            float speed = body.velocity.magnitude;
            Assert.LessOrEqual(speed, g.record.maxSpeed + 200 * Frame + 1e-3f, "clamped, then one step of the push");
            Assert.Greater(speed, g.record.maxSpeed - 1e-3f);
            mode.playState = 1;
            Assert.AreEqual(0, body.velocity.x, 1e-5f);
        }

        [Test]
        public void BagClosingGivesABodyThePendingFallSpeed()
        {
            QOB_Grocery g = Place(1, 2, 0);
            Frames(60);
            g.SetPhysicsMode(true);
            g.fallVelocity = new Vector3(0, 7, 0);
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagClosing, bag.info));
            Assert.AreEqual(-7f, g.GetComponent<Rigidbody>().velocity.y, 1e-4f);
            // A detached grocery keeps its body as it was.
            QOB_Grocery other = Place(2, 5, 0);
            Frames(1);
            other.SetPhysicsMode(true);
            other.detached = true;
            other.fallVelocity = new Vector3(0, 7, 0);
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagClosing, bag.info));
            Assert.AreEqual(0f, other.GetComponent<Rigidbody>().velocity.y, 1e-4f);
        }

        [Test]
        public void TheClosingSpeedWakesASleepingBody()
        {
            QOB_Grocery g = Place(1, 2, 0);
            Frames(1);
            mode.playState = 2;
            bag.ReleaseToPhysics(false);
            Rigidbody body = g.GetComponent<Rigidbody>();
            // Pushed every step a body never rests; held out of the physics phase it falls asleep.
            mode.playState = 1;
            FramesUntil(() => body.IsSleeping(), 600);
            mode.playState = 2;
            float resting = g.transform.position.y;
            // A pending fall speed upward, so the wake shows as a rise off the floor.
            g.fallVelocity = new Vector3(0, -6, 0);
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagClosing, bag.info));
            Frames(3);
            Assert.IsFalse(body.IsSleeping());
            Assert.Greater(g.transform.position.y, resting + 0.1f);
            mode.playState = 1;
        }

        [Test]
        public void ALaunchedGroceryIsTossedFreely()
        {
            QOB_Grocery g = Place(1, 2, 0);
            Frames(1);
            g.Launch(new Vector3(0, 5, 0), new Vector3(1, 1, 1));
            Rigidbody body = g.GetComponent<Rigidbody>();
            Assert.AreEqual(RigidbodyConstraints.None, body.constraints);
            Assert.IsTrue(body.useGravity);
            Assert.AreEqual(LayerMask.NameToLayer(GameNames.TossedLayer), g.gameObject.layer);
            Frames(1);
            Assert.Greater(body.velocity.y, 4.0f);
        }

        [Test]
        public void AGroceryThrownOntoATwoStackCrushesTheBottomOneThroughImpactLoads()
        {
            List<QOB_Grocery> stack = new List<QOB_Grocery> { Place(1, 3, 0), Place(2, 3, 1) };
            Frames(2);
            mode.playState = 2;
            bag.ReleaseToPhysics(false);
            Frames(60);
            Assert.IsFalse(stack[0].record.crushed, "4 from the middle one does not crush");
            Assert.AreEqual(4.0f, stack[0].fragility.totalLoad, 0.5f);
            QOB_Grocery thrown = Place(3, 3, 4);
            thrown.SetPhysicsMode(true);
            thrown.acceleration = Physics.gravity;
            thrown.GetComponent<Rigidbody>().velocity = new Vector3(0, -12, 0);
            FramesUntil(() => stack[0].record.crushed, 30);
            Assert.IsFalse(stack[1].record.crushed);
        }
    }

    [TestFixture]
    public class ClosingTests : BagWorldFixture
    {
        void Finish()
        {
            mode.bagFinishDelay = 0.5f;
            mode.StartCoroutine(mode.FinishBagRoutine());
        }

        [Test]
        public void ClosingRaisesTenElevenAndTwelveWithOneRecordAndSendsTheBagOff()
        {
            List<QOB_Grocery> placed = new List<QOB_Grocery> { Place(1, 0, 0), Place(2, 1, 0), Place(3, 2, 0) };
            Frames(3);
            // The next bag's template, made after the releases so that it holds none of them.
            prefabs.bagPrefab = Keep(MakeBag(new Vector3(30, 0, 0), 8, 12, 2).gameObject);
            BagController old = bag;
            using (EventJournal journal = new EventJournal())
            {
                Finish();
                FramesUntil(() => journal.OfKind(12).Count == 1, 400);
                List<EventBase> closing = journal.events.FindAll(e => e.kind >= 10 && e.kind <= 12);
                Assert.AreEqual(new[] { 10, 11, 12 }, closing.ConvertAll(e => e.kind).ToArray());
                Assert.AreSame(closing[0].payload, closing[1].payload);
                Assert.AreSame(closing[1].payload, closing[2].payload);
                Assert.AreSame(old.info, closing[0].payload);
                Assert.AreEqual("11 records=3 crushed=0 fill=3.125", journal.OfKind(11)[0]);
            }
            Assert.IsTrue(old == null, "the old bag is destroyed");
            Assert.IsNotNull(mode.bag);
            Assert.AreNotSame(old, mode.bag);
            Assert.AreEqual(new Vector3(30, 0, 0), mode.bag.transform.position, "the next bag is current");
            foreach (QOB_Grocery g in placed)
                Assert.IsTrue(g == null, "the old bag's groceries left play");
            Assert.AreEqual(1, achievements.bagFinished.progress);
        }

        [TestCase(1, 0.5f)]
        [TestCase(0, 1.3f)]
        public void AnEmptyBagRaisesOnlyTheEndAfterItsWait(int nextBags, float seconds)
        {
            mode.nextBags = nextBags;
            using (EventJournal journal = new EventJournal())
            {
                Finish();
                int frames = FramesUntil(() => journal.OfKind(12).Count == 1, 200);
                Assert.AreEqual(seconds * 60, frames, 2.0f);
                Assert.IsEmpty(journal.OfKind(10));
                Assert.IsEmpty(journal.OfKind(11));
            }
        }

        [TestCase(96, true)]
        [TestCase(95, false)]
        public void OnlyAFullBagAdvancesTheFullBagAchievement(int cells, bool advances)
        {
            mode.playState = 0;
            for (int i = 0; i < cells; ++i)
            {
                QOB_Grocery g = Place(1 + i % 10, i % 8, i / 8);
                // Twelve rows of free bodies would crush the lowest ones; the fill is the point.
                g.fragility.enabled = false;
            }
            Frames(2);
            mode.passed = false;
            using (EventJournal journal = new EventJournal())
            {
                Finish();
                FramesUntil(() => journal.OfKind(12).Count == 1, 400);
            }
            Assert.AreEqual(advances ? 1 : 0, achievements.fullBag.progress);
            Assert.AreEqual(1, achievements.everyType.progress, "types 1 to 10 were all released");
        }

        // 86 of 96 cells is 89.6 % (above 89), 85 is 88.5 %.
        [TestCase(86, 1)]
        [TestCase(85, 0)]
        public void TheSendOffOfABagFilledAboveEightyNinePercentPlaysTheFullBagSound(int cells, int plays)
        {
            AudioProbe.Start();
            AudioClip full = AudioClip.Create(GameplaySounds.FullBag, 44100, 1, 44100, false, false);
            OrvelEngineTests.EngineProbe.AddResource((GameNames.LevelSoundFolder + GameplaySounds.FullBag).ToLowerInvariant(), full);
            SoundManager sounds = GameRoot.get_SoundManager();
            sounds.StopAllSounds();
            SoundLibrary.Level.Unload();
            SoundLibrary.Level.LoadAll();
            try
            {
                mode.playState = 0;
                for (int i = 0; i < cells; ++i)
                    Place(1 + i % 10, i % 8, i / 8).fragility.enabled = false;
                Frames(2);
                mode.passed = true;
                int started = 0;
                using (EventJournal journal = new EventJournal())
                {
                    Finish();
                    FramesUntil(() =>
                    {
                        started = System.Math.Max(started, sounds.CountPlaying(full));
                        return journal.OfKind(12).Count == 1;
                    }, 400);
                    for (int f = 0; f < 90; ++f)
                    {
                        started = System.Math.Max(started, sounds.CountPlaying(full));
                        Frames(1);
                    }
                }
                Assert.AreEqual(plays, started);
            }
            finally
            {
                SoundLibrary.Level.Unload();
                sounds.StopAllSounds();
                Object.DestroyImmediate(full);
            }
        }

        [Test]
        public void AFailedLevelKeepsTheBag()
        {
            Place(1, 0, 0);
            Frames(2);
            mode.passed = false;
            using (EventJournal journal = new EventJournal())
            {
                Finish();
                FramesUntil(() => journal.OfKind(12).Count == 1, 400);
                Assert.AreEqual(1, journal.OfKind(10).Count);
                Assert.AreEqual(1, journal.OfKind(11).Count);
            }
            Frames(2);
            Assert.IsTrue(bag != null, "no send-off");
            Assert.AreSame(bag, mode.bag);
            Assert.IsTrue(bag.released);
        }

        [Test]
        public void AGroceryCrushedOutsideTheBagLeavesTheBagsCountsAlone()
        {
            QOB_Grocery inBag = Place(4, 0, 0);
            Frames(1);
            Assert.AreEqual(1, bag.typeCounts[4]);
            QOB_Grocery onBelt = MakeGrocery(4, 20, 0);
            onBelt.SetState(QOB_Grocery.StateOnBelt);
            Assert.IsTrue(onBelt.Crush());
            Assert.AreEqual(1, bag.typeCounts[4], "never in the bag: not un-counted");
            Assert.AreSame(grid.transform, inBag.transform.parent);
            Assert.AreEqual(1, bag.info.records.Count);
        }

        [Test]
        public void BadPayloadsAreLoggedAndIgnored()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Place(1, 0, 0);
                Frames(1);
                Assert.DoesNotThrow(() => EventDispatcher.Raise(new EventBase((int)GameEventKind.PauseChanged, 3)));
                Assert.DoesNotThrow(() => EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, "not a bag")));
                Assert.IsTrue(log.Contains("pause event without a bool payload"));
                Assert.IsTrue(log.Contains("without a bag record"));
            }
        }
    }
}
