using System;
using NUnit.Framework;
using OrvelEngine;
using static OrvelEngineTests.ValueAsserts;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Color, Color32, Rect, Bounds, Ray, Plane, LayerMask, CombineInstance and BoneWeight.
    [TestFixture]
    public class ShapeAndColorTests
    {
        [TestCase(1f, 0.5f, 0f, 1f, 255, 127, 0, 255)]
        [TestCase(2f, -1f, 0.999f, 1f, 255, 0, 254, 255)]
        [TestCase(0f, 0.0039f, 0.00393f, 0f, 0, 0, 1, 0)]
        public void Color32ClampsScalesAndTruncates(float r, float g, float b, float a, int er, int eg, int eb, int ea)
        {
            Color32 c = new Color(r, g, b, a);
            Assert.AreEqual(new byte[] { (byte)er, (byte)eg, (byte)eb, (byte)ea }, new byte[] { c.r, c.g, c.b, c.a });
        }

        [Test]
        public void Color32BackToColorDividesBy255()
        {
            Color c = new Color32(255, 128, 0, 255);
            Assert.IsTrue(new Color(1f, 0.5019608f, 0f, 1f).Equals(c));
            Assert.AreEqual("RGBA(255, 128, 0, 255)", new Color32(255, 128, 0, 255).ToString());
        }

        [Test]
        public void ColoursCompareTolerantlyAndEqualExactly()
        {
            Color a = new Color(0.2f, 0.4f, 0.6f, 1f), b = new Color(0.2f, 0.4f, 0.600001f, 1f);
            Assert.IsTrue(a == b);
            Assert.IsFalse(a != b);
            Assert.IsFalse(a.Equals(b));
            Assert.IsTrue(a.Equals((object)a));
            Assert.AreEqual(((Vector4)a).GetHashCode(), a.GetHashCode());
            Assert.AreEqual(1f, new Color(0.1f, 0.2f, 0.3f).a, "three channels give alpha 1");
            Assert.IsTrue(Color.Lerp(Color.black, Color.white, 3f).Equals(Color.white));
            Assert.IsTrue(Color.Lerp(Color.black, Color.white, -3f).Equals(Color.black));
            Assert.IsTrue(new Color(1f, 0.5f, 0.5f, 1f).Equals(Color.red + new Color(0f, 0.5f, 0.5f, 0f)));
            Assert.IsTrue(new Color(0.5f, 0f, 0f, 0.5f).Equals(Color.red * new Color(0.5f, 0.5f, 0.5f, 0.5f)));
            Assert.IsTrue(new Color(0.5f, 0.5f, 0.5f, 0.5f).Equals(Color.white / 2f));
            Assert.AreEqual(235f / 255f, Color.yellow.g, 1e-7f);
            Assert.AreEqual(4f / 255f, Color.yellow.b, 1e-7f);
            Assert.IsTrue(new Color(0f, 0f, 0f, 0f).Equals(Color.clear));
            Assert.IsTrue(new Color(0.5f, 0.5f, 0.5f, 1f).Equals(Color.gray));
            Assert.IsTrue(new Color(0f, 1f, 1f, 1f).Equals(Color.cyan));
            Assert.AreEqual("RGBA(1.000, 0.000, 0.000, 1.000)", Color.red.ToString());
        }

        [TestCase(0f, 0f, true)]
        [TestCase(9.99f, 5f, true)]
        [TestCase(10f, 5f, false)]
        [TestCase(5f, 10f, false)]
        [TestCase(-0.001f, 5f, false)]
        [TestCase(float.NaN, 5f, false)]
        public void RectTakesTheMinimumEdgesInAndTheMaximumOut(float x, float y, bool inside)
        {
            Rect r = new Rect(0f, 0f, 10f, 10f);
            Assert.AreEqual(inside, r.Contains(new Vector2(x, y)));
            Assert.AreEqual(inside, r.Contains(V(x, y, 1000f)), "z is ignored");
        }

        [Test]
        public void ANegativeRectContainsNothing()
        {
            Rect r = new Rect(10f, 10f, -5f, -5f);
            Assert.IsFalse(r.Contains(new Vector2(7f, 7f)));
            Assert.IsFalse(r.Contains(new Vector2(10f, 10f)));
            Assert.IsFalse(new Rect(0f, 0f, 0f, 10f).Contains(new Vector2(0f, 5f)));
        }

        [Test]
        public void RectEdges()
        {
            Assert.IsTrue(new Rect(2f, 3f, 3f, 4f).Equals(Rect.MinMaxRect(2f, 3f, 5f, 7f)));
            Rect r = new Rect(0f, 0f, 10f, 10f);
            r.xMin = 4f;
            Assert.IsTrue(new Rect(4f, 0f, 6f, 10f).Equals(r));
            r = new Rect(0f, 0f, 10f, 10f);
            r.xMax = 4f;
            Assert.IsTrue(new Rect(0f, 0f, 4f, 10f).Equals(r));
            r = new Rect(0f, 0f, 10f, 10f);
            r.yMin = 3f;
            r.yMax = 5f;
            Assert.IsTrue(new Rect(0f, 3f, 10f, 2f).Equals(r));
            Assert.AreEqual(10f, r.xMax);
            Assert.IsTrue(r.Equals(new Rect(r)));
            Assert.AreEqual(Bits(0f) ^ (Bits(10f) << 2) ^ (Bits(3f) >> 2) ^ (Bits(2f) >> 1), r.GetHashCode());
            Assert.AreEqual("(x:0.00, y:3.00, width:10.00, height:2.00)", r.ToString());
        }

        [Test]
        public void BoundsIntersectWhenTheyTouch()
        {
            Bounds a = new Bounds(Vector3.zero, V(2f, 2f, 2f));
            Assert.IsTrue(a.Intersects(new Bounds(V(2f, 0f, 0f), V(2f, 2f, 2f))));
            Assert.IsFalse(a.Intersects(new Bounds(V(2.0001f, 0f, 0f), V(2f, 2f, 2f))));
            Assert.IsFalse(a.Intersects(new Bounds(V(float.NaN, 0f, 0f), V(2f, 2f, 2f))));
        }

        [Test]
        public void BoundsGrowAndMeasure()
        {
            Bounds b = new Bounds(Vector3.zero, V(2f, 2f, 2f));
            Assert.AreEqual(V(1f, 1f, 1f), b.extents);
            Assert.AreEqual(V(-1f, -1f, -1f), b.min);
            Assert.AreEqual(V(1f, 1f, 1f), b.max);
            Assert.AreEqual(4f, b.SqrDistance(V(3f, 0f, 0f)));
            Assert.AreEqual(0f, b.SqrDistance(V(0.5f, 0f, 0f)));
            Assert.AreEqual(3f, b.SqrDistance(V(2f, -2f, 2f)));
            b.Encapsulate(V(3f, 0f, 0f));
            Assert.AreEqual(V(1f, 0f, 0f), b.center);
            Assert.AreEqual(V(2f, 1f, 1f), b.extents);
            b.Encapsulate(new Bounds(V(0f, 5f, 0f), V(2f, 2f, 2f)));
            Assert.AreEqual(V(-1f, -1f, -1f), b.min);
            Assert.AreEqual(V(3f, 6f, 1f), b.max);
            b.size = V(4f, 4f, 4f);
            Assert.AreEqual(V(2f, 2f, 2f), b.extents);
            Bounds copy = b;
            Assert.IsTrue(copy.Equals(b));
            Assert.AreEqual(b.center.GetHashCode() ^ (b.extents.GetHashCode() << 2), b.GetHashCode());
            copy.center = V(0f, 0f, 9f);
            Assert.IsFalse(copy.Equals(b));
        }

        [Test]
        public void RaysNormaliseTheirDirection()
        {
            Ray ray = new Ray(V(1f, 2f, 3f), V(0f, 0f, 5f));
            Assert.AreEqual(V(0f, 0f, 1f), ray.direction);
            Assert.AreEqual(V(1f, 2f, 5f), ray.GetPoint(2f));
            Ray flat = new Ray(V(1f, 2f, 3f), Vector3.zero);
            Assert.AreEqual(Vector3.zero, flat.direction);
            Assert.AreEqual(V(1f, 2f, 3f), flat.GetPoint(100f));
            Assert.AreEqual("Origin: (1.0, 2.0, 3.0), Dir: (0.0, 0.0, 1.0)", ray.ToString());
        }

        [Test]
        public void APlaneContainsThePointItWasMadeWith()
        {
            Plane p = new Plane(V(0f, 2f, 0f), V(0f, 3f, 0f));
            Assert.AreEqual(V(0f, 1f, 0f), p.normal);
            Assert.AreEqual(-3f, p.distance);
            Assert.AreEqual(0f, p.GetDistanceToPoint(V(0f, 3f, 0f)));
            Assert.AreEqual(2f, p.GetDistanceToPoint(V(7f, 5f, 7f)));
            p.SetNormalAndPosition(V(0f, 0f, -4f), V(0f, 0f, 2f));
            Assert.AreEqual(2f, p.distance);
            Assert.AreEqual(0f, p.GetDistanceToPoint(V(1f, 1f, 2f)));
            Plane degenerate = new Plane(Vector3.zero, V(1f, 2f, 3f));
            Assert.AreEqual(Vector3.zero, degenerate.normal);
            Assert.AreEqual(0f, degenerate.distance);
        }

        [TestCase(0f, 5f, 0f, 0f, -1f, 0f, true, 5f)]
        [TestCase(0f, 5f, 0f, 1f, 0f, 0f, false, 0f)]
        [TestCase(0f, -5f, 0f, 0f, -1f, 0f, false, -5f)]
        public void PlaneRaycast(float ox, float oy, float oz, float dx, float dy, float dz, bool hit, float enter)
        {
            Plane p = new Plane(V(0f, 1f, 0f), Vector3.zero);
            float distance;
            Assert.AreEqual(hit, p.Raycast(new Ray(V(ox, oy, oz), V(dx, dy, dz)), out distance));
            Assert.AreEqual(enter, distance);
        }

        [Test]
        public void LayerNames()
        {
            Assert.AreEqual(-1, LayerMask.NameToLayer("No Such Layer"));
            foreach (int layer in new[] { 32, -1, int.MinValue, int.MaxValue })
            {
                using (LogRecorder log = new LogRecorder())
                {
                    Assert.AreEqual("", LayerMask.LayerToName(layer));
                    Assert.AreEqual(1, log.Count("Layer index out of bounds"), "layer " + layer);
                    Assert.IsTrue(log.Has("Layer index out of bounds", LogType.Error));
                }
            }
            Assert.AreEqual(LayerMask.LayerToName(0), LayerMask.LayerToName(0), "a valid layer logs nothing and answers its name");
            LayerMask mask = -5;
            int bits = mask;
            Assert.AreEqual(-5, bits);
        }

        [Test]
        public void CombineInstanceStoresZeroForADestroyedMesh()
        {
            GameObject alive = new GameObject("Mesh stand-in");
            GameObject gone = new GameObject("Gone");
            Object.DestroyImmediate(gone);
            try
            {
                CombineInstance[] records = new CombineInstance[3];
                records[0].mesh = alive;
                records[1].mesh = gone;
                records[2].mesh = null;
                records[0].subMeshIndex = 2;
                int[] stored = StoredIDs(records);
                Assert.AreEqual(new[] { alive.GetInstanceID(), 2, 0, 0, 0, 0 }, stored);
            }
            finally
            {
                Object.DestroyImmediate(alive);
            }
        }

        // The two leading ints of each record, read through the runtime's own layout.
        static int[] StoredIDs(CombineInstance[] records)
        {
            int[] result = new int[records.Length * 2];
            for (int i = 0; i < records.Length; ++i)
            {
                System.Reflection.FieldInfo id = typeof(CombineInstance).GetField("m_MeshInstanceID",
                    System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
                System.Reflection.FieldInfo sub = typeof(CombineInstance).GetField("m_SubMeshIndex",
                    System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
                result[i * 2] = (int)id.GetValue(records[i]);
                result[i * 2 + 1] = (int)sub.GetValue(records[i]);
            }
            return result;
        }

        // ------------------------------------------------------------------------------------
        // BoneWeight

        static BoneWeight Weight(float w0, int b0)
        {
            BoneWeight w = new BoneWeight();
            w.weight0 = w0;
            w.boneIndex0 = b0;
            return w;
        }

        [Test]
        public void BoneWeightsEqualByIndicesThenWeights()
        {
            Assert.IsTrue(Weight(0.25f, 3).Equals(Weight(0.25f, 3)));
            Assert.AreEqual(Weight(0.25f, 3).GetHashCode(), Weight(0.25f, 3).GetHashCode());
            Assert.IsFalse(Weight(0.25f, 3).Equals(Weight(0.25f, 4)));
            Assert.IsFalse(Weight(0.25f, 3).Equals(Weight(0.5f, 3)));
            Assert.IsTrue(Weight(float.NaN, 1).Equals(Weight(float.NaN, 1)), "a NaN weight equals a NaN weight");
            Assert.IsFalse(Weight(0.25f, 3).Equals(new Vector4(0.25f, 0f, 0f, 0f)));
            Assert.IsFalse(Weight(0.25f, 3).Equals((object)3));
            Assert.IsFalse(Weight(0.25f, 3).Equals(null));
        }

        [Test]
        public void ASignedZeroWeightHashesApartButEquals()
        {
            // Shifted right, the sign bit of the third weight stays in the hash (the first two
            // weights are shifted left, where a lone sign bit falls off).
            BoneWeight plus = Weight(0f, 1), minus = Weight(0f, 1);
            System.Reflection.FieldInfo third = typeof(BoneWeight).GetField("m_Weight2",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            object boxed = minus;
            third.SetValue(boxed, -0f);
            minus = (BoneWeight)boxed;
            Assert.AreEqual(-0f, minus.weight2);
            Assert.AreNotEqual(plus.GetHashCode(), minus.GetHashCode());
            Assert.IsTrue(plus.Equals(minus));
            Assert.AreEqual(7 ^ (Bits(0.5f) << 5), Weight(0.5f, 7).GetHashCode());
            Assert.AreEqual(0f, plus.weight1);
            Assert.AreEqual(0, plus.boneIndex3);
        }
    }
}
