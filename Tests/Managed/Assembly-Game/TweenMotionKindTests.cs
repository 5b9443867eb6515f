using System;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Random = OrvelEngine.Random;

namespace GameTests
{
    // The motion effects on real frames: shakes, jitter, waves, swings.
    [TestFixture]
    public class TweenMotionKindTests : TweenFixture
    {
        static void Twentieths(int count) { EngineProbe.RunFrames(count, 0.05f); }

        [Test]
        public void AShakeStartsAndEndsAtRestOnItsOwnAxis()
        {
            GameObject go = Make("shaken");
            go.transform.localPosition = new Vector3(1, 2, 3);
            TweenMessageCounter counter = go.AddComponent<TweenMessageCounter>();
            var calls = new TweenCalls();
            YqAnimShakePosition.Run(go, new Vector3(0.2f, 0, 0), 0.5f, 0f, null, calls.onEnd);
            float largest = 0f;
            for (int i = 0; i < 9; ++i)
            {
                Twentieths(1);
                Vector3 p = go.transform.localPosition;
                largest = Math.Max(largest, Math.Abs(p.x - 1f));
                Assert.AreEqual(2f, p.y, "y rests");
                Assert.AreEqual(3f, p.z, "z rests");
            }
            Assert.Greater(largest, 0.05f, "it shook");
            Assert.LessOrEqual(largest, 0.2f);
            Twentieths(2);
            Assert.AreEqual(1, calls.ends);
            Assert.AreEqual(new Vector3(1, 2, 3), go.transform.localPosition, "back at rest");
            Assert.GreaterOrEqual(counter.positions, 10, "a message after every write");
        }

        [Test]
        public void JitterStaysInsideItsShrinkingSpread()
        {
            GameObject go = Make("jittered");
            YqAnimJitterPosition.Run(go, new Vector3(1, 1, 1), 1f, 0f, null, null);
            for (int frame = 1; frame <= 19; ++frame)
            {
                Twentieths(1);
                float spread = 1f - frame * 0.05f;
                Vector3 p = go.transform.localPosition;
                foreach (float v in new[] { p.x, p.y, p.z })
                    Assert.LessOrEqual(Math.Abs(v), spread + 1e-4f, "within ±" + spread + " at frame " + frame);
            }
            Twentieths(2);
            Assert.AreEqual(Vector3.zero, go.transform.localPosition, "at rest at the end");
        }

        [Test]
        public void AWaveMakesTwoCyclesOnXWhileYAndZRest()
        {
            GameObject go = Make("waved");
            YqAnimWavePosition.Run(go, new Vector3(1, 1, 1), new Vector3(2, 0, 0), 1f, 0f, null, null);
            int signChanges = 0, lastSign = 0;
            for (int frame = 1; frame <= 19; ++frame)
            {
                Twentieths(1);
                float progress = frame * 0.05f;
                Vector3 p = go.transform.localPosition;
                float expected = (float)Math.Sin(progress * 6.2831855f * 2f) * (1f - progress);
                Assert.AreEqual(expected, p.x, 1e-3f, "x at " + progress);
                Assert.AreEqual(0f, p.y);
                Assert.AreEqual(0f, p.z);
                if (Math.Abs(p.x) > 1e-3f)
                {
                    if (lastSign != 0 && Math.Sign(p.x) != lastSign)
                        ++signChanges;
                    lastSign = Math.Sign(p.x);
                }
            }
            Assert.AreEqual(3, signChanges, "two full cycles cross zero three times inside the pass");
        }

        [Test]
        public void WanderIsOneAboveAtHalfASecondAndOneBelowAtOneAndAHalf()
        {
            GameObject go = Make("wanderer");
            var calls = new TweenCalls();
            YqAnimWanderPosition.Run(go, new Vector3(0, 1, 0), 1f, 2f, 0f, null, calls.onEnd);
            Twentieths(10);
            Assert.AreEqual(1f, go.transform.localPosition.y, 1e-3f);
            Twentieths(20);
            Assert.AreEqual(-1f, go.transform.localPosition.y, 1e-3f);
            Twentieths(11);
            Assert.AreEqual(1, calls.ends);
            Assert.AreEqual(Vector3.zero, go.transform.localPosition);
        }

        [Test]
        public void ANewShakeEndsTheOldOneAndKeepsTheShakenRest()
        {
            GameObject go = Make("shaken twice");
            var first = new TweenCalls();
            var second = new TweenCalls();
            YqAnimShakePosition.Run(go, new Vector3(1, 0, 0), 1f, 0f, null, first.onEnd);
            YqAnimShakeRotation rotation = YqAnimShakeRotation.Run(go, new Vector3(0, 0, 10), 1f, 0f, null, null);
            Twentieths(3);
            Vector3 shaken = go.transform.localPosition;
            Assert.AreNotEqual(0f, shaken.x);
            YqAnimShakePosition replacement = YqAnimShakePosition.Run(go, new Vector3(1, 0, 0), 0.2f, 0f, null, second.onEnd);
            Assert.AreEqual(1, first.ends, "the older shake is ended inside the new start");
            Assert.AreEqual(shaken, replacement.Rest, "the new one took the shaken position as its rest");
            Assert.IsTrue(rotation.Running, "another kind is not replaced");
            Twentieths(6);
            Assert.AreEqual(1, second.ends);
            Assert.AreEqual(shaken, go.transform.localPosition);
        }

        [Test]
        public void NegativeAmplitudesDrawFromTheSeededEngineRandom()
        {
            Random.seed = 1234;
            float x = Random.Range(1f, 3f);
            Random.seed = 1234;
            GameObject go = Make("random");
            go.transform.localScale = Vector3.one;
            YqAnimShakeScale shake = YqAnimShakeScale.Run(go, new Vector3(-3, 0.5f, 0), 0.6f, 0.5f, null, null);
            Assert.AreEqual(x, shake.Magnitude.x, "drawn once at the start, between 1 and 3");
            Assert.AreEqual(0.5f, shake.Magnitude.y);
            Twentieths(9);
            Assert.AreEqual(Vector3.one, go.transform.localScale, "waiting its delay at rest");
            Twentieths(14);
            Assert.AreEqual(Vector3.one, go.transform.localScale, "back at rest after 1.1 s");
            Assert.IsFalse(shake.Running);

            Random.seed = 99;
            float cycles = Random.Range(1f, 4f);
            Random.seed = 99;
            GameObject spun = Make("spun");
            YqAnimSpinRotation spin = YqAnimSpinRotation.Run(spun, new Vector3(0, 0, 30), -1f, 1f, 0f, null, null);
            Twentieths(2);
            float z = spun.transform.localEulerAngles.z;
            Assert.Greater(z, 180f, "a negative spin count swings the other way first: " + z);
            spin.End();
            YqAnimWanderPosition wander = YqAnimWanderPosition.Run(spun, new Vector3(0, 1, 0), -4f, 1f, 0f, null, null);
            Twentieths(1);
            float expectedY = (float)Math.Sin(0.05f * 6.2831855f * cycles);
            Assert.AreEqual(expectedY, spun.transform.localPosition.y, 1e-4f, "the wander drew its cycle count");
            wander.End();
        }
    }
}
