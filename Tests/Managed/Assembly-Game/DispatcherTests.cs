using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace GameTests
{
    [TestFixture]
    public class DispatcherTests
    {
        const int Kind = 13;
        readonly List<string> calls = new List<string>();
        GameEventHandler a, b, c;

        [SetUp]
        public void Clear()
        {
            calls.Clear();
            Assert.AreEqual(0, EventDispatcher.CountListeners(Kind), "no leftover handlers of the kind");
        }

        [TearDown]
        public void Unsubscribe()
        {
            foreach (GameEventHandler h in new[] { a, b, c })
                if (h != null)
                    for (int i = 0; i < 3; ++i)
                        EventDispatcher.RemoveListener(h, Kind);
            a = b = c = null;
        }

        [Test]
        public void AHandlerRemovingItselfMakesTheNextOneMissThisRaiseOnly()
        {
            a = e => { calls.Add("A"); EventDispatcher.RemoveListener(a, Kind); };
            b = e => calls.Add("B");
            c = e => calls.Add("C");
            EventDispatcher.AddListener(a, Kind);
            EventDispatcher.AddListener(b, Kind);
            EventDispatcher.AddListener(c, Kind);
            EventDispatcher.Raise(new EventBase(Kind));
            Assert.AreEqual(new[] { "A", "C" }, calls.ToArray());
            calls.Clear();
            EventDispatcher.Raise(new EventBase(Kind));
            Assert.AreEqual(new[] { "B", "C" }, calls.ToArray());
        }

        [Test]
        public void AHandlerAddedDuringADispatchRunsInIt()
        {
            c = e => calls.Add("C");
            a = e => { calls.Add("A"); EventDispatcher.AddListener(c, Kind); };
            EventDispatcher.AddListener(a, Kind);
            EventDispatcher.Raise(new EventBase(Kind));
            Assert.AreEqual(new[] { "A", "C" }, calls.ToArray());
        }

        [Test]
        public void TheLastHandlerLeavingEndsTheDispatchAndDropsTheList()
        {
            a = e => { calls.Add("A"); EventDispatcher.RemoveListener(a, Kind); };
            EventDispatcher.AddListener(a, Kind);
            EventDispatcher.Raise(new EventBase(Kind));
            Assert.AreEqual(new[] { "A" }, calls.ToArray());
            Assert.IsNull(EventDispatcher.handlerLists[Kind]);
            // A fresh list works normally.
            b = e => calls.Add("B");
            EventDispatcher.AddListener(b, Kind);
            EventDispatcher.Raise(new EventBase(Kind));
            Assert.AreEqual(new[] { "A", "B" }, calls.ToArray());
        }

        [Test]
        public void AHandlerAddedTwiceRunsTwiceUntilOneRemoval()
        {
            a = e => calls.Add("A");
            EventDispatcher.AddListener(a, Kind);
            EventDispatcher.AddListener(a, Kind);
            EventDispatcher.Raise(new EventBase(Kind));
            Assert.AreEqual(2, calls.Count);
            EventDispatcher.RemoveListener(a, Kind);
            calls.Clear();
            EventDispatcher.Raise(new EventBase(Kind));
            Assert.AreEqual(1, calls.Count);
        }

        [TestCase(-1)]
        [TestCase(23)]
        [TestCase(1000)]
        public void KindsOutsideTheTableChangeNothing(int kind)
        {
            a = e => calls.Add("A");
            Assert.Throws<IndexOutOfRangeException>(() => EventDispatcher.AddListener(a, kind));
            Assert.Throws<IndexOutOfRangeException>(() => EventDispatcher.RemoveListener(a, kind));
            Assert.Throws<IndexOutOfRangeException>(() => EventDispatcher.Raise(new EventBase(kind)));
            Assert.AreEqual(EventDispatcher.KindCount, EventDispatcher.handlerLists.Length);
            Assert.IsEmpty(calls);
        }

        [Test]
        public void RaisingAKindWithoutSubscribersMakesNoList()
        {
            EventDispatcher.Raise(new EventBase(Kind));
            Assert.IsNull(EventDispatcher.handlerLists[Kind]);
        }
    }
}
