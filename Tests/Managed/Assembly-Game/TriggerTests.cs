using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    [TestFixture]
    public class TriggerTests : BagWorldFixture
    {
        GameObject[] m_Items;

        RandomEventTrigger MakeTrigger(int count, bool loop, bool random, bool withoutReplacement)
        {
            m_Items = new GameObject[count];
            for (int i = 0; i < count; ++i)
                m_Items[i] = Keep(new GameObject("Item" + i));
            GameObject holder = Keep(new GameObject("Trigger"));
            holder.SetActive(false);
            RandomEventTrigger t = holder.AddComponent<RandomEventTrigger>();
            t.items.AddRange(m_Items);
            t.loop = loop;
            t.randomOrder = random;
            t.drawWithoutReplacement = withoutReplacement;
            holder.SetActive(true);
            return t;
        }

        List<int> Draw(RandomEventTrigger t, int n)
        {
            List<int> drawn = new List<int>();
            for (int i = 0; i < n && t.HasPending(); ++i)
                drawn.Add(System.Array.IndexOf(m_Items, t.Next()));
            return drawn;
        }

        static List<int> Sorted(List<int> values, int from, int count)
        {
            List<int> part = values.GetRange(from, count);
            part.Sort();
            return part;
        }

        [Test]
        public void InOrderOnceThenNothingPending()
        {
            RandomEventTrigger t = MakeTrigger(3, false, false, false);
            Assert.AreEqual(new[] { 0, 1, 2 }, Draw(t, 10).ToArray());
            Assert.IsFalse(t.HasPending());
        }

        [Test]
        public void InOrderLoopingCyclesForEver()
        {
            RandomEventTrigger t = MakeTrigger(3, true, false, false);
            Assert.AreEqual(new[] { 0, 1, 2, 0, 1, 2, 0 }, Draw(t, 7).ToArray());
            Assert.IsTrue(t.HasPending());
        }

        [Test]
        public void RandomLoopingWithReplacementNeverShrinks()
        {
            OrvelEngine.Random.seed = 5;
            RandomEventTrigger t = MakeTrigger(4, true, true, false);
            List<int> drawn = Draw(t, 200);
            Assert.AreEqual(200, drawn.Count);
            Assert.AreEqual(4, t.queue.Count, "the queue never shrinks");
            for (int item = 0; item < 4; ++item)
            {
                int seen = drawn.FindAll(d => d == item).Count;
                Assert.That(seen, Is.InRange(25, 75), "item " + item + " is drawn about a quarter of the time");
            }
        }

        [Test]
        public void RandomRoundsWithoutReplacementDrawEachOncePerRound()
        {
            OrvelEngine.Random.seed = 6;
            RandomEventTrigger t = MakeTrigger(4, true, true, true);
            List<int> drawn = Draw(t, 12);
            for (int round = 0; round < 3; ++round)
                Assert.AreEqual(new[] { 0, 1, 2, 3 }, Sorted(drawn, round * 4, 4).ToArray(), "round " + round);
            Assert.AreNotEqual(new[] { 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3 }, drawn.ToArray(), "the order is random");
        }

        [Test]
        public void RandomOnceDrawsEveryItemOnce()
        {
            OrvelEngine.Random.seed = 7;
            RandomEventTrigger t = MakeTrigger(5, false, true, false);
            List<int> drawn = Draw(t, 20);
            Assert.AreEqual(new[] { 0, 1, 2, 3, 4 }, Sorted(drawn, 0, 5).ToArray());
            Assert.IsFalse(t.HasPending());
        }

        [Test]
        public void TheSameSeedGivesTheSameDraws()
        {
            OrvelEngine.Random.seed = 9;
            List<int> first = Draw(MakeTrigger(5, true, true, false), 20);
            OrvelEngine.Random.seed = 9;
            List<int> second = Draw(MakeTrigger(5, true, true, false), 20);
            Assert.AreEqual(first.ToArray(), second.ToArray());
        }

        [TestCase(true)]
        [TestCase(false)]
        public void ATriggerWithoutItemsHasNothingPendingAndNextLogs(bool loop)
        {
            RandomEventTrigger t = MakeTrigger(0, loop, false, false);
            Assert.IsFalse(t.HasPending());
            using (LogRecorder log = new LogRecorder())
            {
                Assert.IsNull(t.Next());
                Assert.IsTrue(log.Contains("nothing left to send"));
            }
        }

        [Test]
        public void OnlyBagsFinishedWhileActiveAreCollected()
        {
            RandomEventTrigger t = MakeTrigger(1, false, false, false);
            t.enabled = false;
            BagEventInfo before = new BagEventInfo(), during = new BagEventInfo(), after = new BagEventInfo();
            using (EventJournal journal = new EventJournal())
            {
                EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, before));
                t.Activate();
                EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, during));
                t.Complete();
                EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, after));
                Assert.AreEqual(1, journal.OfKind(13).Count);
                Assert.AreEqual(1, journal.OfKind(14).Count);
                EventBase completed = journal.events.Find(e => e.kind == 14);
                Assert.AreSame(t.ruleEvent, completed.payload);
            }
            Assert.AreEqual(1, t.ruleEvent.bagEvents.Count);
            Assert.AreSame(during, t.ruleEvent.bagEvents[0]);
        }
    }
}
