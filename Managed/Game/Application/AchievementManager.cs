using System;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// The holder of the game's 31 achievements on a persistent object. It loads and saves their
// progress in its own save file, ticks the timed ones, resets groups of them at level loads and
// announces unlocks (analytics, an optional handler that may keep the notice back, a sound and a
// queue of notices shown one after the other). Gameplay reaches the ones it feeds by role
// through the static accessors; without a manager every report is dropped. Main thread only.
public class AchievementManager : MonoBehaviour
{
    public const string SaveFileName = "achievements.data";
    public const string UnlockSoundName = GameNames.AchievementUnlockedSoundPath;
    // Service ids that already carry the game's group name keep it as they are.
    public const string OwnIdStartA = "com.orvel.bagtheshopping.gc";
    public const string OwnIdStartB = "grp.orvel.bagtheshopping.a";
    public const char ServiceIdSeparator = '.';
    public const int Count = 31;

    public Achievement crushedGroceries = new Achievement("crushed_groceries", 100) { points = 20 };
    public Achievement everyType = new Achievement("every_type", 1) { points = 10 };
    public Achievement fullBag = new Achievement("full_bag", 1) { points = 10 };
    public Achievement bagFinished = new Achievement("bags_finished", 50) { points = 30 };
    public AchievementEventFlag countdown = new AchievementEventFlag("countdown_escape", 1, 1.0f) { points = 15 };
    public Achievement multiCrush = new Achievement("multi_crush", 5) { points = 20 };
    public AchievementDayStreak dayStreak = new AchievementDayStreak("day_streak", 5) { points = 25 };
    public AchievementBest bestScore = new AchievementBest("best_score", 1000000) { points = 50 };
    public AchievementBestAlt bestLoad = new AchievementBestAlt("best_bag_load", 100) { points = 25 };
    public AchievementThreshold heavyBags = new AchievementThreshold("heavy_bags", 10, 9) { points = 20 };
    public AchievementCombo bagCombo = new AchievementCombo("bag_combo", 1, 3) { points = 15, resetGroup = 1 };
    public AchievementTimed quickHands = new AchievementTimed("quick_hands", 1, 60f, 0f) { points = 15, resetGroup = 2 };
    public AchievementPercent perfectBag = new AchievementPercent("perfect_bag", 3) { points = 20 };
    public Achievement ratedGame = new Achievement("rated_game", 1) { points = 5 };
    // Themes made, themes made in any goal kind but 4, and theme matches made while a bag is
    // being finished.
    public Achievement themesMade = new Achievement("themes_made", 100) { points = 30 };
    public Achievement themesMadeOutsideGoal = new Achievement("themes_made_outside_goal", 50) { points = 20 };
    public Achievement themesWhileFinishing = new Achievement("themes_while_finishing", 10) { points = 15 };
    public Achievement pack1Completed = new Achievement("pack1_completed", 20) { points = 25 };
    public Achievement pack1Perfect = new Achievement("pack1_perfect", 20) { points = 40 };
    public Achievement pack2Completed = new Achievement("pack2_completed", 20) { points = 25 };
    public Achievement pack2Perfect = new Achievement("pack2_perfect", 20) { points = 40 };
    public Achievement pack3Completed = new Achievement("pack3_completed", 20) { points = 25 };
    public Achievement pack3Perfect = new Achievement("pack3_perfect", 20) { points = 40 };
    public Achievement pack7Completed = new Achievement("pack7_completed", 20) { points = 25 };
    public Achievement pack7Perfect = new Achievement("pack7_perfect", 20) { points = 40 };
    public Achievement pack9Completed = new Achievement("pack9_completed", 20) { points = 25 };
    public Achievement pack9Perfect = new Achievement("pack9_perfect", 20) { points = 40 };
    public Achievement pack10Completed = new Achievement("pack10_completed", 20) { points = 25 };
    public Achievement pack10Perfect = new Achievement("pack10_perfect", 20) { points = 40 };
    public Achievement shopsCompleted = new Achievement("shops_completed", 3) { points = 30 };
    public Achievement shopsPerfect = new Achievement("shops_perfect", 3) { points = 50 };

    public Achievement[] all;
    public KeyValueFile saveDoc;
    // Called with each unlocked achievement; true keeps its notice back.
    public Func<Achievement, bool> unlocked;
    public Action<Achievement> progressChanged;
    // Achievements waiting for their notice; the first is the one on show.
    public List<Achievement> queue = new List<Achievement>();
    public int lastLevel = -1;
    public bool firstRun;
    // Called when a notice is to be shown, besides the notification; the notice calls
    // OnNoticeFinished once it has slid out again.
    public Action<Achievement> showNotice;
    // The notification's prefab and the live notification made from it (none while notices are
    // off or without a prefab).
    public GameObject notificationPrefab;
    public AchievementNotification notification;
    public const float SlideInSeconds = 0.5f;
    public const float DisplaySeconds = 3.0f;
    public const float SlideOutSeconds = 0.5f;

    // Totals of the first-run import over the shop packs that share one pair.
    int importedShopsCompleted;
    int importedShopsPerfect;

    static AchievementManager s_Instance;
    public static bool notificationsOff;

    public static AchievementManager instance { get { return s_Instance; } }

    void Awake()
    {
        if (s_Instance != null && s_Instance != this)
        {
            Destroy(gameObject);
            return;
        }
        s_Instance = this;
        all = new Achievement[] {
            crushedGroceries, everyType, fullBag, bagFinished, countdown, multiCrush, dayStreak, bestScore, bestLoad,
            heavyBags, bagCombo, quickHands, perfectBag, ratedGame, themesMade, themesMadeOutsideGoal, themesWhileFinishing,
            pack1Completed, pack1Perfect, pack2Completed, pack2Perfect, pack3Completed, pack3Perfect,
            pack7Completed, pack7Perfect, pack9Completed, pack9Perfect, pack10Completed, pack10Perfect,
            shopsCompleted, shopsPerfect };
        if (!notificationsOff)
            MakeNotification();
        ratedGame.hidden = true;
        Load();
    }

    void MakeNotification()
    {
        if (notificationPrefab == null)
            return;
        GameObject made = Instantiate(notificationPrefab) as GameObject;
        notification = made != null ? made.GetComponent<AchievementNotification>() : null;
        if (notification == null)
        {
            Debug.LogError("The achievement notification prefab has no AchievementNotification; unlocks are not shown");
            if (made != null)
                Destroy(made);
            return;
        }
        notification.finished = OnNoticeFinished;
        DontDestroyOnLoad(made);
        made.SetActive(false);
    }

    void OnDestroy()
    {
        if (s_Instance == this)
            s_Instance = null;
        if (notification != null)
            Destroy(notification.gameObject);
    }

    public Achievement Find(string id)
    {
        if (all != null)
            foreach (Achievement achievement in all)
                if (achievement.id == id)
                    return achievement;
        return null;
    }

    public static string SavePath()
    {
        return GameFiles.PathInDataFolder(SaveFileName, "achievements save");
    }

    // Opens the save file and reads every achievement's progress; a missing file is a first run.
    public void Load()
    {
        string path = SavePath();
        firstRun = !System.IO.File.Exists(path);
        saveDoc = new KeyValueFile(path);
        foreach (Achievement achievement in all)
            achievement.Load(saveDoc);
        lastLevel = Application.loadedLevel;
        if (firstRun)
        {
            GameUtil.Log("No achievement file yet: progress starts from the configured values");
            ImportFirstRun();
        }
    }

    // Credits what was played before the save file existed: the rating, then every pack of the
    // game flow by its number (the flow loads its packs first when it holds none yet), and saves.
    // Needs a running root.
    public void ImportFirstRun()
    {
        if (GameRoot.Instance == null)
        {
            GameUtil.Log("No game root: nothing earlier is credited to the achievements");
            return;
        }
        GameConfig config = GameRoot.get_GameConfig();
        if (config != null)
            CreditRating(config.GetRatingCount());
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null && flow.packs == null)
            flow.LoadProgress();
        if (flow == null || flow.packs == null)
            GameUtil.Log("The game flow holds no level packs yet: no pack progress is credited");
        else
            foreach (LevelPack pack in flow.packs)
                if (pack != null)
                    CreditPack(pack.packNumber, pack.CountCompleted(), pack.CountPerfect(), pack.AllCompleted(), pack.AllPerfect());
        FinishImport();
        // Saved at once: an unlock during the import writes the file, and a later start, seeing
        // it, would never credit the rest again.
        Save();
    }

    // A file that cannot be written (a full disk) fails at every level load: its writer says the
    // first failure of a run, naming the file, and the write that works again; a failed save keeps
    // the progress in memory and the next one writes it.
    public void Save()
    {
        if (saveDoc == null)
            return;
        foreach (Achievement achievement in all)
            achievement.Save(saveDoc);
        saveDoc.Save(false);
    }

    void Update()
    {
        float seconds = Time.deltaTime;
        foreach (Achievement achievement in all)
            achievement.Tick(seconds);
    }

    void OnApplicationPause(bool paused)
    {
        if (paused)
            Save();
    }

    void OnApplicationQuit()
    {
        Save();
    }

    void OnLevelWasLoaded(int index)
    {
        LevelLoaded(index);
    }

    // Group 2 resets at every level load, group 1 when another level is loaded.
    public void LevelLoaded(int index)
    {
        foreach (Achievement achievement in all)
            if (achievement.resetGroup == 2 || (achievement.resetGroup == 1 && index != lastLevel))
                achievement.Reset();
        lastLevel = index;
        Save();
    }

    // --- first-run import -------------------------------------------------------------------

    // Credits a pack's progress made before the save file existed, by the pack's number: packs
    // 1, 2, 3, 7, 9 and 10 own a pair of achievements; packs 4, 5 and 6 add to the shop totals
    // that FinishImport hands on; any other number adds nothing.
    public void CreditPack(int number, int completedLevels, int perfectLevels, bool allCompleted, bool allPerfect)
    {
        Achievement completed = null, perfect = null;
        switch (number)
        {
            case 1: completed = pack1Completed; perfect = pack1Perfect; break;
            case 2: completed = pack2Completed; perfect = pack2Perfect; break;
            case 3: completed = pack3Completed; perfect = pack3Perfect; break;
            case 7: completed = pack7Completed; perfect = pack7Perfect; break;
            case 9: completed = pack9Completed; perfect = pack9Perfect; break;
            case 10: completed = pack10Completed; perfect = pack10Perfect; break;
            case 4:
            case 5:
            case 6:
                if (allCompleted)
                    ++importedShopsCompleted;
                if (allPerfect)
                    ++importedShopsPerfect;
                return;
            default:
                return;
        }
        completed.AddProgress(completedLevels);
        perfect.AddProgress(perfectLevels);
    }

    // Credits the rating achievement when the player has rated the game (stored rating state 2).
    public void CreditRating(int ratingState)
    {
        if (ratingState == 2)
            ratedGame.AddProgress(1);
    }

    public void FinishImport()
    {
        shopsCompleted.AddProgress(importedShopsCompleted);
        shopsPerfect.AddProgress(importedShopsPerfect);
        importedShopsCompleted = importedShopsPerfect = 0;
    }

    // --- unlocks and notices ----------------------------------------------------------------

    public static void OnUnlocked(Achievement achievement)
    {
        GameUtil.Log("Achievement unlocked: " + achievement.id);
        if (s_Instance != null)
            s_Instance.Unlock(achievement);
        else
            Tracking.LogAchievement(achievement.id);
    }

    public static void OnProgressChanged(Achievement achievement)
    {
        if (s_Instance != null && s_Instance.progressChanged != null)
            s_Instance.progressChanged(achievement);
    }

    void Unlock(Achievement achievement)
    {
        Tracking.LogAchievement(achievement.id);
        bool suppressed = false;
        if (unlocked != null)
        {
            try
            {
                suppressed = unlocked(achievement);
            }
            catch (Exception error)
            {
                Debug.LogError("The unlock handler of " + achievement.id + " failed: " + error.Message);
            }
        }
        if (!suppressed)
        {
            PlayUnlockSound();
            queue.Add(achievement);
            if (queue.Count == 1 && !notificationsOff)
                ShowNext();
        }
        Save();
    }

    void PlayUnlockSound()
    {
        AudioClip clip = Resources.Load(UnlockSoundName, typeof(AudioClip)) as AudioClip;
        if (clip == null || GameRoot.Instance == null)
            return;
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.PlaySound(clip);
    }

    // Shows the first queued achievement's notice; nothing is shown while notices are off.
    public void ShowNext()
    {
        if (notificationsOff)
            return;
        if (queue.Count == 0)
        {
            if (notification != null)
                notification.gameObject.SetActive(false);
            return;
        }
        Achievement next = queue[0];
        if (notification != null)
        {
            notification.gameObject.SetActive(true);
            notification.Setup(next.TitleKey(), next.id);
            notification.Show(SlideInSeconds, DisplaySeconds, SlideOutSeconds);
        }
        if (showNotice != null)
            showNotice(next);
    }

    // The notice on show has gone: the next queued one follows.
    public void OnNoticeFinished()
    {
        if (queue.Count > 0)
            queue.RemoveAt(0);
        ShowNext();
    }

    // --- reports ----------------------------------------------------------------------------

    // Percent complete by service id: 100 for complete achievements, the share of the target for
    // the incomplete ones that are not hidden.
    public Dictionary<string, double> BuildServiceReport()
    {
        var report = new Dictionary<string, double>();
        string prefix = ServiceIdPrefix();
        foreach (Achievement achievement in all)
        {
            if (achievement.IsComplete())
                report[GetServiceId(achievement.id, prefix)] = 100.0;
            else if (!achievement.hidden)
                report[GetServiceId(achievement.id, prefix)] = achievement.target != 0
                    ? (double)achievement.progress / achievement.target * 100.0 : 0.0;
        }
        return report;
    }

    // The id under which the game service knows an achievement in this build.
    public static string GetServiceId(string id)
    {
        return GetServiceId(id, ServiceIdPrefix());
    }

    static string ServiceIdPrefix()
    {
        SettingsLibrary settings = GameResources.get_Settings();
        return (settings != null ? settings.idPrefix : "") + ServiceIdSeparator;
    }

    static string GetServiceId(string id, string prefix)
    {
        bool prefixed = BuildInfo.Target == 0 || (BuildInfo.Target == 1 && BuildInfo.SubTarget == 1) || BuildInfo.Variant == 3;
        if (!prefixed && BuildInfo.Target == 1)
            prefixed = !id.StartsWith(OwnIdStartA, true, CultureInfo.InvariantCulture)
                && !id.StartsWith(OwnIdStartB, true, CultureInfo.InvariantCulture);
        return prefixed ? prefix + id : id;
    }

    public int GetCompletedCount()
    {
        int count = 0;
        foreach (Achievement achievement in all)
            if (achievement.IsComplete())
                ++count;
        return count;
    }

    public float GetCompletedFraction() { return all.Length > 0 ? GetCompletedCount() / (float)all.Length : 0f; }
    public bool AreAllComplete() { return GetCompletedCount() == all.Length; }

    public int GetTotalPoints()
    {
        int points = 0;
        foreach (Achievement achievement in all)
            points += achievement.points;
        return points;
    }

    // The achievement of a role, or null when no manager exists.
    public static Achievement CrushedGroceries { get { return s_Instance != null ? s_Instance.crushedGroceries : null; } }
    public static Achievement EveryType { get { return s_Instance != null ? s_Instance.everyType : null; } }
    public static Achievement FullBag { get { return s_Instance != null ? s_Instance.fullBag : null; } }
    public static Achievement BagFinished { get { return s_Instance != null ? s_Instance.bagFinished : null; } }
    public static Achievement MultiCrush { get { return s_Instance != null ? s_Instance.multiCrush : null; } }
    public static Achievement ThemesMade { get { return s_Instance != null ? s_Instance.themesMade : null; } }
    public static Achievement ThemesMadeOutsideGoal { get { return s_Instance != null ? s_Instance.themesMadeOutsideGoal : null; } }
    public static Achievement ThemesWhileFinishing { get { return s_Instance != null ? s_Instance.themesWhileFinishing : null; } }
    public static AchievementEventFlag Countdown { get { return s_Instance != null ? s_Instance.countdown : null; } }
}
