// Fixtures that the managed test runner must judge correctly: CTest expects exactly the
// counts below ("4 passed, 4 failed", one ignored), so a runner that lets a failure pass,
// or fails a passing test, breaks the build.
using System;
using NUnit.Framework;

namespace RunnerSelfCheck
{
    [TestFixture]
    public class Judged
    {
        int m_SetUps;

        [SetUp]
        public void CountSetUp() { m_SetUps++; }

        [Test]
        public void Passes() { Assert.AreEqual(1.5, double.Parse("1.5")); } // invariant culture

        [Test]
        public void FailsAnAssertion() { Assert.AreEqual(1, 2); }

        [Test]
        [ExpectedException(typeof(InvalidOperationException), ExpectedMessage = "expected")]
        public void ThrowsTheExpectedException() { throw new InvalidOperationException("expected"); }

        [Test]
        [ExpectedException(typeof(InvalidOperationException))]
        public void ThrowsNothingThoughAnExceptionIsExpected() {}

        [TestCase(2, 3, ExpectedResult = 5)]
        [TestCase(2, 2, ExpectedResult = 5)]
        public int Adds(int a, int b) { return a + b; }

        [Test]
        public void ThrowsUnexpectedly() { throw new ArgumentException("unexpected"); }

        [Test, Ignore("not judged")]
        public void Ignored() { Assert.Fail("must not run"); }

        [Test]
        public void SetUpRanBeforeEachTest() { Assert.Greater(m_SetUps, 0); }
    }
}
