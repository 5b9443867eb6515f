using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Short forms and tolerant comparisons shared by the value-type and transform tests.
    public static class ValueAsserts
    {
        public static Vector3 V(float x, float y, float z) { return new Vector3(x, y, z); }

        // A float's 32-bit pattern, as the value types hash it.
        public static int Bits(float f) { return BitConverter.ToInt32(BitConverter.GetBytes(f), 0); }

        public static void AreNear(Vector3 expected, Vector3 actual, float tolerance = 1e-4f)
        {
            Assert.AreEqual(expected.x, actual.x, tolerance, "x of " + actual);
            Assert.AreEqual(expected.y, actual.y, tolerance, "y of " + actual);
            Assert.AreEqual(expected.z, actual.z, tolerance, "z of " + actual);
        }

        public static void AreNear(Quaternion expected, Quaternion actual, float tolerance = 1e-5f)
        {
            Assert.AreEqual(expected.x, actual.x, tolerance, "x of " + actual);
            Assert.AreEqual(expected.y, actual.y, tolerance, "y of " + actual);
            Assert.AreEqual(expected.z, actual.z, tolerance, "z of " + actual);
            Assert.AreEqual(expected.w, actual.w, tolerance, "w of " + actual);
        }

        // The same turn: q and -q count as one.
        public static void SameTurn(Quaternion expected, Quaternion actual)
        {
            Assert.AreEqual(1f, Math.Abs(Quaternion.Dot(expected, actual)), 1e-4f, "expected " + expected + ", got " + actual);
        }
    }

    // Game objects a test makes, destroyed after each test.
    public abstract class MadeObjectsFixture
    {
        readonly List<GameObject> m_Made = new List<GameObject>();

        protected GameObject Keep(GameObject made)
        {
            if ((object)made != null)
                m_Made.Add(made);
            return made;
        }

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject made in m_Made)
                Object.DestroyImmediate(made);
            m_Made.Clear();
        }
    }
}
