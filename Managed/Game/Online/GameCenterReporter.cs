using System;
using System.Collections.Generic;
using OrvelEngine;

// Reports the game's fixed leaderboards and its achievements to the active leaderboard provider
// (0 none, 1 the phone's game service, 2 and 3 other platforms' services, inactive here), shows
// the service's own screens and runs its own sign-in attempts, three at most before the prompt.
// It works beside GameCenterControl, which owns the friends side. Main thread only.
public static class GameCenterReporter
{
    public const string IdPrefix = "com.orvel.bagtheshopping.";
    public const string AltIdPrefix = "com_orvel_bagtheshopping_";
    public const string Type8Leaderboard = IdPrefix + "bonus_pack";
    public const string SuffixA = ".lite";
    public const string SuffixB = ".free";
    public const string SuffixC = ".hd";
    public const int MaxSignInAttempts = 3;
    public const int IPhonePlatform = 8;
    public const int AndroidPlatform = 11;

    static readonly string[] totalScoreLeaderboards = { "", IdPrefix + "total_score", AltIdPrefix + "total_score", IdPrefix + "total_score" };
    static readonly string[] totalStarsLeaderboards = { "", IdPrefix + "total_stars", AltIdPrefix + "total_stars", IdPrefix + "total_stars" };
    static readonly string[][] packLeaderboards =
    {
        new[] { "", "", "" },
        new[] { IdPrefix + "pack4", IdPrefix + "pack5", IdPrefix + "pack6" },
        new[] { AltIdPrefix + "pack4", AltIdPrefix + "pack5", AltIdPrefix + "pack6" },
        new[] { IdPrefix + "pack4", IdPrefix + "pack5", IdPrefix + "pack6" },
    };
    static int provider;
    static bool signInRequested;
    static int signInAttempts;
    static bool subscribed;

    // The engine's platform code; tests choose it.
    public static Func<int> platform = () => Application.platform;

    static bool Enabled { get { return BuildInfo.gameServiceEnabled != 0; } }

    public static void Init()
    {
        if (!Enabled)
            return;
        if (IsProviderSupported(1))
        {
            Subscribe();
            provider = 1;
        }
        GameConfig config = GameRoot.get_GameConfig();
        signInAttempts = config != null ? config.GetGameServiceValue() : 0;
    }

    public static void Shutdown()
    {
        if (!Enabled)
            return;
        if (IsProviderSupported(1))
            Unsubscribe();
        GameConfig config = GameRoot.get_GameConfig();
        if (config != null)
            config.SetGameServiceValue(signInAttempts);
        provider = 0;
    }

    // Back to the state of a fresh launch.
    public static void Reset()
    {
        Unsubscribe();
        provider = 0;
        signInRequested = false;
        signInAttempts = 0;
    }

    public static int GetProvider() { return provider; }
    public static int SignInAttempts { get { return signInAttempts; } }

    public static bool IsProviderSupported(int kind)
    {
        if (!Enabled)
            return false;
        switch (kind)
        {
            case 0:
                return true;
            case 1:
                return platform() == IPhonePlatform && GameCenterBinding.isGameCenterAvailable();
            case 2:
                return platform() == AndroidPlatform && BuildInfo.storeKind != 7 && BuildInfo.storeKind != 14;
            case 3:
                return (BuildInfo.storeKind == 7 || BuildInfo.storeKind == 14) && NativeBridge.IsAlternateStoreBuild();
            default:
                return false;
        }
    }

    public static bool IsSignedIn()
    {
        return Enabled && GameCenterBinding.isGameCenterAvailable() && GameCenterBinding.isPlayerAuthenticated();
    }

    public static bool IsPlayerSignedIn() { return IsSignedIn(); }

    public static bool IsReady()
    {
        return Enabled && provider == 1 && IsSignedIn();
    }

    public static void RequestSignInOnce()
    {
        if (!Enabled || signInRequested)
            return;
        if (GameCenterBinding.isGameCenterAvailable() && !GameCenterBinding.isPlayerAuthenticated())
        {
            GameCenterBinding.authenticateLocalPlayer();
            signInRequested = true;
        }
    }

    public static void PromptSignIn()
    {
        if (!Enabled || GameCenterBinding.isPlayerAuthenticated())
            return;
        if (signInAttempts < MaxSignInAttempts)
            GameCenterBinding.authenticateLocalPlayer();
        else
        {
            RequestSignInOnce();
            Popups.ShowGameCenterPrompt();
        }
    }

    public static void ShowLeaderboards()
    {
        if (!Enabled)
            return;
        if (IsSignedIn())
            ShowLeaderboardScreen();
        else
            PromptSignIn();
    }

    public static void ShowLeaderboard(string id)
    {
        if (!Enabled)
            return;
        if (IsSignedIn())
            ShowLeaderboardById(id, GameCenterLeaderboardTimeScope.AllTime);
        else
            PromptSignIn();
    }

    public static void ShowAchievements()
    {
        if (provider == 1 && IsSignedIn())
            GameCenterBinding.showAchievements();
        else
            PromptSignIn();
    }

    public static void ShowLeaderboardScreen()
    {
        if (!Enabled)
            return;
        GameCenterBinding.showLeaderboardWithTimeScope(GameCenterLeaderboardTimeScope.AllTime);
        HideBannerForOverlay();
    }

    public static void ShowLeaderboardById(string id, GameCenterLeaderboardTimeScope timeScope)
    {
        GameCenterBinding.showLeaderboardWithTimeScopeAndLeaderboardId(timeScope, id);
        HideBannerForOverlay();
    }

    static void HideBannerForOverlay()
    {
        int generation = (int)iPhone.generation;
        if (generation != 7 && generation != 10)
            BannerAds.HideForOverlay();
    }

    public static void ReportScore(string id, float value)
    {
        if (!Enabled || string.IsNullOrEmpty(id))
            return;
        if (GameCenterBinding.isGameCenterAvailable() && GameCenterBinding.isPlayerAuthenticated())
            GameCenterBinding.reportScore(Truncate(value), id);
    }

    // Toward zero; values beyond the 64-bit range (and NaN) are clamped (NaN to 0).
    static long Truncate(float value)
    {
        if (float.IsNaN(value))
            return 0;
        if (value >= 9.2e18f)
            return long.MaxValue;
        if (value <= -9.2e18f)
            return long.MinValue;
        return (long)value;
    }

    public static void ReportTotalScore(float value)
    {
        ReportScore(Decorate(totalScoreLeaderboards[provider]), value);
    }

    public static void ReportTotalStars(float value)
    {
        ReportScore(Decorate(totalStarsLeaderboards[provider]), value);
    }

    // The level score of the current pack, when the pack has a leaderboard.
    public static void ReportLevelScore(LevelPack pack, float score)
    {
        string id = GetLeaderboardId(pack);
        if (id.Length > 0)
            ReportScore(id, score);
    }

    public static string GetLeaderboardId(LevelPack pack)
    {
        if (!Enabled || pack == null)
            return "";
        string id;
        if (pack.packKind >= 4 && pack.packKind <= 6)
            id = packLeaderboards[provider][pack.packKind - 4];
        else if (pack.packKind == 8)
            id = Type8Leaderboard;
        else
            id = "";
        return id.Length > 0 ? Decorate(id) : id;
    }

    public static string Decorate(string id)
    {
        if (provider != 1)
            return id;
        if (BuildInfo.variant == 1)
            return id + SuffixA;
        if (BuildInfo.storeKind == 0)
            return id + SuffixB;
        if (BuildInfo.edition == 3)
            return id + SuffixC;
        return id;
    }

    public static void ReportAchievementProgress(string id, float percent)
    {
        if (GameCenterBinding.isGameCenterAvailable() && GameCenterBinding.isPlayerAuthenticated())
            GameCenterBinding.reportAchievement(id, percent);
    }

    // ---- Achievements --------------------------------------------------------------------------

    // Every achievement's progress sent again (the achievements screen's report button).
    public static void ReportAll()
    {
        if (!IsReady())
            return;
        foreach (KeyValuePair<string, float> entry in GetProgressMap(AchievementManager.instance))
            ReportAchievementProgress(entry.Key, entry.Value);
    }

    static bool OnAchievementCompleted(Achievement a)
    {
        if (IsReady())
            ReportAchievementProgress(a.GetServiceId(), 100f);
        return false;
    }

    // An achievement of one step (a target of 1) has no partial progress to report.
    static bool IsOneStep(Achievement a) { return a.target <= 1; }

    static void OnAchievementProgress(Achievement a)
    {
        if (IsReady() && !IsOneStep(a))
            ReportAchievementProgress(a.GetServiceId(), a.GetFraction() * 100f);
    }

    // Service identifier to percentage: completed 100, one-step ones left out while incomplete.
    public static Dictionary<string, float> GetProgressMap(AchievementManager manager)
    {
        Dictionary<string, float> map = new Dictionary<string, float>();
        if (manager == null || manager.all == null)
            return map;
        foreach (Achievement a in manager.all)
        {
            if (a == null)
                continue;
            if (a.IsComplete())
                map[a.GetServiceId()] = 100f;
            else if (!IsOneStep(a))
                map[a.GetServiceId()] = a.GetFraction() * 100f;
        }
        return map;
    }

    static void OnAchievementsLoaded(List<GameCenterAchievement> loaded)
    {
        foreach (KeyValuePair<string, float> entry in GetProgressMap(AchievementManager.instance))
        {
            if (entry.Value < 100f || float.IsNaN(entry.Value))
            {
                ReportAchievementProgress(entry.Key, entry.Value);
                continue;
            }
            bool confirmed = false;
            if (loaded != null)
                foreach (GameCenterAchievement a in loaded)
                    if (a != null && a.completed && a.identifier == entry.Key)
                        confirmed = true;
            if (!confirmed)
                ReportAchievementProgress(entry.Key, entry.Value);
        }
    }

    static void Subscribe()
    {
        if (subscribed)
            return;
        subscribed = true;
        GameCenterManager.playerDidAuthenticateEvent += OnSignedIn;
        GameCenterManager.playerAuthenticationFailedEvent += OnSignInFailed;
        GameCenterManager.playerDidLogOutEvent += OnSignedOut;
        GameCenterManager.achievementsDidLoadEvent += OnAchievementsLoaded;
    }

    static void Unsubscribe()
    {
        subscribed = false;
        GameCenterManager.playerDidAuthenticateEvent -= OnSignedIn;
        GameCenterManager.playerAuthenticationFailedEvent -= OnSignInFailed;
        GameCenterManager.playerDidLogOutEvent -= OnSignedOut;
        GameCenterManager.achievementsDidLoadEvent -= OnAchievementsLoaded;
    }

    static void OnSignedIn(string alias)
    {
        signInAttempts = 0;
        GameConfig config = GameRoot.get_GameConfig();
        if (config != null)
            config.SetGameServiceValue(0);
        AchievementManager manager = AchievementManager.instance;
        if (manager != null)
        {
            manager.unlocked = OnAchievementCompleted;
            manager.progressChanged = OnAchievementProgress;
        }
    }

    static void OnSignInFailed(string text)
    {
        GameUtil.Log("Game service reporter: sign-in failed: " + text);
        if (signInAttempts < MaxSignInAttempts && (text ?? "").ToLowerInvariant().Contains(GameCenterControl.CancelMarker))
        {
            ++signInAttempts;
            GameUtil.Log("Game service reporter: sign-in attempts " + signInAttempts);
            GameConfig config = GameRoot.get_GameConfig();
            if (config != null)
                config.SetGameServiceValue(signInAttempts);
        }
    }

    static void OnSignedOut()
    {
        GameUtil.Log("Game service reporter: the player signed out");
    }
}
