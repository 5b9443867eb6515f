using System;
using System.Globalization;

// Whole milliseconds since 1970-01-01 00:00 of a date-time. Reports carry the local form (the
// service reads it with the time-zone offset sent beside it); what the client keeps for its own
// rules (the last report time, the 3-minute rule) is the UTC form, so a daylight-saving change
// neither splits nor joins sessions.
public sealed class EpochTime
{
    static readonly DateTime s_Epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Unspecified);

    public readonly long milliseconds;

    public EpochTime(long milliseconds)
    {
        this.milliseconds = milliseconds;
    }

    // The local form of a date-time: its local wall-clock reading counted from the epoch.
    public static EpochTime FromLocal(DateTime local)
    {
        DateTime wall = DateTime.SpecifyKind(local.Kind == DateTimeKind.Utc ? local.ToLocalTime() : local, DateTimeKind.Unspecified);
        return new EpochTime((long)((wall - s_Epoch).TotalSeconds * 1000.0));
    }

    public static EpochTime FromUtc(DateTime utc)
    {
        DateTime wall = DateTime.SpecifyKind(utc.Kind == DateTimeKind.Local ? utc.ToUniversalTime() : utc, DateTimeKind.Unspecified);
        return new EpochTime((long)((wall - s_Epoch).TotalSeconds * 1000.0));
    }

    // Now in the reports' local form, by the client clock.
    public static EpochTime Now()
    {
        return FromLocal(VanturaClock.LocalNow);
    }

    public static EpochTime UtcNow()
    {
        return FromUtc(VanturaClock.UtcNow);
    }

    // Minutes to add to local time to get UTC, now.
    public static int TimeZoneMinutes()
    {
        DateTime utc = VanturaClock.UtcNow;
        return -(int)TimeZoneInfo.Local.GetUtcOffset(utc).TotalMinutes;
    }

    // Null when the text is not a decimal number.
    public static EpochTime Parse(string text)
    {
        long number;
        if (text == null || !long.TryParse(text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out number))
            return null;
        return new EpochTime(number);
    }

    public long MillisecondsSince(EpochTime earlier)
    {
        return milliseconds - earlier.milliseconds;
    }

    public override string ToString()
    {
        return milliseconds.ToString(VanturaTexts.EpochTimeFormat, CultureInfo.InvariantCulture);
    }
}
