using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    [TestFixture]
    public class SpriteValueTests
    {
        static void Near(Vector3 expected, Vector3 actual, string what)
        {
            Assert.AreEqual(expected.x, actual.x, 1e-4f, what + ".x");
            Assert.AreEqual(expected.y, actual.y, 1e-4f, what + ".y");
            Assert.AreEqual(expected.z, actual.z, 1e-4f, what + ".z");
        }

        [Test]
        public void AFrameAndItsRecordStartCentredOnTheWholeTexture()
        {
            var f = new SPRITE_FRAME(0f);
            Assert.AreEqual(new Rect(0, 0, 1, 1), f.texRect);
            Assert.AreEqual(new Vector2(0.5f, 0.5f), f.extentScale);
            Assert.AreEqual(new Vector2(-1, 1), f.topLeftExtent);
            Assert.AreEqual(new Vector2(1, -1), f.bottomRightExtent);
            var r = new SpriteFrameRecord();
            Assert.AreEqual(f, r.ToStruct());
        }

        [Test]
        public void FramesRoundTripThroughRecords()
        {
            var f = new SPRITE_FRAME(0f);
            f.texRect = new Rect(0.25f, 0.5f, 0.125f, 0.25f);
            f.extentScale = new Vector2(1, 2);
            f.topLeftExtent = new Vector2(0, 1);
            f.bottomRightExtent = new Vector2(1, 0);
            var r = new SpriteFrameRecord(f);
            var copy = new SpriteFrameRecord(r);
            Assert.AreEqual(f, copy.ToStruct());
            r.texRect = new Rect(0, 0, 2, 2);
            Assert.AreEqual(f.texRect, copy.texRect, "a copied record is its own object");
        }

        [Test]
        public void FromRectPlacesTheCornersWithYUpAndMeasuresOnDemand()
        {
            var r = new Rect3D(new Rect(10, 20, 30, 40));
            Near(new Vector3(10, 60, 0), r.topLeft, "topLeft");
            Near(new Vector3(40, 60, 0), r.topRight, "topRight");
            Near(new Vector3(10, 20, 0), r.bottomLeft, "bottomLeft");
            Near(new Vector3(40, 20, 0), r.bottomRight, "bottomRight");
            Assert.AreEqual(30f, r.width, 1e-4f);
            Assert.AreEqual(40f, r.height, 1e-4f);
            Assert.AreEqual(new Rect(10, 20, 30, 40), r.GetRect());
        }

        [Test]
        public void TransformRecomputesTheCachedSize()
        {
            var r = new Rect3D(new Rect(0, 0, 3, 5));
            Assert.AreEqual(3f, r.width, 1e-4f);
            Assert.AreEqual(5f, r.height, 1e-4f);
            r.Transform(Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.identity, new Vector3(2, 2, 2)));
            Assert.AreEqual(6f, r.width, 1e-4f);
            Assert.AreEqual(10f, r.height, 1e-4f);
            Near(new Vector3(1, 12, 3), r.topLeft, "topLeft");
            Near(new Vector3(7, 2, 3), r.bottomRight, "bottomRight");
        }

        [Test]
        public void TransformedBoundsOfAQuarterTurnIsAxisAlignedOverTheTurnedCorners()
        {
            var r = new Rect3D(new Rect(0, 0, 4, 2));
            Matrix4x4 m = Matrix4x4.TRS(new Vector3(0, 0, 5), Quaternion.Euler(0, 0, 90), Vector3.one);
            Rect3D b = Rect3D.TransformedBounds(r, m);
            // (x, y) turns to (-y, x): the 4 × 2 rectangle becomes x in [-2, 0], y in [0, 4].
            Near(new Vector3(-2, 4, 5), b.topLeft, "topLeft");
            Near(new Vector3(0, 4, 5), b.topRight, "topRight");
            Near(new Vector3(-2, 0, 5), b.bottomLeft, "bottomLeft");
            Rect g = b.GetRect();
            Assert.AreEqual(-2f, g.x, 1e-4f);
            Assert.AreEqual(0f, g.y, 1e-4f);
            Assert.AreEqual(2f, g.width, 1e-4f);
            Assert.AreEqual(4f, g.height, 1e-4f);
        }
    }
}
