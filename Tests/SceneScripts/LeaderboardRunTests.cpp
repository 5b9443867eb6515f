// The friends leaderboard with no service signed in, in the real player over a builder-made
// bundle: the menu level holds the leaderboard screen with a list view, a row prefab (a card whose
// colour follows its rank, with an action button and two rank labels of a digit font), a social
// login bar and three fixed entries: the player's own social row, a friend who plays and one who
// does not. orvel-player runs it headless with an input script that taps the own row's action. The trace must show the fixed entries
// ranked 1 to 3 in their order with only the own row's action shown, the login bar on and the tab
// bar off, no tab stored, and the tap queueing the log-out prompt (a picture popup of the resources
// shows it); the capture shows each row's card in its rank's colour, the own row in its own, and
// each row's rank on both labels.
//
// The same screen over the game service: the service plug-ins read a state file (the player, not
// signed in, who cancels the game's own sign-in request on the way to the level list, with a score
// on the pack's board, a friend above and one beaten). The menu goes to the grid of a pack whose
// kind has a board; the input script taps the game-service button of the dual login bar, which
// signs the player in, and then the challenge mark of the beaten friend. The trace must show the
// three ranked with only the beaten friend's mark shown, the service journal the sign-ins, the
// list's requests on the pack's board and the challenge with that friend's id and the player's
// score, and the capture the rows' cards in the ranked order with their ranks' labels.

#include <gtest/gtest.h>
#include "TestPaths.h"
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/SceneScripts/MenuRunScene.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#if defined(ORVEL_GAME_PROBES)
namespace
{
    using namespace MenuRunData;

    constexpr Rgb kOwnRow = { 220, 200, 40 };
    constexpr Rgb kOddRow = { 40, 60, 200 };
    constexpr Rgb kEvenRow = { 200, 40, 160 };
    constexpr Rgb kAction = { 40, 200, 60 };

    // The rows' rank labels start 120 and 60 pixels left of a row's middle; the list view puts
    // the first at its left end, 160 pixels left of its own middle.
    constexpr int kRankA = -120, kRankB = -60;

    bool White(const unsigned char* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; }

    // The white run of the capture's row y that holds x, as its first column and its length (0
    // when x is not white).
    std::pair<int, int> WhiteRun(const PngCapture& capture, int x, int y)
    {
        if (!White(capture.At(x, y)))
            return { x, 0 };
        int first = x, last = x;
        while (first > 0 && White(capture.At(first - 1, y)))
            --first;
        while (last + 1 < capture.width && White(capture.At(last + 1, y)))
            ++last;
        return { first, last - first + 1 };
    }

    // Each row at its y shows its card's colour in its middle, and both rank labels from their
    // left ends: the rank's digit, one texel of 6 pixels wider than its value, so 6 × (rank + 1)
    // pixels, and 12 high.
    void ExpectRowsWithRanks(const PngCapture& capture, int middle, const std::vector<std::pair<int, Rgb>>& rows)
    {
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const int y = rows[i].first, rank = int(i) + 1;
            const Rgb& c = rows[i].second;
            const unsigned char* p = capture.At(middle, y);
            EXPECT_NEAR(p[0], c.r, 3) << "row at " << y;
            EXPECT_NEAR(p[1], c.g, 3) << "row at " << y;
            EXPECT_NEAR(p[2], c.b, 3) << "row at " << y;
            for (const int x : { middle + kRankA, middle + kRankB })
            {
                const std::pair<int, int> run = WhiteRun(capture, x + 2, y);
                EXPECT_NEAR(run.first, x, 1) << "rank label at " << x << "," << y;
                EXPECT_NEAR(run.second, 6 * (rank + 1), 1) << "rank label at " << x << "," << y;
                EXPECT_TRUE(White(capture.At(x + 2, y - 4)) && White(capture.At(x + 2, y + 4))) << "the digit's height at " << x << "," << y;
                EXPECT_FALSE(White(capture.At(x + 2, y - 8)) || White(capture.At(x + 2, y + 8))) << "the digit's height at " << x << "," << y;
            }
        }
    }

    nlohmann::json Entry(const char* name, int score, bool installed, bool me)
    {
        return { { "name", name }, { "score", score }, { "installed", installed }, { "isCurrentUser", me }, { "source", 0 } };
    }

    // Every digit a block of the white texture, as high as the font's size and one texel wider
    // than its value: a capture tells the digits apart by their widths.
    std::string DigitFont()
    {
        std::string d = "info face=\"Digits\" size=2 bold=0\ncommon lineHeight=2 base=2 scaleW=16 scaleH=2 pages=1\n"
                        "page id=0 file=\"white.png\"\nchars count=10\n";
        for (int digit = 0; digit < 10; ++digit)
            d += "char id=" + std::to_string('0' + digit) + " x=0 y=0 width=" + std::to_string(digit + 1) + " height=2 xoffset=0 yoffset=0 xadvance="
                + std::to_string(digit + 2) + " page=0\n";
        return d;
    }

    // The level's assets with the sprite shader in the transparent queue and a digit font. The
    // sprite shader writes no depth: in the opaque queue, drawn nearest first, a row's card would
    // cover its action, mark and labels in front of it; in the transparent queue the farthest goes
    // first.
    nlohmann::json RowAssets(nlohmann::json assets)
    {
        for (nlohmann::json& asset : assets)
            if (asset["path"] == "Shaders/Sprite")
            {
                std::string source = asset["fields"]["m_Script"];
                const std::string pass = "SubShader { Pass {";
                source.replace(source.find(pass), pass.size(), "SubShader { Tags { \"Queue\"=\"Transparent\" } Pass {");
                asset["fields"]["m_Script"] = source;
            }
        assets.push_back({ { "path", "Fonts/Digits" }, { "class", "TextAsset" }, { "name", "Digits" }, { "fields", { { "m_Script", DigitFont() } } } });
        // The digits' page: white, 16 texels wide.
        nlohmann::json page = assets[1];
        page["path"] = "Textures/Digits";
        page["fields"]["m_Width"] = 16;
        page["fields"]["m_CompleteImageSize"] = 16 * 2 * 4;
        page["fields"]["image data"] = nlohmann::json::array_t(16 * 2 * 4, 255);
        nlohmann::json material = assets[2];
        material["path"] = "Materials/Digits";
        material["fields"]["m_SavedProperties"]["m_TexEnvs"][0]["second"]["m_Texture"] = { { "ref", "Textures/Digits" } };
        assets.push_back(page);
        assets.push_back(material);
        return assets;
    }

    // A rank label of the row, from its left end: white digits 12 pixels high, 6 pixels a texel.
    nlohmann::json RankLabel(const char* path, float x)
    {
        return { { "path", path },
            { "components", { Transform(x, 0, -1),
                { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { { { "ref", "Materials/Digits" } } } } } } },
                { { "script", "SpriteText" }, { "fields", { { "fontDefinition", { { "ref", "Fonts/Digits" } } }, { "characterSize", 12.0f },
                                                             { "anchor", 3 } } } } } } };
    }

    // The row prefab: a card with its action button and two rank labels, and the list's fields;
    // `markField` names the prefab (`markPath`) the row shows as its mark.
    nlohmann::json RowPrefab(const char* markField, const char* markPath)
    {
        nlohmann::json action = Card("Action", 120, 0, -1, 40, 20, kAction);
        action["components"].push_back(Box(40, 20));
        action["components"].push_back({ { "script", "UIObjectButton" } });
        nlohmann::json row = Card("Prefabs/Row", 0, 0, 0, 300, 26, kOddRow);
        row["gameObjects"] = { action, RankLabel("RankA", -120), RankLabel("RankB", -60) };
        row["components"].push_back(Box(300, 26));
        row["components"].push_back({ { "script", "UIListEntryGroup" } });
        row["components"].push_back({ { "script", "LeaderboardList" },
            { "fields", { { "background", Ref("Prefabs/Row", "StaticSprite") }, { "actionButton", Ref("Prefabs/Row/Action", "UIObjectButton") },
                            { "actionAnchor", { { "ref", "Prefabs/Row/Action" }, { "component", "Transform" } } },
                            { "rankColours", { Colour(kEvenRow), Colour(kOddRow) } }, { "ownColour", Colour(kOwnRow) },
                            { "rankLabelA", Ref("Prefabs/Row/RankA", "SpriteText") }, { "rankLabelB", Ref("Prefabs/Row/RankB", "SpriteText") },
                            { markField, { { "ref", markPath } } } } } });
        return row;
    }

    nlohmann::json LeaderboardLevel()
    {
        nlohmann::json row = RowPrefab("ownActionPrefab", "Prefabs/OwnMark");
        nlohmann::json mark = Card("Prefabs/OwnMark", 0, 0, -2, 20, 20, kAction);
        nlohmann::json bar = { { "path", "Prefabs/LoginBar" }, { "gameObjects", { Button("Login", 0, -130) } } };
        nlohmann::json objects = { Camera({ 0, 0, 0 }), Marker("LeaderboardMarker", -100), Marker("LeaderboardMarker2", 100),
            { { "path", "TabBar" } }, { { "path", "Header" } }, { { "path", "Spinner" } },
            { { "path", "List" },
                { "components", { Transform(0, 40), { { "script", "UIListView" },
                    { "fields", { { "orientation", 1 }, { "viewableArea", { { "x", 320.0f }, { "y", 200.0f } } }, { "spacingAtEnds", false }, { "clipContents", false } } } } } } },
            { { "path", "Leaderboard" },
                { "components", { { { "script", "LeaderboardScreen" },
                    { "fields", { { "list", Ref("List", "UIListView") }, { "rowPrefab", { { "ref", "Prefabs/Row" } } }, { "maxRows", 4 },
                                    { "facebookLoginBarPrefab", { { "ref", "Prefabs/LoginBar" } } }, { "tabBar", { { "ref", "TabBar" } } },
                                    { "headerPanel", { { "ref", "Header" } } }, { "spinner", { { "ref", "Spinner" } } },
                                    { "fixedEntries", { Entry("LEADERBOARD_YOU", 500, true, true), Entry("FIXED_B", 300, true, false),
                                                          Entry("FIXED_C", 0, false, false) } } } } } } } },
            { { "path", "Trace" }, { "components", { { { "script", "LeaderboardRunTrace" },
                { "fields", { { "screen", Ref("Leaderboard", "LeaderboardScreen") } } } } } } } };
        return { { "name", "Levels/Menu.level" }, { "gameObjects", objects }, { "assets", RowAssets(SpriteAssets()) }, { "prefabs", { row, bar, mark } } };
    }

    nlohmann::json LeaderboardScene()
    {
        nlohmann::json scene = MenuRunScene();
        scene["levels"] = { LeaderboardLevel() };
        scene["resources"]["prefabs"].push_back({ { "path", "Popups/PopupPicture" }, { "components", { { { "script", "Popup" } } } } });
        return scene;
    }
    constexpr Rgb kMark = { 230, 100, 30 };
    const char* const kBoard = "com.orvel.bagtheshopping.pack4";

    // The menu scene with the leaderboard beside its screens: rows with a challenge mark and the
    // dual login bar; the packs of the catalogue are of kind 4, which has a board.
    nlohmann::json GameServiceScene()
    {
        nlohmann::json row = RowPrefab("challengePrefab", "Prefabs/Challenge");
        nlohmann::json challenge = Card("Prefabs/Challenge", 0, 0, -2, 20, 20, kMark);
        nlohmann::json facebook = Card("FB", 100, -140, 0, 60, 30, kAction);
        nlohmann::json gameService = Card("GC", 200, -140, 0, 60, 30, kAction);
        for (nlohmann::json* button : { &facebook, &gameService })
        {
            (*button)["components"].push_back(Box(60, 30));
            (*button)["components"].push_back({ { "script", "UIObjectButton" } });
        }
        nlohmann::json bar = { { "path", "Prefabs/LoginBar" }, { "gameObjects", { facebook, gameService } } };

        nlohmann::json scene = MenuRunScene();
        nlohmann::json& menu = scene["levels"][0];
        for (nlohmann::json object : { Marker("LeaderboardMarker", -100), Marker("LeaderboardMarker2", 100),
                 nlohmann::json{ { "path", "TabBar" } }, nlohmann::json{ { "path", "Header" } }, nlohmann::json{ { "path", "Spinner" } } })
            menu["gameObjects"].push_back(object);
        menu["gameObjects"].push_back({ { "path", "List" },
            { "components", { Transform(20, 40), { { "script", "UIListView" },
                { "fields", { { "orientation", 1 }, { "viewableArea", { { "x", 320.0f }, { "y", 200.0f } } }, { "spacingAtEnds", false }, { "clipContents", false } } } } } } });
        menu["gameObjects"].push_back({ { "path", "Leaderboard" },
            { "components", { { { "script", "LeaderboardScreen" },
                { "fields", { { "list", Ref("List", "UIListView") }, { "rowPrefab", { { "ref", "Prefabs/Row" } } }, { "maxRows", 4 },
                                { "dualLoginBarPrefab", { { "ref", "Prefabs/LoginBar" } } }, { "tabBar", { { "ref", "TabBar" } } },
                                { "headerPanel", { { "ref", "Header" } } }, { "spinner", { { "ref", "Spinner" } } },
                                { "fixedEntries", { Entry("LEADERBOARD_YOU", 0, true, true) } } } } } } } });
        menu["gameObjects"].push_back({ { "path", "LeaderboardTrace" }, { "components", { { { "script", "LeaderboardRunTrace" },
            { "fields", { { "screen", Ref("Leaderboard", "LeaderboardScreen") }, { "listFrame", 225 } } } } } } });
        menu["prefabs"].push_back(row);
        menu["prefabs"].push_back(bar);
        menu["prefabs"].push_back(challenge);

        nlohmann::json& resources = scene["resources"];
        for (nlohmann::json& prefab : resources["prefabs"])
            if (prefab["path"] == "LevelCatalogue")
                for (nlohmann::json& definition : prefab["components"][0]["fields"]["definitions"])
                    definition["packKind"] = 4;
        resources["prefabs"].push_back({ { "path", "Popups/PopupPicture" },
            { "components", { { { "script", "BasicPanel" } }, { { "script", "Popup" }, { "fields", { { "panel", Ref("Popups/PopupPicture", "BasicPanel") } } } } } } });
        menu["assets"] = RowAssets(menu["assets"]);
        return scene;
    }
}

TEST(LeaderboardRun, LocalEntriesAreRankedAsCardsAndTheOwnRowTapQueuesTheLogOutPrompt)
{
    TemporaryFolder work;
    const std::string bundle = work / "Bundle";
    const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
        ORVEL_SCENE_SCRIPTS_DIR, work.Write("leaderboard.json", LeaderboardScene().dump()), bundle });
    ASSERT_EQ(built.status, 0) << built.output << built.errors;
    // The own row's action sits at (300, 30) from the top left; the tap lands there at 2 s.
    const PlayerRun run = PlayWithInput(work, bundle, "a", "2.0 touch a began 300 30\n2.1 touch a ended 300 30\n", 120, "30");
    const std::vector<std::string> expected = {
        "tab 0",
        "row 1 handler OnOwnRowTap",
        "row 1 LEADERBOARD_YOU score 500 own shown at 200,30 action 300,30",
        "row 2 handler none",
        "row 2 FIXED_B score 300 own hidden at 200,50 action 300,50",
        "row 3 handler OnInviteTap",
        "row 3 FIXED_C score 0 own hidden at 200,70 action 300,70",
        "input router on",
        "login bar on, tab bar off, spinner off",
    };
    const std::vector<std::string> lines = Lines(run.printed, "leaderboard run: ");
    ASSERT_GE(lines.size(), expected.size()) << run.printed;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected) << run.printed;
    // The tap queues the log-out prompt once, after the tap's time; no tab is stored by it.
    const std::vector<std::string> after(lines.begin() + expected.size(), lines.end());
    ASSERT_EQ(after.size(), 1u) << run.printed;
    EXPECT_EQ(after[0].rfind("popups queued 1 at frame ", 0), 0u) << after[0];
    EXPECT_GE(std::atoi(after[0].c_str() + 25), 55) << after[0];

    // Before the tap: each row's card in the colour of its rank, the player's own in its own.
    PngCapture capture;
    const std::string file = run.captures + "/frame30.png";
    ASSERT_TRUE(DecodePngCapture(file, capture)) << file << "\n" << run.printed;
    ASSERT_EQ(capture.width, 480);
    // The fourth row is empty, with its rank.
    ExpectRowsWithRanks(capture, 200, { { 30, kOwnRow }, { 50, kEvenRow }, { 70, kOddRow }, { 90, kEvenRow } });
}
TEST(LeaderboardRun, TheGameServiceLoginRanksTheFriendsAndTheBeatenOneIsChallengedOnThePacksBoard)
{
    TemporaryFolder work;
    const std::string bundle = work / "Bundle";
    const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
        ORVEL_SCENE_SCRIPTS_DIR, work.Write("leaderboard.json", GameServiceScene().dump()), bundle });
    ASSERT_EQ(built.status, 0) << built.output << built.errors;
    const nlohmann::json state = { { "gameService", { { "signedIn", false }, { "refusedSignIns", 1 }, { "alias", "Me" }, { "playerId", "G:1" }, { "scores", { { kBoard, 900 } } },
        { "friends", { { { "playerId", "G:2" }, { "alias", "Ann" }, { "scores", { { kBoard, 300 } } } },
                       { { "playerId", "G:3" }, { "alias", "Bo" }, { "scores", { { kBoard, 1200 } } } } } } } } };
    const std::string journal = work / "journal.txt";
    const std::string captures = work / "captures";
    ASSERT_EQ(mkdir(captures.c_str(), 0755), 0);
    // Into the first pack's grid (as the menu run goes), then the game-service login at (440, 300)
    // and, once the list is in, the beaten friend's challenge mark on the third row.
    const char* input =
        "1.0 touch a began 240 260\n1.1 touch a ended 240 260\n"
        "2.0 touch b began 90 260\n2.1 touch b ended 90 260\n"
        "4.0 touch c began 240 140\n4.1 touch c ended 240 140\n"
        "6.0 touch d began 440 300\n6.1 touch d ended 440 300\n"
        "7.6 touch e began 320 70\n7.7 touch e ended 320 70\n";
    const ChildRun played = RunChildProgram(ORVEL_PLAYER_PATH,
        { "--bundle", bundle, "--frames", "250", "--input-script", work.Write("input.txt", input), "--capture-dir", captures,
            "--capture-frames", "224" },
        { { "XDG_DATA_HOME", work / "Home" }, { "ORVEL_SERVICE_STATE", work.Write("state.json", state.dump()) },
            { "ORVEL_SERVICE_JOURNAL", journal } });
    const std::string printed = played.output + played.errors;
    ASSERT_EQ(played.status, 0) << printed;
    EXPECT_EQ(printed.find("scripted state"), std::string::npos) << printed;

    const std::vector<std::string> lines = Lines(printed, "leaderboard run: ");
    const std::vector<std::string> rows(std::find(lines.begin(), lines.end(), "row 1 handler none"), lines.end());
    const std::vector<std::string> expected = {
        "row 1 handler none",
        "row 1 Bo score 1200 own hidden challenge hidden at 220,30 action 320,30",
        "row 2 handler none",
        "row 2 Me score 900 own hidden challenge hidden at 220,50 action 320,50",
        "row 3 handler OnChallengeTap",
        "row 3 Ann score 300 own hidden challenge shown at 220,70 action 320,70",
        "input router on",
        "login bar off, tab bar on, spinner off",
    };
    ASSERT_GE(rows.size(), expected.size()) << printed;
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + expected.size()), expected) << printed;
    // The player signs in at the login tap, in the pack's grid, not at start-up; the challenge's
    // score popup follows.
    const std::size_t grid = printed.find("menu run: ready in state 3");
    const std::size_t tab = printed.find("leaderboard run: tab 2");
    ASSERT_NE(grid, std::string::npos) << printed;
    ASSERT_NE(tab, std::string::npos) << printed;
    EXPECT_LT(grid, tab) << printed;
    EXPECT_LT(tab, printed.find("leaderboard run: popups queued 1")) << printed;

    // The game's own sign-in request is cancelled, the login tap's signs the player in; the list
    // is asked for with the pack's board, and the challenge crosses once, to the beaten friend,
    // with the player's score and the board (its message cut off here).
    std::ifstream file(journal);
    std::vector<std::string> calls;
    for (std::string line; std::getline(file, line);)
    {
        if (line.rfind("_gameCenterIssueScoreChallenge(", 0) == 0)
            calls.push_back(line.substr(0, line.rfind(", \"")));
        else if (line.rfind("_gameCenterAuthenticateLocalPlayer(", 0) == 0 || line.rfind("_gameCenterRetrieve", 0) == 0)
            calls.push_back(line);
    }
    const std::vector<std::string> expectedCalls = {
        "_gameCenterAuthenticateLocalPlayer()",
        "_gameCenterAuthenticateLocalPlayer()",
        "_gameCenterRetrieveFriends(b1, b1)",
        std::string("_gameCenterRetrieveScoresForLeaderboard(b1, i2, i1, i100, \"") + kBoard + "\")",
        std::string("_gameCenterIssueScoreChallenge(l900, l0, \"") + kBoard + "\", \"G:2\"",
    };
    EXPECT_EQ(calls, expectedCalls) << printed;

    // The list on screen in its ranks: each row's card in its rank's colour, the player's own.
    PngCapture capture;
    const std::string shot = captures + "/frame224.png";
    ASSERT_TRUE(DecodePngCapture(shot, capture)) << shot << "\n" << printed;
    ExpectRowsWithRanks(capture, 220, { { 30, kOddRow }, { 50, kOwnRow }, { 70, kOddRow }, { 90, kEvenRow } });
}
#endif
