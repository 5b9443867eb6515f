using System;
using System.Globalization;
using System.Threading;
using NUnit.Framework;
using OrvelEngine;
using static OrvelEngineTests.ValueAsserts;

namespace OrvelEngineTests
{
    // Vector2, Vector3, Vector4, Mathf and the text form of the value types.
    [TestFixture]
    public class VectorTests
    {
        [TestCase(0f, 0f, 0f, 0f, 0f)]
        [TestCase(1e-6f, 0f, 0f, 0f, 0f)]
        [TestCase(1e-5f, 0f, 0f, 0f, 0f)]
        [TestCase(2e-5f, 0f, 0f, 1f, 0f)]
        [TestCase(3f, 4f, 0f, 0.6f, 0.8f)]
        [TestCase(float.NaN, 0f, 0f, 0f, 0f)]
        public void NormalisingGivesZeroAtOrBelowTheEpsilon(float x, float y, float z, float ex, float ey)
        {
            Vector3 v = V(x, y, z);
            Assert.AreEqual(V(ex, ey, 0f), Vector3.Normalize(v), "static");
            Assert.AreEqual(V(ex, ey, 0f), v.normalized, "property");
            Assert.AreEqual(V(x, y, z).x.Equals(v.x), true, "the property leaves the vector as it was");
            v.Normalize();
            Assert.AreEqual(V(ex, ey, 0f), v, "in place");
            Vector2 flat = new Vector2(x, y);
            flat.Normalize();
            Assert.AreEqual(new Vector2(ex, ey), flat, "Vector2");
        }

        [TestCase(1f, 2f, 3f, 1f, 2f, 3.000001f, true)]
        [TestCase(0f, 0f, 0f, 0f, 0f, 5e-6f, true)]
        [TestCase(0f, 0f, 0f, 0f, 0f, 2e-5f, false)]
        [TestCase(0f, 0f, 0f, 0f, 0f, 1e-5f, false)] // the squared distance is the threshold itself
        public void EqualityIsTolerant(float ax, float ay, float az, float bx, float by, float bz, bool equal)
        {
            Vector3 a = V(ax, ay, az), b = V(bx, by, bz);
            Assert.AreEqual(equal, a == b);
            Assert.AreEqual(!equal, a != b);
            Assert.AreEqual(equal, new Vector4(ax, ay, az, 0f) == new Vector4(bx, by, bz, 0f), "Vector4");
            Assert.AreEqual(equal, (Vector2)V(az, 0f, 0f) == (Vector2)V(bz, 0f, 0f), "Vector2");
        }

        [Test]
        public void NaNIsNeitherEqualNorUnequalButEqualsItsBoxedCopy()
        {
            Vector3 v = V(float.NaN, 1f, 2f), copy = v;
            Assert.IsFalse(v == copy);
            Assert.IsFalse(v != copy);
            Assert.IsTrue(v.Equals((object)v));
            Vector4 w = new Vector4(0f, float.NaN, 0f, 0f), wCopy = w;
            Assert.IsFalse(w == wCopy);
            Assert.IsFalse(w != wCopy);
            Assert.IsTrue(w.Equals((object)w));
            Assert.IsTrue(V(0f, 0f, 0f).Equals(V(-0f, 0f, 0f)), "+0 equals -0");
            Assert.IsFalse(V(0f, 0f, 0f).Equals(V(0f, 0f, 1e-6f)), "exact, unlike ==");
            Assert.IsFalse(V(1f, 2f, 3f).Equals(new Vector4(1f, 2f, 3f, 0f)), "another type");
            Assert.IsFalse(V(1f, 2f, 3f).Equals(null));
        }

        [Test]
        public void HashesCombineTheBitPatterns()
        {
            Assert.AreEqual(Bits(1.5f) ^ (Bits(-2f) << 2), new Vector2(1.5f, -2f).GetHashCode());
            Assert.AreEqual(Bits(1.5f) ^ (Bits(-2f) << 2) ^ (Bits(-7f) >> 2), V(1.5f, -2f, -7f).GetHashCode());
            Assert.AreEqual(Bits(1.5f) ^ (Bits(-2f) << 2) ^ (Bits(-7f) >> 2) ^ (Bits(-3f) >> 1),
                new Vector4(1.5f, -2f, -7f, -3f).GetHashCode());
            Assert.AreNotEqual(V(0f, 0f, 0f).GetHashCode(), V(-0f, 0f, 0f).GetHashCode(), "the stored bits, not the value");
        }

        [TestCase(3f, 3f, 0f, 0f)]
        [TestCase(20f, 10f, 0f, 0f)]
        [TestCase(-1f, -1f, 0f, 0f)]
        public void MoveTowardsStopsExactlyAtTheTarget(float step, float ex, float ey, float ez)
        {
            Assert.AreEqual(V(ex, ey, ez), Vector3.MoveTowards(V(0f, 0f, 0f), V(10f, 0f, 0f), step));
        }

        [Test]
        public void MoveTowardsTheSamePointGivesThePoint()
        {
            Vector3 p = V(1f, 2f, 3f);
            Assert.IsTrue(p.Equals(Vector3.MoveTowards(p, p, -1f)));
        }

        [TestCase(1f, 0f, 0f, 0f, 0f, 0f, 90f)]
        [TestCase(1f, 0f, 0f, -1f, 0f, 0f, 180f)]
        [TestCase(1f, 0f, 0f, 1f, 0f, 0f, 0f)]
        [TestCase(1f, 0f, 0f, 0f, 3f, 0f, 90f)]
        public void AngleIsInDegrees(float ax, float ay, float az, float bx, float by, float bz, float expected)
        {
            Assert.AreEqual(expected, Vector3.Angle(V(ax, ay, az), V(bx, by, bz)), 1e-4f);
        }

        [Test]
        public void AngleWithAZeroVectorIsExactlyNinety()
        {
            Assert.AreEqual(90f, Vector3.Angle(V(1f, 0f, 0f), Vector3.zero));
            Assert.AreEqual(180f, Vector3.Angle(V(1f, 0f, 0f), V(-1f, 0f, 0f)));
        }

        [Test]
        public void ArithmeticAndConstants()
        {
            Vector3 a = V(1f, 2f, 3f), b = V(4f, -5f, 6f);
            Assert.AreEqual(V(5f, -3f, 9f), a + b);
            Assert.AreEqual(V(-3f, 7f, -3f), a - b);
            Assert.AreEqual(V(-1f, -2f, -3f), -a);
            Assert.AreEqual(V(2f, 4f, 6f), a * 2f);
            Assert.AreEqual(V(0.5f, 1f, 1.5f), a / 2f);
            Assert.AreEqual(V(4f, -10f, 18f), Vector3.Scale(a, b));
            Assert.AreEqual(12f, Vector3.Dot(a, b));
            Assert.AreEqual(V(27f, 6f, -13f), Vector3.Cross(a, b));
            Assert.AreEqual(V(1f, -5f, 3f), Vector3.Min(a, b));
            Assert.AreEqual(V(4f, 2f, 6f), Vector3.Max(a, b));
            Assert.AreEqual(5f, V(3f, 4f, 0f).magnitude);
            Assert.AreEqual(25f, V(3f, 4f, 0f).sqrMagnitude);
            Assert.AreEqual(5f, Vector3.Magnitude(V(0f, 3f, 4f)));
            Assert.AreEqual(25f, Vector3.SqrMagnitude(V(0f, 3f, 4f)));
            Assert.AreEqual(5f, Vector3.Distance(V(1f, 1f, 1f), V(4f, 5f, 1f)));
            Assert.AreEqual(V(0f, 0f, 1f), Vector3.forward);
            Assert.AreEqual(V(0f, 0f, -1f), Vector3.back);
            Assert.AreEqual(V(0f, 1f, 0f), Vector3.up);
            Assert.AreEqual(V(0f, -1f, 0f), Vector3.down);
            Assert.AreEqual(V(-1f, 0f, 0f), Vector3.left);
            Assert.AreEqual(V(1f, 0f, 0f), Vector3.right);
            Assert.AreEqual(V(1f, 1f, 1f), Vector3.one);
            Assert.AreEqual(new Vector4(1f, 2f, 0f, 0f), new Vector4(1f, 2f));
            Assert.AreEqual(-2f, Vector4.Dot(new Vector4(1f, 2f, 3f, 4f), new Vector4(1f, -1f, 1f, -1f)));
            Assert.AreEqual(30f, Vector4.SqrMagnitude(new Vector4(1f, 2f, 3f, 4f)));
            Assert.AreEqual(V(1f, 2f, 3f), (Vector3)new Vector4(1f, 2f, 3f, 4f));
            Assert.AreEqual(new Vector2(3f, -1f), new Vector2(1f, 1f) + new Vector2(2f, -2f));
            Assert.AreEqual(new Vector2(4f, 2f), new Vector2(2f, 1f) * 2f);
        }

        [TestCase(2f, 10f)]
        [TestCase(-1f, 0f)]
        [TestCase(0.25f, 2.5f)]
        public void LerpClampsItsParameter(float t, float expectedX)
        {
            Assert.AreEqual(V(expectedX, 0f, 0f), Vector3.Lerp(V(0f, 0f, 0f), V(10f, 0f, 0f), t));
            Assert.AreEqual(expectedX, Mathf.Lerp(0f, 10f, t));
        }

        [Test]
        public void ConversionToVector2AndBackDropsZ()
        {
            Vector2 flat = V(1f, 2f, 3f);
            Vector3 back = flat;
            Assert.AreEqual(V(1f, 2f, 0f), back);
        }

        [Test]
        public void RotateTowardsTurnsAndStretchesByTheLimits()
        {
            Vector3 r = Vector3.RotateTowards(V(1f, 0f, 0f), V(0f, 2f, 0f), (float)Math.PI / 4f, 0.5f);
            Assert.AreEqual(1.5f, r.magnitude, 1e-5f);
            Assert.AreEqual(45f, Vector3.Angle(r, V(1f, 0f, 0f)), 1e-3f);
            Assert.AreEqual(45f, Vector3.Angle(r, V(0f, 1f, 0f)), 1e-3f);
            Assert.AreEqual(V(0f, 2f, 0f), Vector3.RotateTowards(Vector3.zero, V(0f, 2f, 0f), 1f, 5f), "a zero vector moves straight");
            AreNear(V(0f, 0.5f, 0f), Vector3.RotateTowards(Vector3.zero, V(0f, 2f, 0f), 1f, 0.5f));
            Vector3 opposite = Vector3.RotateTowards(V(1f, 0f, 0f), V(-1f, 0f, 0f), (float)Math.PI / 2f, 0f);
            Assert.AreEqual(1f, opposite.magnitude, 1e-5f);
            Assert.AreEqual(90f, Vector3.Angle(opposite, V(1f, 0f, 0f)), 1e-3f, "opposite directions turn about a perpendicular axis");
        }

        [Test]
        public void HostileValuesFollowTheFloatRules()
        {
            Vector3 inf = V(float.PositiveInfinity, 0f, 0f);
            Assert.IsTrue(float.IsNaN(inf.normalized.x), "infinity over an infinite length is NaN, not a trap");
            Vector3 nan = Vector3.RotateTowards(V(float.NaN, 0f, 0f), V(1f, 0f, 0f), 1f, 1f);
            Assert.IsTrue(float.IsNaN(nan.x) || nan == V(1f, 0f, 0f), "no trap, no crash");
            Assert.IsTrue(float.IsInfinity((V(1f, 0f, 0f) / 0f).x));
        }

        // ------------------------------------------------------------------------------------
        // Mathf

        [TestCase(5f, 10f, 0f, 10f)]
        [TestCase(-1f, 0f, 1f, 0f)]
        [TestCase(2f, 0f, 1f, 1f)]
        [TestCase(0.5f, 0f, 1f, 0.5f)]
        public void FloatClampPrefersMin(float value, float min, float max, float expected)
        {
            Assert.AreEqual(expected, Mathf.Clamp(value, min, max));
        }

        [TestCase(5, 10, 0, 0)]
        [TestCase(-1, 0, 1, 0)]
        [TestCase(2, 0, 1, 1)]
        public void IntClampPrefersMax(int value, int min, int max, int expected)
        {
            Assert.AreEqual(expected, Mathf.Clamp(value, min, max));
        }

        [Test]
        public void MinAndMaxGiveTheSecondOnNaNOrTies()
        {
            Assert.AreEqual(1f, Mathf.Min(float.NaN, 1f));
            Assert.IsTrue(float.IsNaN(Mathf.Min(1f, float.NaN)));
            Assert.AreEqual(1f, Mathf.Max(float.NaN, 1f));
            Assert.IsTrue(float.IsNaN(Mathf.Max(1f, float.NaN)));
            Assert.AreEqual(3, Mathf.Min(3, 4));
            Assert.AreEqual(4, Mathf.Max(3, 4));
            Assert.AreEqual(-0f, Mathf.Min(0f, -0f));
            Assert.AreEqual(float.NegativeInfinity, 1f / Mathf.Min(0f, -0f), "ties give the second: -0");
        }

        [TestCase(2.5f, 2)]
        [TestCase(-2.5f, -2)]
        [TestCase(3.5f, 4)]
        [TestCase(0.49f, 0)]
        [TestCase(-0.51f, -1)]
        public void RoundingGoesToTheEvenNeighbour(float value, int expected)
        {
            Assert.AreEqual(expected, Mathf.RoundToInt(value));
            Assert.AreEqual((float)expected, Mathf.Round(value));
        }

        [TestCase(1.2f, 2, 1)]
        [TestCase(-1.2f, -1, -2)]
        [TestCase(3f, 3, 3)]
        public void CeilAndFloor(float value, int ceil, int floor)
        {
            Assert.AreEqual(ceil, Mathf.CeilToInt(value));
            Assert.AreEqual(floor, Mathf.FloorToInt(value));
            Assert.AreEqual((float)ceil, Mathf.Ceil(value));
            Assert.AreEqual((float)floor, Mathf.Floor(value));
        }

        [TestCase(1e-38f, 0f, true)]
        [TestCase(1f, 1.0000011f, false)]
        [TestCase(1f, 1.0000009f, true)]
        [TestCase(0f, 9.41e-38f, false)]
        [TestCase(0f, 9.3e-38f, true)]
        [TestCase(1000f, 1000.002f, false)]
        [TestCase(1000f, 1000.0009f, true)]
        [TestCase(float.NaN, float.NaN, false)]
        [TestCase(float.NaN, 0f, false)]
        public void ApproximatelyIsRelativeWithATinyFloor(float a, float b, bool expected)
        {
            Assert.AreEqual(expected, Mathf.Approximately(a, b));
            Assert.AreEqual(expected, Mathf.Approximately(b, a));
        }

        [Test]
        public void IntAbsOfTheSmallestIntRaises()
        {
            Assert.Throws<OverflowException>(() => Mathf.Abs(int.MinValue));
            Assert.AreEqual(int.MaxValue, Mathf.Abs(-int.MaxValue));
            Assert.AreEqual(2.5f, Mathf.Abs(-2.5f));
            Assert.AreEqual(-0f, Mathf.Abs(-0f), "only values below 0 are negated");
        }

        [Test]
        public void TranscendentalsGoThroughDouble()
        {
            Assert.AreEqual((float)Math.Sin(0.5f), Mathf.Sin(0.5f));
            Assert.AreEqual((float)Math.Cos(0.5f), Mathf.Cos(0.5f));
            Assert.AreEqual((float)Math.Asin(0.5f), Mathf.Asin(0.5f));
            Assert.AreEqual((float)Math.Acos(0.5f), Mathf.Acos(0.5f));
            Assert.AreEqual(3f, Mathf.Sqrt(9f));
            Assert.AreEqual(2f, Mathf.Log10(100f));
            Assert.AreEqual(8f, Mathf.Pow(2f, 3f));
            Assert.IsTrue(float.IsNaN(Mathf.Sqrt(-1f)));
            Assert.IsTrue(float.IsNaN(Mathf.Acos(2f)));
        }

        [TestCase(-3f, 0f)]
        [TestCase(0.25f, 0.25f)]
        [TestCase(7f, 1f)]
        public void Clamp01(float value, float expected)
        {
            Assert.AreEqual(expected, Mathf.Clamp01(value));
        }

        // ------------------------------------------------------------------------------------
        // Text

        [Test]
        public void TextFormsUseTheInvariantCultureWhateverTheThreadsCulture()
        {
            CultureInfo before = Thread.CurrentThread.CurrentCulture;
            try
            {
                Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
                Assert.AreEqual("(1.5, 2.0, 0.0)", V(1.5f, 2f, 0f).ToString());
                Assert.AreEqual("(1.5, 2.0)", new Vector2(1.5f, 2f).ToString());
                Assert.AreEqual("(1.5, 2.0, 0.0, -1.0)", new Vector4(1.5f, 2f, 0f, -1f).ToString());
                Assert.AreEqual("2,5 | 2.5", string.Format("{0} | ", 2.5) + TextFormat.Format("{0}", 2.5));
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = before;
            }
        }
    }
}
