using System;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// A pack of levels, parsed from its description: the pack name on the first line, then section
// lines "[scene]" that open a level and "key=value" lines for the current level, or for the pack
// before the first section. Unlocked flags and results live in the game configuration.
//
// Descriptions are outside input: lines may end in CR LF, a malformed pack number ends the parse
// with a log line naming the pack and the line, and keys that have no level to go to or that the
// game does not know are logged and skipped.
public class LevelPack
{
    public const char SectionOpen = '[';
    public const char SectionClose = ']';
    public const char Assignment = '=';
    public const char RemovedCharacter = '"';
    public const string LabelKey = "label";
    public const string InfoKey = "info";
    public const string PackNumberKey = "pack";
    public const string StarsKey = "stars";
    public const string BonusKey = "bonus";
    public const string ThirdKey = "third";
    public const string UnknownKeyPrefix = "Level pack: unknown key ";
    public const int GroupCount = 4;
    public const int GroupSize = 4;

    public string packName = "";
    public List<LevelInfo> levels = new List<LevelInfo>();
    public int[] groupBonusRequirement = new int[GroupCount];
    public int[] groupStarRequirement = new int[GroupCount];
    public int packNumber;
    public int starsRequired = -1;
    public int bonusRequired = -1;
    public int thirdRequirement = -1;
    public int currentLevel = -1;
    // How the menus present the pack (from its catalogue entry).
    public GameObject listEntryPrefab;
    public GameObject backdropPrefab;
    public GameObject iconPrefab;
    public string textKey = "";
    public GameObject[] groupIcons = new GameObject[0];
    public string[] groupTextKeys = new string[0];
    public Color[] rowColours = new Color[0];
    public GameObject showcasePrefab;
    public int packKind;
    public Color colour = Color.white;

    public LevelPack()
    {
    }

    public LevelPack(TextAsset description)
    {
        Parse(description);
    }

    public void Parse(TextAsset description)
    {
        Parse(description != null ? description.text : null);
    }

    public void Parse(string description)
    {
        starsRequired = bonusRequired = thirdRequirement = -1;
        levels = new List<LevelInfo>();
        groupBonusRequirement = new int[GroupCount];
        groupStarRequirement = new int[GroupCount];
        if (description != null)
            ParseLines(description);
        currentLevel = -1;
        if (levels.Count > 0 && levels[0].bonusRequired < 1 && levels[0].starsRequired < 1)
            levels[0].SetUnlocked(true);
        if (bonusRequired < 1 && starsRequired < 1)
            SetUnlocked(true);
        ComputeGroupRequirements();
    }

    void ParseLines(string description)
    {
        string[] lines = description.Split('\n');
        LevelInfo level = null;
        for (int i = 0; i < lines.Length; ++i)
        {
            string line = lines[i].EndsWith("\r", StringComparison.Ordinal) ? lines[i].Substring(0, lines[i].Length - 1) : lines[i];
            if (i == 0)
            {
                packName = line;
                continue;
            }
            int open = line.IndexOf(SectionOpen);
            int close = line.IndexOf(SectionClose);
            if (open >= 0 && close >= 0)
            {
                level = new LevelInfo();
                level.sceneName = close > open ? line.Substring(open + 1, close - open - 1) : "";
                level.pack = this;
                levels.Add(level);
                level.Load();
                continue;
            }
            if (line.IndexOf(Assignment) < 0)
                continue;
            string[] parts = line.Split(Assignment);
            if (parts.Length != 2)
                continue;
            string key = parts[0].ToLowerInvariant();
            string value = parts[1].Replace(RemovedCharacter.ToString(), "");
            if (!Assign(level, key, value, i + 1))
                return;
        }
    }

    // False when the parse must end here.
    bool Assign(LevelInfo level, string key, string value, int lineNumber)
    {
        switch (key)
        {
            case LabelKey:
            case InfoKey:
                if (level == null)
                {
                    Debug.LogError("Level pack \"" + packName + "\", line " + lineNumber + ": \"" + key
                        + "\" comes before the first level and is ignored");
                    return true;
                }
                if (key == LabelKey)
                    level.labelText = value;
                else
                    level.infoText = value;
                return true;
            case PackNumberKey:
            {
                int parsed;
                if (!int.TryParse(value, NumberStyles.Integer, CultureInfo.InvariantCulture, out parsed))
                {
                    Debug.LogError("Level pack \"" + packName + "\", line " + lineNumber + ": the pack number \"" + value
                        + "\" is not a whole number; the rest of the pack is not read");
                    return false;
                }
                packNumber = parsed;
                return true;
            }
            case StarsKey:
                if (level != null) { if (level.starsRequired < 0) level.starsRequired = ParseOrZero(value); }
                else if (starsRequired < 0) starsRequired = ParseOrZero(value);
                return true;
            case BonusKey:
                if (level != null) { if (level.bonusRequired < 0) level.bonusRequired = ParseOrZero(value); }
                else if (bonusRequired < 0) bonusRequired = ParseOrZero(value);
                return true;
            case ThirdKey:
                if (level != null) level.thirdRequirement = ParseOrZero(value);
                else thirdRequirement = ParseOrZero(value);
                return true;
            default:
                Debug.LogError(UnknownKeyPrefix + key + " (pack \"" + packName + "\", line " + lineNumber + ")");
                return true;
        }
    }

    static int ParseOrZero(string value)
    {
        int parsed;
        return int.TryParse(value.Trim(), NumberStyles.Integer, CultureInfo.InvariantCulture, out parsed) ? parsed : 0;
    }

    public void ComputeGroupRequirements()
    {
        for (int g = 0; g < GroupCount; ++g)
        {
            int first = GroupSize * g;
            if (first >= levels.Count)
                break;
            int last = Math.Min(first + GroupSize, levels.Count) - 1;
            groupBonusRequirement[g] = CommonRequirement(first, last, l => l.bonusRequired);
            groupStarRequirement[g] = CommonRequirement(first, last, l => l.starsRequired);
        }
    }

    int CommonRequirement(int first, int last, Func<LevelInfo, int> requirement)
    {
        int value = requirement(levels[first]);
        if (value <= 0)
            return 0;
        for (int i = first; i <= last; ++i)
            if (levels[i].IsUnlocked() || requirement(levels[i]) != value)
                return 0;
        return value;
    }

    public bool IsUnlocked()
    {
        GameConfig config = GameRoot.get_GameConfig();
        return config != null && config.IsPackUnlocked(packNumber);
    }

    public void SetUnlocked(bool unlocked)
    {
        GameConfig config = GameRoot.get_GameConfig();
        if (config != null)
            config.SetPackUnlocked(packNumber, unlocked);
    }

    public int GetStarSum()
    {
        int sum = 0;
        foreach (LevelInfo level in levels)
            sum += level.stars;
        return sum;
    }

    public int GetBonusCount()
    {
        int count = 0;
        foreach (LevelInfo level in levels)
            count += (level.bonus1 ? 1 : 0) + (level.bonus2 ? 1 : 0);
        return count;
    }

    public int GetProgress()
    {
        if (levels.Count == 0)
            return 0;
        return (int)((GetStarSum() + GetBonusCount()) / (5.0 * levels.Count) * 100.0);
    }

    public float GetCompletion()
    {
        if (levels.Count == 0)
            return 0.0f;
        int started = 0;
        foreach (LevelInfo level in levels)
            if (level.stars > 0)
                ++started;
        return (float)started / levels.Count;
    }

    public float GetScoreRatio()
    {
        if (levels.Count == 0)
            return 0.0f;
        int sum = 0;
        foreach (LevelInfo level in levels)
            sum += level.stars + (level.bonus1 && level.bonus2 ? 2 : level.bonus1 ? 1 : 0);
        return sum / (5.0f * levels.Count);
    }

    public int CountCompleted()
    {
        int count = 0;
        foreach (LevelInfo level in levels)
            if (level.wins > 0)
                ++count;
        return count;
    }

    public int CountPerfect()
    {
        int count = 0;
        foreach (LevelInfo level in levels)
            if (level.IsPerfect())
                ++count;
        return count;
    }

    public bool AllCompleted() { return CountCompleted() >= levels.Count; }
    public bool AllPerfect() { return CountPerfect() >= levels.Count; }

    public bool IsFirstGroupWon()
    {
        int group = packNumber == 1 ? 8 : packNumber == 2 || packNumber == 3 ? 4 : 0;
        for (int i = 0; i < group; ++i)
            if (i >= levels.Count || levels[i].wins <= 0)
                return false;
        return true;
    }

    public LevelInfo GetCurrentLevel()
    {
        return currentLevel >= 0 && currentLevel < levels.Count ? levels[currentLevel] : null;
    }

    public int IndexOf(LevelInfo level)
    {
        return levels.IndexOf(level);
    }

    public bool IsLevelUnlocked(int index)
    {
        return index >= 0 && index < levels.Count && levels[index].IsUnlocked();
    }

    public bool IsNextUnlocked()
    {
        return IsLevelUnlocked(currentLevel + 1);
    }

    public bool UnlockNextIfUnconditional()
    {
        int next = currentLevel + 1;
        if (next < 0 || next >= levels.Count)
            return false;
        LevelInfo level = levels[next];
        if (level.IsUnlocked())
            return true;
        if (level.bonusRequired > 0 || level.starsRequired > 0 || level.thirdRequirement > 0)
            return false;
        level.SetUnlocked(true);
        return true;
    }

    // After a level: on to the next one when it is open, else back to a selection screen.
    public void OpenLevel()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        int next = currentLevel + 1;
        if (next >= 0 && next < levels.Count && !levels[next].IsUnlocked())
        {
            SetFlowState(flow, GameState.PackSelect);
            return;
        }
        currentLevel = next;
        if (currentLevel < levels.Count)
            SetFlowState(flow, GameState.Playing);
        else
            SetFlowState(flow, levels.Count > 1 ? GameState.PackSelect : GameState.LevelSelect);
    }

    static void SetFlowState(GameFlow flow, GameState state)
    {
        if (flow != null)
            flow.SetState(state);
    }

    // The unlock rules after the packs are loaded, with S total stars and B total bonus marks.
    public bool OpensPackAt(int stars, int bonus)
    {
        return (bonusRequired > 0 && bonus >= bonusRequired) || (starsRequired >= 1 && stars >= starsRequired);
    }

    public static bool OpensLevelAt(LevelInfo level, int stars, int bonus)
    {
        return (level.bonusRequired >= 0 && bonus >= level.bonusRequired) || (level.starsRequired >= 0 && stars >= level.starsRequired);
    }
}
