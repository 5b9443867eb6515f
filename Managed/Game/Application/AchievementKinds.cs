using System;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using OrvelEngine;

// Consecutive calendar days played, on the game clock. The days are saved as invariant ISO dates
// and times joined by DaySeparator, so a change of the device's locale keeps the streak.
[Serializable]
public class AchievementDayStreak : Achievement
{
    public const string DaysSuffix = "_day_stamps";
    public const char DaySeparator = ',';
    public const string DayFormat = "yyyy-MM-ddTHH:mm:ss";

    [NonSerialized]
    public List<DateTime> days = new List<DateTime>();

    public AchievementDayStreak()
    {
        hidden = true;
    }

    public AchievementDayStreak(string id, int target) : base(id, target)
    {
        hidden = true;
    }

    // The argument is ignored: each call records the game clock's now.
    public override int AddProgress(int delta)
    {
        return RecordToday();
    }

    public int RecordToday()
    {
        if (IsComplete())
            return 2;
        DateTime now = KitClock.Now;
        if (days.Count == 0)
        {
            days.Add(now);
            return base.AddProgress(1);
        }
        DateTime last = days[days.Count - 1];
        bool nextWeekday = (int)now.DayOfWeek == ((int)last.DayOfWeek + 1) % 7;
        if (nextWeekday && (int)(now - last).TotalDays < 2)
        {
            days.Add(now);
            return SetProgressValue(days.Count);
        }
        if (now.Date == last.Date)
            return 0;
        Reset();
        days.Add(now);
        return base.AddProgress(1);
    }

    public override void Reset()
    {
        if (IsComplete())
            return;
        progress = 0;
        days.Clear();
    }

    public override void Save(KeyValueFile document)
    {
        base.Save(document);
        StringBuilder text = new StringBuilder();
        foreach (DateTime day in days)
        {
            if (text.Length != 0)
                text.Append(DaySeparator);
            text.Append(day.ToString(DayFormat, CultureInfo.InvariantCulture));
        }
        document.Set(id + DaysSuffix, text.ToString());
    }

    // Pieces that are no date are skipped.
    public override void Load(KeyValueFile document)
    {
        base.Load(document);
        string stored = document.GetString(id + DaysSuffix);
        if (stored == null)
            return;
        days.Clear();
        foreach (string piece in stored.Split(DaySeparator))
        {
            DateTime day;
            if (DateTime.TryParseExact(piece, DayFormat, CultureInfo.InvariantCulture, DateTimeStyles.None, out day))
                days.Add(day);
        }
    }
}

// The progress is the best value reported.
[Serializable]
public class AchievementBest : Achievement
{
    public AchievementBest()
    {
        hidden = true;
    }

    public AchievementBest(string id, int target) : base(id, target)
    {
        hidden = true;
    }

    public void ReportBest(int value)
    {
        RaiseProgressTo(value);
    }
}

// The same rule as AchievementBest, for a second family of best values.
[Serializable]
public class AchievementBestAlt : Achievement
{
    public AchievementBestAlt()
    {
    }

    public AchievementBestAlt(string id, int target) : base(id, target)
    {
    }

    public void ReportBest(int value)
    {
        RaiseProgressTo(value);
    }
}

// Callers add progress; its texts also show the threshold.
[Serializable]
public class AchievementThreshold : Achievement
{
    public const string ThresholdPlaceholder = "%THRESHOLD%";

    public int threshold = 9;

    public AchievementThreshold()
    {
    }

    public AchievementThreshold(string id, int target, int threshold) : base(id, target)
    {
        this.threshold = threshold;
    }

    public override string FormatText(string text)
    {
        return ReplaceInText(base.FormatText(text), ThresholdPlaceholder, threshold.ToString(CultureInfo.InvariantCulture));
    }
}

// +1 at a check that finds `required` counts; every check starts the count again.
[Serializable]
public class AchievementCombo : Achievement
{
    public const string RequiredPlaceholder = "%REQUIRED%";

    public int required = 3;
    public int count;

    public AchievementCombo()
    {
    }

    public AchievementCombo(string id, int target, int required) : base(id, target)
    {
        this.required = required;
    }

    public void Count()
    {
        ++count;
    }

    public void Check()
    {
        if (count >= required)
            AddProgress(1);
        Reset();
        count = 0;
    }

    public override string FormatText(string text)
    {
        return ReplaceInText(base.FormatText(text), RequiredPlaceholder, required.ToString(CultureInfo.InvariantCulture));
    }
}

// +1 when a timed run lasts `duration` seconds after its grace period.
[Serializable]
public class AchievementTimed : Achievement
{
    public const string DurationPlaceholder = "%TIME%";

    public float duration = 60.0f;
    public float grace;
    public float elapsed;
    public float graceElapsed;
    public bool running;

    public AchievementTimed()
    {
    }

    public AchievementTimed(string id, int target, float duration, float grace) : base(id, target)
    {
        this.duration = duration;
        this.grace = grace;
    }

    public void Start()
    {
        elapsed = graceElapsed = 0.0f;
        running = true;
    }

    public void Stop()
    {
        elapsed = graceElapsed = 0.0f;
        running = false;
    }

    public void Restart()
    {
        elapsed = 0.0f;
    }

    public override void Tick(float seconds)
    {
        if (!running)
            return;
        if (graceElapsed < grace)
        {
            graceElapsed += seconds;
            return;
        }
        elapsed += seconds;
        if (elapsed >= duration)
        {
            AddProgress(1);
            Stop();
        }
    }

    public override void Reset()
    {
        base.Reset();
        Stop();
    }

    public override string FormatText(string text)
    {
        return ReplaceInText(base.FormatText(text), DurationPlaceholder, duration.ToString(CultureInfo.InvariantCulture));
    }
}

// +1 for a reported percentage above 99; any other starts again.
[Serializable]
public class AchievementPercent : Achievement
{
    public AchievementPercent()
    {
        hidden = true;
    }

    public AchievementPercent(string id, int target) : base(id, target)
    {
        hidden = true;
    }

    public void ReportPercent(float percent)
    {
        if (IsComplete())
            return;
        if (percent > 99.0f)
            AddProgress(1);
        else
            Reset();
    }
}
