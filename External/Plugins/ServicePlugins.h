#pragma once
// Our own native service plug-ins: one library exporting the 96 entry points of the plug-in
// table (NativePlugins.h) under their names, for a player with no outside services. Each answers
// as the service would when it cannot be reached: queries give false, null or nothing cached;
// every asynchronous request answers with its failure message to the manager object's name,
// through the engine's queued messages, so the answer arrives in a later frame as a real
// plug-in's would. Scripted states (an authenticated game service, a cached interstitial, a
// logged-in social session, a push token) make the same entry points answer with success.
//
// Every call is written to a journal with its arguments as they crossed: a null text is `null`,
// an empty one `""`; flags are the byte that crossed (b0, b1); 32- and 64-bit integers are i, l
// (signed) and u (unsigned), reals f (32-bit) and d (64-bit). Example:
//     _gameCenterReportScore(l42, u0, "board")
// The journal can be switched off (the binding benchmark measures the call itself). With the
// environment variable ORVEL_SERVICE_JOURNAL naming a file, each line is also appended to that
// file as it is written, so that a player run can be read back; with ORVEL_SERVICE_STATE naming
// a file, the states it lists (a signed-in game service, its leaderboards, an open social
// session) are scripted as the library loads (see ServicePlugins.cpp).
//
// Text results are heap copies (malloc) that the caller owns and frees; the managed runtime
// frees them after copying. The state and journal are guarded by one mutex: plug-in calls come
// from the main thread, scripting from tests on any thread.

#include <cstddef>
#include <string>
#include <vector>

namespace ServicePlugins
{
    // Back to the unreachable state with an empty journal (kept on or off as it was).
    void Reset();

    // The journal keeps at most this many lines: past it, the oldest half is dropped.
    constexpr std::size_t kJournalLimit = 8192;

    void SetJournalEnabled(bool enabled);
    std::vector<std::string> GetJournal();
    void ClearJournal();

    // The game service, signed in as this player. Leaderboards are (title, identifier) pairs;
    // reported scores and achievements are kept in memory and answered back.
    void ScriptAuthenticatedGameService(const std::string& alias, const std::string& playerId);
    void AddLeaderboard(const std::string& title, const std::string& identifier);
    void AddAchievement(const std::string& identifier, const std::string& title, float percentComplete);

    // An interstitial is cached: showing it pauses the engine (PlayerPauseForShell) until the
    // player dismisses it (DismissInterstitial), which resumes it and answers the dismissal.
    void ScriptCachedInterstitial(bool cached);
    // The player closes the interstitial on screen; false when none is shown.
    bool DismissInterstitial();
    bool IsInterstitialShown();

    // A social-network session with this access token and permissions (a JSON list of texts).
    void ScriptSocialSession(const std::string& accessToken, const std::string& permissionsJson);
    // No session yet, but the next login opens one with this token and these permissions.
    void ScriptSocialLogin(const std::string& accessToken, const std::string& permissionsJson);
    // Whether the player grants publish permissions when asked: a publish reauthorization of an
    // open session then adds them to its list and answers its success.
    void ScriptSocialReauthorization(bool grants);

    // The push service's device token (answered by _getDeviceToken and _getPushToken, and sent
    // to the push listener when notifications are enabled).
    void ScriptPushToken(const std::string& token);
    // The installation identifier: generated once (a UUID text) and kept while the process runs.
    void ScriptInstallationId(bool generated);

    // Scripts the state from a JSON file of this form (every part but the alias and the
    // identifier may be left out):
    //     { "gameService": { "alias": "Me", "playerId": "G:1", "scores": { "board": 900 },
    //                        "leaderboards": [ { "title": "Pack", "identifier": "board" } ],
    //                        "friends": [ { "playerId": "G:2", "alias": "Ann", "scores": { "board": 300 } } ] } }
    // The game service is then signed in as that player, with those friends and scores; with
    // "signedIn": false it is available and signs the player in at the first sign-in request, or at
    // the one after the first "refusedSignIns" requests, which the player cancels. The file
    // is taken whole or not at all: one that cannot be read or does not have this form gives one
    // logged error naming the file and the fault, changes nothing and returns false.
    bool LoadScriptedState(const std::string& path);

    // Any message, as a plug-in would send it.
    void InjectMessage(const char* objectName, const char* methodName, const char* text);

    // The file name the game service writes a player's photo to: the identifier with everything
    // but ASCII letters, digits, '-', '_' and '.' removed, and ".png" (so no identifier names a
    // file outside the documents folder).
    std::string PhotoFileName(const std::string& playerId);
}
