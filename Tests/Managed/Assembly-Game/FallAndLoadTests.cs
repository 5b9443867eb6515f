using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace GameTests
{
    [TestFixture]
    public class FallTests : BagWorldFixture
    {
        [Test]
        public void AReleasedGroceryLandsExactlyOnTheFloorAndAnotherOnIt()
        {
            QOB_Grocery first = Place(1, 2, 5);
            FramesUntil(() => first.falling, 5);
            FramesUntil(() => !first.falling, 120);
            Assert.AreEqual(0f, RowExact(first), "exactly on row 0");
            Assert.AreEqual(2.5f, first.transform.position.x, 1e-5f);
            QOB_Grocery second = Place(2, 2, 9);
            FramesUntil(() => second.falling, 5);
            FramesUntil(() => !second.falling, 120);
            Assert.AreEqual(1f, RowExact(second), "exactly on the first one");
            Frames(10);
            Assert.AreEqual(1f, RowExact(second), "and it stays");
        }

        [Test]
        public void AFallDelayHoldsTheGroceryUntilItHasCountedDown()
        {
            QOB_Grocery g = MakeGrocery(1, 2, 5);
            g.fallDelay = 0.5f;
            Release(g);
            Frames(25);
            Assert.AreEqual(5f, RowExact(g), "held");
            Assert.IsFalse(g.falling);
            FramesUntil(() => g.falling, 15);
            FramesUntil(() => !g.falling, 120);
            Assert.AreEqual(0f, RowExact(g));
        }

        // The landing expression is asked for after more than two rows, upright only.
        [TestCase(2, 0, 0)]
        [TestCase(3, 0, 1)]
        [TestCase(5, 0, 1)]
        [TestCase(5, 2, 0)]
        public void TheLandingExpressionNeedsMoreThanTwoRowsAndAnUprightGrocery(int rows, int orientation, int expected)
        {
            QOB_Grocery g = MakeGrocery(1, 4, rows);
            g.SetOrientation(orientation);
            Release(g);
            FramesUntil(() => g.falling, 5);
            FramesUntil(() => !g.falling, 120);
            Assert.AreEqual(0f, RowExact(g));
            Assert.AreEqual(expected, g.landingExpressionRequests);
        }
    }

    [TestFixture]
    public class LoadTests : BagWorldFixture
    {
        List<QOB_Grocery> Stack(int column, int count)
        {
            List<QOB_Grocery> stack = new List<QOB_Grocery>();
            for (int row = 0; row < count; ++row)
                stack.Add(Place(1 + row, column, row));
            return stack;
        }

        [Test]
        public void TwoRestingGroceriesStartTheCountdownWhichCrushesAfterFourSeconds()
        {
            using (EventJournal journal = new EventJournal())
            {
                List<QOB_Grocery> stack = Stack(0, 3);
                QOB_Fragility bottom = stack[0].fragility;
                Frames(3);
                Assert.AreEqual(8.0f, bottom.totalLoad, 1e-4f, "4 from each of the two above");
                Assert.IsNull(bottom.countdown);
                Frames(25);
                Assert.IsNull(bottom.countdown, "not before 0.5 s");
                Frames(5);
                Assert.IsNotNull(bottom.countdown, "shown after 0.5 s");
                CrushCountdown countdown = bottom.countdown.GetComponent<CrushCountdown>();
                Assert.AreEqual("4", countdown.shownText);
                Frames(200);
                Assert.IsFalse(stack[0].record.crushed, "still counting at 3.3 s");
                Frames(50);
                Assert.IsTrue(stack[0].record.crushed, "crushed at 4 s of countdown");
                Assert.AreEqual(new[] { "2 type1" }, journal.OfKind(2).ToArray());
            }
        }

        [Test]
        public void AThirdOnTopCrushesTheBottomOneAtOnce()
        {
            using (EventJournal journal = new EventJournal())
            {
                List<QOB_Grocery> stack = Stack(0, 4);
                Frames(3);
                Assert.IsTrue(stack[0].record.crushed, "12 on the bottom one");
                Assert.AreEqual(new[] { "2 type1" }, journal.OfKind(2).ToArray());
                Assert.AreEqual(1, achievements.crushedGroceries.progress);
                Assert.IsFalse(bag.info.records.Contains(stack[0].record));
                Frames(1);
                Assert.IsTrue(stack[0] == null, "the crushed grocery's object is gone");
            }
        }

        [Test]
        public void AGroceryLandingFromSixRowsOnAMiddleOneCrushesTheBottomOne()
        {
            List<QOB_Grocery> stack = Stack(3, 2);
            Frames(3);
            Assert.IsFalse(stack[0].record.crushed);
            Assert.AreEqual(4.0f, stack[0].fragility.totalLoad, 1e-4f);
            QOB_Grocery dropped = Place(7, 3, 8);
            FramesUntil(() => dropped.falling, 5);
            FramesUntil(() => !dropped.falling, 120);
            Assert.AreEqual(6, dropped.rowsFallen);
            Frames(1);
            Assert.IsTrue(stack[0].record.crushed, "4 of the middle one and 6 of the landing");
            Assert.IsFalse(stack[1].record.crushed);
        }

        // Exactly the crush load crushes; exactly the warning load starts the countdown delay.
        [TestCase(10.0f, true, false)]
        [TestCase(9.99f, false, true)]
        [TestCase(8.0f, false, true)]
        [TestCase(7.99f, false, false)]
        public void TheThresholdsHoldAtTheirExactValues(float load, bool crushes, bool warns)
        {
            QOB_Grocery g = Place(1, 5, 0);
            Frames(1);
            GameObject giverObject = Keep(new GameObject("Giver"));
            QOB_Fragility giver = giverObject.AddComponent<QOB_Fragility>();
            giver.enabled = false;
            // Held out of the frame's own evaluation, so the load stays what the test gave.
            g.fragility.enabled = false;
            g.fragility.ReceiveStackLoad(giver, load);
            g.fragility.EvaluateLoad();
            Assert.AreEqual(crushes, g.record.crushed);
            if (crushes)
                return;
            Frames(31);
            Assert.AreEqual(warns, g.fragility.countdown != null, "the countdown after its delay");
        }

        [Test]
        public void APreviewMustHoldTwoFramesBeforeStressShows()
        {
            List<QOB_Grocery> stack = Stack(6, 2);
            Frames(3);
            QOB_Fragility bottom = stack[0].fragility;
            // A grocery falling from high up previews 4 + 6 onto the two below: 10 on the bottom.
            Place(3, 6, 11);
            FramesUntil(() => bottom.prevPreviewImpact >= 10, 10);
            Assert.IsFalse(bottom.stressShown, "the first frame of the preview shows nothing");
            Frames(1);
            Assert.IsTrue(bottom.stressShown, "the second frame shows stress");
            Assert.IsTrue(bottom.warningShown);
        }

        [Test]
        public void AFallingSupportGetsNothingAndTheLoadIsSplitOverAllSupports()
        {
            QOB_Grocery left = Place(1, 0, 0);
            QOB_Grocery right = Place(2, 1, 0);
            QOB_Grocery plank = Place(3, 0, 1, 0, 0, 1, 0);
            Frames(3);
            Assert.AreEqual(2.0f, left.fragility.totalLoad, 1e-4f);
            Assert.AreEqual(2.0f, right.fragility.totalLoad, 1e-4f);
            right.falling = true;
            plank.fragility.CollectSupports();
            plank.fragility.PushStackLoad();
            Assert.AreEqual(2.0f, left.fragility.loads[plank.fragility], 1e-4f, "half, the count includes the falling one");
            Assert.IsFalse(right.fragility.loads.ContainsKey(plank.fragility));
            right.falling = false;
        }

        [Test]
        public void ABelowCycleOfThreeEndsWithEachLoadCountedOnce()
        {
            // Column 0: A covers rows 0 to 3, B and C overwrite rows 1 and 2: A, B, C, A.
            QOB_Grocery a = Place(1, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3);
            QOB_Grocery b = Place(2, 0, 1);
            QOB_Grocery c = Place(3, 0, 2);
            a.fragility.enabled = b.fragility.enabled = c.fragility.enabled = false;
            Frames(1);
            foreach (QOB_Grocery g in new[] { a, b, c })
                g.fragility.CollectSupports();
            Assert.AreSame(c, a.fragility.supports[0]);
            a.fragility.PushStackLoad();
            Assert.AreEqual(4.0f, c.fragility.loads[a.fragility], 1e-4f);
            Assert.AreEqual(4.0f, b.fragility.loads[c.fragility], 1e-4f);
            Assert.AreEqual(0, a.fragility.loads.Count, "A's own load does not come back to A");
            Assert.AreEqual(1, c.fragility.loads.Count);
            Assert.AreEqual(1, b.fragility.loads.Count);
        }

        [Test]
        public void AGroceryOnTwoOthersHandsBothSharesDownWhateverTheOrder()
        {
            // C (2 wide) on the floor, A and B side by side on it, X (2 wide) across A and B.
            QOB_Grocery c = Place(1, 0, 0, 0, 0, 1, 0);
            QOB_Grocery a = Place(2, 0, 1);
            QOB_Grocery b = Place(3, 1, 1);
            QOB_Grocery x = Place(4, 0, 2, 0, 0, 1, 0);
            foreach (QOB_Grocery g in new[] { a, b, c, x })
                g.fragility.enabled = false;
            Frames(1);
            foreach (QOB_Grocery g in new[] { a, b, c, x })
                g.fragility.CollectSupports();
            Assert.AreEqual(2, x.fragility.supports.Count);
            // The lower ones push first; X's push must still reach C through both of them.
            a.fragility.PushStackLoad();
            b.fragility.PushStackLoad();
            x.fragility.PushStackLoad();
            Assert.AreEqual(6.0f, c.fragility.loads[a.fragility], 1e-4f, "4 of A and half of X");
            Assert.AreEqual(6.0f, c.fragility.loads[b.fragility], 1e-4f, "4 of B and half of X");
            Assert.AreEqual(2, c.fragility.loads.Count);
        }

        [Test]
        public void TheBrokenReplacementKeepsTheRecordCrushedAndCannotBreak()
        {
            QOB_Grocery template = MakeGrocery(0, 20, 0);
            Keep(template.gameObject);
            template.gameObject.SetActive(false);
            List<QOB_Grocery> stack = Stack(2, 4);
            stack[0].fragility.brokenPrefab = template.gameObject;
            stack[0].SetOrientation(0);
            Frames(3);
            Assert.IsTrue(stack[0].record.crushed);
            GroceryRecord replacement = bag.info.records.Find(r => r.crushed);
            Assert.IsNotNull(replacement, "the test mode gets a replacement in the bag");
            Assert.AreEqual(GroceryType.Type1, replacement.groceryType);
            Assert.AreNotSame(stack[0].record, replacement);
            Assert.IsFalse(replacement.owner.fragility.canBreak);
            Assert.AreEqual(QOB_Grocery.StateReleased, replacement.owner.state);
        }

        [Test]
        public void AfterTheBagIsScoredNothingBreaksAndCountdownsVanish()
        {
            List<QOB_Grocery> stack = Stack(0, 3);
            Frames(35);
            Assert.IsNotNull(stack[0].fragility.countdown);
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagScored, bag.info));
            Frames(1);
            Assert.IsTrue(stack[0].fragility.countdown == null);
            Place(5, 0, 3);
            Place(6, 0, 4);
            Frames(300);
            Assert.IsFalse(stack[0].record.crushed);
            foreach (Object o in Object.FindObjectsOfType(typeof(CrushCountdown)))
                Assert.IsNull(((CrushCountdown)o).owner, "only the unbegun template is left");
        }
    }
}
