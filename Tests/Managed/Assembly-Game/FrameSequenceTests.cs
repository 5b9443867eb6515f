using System.Collections.Generic;
using System.Globalization;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // Frame stepping of plain, grid and multi-part animations, read as the sequences they yield.
    [TestFixture]
    public class FrameSequenceTests
    {
        // Frame i of an animation made here carries i in its rectangle's x.
        internal static SPRITE_FRAME[] Numbered(int count, float offset = 0f)
        {
            var frames = new SPRITE_FRAME[count];
            for (int i = 0; i < count; ++i)
            {
                frames[i] = new SPRITE_FRAME(0f);
                frames[i].texRect = new Rect(offset + i, 0f, 1f, 1f);
            }
            return frames;
        }

        internal static FrameAnimation Animation(int count, int loops, bool pingPong)
        {
            var a = new FrameAnimation();
            a.SetAnim(Numbered(count));
            a.loopCycles = loops;
            a.pingPong = pingPong;
            return a;
        }

        // The frames yielded until the end (or 40 of them), as "0 1 2 end"; `counter`, when
        // given, is read after each frame into `counters`.
        static string Run(IFrameSequence a, System.Func<int> counter = null, List<int> counters = null)
        {
            var shown = new List<string>();
            SPRITE_FRAME f = new SPRITE_FRAME(0f);
            for (int i = 0; i < 40; ++i)
            {
                if (!a.GetNextFrame(ref f))
                    return string.Join(" ", shown.ToArray()) + " end";
                shown.Add(f.texRect.x.ToString(CultureInfo.InvariantCulture));
                if (counter != null)
                    counters.Add(counter());
            }
            return string.Join(" ", shown.ToArray());
        }

        [TestCase(4, 0, false, false, "0 1 2 3 end")]
        [TestCase(4, 1, true, false, "0 1 2 3 2 1 0 1 2 3 2 1 0 end")]
        [TestCase(4, 1, false, true, "3 2 1 0 3 2 1 0 end")]
        [TestCase(4, 2, false, false, "0 1 2 3 0 1 2 3 0 1 2 3 end")]
        [TestCase(1, 0, true, false, "0 0 end")]
        [TestCase(0, -1, false, false, " end")]
        public void StepsYieldTheSequence(int count, int loops, bool pingPong, bool reverse, string expected)
        {
            FrameAnimation a = Animation(count, loops, pingPong);
            if (reverse)
                a.PlayInReverse();
            Assert.AreEqual(expected, Run(a));
        }

        [Test]
        public void EndlessLoopsNeverEndAndTheEndKeepsTheLastFrame()
        {
            FrameAnimation forever = Animation(3, -1, false);
            Assert.AreEqual("0 1 2 0 1 2 0 1 2 0", Run(forever).Substring(0, 19));
            Assert.AreEqual(-1, forever.GetDuration());
            Assert.AreEqual(-1, forever.GetFramesDisplayed());

            FrameAnimation once = Animation(3, 0, false);
            Run(once);
            Assert.AreEqual(2, once.CurFrame, "an ended animation stays on its last frame");
        }

        [Test]
        public void DurationAndFramesDisplayedCountLoopsAndPingPong()
        {
            FrameAnimation a = Animation(10, 2, true);
            a.frameRate = 20f;
            a.CalcLength();
            Assert.AreEqual(0.5f, a.Length, 1e-6f);
            Assert.AreEqual(3f, a.GetDuration(), 1e-5f);
            Assert.AreEqual(60, a.GetFramesDisplayed());
        }

        [Test]
        public void WrappedUVFramesReturnToTheLeftEdgeOneRowLower()
        {
            var a = new FrameAnimation();
            SPRITE_FRAME[] f = a.BuildWrappedUVAnim(new Vector2(0.5f, 0.75f), new Vector2(0.25f, 0.25f), 4);
            CollectionAssert.AreEqual(new[] { 0.5f, 0.75f, 0f, 0.25f }, new[] { f[0].texRect.x, f[1].texRect.x, f[2].texRect.x, f[3].texRect.x });
            CollectionAssert.AreEqual(new[] { 0.75f, 0.75f, 0.5f, 0.5f }, new[] { f[0].texRect.y, f[1].texRect.y, f[2].texRect.y, f[3].texRect.y });
            Assert.AreEqual(0.25f, f[3].texRect.width);
        }

        [Test]
        public void GridCellsRunAcrossRowsDownwardsAndTheRestStayZero()
        {
            var a = new FrameAnimation();
            SPRITE_FRAME[] f = a.BuildUVAnim(new Vector2(0f, 0.5f), new Vector2(0.5f, 0.5f), 2, 2, 5);
            Assert.AreEqual(5, f.Length);
            Assert.AreEqual(new Rect(0.5f, 0.5f, 0.5f, 0.5f), f[1].texRect);
            Assert.AreEqual(new Rect(0f, 0f, 0.5f, 0.5f), f[2].texRect);
            Assert.AreEqual(new Rect(0.5f, 0f, 0.5f, 0.5f), f[3].texRect);
            Assert.AreEqual(new Rect(0f, 0f, 0f, 0f), f[4].texRect, "beyond columns × rows");
            Assert.AreEqual(Vector2.zero, f[4].extentScale);
            Assert.AreEqual(5f / 15f, a.Length, 1e-6f);
        }

        [TestCase(1, 1, 4, -1)]
        [TestCase(0, 0, 3, 1)]
        public void APositionOverTheWholePlayPicksLoopFrameAndDirection(int loops, int numLoops, int frame, int dir)
        {
            FrameAnimation a = Animation(5, loops, true);
            a.SetPosition(0.75f);
            Assert.AreEqual(numLoops, a.NumLoops);
            Assert.AreEqual(frame, a.CurFrame);
            Assert.AreEqual(dir, a.StepDir);
        }

        [Test]
        public void FrameGettersAnswerTheNearestFrameOrTheDefault()
        {
            FrameAnimation a = Animation(4, 0, false);
            a.SetCurrentFrame(99);
            Assert.AreEqual(5, a.CurFrame, "the current frame clamps to count + 1");
            Assert.AreEqual(3f, a.GetCurrentFrame().texRect.x);
            Assert.AreEqual(3f, a.GetFrame(7).texRect.x);
            Assert.AreEqual(0f, a.GetFrame(-3).texRect.x);

            var empty = new FrameAnimation();
            Assert.AreEqual(new Rect(0f, 0f, 1f, 1f), empty.GetCurrentFrame().texRect);
            SPRITE_FRAME untouched = new SPRITE_FRAME(0f);
            untouched.texRect = new Rect(7f, 7f, 7f, 7f);
            Assert.IsFalse(empty.GetNextFrame(ref untouched));
            Assert.AreEqual(7f, untouched.texRect.x, "an empty animation changes nothing");
        }

        [Test]
        public void ACopyOwnsItsFramesAndKeepsThePlayingPosition()
        {
            FrameAnimation a = Animation(4, 1, true);
            a.name = "walk";
            a.onAnimEnd = FrameAnimation.END_ACTION.DestroyObject;
            SPRITE_FRAME f = new SPRITE_FRAME(0f);
            a.GetNextFrame(ref f);
            a.GetNextFrame(ref f);
            FrameAnimation b = a.Clone();
            a.frames[0].texRect = new Rect(42f, 0f, 1f, 1f);
            Assert.AreEqual(0f, b.frames[0].texRect.x);
            Assert.AreEqual("walk", b.name);
            Assert.AreEqual(FrameAnimation.END_ACTION.DestroyObject, b.onAnimEnd);
            Assert.AreEqual(1, b.CurFrame);
            Assert.AreEqual("2 3 2 1 0 1 2 3 2 1 0 end", Run(b));
        }

        [Test]
        public void AStateBecomesAnAnimationWithItsRecordsAndTiming()
        {
            var s = new TextureSequence("Blink");
            s.frameRecords = new[] { new SpriteFrameRecord(), new SpriteFrameRecord() };
            s.frameRecords[1].texRect = new Rect(0.5f, 0f, 0.5f, 0.5f);
            s.loopCycles = 3;
            s.frameRate = 30f;
            s.onAnimEnd = (int)FrameAnimation.END_ACTION.HideSprite;
            var a = new FrameAnimation();
            a.CopyFrom(s, 4);
            Assert.AreEqual(4, a.index);
            Assert.AreEqual("Blink", a.name);
            Assert.AreEqual(2, a.GetFrameCount());
            Assert.AreEqual(new Rect(0.5f, 0f, 0.5f, 0.5f), a.frames[1].texRect);
            Assert.AreEqual(FrameAnimation.END_ACTION.HideSprite, a.onAnimEnd);
            Assert.AreEqual(2f / 30f, a.Length, 1e-6f);

            var untouched = new FrameAnimation();
            untouched.CopyFrom(null, 2);
            Assert.AreEqual(-1, untouched.index, "no source changes nothing");
        }

        static GridFrameAnimation Part(int count, float offset)
        {
            var p = new GridFrameAnimation();
            p.SetAnim(Numbered(count, offset));
            return p;
        }

        static MultiFrameAnimation TwoParts(int loops, bool pingPong)
        {
            var m = new MultiFrameAnimation();
            m.parts = new[] { Part(3, 0f), Part(3, 10f) };
            m.loopCycles = loops;
            m.pingPong = pingPong;
            m.Reset();
            return m;
        }

        [Test]
        public void PartsPlayOneAfterAnotherAndCountTheirFrames()
        {
            var counters = new List<int>();
            MultiFrameAnimation m = TwoParts(0, false);
            Assert.AreEqual("0 1 2 10 11 12 end", Run(m, () => m.FrameCounter, counters));
            CollectionAssert.AreEqual(new[] { 0, 1, 2, 3, 4, 5 }, counters);
        }

        [Test]
        public void ALoopingMultiPartAnimationRestartsAtTheFirstPart()
        {
            MultiFrameAnimation m = TwoParts(1, false);
            Assert.AreEqual("0 1 2 10 11 12 0 1 2 10 11 12 end", Run(m));
            Assert.AreEqual(1, m.NumLoops);
        }

        [Test]
        public void EmptyMultiPartAndGridAnimationsGiveNothing()
        {
            Assert.AreEqual(" end", Run(new MultiFrameAnimation()));
            var grid = new GridFrameAnimation();
            grid.cellCount = 0;
            Assert.IsNull(grid.BuildUVAnim((SpriteRoot)null));
            var forever = new MultiFrameAnimation();
            forever.loopCycles = -1;
            forever.parts = new[] { Part(2, 0f) };
            forever.CalcDuration();
            Assert.AreEqual(-1f, forever.Duration);
        }

        [Test]
        public void MultiPartDurationAddsPartsDoublesForPingPongAndCountsLoops()
        {
            MultiFrameAnimation m = TwoParts(1, true);
            m.CalcDuration();
            Assert.AreEqual(((3f + 3f) / 15f) * 2f * 2f, m.Duration, 1e-5f);
            Assert.AreEqual(6, m.GetFramesDisplayed());
            MultiFrameAnimation copy = m.Clone();
            m.parts[0].frames[0].texRect = new Rect(99f, 0f, 1f, 1f);
            Assert.AreEqual(0f, copy.parts[0].frames[0].texRect.x, "a copy clones its parts");
        }

        [Test]
        public void GridPartsTurnPixelCellsIntoUVFramesOfTheirSprite()
        {
            var go = new GameObject("grid");
            try
            {
                QuadProbeSprite s = go.AddComponent<QuadProbeSprite>();
                s.SetPixelDimensions(256, 256);
                var grid = new GridFrameAnimation();
                grid.gridOrigin = new Vector2(64, 127);
                grid.cellSize = new Vector2(64, 64);
                grid.columns = 2;
                grid.rows = 2;
                grid.cellCount = 3;
                SPRITE_FRAME[] f = grid.BuildUVAnim(s);
                Assert.AreEqual(3, f.Length);
                Assert.AreEqual(new Rect(0.25f, 0.5f, 0.25f, 0.25f), f[0].texRect);
                Assert.AreEqual(new Rect(0.5f, 0.5f, 0.25f, 0.25f), f[1].texRect);
                Assert.AreEqual(new Rect(0.25f, 0.25f, 0.25f, 0.25f), f[2].texRect);
                GridFrameAnimation copy = grid.Clone();
                Assert.AreEqual(3, copy.cellCount);
                Assert.AreEqual(3, copy.GetFrameCount());
            }
            finally
            {
                Object.DestroyImmediate(go);
            }
        }
    }
}
