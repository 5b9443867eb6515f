using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    // The critter's excitement sources, levels and burst in the bag world on real frames.
    [TestFixture]
    public class CritterTests : BagWorldFixture
    {
        QOB_Critter MakeCritter(int column, int row)
        {
            QOB_Critter c = MakeGroceryOf<QOB_Critter>(4, column, row);
            c.level1Threshold = 30;
            c.level2Threshold = 70;
            c.dragProfile = new ExcitementProfile { minSpeed = 2, fullSpeed = 4, gainPerSecond = 10 };
            c.bagOutProfile = new ExcitementProfile { minSpeed = 0, fullSpeed = 1, gainPerSecond = 10 };
            return c;
        }

        [TestCase(8, 60.0f)]
        [TestCase(1, 0.0f)]
        public void AFallExcitesByTheRowsItReaches(int startRow, float gain)
        {
            QOB_Critter c = MakeCritter(3, startRow);
            c.excitement = 10;
            Release(c);
            float peak = 0;
            FramesUntil(() =>
            {
                peak = Mathf.Max(peak, c.excitement);
                return !c.falling && Row(c) == 0;
            }, 300);
            Assert.AreEqual(10 + gain, peak, 1e-3f, "counted from the excitement at the fall's start");
        }

        [TestCase(24, 5.0f)]
        [TestCase(36, 0.0f)]
        public void AQuickTossAddsItsExcitement(int framesHeld, float gain)
        {
            QOB_Critter c = MakeCritter(3, 0);
            c.SetState(QOB_Grocery.StateDragged);
            Frames(framesHeld);
            float before = c.excitement;
            c.SetState(QOB_Grocery.StateReleased);
            Assert.AreEqual(before + gain, c.excitement, 1e-4f);
        }

        // Units per second of the finger; the gain of one second of drag.
        [TestCase(1.0f, 0.0f)]
        [TestCase(4.0f, 10.0f)]
        [TestCase(8.0f, 10.0f)]
        public void DragSpeedExcitesAboveTheMinimumUpToTheFullGain(float speed, float perSecond)
        {
            QOB_Critter c = MakeCritter(3, 0);
            c.calmRate = 0;
            drag.dragWorldPos = new Vector3(3, 5, 0);
            c.SetState(QOB_Grocery.StateDragged);
            Frames(2);
            float before = c.excitement;
            for (int i = 0; i < 60; ++i)
            {
                drag.dragWorldPos += new Vector3(speed * Frame, 0, 0);
                Frames(1);
            }
            Assert.AreEqual(before + perSecond, c.excitement, 0.2f);
        }

        [Test]
        public void LevelsHoldAboveTheirThresholds()
        {
            QOB_Critter c = MakeCritter(3, 0);
            float[] values = { 30, 30.01f, 70, 70.01f };
            int[] levels = { 0, 1, 1, 2 };
            for (int i = 0; i < values.Length; ++i)
            {
                c.excitement = values[i];
                c.UpdateLevel();
                Assert.AreEqual(levels[i], c.level, "excitement " + values[i]);
            }
        }

        [Test]
        public void NoCalmingWhileTheBagIsCarriedOut()
        {
            QOB_Critter c = MakeCritter(3, 0);
            Release(c);
            c.calmRate = 10;
            c.calmDelay = 0;
            c.excitement = 50;
            mode.playState = 2;
            c.CalmDown(0.5f);
            Assert.AreEqual(50, c.excitement);
            mode.playState = 1;
            c.CalmDown(0.5f);
            Assert.AreEqual(45, c.excitement, 1e-4f);
        }

        [Test]
        public void ARestlessCritterRisesToItsBurstWithTheRisingPitch()
        {
            QOB_Critter c = MakeCritter(3, 0);
            Release(c);
            c.calmRate = -50;
            c.excitement = 30;
            Assert.AreEqual(1.0f, c.RisingPitch(), 1e-4f);
            c.excitement = 65;
            Assert.AreEqual(2.0f, c.RisingPitch(), 1e-4f);
            c.excitement = 100;
            Assert.AreEqual(3.0f, c.RisingPitch(), 1e-4f);
            c.excitement = 80;
            using (EventJournal journal = new EventJournal())
            {
                FramesUntil(() => journal.OfKind(5).Count > 0, 120);
                Assert.AreEqual(1, journal.OfKind(5).Count, "the burst comes by itself");
            }
        }

        [Test]
        public void TheBurstCrushesItsNeighboursTypeTenLastAndChainsIntoANeighbouringCritter()
        {
            mode.playState = 0;
            QOB_Critter first = MakeCritter(3, 0);
            Release(first);
            QOB_Grocery ten = Place(10, 4, 0);
            QOB_Grocery near = Place(2, 2, 0);
            QOB_Critter second = MakeCritter(5, 0);
            Release(second);
            QOB_Grocery second_near = Place(1, 7, 0);
            QOB_Grocery far = Place(3, 0, 5);
            CritterChainRule chain = Keep(new GameObject("CritterChainRule")).AddComponent<CritterChainRule>();
            mode.playState = 1;
            Frames(2);
            using (EventJournal journal = new EventJournal())
            {
                first.excitement = 100;
                first.CheckBurst();
                Assert.AreEqual(2, journal.OfKind(5).Count, "both critters burst");
                // The second bursts inside the first's burst: itself, its type-1 neighbour and the
                // type-10 grocery the first had left for last. The first counts itself, its type-2
                // neighbour and the second critter once; the type 10 is crushed already.
                Assert.AreEqual("5 3", journal.OfKind(5)[0]);
                Assert.AreEqual("5 3", journal.OfKind(5)[1]);
                System.Collections.Generic.List<string> crushed = journal.OfKind(2);
                Assert.AreEqual("2 type10", crushed[crushed.Count - 1], "type 10 is crushed last");
            }
            Assert.IsTrue(near.record.crushed && ten.record.crushed && second_near.record.crushed);
            Assert.AreEqual(1, achievements.multiCrush.progress, "the first burst's total of 5 reaches the target; the second's 3 does not");
            Assert.IsFalse(far.record.crushed, "out of reach");
            // The two bursts of one moment are one chain: 1 + 3, then + 3.
            chain.target = 7;
            Assert.IsTrue(chain.IsSatisfied(), "a chain of 7 meets a target of 7");
            chain.target = 8;
            Assert.IsFalse(chain.IsSatisfied(), "and not one of 8");
        }

        [TestCase(2, 4)]
        [TestCase(4, 2)]
        public void TypeTenVictimsAreCrushedLast(int tenColumn, int otherColumn)
        {
            mode.playState = 0;
            QOB_Critter c = MakeCritter(3, 0);
            Release(c);
            Place(10, tenColumn, 0);
            Place(2, otherColumn, 0);
            Place(6, 3, 1);
            mode.playState = 1;
            Frames(2);
            using (EventJournal journal = new EventJournal())
            {
                c.excitement = 100;
                c.CheckBurst();
                Assert.AreEqual(new[] { "2 type4", "2 type2", "2 type6", "2 type10" }.Length, journal.OfKind(2).Count);
                Assert.AreEqual("2 type10", journal.OfKind(2)[3]);
                Assert.AreEqual(new[] { "5 4" }, journal.OfKind(5).ToArray());
            }
        }

        [Test]
        public void AboveLevelTwoAHeldCritterStressesAndWarnsItsNeighbours()
        {
            mode.playState = 0;
            QOB_Critter c = MakeCritter(3, 0);
            Release(c);
            QOB_Grocery near = Place(2, 5, 0);
            QOB_Grocery far = Place(2, 7, 0);
            mode.playState = 1;
            Frames(2);
            c.SetState(QOB_Grocery.StateDragged);
            c.excitement = 80;
            c.calmRate = 0;
            Frames(3);
            Assert.IsTrue(near.fragility.stressShown && near.fragility.warningShown, "within two cells");
            Assert.IsFalse(far.fragility.stressShown || far.fragility.warningShown, "four cells away");
        }

        [Test]
        public void OnceTheBagIsPhysicalTheBurstReachesByRadius()
        {
            mode.playState = 0;
            QOB_Critter c = MakeCritter(3, 0);
            Release(c);
            QOB_Grocery near = Place(2, 6, 0);
            QOB_Grocery far = Place(2, 3, 6);
            mode.playState = 1;
            Frames(2);
            foreach (QOB_Grocery g in new[] { c, near, far })
                g.SetPhysicsMode(true);
            bag.released = true;
            Frames(2);
            using (EventJournal journal = new EventJournal())
            {
                c.excitement = 100;
                c.CheckBurst();
                Assert.AreEqual(new[] { "5 2" }, journal.OfKind(5).ToArray());
            }
            Assert.IsTrue(near.record.crushed, "3 away, inside the radius of 4");
            Assert.IsFalse(far.record.crushed, "6 away");
        }

        [Test]
        public void AVictimThatDoesNotCrushIsNotCounted()
        {
            mode.playState = 0;
            QOB_Critter c = MakeCritter(3, 0);
            Release(c);
            QOB_Grocery sturdy = Place(2, 4, 0);
            sturdy.fragility.canBreak = false;
            mode.playState = 1;
            Frames(2);
            using (EventJournal journal = new EventJournal())
            {
                c.excitement = 100;
                c.CheckBurst();
                Assert.AreEqual(new[] { "5 1" }, journal.OfKind(5).ToArray(), "only the critter itself");
            }
            Assert.IsFalse(sturdy.record.crushed);
        }

        [Test]
        public void HostileProfilesAreReportedAndGiveNoNaN()
        {
            using (LogRecorder log = new LogRecorder())
            {
                QOB_Critter c = MakeGroceryOf<QOB_Critter>(4, 3, 8);
                Assert.IsFalse(log.Contains("critter data"), "the defaults are sound");
                c.fallRowsMax = c.fallRowsMin = 2;
                c.maxExcitement = c.level1Threshold = 50;
                c.dragProfile = new ExcitementProfile { minSpeed = 0, fullSpeed = 0, gainPerSecond = 10 };
                c.gameObject.SendMessage("Awake");
                Assert.IsTrue(log.Contains("fallRowsMax equals fallRowsMin"));
                Assert.IsTrue(log.Contains("maxExcitement equals level1Threshold"));
                Assert.IsTrue(log.Contains("fullSpeed is 0"));
                Release(c);
                FramesUntil(() => !c.falling && Row(c) == 0, 300);
                Assert.IsFalse(float.IsNaN(c.excitement));
                Assert.IsFalse(float.IsNaN(c.RisingPitch()));
            }
        }
    }
}
