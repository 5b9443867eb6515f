using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // Resends the application's resume to the runner during the next frame's Update, before the
    // runner's loop resumes: the engine sends it there after the application was away.
    public class TweenResumeSender : MonoBehaviour
    {
        public bool armed;

        public void Update()
        {
            if (!armed)
                return;
            armed = false;
            YqAnimationRunner.instance.SendMessage("OnApplicationPause", false);
        }
    }

    // The runner's timing, pools and matching on real frames stepped by 1/15 s.
    [TestFixture]
    public class TweenRunnerTests : TweenFixture
    {
        static readonly YqInterpolator Linear = YqAnimation.Linear;

        YqAnimPosition Move(GameObject go, float toX, float duration, float delay, TweenCalls calls)
        {
            return YqAnimPosition.Run(go, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, new Vector3(toX, 0, 0), Linear,
                                      duration, delay, calls != null ? calls.onStart : null, calls != null ? calls.onEnd : null);
        }

        [Test]
        public void ADelayEndsInsideThePassThatUsesItUp()
        {
            GameObject go = Make("delayed");
            var calls = new TweenCalls();
            Move(go, 1f, 1f, 0.5f, calls);
            int pass = 0;
            while (calls.starts == 0 && pass < 20)
            {
                Frames(1);
                ++pass;
            }
            Assert.AreEqual(8, pass, "the eighth pass of 1/15 s runs past 0.5 s");
            // Only the part of that pass beyond the delay moves the object: 8/15 - 0.5 s.
            Assert.AreEqual(8f / 15f - 0.5f, go.transform.localPosition.x, 1e-4f);
        }

        [Test]
        public void ZeroDurationEndsInTheFirstPassAndAZeroDelayStartsInsideTheCall()
        {
            GameObject go = Make("instant");
            var calls = new TweenCalls();
            YqAnimPosition.RunTo(go, YqAnimation.VALUE_MODE.Absolute, new Vector3(4, 5, 6), Linear, 0f, 0f, calls.onStart, calls.onEnd);
            Assert.AreEqual(1, calls.starts, "a zero delay raises the start inside Begin");
            Assert.AreEqual(0, calls.ends);
            Frames(1);
            Assert.AreEqual(1, calls.ends);
            AssertNear(new Vector3(4, 5, 6), go.transform.localPosition, 0f, "end value");
            Frames(3);
            Assert.AreEqual(1, calls.ends, "ended once");
            Assert.AreEqual(0, YqAnimationRunner.RunningCount);
        }

        [Test]
        public void ANegativeDelayIsNoDelayWithoutAStart()
        {
            GameObject go = Make("negative delay");
            var calls = new TweenCalls();
            Move(go, 1f, 1f, -0.5f, calls);
            Frames(3);
            Assert.AreEqual(0, calls.starts);
            Assert.AreEqual(3f / 15f, go.transform.localPosition.x, 1e-4f);
        }

        [Test]
        public void ALoopingPingPongReflectsAtBothEnds()
        {
            GameObject go = Make("ping-pong");
            var calls = new TweenCalls();
            YqAnimPosition a = Move(go, 2f, -2f, 0f, calls);
            Assert.IsTrue(a.PingPong, "true by default");
            Assert.AreEqual(1, calls.starts);
            // x follows elapsed: up to 2 over 2 s, back to 0, up again.
            var at = new[] { 15, 38, 53, 67, 95 };   // frames: 1, 2.533, 3.533, 4.467, 6.333 s
            int done = 0;
            for (int i = 0; i < at.Length; ++i)
            {
                Frames(at[i] - done);
                done = at[i];
                float seconds = done / 15f;
                float phase = seconds % 4f;
                float x = phase <= 2f ? phase : 4f - phase;
                Assert.AreEqual(x, go.transform.localPosition.x, 2e-3f, "at " + seconds + " s");
            }
            Assert.AreEqual(2, calls.starts, "raised again on coming back to 0 at 4 s");
            Assert.AreEqual(0, calls.ends);
            Assert.IsTrue(a.Running, "never ends by itself");
        }

        [Test]
        public void RestartOnRepeatWaitsTheDelayBeforeEachPass()
        {
            GameObject go = Make("re-wait");
            var calls = new TweenCalls();
            YqAnimPosition a = Move(go, 1f, -1f, 0.43f, calls);
            a.PingPong = false;
            a.RestartOnRepeat = true;
            Frames(6);    // 0.4 of the 0.43 s
            Assert.AreEqual(0, calls.starts);
            Frames(1);
            Assert.AreEqual(1, calls.starts);
            Frames(15);   // past the first pass (0.43 + 1 s): waiting again
            Assert.AreEqual(1, calls.starts);
            float waiting = go.transform.localPosition.x;
            Assert.Less(waiting, 0.1f, "the next pass starts at its start value");
            Frames(3);
            Assert.AreEqual(waiting, go.transform.localPosition.x, "still waiting");
            Frames(5);
            Assert.AreEqual(2, calls.starts, "the second wait is over");
            Assert.Greater(go.transform.localPosition.x, waiting);
        }

        [Test]
        public void PoolsHandOutTheLastReturnedTweenFirstWithPingPongBackOn()
        {
            GameObject go = Make("pooled");
            YqAnimPosition first = Move(go, 1f, 1f, 0f, null);
            YqAnimPosition second = Move(go, 1f, 1f, 0f, null);
            Assert.AreNotSame(first, second);
            first.PingPong = false;
            first.Data = "owner";
            first.End();
            second.End();
            Assert.IsNull(first.Data, "cleared in the pool");
            Assert.IsTrue(first.PingPong, "ping-pong is back on in the pool");
            Assert.AreSame(second, YqAnimationRunner.GetAnimation(YqAnimation.ANIM_TYPE.Position));
            Assert.AreSame(first, YqAnimationRunner.GetAnimation(YqAnimation.ANIM_TYPE.Position));
            Assert.IsNull(YqAnimationRunner.Create((YqAnimation.ANIM_TYPE)21));
            Assert.IsNull(YqAnimationRunner.Create((YqAnimation.ANIM_TYPE)(-1)));
        }

        [Test]
        public void APooledTweenComesBackOnRealTimeWithoutRewaiting()
        {
            // A game-time, re-waiting tween finished by one caller must not leak its flags to the
            // next caller that takes the same tween from the pool.
            GameObject go = Make("reused");
            YqAnimPosition used = Move(go, 10f, -10f, 0f, null);
            used.UseRealTime = false;
            used.RestartOnRepeat = true;
            used.End();
            YqAnimPosition again = Move(go, 10f, 10f, 0f, null);
            Assert.AreSame(used, again, "the pool hands out the tween just returned");
            Assert.IsTrue(again.UseRealTime, "real time again");
            Assert.IsFalse(again.RestartOnRepeat, "no re-wait again");
            EngineProbe.RunFrames(1, 0.5f);
            Assert.AreEqual(YqAnimationRunner.MaxRealStep, go.transform.localPosition.x, 1e-5f, "stepped by the capped real step");
        }

        [Test]
        public void EndingOrStoppingAnIdleTweenDoesNothing()
        {
            GameObject go = Make("idle");
            var calls = new TweenCalls();
            YqAnimPosition a = Move(go, 1f, 1f, 0f, calls);
            a.End();
            Assert.AreEqual(1, calls.ends);
            int pooled = YqAnimationRunner.PooledCount(YqAnimation.ANIM_TYPE.Position);
            a.End();
            a.Stop();
            Assert.AreEqual(1, calls.ends);
            Assert.AreEqual(pooled, YqAnimationRunner.PooledCount(YqAnimation.ANIM_TYPE.Position), "no second pool entry");
        }

        [Test]
        public void StopAllMatchesTheSubjectItselfNotItsGameObject()
        {
            QuadProbeSprite sprite = MakeSprite(Color.white);
            var calls = new TweenCalls();
            YqAnimSpriteColor.RunTo(sprite, YqAnimation.VALUE_MODE.Absolute, Color.red, Linear, 1f, 0f, null, calls.onEnd);
            YqAnimSpriteColor.RunTo(sprite, YqAnimation.VALUE_MODE.Absolute, Color.red, Linear, 1f, 0f, null, calls.onEnd);
            YqAnimationRunner.instance.StopAll(sprite.gameObject);
            Assert.AreEqual(0, calls.ends);
            Assert.AreEqual(2, YqAnimationRunner.RunningCount);
            YqAnimationRunner.instance.StopAll(sprite);
            Assert.AreEqual(2, calls.ends);
            Assert.AreEqual(0, YqAnimationRunner.RunningCount);
        }

        [Test]
        public void OfTwoTweensOnOneValueTheOlderWins()
        {
            GameObject go = Make("two moves");
            Move(go, 1f, 1f, 0f, null);
            Move(go, -1f, 1f, 0f, null);
            Frames(3);
            Assert.AreEqual(0.2f, go.transform.localPosition.x, 1e-4f, "the older is stepped last");
        }

        [Test]
        public void ALongFrameIsCutToAFifteenthOfASecondAndGameTimeTweensTakeTheFrameTime()
        {
            GameObject real = Make("real time");
            GameObject game = Make("game time");
            Move(real, 10f, 10f, 0f, null);
            YqAnimPosition scaled = Move(game, 10f, 10f, 0f, null);
            scaled.UseRealTime = false;
            EngineProbe.RunFrames(1, 0.5f);
            Assert.AreEqual(YqAnimationRunner.MaxRealStep, YqAnimationRunner.RealDelta);
            Assert.AreEqual(YqAnimationRunner.MaxRealStep, real.transform.localPosition.x, 1e-5f);
            Assert.AreEqual(Time.deltaTime, game.transform.localPosition.x, 1e-5f);
        }

        [Test]
        public void TheFirstPassAfterAResumeStepsAboutOneFrame()
        {
            GameObject go = Make("resumed");
            Move(go, 10f, 10f, 0f, null);
            Frames(1);
            float before = go.transform.localPosition.x;
            go.AddComponent<TweenResumeSender>().armed = true;
            // A minute away: the resume resets the runner's clock inside the frame it arrives in.
            EngineProbe.RunFrames(1, 60f);
            EngineProbe.RunFrames(1, 1f / 60f);
            float moved = go.transform.localPosition.x - before;
            Assert.LessOrEqual(moved, 1f / 60f + 1e-4f, "not a minute, nor the 1/15 s cap");
        }

        [Test]
        public void PausedTweensHoldTheirPlaceUntilResumed()
        {
            GameObject go = Make("paused");
            YqAnimPosition a = Move(go, 1f, 1f, 0f, null);
            Frames(3);
            YqAnimationRunner.instance.PauseAll();
            Assert.IsTrue(a.Paused);
            Frames(5);
            Assert.AreEqual(0.2f, go.transform.localPosition.x, 1e-4f);
            YqAnimationRunner.instance.ResumeAll();
            Frames(3);
            Assert.AreEqual(0.4f, go.transform.localPosition.x, 1e-4f);
            a.End();
            a.Paused = true;
            Assert.IsFalse(a.Paused, "only a running tween pauses");
        }

        [Test]
        public void AFailingDelegateAbortsOnlyItsTweenAndTheLoopGoesOn()
        {
            GameObject go = Make("failing");
            GameObject other = Make("other");
            YqAnimCompletionDelegate thrower = a => { throw new InvalidOperationException("from a game delegate"); };
            using (var log = new LogRecorder())
            {
                Move(go, 1f, 0.1f, 0f, null).EndDelegate = thrower;
                Move(other, 1f, 1f, 0f, null);
                Frames(3);
                Assert.IsTrue(log.Contains("from a game delegate"), "the exception is logged");
            }
            Assert.AreEqual(1, YqAnimationRunner.RunningCount, "the failing tween is gone");
            Frames(2);
            Assert.AreEqual(5f / 15f, other.transform.localPosition.x, 1e-4f, "the other tween is still stepped");
            Move(go, 1f, 1f, 0f, null);
            Frames(1);
            Assert.Greater(go.transform.localPosition.x, 0f, "new tweens run");
        }

        [Test]
        public void ATweenWhoseSubjectIsDestroyedEndsOnceAndIsPooled()
        {
            GameObject go = Make("doomed");
            var calls = new TweenCalls();
            YqAnimPosition looping = Move(go, 1f, -1f, 0f, calls);
            Frames(2);
            int pooled = YqAnimationRunner.PooledCount(YqAnimation.ANIM_TYPE.Position);
            made.Remove(go);
            Object.DestroyImmediate(go);
            Frames(5);
            Assert.AreEqual(1, calls.ends, "one end for a looping tween whose subject is gone");
            Assert.IsFalse(looping.Running);
            Assert.AreEqual(0, YqAnimationRunner.RunningCount);
            Assert.AreEqual(pooled + 1, YqAnimationRunner.PooledCount(YqAnimation.ANIM_TYPE.Position));
        }

        [Test]
        public void ADelegateStoppingTheNextTweenDoesNotDerailTheWalk()
        {
            GameObject a = Make("a"), b = Make("b"), c = Make("c");
            YqAnimPosition older = Move(a, 1f, 1f, 0f, null);
            YqAnimPosition middle = Move(b, 1f, 1f, 0f, null);
            Move(c, 1f, 0.05f, 0f, null).EndDelegate = t => middle.Stop();
            Frames(1);
            Assert.IsFalse(middle.Running);
            Assert.AreEqual(1f / 15f, a.transform.localPosition.x, 1e-4f, "the oldest is stepped in the same pass");
            Assert.AreEqual(1, YqAnimationRunner.RunningCount);
            Assert.IsTrue(older.Running);
        }

        [Test]
        public void TheLoopStepsAreEnumeratorsThatEndForGood()
        {
            var loop = new YqAnimationRunner.AnimLoop();
            loop.Dispose();
            Assert.IsFalse(loop.MoveNext(), "disposed: finished");
            Assert.IsFalse(loop.MoveNext());
            Assert.Throws<NotSupportedException>(() => loop.Reset());
            var wait = new YqAnimationRunner.WaitThenStartLoop(YqAnimationRunner.instance);
            Assert.Throws<NotSupportedException>(() => wait.Reset());
            wait.Dispose();
            Assert.IsFalse(wait.MoveNext());
        }

        [Test]
        public void ANewRunnerStepsEachTweenOncePerFrame()
        {
            GameObject old = YqAnimationRunner.instance.gameObject;
            Object.DestroyImmediate(old);
            Assert.IsFalse(YqAnimationRunner.Exists);
            GameObject go = Make("after a new runner");
            Move(go, 1f, 1f, 0f, null);
            Assert.IsTrue(YqAnimationRunner.Exists);
            Frames(3);
            Assert.AreEqual(3f / 15f, go.transform.localPosition.x, 1e-4f, "one loop walks the list");
            YqAnimationRunner.instance.StartAnimLoop();
            Frames(3);
            Assert.AreEqual(6f / 15f, go.transform.localPosition.x, 1e-4f, "a second start while the loop runs does nothing");
        }

        [Test]
        public void TheRunnerIsMadeOnFirstUseAndALevelLoadAbortsSilently()
        {
            Assert.IsTrue(YqAnimationRunner.Exists);
            Assert.AreEqual(YqAnimationRunner.ObjectName, YqAnimationRunner.instance.gameObject.name);
            GameObject go = Make("aborted");
            var calls = new TweenCalls();
            YqAnimPosition a = Move(go, 1f, 1f, 0f, calls);
            a.Data = "record";
            YqAnimationRunner.instance.SendMessage("OnLevelWasLoaded", 1);
            Assert.AreEqual(0, YqAnimationRunner.RunningCount);
            Assert.AreEqual(0, calls.ends, "no callbacks");
            Assert.IsNull(a.Data);
        }

        // The quit's message comes before the scenes are torn down object by object: a tween still
        // running then is aborted without its end delegate, a panel's teardown stopping the tweens
        // of its object afterwards calls nothing back (an end delegate there once opened a popup's
        // next entry on objects already gone), and a tween started during the teardown never runs.
        [Test]
        public void AfterTheQuitNoTweenStepsEndsOrCallsBack()
        {
            GameObject go = Make("quitting");
            var running = new TweenCalls();
            YqAnimPosition.Run(go, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, new Vector3(4, 0, 0), Linear, 1f, 0f,
                               running.onStart, running.onEnd);
            Frames(2);
            Assert.AreEqual(1, YqAnimationRunner.RunningCount);
            try
            {
                YqAnimationRunner.instance.SendMessage("OnApplicationQuit");
                Assert.IsTrue(YqAnimationRunner.Quitting);
                Assert.AreEqual(0, YqAnimationRunner.RunningCount, "the running tween is aborted");
                YqAnimationRunner.instance.StopAll(go);
                YqAnimationRunner.instance.EndAll();
                Assert.AreEqual(0, running.ends, "no end delegate after the quit");
                var late = new TweenCalls();
                Vector3 at = go.transform.localPosition;
                YqAnimPosition.Run(go, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, new Vector3(9, 0, 0), Linear,
                                   0.1f, 0.05f, late.onStart, late.onEnd);
                Assert.AreEqual(0, YqAnimationRunner.RunningCount, "a tween started after the quit does not run");
                Frames(3);
                Assert.AreEqual(at, go.transform.localPosition);
                Assert.AreEqual(0, late.starts + late.ends);
            }
            finally
            {
                YqAnimationRunner.ForgetQuitForTesting();
            }
        }
    }
}
