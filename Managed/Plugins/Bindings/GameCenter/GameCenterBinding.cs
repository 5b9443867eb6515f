using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

// The game-service plug-in's operations. Each asks for the platform first: off the iPhone player
// it does nothing and answers false, the empty text or nothing; on it, it calls its native entry
// point. Asynchronous results come back as messages to GameCenterManager. Stateless.
public class GameCenterBinding
{
    [DllImport("__Internal")] static extern byte _gameCenterIsGameCenterAvailable();
    [DllImport("__Internal")] static extern void _gameCenterAuthenticateLocalPlayer();
    [DllImport("__Internal")] static extern byte _gameCenterIsPlayerAuthenticated();
    [DllImport("__Internal")] static extern IntPtr _gameCenterPlayerAlias();
    [DllImport("__Internal")] static extern IntPtr _gameCenterPlayerIdentifier();
    [DllImport("__Internal")] static extern byte _gameCenterIsUnderage();
    [DllImport("__Internal")] static extern void _gameCenterRetrieveFriends(byte loadProfileImages, byte largeProfileImages);
    [DllImport("__Internal")] static extern void _gameCenterLoadPlayerData(string playerIds, byte loadProfileImages, byte largeProfileImages);
    [DllImport("__Internal")] static extern void _gameCenterLoadProfilePhotoForLocalPlayer();
    [DllImport("__Internal")] static extern void _gameCenterShowGameCenterViewController(int viewState, int timeScope, string leaderboardId);
    [DllImport("__Internal")] static extern void _gameCenterLoadLeaderboardLeaderboardTitles();
    [DllImport("__Internal")] static extern void _gameCenterReportScore(long score, ulong context, string leaderboardId);
    [DllImport("__Internal")] static extern void _gameCenterShowLeaderboardWithTimeScope(int timeScope);
    [DllImport("__Internal")] static extern void _gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(int timeScope, string leaderboardId);
    [DllImport("__Internal")] static extern void _gameCenterRetrieveScores(byte friendsOnly, int timeScope, int start, int length);
    [DllImport("__Internal")] static extern void _gameCenterRetrieveScoresForLeaderboard(byte friendsOnly, int timeScope, int start, int length, string leaderboardId);
    [DllImport("__Internal")] static extern void _gameCenterRetrieveScoresForPlayerId(string playerId);
    [DllImport("__Internal")] static extern void _gameCenterRetrieveScoresForPlayerIdAndLeaderboard(string playerId, string leaderboardId);
    [DllImport("__Internal")] static extern void _gameCenterReportAchievement(string identifier, float percentComplete);
    [DllImport("__Internal")] static extern void _gameCenterGetAchievements();
    [DllImport("__Internal")] static extern void _gameCenterResetAchievements();
    [DllImport("__Internal")] static extern void _gameCenterShowAchievements();
    [DllImport("__Internal")] static extern void _gameCenterRetrieveAchievementMetadata();
    [DllImport("__Internal")] static extern void _gameCenterShowCompletionBannerForAchievements();
    [DllImport("__Internal")] static extern void _gameCenterConfigureChallengeBanners(byte localCompleted, byte localReceived, byte remoteCompleted);
    [DllImport("__Internal")] static extern void _gameCenterLoadReceivedChallenges();
    [DllImport("__Internal")] static extern void _gameCenterIssueScoreChallenge(long score, long context, string leaderboardId, string playerIds, string message);
    [DllImport("__Internal")] static extern void _gameCenterSelectChallengeablePlayerIDsForAchievement(string identifier, string playerIds);
    [DllImport("__Internal")] static extern void _gameCenterIssueAchievementChallenge(string identifier, string playerIds, string message);

    static bool OnDevice { get { return PluginPlatform.isIPhonePlayer; } }

    public static bool isGameCenterAvailable()
    {
        return OnDevice && PluginNative.IsSet(_gameCenterIsGameCenterAvailable());
    }

    public static void authenticateLocalPlayer()
    {
        if (OnDevice)
            _gameCenterAuthenticateLocalPlayer();
    }

    public static bool isPlayerAuthenticated()
    {
        return OnDevice && PluginNative.IsSet(_gameCenterIsPlayerAuthenticated());
    }

    // Null on the device when the plug-in has no alias; the empty text elsewhere.
    public static string playerAlias()
    {
        return OnDevice ? PluginNative.TakeText(_gameCenterPlayerAlias()) : "";
    }

    public static string playerIdentifier()
    {
        return OnDevice ? PluginNative.TakeText(_gameCenterPlayerIdentifier()) : "";
    }

    public static bool isUnderage()
    {
        return OnDevice && PluginNative.IsSet(_gameCenterIsUnderage());
    }

    public static void retrieveFriends(bool loadProfileImages, bool largeProfileImages)
    {
        if (OnDevice)
            _gameCenterRetrieveFriends(PluginNative.Flag(loadProfileImages), PluginNative.Flag(largeProfileImages));
    }

    public static void loadPlayerData(IList<string> playerIds, bool loadProfileImages, bool largeProfileImages)
    {
        if (OnDevice)
            _gameCenterLoadPlayerData(PluginNative.JoinIds(playerIds, "playerIds"), PluginNative.Flag(loadProfileImages),
                PluginNative.Flag(largeProfileImages));
    }

    public static void loadProfilePhotoForLocalPlayer()
    {
        if (OnDevice)
            _gameCenterLoadProfilePhotoForLocalPlayer();
    }

    // An empty or null leaderboard identifier means no particular leaderboard.
    public static void showGameCenterViewController(GameCenterViewControllerState viewState,
        GameCenterLeaderboardTimeScope timeScope, string leaderboardId)
    {
        if (OnDevice)
            _gameCenterShowGameCenterViewController((int)viewState, (int)timeScope, leaderboardId);
    }

    public static void showGameCenterViewController(GameCenterViewControllerState viewState)
    {
        showGameCenterViewController(viewState, GameCenterLeaderboardTimeScope.AllTime, null);
    }

    public static void loadLeaderboardLeaderboardTitles()
    {
        if (OnDevice)
            _gameCenterLoadLeaderboardLeaderboardTitles();
    }

    public static void reportScore(long score, string leaderboardId)
    {
        reportScore(score, 0UL, leaderboardId);
    }

    public static void reportScore(long score, ulong context, string leaderboardId)
    {
        if (OnDevice)
            _gameCenterReportScore(score, context, leaderboardId);
    }

    public static void showLeaderboardWithTimeScope(GameCenterLeaderboardTimeScope timeScope)
    {
        if (OnDevice)
            _gameCenterShowLeaderboardWithTimeScope((int)timeScope);
    }

    public static void showLeaderboardWithTimeScopeAndLeaderboardId(GameCenterLeaderboardTimeScope timeScope, string leaderboardId)
    {
        if (OnDevice)
            _gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId((int)timeScope, leaderboardId);
    }

    // The range is the service's score range: first position and count.
    public static void retrieveScores(bool friendsOnly, GameCenterLeaderboardTimeScope timeScope, int rangeStart, int rangeLength)
    {
        if (OnDevice)
            _gameCenterRetrieveScores(PluginNative.Flag(friendsOnly), (int)timeScope, rangeStart, rangeLength);
    }

    public static void retrieveScoresForLeaderboard(bool friendsOnly, GameCenterLeaderboardTimeScope timeScope, int rangeStart,
        int rangeLength, string leaderboardId)
    {
        if (OnDevice)
            _gameCenterRetrieveScoresForLeaderboard(PluginNative.Flag(friendsOnly), (int)timeScope, rangeStart, rangeLength,
                leaderboardId);
    }

    public static void retrieveScoresForPlayerId(string playerId)
    {
        if (OnDevice)
            _gameCenterRetrieveScoresForPlayerId(playerId);
    }

    public static void retrieveScoresForPlayerIdAndLeaderboard(string playerId, string leaderboardId)
    {
        if (OnDevice)
            _gameCenterRetrieveScoresForPlayerIdAndLeaderboard(playerId, leaderboardId);
    }

    public static void reportAchievement(string identifier, float percentComplete)
    {
        if (OnDevice)
            _gameCenterReportAchievement(identifier, percentComplete);
    }

    public static void getAchievements()
    {
        if (OnDevice)
            _gameCenterGetAchievements();
    }

    public static void resetAchievements()
    {
        if (OnDevice)
            _gameCenterResetAchievements();
    }

    public static void showAchievements()
    {
        if (OnDevice)
            _gameCenterShowAchievements();
    }

    public static void retrieveAchievementMetadata()
    {
        if (OnDevice)
            _gameCenterRetrieveAchievementMetadata();
    }

    public static void showCompletionBannerForAchievements()
    {
        if (OnDevice)
            _gameCenterShowCompletionBannerForAchievements();
    }

    public static void configureChallengeBanners(bool localCompleted, bool localReceived, bool remoteCompleted)
    {
        if (OnDevice)
            _gameCenterConfigureChallengeBanners(PluginNative.Flag(localCompleted), PluginNative.Flag(localReceived),
                PluginNative.Flag(remoteCompleted));
    }

    public static void loadReceivedChallenges()
    {
        if (OnDevice)
            _gameCenterLoadReceivedChallenges();
    }

    public static void issueScoreChallenge(long score, long context, string leaderboardId, IList<string> playerIds, string message)
    {
        if (OnDevice)
            _gameCenterIssueScoreChallenge(score, context, leaderboardId, PluginNative.JoinIds(playerIds, "playerIds"), message);
    }

    public static void selectChallengeablePlayerIDsForAchievement(string identifier, IList<string> playerIds)
    {
        if (OnDevice)
            _gameCenterSelectChallengeablePlayerIDsForAchievement(identifier, PluginNative.JoinIds(playerIds, "playerIds"));
    }

    public static void issueAchievementChallenge(string identifier, IList<string> playerIds, string message)
    {
        if (OnDevice)
            _gameCenterIssueAchievementChallenge(identifier, PluginNative.JoinIds(playerIds, "playerIds"), message);
    }
}
