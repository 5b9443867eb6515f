using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    // Which fields survive the record operations the router refreshes its records with.
    [TestFixture]
    public class PointerRecordTests
    {
        static POINTER_INFO Filled(int seed)
        {
            var p = new POINTER_INFO();
            p.source = (int)PointerSource.Mouse;
            p.index = seed;
            p.sequence = seed + 1;
            p.kind = (int)PointerEventKind.Drag;
            RaycastHit hit = new RaycastHit();
            hit.distance = seed + 2;
            p.hit = hit;
            p.down = true;
            p.position = new Vector3(seed, 1, 0);
            p.pressPosition = new Vector3(seed, 2, 0);
            p.moveDelta = new Vector3(seed, 3, 4);
            p.stillTap = false;
            p.ray = new Ray(new Vector3(seed, 0, 0), Vector3.forward);
            p.previousRay = new Ray(new Vector3(seed, 5, 0), Vector3.forward);
            p.rayReach = seed + 6;
            p.layerMask = seed + 7;
            p.viaChild = true;
            p.pressTime = seed + 8;
            return p;
        }

        [Test]
        public void CopyTakesEveryField()
        {
            POINTER_INFO from = Filled(10);
            var to = Filled(1);
            to.Copy(from);
            Assert.AreEqual(from.index, to.index);
            Assert.AreEqual(from.hit.distance, to.hit.distance);
            Assert.AreEqual(from.previousRay.origin, to.previousRay.origin);
            Assert.AreEqual(from.pressTime, to.pressTime);
            Assert.AreEqual((int)from.layerMask, (int)to.layerMask);
        }

        [Test]
        public void ReuseTakesTheMotionAndKeepsTheRowsOwnIdentityAndRays()
        {
            POINTER_INFO from = Filled(10);
            from.kind = (int)PointerEventKind.Press;
            from.down = false;
            from.stillTap = true;
            POINTER_INFO to = Filled(1);
            to.source = (int)PointerSource.Touch;
            to.Reuse(from);
            // Taken from the first row.
            Assert.AreEqual(11, to.sequence);
            Assert.AreEqual((int)PointerEventKind.Press, to.kind);
            Assert.IsFalse(to.down);
            Assert.AreEqual(from.position, to.position);
            Assert.AreEqual(from.pressPosition, to.pressPosition);
            Assert.AreEqual(from.moveDelta, to.moveDelta);
            Assert.IsTrue(to.stillTap);
            Assert.AreEqual(18f, to.pressTime);
            Assert.AreEqual(0f, to.hit.distance, "the hit waits for the row's own cast");
            // Kept.
            Assert.AreEqual((int)PointerSource.Touch, to.source);
            Assert.AreEqual(1, to.index);
            Assert.AreEqual(new Vector3(1, 0, 0), to.ray.origin);
            Assert.AreEqual(new Vector3(1, 5, 0), to.previousRay.origin);
            Assert.AreEqual(7f, to.rayReach);
            Assert.AreEqual(8, (int)to.layerMask);
            Assert.IsTrue(to.viaChild);
        }

        [Test]
        public void ResetPreparesAPressAndKeepsIdentityAndCastSettings()
        {
            POINTER_INFO p = Filled(3);
            p.Reset(42);
            Assert.AreEqual(42, p.sequence);
            Assert.AreEqual((int)PointerEventKind.Unchanged, p.kind);
            Assert.IsFalse(p.down);
            Assert.AreEqual(Vector3.zero, p.position);
            Assert.AreEqual(Vector3.zero, p.pressPosition);
            Assert.AreEqual(Vector3.zero, p.moveDelta);
            Assert.AreEqual(Vector3.zero, p.ray.origin);
            Assert.AreEqual(Vector3.zero, p.previousRay.direction);
            Assert.IsTrue(p.stillTap);
            Assert.AreEqual(0f, p.hit.distance);
            Assert.AreEqual(0f, p.pressTime);
            Assert.AreEqual((int)PointerSource.Mouse, p.source);
            Assert.AreEqual(3, p.index);
            Assert.AreEqual(9f, p.rayReach);
            Assert.AreEqual(10, (int)p.layerMask);
            Assert.IsTrue(p.viaChild);
        }

        [Test]
        public void DragDropParamsCopyThePointerWhole()
        {
            POINTER_INFO p = Filled(5);
            var e = new YqDragDropParams((int)YqDragDropEvent.Dropped, null, p);
            p.index = 99;
            Assert.AreEqual(6, e.kind);
            Assert.AreEqual(5, e.pointer.index);
            Assert.AreEqual(p.pressTime, e.pointer.pressTime);
            var hit = new UIManager.NonUIHitInfo(2, 1);
            Assert.AreEqual(2, hit.pointerIndex);
            Assert.AreEqual(1, hit.cameraIndex);
        }
    }
}
