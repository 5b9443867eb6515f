using System;

// Facts of this run for a once-a-day prompt: the levels passed since the application started (or
// since it was last sent to the background) and a once-per-player decision whether the player may
// be asked at all, taken at the first launch that finds none stored: only a player who had no
// session recorded yet is eligible. Dates come from the kit's wall clock, so stepped runs repeat.
// Main thread only.
public static class SessionCounters
{
    public const int LevelsBeforePrompt = 4;
    public const double HoursBetweenPrompts = 24.0;
    // Stored prompt times up to this year mean "never prompted" (the configuration's default date
    // is 1 January 1900).
    public const int UnsetPromptYear = 2000;

    static int s_LevelsThisSession;
    static bool s_Eligible;

    public static int levelsThisSession { get { return s_LevelsThisSession; } }
    public static bool eligible { get { return s_Eligible; } }

    public static bool Init()
    {
        GameConfig config = GameRoot.get_GameConfig();
        if (config == null)
        {
            s_Eligible = false;
            return false;
        }
        if (!config.HasSessionFlag())
        {
            s_Eligible = config.GetSessionCount() <= 0;
            config.SetSessionFlag(s_Eligible);
        }
        else
        {
            s_Eligible = config.GetSessionFlag();
        }
        return s_Eligible;
    }

    public static void CountLevel() { ++s_LevelsThisSession; }
    public static void ResetLevels() { s_LevelsThisSession = 0; }

    public static bool MayPrompt()
    {
        if (!s_Eligible || s_LevelsThisSession < LevelsBeforePrompt)
            return false;
        GameConfig config = GameRoot.get_GameConfig();
        if (config == null)
            return false;
        DateTime prompted = config.GetStoredDate();
        return prompted.Year <= UnsetPromptYear || (KitClock.Now - prompted).TotalHours >= HoursBetweenPrompts;
    }

    public static void MarkPrompted()
    {
        if (!MayPrompt())
            return;
        DateTime now = KitClock.Now;
        GameRoot.get_GameConfig().SetStoredDate(new DateTime(now.Year, now.Month, now.Day, now.Hour, 0, 0));
        s_LevelsThisSession = 0;
    }

    public static double HoursSincePrompt()
    {
        GameConfig config = GameRoot.get_GameConfig();
        return config != null ? (KitClock.Now - config.GetStoredDate()).TotalHours : 0.0;
    }
}
