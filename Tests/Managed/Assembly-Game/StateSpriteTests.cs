using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // State and pixel sprites stepped by the animated-sprite updater on real frames of the
    // stepped clock. Frame i of an animation made here carries i in its rectangle's x.
    [TestFixture]
    public class StateSpriteTests
    {
        readonly List<GameObject> made = new List<GameObject>();
        int completions;

        // The first frame makes the engine's frame managers, which coroutines and delayed calls need.
        [SetUp]
        public void ResetCount()
        {
            EngineProbe.RunFrames(1, 0.01f);
            completions = 0;
        }

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject go in made)
                Object.DestroyImmediate(go);
            made.Clear();
        }

        void Count(SpriteBase s) { ++completions; }

        static FrameAnimation State(int frames, float fps, int loops, FrameAnimation.END_ACTION end, int index)
        {
            FrameAnimation a = FrameSequenceTests.Animation(frames, loops, false);
            a.frameRate = fps;
            a.onAnimEnd = end;
            a.index = index;
            a.name = "state" + index;
            a.CalcLength();
            return a;
        }

        // The default frame of the sprites made by Sprite.
        static readonly Rect kStatic = new Rect(0.5f, 0.5f, 0.25f, 0.25f);

        // A state sprite woken with kStatic as its default frame, playing these animations.
        StateSprite Sprite(params FrameAnimation[] states)
        {
            var go = new GameObject("state");
            made.Add(go);
            go.SetActive(false);
            StateSprite s = go.AddComponent<StateSprite>();
            s.defaultFrameRecord.texRect = kStatic;
            go.SetActive(true);
            s.width = 16;
            s.height = 16;
            foreach (FrameAnimation a in states)
                s.AddAnimation(a);
            s.Start();
            s.SetAnimCompleteDelegate(Count);
            return s;
        }

        static float Shown(SpriteRoot s) { return s.Frame.texRect.x; }

        [Test]
        public void PlayingFromAFrameShowsItAtOnceAndTheUpdaterAdvancesIt()
        {
            StateSprite s = Sprite(State(8, 10, -1, FrameAnimation.END_ACTION.Stay, 0));
            s.PlayAnimationAt(s.Animations[0], 2);
            Assert.AreEqual(2f, Shown(s));
            Assert.AreEqual(2, s.CurAnim.CurFrame);
            Assert.IsTrue(s.IsAnimating);
            Assert.AreEqual(0, s.CurAnimIndex);
            EngineProbe.RunFrames(1, 0.11f);
            Assert.AreEqual(3f, Shown(s));
            EngineProbe.RunFrames(2, 0.11f);
            Assert.AreEqual(5f, Shown(s));
        }

        [Test]
        public void ALongStepAdvancesAsManyFramesAsItsTimeHolds()
        {
            StateSprite s = Sprite(State(10, 15, -1, FrameAnimation.END_ACTION.Stay, 0));
            s.PlayState(0);
            s.PauseAnimation();
            Assert.IsTrue(s.StepAnim(0.1f));
            Assert.AreEqual(1f, Shown(s), "0.1 s at 15 fps is one frame and a half");
            Assert.AreEqual(0.1f - 1f / 15f, s.FrameTimer, 1e-4f);
            Assert.IsTrue(s.StepAnim(0.25f));
            Assert.AreEqual(5f, Shown(s), "with 0.0333 s left over, 0.25 s more gives four frames");
            Assert.IsTrue(s.StepAnim(-3f));
            Assert.AreEqual(5f, Shown(s), "a negative step counts as none");
        }

        [Test]
        public void AOneFrameStateThatStaysReportsItsEndOneFrameTimeLater()
        {
            StateSprite s = Sprite(State(1, 15, 0, FrameAnimation.END_ACTION.Stay, 0));
            s.PlayAnimationIndex(0);
            Assert.AreEqual(0f, Shown(s));
            Assert.IsFalse(s.IsAnimating, "a still picture does not animate");
            EngineProbe.RunFrames(3, 0.02f);
            Assert.AreEqual(0, completions, "not before 1/15 s");
            EngineProbe.RunFrames(2, 0.02f);
            Assert.AreEqual(1, completions);
            EngineProbe.RunFrames(4, 0.02f);
            Assert.AreEqual(1, completions);
        }

        [Test]
        public void PlayDefaultReportsOnceAndStartsTheDefaultState()
        {
            StateSprite s = Sprite(State(3, 10, -1, FrameAnimation.END_ACTION.Stay, 0),
                                   State(2, 10, 0, FrameAnimation.END_ACTION.PlayDefault, 1));
            s.PlayAnimationIndex(1);
            EngineProbe.RunFrames(3, 0.11f);
            Assert.AreEqual(1, completions);
            Assert.AreSame(s.Animations[0], s.CurAnim);
            Assert.IsTrue(s.IsAnimating);
            Assert.AreEqual(0, s.CurAnimIndex);
        }

        [Test]
        public void DestroyObjectReportsOnceAndTheObjectGoes()
        {
            StateSprite s = Sprite(State(2, 10, 0, FrameAnimation.END_ACTION.DestroyObject, 0));
            GameObject go = s.gameObject;
            s.PlayAnimationIndex(0);
            EngineProbe.RunFrames(4, 0.11f);
            Assert.AreEqual(1, completions);
            Assert.IsTrue(go == null, "the game object is destroyed");
        }

        [TestCase(FrameAnimation.END_ACTION.Stay, 2f, true, false)]
        [TestCase(FrameAnimation.END_ACTION.ShowStatic, 0.5f, true, false)]
        [TestCase(FrameAnimation.END_ACTION.HideSprite, 2f, true, true)]
        [TestCase(FrameAnimation.END_ACTION.DeactivateObject, 2f, false, false)]
        public void EndActionsLeaveTheirPicture(FrameAnimation.END_ACTION end, float shown, bool active, bool hidden)
        {
            StateSprite s = Sprite(State(3, 10, 0, end, 0));
            s.PlayAnimationIndex(0);
            EngineProbe.RunFrames(4, 0.11f);
            Assert.AreEqual(shown, Shown(s));
            Assert.AreEqual(1, completions);
            Assert.IsFalse(s.IsAnimating);
            Assert.IsNull(s.CurAnim);
            Assert.AreEqual(active, s.gameObject.activeSelf);
            Assert.AreEqual(hidden, s.IsHidden);
            if (!active)
            {
                s.gameObject.SetActive(true);
                EngineProbe.RunFrames(2, 0.11f);
                Assert.IsTrue(s.gameObject.activeSelf, "an ended animation does not come back with its object");
            }
        }

        [Test]
        public void JumpingOnAPausedSpriteShowsTheFrameAndStaysPaused()
        {
            StateSprite s = Sprite(State(8, 10, -1, FrameAnimation.END_ACTION.Stay, 0));
            s.PlayAnimationIndex(0);
            s.PauseAnimation();
            s.JumpToFrame(5);
            Assert.AreEqual(5f, Shown(s));
            EngineProbe.RunFrames(3, 0.11f);
            Assert.AreEqual(5f, Shown(s));
            Assert.IsFalse(s.IsAnimating);
            s.ShowFrame(0, 6);
            Assert.AreEqual(6f, Shown(s));
            Assert.IsFalse(s.IsAnimating);
        }

        [Test]
        public void BlendingFadesTheFrameOutWhileTheSecondUVsHoldTheNextOne()
        {
            FrameAnimation a = State(4, 10, -1, FrameAnimation.END_ACTION.Stay, 0);
            for (int i = 0; i < 4; ++i)
                a.frames[i].texRect = new Rect(0.25f * i, 0f, 0.25f, 1f);
            StateSprite s = StateSprite.Create("blend", Vector3.zero);
            made.Add(s.gameObject);
            s.blendFrames = true;
            s.AddAnimation(a);
            s.Start();
            Assert.IsTrue(s.Geometry.UseUV2);
            s.PlayAnimationIndex(0);
            Assert.AreEqual(1f, s.color.a, 1e-4f);
            Assert.AreEqual(0.25f, s.Geometry.uvs2[1].x, 1e-6f, "the second UV set shows frame 1");
            EngineProbe.RunFrames(1, 0.03f);
            float first = s.color.a;
            EngineProbe.RunFrames(1, 0.03f);
            float second = s.color.a;
            Assert.AreEqual(0.7f, first, 0.01f);
            Assert.AreEqual(0.4f, second, 0.01f);
            Assert.AreEqual(0f, Shown(s));
            EngineProbe.RunFrames(1, 0.05f);
            Assert.AreEqual(0.25f, Shown(s));
            Assert.AreEqual(0.5f, s.Geometry.uvs2[1].x, 1e-6f, "after the change the next one is frame 2");
            Assert.AreEqual(0.9f, s.color.a, 0.01f);
        }

        [Test]
        public void BlendingLooksAheadWithoutShorteningTheLoops()
        {
            var shown = new List<string>();
            foreach (bool blend in new[] { false, true })
            {
                StateSprite s = StateSprite.Create("loops", Vector3.zero);
                made.Add(s.gameObject);
                s.blendFrames = blend;
                s.AddAnimation(State(3, 10, 1, FrameAnimation.END_ACTION.Stay, 0));
                s.Start();
                s.PlayAnimationIndex(0);
                s.PauseAnimation();
                var seen = new List<string> { Shown(s).ToString() };
                while (s.StepAnim(0.1001f) && seen.Count < 20)
                    seen.Add(Shown(s).ToString());
                shown.Add(string.Join(" ", seen.ToArray()));
            }
            Assert.AreEqual("0 1 2 0 1 2", shown[0]);
            Assert.AreEqual(shown[0], shown[1], "blended frames play the same passes");
        }

        [Test]
        public void APixelSpriteBlendsTowardsTheNextPartAndPlaysEveryPass()
        {
            MultiFrameAnimation m = Multi(FrameAnimation.END_ACTION.Stay, 2, 2);
            m.loopCycles = 1;
            PixelSprite s = PixelSprite.Create("blend", Vector3.zero);
            made.Add(s.gameObject);
            s.blendFrames = true;
            s.AddAnimation(m);
            s.Start();
            s.PlayAnimationIndex(0);
            s.PauseAnimation();
            var seen = new List<string> { Shown(s).ToString() };
            var next = new List<string> { s.Geometry.uvs2[1].x.ToString() };
            while (s.StepAnim(0.1001f) && seen.Count < 20)
            {
                seen.Add(Shown(s).ToString());
                next.Add(s.Geometry.uvs2[1].x.ToString());
            }
            Assert.AreEqual("0 1 10 11 0 1 10 11", string.Join(" ", seen.ToArray()));
            Assert.AreEqual("1 10 11 0 1 10 11", string.Join(" ", next.GetRange(0, 7).ToArray()), "the second UVs hold the frame after");
        }

        [Test]
        public void PlayIfNotCurrentLeavesARunningStateAndRestartsAnEndedOne()
        {
            StateSprite s = Sprite(State(2, 10, -1, FrameAnimation.END_ACTION.Stay, 0),
                                   State(2, 10, 0, FrameAnimation.END_ACTION.Stay, 1),
                                   State(4, 10, 0, FrameAnimation.END_ACTION.Stay, 2));
            s.PlayIfNotCurrent(2);
            EngineProbe.RunFrames(2, 0.11f);
            Assert.AreEqual(2f, Shown(s));
            s.PlayIfNotCurrent(2);
            s.PlayIfNotCurrent("state2");
            s.PlayIfNotCurrent(s.Animations[2]);
            Assert.AreEqual(2f, Shown(s), "a running state is not restarted");
            EngineProbe.RunFrames(3, 0.11f);
            Assert.IsFalse(s.IsAnimating);
            s.PlayIfNotCurrent(2);
            Assert.AreEqual(0f, Shown(s), "an ended state plays again");
            Assert.IsTrue(s.IsAnimating);
        }

        [Test]
        public void ABadIndexOrNameLogsAndLeavesThePicture()
        {
            StateSprite s = Sprite(State(4, 10, -1, FrameAnimation.END_ACTION.Stay, 0));
            s.PlayAnimationAt(s.Animations[0], 3);
            using (var log = new LogRecorder())
            {
                s.SetState(s.GetStateIndex("no such state"));
                s.PlayAnimationIndex(7);
                s.PlayAnimationNamed("missing");
                s.PlayAnimInReverse("missing");
                Assert.IsTrue(log.Contains("-1"), "the index is named");
                Assert.IsTrue(log.Contains("7"));
                Assert.IsTrue(log.Contains("missing"));
                Assert.AreEqual(4, log.lines.Count);
            }
            Assert.AreEqual(3f, Shown(s));
            Assert.AreSame(s.Animations[0], s.CurAnim);
        }

        [Test]
        public void StoredStatesBecomeAnimationsFoundByNameWithoutRegardToCase()
        {
            var go = new GameObject("stored");
            made.Add(go);
            go.SetActive(false);
            StateSprite s = go.AddComponent<StateSprite>();
            var idle = new TextureSequence("Idle");
            var blink = new TextureSequence("Blink");
            blink.frameRecords = new[] { new SpriteFrameRecord(), new SpriteFrameRecord() };
            blink.frameRecords[1].texRect = new Rect(0.5f, 0f, 0.5f, 0.5f);
            blink.loopCycles = -1;
            s.states = new[] { idle, blink };
            go.SetActive(true);
            Assert.AreEqual(2, s.Animations.Length);
            Assert.AreEqual(1, s.GetStateIndex("BLINK"));
            Assert.AreEqual(-1, s.GetStateIndex("wink"));
            Assert.AreEqual(1, s.Animations[1].index);
            s.Start();
            s.PlayAnimationNamed("Blink", 1);
            Assert.AreEqual(0.5f, s.Frame.texRect.x);
            Assert.AreSame(blink, s.DefaultState == idle ? blink : null, "the default state is the one at defaultAnim");

            StateSprite copy = StateSprite.Create("copy", Vector3.zero);
            made.Add(copy.gameObject);
            copy.CopyStates(s);
            Assert.AreEqual(2, copy.States.Length);
            Assert.AreNotSame(blink, copy.States[1], "states are copied deeply");
            Assert.AreEqual(new Rect(0.5f, 0f, 0.5f, 0.5f), copy.Animations[1].frames[1].texRect);
            copy.States[1].frameRecords[1].texRect = new Rect(0f, 0f, 0f, 0f);
            Assert.AreEqual(0.5f, blink.frameRecords[1].texRect.x);
        }

        [Test]
        public void AStateWithoutFramesShowsTheStaticFrameAndEndsOnce()
        {
            FrameAnimation self = State(0, 10, 0, FrameAnimation.END_ACTION.PlayDefault, 0);
            StateSprite s = Sprite(self);
            s.PlayAnimationIndex(0);
            Assert.AreEqual(1, completions, "the default that is itself is not replayed for ever");
            Assert.AreEqual(0.5f, Shown(s));
            Assert.IsFalse(s.IsAnimating);
            s.PlayAnimInReverse(0);
            Assert.AreEqual(2, completions);
        }

        [Test]
        public void ReversePlayFromAFrameRunsBackwardsAndAOneFrameReverseReportsOnlyWhenAsked()
        {
            StateSprite s = Sprite(State(6, 10, 0, FrameAnimation.END_ACTION.Stay, 0),
                                   State(1, 10, 0, FrameAnimation.END_ACTION.Stay, 1));
            s.PlayAnimInReverse(0, 4);
            Assert.AreEqual(4f, Shown(s));
            EngineProbe.RunFrames(2, 0.11f);
            Assert.AreEqual(2f, Shown(s));
            s.PlayAnimInReverse(1, 0);
            Assert.AreEqual(1, completions);
            s.SetAnimCompleteDelegate(null);
            Assert.DoesNotThrow(() => s.PlayAnimInReverse(1, 0));
        }

        [Test]
        public void AddedDelegatesCombineAndSetReplacesThem()
        {
            StateSprite s = Sprite(State(1, 0, 0, FrameAnimation.END_ACTION.Stay, 0));
            int added = 0;
            SpriteAnimDoneDelegate other = b => ++added;
            s.AnimDoneDelegate += other;
            s.PlayAnimationIndex(0);
            Assert.AreEqual(1, completions, "a frame rate of 0 reports at once");
            Assert.AreEqual(1, added);
            s.AnimDoneDelegate -= other;
            s.PlayAnimationIndex(0);
            Assert.AreEqual(2, completions);
            Assert.AreEqual(1, added);
            s.AnimDoneDelegate += other;
            s.SetAnimCompleteDelegate(null);
            s.PlayAnimationIndex(0);
            Assert.AreEqual(2, completions);
            Assert.AreEqual(1, added, "set replaces what was added");
        }

        [Test]
        public void DisablingPausesAndEnablingResumesAPlayingState()
        {
            StateSprite s = Sprite(State(8, 10, -1, FrameAnimation.END_ACTION.Stay, 0));
            s.PlayAnimationIndex(0);
            s.enabled = false;
            int listed = SpriteAnimator.ListedCount;
            EngineProbe.RunFrames(2, 0.11f);
            Assert.AreEqual(0f, Shown(s));
            s.enabled = true;
            Assert.AreEqual(listed + 1, SpriteAnimator.ListedCount);
            EngineProbe.RunFrames(1, 0.11f);
            Assert.AreEqual(1f, Shown(s));
            s.StopAnim();
            Assert.AreEqual(kStatic, s.Frame.texRect, "stopping shows the default frame");
            Assert.AreEqual(listed, SpriteAnimator.ListedCount);
        }

        [Test]
        public void ASpriteThatOutlivesTheUpdaterAnimatesWhenPlayedAgain()
        {
            StateSprite s = Sprite(State(8, 10, -1, FrameAnimation.END_ACTION.Stay, 0));
            s.PlayAnimationIndex(0);
            Object.DestroyImmediate(SpriteAnimator.Instance.gameObject);
            Assert.IsFalse(s.IsAnimating, "the sprite has left the updater with its list");
            s.PlayAnimationIndex(0);
            Assert.IsTrue(s.IsAnimating);
            EngineProbe.RunFrames(2, 0.11f);
            Assert.AreEqual(2f, Shown(s), "the new updater steps it");
        }

        [Test]
        public void APlayOnStartStatePlaysOnlyWhenItExists()
        {
            StateSprite plays = StateSprite.Create("plays", Vector3.zero);
            made.Add(plays.gameObject);
            plays.playAnimOnStart = true;
            plays.AddAnimation(State(3, 10, -1, FrameAnimation.END_ACTION.Stay, 0));
            plays.Start();
            Assert.IsTrue(plays.IsAnimating);

            StateSprite none = StateSprite.Create("none", Vector3.zero);
            made.Add(none.gameObject);
            none.playAnimOnStart = true;
            none.defaultAnim = 1;
            none.AddAnimation(State(3, 10, -1, FrameAnimation.END_ACTION.Stay, 0));
            none.Start();
            Assert.IsFalse(none.IsAnimating);
        }

        [Test]
        public void AStateSpriteAltIsReadyBeforeItsStartAndPlaysItsStates()
        {
            var go = new GameObject("alt");
            made.Add(go);
            go.SetActive(false);
            StateSpriteAlt s = go.AddComponent<StateSpriteAlt>();
            var blink = new TextureSequence("Blink");
            blink.frameRecords = new[] { new SpriteFrameRecord(), new SpriteFrameRecord() };
            blink.frameRecords[1].texRect = new Rect(0.25f, 0f, 0.25f, 1f);
            s.states = new[] { blink };
            go.SetActive(true);
            Assert.IsNotNull(s.Geometry, "woken sprites have their geometry before Start");
            s.PlayAnimationIndex(0, 1);
            Assert.AreEqual(0.25f, Shown(s));
            Assert.IsTrue(s.Started, "playing starts the sprite first");
        }

        static MultiFrameAnimation Multi(FrameAnimation.END_ACTION end, params int[] partSizes)
        {
            var m = new MultiFrameAnimation();
            m.frameRate = 10f;
            m.onAnimEnd = end;
            m.name = "multi";
            float offset = 0f;
            foreach (int n in partSizes)
            {
                var p = new GridFrameAnimation();
                p.SetAnim(FrameSequenceTests.Numbered(n, offset));
                m.AppendClip(p);
                offset += 10f;
            }
            return m;
        }

        PixelSprite Pixel(params MultiFrameAnimation[] anims)
        {
            PixelSprite s = PixelSprite.Create("pixel", Vector3.zero);
            made.Add(s.gameObject);
            foreach (MultiFrameAnimation m in anims)
                s.AddAnimation(m);
            s.Start();
            s.SetAnimCompleteDelegate(Count);
            return s;
        }

        [Test]
        public void APixelSpritePlaysItsPartsInOrderAndDestroysAtTheEnd()
        {
            PixelSprite s = Pixel(Multi(FrameAnimation.END_ACTION.DestroyObject, 2, 2));
            GameObject go = s.gameObject;
            Assert.AreEqual(0, s.GetStateIndex("MULTI"));
            s.SetState(0);
            var shown = new List<float> { Shown(s) };
            for (int i = 0; i < 3; ++i)
            {
                EngineProbe.RunFrames(1, 0.11f);
                shown.Add(Shown(s));
            }
            CollectionAssert.AreEqual(new[] { 0f, 1f, 10f, 11f }, shown);
            EngineProbe.RunFrames(2, 0.11f);
            Assert.AreEqual(1, completions, "reported once");
            Assert.IsTrue(go == null);
        }

        [Test]
        public void APixelSpriteOneFrameStayReportsLaterWithoutAnimating()
        {
            PixelSprite s = Pixel(Multi(FrameAnimation.END_ACTION.Stay, 1));
            s.PlayAnimationIndex(0);
            Assert.IsFalse(s.IsAnimating);
            Assert.AreEqual(0, completions);
            EngineProbe.RunFrames(6, 0.02f);
            Assert.AreEqual(1, completions);
        }

        [Test]
        public void APixelSpritePlayIfNotCurrentRestartsOnlyAPausedAnimation()
        {
            PixelSprite s = Pixel(Multi(FrameAnimation.END_ACTION.Stay, 3, 3));
            s.PlayAnimationIndex(0);
            EngineProbe.RunFrames(2, 0.11f);
            s.PlayIfNotCurrent(0);
            Assert.AreEqual(2f, Shown(s));
            s.PauseAnimation();
            s.PlayIfNotCurrent(0);
            Assert.AreEqual(0f, Shown(s));
            Assert.IsTrue(s.IsAnimating);
            using (var log = new LogRecorder())
            {
                s.PlayAnimationIndex(3);
                Assert.IsTrue(log.Contains("3"));
            }
            Assert.AreEqual(0f, Shown(s));
        }
    }
}
