// The game-service plug-in. Unreachable, the service is unavailable and nobody is signed in:
// queries answer false or null and every request answers with its failure message. Scripted as
// authenticated, it answers from memory: the player's alias and identifier, the friends, the
// leaderboards, the scripted scores and those reported since, the achievements, and a profile photo it writes as a PNG file into
// the documents folder under the name the managed records compute (PhotoFileName).

#include "External/Plugins/ServicePluginEntryPoints.h"
#include "External/Plugins/ServicePluginsInternal.h"
#include "PlatformDependent/iOS/ApplicationPaths.h"

#include <png.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <system_error>

using namespace ServicePlugins;

namespace
{
    // These texts travel as the payload of failure answers. kNotAvailable and kCancelled belong to
    // the sign-in, kNotAuthenticated to requests made before one has succeeded.
    const char* const kNotAvailable = "The game service is not available";
    const char* const kNotAuthenticated = "The local player is not authenticated";
    const char* const kCancelled = "The player cancelled the sign-in";

    // Reads the flag under the lock, but the result may be out of date once it returns. Calls that
    // change the state therefore test the flag inside their own lock instead of calling this.
    bool Authenticated()
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        return GetState().gameServiceAuthenticated;
    }

    std::string Number(double value)
    {
        char text[40];
        // 17 significant digits let a double be read back exactly, while short values stay short:
        // 99.5 gives "99.5" and 100 gives "100". The longest finite result has 24 characters, well
        // within the buffer.
        std::snprintf(text, sizeof(text), "%.17g", value);
        return text;
    }

    // The alias of the local player or of a friend; empty for a player the service does not know.
    std::string AliasOf(const State& state, const std::string& playerId)
    {
        // The local player is looked up first and so wins over a friend with the same identifier.
        if (playerId == state.playerId)
            return state.alias;
        for (const auto& [id, alias] : state.friends)
            if (id == playerId)
                return alias;
        return "";
    }

    // maxRange: the number of scores in the list the score is ranked in.
    std::string ScoreJson(const State& state, const Score& score, int rank, int maxRange)
    {
        char numbers[160];
        // PRId64 supplies the right printf length for a 64-bit value on each platform. With the
        // longest numbers the text is about 70 characters, so it is not cut off.
        std::snprintf(numbers, sizeof(numbers), "\"rank\":%d, \"value\":%" PRId64 ", \"maxRange\":%d", rank, score.value,
            maxRange);
        // The value goes out twice, as a number and as text: 1500 gives "value":1500 and
        // "formattedValue":"1500". The context is sent as text, so a reader that parses numbers as
        // doubles loses no digits. isFriend means only "not the local player", so it is also true
        // for a player whose alias comes back empty.
        return "{\"category\":" + JsonString(score.category) + ", \"date\":" + Number(score.date) + ", \"formattedValue\":"
            + JsonString(std::to_string(score.value)) + ", \"playerId\":" + JsonString(score.playerId) + ", \"context\":"
            + JsonString(std::to_string(score.context)) + ", " + numbers + ", \"alias\":" + JsonString(AliasOf(state, score.playerId))
            + ", \"isFriend\":" + (score.playerId != state.playerId ? "true" : "false") + "}";
    }

    // The scores of the local player and the friends, best first, of one leaderboard (or of all
    // when null or empty), of one player only when `playerId` is given.
    std::string ScoresJson(const State& state, const char* leaderboardId, const std::string* playerId = nullptr)
    {
        // Filtering comes before ranking, so rank and maxRange count only the scores that passed.
        // A player's single score on a board has rank 1 of 1 when asked for by player, even if
        // others on that board are higher.
        std::vector<Score> scores;
        for (const Score& score : state.scores)
            if ((leaderboardId == nullptr || *leaderboardId == '\0' || score.category == leaderboardId)
                && (playerId == nullptr || score.playerId == *playerId))
                scores.push_back(score);
        // Equal values keep the order in which they were stored and still get different ranks: 50,
        // 80, 80 comes out as 80 (rank 1), 80 (rank 2), 50 (rank 3).
        std::stable_sort(scores.begin(), scores.end(), [](const Score& a, const Score& b) { return a.value > b.value; });
        std::string json = "[";
        for (size_t i = 0; i < scores.size(); ++i)
            json += (i ? ", " : "") + ScoreJson(state, scores[i], static_cast<int>(i) + 1, static_cast<int>(scores.size()));
        return json + "]";
    }

    // There is one name per player, so alias and displayName carry the same text.
    std::string PlayerJson(const std::string& playerId, const std::string& alias, bool isFriend)
    {
        return "{\"playerId\":" + JsonString(playerId) + ", \"alias\":" + JsonString(alias) + ", \"displayName\":"
            + JsonString(alias) + ", \"isFriend\":" + (isFriend ? "true" : "false") + "}";
    }

    std::string AchievementsJson(const State& state)
    {
        std::string json = "[";
        for (size_t i = 0; i < state.achievements.size(); ++i)
        {
            const Achievement& achievement = state.achievements[i];
            // The std::string around the first literal is needed because two C strings cannot be
            // added. "completed" is derived from the percentage and not stored: 99.9 is false, 100
            // is true.
            json += (i ? ", " : "") + std::string("{\"identifier\":") + JsonString(achievement.identifier)
                + ", \"hidden\":false, \"completed\":" + (achievement.percentComplete >= 100.0f ? "true" : "false")
                + ", \"percentComplete\":" + Number(achievement.percentComplete) + ", \"lastReportedDate\":"
                + Number(achievement.lastReportedDate) + "}";
        }
        return json + "]";
    }

    // Builds the descriptions from the title, so "Winner" gives "Winner achieved" and "Winner not
    // achieved". An achievement first created by a report has its identifier as title, and that is
    // what shows here.
    std::string MetadataJson(const State& state)
    {
        std::string json = "[";
        for (size_t i = 0; i < state.achievements.size(); ++i)
        {
            const Achievement& achievement = state.achievements[i];
            json += (i ? ", " : "") + std::string("{\"identifier\":") + JsonString(achievement.identifier) + ", \"title\":"
                + JsonString(achievement.title) + ", \"achievedDescription\":" + JsonString(achievement.title + " achieved")
                + ", \"unachievedDescription\":" + JsonString(achievement.title + " not achieved")
                + ", \"maximumPoints\":10, \"hidden\":false}";
        }
        return json + "]";
    }

    // Splits at commas without trimming or dropping anything: "a,b" gives a and b, "a,,b" has an
    // empty entry in the middle, and "a," ends with one. Empty text gives no entries at all,
    // because the loop is not entered.
    std::vector<std::string> SplitIds(const char* joined)
    {
        std::vector<std::string> ids;
        std::string text = TextOf(joined);
        size_t start = 0;
        while (!text.empty())
        {
            size_t comma = text.find(',', start);
            ids.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            // After a trailing comma start equals the length of the text, which find and substr
            // both accept; the last entry is then empty.
            start = comma + 1;
        }
        return ids;
    }

    // A 4 x 4 picture in the player's colour, written as RGBA PNG; false when the file cannot be made.
    bool WritePhoto(const std::string& path)
    {
        // libpng's simplified API wants the structure zeroed and its version set before use.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 4;
        image.height = 4;
        image.format = PNG_FORMAT_RGBA;
        unsigned char pixels[4 * 4 * 4];
        for (int i = 0; i < 16; ++i)
        {
            pixels[i * 4 + 0] = 40;
            // Only green varies, from 0 for the first pixel to 15 * 16 = 240 for the last, so it
            // stays within a byte.
            pixels[i * 4 + 1] = static_cast<unsigned char>(i * 16);
            pixels[i * 4 + 2] = 200;
            pixels[i * 4 + 3] = 255;
        }
        // The zeros ask for no conversion to 8 bits and for tightly packed rows; the null is the
        // colour map, which RGBA has no use for. The result is kept so that the image can be freed
        // on success and failure alike.
        const bool written = png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, nullptr) != 0;
        png_image_free(&image);
        return written;
    }
}

extern "C" unsigned char _gameCenterIsGameCenterAvailable()
{
    Record("_gameCenterIsGameCenterAvailable");
    std::lock_guard<std::mutex> lock(StateMutex());
    // Both flags are needed: a successful sign-in clears gameServiceSignsIn, and from then on
    // gameServiceAuthenticated alone keeps the service available.
    return GetState().gameServiceAuthenticated || GetState().gameServiceSignsIn ? 1 : 0;
}

// Plays the scripted sign-in. Refusals are used up first, one per call: with gameServiceSignsIn
// set and gameServiceRefusals at 2, the first two calls answer kCancelled and the third signs the
// player in. Without a script to sign in, the answer depends on gameServiceAuthenticated alone.
extern "C" void _gameCenterAuthenticateLocalPlayer()
{
    Record("_gameCenterAuthenticateLocalPlayer");
    bool refused = false;
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        State& state = GetState();
        if (state.gameServiceSignsIn && state.gameServiceRefusals > 0)
        {
            --state.gameServiceRefusals;
            refused = true;
        }
        else if (state.gameServiceSignsIn)
        {
            // The scripted sign-in happens once; later calls pass both branches and are answered
            // as already authenticated.
            state.gameServiceSignsIn = false;
            state.gameServiceAuthenticated = true;
        }
    }
    // The answer is sent from here and not from the branch above, so that the state mutex is free
    // while it goes out.
    if (refused)
    {
        Answer(kGameCenterManager, "playerAuthenticationFailed", kCancelled);
        return;
    }
    const State state = Snapshot();
    if (state.gameServiceAuthenticated)
        Answer(kGameCenterManager, "playerDidAuthenticate", state.alias);
    else
        Answer(kGameCenterManager, "playerAuthenticationFailed", kNotAvailable);
}

extern "C" unsigned char _gameCenterIsPlayerAuthenticated()
{
    Record("_gameCenterIsPlayerAuthenticated");
    return Authenticated() ? 1 : 0;
}

extern "C" char* _gameCenterPlayerAlias()
{
    Record("_gameCenterPlayerAlias");
    const State state = Snapshot();
    // The pointer leads into the local snapshot, which is gone on return, so the caller has to get
    // a copy. Null stands for nobody being signed in.
    return CopyResult(state.gameServiceAuthenticated ? &state.alias : nullptr);
}

extern "C" char* _gameCenterPlayerIdentifier()
{
    Record("_gameCenterPlayerIdentifier");
    const State state = Snapshot();
    return CopyResult(state.gameServiceAuthenticated ? &state.playerId : nullptr);
}

extern "C" unsigned char _gameCenterIsUnderage()
{
    Record("_gameCenterIsUnderage");
    return 0;
}

// Answers with all friends as an array of players. The image flags are journaled only and do not
// change the answer.
extern "C" void _gameCenterRetrieveFriends(unsigned char loadProfileImages, unsigned char largeProfileImages)
{
    Record("_gameCenterRetrieveFriends", {Argument::Flag(loadProfileImages), Argument::Flag(largeProfileImages)});
    const State state = Snapshot();
    if (!state.gameServiceAuthenticated)
    {
        Answer(kGameCenterManager, "loadPlayerDataDidFail", kNotAuthenticated);
        return;
    }
    std::string json = "[";
    for (size_t i = 0; i < state.friends.size(); ++i)
        json += (i ? ", " : "") + PlayerJson(state.friends[i].first, state.friends[i].second, true);
    Answer(kGameCenterManager, "loadPlayerDataDidLoad", json + "]");
}

// Players come back in the order asked for, and an identifier given twice is listed twice. If none
// is known, the answer is still loadPlayerDataDidLoad, with an empty array.
extern "C" void _gameCenterLoadPlayerData(const char* playerIds, unsigned char loadProfileImages, unsigned char largeProfileImages)
{
    Record("_gameCenterLoadPlayerData", {playerIds, Argument::Flag(loadProfileImages), Argument::Flag(largeProfileImages)});
    const State state = Snapshot();
    if (!state.gameServiceAuthenticated)
    {
        Answer(kGameCenterManager, "loadPlayerDataDidFail", kNotAuthenticated);
        return;
    }
    // Only the local player and the friends are known; other identifiers are left out.
    std::string json = "[";
    // An index would not do for placing commas, since skipped identifiers would leave a comma at
    // the front: for "x,p" with x unknown, p must still be written as the first entry.
    bool first = true;
    for (const std::string& id : SplitIds(playerIds))
    {
        const bool known = id == state.playerId
            || std::any_of(state.friends.begin(), state.friends.end(), [&](const auto& friendOf) { return friendOf.first == id; });
        if (!known)
            continue;
        // Identifiers that get this far are the local player or a friend, so being different from
        // the local player is enough to mean friend.
        json += (first ? "" : ", ") + PlayerJson(id, AliasOf(state, id), id != state.playerId);
        first = false;
    }
    Answer(kGameCenterManager, "loadPlayerDataDidLoad", json + "]");
}

extern "C" void _gameCenterLoadProfilePhotoForLocalPlayer()
{
    Record("_gameCenterLoadProfilePhotoForLocalPlayer");
    const State state = Snapshot();
    if (!state.gameServiceAuthenticated)
    {
        // Failure texts here have the form "identifier : alias - reason". With nobody signed in
        // there is neither identifier nor alias, so the literal "(null)" fills both places.
        Answer(kGameCenterManager, "loadProfilePhotoDidFail", std::string("(null) : (null) - ").append(kNotAuthenticated));
        return;
    }
    const std::string folder = GetDocumentsPath();
    // The error_code overload keeps create_directories from throwing. The code itself needs no
    // check, because a folder that could not be made shows up as WritePhoto failing.
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    const std::string path = folder + "/" + PhotoFileName(state.playerId);
    // The empty folder is tested first: path would then begin at the root, and WritePhoto must not
    // be tried there.
    if (folder.empty() || !WritePhoto(path))
    {
        Answer(kGameCenterManager, "loadProfilePhotoDidFail",
            state.playerId + " : " + state.alias + " - The profile photo could not be written");
        return;
    }
    // The payload is the full path of the file, which has been written by the time the answer goes
    // out.
    Answer(kGameCenterManager, "loadProfilePhotoDidLoad", path);
}

extern "C" void _gameCenterShowGameCenterViewController(std::int32_t viewState, std::int32_t timeScope, const char* leaderboardId)
{
    Record("_gameCenterShowGameCenterViewController", {viewState, timeScope, leaderboardId});
}

extern "C" void _gameCenterLoadLeaderboardLeaderboardTitles()
{
    Record("_gameCenterLoadLeaderboardLeaderboardTitles");
    const State state = Snapshot();
    if (!state.gameServiceAuthenticated)
    {
        Answer(kGameCenterManager, "loadCategoryTitlesDidFail", kNotAuthenticated);
        return;
    }
    // An object and not an array: each leaderboard identifier is a key with its title as the
    // value, as in {"id":"title"}.
    std::string json = "{";
    for (size_t i = 0; i < state.leaderboards.size(); ++i)
        json += (i ? ", " : "") + JsonString(state.leaderboards[i].first) + ":" + JsonString(state.leaderboards[i].second);
    Answer(kGameCenterManager, "categoriesDidLoad", json + "}");
}

// Adds the score to the ones in memory, where the retrieve calls find it. Nothing is replaced, so
// a player who reports 50 and then 80 on one leaderboard has two ranked entries there.
extern "C" void _gameCenterReportScore(std::int64_t score, std::uint64_t context, const char* leaderboardId)
{
    Record("_gameCenterReportScore", {score, context, leaderboardId});
    bool authenticated;
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        State& state = GetState();
        // Copied to a local so that the answer can be chosen after the lock is released, from the
        // same reading that decided whether to store.
        authenticated = state.gameServiceAuthenticated;
        if (authenticated)
        {
            Score reported;
            reported.playerId = state.playerId;
            reported.category = TextOf(leaderboardId);
            reported.value = score;
            reported.context = context;
            reported.date = SecondsSince1970();
            state.scores.push_back(reported);
        }
    }
    // Success and failure both carry the leaderboard identifier; unlike most failures here, this
    // one gives no reason text.
    Answer(kGameCenterManager, authenticated ? "reportScoreDidFinish" : "reportScoreDidFail", TextOf(leaderboardId));
}

extern "C" void _gameCenterShowLeaderboardWithTimeScope(std::int32_t timeScope)
{
    Record("_gameCenterShowLeaderboardWithTimeScope", {timeScope});
}

extern "C" void _gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(std::int32_t timeScope, const char* leaderboardId)
{
    Record("_gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId", {timeScope, leaderboardId});
}

// The answer is the whole list across all leaderboards, ranked together. friendsOnly, timeScope,
// start and length go to the journal and do not narrow it.
extern "C" void _gameCenterRetrieveScores(unsigned char friendsOnly, std::int32_t timeScope, std::int32_t start, std::int32_t length)
{
    Record("_gameCenterRetrieveScores", {Argument::Flag(friendsOnly), timeScope, start, length});
    const State state = Snapshot();
    if (state.gameServiceAuthenticated)
        Answer(kGameCenterManager, "retrieveScoresDidLoad", ScoresJson(state, nullptr));
    else
        Answer(kGameCenterManager, "retrieveScoresDidFail", kNotAuthenticated);
}

extern "C" void _gameCenterRetrieveScoresForLeaderboard(unsigned char friendsOnly, std::int32_t timeScope, std::int32_t start,
    std::int32_t length, const char* leaderboardId)
{
    Record("_gameCenterRetrieveScoresForLeaderboard", {Argument::Flag(friendsOnly), timeScope, start, length, leaderboardId});
    const State state = Snapshot();
    if (state.gameServiceAuthenticated)
        Answer(kGameCenterManager, "retrieveScoresDidLoad", ScoresJson(state, leaderboardId));
    else
        Answer(kGameCenterManager, "retrieveScoresDidFail", kNotAuthenticated);
}

extern "C" void _gameCenterRetrieveScoresForPlayerId(const char* playerId)
{
    Record("_gameCenterRetrieveScoresForPlayerId", {playerId});
    const State state = Snapshot();
    if (state.gameServiceAuthenticated)
    {
        // ScoresJson takes a pointer so that null can mean any player; the named local gives it
        // something to point at. A player without scores gets "[]" through the DidLoad message,
        // not a failure.
        const std::string player = TextOf(playerId);
        Answer(kGameCenterManager, "retrieveScoresForPlayerIdDidLoad", ScoresJson(state, nullptr, &player));
    }
    else
        Answer(kGameCenterManager, "retrieveScoresForPlayerIdDidFail", kNotAuthenticated);
}

extern "C" void _gameCenterRetrieveScoresForPlayerIdAndLeaderboard(const char* playerId, const char* leaderboardId)
{
    Record("_gameCenterRetrieveScoresForPlayerIdAndLeaderboard", {playerId, leaderboardId});
    const State state = Snapshot();
    if (state.gameServiceAuthenticated)
    {
        const std::string player = TextOf(playerId);
        // Both filters apply, so rank and maxRange count only this player's scores on this
        // leaderboard.
        Answer(kGameCenterManager, "retrieveScoresForPlayerIdDidLoad", ScoresJson(state, leaderboardId, &player));
    }
    else
        Answer(kGameCenterManager, "retrieveScoresForPlayerIdDidFail", kNotAuthenticated);
}

// Records progress, creating an achievement the script did not list. Search, insertion and update
// share one lock, so two reports of a new identifier cannot both add it.
extern "C" void _gameCenterReportAchievement(const char* identifier, float percentComplete)
{
    Record("_gameCenterReportAchievement", {identifier, percentComplete});
    bool authenticated;
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        State& state = GetState();
        authenticated = state.gameServiceAuthenticated;
        if (authenticated)
        {
            auto found = std::find_if(state.achievements.begin(), state.achievements.end(),
                [&](const Achievement& achievement) { return achievement.identifier == TextOf(identifier); });
            if (found == state.achievements.end())
            {
                state.achievements.push_back(Achievement());
                // push_back may move the vector's storage and invalidate found, so the iterator is
                // taken again from the new end.
                found = state.achievements.end() - 1;
                found->identifier = TextOf(identifier);
                found->title = found->identifier;
            }
            // Progress only rises through reports: 60 followed by 40 stays at 60. The date below
            // is renewed even then. Only _gameCenterResetAchievements lowers the percentage.
            found->percentComplete = std::max(found->percentComplete, percentComplete);
            found->lastReportedDate = SecondsSince1970();
        }
    }
    // Success carries the achievement identifier, failure the reason.
    if (authenticated)
        Answer(kGameCenterManager, "reportAchievementDidFinish", TextOf(identifier));
    else
        Answer(kGameCenterManager, "reportAchievementDidFail", kNotAuthenticated);
}

extern "C" void _gameCenterGetAchievements()
{
    Record("_gameCenterGetAchievements");
    const State state = Snapshot();
    if (state.gameServiceAuthenticated)
        Answer(kGameCenterManager, "achievementsDidLoad", AchievementsJson(state));
    else
        Answer(kGameCenterManager, "loadAchievementsDidFail", kNotAuthenticated);
}

// Sets the percentages back to 0, which also makes "completed" false in AchievementsJson. The
// entries stay, with their titles and last reported dates, so achievements created by reports are
// still listed afterwards.
extern "C" void _gameCenterResetAchievements()
{
    Record("_gameCenterResetAchievements");
    bool authenticated;
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        authenticated = GetState().gameServiceAuthenticated;
        if (authenticated)
            for (Achievement& achievement : GetState().achievements)
                achievement.percentComplete = 0;
    }
    if (authenticated)
        Answer(kGameCenterManager, "resetAchievementsDidFinish", "");
    else
        Answer(kGameCenterManager, "resetAchievementsDidFail", kNotAuthenticated);
}

extern "C" void _gameCenterShowAchievements() { Record("_gameCenterShowAchievements"); }

extern "C" void _gameCenterRetrieveAchievementMetadata()
{
    Record("_gameCenterRetrieveAchievementMetadata");
    const State state = Snapshot();
    if (state.gameServiceAuthenticated)
        Answer(kGameCenterManager, "achievementMetadataDidLoad", MetadataJson(state));
    else
        Answer(kGameCenterManager, "retrieveAchievementsMetaDataDidFail", kNotAuthenticated);
}

extern "C" void _gameCenterShowCompletionBannerForAchievements() { Record("_gameCenterShowCompletionBannerForAchievements"); }

extern "C" void _gameCenterConfigureChallengeBanners(unsigned char localCompleted, unsigned char localReceived, unsigned char remoteCompleted)
{
    Record("_gameCenterConfigureChallengeBanners",
        {Argument::Flag(localCompleted), Argument::Flag(localReceived), Argument::Flag(remoteCompleted)});
}

extern "C" void _gameCenterLoadReceivedChallenges()
{
    Record("_gameCenterLoadReceivedChallenges");
    // No challenges are held in memory, so a signed-in player gets an empty list and not a
    // failure.
    if (Authenticated())
        Answer(kGameCenterManager, "challengesLoaded", "[]");
    else
        Answer(kGameCenterManager, "challengesFailedToLoad", kNotAuthenticated);
}

// Journal only: issuing a challenge sends no answer and leaves nothing for
// _gameCenterLoadReceivedChallenges to return.
extern "C" void _gameCenterIssueScoreChallenge(std::int64_t score, std::int64_t context, const char* leaderboardId,
    const char* playerIds, const char* message)
{
    Record("_gameCenterIssueScoreChallenge", {score, context, leaderboardId, playerIds, message});
}

// Accepts every player named. Unlike _gameCenterLoadPlayerData, identifiers are not checked
// against the friends, so "a,b" comes back as ["a", "b"] whoever they are; the achievement
// identifier is only journaled.
extern "C" void _gameCenterSelectChallengeablePlayerIDsForAchievement(const char* identifier, const char* playerIds)
{
    Record("_gameCenterSelectChallengeablePlayerIDsForAchievement", {identifier, playerIds});
    if (!Authenticated())
    {
        Answer(kGameCenterManager, "selectChallengeablePlayerIDsDidFail", kNotAuthenticated);
        return;
    }
    std::string json = "[";
    const std::vector<std::string> ids = SplitIds(playerIds);
    for (size_t i = 0; i < ids.size(); ++i)
        json += (i ? ", " : "") + JsonString(ids[i]);
    Answer(kGameCenterManager, "selectChallengeablePlayerIDsDidFinish", json + "]");
}

extern "C" void _gameCenterIssueAchievementChallenge(const char* identifier, const char* playerIds, const char* message)
{
    Record("_gameCenterIssueAchievementChallenge", {identifier, playerIds, message});
}
