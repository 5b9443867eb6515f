using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // What the fixture scripts did, in order: "<who> <what> <frame>" with the frame counted from
    // the scenario's start (its first RunFrames call makes frame 1).
    public static class Trace
    {
        public static readonly List<string> Lines = new List<string>();
        public static int FrameBase;

        public static void Add(string who, string what)
        {
            Lines.Add(who + " " + what + " " + (EngineProbe.FrameCount() - FrameBase));
        }

        public static string Joined()
        {
            return string.Join(", ", Lines.ToArray());
        }
    }

    // Scenarios on real player-loop frames. Frames advance the clock by 1/16 s and the fixed step
    // is 1/32 s, both exact in binary, so every frame runs exactly two fixed steps.
    public abstract class FrameScenario : MadeObjectsFixture
    {
        public const float FrameSeconds = 1.0f / 16.0f;
        public const float FixedSeconds = 1.0f / 32.0f;

        [SetUp]
        public void StartScenario()
        {
            EngineProbe.SetFixedDeltaTime(FixedSeconds);
            // Settles the clock: the first frames after the time manager's reset are special.
            EngineProbe.RunFrames(3, FrameSeconds);
            Trace.Lines.Clear();
            Trace.FrameBase = EngineProbe.FrameCount();
        }

        [TearDown]
        public void EndScenario()
        {
            DestroyMade();
            EngineProbe.RunFrames(1, FrameSeconds);
            Trace.Lines.Clear();
        }

        protected static void Frames(int count)
        {
            EngineProbe.RunFrames(count, FrameSeconds);
        }

        protected GameObject Made(string name)
        {
            return Keep(new GameObject(name));
        }

        protected static void AssertTrace(params string[] expected)
        {
            Assert.AreEqual(string.Join(", ", expected), Trace.Joined());
        }
    }

    // A script that records every lifecycle call under its class name.
    public class Traced : MonoBehaviour
    {
        protected virtual string Who { get { return GetType().Name; } }
        protected void Note(string what) { Trace.Add(Who, what); }

        protected virtual void Awake() { Note("Awake"); }
        protected virtual void OnEnable() { Note("OnEnable"); }
        protected virtual void Start() { Note("Start"); }
        protected virtual void Update() { Note("Update"); }
        protected virtual void LateUpdate() { Note("LateUpdate"); }
        protected virtual void FixedUpdate() { Note("FixedUpdate"); }
        protected virtual void OnDisable() { Note("OnDisable"); }
        protected virtual void OnDestroy() { Note("OnDestroy"); }
    }

    public class TracedA : Traced { }
    public class TracedB : Traced { }

    // Records only Update (and LateUpdate) under its class name: a frame marker.
    public class Marker : MonoBehaviour
    {
        void Update() { Trace.Add("Marker", "Update"); }
        void LateUpdate() { Trace.Add("Marker", "LateUpdate"); }
    }

    public class FixedMarker : MonoBehaviour
    {
        void FixedUpdate() { Trace.Add("Marker", "FixedUpdate"); }
    }
}
