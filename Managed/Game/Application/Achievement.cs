using System;
using OrvelEngine;

// One achievement: a text id, an integer progress and a target; complete when the progress
// reaches the target, and completion is permanent.
[Serializable]
public class Achievement
{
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
