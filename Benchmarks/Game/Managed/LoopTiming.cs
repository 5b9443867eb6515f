using System;
using System.Diagnostics;

namespace GameBenchmarks
{
    // The system timer, not the game's throttle of the same name.
    using Stopwatch = System.Diagnostics.Stopwatch;

    public static class LoopTiming
    {
        // The fastest of the rounds, in nanoseconds: the managed work without the scheduler's noise.
        public static double Best(Action action, int rounds)
        {
            double best = double.MaxValue;
            Stopwatch watch = new Stopwatch();
            for (int i = 0; i < rounds; ++i)
            {
                watch.Reset();
                watch.Start();
                action();
                watch.Stop();
                best = Math.Min(best, watch.Elapsed.TotalMilliseconds * 1e6);
            }
            return best;
        }
    }
}
