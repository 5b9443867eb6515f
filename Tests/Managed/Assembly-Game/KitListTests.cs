using System.Collections.Generic;
using NUnit.Framework;

namespace GameTests
{
    [TestFixture]
    public class KitListTests
    {
        class Item : IYqListNode
        {
            public string name;
            public IYqListNode prev { get; set; }
            public IYqListNode next { get; set; }
            public Item(string n) { name = n; }
        }

        YqLinkedList<Item> list;
        Item a, b, c, d;

        [SetUp]
        public void MakeList()
        {
            list = new YqLinkedList<Item>();
            a = new Item("a"); b = new Item("b"); c = new Item("c"); d = new Item("d");
        }

        void AddAll(params Item[] items)
        {
            foreach (Item i in items)
                list.Add(i);
        }

        string CursorWalk()
        {
            var seen = new List<string>();
            if (list.Rewind())
            {
                do { seen.Add(list.Current.name); } while (list.MoveNext());
            }
            return string.Join(",", seen.ToArray());
        }

        string LinkWalk()
        {
            var seen = new List<string>();
            for (IYqListNode n = list.Head; n != null; n = n.next)
            {
                seen.Add(((Item)n).name);
                if (n.next != null)
                    Assert.AreSame(n, n.next.prev, "back link of " + ((Item)n.next).name);
            }
            return string.Join(",", seen.ToArray());
        }

        [Test]
        public void ItemsAreWalkedNewestFirst()
        {
            AddAll(a, b, c);
            Assert.AreEqual("c,b,a", CursorWalk());
            Assert.AreEqual(3, list.Count);
            Assert.IsFalse(list.Empty);
        }

        [Test]
        public void RemovingHeadMiddleAndTailKeepsBothLinkDirections()
        {
            AddAll(a, b, c, d);   // d c b a
            list.Remove(c);
            Assert.AreEqual("d,b,a", LinkWalk());
            list.Remove(a);
            Assert.AreEqual("d,b", LinkWalk());
            list.Remove(d);
            Assert.AreEqual("b", LinkWalk());
            Assert.AreEqual(1, list.Count);
            Assert.IsNull(c.next); Assert.IsNull(c.prev);
            Assert.IsNull(d.next); Assert.IsNull(d.prev);
        }

        [Test]
        public void RemovingAnItemOfNoListStillCountsDownAndClearsItsLinks()
        {
            AddAll(a, b);
            c.next = a; c.prev = b;
            list.Remove(c);
            Assert.AreEqual(1, list.Count);
            Assert.IsNull(c.next); Assert.IsNull(c.prev);
        }

        [Test]
        public void ClearLeavesNoLinksAndNoItems()
        {
            AddAll(a, b, c);
            list.Clear();
            Assert.AreEqual(0, list.Count);
            Assert.IsTrue(list.Empty);
            Assert.IsFalse(list.Rewind());
            foreach (Item i in new[] { a, b, c })
            {
                Assert.IsNull(i.next, i.name);
                Assert.IsNull(i.prev, i.name);
            }
        }

        [Test]
        public void TheCursorWalkSurvivesRemovingTheCurrentItem()
        {
            AddAll(a, b, c);
            var seen = new List<string>();
            if (list.Rewind())
            {
                do
                {
                    seen.Add(list.Current.name);
                    if (list.Current == b)
                        list.Remove(b);
                } while (list.MoveNext());
            }
            Assert.AreEqual("c,b,a", string.Join(",", seen.ToArray()));
            Assert.AreEqual("c,a", LinkWalk());
        }

        [Test]
        public void TheCursorStillVisitsARemovedNextItemThenEnds()
        {
            AddAll(a, b, c);   // c b a
            var seen = new List<string>();
            if (list.Rewind())
            {
                do
                {
                    seen.Add(list.Current.name);
                    if (list.Current == c)
                        list.Remove(b);
                } while (list.MoveNext());
            }
            // b was read as the next item before it left; its cleared links end the walk.
            Assert.AreEqual("c,b", string.Join(",", seen.ToArray()));
        }

        // Which item to remove while the iterator stands on a given one, and the walk that results.
        [TestCase("c", "c", "c,b,a", TestName = "RemovingTheHeadUnderTheIteratorVisitsTheNewHeadNext")]
        [TestCase("b", "b", "c,b,a", TestName = "RemovingAMiddleItemUnderTheIteratorLandsOnTheOneAfter")]
        [TestCase("c", "b", "c,a", TestName = "RemovingAnItemAheadOfTheIteratorSkipsIt")]
        [TestCase("a", "a", "c,b,a", TestName = "RemovingTheTailUnderTheIteratorEndsTheWalk")]
        public void IteratorRepair(string standingOn, string removed, string expected)
        {
            AddAll(a, b, c);
            var byName = new Dictionary<string, Item> { { "a", a }, { "b", b }, { "c", c } };
            var seen = new List<string>();
            YqListIterator<Item> it = list.GetIterator();
            Assert.IsFalse(it.Done);
            do
            {
                seen.Add(it.Current.name);
                if (it.Current.name == standingOn)
                    list.Remove(byName[removed]);
            } while (it.Next());
            Assert.AreEqual(expected, string.Join(",", seen.ToArray()));
            Assert.IsTrue(it.Done);
        }

        [Test]
        public void AWalkThatRemovesEveryItemItVisitsVisitsEachOnce()
        {
            AddAll(a, b, c, d);
            var seen = new List<string>();
            YqListIterator<Item> it = list.GetIterator();
            do
            {
                seen.Add(it.Current.name);
                list.Remove(it.Current);
            } while (it.Next());
            Assert.AreEqual("d,c,b,a", string.Join(",", seen.ToArray()));
            Assert.AreEqual(0, list.Count);
            Assert.IsTrue(list.Empty);
        }

        [Test]
        public void IteratorsArePooledOnceReleased()
        {
            AddAll(a);
            YqListIterator<Item> first = list.GetIterator();
            while (first.Next()) { }
            YqListIterator<Item> second = list.GetIterator();
            Assert.AreSame(first, second, "an iterator that ran off the end is reused");
            YqListIterator<Item> third = list.GetIterator();
            Assert.AreNotSame(second, third, "an iterator still in use is not handed out again");
            third.End();
            second.End();
            Assert.AreSame(second, list.GetIterator());
        }

        [Test]
        public void AnIteratorOverAnEmptyListIsDoneAtOnce()
        {
            YqListIterator<Item> it = list.GetIterator();
            Assert.IsTrue(it.Done);
            Assert.IsFalse(it.Next());
        }
    }
}
