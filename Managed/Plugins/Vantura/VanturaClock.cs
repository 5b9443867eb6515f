using System;

// The client's one clock: every "now" of the client (time stamps, the 3-minute rule, back-off due
// times, log prefixes) comes from here. It follows the system clock until a test sets it; a set
// clock stands still until it is advanced, so back-off and session rules run in a few frames while
// the downloads stay real. Main thread only.
public static class VanturaClock
{
    static bool s_Fixed;
    static DateTime s_FixedUtc;

    public static DateTime UtcNow
    {
        get { return s_Fixed ? s_FixedUtc : DateTime.UtcNow; }
    }

    public static DateTime LocalNow
    {
        get { return UtcNow.ToLocalTime(); }
    }

    // Holds the clock at `utc` (converted to UTC when it is given as local time).
    public static void Set(DateTime utc)
    {
        s_FixedUtc = utc.Kind == DateTimeKind.Local ? utc.ToUniversalTime() : DateTime.SpecifyKind(utc, DateTimeKind.Utc);
        s_Fixed = true;
    }

    public static void Advance(double seconds)
    {
        if (!s_Fixed)
            Set(DateTime.UtcNow);
        s_FixedUtc = s_FixedUtc.AddSeconds(seconds);
    }

    public static void FollowSystemClock()
    {
        s_Fixed = false;
    }
}
