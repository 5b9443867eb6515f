/*
 * Keeps the state and the call journal that the plug-in functions share, and finds those functions
 * by name. A call passes through Record, which loads the state file once and then notes the call;
 * texts for the managed side leave through Answer or as copies from CopyResult. The Script and Add
 * functions set up in advance what the services will report. State and journal are guarded by one
 * non-recursive mutex, so a function here that locks it must not be called by a thread already
 * holding it.
 */
#include "External/Plugins/NativePlugins.h"
#include "External/Plugins/ServicePluginEntryPoints.h"
#include "External/Plugins/ServicePluginsInternal.h"
#include "PlatformDependent/iOS/NativeMessages.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

// The engine's message queue sits above this library.

namespace ServicePlugins
{
    namespace
    {
        // Atomic because Record reads it before taking the mutex.
        std::atomic<bool> gJournalEnabled{true};
        // Oldest line first. Access to it and to the state below needs StateMutex.
        std::vector<std::string> gJournal;
        State gState;

        // With ORVEL_SERVICE_JOURNAL naming a file, every journal line is also appended to it as
        // it is written (a player run's record, readable after the player has gone). Under the
        // state mutex.
        void WriteToJournalFile(const std::string& line)
        {
            // Both statics last for the whole process and rely on the caller's lock. The file
            // stays open between lines.
            static FILE* file = nullptr;
            static bool opened = false;
            if (!opened)
            {
                // Set before the attempt, so a missing variable or a failed open is not tried
                // again for each line. Setting the variable after the first journal line has no
                // effect.
                opened = true;
                const char* path = std::getenv("ORVEL_SERVICE_JOURNAL");
                // Append mode keeps the lines of earlier runs in the same file.
                if (path != nullptr && path[0] != '\0')
                    file = std::fopen(path, "a");
            }
            if (file == nullptr)
                return;
            std::fputs(line.c_str(), file);
            std::fputc('\n', file);
            // Flushing each line hands it to the system at once, so lines already written survive
            // if the process is killed.
            std::fflush(file);
        }

        // A null pointer is written as bare null, while the text "null" appears in quotes, so the
        // journal tells them apart.
        void AppendText(std::string& line, const char* text)
        {
            if (text == nullptr)
            {
                line += "null";
                return;
            }
            line += JsonString(text);
        }

        // Puts a letter for the argument's type in front of its number, so that equal values of
        // different types stay distinct: 1 is b1 as a flag, i1 as a 32-bit integer and l1 as a
        // 64-bit one.
        void AppendArgument(std::string& line, const Argument& argument)
        {
            // The longest number is a double of 24 characters, such as -1.7976931348623157e+308,
            // so letter and terminator fit easily.
            char number[64];
            switch (argument.kind)
            {
            case Argument::kText:
                AppendText(line, argument.text);
                return;
            case Argument::kFlag:
                // The cast matches %lld on platforms where the 64-bit integer type is long and not
                // long long.
                std::snprintf(number, sizeof(number), "b%lld", static_cast<long long>(argument.integer));
                break;
            case Argument::kInt32:
                std::snprintf(number, sizeof(number), "i%lld", static_cast<long long>(argument.integer));
                break;
            case Argument::kInt64:
                std::snprintf(number, sizeof(number), "l%lld", static_cast<long long>(argument.integer));
                break;
            case Argument::kUInt64:
                std::snprintf(number, sizeof(number), "u%llu", static_cast<unsigned long long>(argument.unsignedInteger));
                break;
            case Argument::kFloat:
                // Nine significant digits identify any 32-bit float exactly: 0.1f is written as
                // f0.100000001.
                std::snprintf(number, sizeof(number), "f%.9g", argument.real);
                break;
            case Argument::kDouble:
                // A double needs seventeen digits for the same guarantee: 0.1 is written as
                // d0.10000000000000001.
                std::snprintf(number, sizeof(number), "d%.17g", argument.real);
                break;
            }
            line += number;
        }

        // Storing the functions as void pointers drops their signatures, so whoever looks one up
        // must cast it back to the exact type declared in the header. The order of entries doesn't
        // matter, since the search goes by name. Each name must stand beside its own function; the
        // compiler can't check that pairing.
        const struct { const char* name; void* function; } kFunctions[] = {
        { "_chartBoostInit", reinterpret_cast<void*>(&_chartBoostInit) },
        { "_chartBoostCacheInterstitial", reinterpret_cast<void*>(&_chartBoostCacheInterstitial) },
        { "_chartBoostHasCachedInterstitial", reinterpret_cast<void*>(&_chartBoostHasCachedInterstitial) },
        { "_chartBoostShowInterstitial", reinterpret_cast<void*>(&_chartBoostShowInterstitial) },
        { "_chartBoostCacheMoreApps", reinterpret_cast<void*>(&_chartBoostCacheMoreApps) },
        { "_chartBoostShowMoreApps", reinterpret_cast<void*>(&_chartBoostShowMoreApps) },
        { "_chartBoostForceOrientation", reinterpret_cast<void*>(&_chartBoostForceOrientation) },
        { "_flurryStartSession", reinterpret_cast<void*>(&_flurryStartSession) },
        { "_flurryLogEvent", reinterpret_cast<void*>(&_flurryLogEvent) },
        { "_flurryLogEventWithParameters", reinterpret_cast<void*>(&_flurryLogEventWithParameters) },
        { "_flurryEndTimedEvent", reinterpret_cast<void*>(&_flurryEndTimedEvent) },
        { "_flurrySetAge", reinterpret_cast<void*>(&_flurrySetAge) },
        { "_flurrySetGender", reinterpret_cast<void*>(&_flurrySetGender) },
        { "_flurrySetUserId", reinterpret_cast<void*>(&_flurrySetUserId) },
        { "_flurrySetSessionReportsOnCloseEnabled", reinterpret_cast<void*>(&_flurrySetSessionReportsOnCloseEnabled) },
        { "_flurrySetSessionReportsOnPauseEnabled", reinterpret_cast<void*>(&_flurrySetSessionReportsOnPauseEnabled) },
        { "_flurryAdsInitialize", reinterpret_cast<void*>(&_flurryAdsInitialize) },
        { "_flurryAdsSetUserCookies", reinterpret_cast<void*>(&_flurryAdsSetUserCookies) },
        { "_flurryAdsClearUserCookies", reinterpret_cast<void*>(&_flurryAdsClearUserCookies) },
        { "_flurryAdsSetKeywords", reinterpret_cast<void*>(&_flurryAdsSetKeywords) },
        { "_flurryAdsClearKeywords", reinterpret_cast<void*>(&_flurryAdsClearKeywords) },
        { "_flurryFetchAdForSpace", reinterpret_cast<void*>(&_flurryFetchAdForSpace) },
        { "_flurryIsAdAvailableForSpace", reinterpret_cast<void*>(&_flurryIsAdAvailableForSpace) },
        { "_flurryFetchAndDisplayAdForSpace", reinterpret_cast<void*>(&_flurryFetchAndDisplayAdForSpace) },
        { "_flurryDisplayAdForSpace", reinterpret_cast<void*>(&_flurryDisplayAdForSpace) },
        { "_flurryRemoveAdFromSpace", reinterpret_cast<void*>(&_flurryRemoveAdFromSpace) },
        { "_gameCenterIsGameCenterAvailable", reinterpret_cast<void*>(&_gameCenterIsGameCenterAvailable) },
        { "_gameCenterAuthenticateLocalPlayer", reinterpret_cast<void*>(&_gameCenterAuthenticateLocalPlayer) },
        { "_gameCenterIsPlayerAuthenticated", reinterpret_cast<void*>(&_gameCenterIsPlayerAuthenticated) },
        { "_gameCenterPlayerAlias", reinterpret_cast<void*>(&_gameCenterPlayerAlias) },
        { "_gameCenterPlayerIdentifier", reinterpret_cast<void*>(&_gameCenterPlayerIdentifier) },
        { "_gameCenterIsUnderage", reinterpret_cast<void*>(&_gameCenterIsUnderage) },
        { "_gameCenterRetrieveFriends", reinterpret_cast<void*>(&_gameCenterRetrieveFriends) },
        { "_gameCenterLoadPlayerData", reinterpret_cast<void*>(&_gameCenterLoadPlayerData) },
        { "_gameCenterLoadProfilePhotoForLocalPlayer", reinterpret_cast<void*>(&_gameCenterLoadProfilePhotoForLocalPlayer) },
        { "_gameCenterShowGameCenterViewController", reinterpret_cast<void*>(&_gameCenterShowGameCenterViewController) },
        { "_gameCenterLoadLeaderboardLeaderboardTitles", reinterpret_cast<void*>(&_gameCenterLoadLeaderboardLeaderboardTitles) },
        { "_gameCenterReportScore", reinterpret_cast<void*>(&_gameCenterReportScore) },
        { "_gameCenterShowLeaderboardWithTimeScope", reinterpret_cast<void*>(&_gameCenterShowLeaderboardWithTimeScope) },
        { "_gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId", reinterpret_cast<void*>(&_gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId) },
        { "_gameCenterRetrieveScores", reinterpret_cast<void*>(&_gameCenterRetrieveScores) },
        { "_gameCenterRetrieveScoresForLeaderboard", reinterpret_cast<void*>(&_gameCenterRetrieveScoresForLeaderboard) },
        { "_gameCenterRetrieveScoresForPlayerId", reinterpret_cast<void*>(&_gameCenterRetrieveScoresForPlayerId) },
        { "_gameCenterRetrieveScoresForPlayerIdAndLeaderboard", reinterpret_cast<void*>(&_gameCenterRetrieveScoresForPlayerIdAndLeaderboard) },
        { "_gameCenterReportAchievement", reinterpret_cast<void*>(&_gameCenterReportAchievement) },
        { "_gameCenterGetAchievements", reinterpret_cast<void*>(&_gameCenterGetAchievements) },
        { "_gameCenterResetAchievements", reinterpret_cast<void*>(&_gameCenterResetAchievements) },
        { "_gameCenterShowAchievements", reinterpret_cast<void*>(&_gameCenterShowAchievements) },
        { "_gameCenterRetrieveAchievementMetadata", reinterpret_cast<void*>(&_gameCenterRetrieveAchievementMetadata) },
        { "_gameCenterShowCompletionBannerForAchievements", reinterpret_cast<void*>(&_gameCenterShowCompletionBannerForAchievements) },
        { "_gameCenterConfigureChallengeBanners", reinterpret_cast<void*>(&_gameCenterConfigureChallengeBanners) },
        { "_gameCenterLoadReceivedChallenges", reinterpret_cast<void*>(&_gameCenterLoadReceivedChallenges) },
        { "_gameCenterIssueScoreChallenge", reinterpret_cast<void*>(&_gameCenterIssueScoreChallenge) },
        { "_gameCenterSelectChallengeablePlayerIDsForAchievement", reinterpret_cast<void*>(&_gameCenterSelectChallengeablePlayerIDsForAchievement) },
        { "_gameCenterIssueAchievementChallenge", reinterpret_cast<void*>(&_gameCenterIssueAchievementChallenge) },
        { "_facebookInit", reinterpret_cast<void*>(&_facebookInit) },
        { "_facebookGetAppLaunchUrl", reinterpret_cast<void*>(&_facebookGetAppLaunchUrl) },
        { "_facebookSetSessionLoginBehavior", reinterpret_cast<void*>(&_facebookSetSessionLoginBehavior) },
        { "_facebookEnableFrictionlessRequests", reinterpret_cast<void*>(&_facebookEnableFrictionlessRequests) },
        { "_facebookRenewCredentialsForAllFacebookAccounts", reinterpret_cast<void*>(&_facebookRenewCredentialsForAllFacebookAccounts) },
        { "_facebookIsLoggedIn", reinterpret_cast<void*>(&_facebookIsLoggedIn) },
        { "_facebookGetFacebookAccessToken", reinterpret_cast<void*>(&_facebookGetFacebookAccessToken) },
        { "_facebookGetSessionPermissions", reinterpret_cast<void*>(&_facebookGetSessionPermissions) },
        { "_facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions", reinterpret_cast<void*>(&_facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions) },
        { "_facebookLoginWithRequestedPermissions", reinterpret_cast<void*>(&_facebookLoginWithRequestedPermissions) },
        { "_facebookReauthorizeWithReadPermissions", reinterpret_cast<void*>(&_facebookReauthorizeWithReadPermissions) },
        { "_facebookReauthorizeWithPublishPermissions", reinterpret_cast<void*>(&_facebookReauthorizeWithPublishPermissions) },
        { "_facebookLogout", reinterpret_cast<void*>(&_facebookLogout) },
        { "_facebookShowDialog", reinterpret_cast<void*>(&_facebookShowDialog) },
        { "_facebookGraphRequest", reinterpret_cast<void*>(&_facebookGraphRequest) },
        { "_facebookCanUserUseFacebookComposer", reinterpret_cast<void*>(&_facebookCanUserUseFacebookComposer) },
        { "_facebookShowFacebookComposer", reinterpret_cast<void*>(&_facebookShowFacebookComposer) },
        { "_facebookShowFacebookShareDialog", reinterpret_cast<void*>(&_facebookShowFacebookShareDialog) },
        { "_sharingShareItems", reinterpret_cast<void*>(&_sharingShareItems) },
        { "_twitterInit", reinterpret_cast<void*>(&_twitterInit) },
        { "_twitterIsLoggedIn", reinterpret_cast<void*>(&_twitterIsLoggedIn) },
        { "_twitterLoggedInUsername", reinterpret_cast<void*>(&_twitterLoggedInUsername) },
        { "_twitterShowOauthLoginDialog", reinterpret_cast<void*>(&_twitterShowOauthLoginDialog) },
        { "_twitterLogout", reinterpret_cast<void*>(&_twitterLogout) },
        { "_twitterPostStatusUpdateWithImage", reinterpret_cast<void*>(&_twitterPostStatusUpdateWithImage) },
        { "_twitterPerformRequest", reinterpret_cast<void*>(&_twitterPerformRequest) },
        { "_twitterIsTweetSheetSupported", reinterpret_cast<void*>(&_twitterIsTweetSheetSupported) },
        { "_twitterCanUserTweet", reinterpret_cast<void*>(&_twitterCanUserTweet) },
        { "_twitterShowTweetComposer", reinterpret_cast<void*>(&_twitterShowTweetComposer) },
        { "setListenerName", reinterpret_cast<void*>(&setListenerName) },
        { "_getPushToken", reinterpret_cast<void*>(&_getPushToken) },
        { "setIntTag", reinterpret_cast<void*>(&setIntTag) },
        { "setStringTag", reinterpret_cast<void*>(&setStringTag) },
        { "sendLocation", reinterpret_cast<void*>(&sendLocation) },
        { "startLocationTracking", reinterpret_cast<void*>(&startLocationTracking) },
        { "startLocationTrackingWithMode", reinterpret_cast<void*>(&startLocationTrackingWithMode) },
        { "stopLocationTracking", reinterpret_cast<void*>(&stopLocationTracking) },
        { "_enablePushNotifications", reinterpret_cast<void*>(&_enablePushNotifications) },
        { "_getDeviceToken", reinterpret_cast<void*>(&_getDeviceToken) },
        { "_setPushListener", reinterpret_cast<void*>(&_setPushListener) },
        { "_vanturaAutoGeneratedId", reinterpret_cast<void*>(&_vanturaAutoGeneratedId) },
        };
        // Stops the build when an entry is added or dropped without the count being changed too.
        // It checks the number of entries only, not their names.
        static_assert(sizeof(kFunctions) / sizeof(kFunctions[0]) == 96, "one function per entry of the plug-in table");
    }

    std::mutex& StateMutex()
    {
        // A local static is created on first use, and C++ makes that creation thread-safe, so the
        // mutex is ready even for code that runs during static initialisation.
        static std::mutex mutex;
        return mutex;
    }

    // Returns the live object without locking. The caller must hold StateMutex for as long as it
    // uses the reference, as LoadScriptedState does.
    State& GetState() { return gState; }

    State Snapshot()
    {
        // The return value is copied before the lock is released, so its fields all belong to the
        // same moment. Changing the copy doesn't affect the services.
        std::lock_guard<std::mutex> lock(StateMutex());
        return gState;
    }

    // Writes a call as one line, for example setIntTag("level", i3). The caller must not hold
    // StateMutex, which is taken both here and while the state file is loaded.
    void Record(const char* name, std::initializer_list<Argument> arguments)
    {
        // Every entry point records its call first: the state file is in place before any answer.
        static std::once_flag stateFileRead;
        // Threads arriving during the first load wait until it has finished. This comes before the
        // journal check, so the file is read even with the journal off. The load overwrites the
        // matching state set before the first recorded call, and it is not repeated after Reset.
        std::call_once(stateFileRead, &LoadScriptedStateOfEnvironment);
        // Relaxed order is enough because the flag announces no other data.
        if (!gJournalEnabled.load(std::memory_order_relaxed))
            return;
        // The line is built before the lock is taken, which keeps the locked part short.
        std::string line = name;
        line += '(';
        bool first = true;
        for (const Argument& argument : arguments)
        {
            if (!first)
                line += ", ";
            first = false;
            AppendArgument(line, argument);
        }
        line += ')';
        std::lock_guard<std::mutex> lock(StateMutex());
        // File and memory are written under the same lock, so their lines have the same order.
        WriteToJournalFile(line);
        // A player runs for hours with the journal on: only the newest lines are kept, the
        // oldest half going at once so that the trim is rare.
        if (gJournal.size() >= kJournalLimit)
            gJournal.erase(gJournal.begin(), gJournal.begin() + std::ptrdiff_t(kJournalLimit / 2));
        // With a limit of 10, the eleventh line would first remove the oldest 5 and leave 6. The
        // journal file is not trimmed.
        gJournal.push_back(std::move(line));
    }

    void Answer(const char* objectName, const char* methodName, const std::string& text)
    {
        // The text goes over as a C string, so it ends at the first zero byte it contains.
        SendNativeMessage(objectName, methodName, text.c_str());
    }

    // Makes a copy that the receiver owns and releases with free. Null in gives null out, which
    // keeps "no text" distinct from an empty text, whose copy is one zero byte.
    char* CopyResult(const std::string* text)
    {
        if (text == nullptr)
            return nullptr;
        // The extra byte holds the terminator: "abc" takes 4 bytes. If the allocation fails, the
        // caller gets null, the same result as for no text.
        char* copy = static_cast<char*>(std::malloc(text->size() + 1));
        if (copy != nullptr)
            std::memcpy(copy, text->c_str(), text->size() + 1);
        return copy;
    }

    // Returns the text as a JSON string with its surrounding quotes, so callers must not add their
    // own. Bytes from 0x20 upward other than the quote and the backslash are copied unchanged,
    // which lets UTF-8 through as it is.
    std::string JsonString(const std::string& text)
    {
        std::string quoted = "\"";
        // The bytes must be unsigned: where char is signed, UTF-8 bytes from 0x80 upward would be
        // negative, pass the test for control characters and be escaped wrongly.
        for (unsigned char c : text)
        {
            switch (c)
            {
            case '"': quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            case '\t': quoted += "\\t"; break;
            default:
                if (c < 0x20)
                {
                    char escape[8];
                    std::snprintf(escape, sizeof(escape), "\\u%04x", c);
                    quoted += escape;
                }
                else
                    quoted += static_cast<char>(c);
            }
        }
        quoted += '"';
        return quoted;
    }

    double SecondsSince1970()
    {
        using namespace std::chrono;
        // The double-based duration keeps fractions of a second, so 1500 milliseconds give 1.5.
        // This is wall-clock time and can jump when the system clock is set.
        return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
    }

    // Puts the services back to their initial state and empties the journal in memory. The journal
    // switch and the journal file are left as they are.
    void Reset()
    {
        bool interstitialShown;
        {
            // The inner block releases the mutex before the engine is resumed, so the call outward
            // doesn't run under the lock. The shown flag has to be saved first, because the next
            // assignment wipes it.
            std::lock_guard<std::mutex> lock(StateMutex());
            interstitialShown = gState.interstitialShown;
            gState = State();
            gJournal.clear();
        }
        // A shown interstitial paused the engine; nothing could dismiss it after the reset.
        if (interstitialShown)
            ResumeEngineAfterInterstitial();
    }

    // Switching the journal off stops new lines but keeps those already collected.
    void SetJournalEnabled(bool enabled) { gJournalEnabled.store(enabled); }

    std::vector<std::string> GetJournal()
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        // Returns a copy, so the caller can read it while other threads go on recording.
        return gJournal;
    }

    void ClearJournal()
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        // Only the lines in memory go; those already in the journal file stay.
        gJournal.clear();
    }

    // Signs the player in at once. Leaderboards, friends and scores keep what they held, unlike
    // after a state file with a game service section.
    void ScriptAuthenticatedGameService(const std::string& alias, const std::string& playerId)
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        gState.gameServiceAuthenticated = true;
        gState.alias = alias;
        gState.playerId = playerId;
    }

    void AddLeaderboard(const std::string& title, const std::string& identifier)
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        // Adds to the end without looking for an equal identifier, so adding the same leaderboard
        // twice lists it twice.
        gState.leaderboards.emplace_back(title, identifier);
    }

    void AddAchievement(const std::string& identifier, const std::string& title, float percentComplete)
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        Achievement achievement;
        achievement.identifier = identifier;
        achievement.title = title;
        achievement.percentComplete = percentComplete;
        // The date is the moment of this call, as the caller supplies none.
        achievement.lastReportedDate = SecondsSince1970();
        gState.achievements.push_back(achievement);
    }

    void ScriptCachedInterstitial(bool cached)
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        gState.interstitialCached = cached;
    }

    // Opens the session immediately with the given token. The permissions are stored as given,
    // without a check that they are valid JSON.
    void ScriptSocialSession(const std::string& accessToken, const std::string& permissionsJson)
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        gState.socialLoggedIn = true;
        gState.accessToken = accessToken;
        gState.permissionsJson = permissionsJson;
    }

    // Closes the session and keeps the new token and permissions in separate login fields, so the
    // values of an open session are not overwritten. ScriptSocialSession is the counterpart that
    // opens one at once.
    void ScriptSocialLogin(const std::string& accessToken, const std::string& permissionsJson)
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        gState.socialLoggedIn = false;
        gState.socialLoginOpens = true;
        gState.loginAccessToken = accessToken;
        gState.loginPermissionsJson = permissionsJson;
    }

    void ScriptSocialReauthorization(bool grants)
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        gState.reauthorizationGrants = grants;
    }

    void ScriptPushToken(const std::string& token)
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        // The separate flag distinguishes an empty token from having none.
        gState.hasPushToken = true;
        gState.pushToken = token;
    }

    // Each call with true makes a new random identifier in place of the last one; false leaves the
    // identifier empty.
    void ScriptInstallationId(bool generated)
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        gState.installationIdGenerated = generated;
        gState.installationId.clear();
        if (!generated)
            return;
        // A version-4 UUID, as the plug-in keeps in its pasteboard.
        std::random_device device;
        // Two 32-bit draws are joined into one 64-bit seed. The cast must come before the shift,
        // because shifting a 32-bit value by 32 is undefined.
        std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device());
        unsigned char bytes[16];
        // Each byte keeps the lowest eight bits of a fresh 64-bit number.
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(random());
        // The upper half of this byte becomes the version digit 4, so 0xA7 turns into 0x47.
        bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
        // The top two bits become 10, which marks the UUID variant: 0xFF turns into 0xBF, and the
        // fourth group starts with 8, 9, A or B.
        bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
        // 32 hexadecimal digits, 4 hyphens and the terminator make 37.
        char text[37];
        std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
            bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
            bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
        gState.installationId = text;
    }

    void InjectMessage(const char* objectName, const char* methodName, const char* text)
    {
        // Sends the message by the same route as the plug-ins' own answers, without adding a
        // journal line.
        Answer(objectName, methodName, TextOf(text));
    }

    // Keeps only ASCII letters, digits, hyphens, underscores and dots, so no path separator from
    // the identifier reaches the file name: "G:12/34" gives "G1234.png". The ranges are spelled
    // out so that the result doesn't depend on the locale.
    std::string PhotoFileName(const std::string& playerId)
    {
        std::string name;
        for (char c : playerId)
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.')
                name += c;
        return name + ".png";
    }
}

// Compares the name with the table entries one after another, case included, and returns null for
// a null or unknown name. The table is constant, so no lock is needed.
void* GetNativePluginFunction(const char* entryPointName)
{
    if (entryPointName == nullptr)
        return nullptr;
    for (const auto& entry : ServicePlugins::kFunctions)
        if (std::strcmp(entry.name, entryPointName) == 0)
            return entry.function;
    return nullptr;
}
