using System;
using NUnit.Framework;
using OrvelEngine;
using static OrvelEngineTests.ValueAsserts;

namespace OrvelEngineTests
{
    // Quaternion and Matrix4x4: managed products and the engine's conversions behind the calls.
    [TestFixture]
    public class RotationTests
    {
        [TestCase(90f, 0f, 0f, 0f, 0f, 1f, 0f, -1f, 0f)]
        [TestCase(0f, 90f, 0f, 0f, 0f, 1f, 1f, 0f, 0f)]
        [TestCase(0f, 0f, 90f, 1f, 0f, 0f, 0f, 1f, 0f)]
        [TestCase(0f, 0f, 0f, 1f, 2f, 3f, 1f, 2f, 3f)]
        public void EulerRotatesAboutTheFixedAxes(float ex, float ey, float ez, float px, float py, float pz, float rx, float ry, float rz)
        {
            AreNear(V(rx, ry, rz), Quaternion.Euler(ex, ey, ez) * V(px, py, pz));
            AreNear(V(rx, ry, rz), Quaternion.Euler(V(ex, ey, ez)) * V(px, py, pz));
        }

        [Test]
        public void EulerAppliesZThenXThenY()
        {
            Quaternion composed = Quaternion.Euler(0f, 30f, 0f) * Quaternion.Euler(40f, 0f, 0f) * Quaternion.Euler(0f, 0f, 50f);
            AreNear(composed, Quaternion.Euler(40f, 30f, 50f));
        }

        [TestCase(30f, 60f, 90f, 30f, 60f, 90f)]
        [TestCase(-30f, 0f, 0f, 330f, 0f, 0f)]
        [TestCase(90f, 0f, 0f, 90f, 0f, 0f)]
        [TestCase(-90f, 0f, 0f, 270f, 0f, 0f)]
        [TestCase(0f, 360f, 0f, 0f, 0f, 0f)]
        public void EulerAnglesComeBackInTheWrappedRange(float ex, float ey, float ez, float rx, float ry, float rz)
        {
            AreNear(V(rx, ry, rz), Quaternion.Euler(ex, ey, ez).eulerAngles, 1e-3f);
        }

        [Test]
        public void ATinyNegativeAngleIsNotWrapped()
        {
            Assert.AreEqual(-0.003f, Quaternion.Euler(-0.003f, 0f, 0f).eulerAngles.x, 1e-4f);
            Assert.AreEqual(V(0f, 0f, 0f), new Quaternion(0f, 0f, 0f, 0f).eulerAngles, "a zero quaternion reads as the identity");
            AreNear(V(90f, 0f, 0f), new Quaternion(0.7071068f * 3f, 0f, 0f, 0.7071068f * 3f).eulerAngles, 1e-3f);
        }

        [Test]
        public void AngleAxisNormalisesAndRefusesAZeroAxis()
        {
            Assert.IsTrue(Quaternion.identity.Equals(Quaternion.AngleAxis(90f, V(0f, 0f, 0f))));
            Assert.IsTrue(Quaternion.identity.Equals(Quaternion.AngleAxis(37f, V(float.NaN, 0f, 0f))), "a NaN axis is no axis");
            AreNear(new Quaternion(0f, 0f, 0.70710677f, 0.70710677f), Quaternion.AngleAxis(90f, V(0f, 0f, 2f)));
            AreNear(new Quaternion(0f, 0f, 0f, -1f), Quaternion.AngleAxis(360f, V(0f, 1f, 0f)));
        }

        [Test]
        public void FromToAndLookRotations()
        {
            Quaternion look = Quaternion.LookRotation(V(0f, 1f, 0f));
            Quaternion fromTo = Quaternion.FromToRotation(V(0f, 0f, 1f), V(0f, 1f, 0f));
            AreNear(fromTo, look);
            AreNear(V(0f, 1f, 0f), look * V(0f, 0f, 1f));
            AreNear(V(0f, 0f, -1f), look * V(0f, 1f, 0f), 1e-4f);
            AreNear(V(0f, 0f, -1f), Quaternion.LookRotation(V(0f, 0f, -3f)) * V(0f, 0f, 1f));
            AreNear(V(1f, 0f, 0f), Quaternion.FromToRotation(V(0f, 2f, 0f), V(5f, 0f, 0f)) * V(0f, 1f, 0f));
            Assert.IsTrue(Quaternion.identity.Equals(Quaternion.FromToRotation(V(0f, 0f, 0f), V(1f, 0f, 0f))));
            AreNear(V(-1f, 0f, 0f), Quaternion.FromToRotation(V(1f, 0f, 0f), V(-1f, 0f, 0f)) * V(1f, 0f, 0f));
        }

        [Test]
        public void LookRotationOfZeroLogsAndGivesTheIdentity()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Assert.IsTrue(Quaternion.identity.Equals(Quaternion.LookRotation(Vector3.zero)));
                Assert.IsTrue(log.Has("Look rotation viewing vector is zero", LogType.Log));
            }
        }

        [Test]
        public void InterpolationClampsAndTakesTheShortArc()
        {
            Quaternion a = Quaternion.Euler(0f, 10f, 0f), b = Quaternion.Euler(0f, 100f, 0f);
            AreNear(b, Quaternion.Slerp(a, b, 2f));
            AreNear(a, Quaternion.Slerp(a, b, -1f));
            AreNear(a, Quaternion.Lerp(a, b, -1f));
            AreNear(b, Quaternion.Lerp(a, b, 2f));
            AreNear(Quaternion.Euler(0f, 55f, 0f), Quaternion.Slerp(a, b, 0.5f));
            Quaternion negated = new Quaternion(-a.x, -a.y, -a.z, -a.w);
            AreNear(a, Quaternion.Slerp(a, negated, 0.5f));
            AreNear(a, Quaternion.Lerp(a, negated, 0.5f));
            AreNear(Quaternion.Euler(0f, 55f, 0f), Quaternion.Lerp(a, b, 0.5f), 1e-4f);
        }

        [Test]
        public void LerpOfQuaternionsThatCancelIsTheIdentity()
        {
            Quaternion zero = new Quaternion(0f, 0f, 0f, 0f);
            Assert.IsTrue(Quaternion.identity.Equals(Quaternion.Lerp(zero, zero, 0.5f)), "no NaN from a zero length");
        }

        [Test]
        public void InverseIsTheConjugate()
        {
            Assert.IsTrue(new Quaternion(0f, 0f, 0f, 2f).Equals(Quaternion.Inverse(new Quaternion(0f, 0f, 0f, 2f))));
            Assert.IsTrue(new Quaternion(-1f, -2f, -3f, 4f).Equals(Quaternion.Inverse(new Quaternion(1f, 2f, 3f, 4f))));
            Quaternion q = Quaternion.Euler(20f, 30f, 40f);
            AreNear(Quaternion.identity, q * Quaternion.Inverse(q));
        }

        [Test]
        public void ProductsComposeRightToLeft()
        {
            Quaternion yaw = Quaternion.Euler(0f, 90f, 0f), pitch = Quaternion.Euler(90f, 0f, 0f);
            Vector3 p = V(0f, 0f, 1f);
            AreNear(yaw * (pitch * p), (yaw * pitch) * p);
            AreNear(V(0f, -1f, 0f), (yaw * pitch) * p);
            AreNear(V(1f, 0f, 0f), (pitch * yaw) * p);
            Assert.AreEqual(20f, Quaternion.Dot(new Quaternion(1f, 2f, 3f, 4f), new Quaternion(4f, 3f, 2f, 1f)));
        }

        [Test]
        public void InequalityByTheDotProductAndNoEquality()
        {
            Quaternion q = Quaternion.Euler(10f, 20f, 30f);
            Quaternion negated = new Quaternion(-q.x, -q.y, -q.z, -q.w);
            Assert.IsTrue(q != negated);
            Quaternion same = q;
            Assert.IsFalse(q != same);
            Assert.IsFalse(new Quaternion(float.NaN, 0f, 0f, 1f) != q, "false for NaN");
            Assert.IsNull(typeof(Quaternion).GetMethod("op_Equality"));
            Assert.IsTrue(typeof(Quaternion).GetMethod("op_Inequality").IsSpecialName);
        }

        [Test]
        public void QuaternionEqualsAndHash()
        {
            Quaternion q = new Quaternion(1f, -2f, 3f, float.NaN);
            Assert.IsTrue(q.Equals((object)q));
            Assert.IsFalse(q.Equals(new Vector4(1f, -2f, 3f, float.NaN)));
            Assert.AreEqual(Bits(1f) ^ (Bits(-2f) << 2) ^ (Bits(3f) >> 2) ^ (Bits(float.NaN) >> 1), q.GetHashCode());
            Assert.AreEqual("(0.0, 0.0, 0.0, 1.0)", Quaternion.identity.ToString());
        }

        // ------------------------------------------------------------------------------------
        // Matrix4x4

        [TestCase(16)]
        [TestCase(-1)]
        [TestCase(int.MinValue)]
        public void TheIndexerRefusesIndicesOutsideTheMatrix(int index)
        {
            Matrix4x4 m = Matrix4x4.identity;
            Assert.Throws<IndexOutOfRangeException>(() => { float f = m[index]; });
            Assert.Throws<IndexOutOfRangeException>(() => { m[index] = 1f; });
        }

        [Test]
        public void ElementsAreStoredColumnByColumn()
        {
            Matrix4x4 m = Matrix4x4.identity;
            Assert.AreEqual(1f, m[3, 3]);
            Assert.AreEqual(1f, m[15]);
            m[0, 3] = 7f;
            Assert.AreEqual(7f, m[12], "flat 12 is the x translation");
            Assert.AreEqual(7f, m.m03);
            Assert.AreEqual(new Vector4(7f, 0f, 0f, 1f), m.GetColumn(3));
            Assert.Throws<IndexOutOfRangeException>(() => { float f = m[0, 4]; }, "row + 4 * column beyond 15");
            Assert.AreEqual(0f, new Matrix4x4()[0, 0], "a default matrix is zero, not the identity");
        }

        [Test]
        public void TRSScalesThenRotatesThenTranslates()
        {
            Matrix4x4 m = Matrix4x4.TRS(V(1f, 2f, 3f), Quaternion.identity, V(2f, 2f, 2f));
            Assert.AreEqual(V(3f, 2f, 3f), m.MultiplyPoint3x4(V(1f, 0f, 0f)));
            Matrix4x4 turned = Matrix4x4.TRS(V(1f, 0f, 0f), Quaternion.Euler(0f, 90f, 0f), V(1f, 1f, 3f));
            AreNear(V(4f, 0f, 0f), turned.MultiplyPoint3x4(V(0f, 0f, 1f)));
            Matrix4x4 unnormalised = Matrix4x4.TRS(Vector3.zero, new Quaternion(0f, 0f, 0f, 2f), Vector3.one);
            Assert.AreEqual(1f, unnormalised[0, 0], "x, y, z zero: the diagonal stays 1 without normalising");
        }

        [Test]
        public void ProductsAreNotCommutative()
        {
            Matrix4x4 move = Matrix4x4.TRS(V(10f, 0f, 0f), Quaternion.identity, Vector3.one);
            Matrix4x4 turn = Matrix4x4.TRS(Vector3.zero, Quaternion.Euler(0f, 90f, 0f), Vector3.one);
            AreNear(V(10f, 0f, -1f), (move * turn).MultiplyPoint3x4(V(1f, 0f, 0f)), 1e-4f);
            AreNear(V(0f, 0f, -11f), (turn * move).MultiplyPoint3x4(V(1f, 0f, 0f)), 1e-4f);
            Assert.IsTrue(move.Equals(Matrix4x4.identity * move));
            Assert.IsTrue(move.Equals(move * Matrix4x4.identity));
        }

        [Test]
        public void MatrixEqualsAndHashGoByColumns()
        {
            Matrix4x4 m = Matrix4x4.TRS(V(1f, 2f, 3f), Quaternion.Euler(10f, 20f, 30f), V(1f, 2f, 3f));
            Matrix4x4 copy = m;
            Assert.IsTrue(m.Equals(copy));
            Assert.AreEqual(m.GetHashCode(), copy.GetHashCode());
            int expected = m.GetColumn(0).GetHashCode() ^ (m.GetColumn(1).GetHashCode() << 2) ^ (m.GetColumn(2).GetHashCode() >> 2) ^
                (m.GetColumn(3).GetHashCode() >> 1);
            Assert.AreEqual(expected, m.GetHashCode());
            copy[1, 2] = 99f;
            Assert.IsFalse(m.Equals(copy));
            Assert.IsFalse(m.Equals(Quaternion.identity));
            StringAssert.StartsWith("1.00000\t0.00000\t0.00000\t0.00000\n", Matrix4x4.identity.ToString());
        }
    }
}
