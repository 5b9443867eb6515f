using System;
using NUnit.Framework;
using OrvelEngineTests;

namespace GameTests
{
    [TestFixture]
    public class KitClockTests
    {
        [Test]
        public void BothReadingsFollowTheSteppedClock()
        {
            var origin = new DateTime(2026, 3, 1, 23, 59, 59, DateTimeKind.Local);
            KitClock.SetWallClockOrigin(origin);
            double before = KitClock.Monotonic;
            EngineProbe.RunFrames(4, 0.5f);
            double elapsed = KitClock.Monotonic - before;
            Assert.AreEqual(2.0, elapsed, 1e-3);
            Assert.AreEqual(origin.AddSeconds(elapsed), KitClock.Now);
            Assert.AreEqual(new DateTime(2026, 3, 2, 0, 0, 1), new DateTime(KitClock.Now.Ticks - KitClock.Now.Ticks % TimeSpan.TicksPerSecond), "two seconds past the origin is the next day");
        }
    }
}
