using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    // The ripple of two rings: each grows from nothing to 1.75 while it fades out over 2 s, then
    // starts again from nothing (it never shrinks back), the second ring 1 s behind the first.
    [TestFixture]
    public class PulseScaleTests : TweenFixture
    {
        [Test]
        public void EachRingRestartsFromNothingEveryTwoSecondsHalfAPeriodApart()
        {
            GameObject go = Make("pulse");
            go.SetActive(false);
            PulseScale pulse = go.AddComponent<PulseScale>();
            pulse.first = MakeSprite(Color.white);
            pulse.second = MakeSprite(Color.white);
            go.SetActive(true);
            Assert.AreEqual(Vector3.zero, pulse.first.transform.localScale, "nothing before it starts");
            Assert.AreEqual(Vector3.zero, pulse.second.transform.localScale);

            // 6.4 s in frames of 1/15 s.
            var first = new List<float>();
            var second = new List<float>();
            var alpha = new List<float>();
            for (int frame = 0; frame < 96; ++frame)
            {
                Frames(1);
                first.Add(pulse.first.transform.localScale.x);
                second.Add(pulse.second.transform.localScale.x);
                alpha.Add(pulse.first.Color.a);
            }
            Assert.AreEqual(0f, second[10], "the second ring waits its second");
            Assert.Greater(first[10], 0.5f);
            int firstRestarts = 0, secondRestarts = 0;
            for (int i = 1; i < first.Count; ++i)
            {
                Assert.LessOrEqual(first[i], 1.75f + 1e-3f);
                // A ring only grows, or drops back to a small size at the start of a pass.
                bool restarted = first[i] < first[i - 1];
                if (restarted)
                {
                    ++firstRestarts;
                    Assert.Less(first[i], 0.6f, "frame " + i + ": from " + first[i - 1]);
                    Assert.Greater(first[i - 1], 1.6f, "frame " + i);
                    Assert.Greater(alpha[i], alpha[i - 1], "frame " + i + ": the fade starts again too");
                    Assert.Greater(second[i], 0.9f, "frame " + i + ": the second ring is half-way through its pass");
                }
                else
                    Assert.LessOrEqual(alpha[i], alpha[i - 1] + 1e-4f,
                        "frame " + i + ": the ring only fades within a pass");
                if (second[i] < second[i - 1])
                {
                    ++secondRestarts;
                    Assert.Less(second[i], 0.6f, "frame " + i + ": from " + second[i - 1]);
                }
            }
            Assert.AreEqual(3, firstRestarts, "a pass every 2 s");
            Assert.AreEqual(2, secondRestarts, "a second later");
        }
    }
}
