using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    // A tracker icon that records the state it was switched to.
    public class RecordingStateSprite : StateSprite
    {
        public int lastState = -1;
        public override void SetState(int index) { lastState = index; }
    }

    [TestFixture]
    public class RuleTests : BagWorldFixture
    {
        T Rule<T>() where T : GameRule
        {
            return Keep(new GameObject(typeof(T).Name)).AddComponent<T>();
        }

        static void BagFinishedWith(float fill)
        {
            BagEventInfo info = new BagEventInfo();
            info.finalFill = fill;
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, info));
        }

        void Crush(int type)
        {
            QOB_Grocery g = MakeGrocery(type, 0, 0);
            EventDispatcher.Raise(new GroceryCrushedEvent(g.record));
        }

        [Test]
        public void FillRulesAverageAndCompareTheFinishedBags()
        {
            AverageFillRule average = Rule<AverageFillRule>();
            FullBagRule full = Rule<FullBagRule>();
            Assert.IsFalse(average.IsSatisfied(), "no finished bag averages nothing");
            BagFinishedWith(59.9f);
            BagFinishedWith(60.4f);
            Assert.AreEqual(60, average.GetAverage());
            Assert.IsTrue(average.IsSatisfied());
            Assert.IsTrue(full.IsSatisfied());
            BagFinishedWith(10.0f);
            Assert.IsFalse(average.IsSatisfied());
            average.enabled = false;
            average.enabled = true;
            Assert.AreEqual(0, average.bagsFinished, "subscribing resets the counters");
        }

        [Test]
        public void TheBagLimitFiresOnTheBagPastItWhenPlayIsOver()
        {
            LevelEventRule limit = Rule<LevelEventRule>();
            for (int i = 0; i < 4; ++i)
                BagFinishedWith(50);
            Assert.IsFalse(limit.IsSatisfied());
            Assert.IsFalse(limit.ShouldFire(), "play is not over");
            mode.finished = true;
            Assert.IsTrue(limit.ShouldFire());
        }

        [Test]
        public void QuickCrushesWithinTheWindowSatisfyAndAGapResets()
        {
            QuickCrushRule quick = Rule<QuickCrushRule>();
            Crush(3);
            Frames(90);
            Crush(3);
            Frames(90);
            Crush(3);
            Frames(2);
            Assert.IsTrue(quick.IsSatisfied(), "three 1.5 s apart");

            QuickCrushRule slow = Rule<QuickCrushRule>();
            Crush(3);
            Frames(90);
            Crush(3);
            Frames(150);
            Assert.AreEqual(0, slow.count, "a 2.5 s gap resets the count");
            Crush(3);
            Frames(2);
            Assert.IsFalse(slow.IsSatisfied());
        }

        [Test]
        public void CritterChainsAddUpWithinATenthOfASecond()
        {
            CritterChainRule chain = Rule<CritterChainRule>();
            chain.target = 5;
            chain.OnCritterCrushed(1, 10.0f);
            chain.OnCritterCrushed(2, 10.05f);
            Assert.AreEqual(4.0f, chain.current);
            chain.OnCritterCrushed(1, 10.25f);
            Assert.AreEqual(2.0f, chain.current, "a new chain starts at 1 + n");
            Assert.AreEqual(4.0f, chain.bestChain);
            chain.OnCritterCrushed(3, 10.3f);
            Assert.AreEqual(5.0f, chain.current);
            Assert.IsTrue(chain.IsSatisfied(), "the open chain is closed and counts");
            chain.OnCritterCrushed(1, 10.35f);
            Assert.AreEqual(2.0f, chain.current, "after the check a new chain starts");
        }

        [Test]
        public void CrushCountsAndTheClearBeltFollowTheLevel()
        {
            CrushTypeCountRule crushes = Rule<CrushTypeCountRule>();
            crushes.typeA = GroceryType.Type2;
            crushes.typeB = GroceryType.Type5;
            crushes.target = 2;
            Crush(2);
            Crush(7);
            Assert.IsTrue(crushes.ShouldFire());
            Crush(5);
            Assert.IsTrue(crushes.IsSatisfied());

            ClearBeltRule clear = Rule<ClearBeltRule>();
            mode.eventTriggers = new RandomEventTrigger[0];
            Assert.IsTrue(clear.IsSatisfied(), "no belt counts as empty");
            RandomEventTrigger trigger = Keep(new GameObject("Trigger")).AddComponent<RandomEventTrigger>();
            trigger.items.Add(MakeGrocery(1, 0, 0).gameObject);
            trigger.queue = new List<GameObject>(trigger.items);
            mode.eventTriggers = new[] { trigger };
            Assert.IsFalse(clear.IsSatisfied(), "a pending delivery");
        }

        [Test]
        public void TriggerCountsReadQueuedAndDeliveredGroceries()
        {
            QOB_Grocery template = MakeGrocery(4, 0, 0);
            template.state = 0;
            RandomEventTrigger trigger = Keep(new GameObject("Trigger")).AddComponent<RandomEventTrigger>();
            trigger.items.Add(template.gameObject);
            trigger.items.Add(template.gameObject);
            trigger.queue = new List<GameObject>(trigger.items);
            mode.eventTriggers = new[] { trigger };
            QOB_Grocery onBelt = MakeGrocery(4, 0, 0);
            onBelt.state = QOB_Grocery.StateOnBelt;
            QOB_Grocery dragged = MakeGrocery(4, 0, 0);
            dragged.state = QOB_Grocery.StateDragged;
            QOB_Grocery bagged = MakeGrocery(4, 0, 0);
            bagged.state = QOB_Grocery.StateSentOff;
            QOB_Grocery other = MakeGrocery(6, 0, 0);
            other.state = QOB_Grocery.StateReleased;

            TriggerCountRuleA anyA = Rule<TriggerCountRuleA>();
            TriggerCountRuleA typedA = Rule<TriggerCountRuleA>();
            typedA.groceryType = GroceryType.Type4;
            TriggerCountRuleB typedB = Rule<TriggerCountRuleB>();
            typedB.groceryType = GroceryType.Type4;
            TriggerCountRuleC anyC = Rule<TriggerCountRuleC>();
            Assert.AreEqual(2, anyA.CountEntries(), "any type: queued only");
            Assert.AreEqual(2, typedA.CountEntries(), "a type: on the belt and in a bag");
            Assert.AreEqual(3, typedB.CountEntries(), "queued and dragged");
            Assert.AreEqual(4, anyC.CountEntries(), "everything delivered");
            anyC.maxCount = 4;
            Assert.IsTrue(anyC.IsSatisfied());
            anyC.maxCount = 3;
            Assert.IsFalse(anyC.IsSatisfied());
        }

        [Test]
        public void TheTrackerFiresOnTheGroceryPastItsAllowanceAndGivesOneBack()
        {
            GoalTrackerRule tracker = Rule<GoalTrackerRule>();
            tracker.maxCount = 2;
            tracker.typeA = GroceryType.Type3;
            tracker.typeB = GroceryType.Type8;
            tracker.icons = new StateSprite[3];
            for (int i = 0; i < 3; ++i)
                tracker.icons[i] = Keep(new GameObject("Icon" + i)).AddComponent<RecordingStateSprite>();
            tracker.Reset();
            Assert.AreEqual(0, tracker.count, "nothing to give back");
            Crush(3);
            Crush(1);
            EventDispatcher.Raise(new GroceryLostEvent(MakeGrocery(8, 0, 0).record));
            Assert.AreEqual(2, tracker.count);
            Assert.IsFalse(tracker.ShouldFire());
            Crush(8);
            Assert.AreEqual(3, tracker.count);
            Assert.IsTrue(tracker.ShouldFire());
            Assert.IsFalse(tracker.IsSatisfied());
            Assert.AreEqual(GroceryType.Type8, tracker.lastRecord.groceryType);
            for (int i = 0; i < 3; ++i)
                Assert.AreEqual(1, ((RecordingStateSprite)tracker.icons[i]).lastState, "icon " + i + " is marked");
            tracker.Reset();
            Assert.AreEqual(2, tracker.count);
            Assert.IsTrue(tracker.IsSatisfied());
            Assert.AreEqual(0, ((RecordingStateSprite)tracker.icons[2]).lastState, "the third icon is given back");
            Assert.AreEqual(1, ((RecordingStateSprite)tracker.icons[1]).lastState);
        }
    }
}
