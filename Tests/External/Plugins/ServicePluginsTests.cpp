// The native service plug-ins called as the managed bindings call them: the table of names, the
// journal of what crossed, the failure answers of unreachable services delivered through the
// engine's message queue, and the scripted states (the game service's photo file and its state
// file of friends and scores, the interstitial that pauses the engine, the push token).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/RegisterMonoModules.h"
#include "External/Plugins/NativePlugins.h"
#include "External/Plugins/ServicePluginEntryPoints.h"
#include "External/Plugins/ServicePlugins.h"
#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "PlatformDependent/iOS/NativeMessageQueue.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Tests/Common/EngineClasses.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    // Owns std::string copies of a message's three texts, so a test can compare them long after
    // the queue's own message is gone.
    struct Delivered
    {
        std::string object, method, text;
        // All three parts must match. The vector comparisons in EXPECT_EQ use this operator, so
        // they check content, count and order together.
        bool operator==(const Delivered& other) const
        {
            return object == other.object && method == other.method && text == other.text;
        }
    };

    // Global because the delivery hook is a plain function pointer and carries no state. SetUp
    // clears it and Deliver empties it, so a test sees only its own messages.
    std::vector<Delivered> gDelivered;

    void Capture(const QueuedMessage& message)
    {
        // Only the text of the value is recorded. An answer without text therefore has to show up
        // here as an empty string to match an expectation such as didFailToLoadMoreApps.
        gDelivered.push_back({message.objectName.c_str(), message.methodName.c_str(), message.value.text.c_str()});
    }

    class ServicePluginsTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ServicePlugins::Reset();
            ServicePlugins::SetJournalEnabled(true);
            // The order matters: with Capture installed first, messages still queued from an
            // earlier test drain into gDelivered and are then thrown away. Without this flush they
            // would head the list returned by the first Deliver call.
            SetNativeMessageDeliveryForTesting(&Capture);
            SendQueuedMessages();
            gDelivered.clear();
        }

        void TearDown() override
        {
            // The hook comes off so that later users of the message queue no longer fill this
            // file's list.
            SetNativeMessageDeliveryForTesting(nullptr);
            ServicePlugins::Reset();
        }

        // What the plug-ins sent, as the next frame delivers it.
        std::vector<Delivered> Deliver()
        {
            // Capture runs inside this call, so the list is complete when it returns. The swap
            // then leaves gDelivered empty, and each Deliver returns only what was sent since the
            // one before.
            SendQueuedMessages();
            std::vector<Delivered> delivered;
            delivered.swap(gDelivered);
            return delivered;
        }

        // Takes over a string returned by an entry point and releases it with std::free, so such
        // strings must come from malloc and may be passed here only once. Null becomes "<null>",
        // which keeps "no value" distinct from an empty text and avoids building a std::string
        // from null.
        static std::string Take(char* text)
        {
            if (text == nullptr)
                return "<null>";
            std::string copy = text;
            std::free(text);
            return copy;
        }
    };
}

TEST_F(ServicePluginsTest, EveryNameOfThePluginTableResolvesToThisLibrary)
{
    const char* const* names = GetNativePluginEntryPointNames();
    for (int i = 0; i < kNativePluginEntryPointCount; ++i)
        EXPECT_NE(GetNativePluginFunction(names[i]), nullptr) << names[i];
    // A non-null result alone would not notice names paired with the wrong functions, so one entry
    // is compared with its exact address.
    EXPECT_EQ(GetNativePluginFunction("_gameCenterReportScore"), reinterpret_cast<void*>(&_gameCenterReportScore));
    EXPECT_EQ(GetNativePluginFunction("_notAPluginEntryPoint"), nullptr);
    // strlen is a real function of the process, so a null answer shows that the lookup is confined
    // to the plug-in table instead of searching every loaded symbol.
    EXPECT_EQ(GetNativePluginFunction("strlen"), nullptr);
    EXPECT_EQ(GetNativePluginFunction(nullptr), nullptr);
}

TEST_F(ServicePluginsTest, TheJournalKeepsEveryArgumentAsItCrossed)
{
    // The letter before a journaled number tells the type it crossed as. The second argument is
    // 2^64 - 1, which would read as -1 if it were handled as signed anywhere on the way.
    _gameCenterReportScore(-42, 18446744073709551615ull, "board");
    // Null is journaled as a bare null and an empty text as a pair of quotes, so this call and the
    // next one pin down the difference.
    _gameCenterShowGameCenterViewController(0, 2, nullptr);
    _gameCenterLoadPlayerData("", 1, 0);
    _gameCenterReportAchievement("a\"b", 12.5f);
    // The flag crosses as 2 and is journaled as b2: the journal keeps the raw value and does not
    // reduce it to 0 or 1.
    _flurryLogEvent("level", 2);
    // 9000000000 does not fit in 32 bits, so a score narrowed on its way would give another
    // number. The line break in the last text must come out escaped, which keeps each call on one
    // journal line.
    _gameCenterIssueScoreChallenge(9000000000ll, -1, "b", "p1,p2", "hi\n");
    sendLocation(52.5, -13.25);
    const std::vector<std::string> expected = {
        "_gameCenterReportScore(l-42, u18446744073709551615, \"board\")",
        "_gameCenterShowGameCenterViewController(i0, i2, null)",
        "_gameCenterLoadPlayerData(\"\", b1, b0)",
        "_gameCenterReportAchievement(\"a\\\"b\", f12.5)",
        "_flurryLogEvent(\"level\", b2)",
        "_gameCenterIssueScoreChallenge(l9000000000, l-1, \"b\", \"p1,p2\", \"hi\\n\")",
        "sendLocation(d52.5, d-13.25)",
    };
    EXPECT_EQ(ServicePlugins::GetJournal(), expected);

    // Cleared before recording is switched off, so the empty journal below can only mean that the
    // next call was not recorded.
    ServicePlugins::ClearJournal();
    ServicePlugins::SetJournalEnabled(false);
    _chartBoostInit("id", "signature");
    EXPECT_TRUE(ServicePlugins::GetJournal().empty());
    ServicePlugins::SetJournalEnabled(true);
}

TEST_F(ServicePluginsTest, TheJournalKeepsOnlyItsNewestLinesPastItsLimit)
{
    ServicePlugins::ClearJournal();
    const std::size_t calls = ServicePlugins::kJournalLimit + 10;
    for (std::size_t i = 0; i < calls; ++i)
        _gameCenterReportScore(static_cast<long long>(i), 0, "board");
    const std::vector<std::string> journal = ServicePlugins::GetJournal();
    // The size is only bounded, between half the limit and the limit, which leaves the journal
    // free to drop old lines in blocks. These are ASSERTs because back() and front() below need a
    // journal that is not empty.
    ASSERT_LE(journal.size(), ServicePlugins::kJournalLimit);
    ASSERT_GE(journal.size(), ServicePlugins::kJournalLimit / 2);
    const std::string last = "_gameCenterReportScore(l" + std::to_string(calls - 1) + ", u0, \"board\")";
    EXPECT_EQ(journal.back(), last);
    // The first kept number follows from the size. Were the limit 100, there would be 110 calls
    // numbered 0 to 109; with 60 lines kept, the oldest would be 110 - 60 = 50 and the newest 109.
    const std::string first = "_gameCenterReportScore(l" + std::to_string(calls - journal.size()) + ", u0, \"board\")";
    EXPECT_EQ(journal.front(), first) << "the kept lines are the newest, in order";
}

TEST_F(ServicePluginsTest, UnreachableServicesAnswerEveryRequestWithItsFailureInALaterFrame)
{
    // After Reset no service is scripted. Queries answer at once through their return value, with
    // 0 or null, and must not put anything into the message queue.
    EXPECT_EQ(_gameCenterIsGameCenterAvailable(), 0);
    EXPECT_EQ(_gameCenterIsPlayerAuthenticated(), 0);
    EXPECT_EQ(Take(_gameCenterPlayerAlias()), "<null>");
    EXPECT_EQ(Take(_gameCenterPlayerIdentifier()), "<null>");
    EXPECT_EQ(_chartBoostHasCachedInterstitial(nullptr), 0);
    EXPECT_EQ(_flurryIsAdAvailableForSpace("space", 1), 0);
    EXPECT_EQ(_facebookIsLoggedIn(), 0);
    EXPECT_EQ(Take(_facebookGetFacebookAccessToken()), "<null>");
    EXPECT_EQ(Take(_getDeviceToken()), "<null>");
    EXPECT_EQ(Take(_vanturaAutoGeneratedId()), "<null>");
    EXPECT_TRUE(Deliver().empty()) << "queries answer nothing";

    // Requests, unlike queries, return nothing and answer through the queue. The twelve calls here
    // match the twelve expected messages one to one and in call order.
    _gameCenterAuthenticateLocalPlayer();
    _gameCenterReportScore(5, 0, "board");
    _gameCenterRetrieveScoresForLeaderboard(0, 2, 1, 10, "board");
    _gameCenterLoadProfilePhotoForLocalPlayer();
    _gameCenterLoadLeaderboardLeaderboardTitles();
    // A null location is reported back under the name "Default", while the named location of the
    // next call comes back as given. A failed show uses the same message as a failed load.
    _chartBoostCacheInterstitial(nullptr);
    _chartBoostShowInterstitial("menu");
    _chartBoostCacheMoreApps();
    _flurryFetchAdForSpace("space", 3);
    _facebookLoginWithRequestedPermissions("", nullptr);
    _twitterShowTweetComposer("m", nullptr, nullptr);
    _sharingShareItems("[]", nullptr);
    // gDelivered is read directly here, because Deliver would itself flush the queue and hide an
    // answer that had been sent too early.
    EXPECT_TRUE(gDelivered.empty()) << "answers wait for the frame's delivery";
    const std::vector<Delivered> expected = {
        {"GameCenterManager", "playerAuthenticationFailed", "The game service is not available"},
        {"GameCenterManager", "reportScoreDidFail", "board"},
        {"GameCenterManager", "retrieveScoresDidFail", "The local player is not authenticated"},
        {"GameCenterManager", "loadProfilePhotoDidFail", "(null) : (null) - The local player is not authenticated"},
        {"GameCenterManager", "loadCategoryTitlesDidFail", "The local player is not authenticated"},
        {"ChartBoostManager", "didFailToLoadInterstitial", "Default"},
        {"ChartBoostManager", "didFailToLoadInterstitial", "menu"},
        {"ChartBoostManager", "didFailToLoadMoreApps", ""},
        {"FlurryManager", "spaceDidFailToReceiveAd", "space"},
        {"FacebookManager", "loginFailed", "The social network is not reachable"},
        {"TwitterManager", "tweetSheetCompleted", "0"},
        {"SharingManager", "sharingCancelled", ""},
    };
    EXPECT_EQ(Deliver(), expected);
}

TEST_F(ServicePluginsTest, AnAuthenticatedGameServiceAnswersFromMemoryAndWritesThePhotoInsideTheDocuments)
{
    // The process id in the folder name keeps test processes running at the same time from
    // sharing, or deleting, each other's files.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("service-plugins-" + std::to_string(getpid()));
    // Must come before the photo request, since the photo's path lies under this home. The test
    // does not create the Documents folder itself; it has to exist by the time the photo is
    // written.
    SetApplicationHomePath(home.string());
    ServicePlugins::ScriptAuthenticatedGameService("Bob", "G:123");
    ServicePlugins::AddLeaderboard("High scores", "board.high");

    EXPECT_EQ(_gameCenterIsPlayerAuthenticated(), 1);
    EXPECT_EQ(Take(_gameCenterPlayerAlias()), "Bob");
    EXPECT_EQ(Take(_gameCenterPlayerIdentifier()), "G:123");
    _gameCenterAuthenticateLocalPlayer();
    _gameCenterLoadLeaderboardLeaderboardTitles();
    // Two scores go to the same board, the lower one first and with a context of 7. That lets the
    // retrieval further down check both the sorting and that each report is kept.
    _gameCenterReportScore(10, 7, "board.high");
    _gameCenterReportScore(30, 0, "board.high");
    _gameCenterLoadProfilePhotoForLocalPlayer();
    std::vector<Delivered> delivered = Deliver();
    // Five requests give five answers in call order, so index 4 is the photo. The ASSERT protects
    // the indexing that follows.
    ASSERT_EQ(delivered.size(), 5u);
    EXPECT_EQ(delivered[0], (Delivered{"GameCenterManager", "playerDidAuthenticate", "Bob"}));
    EXPECT_EQ(delivered[1], (Delivered{"GameCenterManager", "categoriesDidLoad", "{\"High scores\":\"board.high\"}"}));
    EXPECT_EQ(delivered[2].method, "reportScoreDidFinish");
    // The identifier "G:123" loses its colon on the way to a file name, giving G123.png.
    const std::string photo = (home / "Documents" / "G123.png").string();
    EXPECT_EQ(delivered[4], (Delivered{"GameCenterManager", "loadProfilePhotoDidLoad", photo}));
    std::ifstream file(photo, std::ios::binary);
    // Zero-filled so that a missing or short file fails the comparison with the eight-byte PNG
    // signature instead of comparing indeterminate bytes.
    char signature[8] = {};
    file.read(signature, 8);
    EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8), 0);

    _gameCenterRetrieveScoresForLeaderboard(0, 2, 1, 10, "board.high");
    delivered = Deliver();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].method, "retrieveScoresDidLoad");
    // Best first, with the context as decimal text.
    EXPECT_LT(delivered[0].text.find("\"value\":30"), delivered[0].text.find("\"value\":10"));
    // The 7 was reported with the score of 10, so finding it shows that the lower score is still
    // listed beside the better one of 30.
    EXPECT_NE(delivered[0].text.find("\"context\":\"7\""), std::string::npos);

    // A hostile identifier names a file inside the documents folder.
    EXPECT_EQ(ServicePlugins::PhotoFileName("../../x"), "....x.png");
    // Slashes, backslashes and colons are dropped while dots stay. In the case above, "../../x"
    // loses its two slashes and becomes "....x", a plain name that can no longer climb out of a
    // folder.
    EXPECT_EQ(ServicePlugins::PhotoFileName("a/b:c\\d"), "abcd.png");
    std::filesystem::remove_all(home);
}

TEST_F(ServicePluginsTest, AStateFileOpensTheSocialSessionAloneLeavingTheGameServiceAsItWas)
{
    TemporaryFolder folder;
    ASSERT_TRUE(ServicePlugins::LoadScriptedState(folder.Write("state.json",
        R"({ "socialSession": { "accessToken": "run-token", "permissions": [ "publish_actions", "email" ] } })")));
    EXPECT_EQ(_facebookIsLoggedIn(), 1);
    EXPECT_EQ(Take(_facebookGetFacebookAccessToken()), "run-token");
    // The permissions come back as compact JSON: the spaces the file has inside its list are gone.
    EXPECT_EQ(Take(_facebookGetSessionPermissions()), R"(["publish_actions","email"])");
    EXPECT_EQ(_gameCenterIsPlayerAuthenticated(), 0) << "a file without a game service signs nobody in";
}

TEST_F(ServicePluginsTest, AStateFileSignsInThePlayerWithFriendsAndTheirScores)
{
    TemporaryFolder folder;
    // The friends cover three cases: a plain one, one whose alias holds quotes that must be
    // escaped again in the answers, and one without any scores. The player also has a score on a
    // second board, which must not leak into the first.
    const std::string file = folder.Write("state.json", R"({ "gameService": {
        "alias": "Me", "playerId": "G:1", "scores": { "board": 900, "other": 5 },
        "leaderboards": [ { "title": "Pack", "identifier": "board" } ],
        "friends": [ { "playerId": "G:2", "alias": "Ann", "scores": { "board": 300 } },
                     { "playerId": "G:3", "alias": "Bo \"B\"", "scores": { "board": 1200 } },
                     { "playerId": "G:4", "alias": "Cy" } ] } })");
    ASSERT_TRUE(ServicePlugins::LoadScriptedState(file));
    EXPECT_EQ(_gameCenterIsGameCenterAvailable(), 1);
    EXPECT_EQ(_gameCenterIsPlayerAuthenticated(), 1);
    EXPECT_EQ(Take(_gameCenterPlayerIdentifier()), "G:1");
    _gameCenterRetrieveFriends(1, 1);
    // Players are answered in the order asked for, not in file order. The unknown G:9 is left out
    // without failing the request, and the player's own G:1 is included with isFriend false.
    _gameCenterLoadPlayerData("G:4,G:9,G:1", 0, 0);
    _gameCenterLoadLeaderboardLeaderboardTitles();
    std::vector<Delivered> delivered = Deliver();
    // The friends request and the player data request both answer through loadPlayerDataDidLoad,
    // so only their order in the queue tells them apart.
    const std::vector<Delivered> expected = {
        {"GameCenterManager", "loadPlayerDataDidLoad",
            R"([{"playerId":"G:2", "alias":"Ann", "displayName":"Ann", "isFriend":true}, )"
            R"({"playerId":"G:3", "alias":"Bo \"B\"", "displayName":"Bo \"B\"", "isFriend":true}, )"
            R"({"playerId":"G:4", "alias":"Cy", "displayName":"Cy", "isFriend":true}])"},
        {"GameCenterManager", "loadPlayerDataDidLoad",
            R"([{"playerId":"G:4", "alias":"Cy", "displayName":"Cy", "isFriend":true}, )"
            R"({"playerId":"G:1", "alias":"Me", "displayName":"Me", "isFriend":false}])"},
        {"GameCenterManager", "categoriesDidLoad", R"({"Pack":"board"})"},
    };
    EXPECT_EQ(delivered, expected);

    // The board's scores best first, each with its player; the other board's stays out.
    _gameCenterRetrieveScoresForLeaderboard(1, 2, 1, 100, "board");
    _gameCenterRetrieveScoresForPlayerIdAndLeaderboard("G:2", "board");
    delivered = Deliver();
    ASSERT_EQ(delivered.size(), 2u);
    // A reference into the delivered vector, valid only until that vector is assigned again.
    const std::string& scores = delivered[0].text;
    EXPECT_EQ(delivered[0].method, "retrieveScoresDidLoad");
    // Scores of 1200, 900 and 300 give ranks 1, 2 and 3. maxRange is 3 because Cy has no score on
    // this board. The file states no context, so it reads "0".
    const std::size_t bo = scores.find(R"("playerId":"G:3", "context":"0", "rank":1, "value":1200, "maxRange":3, "alias":"Bo \"B\"", "isFriend":true)");
    const std::size_t me = scores.find(R"("playerId":"G:1", "context":"0", "rank":2, "value":900, "maxRange":3, "alias":"Me", "isFriend":false)");
    const std::size_t ann = scores.find(R"("playerId":"G:2", "context":"0", "rank":3, "value":300, "maxRange":3, "alias":"Ann", "isFriend":true)");
    EXPECT_TRUE(bo != std::string::npos && me != std::string::npos && ann != std::string::npos) << scores;
    EXPECT_EQ(scores.find("other"), std::string::npos) << scores;
    EXPECT_EQ(delivered[1].method, "retrieveScoresForPlayerIdDidLoad");
    EXPECT_NE(delivered[1].text.find(R"("playerId":"G:2")"), std::string::npos);
    // The request named G:2 alone, so the player's own higher score on the same board must not
    // appear.
    EXPECT_EQ(delivered[1].text.find("G:1"), std::string::npos) << delivered[1].text;
}

TEST_F(ServicePluginsTest, AStateFileNotSignedInSignsThePlayerInAtTheFirstRequestNotRefused)
{
    TemporaryFolder folder;
    // The game service is available here but nobody is signed in, and one sign-in is set to be
    // refused: the first attempt fails and the second succeeds.
    ASSERT_TRUE(ServicePlugins::LoadScriptedState(folder.Write("state.json",
        R"({ "gameService": { "signedIn": false, "refusedSignIns": 1, "alias": "Me", "playerId": "G:1", "friends": [ { "playerId": "G:2", "alias": "Ann" } ] } })")));
    EXPECT_EQ(_gameCenterIsGameCenterAvailable(), 1);
    EXPECT_EQ(_gameCenterIsPlayerAuthenticated(), 0);
    EXPECT_EQ(Take(_gameCenterPlayerIdentifier()), "<null>");
    // All four requests are queued before anything is delivered, yet the same friends request
    // fails first and succeeds last. Each answer is thus fixed by the state at the time of the
    // call, not at delivery.
    _gameCenterRetrieveFriends(0, 0);
    _gameCenterAuthenticateLocalPlayer();
    _gameCenterAuthenticateLocalPlayer();
    _gameCenterRetrieveFriends(0, 0);
    const std::vector<Delivered> expected = {
        {"GameCenterManager", "loadPlayerDataDidFail", "The local player is not authenticated"},
        {"GameCenterManager", "playerAuthenticationFailed", "The player cancelled the sign-in"},
        {"GameCenterManager", "playerDidAuthenticate", "Me"},
        {"GameCenterManager", "loadPlayerDataDidLoad", R"([{"playerId":"G:2", "alias":"Ann", "displayName":"Ann", "isFriend":true}])"},
    };
    EXPECT_EQ(Deliver(), expected);
    EXPECT_EQ(_gameCenterIsPlayerAuthenticated(), 1);
}

TEST_F(ServicePluginsTest, AFaultyStateFileGivesOneErrorAndLeavesTheServicesUnreachable)
{
    // Each case pairs a file text with a piece of the error it must cause. Faults inside the
    // document are named by their path with list indexes from zero, so a repeat in the second
    // friend is reported at friends[1].
    const struct { const char* name; const char* text; const char* fault; } cases[] = {
        {"truncated", R"({ "gameService": { "alias": "Me", )", "is not valid JSON"},
        {"list", "[1, 2]", "is not a JSON object"},
        {"no service", R"({ "social": {} })", "has neither \"gameService\" nor \"socialSession\""},
        {"session without token", R"({ "socialSession": { "permissions": [] } })", "has no \"socialSession.accessToken\""},
        {"permission not a text", R"({ "socialSession": { "accessToken": "t", "permissions": [ 1 ] } })",
            "\"socialSession.permissions\" holds something other than a text"},
        {"no identifier", R"({ "gameService": { "alias": "Me" } })", "has no \"gameService.playerId\""},
        {"number alias", R"({ "gameService": { "alias": 7, "playerId": "G:1" } })", "\"gameService.alias\" is not a text"},
        {"negative refusals", R"({ "gameService": { "signedIn": false, "refusedSignIns": -1, "alias": "Me", "playerId": "G:1" } })",
            "\"gameService.refusedSignIns\" is not a whole number"},
        {"text flag", R"({ "gameService": { "signedIn": "no", "alias": "Me", "playerId": "G:1" } })", "\"gameService.signedIn\" is not true or false"},
        {"real score", R"({ "gameService": { "alias": "Me", "playerId": "G:1", "scores": { "b": 1.5 } } })",
            "\"gameService.scores.b\" is not a whole number"},
        {"friends object", R"({ "gameService": { "alias": "Me", "playerId": "G:1", "friends": {} } })",
            "\"gameService.friends\" is not a list"},
        {"friend without alias", R"({ "gameService": { "alias": "Me", "playerId": "G:1", "friends": [ { "playerId": "G:2" } ] } })",
            "has no \"gameService.friends[0].alias\""},
        {"repeated friend", R"({ "gameService": { "alias": "Me", "playerId": "G:1", "friends": [ { "playerId": "G:2", "alias": "A" },
            { "playerId": "G:2", "alias": "B" } ] } })", "\"gameService.friends[1].playerId\" repeats"},
        {"late fault", R"({ "gameService": { "alias": "Me", "playerId": "G:1", "friends": [ { "playerId": "G:2", "alias": "A",
            "scores": { "b": "high" } } ] } })", "\"gameService.friends[0].scores.b\" is not a whole number"},
    };
    TemporaryFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts with unreachable services, so the checks at the end of the loop speak
        // about this file alone.
        ServicePlugins::Reset();
        const std::string file = folder.Write("state.json", c.text);
        // Created anew for each case, so the count of exactly one error is per file. The ASSERT
        // below also guards the access to the first message.
        LogCapture log;
        EXPECT_FALSE(ServicePlugins::LoadScriptedState(file));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_NE(log.GetMessages()[0].find("\"" + file + "\""), std::string::npos) << log.GetMessages()[0];
        EXPECT_NE(log.GetMessages()[0].find(c.fault), std::string::npos) << log.GetMessages()[0];
        EXPECT_EQ(_gameCenterIsPlayerAuthenticated(), 0) << "nothing of the file is used";
        // The answer must be the one given when no state was loaded at all. This matters most for
        // the late fault, where the player and a friend's name are valid before the bad score is
        // reached.
        _gameCenterRetrieveFriends(0, 0);
        EXPECT_EQ(Deliver(), (std::vector<Delivered>{{"GameCenterManager", "loadPlayerDataDidFail", "The local player is not authenticated"}}));
    }
    LogCapture log;
    EXPECT_FALSE(ServicePlugins::LoadScriptedState(folder / "missing.json"));
    EXPECT_EQ(log.CountContaining("cannot be read"), 1u);
}

TEST_F(ServicePluginsTest, AShownInterstitialPausesTheEngineUntilItIsDismissed)
{
    StartEngineClassesOnce();
    BuildSettings* settings = ProduceObject<BuildSettings>();
    SetManagerInContext(ManagerContext::kBuildSettings, settings);
    ServicePlugins::ScriptCachedInterstitial(true);
    EXPECT_EQ(_chartBoostHasCachedInterstitial("menu"), 1);
    _chartBoostCacheInterstitial("menu");
    // Caching alone must not pause. The ASSERT also fixes the starting state, without which the
    // paused state seen after the show would prove nothing.
    ASSERT_EQ(GetPlayerPause(), kPlayerRunning);
    _chartBoostShowInterstitial("menu");
    EXPECT_TRUE(ServicePlugins::IsInterstitialShown());
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    // Dismissing reports whether something was shown, so the first call returns true and resumes
    // the engine, and the repeated one returns false.
    EXPECT_TRUE(ServicePlugins::DismissInterstitial());
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_FALSE(ServicePlugins::DismissInterstitial()) << "nothing is shown any more";
    // Only caching and dismissal send messages. Showing the interstitial sends none, and neither
    // does the second dismissal.
    const std::vector<Delivered> expected = {
        {"ChartBoostManager", "didCacheInterstitial", "menu"},
        {"ChartBoostManager", "didDismissInterstitial", "menu"},
    };
    EXPECT_EQ(Deliver(), expected);
    // The context is emptied before the settings object is destroyed, so it is not left pointing
    // at a dead object.
    SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
    DestroySingleObject(settings);
}

TEST_F(ServicePluginsTest, ScriptedPushTokenSocialSessionAndInjectedMessagesAnswerAsTheServicesWould)
{
    ServicePlugins::ScriptPushToken("a1b2");
    ServicePlugins::ScriptInstallationId(true);
    // The listener is named before notifications are enabled, because its name is the object that
    // the token message is addressed to.
    _setPushListener("PushBridge");
    _enablePushNotifications();
    EXPECT_EQ(Take(_getDeviceToken()), "a1b2");
    EXPECT_EQ(Take(_getPushToken()), "a1b2");
    const std::string id = Take(_vanturaAutoGeneratedId());
    EXPECT_EQ(id.size(), 36u);
    // A UUID in text form has groups of 8, 4, 4, 4 and 12 digits with four hyphens, 36 characters
    // in all. Index 14 is the first digit of the third group, which holds the version, here 4 for
    // a random one.
    EXPECT_EQ(id[14], '4');
    // The identifier is made once and then kept, so a second query returns the same text.
    EXPECT_EQ(Take(_vanturaAutoGeneratedId()), id);
    const std::vector<Delivered> expected = {{"PushBridge", "OnPushTokenUpdated", "a1b2"}};
    EXPECT_EQ(Deliver(), expected);

    ServicePlugins::ScriptSocialSession("token-1", "[\"email\"]");
    EXPECT_EQ(_facebookIsLoggedIn(), 1);
    EXPECT_EQ(Take(_facebookGetFacebookAccessToken()), "token-1");
    EXPECT_EQ(Take(_facebookGetSessionPermissions()), "[\"email\"]");
    // The session is already open, and a login request is still answered with sessionOpened and
    // the current token.
    _facebookLoginWithRequestedPermissions("email", nullptr);
    const std::vector<Delivered> opened = {{"FacebookManager", "sessionOpened", "token-1"}};
    EXPECT_EQ(Deliver(), opened);
    // Logging out takes effect at once and queues no message: the next Deliver must return the
    // injected message alone.
    _facebookLogout();
    EXPECT_EQ(_facebookIsLoggedIn(), 0);

    ServicePlugins::InjectMessage("GameCenterManager", "playerDidAuthenticate", "Bob");
    const std::vector<Delivered> injected = {{"GameCenterManager", "playerDidAuthenticate", "Bob"}};
    EXPECT_EQ(Deliver(), injected);
}

TEST_F(ServicePluginsTest, AScriptedLoginOpensTheSessionAndAGrantedReauthorizationAddsThePermissions)
{
    // Unlike ScriptSocialSession, this only prepares the outcome of a login. The session stays
    // closed, with a null token, until the login request below.
    ServicePlugins::ScriptSocialLogin("token-2", "[\"email\"]");
    EXPECT_EQ(_facebookIsLoggedIn(), 0);
    EXPECT_EQ(_facebookGetFacebookAccessToken(), nullptr);
    // Not granted: the reauthorization fails and the list stays.
    _facebookLoginWithRequestedPermissions("", nullptr);
    _facebookReauthorizeWithPublishPermissions("publish_actions", 30);
    const std::vector<Delivered> refused = {
        {"FacebookManager", "sessionOpened", "token-2"}, {"FacebookManager", "reauthorizationFailed", "The social network is not reachable"}};
    EXPECT_EQ(Deliver(), refused);
    EXPECT_EQ(Take(_facebookGetSessionPermissions()), "[\"email\"]");

    ServicePlugins::ScriptSocialReauthorization(true);
    // The comma-separated names are split and appended as separate entries behind the existing
    // "email".
    _facebookReauthorizeWithPublishPermissions("publish_actions,publish_stream", 30);
    const std::vector<Delivered> granted = {{"FacebookManager", "reauthorizationSucceeded", ""}};
    EXPECT_EQ(Deliver(), granted);
    EXPECT_EQ(Take(_facebookGetSessionPermissions()), "[\"email\",\"publish_actions\",\"publish_stream\"]");

    // An empty list gains its first entries without a leading comma.
    ServicePlugins::ScriptSocialSession("token-3", "[]");
    // The grant scripted above still holds for the new session, so this request succeeds as well.
    _facebookReauthorizeWithPublishPermissions("publish_stream", 30);
    EXPECT_EQ(Take(_facebookGetSessionPermissions()), "[\"publish_stream\"]");
    // The answer is not compared here, only taken out of the queue.
    Deliver();
}
