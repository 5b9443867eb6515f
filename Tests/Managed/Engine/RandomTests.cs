using System;
using NUnit.Framework;
using OrvelEngine;
using Random = OrvelEngine.Random;

namespace OrvelEngineTests
{
    // The scripts' one generator: golden sequences after a seed, the ranges and their ends.
    [TestFixture]
    public class RandomTests
    {
        [Test]
        public void TheSequenceAfterASeedIsFixed()
        {
            Random.seed = 42;
            Assert.AreEqual(new[] { 0.000857710955f, 0.417754471f, 0.676343381f, 0.424701154f },
                new[] { Random.value, Random.value, Random.value, Random.value });
            Random.seed = 42;
            int[] up = new int[8];
            for (int i = 0; i < up.Length; ++i)
                up[i] = Random.Range(0, 10);
            Assert.AreEqual(new[] { 3, 2, 5, 7, 4, 2, 5, 6 }, up);
            Random.seed = 42;
            int[] down = new int[8];
            for (int i = 0; i < down.Length; ++i)
                down[i] = Random.Range(10, 0);
            Assert.AreEqual(new[] { 7, 8, 5, 3, 6, 8, 5, 4 }, down, "(max, min] when the bounds are crossed");
        }

        [Test]
        public void TheWidestIntRangeStaysInsideIt()
        {
            Random.seed = 1234;
            int[] wide = new int[4];
            for (int i = 0; i < wide.Length; ++i)
                wide[i] = Random.Range(int.MinValue, int.MaxValue);
            Assert.AreEqual(new[] { 1315917190, 1348720128, 1305464021, -868810037 }, wide);
            for (int i = 0; i < 2000; ++i)
            {
                int v = Random.Range(int.MinValue, int.MaxValue);
                Assert.AreNotEqual(int.MaxValue, v);
                int w = Random.Range(int.MaxValue, int.MinValue);
                Assert.AreNotEqual(int.MinValue, w);
            }
        }

        [Test]
        public void AnEmptyIntRangeDoesNotStep()
        {
            Random.seed = 7;
            float expected = Random.value;
            Random.seed = 7;
            Assert.AreEqual(5, Random.Range(5, 5));
            Assert.AreEqual(int.MinValue, Random.Range(int.MinValue, int.MinValue));
            Assert.AreEqual(expected, Random.value);
        }

        [Test]
        public void IntRangesAreHalfOpen()
        {
            Random.seed = 99;
            bool sawOne = false, sawTen = false;
            for (int i = 0; i < 5000; ++i)
            {
                Assert.AreEqual(0, Random.Range(0, 1));
                int up = Random.Range(0, 10);
                Assert.That(up >= 0 && up <= 9, "0..9, got " + up);
                int down = Random.Range(10, 0);
                Assert.That(down >= 1 && down <= 10, "1..10, got " + down);
                sawOne |= down == 1;
                sawTen |= down == 10;
            }
            Assert.IsTrue(sawOne && sawTen, "both ends of (0, 10] come out");
        }

        [Test]
        public void FloatRangeIsMinTimesUPlusMaxTimesTheRest()
        {
            Random.seed = 3;
            float u = Random.value;
            Random.seed = 3;
            Assert.AreEqual(u * 2f + (1f - u) * 5f, Random.Range(2f, 5f));
            Assert.AreEqual(2f, Random.Range(2f, 2f));
            for (int i = 0; i < 1000; ++i)
            {
                float crossed = Random.Range(5f, -5f);
                Assert.That(crossed >= -5f && crossed <= 5f);
            }
        }

        [Test]
        public void OnUnitSphereHasLengthOneAndTakesZFromTheFirstStep()
        {
            Random.seed = 11;
            for (int i = 0; i < 500; ++i)
                Assert.AreEqual(1f, Random.onUnitSphere.magnitude, 1e-5f);
            Random.seed = 11;
            float u1 = Random.value;
            float u2 = Random.value;
            Random.seed = 11;
            Vector3 p = Random.onUnitSphere;
            Assert.AreEqual(1f - 2f * u1, p.z);
            float angle = (1f - u2) * 6.2831855f;
            float r = (float)Math.Sqrt(1f - p.z * p.z);
            Assert.AreEqual(r * (float)Math.Cos(angle), p.x, 1e-6f);
            Assert.AreEqual(r * (float)Math.Sin(angle), p.y, 1e-6f);
        }

        [Test]
        public void ReseedingRepeatsTheWholeMix()
        {
            float[] first = Mix(2024);
            float[] second = Mix(2024);
            Assert.AreEqual(first, second);
            Assert.AreNotEqual(first, Mix(2025));
        }

        static float[] Mix(int seed)
        {
            Random.seed = seed;
            Vector3 p = Random.onUnitSphere;
            return new[] { Random.value, Random.Range(-3f, 3f), Random.Range(0, 1000), p.x, p.y, p.z, Random.Range(50, -50) };
        }
    }
}
