using System;
using System.Globalization;
using OrvelEngine;

// Everything the game remembers between runs besides the player data: unlocked packs and levels,
// each level's results, running totals, settings, counters, dates and the small persistent values
// of the rating prompt, the social network and the game service. One typed operation per role;
// callers never see a key. The document is the local key-value save file in the persistent data
// folder; the root saves it at every level load, pause and quit.
//
// The file is outside input: a stored value of another type than its role's is logged with its
// key and read as the role's default (the stored value is left as it is), so a damaged file never
// stops the game's start-up.
public class GameConfig : ILanguageSetting
{
    public const string DocumentName = "GameConfig";
    public const string DocumentExtension = ".txt";
    public const string LevelKeySeparator = "-";
    // What a fresh install reads as its language: a word that names no language, so the text
    // table goes on to the device's language and then the default sheet.
    public const string DefaultLanguage = "none";
    const int AndroidPlatform = 11;

    // The keys of the fixed roles.
    const string NameKey = "documentName";
    const string TotalStarsKey = "totalStars";
    const string TotalBonusKey = "totalBonus";
    const string SoundKey = "sound";
    const string LanguageKey = "language";
    const string GameServiceKey = "gameServiceAttempts";
    const string MenuPageKey = "friendsSource";
    const string SessionCountKey = "sessions";
    const string PlayTimeKey = "playTime";
    const string LaunchCountKey = "launches";
    const string FirstLaunchKey = "firstLaunch";
    const string YearKey = "dateYear";
    const string MonthKey = "dateMonth";
    const string DayKey = "dateDay";
    const string HourKey = "dateHour";
    const string SessionFlagKey = "countersFlag";
    const string RatingChoiceKey = "ratingChoice";
    const string RatingSessionsKey = "ratingSessions";
    const string RatingPromptsKey = "ratingPrompts";
    const string RatingTimeKey = "ratingTime";
    const string RatingDueKey = "ratingDue";
    const string RatedVersionKey = "ratedVersion";
    const string SocialValueKey = "social";
    const string SocialFlagKey = "socialFlag";
    const string HelpFlagKey = "helpShown";
    const string MigratedFlagKey = "tutorialDone";
    const string MenuVisitsKey = "menuVisits";

    // Suffixes of the per-pack and per-level roles.
    const string UnlockedSuffix = "_open";
    const string BestScoreSuffix = "_best";
    const string StarsSuffix = "_stars";
    const string Bonus1Suffix = "_bonus1";
    const string Bonus2Suffix = "_bonus2";
    const string WinsSuffix = "_wins";
    const string LossesSuffix = "_losses";

    static readonly DateTime Epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

    // The clock that stamps the first launch: the game clock, which headless runs step; tests may
    // script it.
    public static Func<DateTime> utcNow = () => KitClock.Now.ToUniversalTime();

    public KeyValueFile document;

    public GameConfig(string name)
    {
        if (Application.platform == AndroidPlatform)
        {
            OpenMigrated(name);
        }
        else
        {
            // No data folder: the document lives in memory only (a null path).
            string path = GameFiles.PathInDataFolder(name + DocumentExtension, "configuration document");
            GameUtil.Log("Configuration document: " + (path ?? "in memory"));
            document = new KeyValueFile(path);
        }
        document.Set(NameKey, name);
    }

    public static string GetDataFolder()
    {
        return Application.platform == AndroidPlatform ? "" : GameFiles.GetDataFolder();
    }

    public void Save()
    {
        document.Save(false);
    }

    public void ClearSavedProgress()
    {
        string name = ReadString(NameKey, null, false);
        document.Clear();
        document.Set(NameKey, name ?? DocumentName);
        document.Save(true);
    }

    public void UnlockAll()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null && flow.packs != null)
        {
            foreach (LevelPack pack in flow.packs)
            {
                pack.SetUnlocked(true);
                foreach (LevelInfo level in pack.levels)
                    level.SetUnlocked(true);
                for (int g = 0; g < pack.groupBonusRequirement.Length; ++g)
                    pack.groupBonusRequirement[g] = 0;
                for (int g = 0; g < pack.groupStarRequirement.Length; ++g)
                    pack.groupStarRequirement[g] = 0;
            }
        }
        Save();
    }

    // ---- Typed reads that survive values of another type.

    int ReadInt(string key, int absent, bool store)
    {
        if (!document.HasKey(key))
        {
            if (store)
                document.SetInt(key, absent);
            return absent;
        }
        try
        {
            return document.GetInt(key);
        }
        catch (InvalidCastException)
        {
            LogWrongType(key, "a whole number", absent.ToString(CultureInfo.InvariantCulture));
            return absent;
        }
    }

    float ReadFloat(string key, float absent, bool store)
    {
        if (!document.HasKey(key))
        {
            if (store)
                document.SetFloat(key, absent);
            return absent;
        }
        try
        {
            return document.GetFloat(key);
        }
        catch (InvalidCastException)
        {
            LogWrongType(key, "a number", absent.ToString(CultureInfo.InvariantCulture));
            return absent;
        }
    }

    bool ReadBool(string key, bool absent, bool store)
    {
        if (!document.HasKey(key))
        {
            if (store)
                document.SetBool(key, absent);
            return absent;
        }
        try
        {
            return document.GetBool(key);
        }
        catch (InvalidCastException)
        {
            LogWrongType(key, "true or false", absent ? "true" : "false");
            return absent;
        }
    }

    string ReadString(string key, string absent, bool store)
    {
        if (!document.HasKey(key))
        {
            if (store && absent != null)
                document.Set(key, absent);
            return absent;
        }
        if (!(document.entries[key] is string))
        {
            LogWrongType(key, "a text", absent ?? "nothing");
            return absent;
        }
        return document.GetString(key);
    }

    void LogWrongType(string key, string expected, string used)
    {
        Debug.LogError(document.path + ": \"" + key + "\" should hold " + expected + "; " + used + " is used instead");
    }

    // ---- Packs and levels.

    static string PackKey(int packNumber)
    {
        return packNumber.ToString(CultureInfo.InvariantCulture);
    }

    public static string LevelKey(int packNumber, int index)
    {
        return PackKey(packNumber) + LevelKeySeparator + index.ToString(CultureInfo.InvariantCulture);
    }

    public bool IsPackUnlocked(int packNumber) { return ReadBool(PackKey(packNumber) + UnlockedSuffix, false, false); }
    public void SetPackUnlocked(int packNumber, bool unlocked) { document.SetBool(PackKey(packNumber) + UnlockedSuffix, unlocked); }
    public bool IsLevelUnlocked(string levelKey) { return ReadBool(levelKey + UnlockedSuffix, false, false); }
    public void SetLevelUnlocked(string levelKey, bool unlocked) { document.SetBool(levelKey + UnlockedSuffix, unlocked); }

    static LevelPack[] Packs()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        return flow != null ? flow.packs : null;
    }

    public int GetTotalStars()
    {
        int sum = 0;
        LevelPack[] packs = Packs();
        if (packs != null)
            foreach (LevelPack pack in packs)
                sum += pack.GetStarSum();
        return sum;
    }

    public int GetTotalBonus()
    {
        int sum = 0;
        LevelPack[] packs = Packs();
        if (packs != null)
            foreach (LevelPack pack in packs)
                sum += pack.GetBonusCount();
        return sum;
    }

    // The sum of the best scores of every level of the flow's packs.
    public int GetTotalScore()
    {
        long sum = 0;
        LevelPack[] packs = Packs();
        if (packs != null)
            foreach (LevelPack pack in packs)
                foreach (LevelInfo level in pack.levels)
                    sum += level.bestScore;
        return (int)Math.Max(int.MinValue, Math.Min(int.MaxValue, sum));
    }

    public int CountLevelsWon()
    {
        int won = 0;
        LevelPack[] packs = Packs();
        if (packs != null)
            foreach (LevelPack pack in packs)
                won += pack.CountCompleted();
        return won;
    }

    public void SaveLevelResult(LevelInfo level)
    {
        string key = level.GetKey();
        if (key == null)
        {
            Debug.LogError("A level without a pack has no key; its result is not stored");
            return;
        }
        document.SetInt(key + BestScoreSuffix, level.bestScore);
        int oldStars = ReadInt(key + StarsSuffix, 0, true);
        if (level.stars > oldStars)
        {
            document.SetInt(TotalStarsKey, ReadInt(TotalStarsKey, 0, false) + level.stars - oldStars);
            document.SetInt(key + StarsSuffix, level.stars);
        }
        int added = 0;
        if (level.bonus1 && !ReadBool(key + Bonus1Suffix, false, false))
        {
            document.SetBool(key + Bonus1Suffix, true);
            ++added;
        }
        if (level.bonus2 && !ReadBool(key + Bonus2Suffix, false, false))
        {
            document.SetBool(key + Bonus2Suffix, true);
            ++added;
        }
        if (added > 0)
            document.SetInt(TotalBonusKey, ReadInt(TotalBonusKey, 0, false) + added);
        document.SetInt(key + WinsSuffix, level.wins);
        document.SetInt(key + LossesSuffix, level.losses);
    }

    public void LoadLevelResult(LevelInfo level)
    {
        string key = level.GetKey();
        if (key == null)
            return;
        level.bestScore = ReadInt(key + BestScoreSuffix, 0, true);
        level.stars = ReadInt(key + StarsSuffix, 0, true);
        level.bonus1 = ReadBool(key + Bonus1Suffix, false, true);
        level.bonus2 = ReadBool(key + Bonus2Suffix, false, true);
        level.wins = ReadInt(key + WinsSuffix, 0, true);
        level.losses = ReadInt(key + LossesSuffix, 0, true);
    }

    // The stored running totals, which only grow by improvements.
    public int GetStoredTotalStars() { return ReadInt(TotalStarsKey, 0, false); }
    public int GetStoredTotalBonus() { return ReadInt(TotalBonusKey, 0, false); }

    // The remaining amount the progress summary reports and the message it shows, from the texts
    // of the summary: the count placeholder is replaced first, then the currency placeholder, then
    // the name of what the requirement opens.
    public const string CountPlaceholder = "{count}";
    public const string CurrencyPlaceholder = "{currency}";
    public const string OpensPlaceholder = "{opens}";

    // What a locked level or pack asks for: stars when it asks for any, else bonus goals. False
    // when it asks for neither (the win before a level is all it waits for).
    public static bool RequirementOf(int starsRequired, int bonusRequired, out bool byStars, out int required)
    {
        byStars = starsRequired > 0;
        required = byStars ? starsRequired : bonusRequired;
        return required > 0;
    }

    public int RemainingFor(bool byStars, int required)
    {
        return required - (byStars ? GetTotalStars() : GetTotalBonus());
    }

    public static string ComposeSummaryMessage(string message, int remaining, string currency)
    {
        return message.Replace(CountPlaceholder, remaining.ToString(CultureInfo.InvariantCulture))
            .Replace(CurrencyPlaceholder, currency);
    }

    public static string ComposeSummaryMessage(string message, int remaining, string currency, string opens)
    {
        return ComposeSummaryMessage(message, remaining, currency).Replace(OpensPlaceholder, opens ?? "");
    }

    // The currency's name as the count reads it: one star, two stars.
    public static string CurrencyKey(bool byStars, int remaining)
    {
        if (remaining == 1)
            return byStars ? SummaryStarKey : SummaryBonusOneKey;
        return byStars ? SummaryStarsKey : SummaryBonusKey;
    }

    public const string SummaryStarsKey = "summary_stars";
    public const string SummaryStarKey = "summary_star";
    public const string SummaryBonusKey = "summary_bonus";
    public const string SummaryBonusOneKey = "summary_bonus_one";
    public const string SummaryMessageKey = "summary_message";
    public const string SummaryPackMessageKey = "summary_message_pack";
    public const string SummaryHeadingKey = "summary_heading";
    public const string SummaryButtonKey = "summary_button";
    public const string SummaryPicturePath = "Popups/ProgressSummary";
    // The icon hidden in the summary's picture: the other requirement's.
    public const string SummaryStarsHidden = "BonusIcon";
    public const string SummaryBonusHidden = "StarIcon";

    static PopupCallback s_SummaryConfirmed, s_SummaryClosed;

    public void ShowProgressSummary(bool byStars, int required) { ShowProgressSummary(byStars, required, ""); }

    // Tells the player how much of a requirement is still missing for the level named `opens` (its
    // label as the player reads it, not its text key): a picture popup with the requirement in its
    // picture; its button leaves for the pack list.
    public void ShowProgressSummary(bool byStars, int required, string opens)
    {
        if (s_SummaryConfirmed == null)
        {
            s_SummaryConfirmed = OnSummaryConfirmed;
            s_SummaryClosed = OnSummaryClosed;
        }
        ShowRequirement(byStars, required, TextTable.GetText(SummaryMessageKey), opens,
            TextTable.GetText(SummaryButtonKey), s_SummaryConfirmed);
    }

    // The same notice for a locked pack of the pack list, named by its text key; its button only
    // closes it, leaving the player on the list.
    public void ShowPackRequirement(LevelPack pack)
    {
        if (pack == null)
            return;
        bool byStars;
        int required;
        if (!RequirementOf(pack.starsRequired, pack.bonusRequired, out byStars, out required))
            return;
        if (s_SummaryClosed == null)
        {
            s_SummaryConfirmed = OnSummaryConfirmed;
            s_SummaryClosed = OnSummaryClosed;
        }
        ShowRequirement(byStars, required, TextTable.GetText(SummaryPackMessageKey), TextTable.GetText(pack.textKey),
            TextTable.GetText(GameNames.PopupOkTextKey), null);
    }

    void ShowRequirement(bool byStars, int required, string template, string opens, string button,
        PopupCallback confirmed)
    {
        int remaining = RemainingFor(byStars, required);
        string currency = TextTable.GetText(CurrencyKey(byStars, remaining));
        string message = ComposeSummaryMessage(template, remaining, currency, opens);
        string heading = TextTable.GetText(SummaryHeadingKey)
            .Replace(CurrencyPlaceholder, TextTable.GetText(CurrencyKey(byStars, 2)));
        GameObject picture = Resources.Load(SummaryPicturePath) as GameObject;
        string hidden = byStars ? SummaryStarsHidden : SummaryBonusHidden;
        PopupQueue.ShowIconChoice(heading, picture, Vector3.one, Vector3.zero, message, "", button, null,
            popup => SummaryPopupLayout(popup, required, hidden), s_SummaryClosed, null, confirmed);
    }

    static void SummaryPopupLayout(Popup popup, int required, string hiddenIcon)
    {
        GameObject picture = popup != null ? popup.Icon : null;
        if (picture == null)
            return;
        SpriteText text = picture.GetComponentInChildren<SpriteText>();
        if (text != null)
            text.Text = required.ToString(CultureInfo.InvariantCulture);
        foreach (SpriteRoot sprite in picture.GetComponentsInChildren<SpriteRoot>(true))
            if (sprite.name == hiddenIcon)
                sprite.Hide(true);
    }

    public static void OnSummaryConfirmed(Popup popup)
    {
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null && popup != null)
            popup.StartCoroutine(screens.ClearMenuDimmer(0.5f));
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null)
            flow.SetState(GameState.LevelSelect);
    }

    public static void OnSummaryClosed(Popup popup)
    {
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode != null && mode.resultsScreen != null)
            mode.resultsScreen.RegisterOrientationCallbacks();
    }

    // ---- Settings and counters.

    public bool GetSoundSetting() { return ReadBool(SoundKey, true, false); }
    public void SetSoundSetting(bool on) { document.SetBool(SoundKey, on); }

    public string GetLanguageOrDefault() { return ReadString(LanguageKey, DefaultLanguage, true); }
    public void SetLanguage(string language)
    {
        if (language != null)
            document.Set(LanguageKey, language);
    }

    public int GetGameServiceValue() { return ReadInt(GameServiceKey, 0, true); }
    public void SetGameServiceValue(int value) { document.SetInt(GameServiceKey, value); }

    public int GetMenuPage() { return ReadInt(MenuPageKey, 0, true); }
    public void SetMenuPage(int page) { document.SetInt(MenuPageKey, page); }

    public int GetSessionCount() { return ReadInt(SessionCountKey, 0, false); }
    public float GetTotalPlayTime() { return ReadFloat(PlayTimeKey, 0.0f, false); }

    public void AddSession(float duration)
    {
        document.SetInt(SessionCountKey, GetSessionCount() + 1);
        document.SetFloat(PlayTimeKey, GetTotalPlayTime() + duration);
    }

    // Times the main menu has opened (the menu counts each opening).
    public int GetMenuVisitCount() { return ReadInt(MenuVisitsKey, 0, false); }
    public void CountMenuVisit() { document.SetInt(MenuVisitsKey, GetMenuVisitCount() + 1); }

    public int GetLaunchCount() { return ReadInt(LaunchCountKey, 0, true); }
    public void IncrementLaunchCount() { document.SetInt(LaunchCountKey, GetLaunchCount() + 1); }

    public int GetFirstLaunchTime() { return ReadInt(FirstLaunchKey, 0, true); }

    public void StampFirstLaunchTime()
    {
        document.SetInt(FirstLaunchKey, (int)(long)(utcNow() - Epoch).TotalSeconds);
    }

    public DateTime GetStoredDate()
    {
        int year = ReadInt(YearKey, 1900, true);
        int month = ReadInt(MonthKey, 1, true);
        int day = ReadInt(DayKey, 1, true);
        int hour = ReadInt(HourKey, 0, true);
        try
        {
            return new DateTime(year, month, day, hour, 0, 0);
        }
        catch (ArgumentOutOfRangeException)
        {
            Debug.LogError(document.path + ": the stored date " + year + "-" + month + "-" + day + " " + hour
                + "h is not a date; 1900-01-01 is used instead");
            return new DateTime(1900, 1, 1);
        }
    }

    public void SetStoredDate(DateTime date)
    {
        document.SetInt(YearKey, date.Year);
        document.SetInt(MonthKey, date.Month);
        document.SetInt(DayKey, date.Day);
        document.SetInt(HourKey, date.Hour);
    }

    public bool HasSessionFlag() { return document.HasKey(SessionFlagKey); }
    public bool GetSessionFlag() { return ReadBool(SessionFlagKey, false, true); }
    public void SetSessionFlag(bool value) { document.SetBool(SessionFlagKey, value); }

    public int GetRatingCount() { return ReadInt(RatingChoiceKey, 0, false); }
    public void SetRatingCount(int choice) { document.SetInt(RatingChoiceKey, choice); }
    public int GetRatingValueA() { return ReadInt(RatingSessionsKey, 0, false); }
    public int GetRatingValueB() { return ReadInt(RatingPromptsKey, 0, false); }
    public float GetRatingTime() { return ReadFloat(RatingTimeKey, 0.0f, false); }
    public bool GetRatingDone() { return ReadBool(RatingDueKey, false, false); }
    public void SetRatingDone(bool due) { document.SetBool(RatingDueKey, due); }
    public string GetRatedVersion() { return ReadString(RatedVersionKey, RunningVersion(), false); }

    public void ResetRatingState(float time, int sessions, int prompts)
    {
        document.SetFloat(RatingTimeKey, time);
        document.SetInt(RatingSessionsKey, sessions);
        document.SetInt(RatingPromptsKey, prompts);
        document.Set(RatedVersionKey, RunningVersion());
        document.SetBool(RatingDueKey, false);
    }

    public static string RunningVersion()
    {
        SettingsLibrary settings = GameResources.get_Settings();
        return settings != null && settings.versionText != null ? settings.versionText : "";
    }

    static string SocialKey(int index)
    {
        return SocialValueKey + index.ToString(CultureInfo.InvariantCulture);
    }

    public int GetSocialValue(int index) { return ReadInt(SocialKey(index), 0, true); }
    public void SetSocialValue(int index, int value) { document.SetInt(SocialKey(index), value); }
    public bool GetSocialFlag() { return ReadBool(SocialFlagKey, true, true); }
    public void SetSocialFlag(bool value) { document.SetBool(SocialFlagKey, value); }
    public bool GetHelpFlag() { return ReadBool(HelpFlagKey, false, true); }
    public void SetHelpFlag(bool value) { document.SetBool(HelpFlagKey, value); }

    // ---- The migration of the documents an earlier release kept under relative paths.

    void OpenMigrated(string name)
    {
        string rooted = GameFiles.Separator + name + DocumentExtension;
        string relative = name + DocumentExtension;
        GameUtil.Log("Configuration documents: " + rooted + " and " + relative);
        KeyValueFile first = new KeyValueFile(rooted);
        MergeDocuments(first, first, new KeyValueFile(relative));
        first.Save(true);
        KeyValueFile reopened = new KeyValueFile(rooted);
        MergeDocuments(reopened, reopened, new KeyValueFile(KeyValueFile.CopyPath(rooted)));
        document = reopened;
        document.SaveCopy();
    }

    public static void MergeDocuments(KeyValueFile target, KeyValueFile a, KeyValueFile b)
    {
        for (int pack = 1; pack <= 6; ++pack)
        {
            string packKey = PackKey(pack) + UnlockedSuffix;
            if (!(Flag(a, packKey) || Flag(b, packKey)))
                continue;
            target.SetBool(packKey, true);
            int levels = pack <= 3 ? 16 : 1;
            for (int index = 0; index < levels; ++index)
            {
                string key = LevelKey(pack, index);
                if (Flag(a, key + UnlockedSuffix) || Flag(b, key + UnlockedSuffix))
                    target.SetBool(key + UnlockedSuffix, true);
                foreach (string suffix in new string[] { BestScoreSuffix, StarsSuffix, WinsSuffix, LossesSuffix })
                    target.SetInt(key + suffix, Math.Max(Number(a, key + suffix), Number(b, key + suffix)));
                foreach (string suffix in new string[] { Bonus1Suffix, Bonus2Suffix })
                    target.SetBool(key + suffix, Flag(a, key + suffix) || Flag(b, key + suffix));
            }
        }
        if (Flag(a, MigratedFlagKey) || Flag(b, MigratedFlagKey))
            target.SetBool(MigratedFlagKey, true);
    }

    static bool Flag(KeyValueFile doc, string key)
    {
        return doc.HasKey(key) && doc.entries[key] is bool && (bool)doc.entries[key];
    }

    static int Number(KeyValueFile doc, string key)
    {
        return doc.HasKey(key) && doc.entries[key] is int ? (int)doc.entries[key] : 0;
    }
}
