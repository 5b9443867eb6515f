using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace GameTests
{
    [TestFixture]
    public class GridTests : BagWorldFixture
    {
        QOB_Grocery Loose(int type, int column, int row, params int[] cells)
        {
            QOB_Grocery g = MakeGrocery(type, column, row, cells);
            Keep(g.gameObject);
            return g;
        }

        [Test]
        public void AnEmptyBagOffersEveryOriginOfATwoByTwoAndTheNearestWins()
        {
            QOB_Grocery square = Loose(1, 20, 0, 0, 0, 1, 0, 0, 1, 1, 1);
            List<Vector3> found = grid.FindFreePositions(square, 0, Vector2.zero, new Vector2(8, 14));
            Assert.AreEqual(7 * 13, found.Count);
            Vector3 best;
            Assert.IsTrue(grid.FindNearestFreePosition(new Vector3(3.4f, 5.6f, 0), square, 0, out best));
            // The pivot is the centre of the lower left cell.
            Assert.AreEqual(new Vector3(3.5f, 5.5f, 0), best);
        }

        [Test]
        public void EquallyNearCandidatesGoToTheLowerColumnThenTheLowerRow()
        {
            QOB_Grocery unit = Loose(1, 20, 0);
            Vector3 best;
            // Between columns 2 and 3 and rows 4 and 5: four candidates at the same distance.
            Assert.IsTrue(grid.FindNearestFreePosition(new Vector3(3.0f, 5.0f, 0), unit, 0, out best));
            Assert.AreEqual(new Vector3(2.5f, 4.5f, 0), best);
        }

        [Test]
        public void AOneByThreeMayReachAboveTheRimOnlyWhenItFallsBackIn()
        {
            QOB_Grocery tall = Loose(2, 20, 0, 0, 0, 0, 1, 0, 2);
            Assert.AreEqual(3, tall.record.GetHeight());
            Bounds at11 = tall.GetBounds();
            at11.center = at11.center + (new Vector3(3, 11, 0) - at11.min);
            Assert.AreEqual(11, grid.GetDropDistance(tall, at11));
            Assert.IsTrue(grid.CanPlaceAt(tall, 0, 3, 11, 1, 3), "drop 11 covers the overshoot of 2");
            Assert.IsFalse(grid.CanPlaceAt(tall, 0, 3, 12, 1, 3), "row 14 is outside the grid");

            for (int row = 0; row <= 10; ++row)
                Place(1, 3, row);
            Frames(1);
            Assert.AreEqual(0, grid.GetDropDistance(tall, at11));
            Assert.IsFalse(grid.CanPlaceAt(tall, 0, 3, 11, 1, 3), "the filled column leaves no drop");
        }

        [Test]
        public void WithMoreRowsAboveTheRimTheSearchStillStopsTwoRowsUp()
        {
            BagController tallBag = MakeBag(new Vector3(40, 0, 0), 8, 12, 3);
            Keep(tallBag.gameObject);
            Frames(1);
            QOB_Grocery unit = Loose(1, 60, 0);
            Vector3 best;
            Assert.IsTrue(tallBag.grid.FindNearestFreePosition(new Vector3(40.5f, 30, 0), unit, 0, out best));
            Assert.AreEqual(13.5f, best.y, 1e-4f, "row 13 at most");
            Assert.IsTrue(tallBag.grid.CanPlaceAt(unit, 0, 0, 14, 1, 1));
        }

        // Snapping clamps to width itself and rounds half to even.
        [TestCase(9.6f, 8)]
        [TestCase(2.5f, 2)]
        [TestCase(3.5f, 4)]
        [TestCase(-1.2f, 0)]
        public void SnappingRoundsHalfToEvenAndClampsToTheWidth(float minX, float expected)
        {
            QOB_Grocery unit = Loose(1, 0, 0);
            unit.transform.position = new Vector3(minX + 0.5f, 3.3f, 7);
            grid.SnapGrocery(unit, true, false);
            Assert.AreEqual(expected, unit.GetBounds().min.x, 1e-4f);
            Assert.AreEqual(2.8f, unit.GetBounds().min.y, 1e-4f, "y is not snapped");
            Assert.AreEqual(0, unit.transform.position.z, 1e-5f, "z is set to the grid's plane");
        }

        [Test]
        public void AGroceryAcrossTwoStacksRestsOnlyOnTheHigherOne()
        {
            // Column 1 topped at row 3, column 3 topped at row 5; a 4-wide plank above both.
            QOB_Grocery low = null, high = null;
            for (int row = 0; row <= 3; ++row)
                low = Place(1, 1, row);
            for (int row = 0; row <= 5; ++row)
                high = Place(2, 3, row);
            QOB_Grocery plank = MakeGrocery(3, 0, 6, 0, 0, 1, 0, 2, 0, 3, 0);
            Release(plank);
            Frames(1);
            List<QOB_Grocery> supports = grid.GetSupportingGroceries(plank);
            Assert.AreEqual(1, supports.Count);
            Assert.AreSame(high, supports[0]);
            Assert.AreEqual(0, grid.GetFallDistance(plank));
            Assert.IsFalse(grid.IsUnsupported(plank));
            Assert.IsFalse(supports.Contains(low));
        }

        [Test]
        public void AGroceryOnTheFloorIsSupportedAndClaimsShowAfterTheNextRebuild()
        {
            mode.playState = 0;
            QOB_Grocery floor = Place(1, 0, 0);
            QOB_Grocery up = Place(2, 4, 6);
            Frames(1);
            Assert.IsFalse(grid.IsUnsupported(floor));
            Assert.AreEqual(0, grid.GetFallDistance(floor));
            Assert.IsEmpty(grid.GetSupportingGroceries(floor));
            Assert.IsTrue(grid.IsUnsupported(up));
            Assert.AreEqual(6, grid.GetFallDistance(up));
            grid.ClaimCellsBelow(up);
            Assert.AreSame(up, grid.claims[4, 5]);
            Assert.IsNull(grid.cells[4, 5], "not in the working grid before the rebuild");
            Frames(1);
            Assert.AreSame(up, grid.cells[4, 5]);
            grid.ReleaseClaims(up);
            Frames(1);
            Assert.IsNull(grid.cells[4, 5]);
        }

        [Test]
        public void TheFillEventIsRaisedOncePerCrossingOfTheThreshold()
        {
            mode.playState = 0;
            using (EventJournal journal = new EventJournal())
            {
                // 38 cells are 39.58 %, 39 cells 40.625 %: a threshold of 40 sits between them.
                List<QOB_Grocery> placed = new List<QOB_Grocery>();
                for (int i = 0; i < 38; ++i)
                    placed.Add(Place(1, i % 8, i / 8));
                Frames(40);
                Assert.IsEmpty(journal.OfKind(9));
                placed.Add(Place(1, 38 % 8, 38 / 8));
                Frames(40);
                Assert.AreEqual(new[] { "9 40.625" }, journal.OfKind(9).ToArray());
                placed.Add(Place(1, 39 % 8, 39 / 8));
                Frames(40);
                Assert.AreEqual(1, journal.OfKind(9).Count, "no second event above the threshold");
                // Down to 39.58 % re-arms; back above raises again.
                bag.RemoveGrocery(placed[39]);
                bag.RemoveGrocery(placed[38]);
                Frames(40);
                Assert.IsFalse(grid.fillEventSent, "re-armed below the threshold");
                Release(placed[38]);
                Frames(40);
                Assert.AreEqual(2, journal.OfKind(9).Count);
            }
        }

        [Test]
        public void AFillOfExactlyTheThresholdOrWhileFinishingRaisesNothing()
        {
            mode.playState = 0;
            bag.info.fillThreshold = 40.625f;
            using (EventJournal journal = new EventJournal())
            {
                for (int i = 0; i < 39; ++i)
                    Place(1, i % 8, i / 8);
                Frames(40);
                Assert.IsEmpty(journal.OfKind(9), "exactly at the threshold");
                mode.playState = 2;
                Place(1, 7, 4);
                Frames(40);
                Assert.IsEmpty(journal.OfKind(9), "while the bag is being finished");
            }
        }
    }
}
