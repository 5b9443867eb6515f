using System;
using System.Diagnostics;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameBenchmarks
{
    // The system timer, not the game's throttle of the same name.
    using Stopwatch = System.Diagnostics.Stopwatch;

    // State sprites playing a looping eight-frame state at 15 frames per second, stepped by the
    // animated-sprite updater on the player loop, and the plain loop making the same frame changes.
    public static class SpriteAnimationScenes
    {
        const int Frames = 8;

        static StateSprite[] sprites = new StateSprite[0];
        static SPRITE_FRAME[] cells;

        static SPRITE_FRAME[] Cells()
        {
            if (cells == null)
                cells = new FrameAnimation().BuildUVAnim(new Vector2(0f, 0.75f), new Vector2(0.25f, 0.25f), 4, 2, Frames);
            return cells;
        }

        // The sprites are centred on their pivot, so a frame change through the updater writes the
        // same texture rectangle and UVs as SetFrame does, and leaves the vertices alone as well.
        public static void Build(int count)
        {
            DestroyAll();
            sprites = new StateSprite[count];
            for (int i = 0; i < count; ++i)
            {
                StateSprite s = StateSprite.Create("sprite " + i, new Vector3(i % 25, i / 25, 0f));
                s.width = 1f;
                s.height = 1f;
                s.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
                var state = new FrameAnimation();
                state.SetAnim((SPRITE_FRAME[])Cells().Clone());
                state.frameRate = 15f;
                state.loopCycles = -1;
                state.index = 0;
                s.AddAnimation(state);
                s.Start();
                s.PlayAnimationIndex(0);
                sprites[i] = s;
            }
        }

        public static void SetPlaying(bool on)
        {
            foreach (StateSprite s in sprites)
            {
                if (on)
                    s.UnpauseAnim();
                else
                    s.PauseAnimation();
            }
        }

        // The shown frames' x positions summed, to check that the updater moved them.
        public static float FrameSum()
        {
            float sum = 0f;
            foreach (StateSprite s in sprites)
                sum += s.Frame.texRect.x;
            return sum;
        }

        // The best time in nanoseconds of one SetFrame per sprite, the frame moving on each round.
        public static double SetFrameLoop(int rounds)
        {
            SPRITE_FRAME[] f = Cells();
            double best = double.MaxValue;
            Stopwatch watch = new Stopwatch();
            for (int round = 0; round < rounds; ++round)
            {
                SPRITE_FRAME next = f[round % Frames];
                watch.Reset();
                watch.Start();
                for (int i = 0; i < sprites.Length; ++i)
                    sprites[i].SetFrame(next);
                watch.Stop();
                best = Math.Min(best, watch.Elapsed.TotalMilliseconds * 1e6);
            }
            return best;
        }

        public static void DestroyAll()
        {
            foreach (StateSprite s in sprites)
            {
                if (s != null)
                    Object.DestroyImmediate(s.gameObject);
            }
            sprites = new StateSprite[0];
        }
    }
}
