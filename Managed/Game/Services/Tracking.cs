using System;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// The game's analytics reporter. Every report becomes one named event with text parameters; the
// events wait in a queue that the root drains one per frame and that a session end flushes whole.
// Around the queue it keeps what the events describe: the session, the player's progress state,
// the current level attempt and per-pack statistics. Durations are taken on the game clock in
// universal time, numbers are written in the invariant culture, and no report throws into its
// caller. Main thread only.
public static class Tracking
{
    // Services-settings section and its two application keys (the first for release-stage builds).
    public const string SettingsSection = "analytics";
    public const string ReleaseKeyName = "releaseKey";
    public const string DevelopmentKeyName = "developmentKey";

    // Parameter keys.
    public const string KeyTime = "time";
    public const string KeyFps = "fps";
    public const string KeySessions = "sessions";
    public const string KeyMuted = "muted";
    public const string KeyStarsGained = "starsGained";
    public const string KeyScoreGained = "scoreGained";
    public const string KeyEndReason = "endReason";
    public const string KeyLanguage = "language";
    public const string KeyStarts = "starts";
    public const string KeyLevel = "level";
    public const string KeyPack = "pack";
    public const string KeyCurrentLevel = "currentLevel";
    public const string KeyFails = "fails";
    public const string KeyCompletions = "completions";
    public const string KeyRestarts = "restarts";
    public const string KeyLeaveReason = "leaveReason";
    public const string KeyLeaveKind = "leaveKind";
    public const string KeyPreviousState = "previousState";
    public const string KeyRecordScore = "recordScore";
    public const string KeyStars = "stars";
    public const string KeyAwards = "awards";
    public const string KeyScore = "score";
    public const string KeyCount = "count";
    public const string KeySummary = "summary";
    public const string KeyFailureReason = "failureReason";
    public const string KeyAttempts = "attempts";
    public const string KeyTotalScore = "totalScore";
    public const string KeyTotalStars = "totalStars";
    public const string KeyChoice = "choice";
    public const string KeyRatingState = "ratingState";
    public const string KeyRatingChoice = "ratingChoice";
    public const string KeyPackRatio = "packRatio";
    public const string KeySource = "source";
    public const string KeyValueA = "valueA";
    public const string KeyValueB = "valueB";
    public const string KeyCoinBracket = "coinBracket";
    public const string KeyStore = "store";
    public const string KeyBalance = "balance";
    public const string KeyVariant = "variant";

    // Event names and name prefixes.
    public const string SessionEvent = "Session";
    public const string PackStatsPrefix = "PackTime_";
    public const string LastLevelPrefix = "LastLevel_";
    public const string BuildEvent = "Build";
    public const string StateTimePrefix = "StateTime_";
    public const string StateEnterPrefix = "Enter_";
    public const string RestartPrefix = "Restart_";
    public const string CompletePrefix = "Complete_";
    public const string FailPrefix = "Fail_";
    public const string LeavePrefix = "Leave_";
    public const string LevelCountPrefix = "LevelsCompleted_";
    public const string PackTotalsPrefix = "PackDone_";
    public const string BracketEvent = "ScoreBracket";
    public const string PopupPrefix = "Popup_";
    public const string ScreenPrefix = "Tap_";
    public const string RatingPrefix = "Rating_";
    public const string PackSelectedPrefix = "PackSelected_";
    public const string LevelBrowseEvent = "LevelBrowse";
    public const string PackUnlockedPrefix = "PackUnlocked_";
    public const string AchievementPrefix = "Achievement_";
    public const string FacebookStateEvent = "FacebookLogin";
    public const string FacebookActionEvent = "FacebookLogout";
    public const string FacebookShareEvent = "FacebookInvite";
    public const string HelpEvent = "HelpOpened";
    public const string PowerupEvent = "PowerupUsed";
    public const string ModeEventAName = "IntroFirst";
    public const string ModeEventBName = "IntroSecond";
    public const string ThemeEvent = "ThemeCoins";
    public const string ShopOpenedEvent = "ShopOpened";
    public const string ShopItemPrefix = "ShopItem_";

    // Separators and the number formats of pack codes and level keys.
    public const string Separator = "_";
    public const string LongSeparator = " - ";
    const string PackNumberFormat = "00";
    const string LevelNumberFormat = "00";

    // The name of an index outside its table.
    public const string Unknown = "Unknown";

    public static readonly string[] packNames = {
        "Corner Shop", "Market", "Bakery", "Deli", "Greengrocer", "Butcher", "Fishmonger", "Dairy", "Supermarket", "Bonus" };
    public static readonly string[] packCodes = { "COR", "MAR", "BAK", "DEL", "GRE", "BUT", "FIS", "DAI", "SUP", "BON" };
    public static readonly string[] leaveReasonNames = { "NewLevel", "AfterEnd", "DuringAttempt" };
    public static readonly string[] progressStateNames = {
        "Start", "Quit", "Background", "MainMenu", "Reserved", "Settings", "LevelSelect", "PackSelect", "Playing", "Achievements" };
    public static readonly string[] screenActionNames = {
        "Play", "Unused1", "Settings", "Unused3", "Sound", "Music", "Credits", "Achievements", "Menu", "Leaderboards",
        "Retry", "Skip", "Quit", "Store", "Pause", "More", "Unused16", "Unused17", "Next", "Report", "Facebook", "Rate" };
    public static readonly string[] failureReasonNames = { "Crushed", KeyTime, "Overflow", "Rules" };
    public static readonly string[] sessionEndNames = { progressStateNames[2], progressStateNames[1] };
    public static readonly string[] levelOutcomeNames = { "None", KeyCompletions, "Failed" };
    public static readonly string[] choiceNames = { "Yes", "No" };
    public static readonly string[] ratingSourceNames = { "Auto", "Menu" };
    public static readonly string[] ratingStateNames = { "NotAsked", ratingSourceNames[1], "Rated" };
    public static readonly string[] ratingChoiceNames = { "Rate", KeyTime, "Never" };
    public static readonly string[] starMilestoneNames = { "FirstStar", "SecondStar", "ThirdStar" };
    public static readonly string[] awardMilestoneNames = { "FirstAward", "SecondAward", "ThirdAward" };
    public static readonly string[] scoreBracketLabels = {
        "Score6M", "Score5M", "Score4M", "Score3M", "Score2M", "Score1M", "Score500K", "ScoreLow" };
    public static readonly string[] coinBracketLabels = { "Coins3000", "Coins2000", "Coins1000", "CoinsLow" };
    public static readonly int[] levelCountMilestones = { 1, 5, 10, 20, 30, 40, 50, 75, 100, 125, 150, 200, 250 };

    // Store names by build target; every other target gives the default.
    public const string DefaultStoreName = "Other";
    static readonly string[] storeNames = {
        "AppStore", "AppStore", "MacStore", DefaultStoreName, "GooglePlay", "Amazon", "Nook", "Samsung", "Windows",
        "WindowsPhone", "BlackBerry", DefaultStoreName, DefaultStoreName, DefaultStoreName, "Web", "Steam" };

    public static readonly string[] categoryNames = { "Hud", "Unused", "PauseMenu", "Results" };
    public static readonly string[] kindANames = { "OtherLevel", "AfterAttempt", "DuringAttempt" };
    public static readonly string[] kindBNames = { "InGame", "Quitting", "Background" };
    static readonly string[] variantNames = { "Base", "Lite", "Full", "Deluxe" };

    public const int PackSlots = 10;

    // Queue.
    static readonly Queue<TrackedEvent> queue = new Queue<TrackedEvent>();
    public static int queueCount { get { return queue.Count; } }
    public static bool queueEvents = true;

    // Session.
    public static bool sessionActive;
    public static bool analyticsStarted;
    public static DateTime sessionStart;
    public static int sessionStartStars = -1;
    public static int sessionStartScore = -1;
    public static int[] packStarts = new int[PackSlots];
    public static float[] packSeconds = new float[PackSlots];
    public static bool browseLogged;

    // Progress state.
    public static int progressState;
    public static int previousProgressState;
    public static DateTime stateStart;
    public static int stateStartFrame;

    // Level attempt.
    public static int levelIndex = -1;
    public static int savedLevelIndex = -1;
    public static int packIndex;
    public static bool attemptRunning;
    public static DateTime attemptStart;
    public static int attemptStartFrame;
    public static DateTime levelStart;
    public static int levelStartFrame;
    public static int recordStars, recordScore, recordAwards;
    public static int lastStars, lastScore, lastAwards;
    public static int failCount, restartCount, completionCount;
    public static int lastOutcome;
    public static int lastLeaveReason;
    public static int lastLevelIndex = -1;
    public static int lastPackIndex;

    static bool s_KeyMissingLogged;
    static string s_SessionKey;
    static readonly Dictionary<string, string> parameters = new Dictionary<string, string>();
    static readonly CultureInfo Invariant = CultureInfo.InvariantCulture;

    // --- life cycle -------------------------------------------------------------------------

    public static void Init()
    {
        Guarded(() =>
        {
            progressState = 0;
            levelIndex = -1;
            stateStart = Now();
            stateStartFrame = Time.frameCount;
            StartSession();
        });
    }

    public static void SendNextQueued()
    {
        try
        {
            if (queueCount > 0)
                SendOne();
        }
        catch (Exception error)
        {
            Debug.LogError("An analytics event could not be sent: " + error.Message);
        }
    }

    public static void FlushQueue()
    {
        while (queueCount > 0)
            SendNextQueued();
    }

    public static void OnPause()
    {
        Guarded(() =>
        {
            LogProgress(2);
            LogSessionSummary(0);
        });
    }

    public static void OnResume()
    {
        Guarded(() =>
        {
            StartSession();
            LogProgress(previousProgressState);
            if (progressState == 8)
                ResumeLevel();
        });
    }

    public static void OnQuit()
    {
        Guarded(() =>
        {
            LogProgress(1);
            LogSessionSummary(1);
        });
    }

    // --- core -------------------------------------------------------------------------------

    public static void LogEvent(string name, Dictionary<string, string> eventParameters)
    {
        if (!queueEvents || name == null)
            return;
        queue.Enqueue(new TrackedEvent(name, eventParameters ?? new Dictionary<string, string>()));
    }

    // The events still waiting, oldest first (for diagnostics).
    public static TrackedEvent[] Queued()
    {
        return queue.ToArray();
    }

    // Drops every queued event unsent and returns the reporter to its state before Init; the
    // service session of the process stays open.
    public static void ResetForTests()
    {
        queue.Clear();
        sessionActive = false;
        sessionStartStars = sessionStartScore = -1;
        packStarts = new int[PackSlots];
        packSeconds = new float[PackSlots];
        browseLogged = false;
        progressState = previousProgressState = 0;
        levelIndex = savedLevelIndex = lastLevelIndex = -1;
        packIndex = lastPackIndex = 0;
        attemptRunning = false;
        failCount = restartCount = completionCount = 0;
        lastOutcome = lastLeaveReason = 0;
        recordStars = recordScore = recordAwards = lastStars = lastScore = lastAwards = 0;
        s_KeyMissingLogged = false;
    }

    // The two application keys, read from the services-settings file on first use; tests set them.
    static string s_ReleaseKey, s_DevelopmentKey;

    public static string releaseKey
    {
        get { LoadKeys(); return s_ReleaseKey; }
        set { LoadKeys(); s_ReleaseKey = value ?? ""; }
    }

    public static string developmentKey
    {
        get { LoadKeys(); return s_DevelopmentKey; }
        set { LoadKeys(); s_DevelopmentKey = value ?? ""; }
    }

    static void LoadKeys()
    {
        if (s_ReleaseKey != null)
            return;
        IDictionary<string, object> section = ServicesSettingsFile.ReadSection(SettingsSection, "analytics settings");
        s_ReleaseKey = ServicesSettingsFile.Text(section, ReleaseKeyName);
        s_DevelopmentKey = ServicesSettingsFile.Text(section, DevelopmentKeyName);
    }

    // The next use reads the keys from the file again, and the next session start may open the
    // service session once more.
    public static void ReloadSettingsForTests()
    {
        s_ReleaseKey = s_DevelopmentKey = null;
        s_SessionKey = null;
        analyticsStarted = false;
    }

    // The key of this build's stage: the release key for stage 2, the development key otherwise.
    public static string ApplicationKey()
    {
        return BuildInfo.Stage == 2 ? releaseKey : developmentKey;
    }

    public static void StartSession()
    {
        if (sessionActive)
            return;
        if (!analyticsStarted)
        {
            s_SessionKey = ApplicationKey();
            if (s_SessionKey.Length > 0)
                FlurryBinding.startSession(s_SessionKey);
            else
                GameUtil.Log("No analytics key is set for this build; no analytics session is opened");
            analyticsStarted = true;
        }
        sessionStart = Now();
        lastOutcome = 0;
        sessionStartStars = sessionStartScore = -1;
        browseLogged = false;
        packStarts = new int[PackSlots];
        packSeconds = new float[PackSlots];
        sessionActive = true;
    }

    public static void LogSessionSummary(int endReason)
    {
        Guarded(() =>
        {
            if (!sessionActive)
                return;
            float s = SecondsSince(sessionStart);
            GameConfig config = Config();
            if (config != null)
                config.AddSession(s);
            CaptureSessionTotals();
            parameters.Clear();
            parameters[KeyTime] = Seconds(s);
            parameters[KeySessions] = Number(Sessions());
            parameters[KeyMuted] = (config != null && !config.GetSoundSetting()).ToString(Invariant);
            parameters[KeyStarsGained] = Number(TotalStars() - sessionStartStars);
            parameters[KeyScoreGained] = Number(TotalScore() - sessionStartScore);
            parameters[KeyEndReason] = Name(sessionEndNames, endReason);
            if (TextTable.CurrentSheet != null)
                parameters[KeyLanguage] = TextTable.CurrentSheet.sheetName;
            LogEvent(SessionEvent, parameters);

            for (int i = 0; i < PackSlots; ++i)
            {
                parameters.Clear();
                parameters[KeyTime] = Seconds(packSeconds[i]);
                parameters[KeyStarts] = Number(packStarts[i]);
                LogEvent(PackStatsPrefix + PackCode(i), parameters);
            }

            parameters.Clear();
            parameters[KeyTime] = Seconds(s);
            if (lastOutcome != 0)
            {
                parameters[KeyLevel] = LevelKey(lastLevelIndex, lastPackIndex);
                parameters[KeyPack] = Name(packNames, lastPackIndex);
                parameters[KeyCurrentLevel] = LevelKey(levelIndex, packIndex);
                parameters[KeyFails] = Number(failCount);
                parameters[KeyCompletions] = Number(completionCount);
                parameters[KeyRestarts] = Number(restartCount);
                parameters[KeyLeaveReason] = Name(leaveReasonNames, lastLeaveReason);
            }
            LogEvent(LastLevelPrefix + Name(levelOutcomeNames, lastOutcome), parameters);

            LogBuildInfo();
            FlushQueue();
            sessionActive = false;
        });
    }

    public static void LogBuildInfo()
    {
        parameters.Clear();
        parameters[KeyStore] = StoreName(BuildInfo.Target);
        parameters[KeyVariant] = Name(variantNames, BuildInfo.Variant);
        if (TextTable.CurrentSheet != null)
            parameters[KeyLanguage] = TextTable.CurrentSheet.languageName;
        LogEvent(BuildEvent, parameters);
    }

    public static string StoreName(int target)
    {
        return target >= 0 && target < storeNames.Length ? storeNames[target] : DefaultStoreName;
    }

    public static void LogProgress(int state)
    {
        Guarded(() =>
        {
            CaptureSessionTotals();
            if (state == progressState)
                return;
            if (progressState == 8)
                LeaveLevelForState(state);
            float t = SecondsSince(stateStart);
            parameters.Clear();
            parameters[KeyTime] = Seconds(t);
            parameters[KeyFps] = Fps(stateStartFrame, t);
            LogEvent(StateTimePrefix + Name(progressStateNames, progressState), parameters);

            parameters.Clear();
            parameters[KeyPreviousState] = Name(progressStateNames, progressState);
            LogEvent(StateEnterPrefix + Name(progressStateNames, state), parameters);

            previousProgressState = progressState;
            progressState = state;
            stateStart = Now();
            stateStartFrame = Time.frameCount;
        });
    }

    // The totals at the first capture of a session: what the session's gains count from.
    public static void CaptureSessionTotals()
    {
        if (sessionStartStars != -1 && sessionStartScore != -1)
            return;
        sessionStartStars = TotalStars();
        sessionStartScore = TotalScore();
    }

    // --- levels -----------------------------------------------------------------------------

    // A level start from its record: its index in its pack and its stored score, stars and awards.
    public static void LogLevelStart(LevelInfo level, int pack)
    {
        if (level == null)
        {
            Debug.LogError("A level start without a level record is not reported");
            return;
        }
        LogLevelStart(level.GetIndexInPack(), pack, level.bestScore, level.stars, level.GetBonusCode());
    }

    // A level end, reported after its result was stored: `before` is the level's record as it was
    // before (a copy), and the configuration's completed levels already count this one.
    public static void LogLevelEnd(LevelInfo before, int result, int score, int stars, int awards, int count, string summary)
    {
        GameConfig config = Config();
        LogLevelEnd(result, score, stars, awards, count, summary, before != null ? before.stars : 0,
            before != null ? before.GetBonusCode() : 0, before != null ? before.wins : 0,
            config != null ? config.CountLevelsWon() : 0);
    }

    // The pack's totals when this level took its completion ratio from below 1.0 to 1.0.
    public static void LogLevelTotalsIfCompleted(int pack, LevelPack levelPack, float ratioBefore)
    {
        if (levelPack != null && ratioBefore < 1.0f && levelPack.GetCompletion() >= 1.0f)
            LogLevelTotals(pack, levelPack);
    }

    public static void LogLevelTotals(int pack, LevelPack levelPack)
    {
        if (levelPack == null)
            return;
        LogLevelTotals(pack, levelPack.GetStarSum(), levelPack.GetBonusCount(), levelPack.GetScoreRatio());
    }

    // A level start with the level's index in its pack and its record's score, stars and awards.
    public static void LogLevelStart(int indexInPack, int pack, int storedScore, int storedStars, int storedAwards)
    {
        Guarded(() =>
        {
            if (indexInPack == levelIndex && pack == packIndex)
            {
                if (attemptRunning)
                    LogLevelRestart();
            }
            else
            {
                if (levelIndex >= 0)
                    LogLevelLeave(0, 0);
                failCount = restartCount = completionCount = 0;
                levelIndex = savedLevelIndex = indexInPack;
                packIndex = pack;
                levelStart = Now();
                levelStartFrame = Time.frameCount;
                recordScore = lastScore = storedScore;
                recordStars = lastStars = storedStars;
                recordAwards = lastAwards = storedAwards;
            }
            attemptRunning = true;
            if (PackKnown(packIndex))
                ++packStarts[packIndex];
            attemptStart = Now();
            attemptStartFrame = Time.frameCount;
        });
    }

    public static void LogLevelRestart()
    {
        parameters.Clear();
        parameters[KeyRecordScore] = Number(recordScore);
        parameters[KeyStars] = Number(recordStars);
        parameters[KeyAwards] = Number(recordAwards);
        LogEvent(RestartPrefix + LevelKey(levelIndex, packIndex), parameters);
        ++restartCount;
    }

    // A level end: result -2 is a completion, 0-3 a failure reason. The record's stars, awards
    // and completion count are the values before this result was stored; completedLevels is the
    // number of levels completed in all packs after it.
    public static void LogLevelEnd(int result, int score, int stars, int awards, int count, string summary,
        int storedStars, int storedAwards, int storedCompletions, int completedLevels)
    {
        Guarded(() =>
        {
            attemptRunning = false;
            LevelParameters(attemptStart, attemptStartFrame, score, stars, awards);
            parameters[KeyCount] = Number(count);
            parameters[KeySummary] = summary ?? "";
            string key = LevelKey(levelIndex, packIndex);
            if (result == -2)
            {
                ++completionCount;
                LogEvent(CompletePrefix + key, parameters);
                lastOutcome = 1;
            }
            else
            {
                ++failCount;
                parameters[KeyFailureReason] = Name(failureReasonNames, result);
                LogEvent(FailPrefix + key, parameters);
                lastOutcome = 2;
            }
            lastLevelIndex = levelIndex;
            lastPackIndex = packIndex;
            for (int i = 1; i <= 3; ++i)
                if (stars >= i && storedStars < i)
                    LogMilestone(starMilestoneNames[i - 1]);
            for (int i = 1; i <= 3; ++i)
                if (awards >= i && storedAwards < i)
                    LogMilestone(awardMilestoneNames[i - 1]);
            if (storedCompletions == 0 && result == -2)
                foreach (int milestone in levelCountMilestones)
                    if (milestone == completedLevels)
                        LogLevelCountMilestone(completedLevels);
            lastStars = stars;
            lastScore = score;
            lastAwards = awards;
        });
    }

    public static void LeaveLevelForState(int state)
    {
        LogLevelLeave(attemptRunning ? 2 : 1, state == 1 ? 1 : state == 2 ? 2 : 0);
    }

    public static void LogLevelLeave(int reason, int kind)
    {
        float t = LevelParameters(levelStart, levelStartFrame, lastScore, lastStars, lastAwards);
        parameters[KeyFails] = Number(failCount);
        parameters[KeyCompletions] = Number(completionCount);
        parameters[KeyRestarts] = Number(restartCount);
        parameters[KeyLeaveReason] = Name(kindANames, reason);
        parameters[KeyLeaveKind] = Name(kindBNames, kind);
        LogEvent(LeavePrefix + LevelKey(levelIndex, packIndex), parameters);
        if (PackKnown(packIndex))
            packSeconds[packIndex] += t;
        lastLeaveReason = reason;
    }

    // Starts the map of a level event: the seconds and frame rate since a start, and the score,
    // stars and awards; the seconds are returned.
    static float LevelParameters(DateTime since, int sinceFrame, int score, int stars, int awards)
    {
        float t = SecondsSince(since);
        parameters.Clear();
        parameters[KeyTime] = Seconds(t);
        parameters[KeyFps] = Fps(sinceFrame, t);
        parameters[KeyScore] = Number(score);
        parameters[KeyStars] = Number(stars);
        parameters[KeyAwards] = Number(awards);
        return t;
    }

    public static void ResumeLevel()
    {
        levelIndex = savedLevelIndex;
        levelStart = attemptStart = Now();
        levelStartFrame = attemptStartFrame = Time.frameCount;
        recordStars = lastStars;
        recordScore = lastScore;
        recordAwards = lastAwards;
    }

    static void LogMilestone(string name)
    {
        parameters.Clear();
        parameters[KeyTime] = Seconds(SecondsSince(levelStart));
        parameters[KeyAttempts] = Number(completionCount + failCount + restartCount);
        parameters[KeyRestarts] = Number(restartCount);
        parameters[KeyFails] = Number(failCount);
        parameters[KeyCompletions] = Number(completionCount);
        LogEvent(name + LongSeparator + LevelKey(levelIndex, packIndex), parameters);
    }

    public static void LogLevelCountMilestone(int n)
    {
        parameters.Clear();
        parameters[KeyTotalScore] = Number(TotalScore());
        parameters[KeyTotalStars] = Number(TotalStars());
        LogEvent(LevelCountPrefix + Number(n), parameters);
    }

    // The pack's totals once its completion ratio reaches 1.0: its star and award sums and its
    // progress ratio.
    public static void LogLevelTotals(int pack, int starTotal, int awardTotal, float progressRatio)
    {
        Guarded(() =>
        {
            parameters.Clear();
            parameters[KeyTotalStars] = Number(TotalStars());
            parameters[KeyTotalScore] = Number(TotalScore());
            parameters[KeyStars] = Number(starTotal);
            parameters[KeyAwards] = Number(awardTotal);
            parameters[KeyPackRatio] = progressRatio.ToString(Invariant);
            parameters[KeySessions] = Number(Sessions());
            LogEvent(PackTotalsPrefix + PackCode(pack), parameters);
        });
    }

    // --- score brackets and prompts ---------------------------------------------------------

    public static string ScoreLabel(int score)
    {
        int[] limits = { 6000000, 5000000, 4000000, 3000000, 2000000, 1000000, 500000 };
        for (int i = 0; i < limits.Length; ++i)
            if (score > limits[i])
                return scoreBracketLabels[i];
        return scoreBracketLabels[limits.Length];
    }

    public static string CoinLabel(int coins)
    {
        int[] limits = { 3000, 2000, 1000 };
        for (int i = 0; i < limits.Length; ++i)
            if (coins > limits[i])
                return coinBracketLabels[i];
        return coinBracketLabels[limits.Length];
    }

    public static void LogScoreBracket(int score, int coins, Dictionary<string, int> counts)
    {
        Guarded(() =>
        {
            string scoreLabel = ScoreLabel(score);
            string coinLabel = CoinLabel(coins);
            LogCountsEvent(scoreLabel, counts);
            LogCountsEvent(coinLabel, counts);
            parameters.Clear();
            parameters[KeyScore] = scoreLabel;
            parameters[KeyCoinBracket] = coinLabel;
            LogEvent(BracketEvent, parameters);
        });
    }

    public static void LogCountsEvent(string label, Dictionary<string, int> counts)
    {
        parameters.Clear();
        if (counts != null)
            foreach (KeyValuePair<string, int> pair in counts)
                if (pair.Key != null)
                    parameters[pair.Key] = Number(pair.Value);
        LogEvent(label, parameters);
    }

    public static void LogPopupChoiceShort(int pack, int choice)
    {
        LogPopupChoice(pack, -1, choice);
    }

    public static void LogPopupChoice(int pack, int level, int choice)
    {
        Guarded(() =>
        {
            string subject = level >= 0 ? LevelKey(level, pack) : PackCode(pack);
            string choiceName = Name(choiceNames, choice);
            PopupParameters();
            parameters[KeyChoice] = choiceName;
            LogEvent(PopupPrefix + subject, parameters);
            PopupParameters();
            LogEvent(PopupPrefix + subject + LongSeparator + choiceName, parameters);
        });
    }

    static void PopupParameters()
    {
        parameters.Clear();
        parameters[KeyTime] = SessionTime();
        parameters[KeyTotalStars] = Number(TotalStars());
        parameters[KeyTotalScore] = Number(TotalScore());
        parameters[KeyLevel] = LevelKey(levelIndex, packIndex);
        parameters[KeyPack] = Name(packNames, packIndex);
    }

    // --- one-event reports ------------------------------------------------------------------

    public static void LogScreenAction(int action)
    {
        Guarded(() => LogTimed(ScreenPrefix + Name(screenActionNames, action)));
    }

    public static void LogRatingPrompt(int source, int choice, int ratingState)
    {
        Guarded(() =>
        {
            parameters.Clear();
            parameters[KeyTime] = SessionTime();
            parameters[KeyRatingState] = Name(ratingStateNames, ratingState);
            parameters[KeyRatingChoice] = Name(ratingChoiceNames, choice);
            parameters[KeyLevel] = LevelKey(levelIndex, packIndex);
            parameters[KeyPack] = Name(packNames, packIndex);
            parameters[KeySessions] = Number(Sessions());
            LogEvent(RatingPrefix + Name(ratingSourceNames, source), parameters);
        });
    }

    public static void LogPackSelected(string packName)
    {
        Guarded(() => LogTimed(PackSelectedPrefix + packName));
    }

    public static void LogLevelBrowse()
    {
        Guarded(() =>
        {
            if (browseLogged)
                return;
            browseLogged = true;
            LogTimed(LevelBrowseEvent);
        });
    }

    public static void LogPackUnlocked(string packName)
    {
        Guarded(() =>
        {
            parameters.Clear();
            parameters[KeyTime] = SessionTime();
            parameters[KeyTotalStars] = Number(TotalStars());
            parameters[KeyTotalScore] = Number(TotalScore());
            parameters[KeySessions] = Number(Sessions());
            LogEvent(PackUnlockedPrefix + packName, parameters);
        });
    }

    public static void LogAchievement(string id)
    {
        Guarded(() =>
        {
            parameters.Clear();
            parameters[KeyTime] = SessionTime();
            parameters[KeySessions] = Number(Sessions());
            LogEvent(AchievementPrefix + id, parameters);
        });
    }

    public static void LogFacebookState(int source) { Guarded(() => LogSource(FacebookStateEvent, source)); }
    public static void LogFacebookAction(int source) { Guarded(() => LogSource(FacebookActionEvent, source)); }
    public static void LogFacebookShare() { Guarded(() => LogPlain(FacebookShareEvent)); }
    public static void LogHelpOpened(int source) { Guarded(() => LogSource(HelpEvent, source)); }
    public static void LogModeEventA() { Guarded(() => LogPlain(ModeEventAName)); }
    public static void LogModeEventB() { Guarded(() => LogPlain(ModeEventBName)); }

    public static void LogPowerupUsed(string name)
    {
        Guarded(() =>
        {
            parameters.Clear();
            parameters[KeyLevel] = name ?? "";
            LogEvent(PowerupEvent, parameters);
        });
    }

    public static void LogThemeAction(int valueA, int valueB)
    {
        Guarded(() =>
        {
            parameters.Clear();
            parameters[KeyValueA] = Number(valueA);
            parameters[KeyValueB] = Number(valueB);
            LogEvent(ThemeEvent, parameters);
        });
    }

    // The coin shop: its opening with the balance the player has, and a tap on one of its offers.
    public static void LogShopOpened(int balance)
    {
        Guarded(() =>
        {
            parameters.Clear();
            parameters[KeyTime] = SessionTime();
            parameters[KeyBalance] = Number(balance);
            LogEvent(ShopOpenedEvent, parameters);
        });
    }

    public static void LogShopItem(string key)
    {
        Guarded(() => LogTimed(ShopItemPrefix + (key ?? "")));
    }

    static void LogTimed(string name)
    {
        parameters.Clear();
        parameters[KeyTime] = SessionTime();
        LogEvent(name, parameters);
    }

    static void LogSource(string name, int source)
    {
        parameters.Clear();
        parameters[KeySource] = Name(categoryNames, source);
        LogEvent(name, parameters);
    }

    static void LogPlain(string name)
    {
        parameters.Clear();
        LogEvent(name, parameters);
    }

    // --- composition and timing -------------------------------------------------------------

    // The game clock's reading in universal time, so a daylight-saving change moves no duration.
    public static DateTime Now()
    {
        return KitClock.Now.ToUniversalTime();
    }

    public static float SecondsSince(DateTime start)
    {
        double seconds = (Now() - start).TotalSeconds;
        return seconds > 0.0 ? (float)seconds : 0f;
    }

    // The stored play time of earlier sessions and this session's.
    public static float GetTotalPlayTime()
    {
        GameConfig config = Config();
        return (config != null ? config.GetTotalPlayTime() : 0f) + GetSessionPlayTime();
    }

    // The play time of the running session alone.
    public static float GetSessionPlayTime()
    {
        return SecondsSince(sessionStart);
    }

    // The game configuration of the running root; none is made for a report.
    static GameConfig Config()
    {
        return GameRoot.Instance != null ? GameRoot.get_GameConfig() : null;
    }

    static int Sessions()
    {
        GameConfig config = Config();
        return config != null ? config.GetSessionCount() : 0;
    }

    static int TotalStars()
    {
        GameConfig config = Config();
        return config != null ? config.GetTotalStars() : 0;
    }

    static int TotalScore()
    {
        GameConfig config = Config();
        return config != null ? config.GetTotalScore() : 0;
    }

    public static string PackCode(int pack)
    {
        return pack.ToString(PackNumberFormat, Invariant) + Separator + Name(packCodes, pack);
    }

    public static string LevelKey(int level, int pack)
    {
        return PackCode(pack) + Separator + level.ToString(LevelNumberFormat, Invariant);
    }

    // Whole seconds, halves to even, without a fraction.
    public static string Seconds(float seconds)
    {
        return Math.Round((double)seconds, MidpointRounding.ToEven).ToString("0", Invariant);
    }

    // Frames since the given frame per second over the interval; 0 over an empty interval.
    static string Fps(int sinceFrame, float seconds)
    {
        if (seconds <= 0f)
            return "0";
        double rate = (Time.frameCount - sinceFrame) / (double)seconds;
        return ((int)Math.Round(rate, MidpointRounding.ToEven)).ToString(Invariant);
    }

    static string SessionTime()
    {
        return Seconds(SecondsSince(sessionStart));
    }

    static string Number(int value)
    {
        return value.ToString(Invariant);
    }

    static bool PackKnown(int pack)
    {
        return pack >= 0 && pack < PackSlots;
    }

    static string Name(string[] table, int index)
    {
        return index >= 0 && index < table.Length ? table[index] : Unknown;
    }

    static void SendOne()
    {
        TrackedEvent next = queue.Dequeue();
        if (s_SessionKey != null && s_SessionKey.Length == 0)
        {
            if (!s_KeyMissingLogged)
                GameUtil.Log("Analytics events are dropped: no analytics key is set for this build");
            s_KeyMissingLogged = true;
            return;
        }
        next.Send();
    }

    static void Guarded(Action report)
    {
        try
        {
            report();
        }
        catch (Exception error)
        {
            Debug.LogError("An analytics report failed: " + error.Message);
        }
    }
}
