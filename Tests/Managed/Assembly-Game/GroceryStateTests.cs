using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace GameTests
{
    [TestFixture]
    public class GroceryStateTests : BagWorldFixture
    {
        [Test]
        public void StatesSetLayersAndBreakabilityOnlyWhenTheyChange()
        {
            QOB_Grocery g = MakeGrocery(1, 20, 0);
            Keep(g.gameObject);
            g.SetState(QOB_Grocery.StateOnBelt);
            Assert.AreEqual(LayerMask.NameToLayer(GameNames.BeltLayer), g.gameObject.layer);
            Assert.AreEqual(LayerMask.NameToLayer(GameNames.BeltLayer), g.transform.GetChild(0).gameObject.layer, "children too");
            Assert.IsFalse(g.fragility.canBreak);
            // The same state again changes nothing.
            g.gameObject.layer = 0;
            g.SetState(QOB_Grocery.StateOnBelt);
            Assert.AreEqual(0, g.gameObject.layer);
            g.SetState(QOB_Grocery.StateReleased);
            Assert.AreEqual(LayerMask.NameToLayer(GameNames.PlayLayer), g.gameObject.layer);
            Assert.IsTrue(g.fragility.canBreak);
            g.record.crushed = true;
            g.SetState(QOB_Grocery.StateDragged);
            Assert.IsFalse(g.fragility.canBreak, "a crushed record never breaks again");
        }

        [Test]
        public void CrushingFollowsTheStateAndBreakability()
        {
            QOB_Grocery onBelt = MakeGrocery(1, 20, 0);
            onBelt.SetState(QOB_Grocery.StateOnBelt);
            Assert.IsFalse(onBelt.fragility.canBreak);
            Assert.IsTrue(onBelt.Crush(), "on the belt a grocery crushes even when it cannot break");
            Assert.IsFalse(onBelt.Crush(), "a second crush changes nothing");

            QOB_Grocery released = Place(2, 3, 0);
            released.fragility.canBreak = false;
            Assert.IsFalse(released.Crush());
            Assert.IsFalse(released.record.crushed);
            Assert.IsTrue(bag.info.records.Contains(released.record));
        }

        [Test]
        public void FourQuarterTurnsComeBackWithTheBoundsCentreInPlace()
        {
            QOB_Grocery l = MakeGrocery(5, 3, 3, 0, 0, 1, 0, 0, 1);
            Keep(l.gameObject);
            Vector3 centre = l.GetBounds().center;
            int[] seen = new int[4];
            for (int i = 0; i < 4; ++i)
            {
                l.RotateClockwise();
                seen[i] = (int)l.record.orientation;
                Assert.AreEqual(centre.x, l.GetBounds().center.x, 1e-4f);
                Assert.AreEqual(centre.y, l.GetBounds().center.y, 1e-4f);
            }
            Assert.AreEqual(new[] { 1, 2, 3, 0 }, seen);
            l.RotateCounterclockwise();
            Assert.AreEqual(GroceryOrientation.CounterClockwise, l.record.orientation);
            l.SetOrientation(1);
            Assert.AreEqual(270, Mathf.RoundToInt(l.transform.rotation.eulerAngles.z));
            l.ReadOrientation();
            Assert.AreEqual(GroceryOrientation.Clockwise, l.record.orientation);
        }

        [Test]
        public void TheReleaseCountsTypesForTheEveryTypeAchievement()
        {
            mode.playState = 0;
            for (int type = 1; type <= 9; ++type)
                Place(type, type - 1, 0);
            Place(0, 0, 1);
            QOB_Grocery crushedTen = MakeGrocery(10, 1, 1);
            crushedTen.record.crushed = true;
            Release(crushedTen);
            Assert.AreEqual(0, achievements.everyType.progress, "type 0 and a crushed record do not count");
            Place(10, 2, 1);
            Assert.AreEqual(1, achievements.everyType.progress, "the tenth distinct type");
        }
    }
}
