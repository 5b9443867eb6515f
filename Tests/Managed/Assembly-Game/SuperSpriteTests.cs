using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // Super sprites over state sprites stepped by the animated-sprite updater on real frames. Each
    // step's sprite plays one three-frame animation at 10 frames per second, and frame i of it
    // carries i in its rectangle's x; the frames are a little longer than the animation's frame
    // interval, so every frame of the engine shows exactly the next frame of the animation.
    [TestFixture]
    public class SuperSpriteTests : MadeObjectsFixture
    {
        const float Step = 0.101f;
        readonly List<StateSprite> sprites = new List<StateSprite>();
        int finishes;

        [SetUp]
        public void FirstFrame()
        {
            EngineProbe.RunFrames(1, 0.01f);
            finishes = 0;
            sprites.Clear();
        }

        // Destroys what one case made, for the next case of a table.
        void NextCase()
        {
            DestroyMade();
            sprites.Clear();
            finishes = 0;
        }

        StateSprite Sprite(string animName)
        {
            var go = new GameObject("step" + sprites.Count);
            made.Add(go);
            go.SetActive(false);
            StateSprite s = go.AddComponent<StateSprite>();
            go.SetActive(true);
            s.width = 16;
            s.height = 16;
            FrameAnimation a = FrameSequenceTests.Animation(3, 0, false);
            a.frameRate = 10f;
            a.name = animName;
            a.CalcLength();
            s.AddAnimation(a);
            s.Start();
            sprites.Add(s);
            return s;
        }

        static SuperSpriteAnim Entry(string name, int loops, bool pingPong, params StateSprite[] steps)
        {
            var e = new SuperSpriteAnim { name = name, loopCycles = loops, pingPong = pingPong };
            e.elements = new SuperSpriteAnimElement[steps.Length];
            for (int i = 0; i < steps.Length; ++i)
                e.elements[i] = new SuperSpriteAnimElement { sprite = steps[i], animName = "run" };
            return e;
        }

        SuperSprite Super(params SuperSpriteAnim[] entries)
        {
            var go = new GameObject("super");
            made.Add(go);
            go.SetActive(false);
            SuperSprite s = go.AddComponent<SuperSprite>();
            s.anims = entries;
            s.SetAnimCompleteDelegate(x => ++finishes);
            return s;
        }

        SuperSprite ThreeSteps(int loops, bool pingPong)
        {
            return Super(Entry("walk", loops, pingPong, Sprite("run"), Sprite("run"), Sprite("run")));
        }

        // "step:frame" for the visible step, or "?" when not exactly the current step's sprite shows.
        string State(SuperSprite s)
        {
            StateSprite shown = null;
            foreach (StateSprite sp in sprites)
            {
                if (sp.IsHidden)
                    continue;
                if (shown != null)
                    return "?";
                shown = sp;
            }
            if (shown == null || !ReferenceEquals(shown, s.CurrentSprite))
                return "?";
            return sprites.IndexOf(shown) + ":" + shown.Frame.texRect.x;
        }

        // The states shown from now on, one per frame, until the entry finishes (or 60 frames). The
        // frame on which the last step ends shows nothing new and is left out.
        string Trace(SuperSprite s, int frames = 60)
        {
            var seen = new List<string> { State(s) };
            for (int i = 0; i < frames && s.CurAnim.playing; ++i)
            {
                EngineProbe.RunFrames(1, Step);
                string now = State(s);
                seen.Add(now);
            }
            int n = seen.Count;
            if (!s.CurAnim.playing && n > 1 && seen[n - 1] == seen[n - 2])
                seen.RemoveAt(n - 1);
            return string.Join(" ", seen.ToArray());
        }

        [Test]
        public void SequencesOfThreeSteps()
        {
            var cases = new[] {
                new { loops = 0, pingPong = false,
                      expected = "0:0 0:1 0:2 1:0 1:1 1:2 2:0 2:1 2:2" },
                new { loops = 0, pingPong = true,
                      expected = "0:0 0:1 0:2 1:0 1:1 1:2 2:0 2:1 2:2 2:1 2:0 1:2 1:1 1:0 0:2 0:1 0:0" },
                new { loops = 1, pingPong = false,
                      expected = "0:0 0:1 0:2 1:0 1:1 1:2 2:0 2:1 2:2 0:0 0:1 0:2 1:0 1:1 1:2 2:0 2:1 2:2" },
                new { loops = 1, pingPong = true,
                      expected = "0:0 0:1 0:2 1:0 1:1 1:2 2:0 2:1 2:2 2:1 2:0 1:2 1:1 1:0 0:2 0:1 0:0 " +
                                 "0:1 0:2 1:0 1:1 1:2 2:0 2:1 2:2 2:1 2:0 1:2 1:1 1:0 0:2 0:1 0:0" },
            };
            foreach (var c in cases)
            {
                string what = "loops " + c.loops + (c.pingPong ? " ping-pong" : "");
                SuperSprite s = ThreeSteps(c.loops, c.pingPong);
                s.PlayAnim(0);
                Assert.IsTrue(s.IsPlaying, what);
                Assert.AreEqual(c.expected, Trace(s), what);
                Assert.IsFalse(s.IsPlaying, what);
                Assert.AreEqual(1, finishes, what + ": one finish");
                EngineProbe.RunFrames(3, Step);
                Assert.AreEqual(1, finishes, what + ": still one finish");
                Assert.AreEqual(c.expected.Substring(c.expected.Length - 3), State(s), what + ": the last step stays shown");
                NextCase();
            }
        }

        [Test]
        public void PlayIfNotCurrentLeavesThePlayingEntryAndReplaysAFinishedOne()
        {
            SuperSprite s = ThreeSteps(0, false);
            s.PlayAnim("walk");
            EngineProbe.RunFrames(4, Step);
            Assert.AreEqual("1:1", State(s));
            s.PlayIfNotCurrent(s.GetAnim("walk"));
            s.PlayIfNotCurrent(0);
            s.PlayIfNotCurrent("walk");
            Assert.AreEqual("1:1", State(s), "the playing entry goes on");
            Trace(s);
            Assert.IsFalse(s.IsPlaying);
            s.PlayIfNotCurrent(0);
            Assert.IsTrue(s.IsPlaying);
            Assert.AreEqual("0:0", State(s), "a finished entry plays again from its first step");
        }

        [Test]
        public void PlayAnimBeforeStartStopsTheDefaultEntryAndPlaysTheRequestedOne()
        {
            StateSprite a = Sprite("run");
            StateSprite b = Sprite("run");
            SuperSprite s = Super(Entry("first", 0, false, a), Entry("second", 0, false, b));
            s.playAnimOnStart = true;
            s.PlayAnim(1);
            Assert.IsTrue(s.started);
            Assert.AreSame(s.GetAnim(1), s.CurAnim);
            Assert.IsTrue(a.IsHidden, "the default entry was stopped and hidden");
            Assert.IsFalse(a.IsAnimating);
            Assert.AreEqual("1:0", State(s));
            Assert.AreEqual(0, finishes, "no completion callback");
        }

        [Test]
        public void HidingPausesAndShowingResumesWithPlayingUnchanged()
        {
            SuperSprite s = ThreeSteps(0, false);
            s.PlayAnim(0);
            EngineProbe.RunFrames(1, Step);
            s.Hide(true);
            Assert.IsTrue(s.IsHidden());
            Assert.IsFalse(s.CurrentSprite.IsAnimating, "paused while hidden");
            Assert.IsTrue(s.IsPlaying);
            EngineProbe.RunFrames(3, Step);
            Assert.AreEqual(1f, s.CurrentSprite.Frame.texRect.x, "no frame advanced while hidden");
            s.Hide(false);
            Assert.IsFalse(s.IsHidden());
            Assert.IsTrue(s.CurrentSprite.IsAnimating);
            Assert.IsTrue(s.IsPlaying);
            EngineProbe.RunFrames(1, Step);
            Assert.AreEqual("0:2", State(s));
        }

        [Test]
        public void PlayDefaultOnItselfReplaysAfterEveryFinish()
        {
            SuperSpriteAnim entry = Entry("again", 0, false, Sprite("run"), Sprite("run"));
            entry.onAnimEnd = SuperSpriteAnim.END_ACTION.PlayDefault;
            SuperSprite s = Super(entry);
            bool playingWhenRaised = true;
            s.SetAnimCompleteDelegate(x => { ++finishes; playingWhenRaised = x.IsPlaying; });
            s.PlayAnim(0);
            EngineProbe.RunFrames(6, Step);
            Assert.AreEqual(1, finishes);
            Assert.IsFalse(playingWhenRaised, "raised before the restart");
            Assert.IsTrue(s.IsPlaying, "playing again");
            Assert.AreEqual("0:0", State(s));
            EngineProbe.RunFrames(6, Step);
            Assert.AreEqual(2, finishes);
            Assert.AreEqual("0:0", State(s));
        }

        [Test]
        public void AnInvalidIndexOrUnknownNameChangesNothing()
        {
            SuperSprite s = ThreeSteps(0, false);
            s.PlayAnim(0);
            EngineProbe.RunFrames(1, Step);
            SuperSpriteAnim current = s.CurAnim;
            using (var log = new LogRecorder())
            {
                s.PlayAnim(-1);
                s.PlayAnim(1);
                s.PlayAnim("nope");
                s.PlayIfNotCurrent(-1);
                Assert.AreEqual(0, log.lines.Count, "without a message");
            }
            Assert.AreSame(current, s.CurAnim);
            Assert.IsTrue(s.IsPlaying);
            Assert.AreEqual("0:1", State(s));
            Assert.IsNull(s.GetAnim(-1));
            Assert.IsNull(s.GetAnim("nope"));
        }

        [Test]
        public void APlayingStepReplacesItsSpritesCompletionHandlers()
        {
            StateSprite only = Sprite("run");
            int own = 0;
            only.AnimDoneDelegate += x => ++own;
            SuperSprite s = Super(Entry("once", 0, false, only));
            s.PlayAnim(0);
            Trace(s);
            Assert.AreEqual(1, finishes);
            Assert.AreEqual(0, own, "the handler added to the step's sprite was replaced while it played");
            only.PlayAnimation(only.GetAnim("run"));
            EngineProbe.RunFrames(4, Step);
            Assert.AreEqual(0, own, "finishing cleared the delegate");
            Assert.AreEqual(1, finishes, "and the super sprite no longer listens");
        }

        [Test]
        public void StepsWithoutSpritesAreDroppedAndBrokenEntriesPlayNothing()
        {
            StateSprite a = Sprite("run");
            SuperSpriteAnim empty = Entry("empty", 0, false);
            empty.elements = new[] { new SuperSpriteAnimElement { animName = "run" } };
            SuperSpriteAnim missing = Entry("missing", 0, false, a);
            missing.elements[0].animName = "fly";
            SuperSpriteAnim kept = Entry("kept", 0, false, Sprite("run"));
            kept.elements = new[] { null, new SuperSpriteAnimElement { animName = "run" }, kept.elements[0] };
            SuperSprite s = Super(empty, missing, null, kept);
            s.playAnimOnStart = true;
            s.defaultAnim = 2;
            using (var log = new LogRecorder())
            {
                s.Start();
                Assert.AreEqual(3, log.lines.Count, "the empty entry, the missing animation and the empty default, once each");
                Assert.AreEqual(3, log.Count(LogType.Error));
                StringAssert.Contains("\"fly\"", log.lines[1]);
                StringAssert.Contains("step0", log.lines[1]);
                s.Start();
                Assert.AreEqual(3, log.lines.Count, "start runs once");
            }
            Assert.IsNull(s.CurAnim, "an invalid default plays nothing");
            Assert.AreEqual(0, empty.elements.Length);
            Assert.AreEqual(1, kept.elements.Length, "only the step with a sprite stays");
            Assert.AreEqual(3, kept.index);
            Assert.IsTrue(a.IsHidden, "a step stays listed and hidden");
            s.PlayAnim("empty");
            Assert.IsFalse(s.IsPlaying);
            s.PlayAnim("missing");
            Assert.IsFalse(s.IsPlaying);
            Assert.IsFalse(a.IsAnimating);
            EngineProbe.RunFrames(2, Step);
            s.PlayAnim("kept");
            Assert.IsTrue(s.IsPlaying);
            Assert.AreEqual("1:0", State(s));
        }
    }
}
