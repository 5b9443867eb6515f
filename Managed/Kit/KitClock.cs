using System;
using OrvelEngine;

// The kit's clock: a monotonic reading in seconds and a wall-clock date and time, both driven by
// the engine's real-time source. When the engine steps a virtual clock (headless runs, tests) both
// follow it, so timed behaviour repeats; otherwise that source is the system's monotonic clock.
public static class KitClock
{
    static bool s_HasOrigin;
    static DateTime s_WallOrigin;
    static double s_MonotonicAtOrigin;

    // Seconds since the engine started, at the engine clock's full precision (the float of
    // Time.realtimeSinceStartup would quantise steps to tens of microseconds after a few minutes).
    public static double Monotonic
    {
        get { return Time.preciseRealtimeSinceStartup; }
    }

    // Local date and time: the local time when first asked, advanced by the monotonic reading.
    public static DateTime Now
    {
        get
        {
            if (!s_HasOrigin)
                SetWallClockOrigin(DateTime.Now);
            return s_WallOrigin.AddSeconds(Monotonic - s_MonotonicAtOrigin);
        }
    }

    // Pins the wall clock to a date and time at the current monotonic reading.
    public static void SetWallClockOrigin(DateTime origin)
    {
        s_WallOrigin = origin;
        s_MonotonicAtOrigin = Monotonic;
        s_HasOrigin = true;
    }
}
