using System.Diagnostics;
using OrvelEngine;

namespace GameBenchmarks
{
    // The system timer, not the game's throttle of the same name.
    using Stopwatch = System.Diagnostics.Stopwatch;

    // The sound manager's effect pool: PlayClip then StopSource of the same handle, in pairs.
    public static class SoundLoops
    {
        static SoundManager sounds;
        static AudioClip clip;

        public static bool Setup()
        {
            if (sounds != null)
                return true;
            sounds = new GameObject("BenchmarkSounds").AddComponent<SoundManager>();
            clip = AudioClip.Create("tick", 4410, 1, 44100, false, false);
            return sounds != null && clip != null;
        }

        // Whether every pair of the last run found a free slot.
        public static bool lastPairsPlayed;

        // Runs the pairs. Returns nothing, so that the call itself allocates no boxed result
        // where the managed bytes of the pairs are counted.
        public static void Pairs(int count)
        {
            bool played = true;
            for (int i = 0; i < count; ++i)
            {
                int handle = sounds.PlayClip(clip, false, false);
                played &= handle != -1;
                sounds.StopSource(handle);
            }
            lastPairsPlayed = played;
        }

        // Best of the rounds, in nanoseconds per pair; -1 when a pair found no free slot.
        public static double NanosecondsPerPair(int count, int rounds)
        {
            double best = double.MaxValue;
            Stopwatch watch = new Stopwatch();
            for (int r = 0; r < rounds; ++r)
            {
                watch.Reset();
                watch.Start();
                Pairs(count);
                watch.Stop();
                if (!lastPairsPlayed)
                    return -1.0;
                best = System.Math.Min(best, watch.Elapsed.TotalMilliseconds * 1e6 / count);
            }
            return best;
        }
    }
}
