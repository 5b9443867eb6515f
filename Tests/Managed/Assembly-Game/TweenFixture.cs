using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // Tweens on real frames with the stepped clock: the runner's loop is alive before each test (so
    // one frame is one pass of exactly the stepped time), nothing runs from an earlier test, and
    // the objects a test made are destroyed after it.
    public abstract class TweenFixture
    {
        public const float Frame = 1f / 15f;
        protected readonly List<GameObject> made = new List<GameObject>();

        [SetUp]
        public void StartRunner()
        {
            StartRunnerLoop();
        }

        // Brings the runner's loop up with nothing running.
        public static void StartRunnerLoop()
        {
            // A frame first: the engine's frame managers exist before the loop's first wait.
            EngineProbe.RunFrames(1, Frame);
            GameObject warm = new GameObject("warm-up");
            YqAnimPosition a = YqAnimPosition.RunTo(warm, YqAnimation.VALUE_MODE.Absolute, Vector3.one, YqAnimation.Linear, 10f, 0f, null, null);
            EngineProbe.RunFrames(1, Frame);
            float elapsed = a.Elapsed;
            YqAnimationRunner.instance.EndAll();
            Object.DestroyImmediate(warm);
            Assert.Greater(elapsed, 0f, "the runner's loop steps tweens");
            Assert.AreEqual(0, YqAnimationRunner.RunningCount);
        }

        [TearDown]
        public void DestroyMade()
        {
            if (YqAnimationRunner.Exists)
                YqAnimationRunner.instance.StopEverything();
            foreach (GameObject go in made)
                Object.DestroyImmediate(go);
            made.Clear();
        }

        protected GameObject Make(string name)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            return go;
        }

        protected QuadProbeSprite MakeSprite(Color color)
        {
            QuadProbeSprite s = Make("sprite").AddComponent<QuadProbeSprite>();
            s.width = 2;
            s.height = 2;
            s.Start();
            s.SetColor(color);
            return s;
        }

        protected static void Frames(int count) { EngineProbe.RunFrames(count, Frame); }

        protected static void AssertNear(Vector3 expected, Vector3 actual, float tolerance, string what)
        {
            Assert.AreEqual(expected.x, actual.x, tolerance, what + " x");
            Assert.AreEqual(expected.y, actual.y, tolerance, what + " y");
            Assert.AreEqual(expected.z, actual.z, tolerance, what + " z");
        }
    }

    // Counts a tween's start and end delegates.
    public sealed class TweenCalls
    {
        public int starts;
        public int ends;
        public YqAnimation lastEnded;
        public readonly YqAnimCompletionDelegate onStart;
        public readonly YqAnimCompletionDelegate onEnd;

        public TweenCalls()
        {
            onStart = a => ++starts;
            onEnd = a => { ++ends; lastEnded = a; };
        }
    }

    // Counts the position, rotation and scale messages its object receives.
    public class TweenMessageCounter : MonoBehaviour
    {
        public int positions, rotations, scales;
        public void OnTweenPosition() { ++positions; }
        public void OnTweenRotation() { ++rotations; }
        public void OnTweenScale() { ++scales; }
    }
}
