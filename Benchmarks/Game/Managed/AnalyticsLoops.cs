using System.Collections.Generic;
using System.Diagnostics;

namespace GameBenchmarks
{
    // The system timer, not the game's throttle of the same name.
    using Stopwatch = System.Diagnostics.Stopwatch;

    // The analytics reporter's queue: a flush of queued events against the same number of direct
    // binding calls with the same map, and one report against one copy of its map. The binding
    // calls cross to the native service stand-in (its journal off).
    public static class AnalyticsLoops
    {
        const int Parameters = 8;
        static Dictionary<string, string> map;

        public static bool Setup()
        {
            if (map != null)
                return true;
            PluginPlatform.platformOverride = PluginPlatform.IPhonePlayer;
            Tracking.releaseKey = "BENCHMARKKEY01234567";
            Tracking.developmentKey = "BENCHMARKKEY01234567";
            Tracking.Init();
            map = new Dictionary<string, string>();
            for (int i = 0; i < Parameters; ++i)
                map["key" + i] = "value " + i;
            return true;
        }

        static void Queue(int count)
        {
            for (int i = 0; i < count; ++i)
                Tracking.LogEvent("Benchmark", map);
        }

        // Best of the rounds, in milliseconds: [flush of count queued events, count direct calls],
        // then the collections the last round's flush and direct calls ran (the collector marks
        // every event still queued, so a flush pays for each collection more than the calls do).
        public static double[] FlushAgainstDirect(int count, int rounds)
        {
            Setup();
            double flush = double.MaxValue, direct = double.MaxValue;
            int flushCollections = 0, directCollections = 0;
            Stopwatch watch = new Stopwatch();
            for (int r = 0; r < rounds; ++r)
            {
                // Both timings start from a collected heap: the queue's maps are made before.
                Queue(count);
                System.GC.Collect();
                watch.Reset();
                int before = System.GC.CollectionCount(0);
                watch.Start();
                Tracking.FlushQueue();
                watch.Stop();
                flushCollections = System.GC.CollectionCount(0) - before;
                flush = System.Math.Min(flush, watch.Elapsed.TotalMilliseconds);

                System.GC.Collect();
                watch.Reset();
                before = System.GC.CollectionCount(0);
                watch.Start();
                for (int i = 0; i < count; ++i)
                    FlurryBinding.logEventWithParameters("Benchmark", map, false);
                watch.Stop();
                directCollections = System.GC.CollectionCount(0) - before;
                direct = System.Math.Min(direct, watch.Elapsed.TotalMilliseconds);
            }
            return new[] { flush, direct, flushCollections, directCollections };
        }

        // Best of the rounds, in nanoseconds per report (the queue dropped between rounds).
        public static double NanosecondsPerReport(int count, int rounds)
        {
            Setup();
            double best = double.MaxValue;
            Stopwatch watch = new Stopwatch();
            for (int r = 0; r < rounds; ++r)
            {
                watch.Reset();
                watch.Start();
                Queue(count);
                watch.Stop();
                Tracking.ResetForTests();
                best = System.Math.Min(best, watch.Elapsed.TotalMilliseconds * 1e6 / count);
            }
            return best;
        }

        // The runs counted for managed bytes: count reports, and count copies of the map.
        public static bool Reports(int count)
        {
            Queue(count);
            Tracking.ResetForTests();
            return true;
        }

        public static bool Copies(int count)
        {
            int kept = 0;
            for (int i = 0; i < count; ++i)
                kept += new Dictionary<string, string>(map).Count;
            return kept == count * Parameters;
        }
    }
}
