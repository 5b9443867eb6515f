using System;
using System.Collections.Generic;
using OrvelEngine;

// The player's coins and saved flags, and the remote-content document whose values (prices,
// rewards, tuning) the screens read. The shown balance is always the committed balance plus the
// pending part; only the committed part is ever stored, and only at the flush points (pause, quit,
// scene load), so a crash loses what was not flushed, never the file. Balances saturate at the
// 32-bit range. Main thread only.
public static class PlayerData
{
    public const string SaveFileName = "profile";
    public const string ContentResourceName = "Shoptune";
    public const string ContentNamePrefix = "game-content-";
    public const string ContentNameSuffix = ".txt";

    public const string BalanceKey = "coins";
    public const string ThemeFlagKey = "themeBought";
    public const string RewardFlagAKey = "rewardA";
    public const string RewardFlagBKey = "rewardB";
    public const string RewardFlagCKey = "rewardC";

    static KeyValueFile saveDoc;
    static int coins;
    static int pending;
    static JsonNetFile contentDoc;

    public static event Action<int> coinsChanged;

    public static string ContentName()
    {
        return ContentNamePrefix + BuildInfo.GetEditionName() + ContentNameSuffix;
    }

    // Null when there is no data folder: the document then lives in memory only.
    public static string SavePath()
    {
        return GameFiles.PathInDataFolder(SaveFileName, "profile");
    }

    // Opens the save document and the content document; the balance is announced.
    public static void Load()
    {
        saveDoc = new KeyValueFile(SavePath());
        pending = 0;
        int stored = 0;
        try
        {
            stored = saveDoc.GetInt(BalanceKey, 0);
        }
        catch (InvalidCastException)
        {
            Debug.LogError(saveDoc.path + ": the balance \"" + BalanceKey + "\" is not a whole number; the balance starts at 0");
        }
        SetCoins(stored);
        contentDoc = new JsonNetFile(ContentResourceName, ContentName());
    }

    public static KeyValueFile GetSaveDocument()
    {
        return saveDoc;
    }

    public static JsonNetFile GetContentDocument()
    {
        return contentDoc;
    }

    public static int GetBalance()
    {
        return coins;
    }

    public static int GetPending()
    {
        return pending;
    }

    public static bool IsOverdrawn()
    {
        return coins < 0;
    }

    public static void SetCoins(int value)
    {
        coins = value;
        Action<int> handlers = coinsChanged;
        if (handlers != null)
            handlers(value);
    }

    // Stores the committed balance in the document (in memory; Flush writes it).
    public static void Save()
    {
        if (saveDoc != null)
            saveDoc.SetInt(BalanceKey, Saturate((long)coins - pending));
    }

    // Adds twice the amount when doubled is set; returns what was added.
    public static int AddCoins(int amount, bool doubled)
    {
        int added = doubled ? Saturate(2L * amount) : amount;
        SetCoins(Saturate((long)coins + added));
        Save();
        return added;
    }

    // No lower bound: callers check IsOverdrawn or the price first.
    public static void SpendCoins(int amount)
    {
        SetCoins(Saturate((long)coins - amount));
        Save();
    }

    public static void AddPendingCoins(int delta)
    {
        long committed = (long)coins - pending;
        pending = Saturate((long)pending + delta);
        SetCoins(Saturate(committed + pending));
    }

    public static void ClearPending()
    {
        pending = 0;
        Save();
    }

    // Shows the committed balance again after every pending change was cancelled.
    public static void RefreshBalance()
    {
        int committed = Saturate((long)coins - pending);
        pending = 0;
        SetCoins(committed);
    }

    public static int GetInt(string key)
    {
        return contentDoc != null ? contentDoc.GetInt(key) : 0;
    }

    public static double GetDouble(string key)
    {
        return contentDoc != null ? contentDoc.GetDouble(key) : 0.0;
    }

    public static Dictionary<JsonNetFile.JsonDataSource, object> GetLayeredValues(string key)
    {
        return contentDoc != null ? contentDoc.GetLayeredValues(key) : new Dictionary<JsonNetFile.JsonDataSource, object>();
    }

    public static bool GetThemeFlag() { return GetFlag(ThemeFlagKey); }
    public static void SetThemeFlag(bool value) { SetFlag(ThemeFlagKey, value); }
    public static bool GetRewardFlagA() { return GetFlag(RewardFlagAKey); }
    public static void SetRewardFlagA(bool value) { SetFlag(RewardFlagAKey, value); }
    public static bool GetRewardFlagB() { return GetFlag(RewardFlagBKey); }
    public static void SetRewardFlagB(bool value) { SetFlag(RewardFlagBKey, value); }
    public static bool GetRewardFlagC() { return GetFlag(RewardFlagCKey); }
    public static void SetRewardFlagC(bool value) { SetFlag(RewardFlagCKey, value); }

    // Writes the save document when it changed. False when it could not be written (logged; the
    // document stays dirty for the next flush).
    public static bool Flush()
    {
        return saveDoc == null || saveDoc.Save(false);
    }

    public static void OnResume()
    {
        if (contentDoc != null)
            contentDoc.RefreshIfStale();
    }

    static bool GetFlag(string key)
    {
        if (saveDoc == null)
            return false;
        try
        {
            return saveDoc.GetBool(key, false);
        }
        catch (InvalidCastException)
        {
            Debug.LogError(saveDoc.path + ": the flag \"" + key + "\" is not a boolean; it reads as false");
            return false;
        }
    }

    static void SetFlag(string key, bool value)
    {
        if (saveDoc != null)
            saveDoc.SetBool(key, value);
    }

    static int Saturate(long value)
    {
        if (value > int.MaxValue)
            return int.MaxValue;
        if (value < int.MinValue)
            return int.MinValue;
        return (int)value;
    }
}
