using System;
using System.Globalization;
using OrvelEngine;

// One achievement: a text id, an integer progress and a target; complete when the progress
// reaches the target, and completion is permanent. Its progress is saved under the id and
// ProgressSuffix; texts show the target in place of TargetPlaceholder.
[Serializable]
public class Achievement
{
    public const string ProgressSuffix = "_amount";
    public const string TargetPlaceholder = "%TARGET";

    public string id = "";
    public int progress;
    public int target = 1;
    public int resetGroup;
    public int points;
    public bool hidden;

    public Achievement()
    {
    }

    public Achievement(string id, int target)
    {
        this.id = id;
        this.target = target;
    }

    public bool IsComplete() { return progress >= target; }
    public int GetProgress() { return progress; }

    public float GetFraction()
    {
        GameUtil.Log("Achievement " + id + ": " + progress + " / " + target);
        return target != 0 ? (float)progress / target : 0;
    }

    // Returns 0 when advanced, 1 when this call completed it, 2 when it was already complete.
    public virtual int AddProgress(int delta)
    {
        if (IsComplete())
            return 2;
        progress += delta;
        if (delta > 0)
            AchievementManager.OnProgressChanged(this);
        if (IsComplete())
        {
            AchievementManager.OnUnlocked(this);
            return 1;
        }
        return 0;
    }

    public int SetProgressValue(int value)
    {
        if (IsComplete())
            return 2;
        progress = value;
        AchievementManager.OnProgressChanged(this);
        if (IsComplete())
        {
            AchievementManager.OnUnlocked(this);
            return 1;
        }
        return 0;
    }

    public virtual void Reset()
    {
        if (!IsComplete())
            progress = 0;
    }

    // The kinds that keep a best value: the progress rises to a better one.
    protected void RaiseProgressTo(int value)
    {
        if (!IsComplete() && value > progress)
            AddProgress(value - progress);
    }

    public virtual void Tick(float seconds)
    {
    }

    public virtual void Save(KeyValueFile document)
    {
        document.SetInt(id + ProgressSuffix, progress);
    }

    // Reads the saved progress when the document holds it. A saved value of another type is
    // skipped with a warning: the configured value stays.
    public virtual void Load(KeyValueFile document)
    {
        string key = id + ProgressSuffix;
        if (!document.HasKey(key))
            return;
        try
        {
            progress = document.GetInt(key);
        }
        catch (InvalidCastException)
        {
            Debug.LogWarning(document.path + ": the progress \"" + key + "\" is not a whole number; " + id + " keeps " + progress);
        }
    }

    public const string TextKeyPrefix = "achievement_";
    public const string TitleSuffix = "_title";
    public const string DescriptionSuffix = "_description";

    public string TitleKey() { return TextKeyPrefix + id + TitleSuffix; }
    public string DescriptionKey() { return TextKeyPrefix + id + DescriptionSuffix; }

    // The texts of the current language, with the placeholders filled.
    public string GetTitle() { return FormatText(TextTable.GetText(TitleKey())); }
    public string GetDescription() { return FormatText(TextTable.GetText(DescriptionKey())); }

    // The id under which the game service knows it in this build.
    public string GetServiceId() { return AchievementManager.GetServiceId(id); }

    public static string ReplaceInText(string text, string placeholder, string value)
    {
        return text != null ? text.Replace(placeholder, value) : null;
    }

    public virtual string FormatText(string text)
    {
        return ReplaceInText(text, TargetPlaceholder, target.ToString(CultureInfo.InvariantCulture));
    }
}

// +1 when a reported value is at most maxValue.
[Serializable]
public class AchievementEventFlag : Achievement
{
    public float maxValue = 1.0f;

    public AchievementEventFlag()
    {
    }

    public AchievementEventFlag(string id, int target, float maxValue) : base(id, target)
    {
        this.maxValue = maxValue;
    }

    public void ReportValue(float value)
    {
        if (!IsComplete() && value <= maxValue)
            AddProgress(1);
    }
}
