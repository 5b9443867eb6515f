using System.Globalization;
using OrvelEngine;

// One level of a pack: the scene it plays in, what unlocks it and the best results it earned.
// The results live in the game configuration under the level's key (pack number, separator,
// index in the pack); the record is a copy that the game mode updates and saves.
public class LevelInfo
{
    public const string DefaultText = "";

    public LevelPack pack;
    public string labelText = DefaultText;
    public string infoText = DefaultText;
    public string sceneName;
    public int starsRequired = -1;
    public int bonusRequired = -1;
    public int thirdRequirement = -1;
    public int stars;
    public bool bonus1;
    public bool bonus2;
    public int bestScore;
    public int wins;
    public int losses;

    public LevelInfo()
    {
        sceneName = Application.loadedLevelName;
    }

    public string GetKey()
    {
        return pack != null ? GameConfig.LevelKey(pack.packNumber, GetIndexInPack()) : null;
    }

    public int GetIndexInPack()
    {
        return pack != null ? pack.IndexOf(this) : -1;
    }

    public bool IsUnlocked()
    {
        GameConfig config = GameRoot.get_GameConfig();
        string key = GetKey();
        return config != null && key != null && config.IsLevelUnlocked(key);
    }

    public void SetUnlocked(bool unlocked)
    {
        GameConfig config = GameRoot.get_GameConfig();
        string key = GetKey();
        if (config != null && key != null)
            config.SetLevelUnlocked(key, unlocked);
    }

    public void Save()
    {
        GameConfig config = GameRoot.get_GameConfig();
        if (config != null)
            config.SaveLevelResult(this);
    }

    public void Load()
    {
        GameConfig config = GameRoot.get_GameConfig();
        if (config != null)
            config.LoadLevelResult(this);
    }

    public LevelInfo Clone()
    {
        return (LevelInfo)MemberwiseClone();
    }

    public bool HasWins() { return wins > 0; }

    public bool IsPerfect() { return stars == 3 && bonus1 && bonus2; }

    public int GetBonusCode() { return (bonus1 ? 1 : 0) + (bonus2 ? 2 : 0); }

    public override string ToString()
    {
        return sceneName + " (" + (GetKey() ?? "no pack") + ", stars " + stars.ToString(CultureInfo.InvariantCulture) + ")";
    }
}
