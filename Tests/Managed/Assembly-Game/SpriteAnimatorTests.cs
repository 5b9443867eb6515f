using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // Something the updater steps that records its steps into a shared journal; its step may run
    // an action first (leave the list, remove a sibling, throw).
    public class StepProbe : IFrameAnimated, IYqListNode
    {
        public readonly string name;
        public readonly List<string> journal;
        public readonly List<float> steps = new List<float>();
        public Action<StepProbe> onStep;
        IYqListNode m_Prev;
        IYqListNode m_Next;

        public StepProbe(string name, List<string> journal)
        {
            this.name = name;
            this.journal = journal;
        }

        public bool StepAnim(float seconds)
        {
            journal.Add(name);
            steps.Add(seconds);
            if (onStep != null)
                onStep(this);
            return true;
        }

        IFrameAnimated IFrameAnimated.prev { get { return m_Prev as IFrameAnimated; } set { m_Prev = value as IYqListNode; } }
        IFrameAnimated IFrameAnimated.next { get { return m_Next as IFrameAnimated; } set { m_Next = value as IYqListNode; } }
        IYqListNode IYqListNode.prev { get { return m_Prev; } set { m_Prev = value; } }
        IYqListNode IYqListNode.next { get { return m_Next; } set { m_Next = value; } }
    }

    [TestFixture]
    public class SpriteAnimatorTests
    {
        readonly List<string> journal = new List<string>();
        readonly List<StepProbe> probes = new List<StepProbe>();

        // The first frame makes the engine's frame managers, which the updater's coroutine needs.
        [SetUp]
        public void MakeFrameManagers() { EngineProbe.RunFrames(1, 0.01f); }

        StepProbe Add(string name)
        {
            var p = new StepProbe(name, journal);
            probes.Add(p);
            SpriteAnimator.AddSprite(p);
            return p;
        }

        [TearDown]
        public void RemoveProbes()
        {
            foreach (StepProbe p in probes)
                SpriteAnimator.RemoveSprite(p);
            probes.Clear();
            journal.Clear();
            SpriteAnimator.TimeScale = 1f;
            Time.timeScale = 1f;
        }

        // The probes' names in the order they were stepped in the last frame.
        string OneFrame(float seconds = 1f / 30f)
        {
            journal.Clear();
            EngineProbe.RunFrames(1, seconds);
            return string.Join(" ", journal.ToArray());
        }

        [Test]
        public void TheLastAddedIsSteppedFirstWithTheRealTimeThatPassed()
        {
            StepProbe a = Add("a");
            Add("b");
            OneFrame();
            Assert.AreEqual("b a", OneFrame(0.25f));
            Assert.AreEqual(0.25f, a.steps[a.steps.Count - 1], 1e-4f);
            Assert.IsTrue(SpriteAnimator.Instance != null, "the updater lives on a hidden object of its own");
        }

        [Test]
        public void ASpriteThatLeavesInItsOwnStepDoesNotStopTheWalk()
        {
            Add("c");
            StepProbe b = Add("b");
            Add("a");
            OneFrame();
            b.onStep = p => SpriteAnimator.RemoveSprite(p);
            Assert.AreEqual("a b c", OneFrame());
            Assert.AreEqual("a c", OneFrame());
        }

        [Test]
        public void RemovingTheNextSpriteInAStepLetsTheWalkGoOnAfterIt()
        {
            Add("c");
            StepProbe b = Add("b");
            StepProbe a = Add("a");
            Assert.AreEqual("a b c", OneFrame());
            a.onStep = p => SpriteAnimator.RemoveSprite(b);
            Assert.AreEqual("a c", OneFrame());
            Assert.AreEqual("a c", OneFrame());
        }

        [Test]
        public void AStepThatThrowsIsLoggedAndOnlyThatSpriteLeaves()
        {
            Add("c");
            StepProbe b = Add("b");
            Add("a");
            OneFrame();
            b.onStep = p => { throw new InvalidOperationException("broken step"); };
            using (var log = new LogRecorder())
            {
                Assert.AreEqual("a b c", OneFrame());
                Assert.IsTrue(log.Contains("broken step"), "the exception is logged with its message");
            }
            Assert.AreEqual("a c", OneFrame(), "the updater goes on; the failed sprite is out of the list");
        }

        [Test]
        public void ADestroyedUpdaterIsReplacedByTheNextSpriteThatPlays()
        {
            Add("a");
            OneFrame();
            SpriteAnimator first = SpriteAnimator.Instance;
            Object.DestroyImmediate(first.gameObject);
            Assert.AreEqual(0, SpriteAnimator.ListedCount, "the list goes with the updater");
            probes.Clear();
            StepProbe b = Add("b");
            Assert.IsTrue(SpriteAnimator.Instance != null);
            Assert.AreEqual("b", OneFrame());
            Assert.AreEqual(1f / 30f, b.steps[0], 1e-4f);
        }

        [Test]
        public void ANegativeTimeScaleIsStoredAsZeroAndFreezesTheSteps()
        {
            StepProbe a = Add("a");
            SpriteAnimator.TimeScale = -2f;
            Assert.AreEqual(0f, SpriteAnimator.TimeScale);
            OneFrame();
            OneFrame(0.5f);
            Assert.AreEqual(0f, a.steps[a.steps.Count - 1]);
            SpriteAnimator.TimeScale = 2f;
            OneFrame(0.25f);
            Assert.AreEqual(0.5f, a.steps[a.steps.Count - 1], 1e-4f);
        }

        [Test]
        public void PausedEngineTimeKeepsSteppingAndTheResumeStepDiscountsThePause()
        {
            StepProbe a = Add("a");
            OneFrame();
            Time.timeScale = 0f;
            for (int i = 0; i < 4; ++i)
                OneFrame(0.5f);
            Assert.IsTrue(SpriteAnimator.IsPaused);
            List<float> paused = a.steps.GetRange(a.steps.Count - 4, 4);
            foreach (float s in paused)
                Assert.AreEqual(0.5f, s, 1e-4f, "the sprites keep animating on real time while paused");
            Time.timeScale = 1f;
            OneFrame(0.5f);
            Assert.IsFalse(SpriteAnimator.IsPaused);
            OneFrame(1f / 30f);
            float resume = a.steps[a.steps.Count - 1];
            Assert.AreEqual(1f / 30f - 2f, resume, 1e-3f, "the two paused seconds come off the first step after resuming");
            OneFrame(0.1f);
            Assert.AreEqual(0.1f, a.steps[a.steps.Count - 1], 1e-4f);
        }
    }
}
