using System;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Rect offsets own their engine record (freed once, through the main thread) or borrow one.
    [TestFixture]
    public class RectOffsetTests
    {
        static void AreSame(Rect expected, Rect actual)
        {
            Assert.IsTrue(expected.Equals(actual), "expected " + expected + ", got " + actual);
        }

        [Test]
        public void OffsetsGrowAndShrinkRectangles()
        {
            RectOffset offset = new RectOffset(1, 2, 3, 4);
            Assert.AreEqual(3, offset.horizontal);
            Assert.AreEqual(7, offset.vertical);
            AreSame(new Rect(9f, 7f, 103f, 107f), offset.Add(new Rect(10f, 10f, 100f, 100f)));
            AreSame(new Rect(11f, 13f, 97f, 93f), offset.Remove(new Rect(10f, 10f, 100f, 100f)));
            Rect start = new Rect(-5f, 2.5f, 40f, 0f);
            AreSame(start, offset.Remove(offset.Add(start)));
            Assert.AreEqual("RectOffset (l:1 r:2 t:3 b:4)", offset.ToString());
        }

        [Test]
        public void ANewOffsetIsZeroAndKeepsWhatIsSet()
        {
            RectOffset offset = new RectOffset();
            Assert.AreEqual(0, offset.left + offset.right + offset.top + offset.bottom);
            offset.left = -7;
            offset.bottom = int.MaxValue;
            Assert.AreEqual(-7, offset.left);
            Assert.AreEqual(int.MaxValue, offset.bottom);
            Assert.AreEqual(0, offset.top);
        }

        [Test]
        public void AHolderWithoutARecordRaisesTheEmptyNullReference()
        {
            RectOffset empty = new RectOffset(null, IntPtr.Zero);
            NullReferenceException raised = Assert.Throws<NullReferenceException>(() => { int l = empty.left; });
            Assert.AreEqual("", raised.Message);
            Assert.Throws<NullReferenceException>(() => { empty.top = 1; });
            Assert.Throws<NullReferenceException>(() => { int h = empty.horizontal; });
            Assert.Throws<NullReferenceException>(() => empty.Add(new Rect()));
            Assert.Throws<NullReferenceException>(() => empty.Remove(new Rect()));
        }

        [Test]
        public void ABorrowedRecordIsReadAndWrittenInPlaceAndNeverFreed()
        {
            RectOffset owner = new RectOffset(5, 6, 7, 8);
            RectOffset borrowed = new RectOffset(owner, owner.m_Ptr);
            Assert.AreEqual(6, borrowed.right);
            borrowed.top = 70;
            Assert.AreEqual(70, owner.top);
            // Releasing the borrowed view frees nothing: the owner's record stays usable.
            typeof(RectOffset).GetMethod("Cleanup", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)
                .Invoke(borrowed, null);
            Assert.AreEqual(70, owner.top);
            Assert.AreEqual(owner.m_Ptr, borrowed.m_Ptr);
            GC.SuppressFinalize(borrowed);
        }

        [Test]
        public void ASecondCleanupFreesNothingAndTheHolderIsThenEmpty()
        {
            RectOffset offset = new RectOffset(1, 1, 1, 1);
            System.Reflection.MethodInfo cleanup = typeof(RectOffset).GetMethod("Cleanup",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            cleanup.Invoke(offset, null);
            Assert.AreEqual(IntPtr.Zero, offset.m_Ptr, "the record is released once and the field cleared");
            cleanup.Invoke(offset, null);
            Assert.Throws<NullReferenceException>(() => { int l = offset.left; });
            GC.SuppressFinalize(offset);
        }

        [Test]
        public void FinalisedOffsetsAreReleasedWithoutTrouble()
        {
            for (int i = 0; i < 1000; ++i)
                new RectOffset(i, i, i, i);
            GC.Collect();
            GC.WaitForPendingFinalizers();
            RectOffset survivor = new RectOffset(1, 2, 3, 4);
            Assert.AreEqual(10, survivor.horizontal + survivor.vertical);
        }
    }
}
