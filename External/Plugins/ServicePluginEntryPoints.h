/*
 * Gives the plug-in functions plain C names, so that they can be found by text at run time.
 * ServicePlugins.cpp pairs each name with its function's address in a table, and
 * GetNativePluginFunction searches that table and returns an untyped pointer. The compiler
 * therefore can't compare a caller's signature with these declarations, and a changed parameter
 * here needs the same change on the managed side. Adding or removing a function also means
 * changing the table and the count asserted after it.
 */
#pragma once
// The 96 plug-in entry points this library exports, with the forms the managed bindings call
// them with: texts as UTF-8 (null allowed), flags as one byte, integers of their width, reals as
// 32-bit floats (the location's coordinates as doubles). Text results are heap copies the caller
// frees.

#include <cstdint>

// C linkage leaves no room for overloads, so each variant needs a name of its own, as with the
// leaderboard functions ending in WithTimeScope and WithTimeScopeAndLeaderboardId.
extern "C"
{
    // Ad interstitials.
    void _chartBoostInit(const char* applicationId, const char* applicationSignature);
    void _chartBoostCacheInterstitial(const char* location);
    // Flags are unsigned char so that their width is one byte on both sides. The caller must read
    // just that byte, since the rest of the return register may hold leftover bits.
    unsigned char _chartBoostHasCachedInterstitial(const char* location);
    // A shown interstitial pauses the engine until it is dismissed, so a caller should expect the
    // game to stand still after this.
    void _chartBoostShowInterstitial(const char* location);
    void _chartBoostCacheMoreApps();
    void _chartBoostShowMoreApps();
    void _chartBoostForceOrientation(const char* orientation);

    // Analytics and ad spaces.
    void _flurryStartSession(const char* applicationKey);
    void _flurryLogEvent(const char* eventName, unsigned char timed);
    // Key and value pairs cross the boundary as one JSON text, because a dictionary has no plain C
    // form.
    void _flurryLogEventWithParameters(const char* eventName, const char* parametersJson, unsigned char timed);
    void _flurryEndTimedEvent(const char* eventName, const char* parametersJson);
    void _flurrySetAge(std::int32_t age);
    void _flurrySetGender(const char* gender);
    void _flurrySetUserId(const char* userId);
    void _flurrySetSessionReportsOnCloseEnabled(unsigned char enabled);
    void _flurrySetSessionReportsOnPauseEnabled(unsigned char enabled);
    void _flurryAdsInitialize(unsigned char enableTestAds);
    void _flurryAdsSetUserCookies(const char* cookiesJson);
    void _flurryAdsClearUserCookies();
    void _flurryAdsSetKeywords(const char* keywordsJson);
    void _flurryAdsClearKeywords();
    void _flurryFetchAdForSpace(const char* space, std::int32_t size);
    unsigned char _flurryIsAdAvailableForSpace(const char* space, std::int32_t size);
    void _flurryFetchAndDisplayAdForSpace(const char* space, std::int32_t size);
    void _flurryDisplayAdForSpace(const char* space, std::int32_t size);
    void _flurryRemoveAdFromSpace(const char* space);

    // The game service.
    unsigned char _gameCenterIsGameCenterAvailable();
    void _gameCenterAuthenticateLocalPlayer();
    unsigned char _gameCenterIsPlayerAuthenticated();
    // CopyResult in ServicePlugins.cpp makes such copies with malloc, so free is the matching
    // release and delete is not. A null pointer stands for having no text, which differs from an
    // empty text.
    char* _gameCenterPlayerAlias();
    char* _gameCenterPlayerIdentifier();
    unsigned char _gameCenterIsUnderage();
    void _gameCenterRetrieveFriends(unsigned char loadProfileImages, unsigned char largeProfileImages);
    void _gameCenterLoadPlayerData(const char* playerIds, unsigned char loadProfileImages, unsigned char largeProfileImages);
    void _gameCenterLoadProfilePhotoForLocalPlayer();
    void _gameCenterShowGameCenterViewController(std::int32_t viewState, std::int32_t timeScope, const char* leaderboardId);
    void _gameCenterLoadLeaderboardLeaderboardTitles();
    // The context is unsigned here but signed in _gameCenterIssueScoreChallenge. The same 64 set
    // bits read as 18446744073709551615 in one and as -1 in the other, so the bindings have to
    // keep the two types apart.
    void _gameCenterReportScore(std::int64_t score, std::uint64_t context, const char* leaderboardId);
    void _gameCenterShowLeaderboardWithTimeScope(std::int32_t timeScope);
    void _gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(std::int32_t timeScope, const char* leaderboardId);
    // The flag comes first and is one byte wide, followed by three 32-bit integers; swapping two
    // of those integers would go unnoticed by any type check.
    void _gameCenterRetrieveScores(unsigned char friendsOnly, std::int32_t timeScope, std::int32_t start, std::int32_t length);
    void _gameCenterRetrieveScoresForLeaderboard(unsigned char friendsOnly, std::int32_t timeScope, std::int32_t start,
        std::int32_t length, const char* leaderboardId);
    void _gameCenterRetrieveScoresForPlayerId(const char* playerId);
    void _gameCenterRetrieveScoresForPlayerIdAndLeaderboard(const char* playerId, const char* leaderboardId);
    // The percentage must be passed as a 32-bit float. A caller that passes a double through the
    // untyped pointer would have its bits misread.
    void _gameCenterReportAchievement(const char* identifier, float percentComplete);
    void _gameCenterGetAchievements();
    void _gameCenterResetAchievements();
    void _gameCenterShowAchievements();
    void _gameCenterRetrieveAchievementMetadata();
    void _gameCenterShowCompletionBannerForAchievements();
    void _gameCenterConfigureChallengeBanners(unsigned char localCompleted, unsigned char localReceived, unsigned char remoteCompleted);
    void _gameCenterLoadReceivedChallenges();
    void _gameCenterIssueScoreChallenge(std::int64_t score, std::int64_t context, const char* leaderboardId,
        const char* playerIds, const char* message);
    void _gameCenterSelectChallengeablePlayerIDsForAchievement(const char* identifier, const char* playerIds);
    void _gameCenterIssueAchievementChallenge(const char* identifier, const char* playerIds, const char* message);

    // The social network.
    void _facebookInit();
    char* _facebookGetAppLaunchUrl();
    void _facebookSetSessionLoginBehavior(std::int32_t behavior);
    void _facebookEnableFrictionlessRequests();
    void _facebookRenewCredentialsForAllFacebookAccounts();
    unsigned char _facebookIsLoggedIn();
    char* _facebookGetFacebookAccessToken();
    char* _facebookGetSessionPermissions();
    // The lookup compares whole names exactly, so even a name this long has to be spelled
    // identically in the table and in the bindings.
    void _facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(const char* permissions, const char* urlSchemeSuffix);
    void _facebookLoginWithRequestedPermissions(const char* permissions, const char* urlSchemeSuffix);
    void _facebookReauthorizeWithReadPermissions(const char* permissions);
    // Unlike the read variant above, this takes a second argument, so the two can't be called
    // through the same function type.
    void _facebookReauthorizeWithPublishPermissions(const char* permissions, std::int32_t defaultAudience);
    void _facebookLogout();
    void _facebookShowDialog(const char* dialogKind, const char* parametersJson);
    void _facebookGraphRequest(const char* graphPath, const char* httpMethod, const char* parametersJson);
    unsigned char _facebookCanUserUseFacebookComposer();
    void _facebookShowFacebookComposer(const char* message, const char* imagePath, const char* link);
    void _facebookShowFacebookShareDialog(const char* parametersJson);

    // The share sheet.
    void _sharingShareItems(const char* itemsJson, const char* excludedActivityTypesJson);

    // Micro-blogging.
    void _twitterInit(const char* consumerKey, const char* consumerSecret);
    unsigned char _twitterIsLoggedIn();
    char* _twitterLoggedInUsername();
    void _twitterShowOauthLoginDialog();
    void _twitterLogout();
    void _twitterPostStatusUpdateWithImage(const char* status, const char* imagePath);
    void _twitterPerformRequest(const char* httpMethod, const char* path, const char* parametersJson);
    unsigned char _twitterIsTweetSheetSupported();
    unsigned char _twitterCanUserTweet();
    void _twitterShowTweetComposer(const char* message, const char* imagePath, const char* link);

    // The game's push service and location.
    void setListenerName(const char* objectName);
    char* _getPushToken();
    void setIntTag(const char* name, std::int32_t value);
    void setStringTag(const char* name, const char* value);
    // Near 123 degrees a 32-bit float moves in steps of about 0.0000076 degrees, close to a metre
    // at the equator. Doubles keep the position finer than that.
    void sendLocation(double latitude, double longitude);
    void startLocationTracking();
    void startLocationTrackingWithMode(const char* mode);
    void stopLocationTracking();

    // The player-analytics push bridge.
    void _enablePushNotifications();
    char* _getDeviceToken();
    // This is a separate entry from setListenerName above, although both take the name of an
    // object.
    void _setPushListener(const char* objectName);
    char* _vanturaAutoGeneratedId();
}
