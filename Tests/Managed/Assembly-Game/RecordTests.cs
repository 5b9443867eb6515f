using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace GameTests
{
    [TestFixture]
    public class RecordTests : BagWorldFixture
    {
        // The L: cells (0,0), (1,0), (0,1); (1,1) empty. Rows of the turned footprint from y = 0
        // up, columns left to right.
        [TestCase(GroceryOrientation.Upright, "11|10")]
        [TestCase(GroceryOrientation.Clockwise, "10|11")]
        [TestCase(GroceryOrientation.UpsideDown, "01|11")]
        [TestCase(GroceryOrientation.CounterClockwise, "11|01")]
        public void TheLFootprintTurnsWithItsOrientation(GroceryOrientation o, string expected)
        {
            QOB_Grocery l = MakeGrocery(5, 0, 0, 0, 0, 1, 0, 0, 1);
            Keep(l.gameObject);
            GroceryRecord r = l.record;
            Assert.AreEqual(3, r.CountFilledCells());
            Assert.AreEqual(2, r.shapeWidth);
            Assert.AreEqual(2, r.shapeHeight);
            string seen = "";
            for (int y = 0; y < 2; ++y)
            {
                if (y > 0)
                    seen += "|";
                for (int x = 0; x < 2; ++x)
                    seen += r.GetCell(x, y, o);
            }
            Assert.AreEqual(expected, seen);
        }

        [Test]
        public void ReadsBeyondTheFootprintClampToTheEdgeAndAnEmptyFootprintReadsZero()
        {
            QOB_Grocery l = MakeGrocery(5, 0, 0, 0, 0, 1, 0, 0, 1);
            Keep(l.gameObject);
            Assert.AreEqual(l.record.GetCell(1, 1, 0), l.record.GetCell(7, 9, 0), "(7, 9) reads (1, 1)");
            Assert.AreEqual(l.record.GetCell(0, 0, 0), l.record.GetCell(-3, -3, 0));
            Assert.AreEqual(l.record.GetCell(1, 0, 0), l.record.GetCell(5, -1, 0));
            GroceryRecord empty = new GroceryRecord();
            Assert.AreEqual(0, empty.GetCell(0, 0, 0));
            Assert.AreEqual(0, empty.CountFilledCells());
        }

        // The belt lies left of the bag: a grocery made there keeps its footprint.
        [TestCase(-12, 3)]
        [TestCase(-3, -40)]
        public void AGroceryLeftOfOrBelowTheOriginHasItsFootprint(int column, int row)
        {
            using (LogRecorder log = new LogRecorder())
            {
                QOB_Grocery g = MakeGrocery(2, column, row, 0, 0, 1, 0);
                Keep(g.gameObject);
                Assert.IsFalse(log.Contains("footprint refused"));
                Assert.AreEqual(2, g.record.CountFilledCells());
            }
        }

        [Test]
        public void ATwoByOneTurnedClockwiseIsOneWideAndTwoHigh()
        {
            QOB_Grocery g = MakeGrocery(2, 0, 0, 0, 0, 1, 0);
            Keep(g.gameObject);
            g.record.orientation = GroceryOrientation.Clockwise;
            Assert.AreEqual(1, g.record.GetWidth());
            Assert.AreEqual(2, g.record.GetHeight());
            Assert.IsTrue(g.record.IsCellFilled(0, 0) && g.record.IsCellFilled(0, 1));
        }

        [Test]
        public void MaxSpeedFollowsThePhysicsGravity()
        {
            QOB_Grocery g = MakeGrocery(1, 0, 0);
            Keep(g.gameObject);
            Assert.AreEqual(11.564f, g.record.maxSpeed, 1e-3f);
            Assert.AreEqual(g.record.maxSpeed * g.record.maxSpeed, g.record.maxSpeedSquared, 1e-3f);
            g.record.maxDropRows = 2;
            g.record.Init(g);
            Assert.AreEqual(Mathf.Sqrt(2 * 9.81f * 2 + 16), g.record.maxSpeed, 1e-3f);
        }

        // A box centred (1, 0) and sized 2 x 1 on an object turned by the angle. 180 and 270
        // keep the stored content's mapping: (x, -y) and (y, x).
        [TestCase(0, 1, 0, 2, 1)]
        [TestCase(90, 0, 1, 1, 2)]
        [TestCase(180, 1, 0, 2, 1)]
        [TestCase(270, 0, 1, 1, 2)]
        public void BoundsBoxesFollowQuarterTurns(float angle, float cx, float cy, float w, float h)
        {
            GameObject o = Keep(new GameObject("Box"));
            o.transform.position = new Vector3(3, 4, 0);
            o.transform.rotation = Quaternion.Euler(0, 0, angle);
            BoundsGizmo box = o.AddComponent<BoundsGizmo>();
            box.center = new Vector3(1, 0, 0);
            box.size = new Vector3(2, 1, 1);
            Bounds b = box.GetWorldBounds();
            Assert.AreEqual(3 + cx, b.center.x, 1e-4f, "centre x");
            Assert.AreEqual(4 + cy, b.center.y, 1e-4f, "centre y");
            Assert.AreEqual(w, b.size.x, 1e-4f, "width");
            Assert.AreEqual(h, b.size.y, 1e-4f, "height");
        }

        [Test]
        public void HostileRecordValuesAreRefusedWithTheGroceryNamed()
        {
            using (LogRecorder log = new LogRecorder())
            {
                QOB_Grocery g = MakeGrocery(1, 0, 0);
                Keep(g.gameObject);
                g.name = "Hostile";
                g.record.groceryType = (GroceryType)42;
                g.record.maxDropRows = float.NaN;
                g.record.Init(g);
                Assert.AreEqual(GroceryType.Type0, g.record.groceryType);
                Assert.AreEqual(6.0f, g.record.maxDropRows);
                Assert.IsTrue(log.Contains("Grocery Hostile: type 42"), string.Join("\n", log.lines.ToArray()));

                // A box of infinite size, and one far wider than any grid, leave an empty footprint.
                g.boundsBoxes[0].size = new Vector3(float.PositiveInfinity, 1, 1);
                g.RefreshShape();
                Assert.AreEqual(0, g.record.CountFilledCells());
                g.boundsBoxes[0].size = new Vector3(5000, 1, 1);
                g.RefreshShape();
                Assert.AreEqual(0, g.record.shapeWidth);
                Assert.IsTrue(log.Contains("footprint refused"));

                // Released into the bag, a refused record neither throws nor counts.
                g.record.groceryType = (GroceryType)(-5);
                Release(g);
                Frames(2);
                Assert.AreEqual(0f, bag.info.GetFillPercent(8, 12));
            }
        }

        [Test]
        public void AFootprintWiderThanTheBagFitsNowhereAndBreaksNoFrame()
        {
            QOB_Grocery wide = MakeGrocery(3, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0);
            Assert.AreEqual(10, wide.record.GetWidth());
            Vector3 found = new Vector3(-1, -1, -1);
            Assert.IsFalse(grid.FindNearestFreePosition(Vector3.zero, wide, 0, out found));
            Assert.AreEqual(Vector3.zero, found);
            Release(wide);
            Frames(30);
            Assert.AreEqual(0f, RowExact(wide), "it rests on the floor, clipped to the grid");
            Assert.AreSame(wide, grid.cells[7, 0]);
        }

        [TestCase(0, 12, 2)]
        [TestCase(-3, 12, 2)]
        [TestCase(8, 65, 2)]
        [TestCase(8, 12, -1)]
        public void GridSizesOutsideTheLimitsFallBackToTheDefaults(int width, int height, int extraRows)
        {
            using (LogRecorder log = new LogRecorder())
            {
                BagController other = MakeBag(new Vector3(40, 0, 0), width, height, extraRows);
                Keep(other.gameObject);
                Frames(1);
                Assert.AreEqual(8, other.grid.width);
                Assert.AreEqual(12, other.grid.height);
                Assert.AreEqual(2, other.grid.extraRows);
                Assert.AreEqual(8, other.grid.cells.GetLength(0));
                Assert.AreEqual(14, other.grid.cells.GetLength(1));
                Assert.IsTrue(log.Contains("Bag grid Interior: size"));
            }
        }
    }
}
