// The friends leaderboard with no service signed in, in the real player over a builder-made
// bundle: the menu level holds the leaderboard screen with a list view, a row prefab (a card whose
// colour follows its rank, with an action button), a social login bar and three fixed entries: the
// player's own social row, a friend who plays and one who does not. orvel-player runs it headless
// with an input script that taps the own row's action. The trace must show the fixed entries
// ranked 1 to 3 in their order with only the own row's action shown, the login bar on and the tab
// bar off, no tab stored, and the tap queueing the log-out prompt (a picture popup of the resources
// shows it); the capture shows each row's card in its rank's colour, the own row in its own.

#include <gtest/gtest.h>
#include "TestPaths.h"
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/DataFolders/MenuRunScene.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#if defined(ORVEL_GAME_PROBES)
namespace
{
    using namespace MenuRunData;

    constexpr Rgb kOwnRow = { 220, 200, 40 };
    constexpr Rgb kOddRow = { 40, 60, 200 };
    constexpr Rgb kEvenRow = { 200, 40, 160 };
    constexpr Rgb kAction = { 40, 200, 60 };

    nlohmann::json Entry(const char* name, int score, bool installed, bool me)
    {
        return { { "name", name }, { "score", score }, { "installed", installed }, { "isCurrentUser", me }, { "source", 0 } };
    }

    nlohmann::json LeaderboardLevel()
    {
        nlohmann::json action = Card("Action", 120, 0, -1, 40, 20, kAction);
        action["components"].push_back(Box(40, 20));
        action["components"].push_back({ { "script", "UIObjectButton" } });
        nlohmann::json row = Card("Prefabs/Row", 0, 0, 0, 300, 26, kOddRow);
        row["gameObjects"] = { action };
        row["components"].push_back(Box(300, 26));
        row["components"].push_back({ { "script", "UIListEntryGroup" } });
        row["components"].push_back({ { "script", "LeaderboardList" },
            { "fields", { { "background", Ref("Prefabs/Row", "StaticSprite") }, { "actionButton", Ref("Prefabs/Row/Action", "UIObjectButton") },
                            { "actionAnchor", { { "ref", "Prefabs/Row/Action" }, { "component", "Transform" } } },
                            { "rankColours", { Colour(kEvenRow), Colour(kOddRow) } }, { "ownColour", Colour(kOwnRow) },
                            { "ownActionPrefab", { { "ref", "Prefabs/OwnMark" } } } } } });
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
        return { { "name", "Levels/Menu.level" }, { "gameObjects", objects }, { "assets", SpriteAssets() }, { "prefabs", { row, bar, mark } } };
    }

    nlohmann::json LeaderboardScene()
    {
        nlohmann::json scene = MenuRunScene();
        scene["levels"] = { LeaderboardLevel() };
        scene["resources"]["prefabs"].push_back({ { "path", "Popups/PopupPicture" }, { "components", { { { "script", "Popup" } } } } });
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
    // The own row's action sits at (180, 30) from the top left; the tap lands there at 2 s.
    const PlayerRun run = PlayWithInput(work, bundle, "a", "2.0 touch a began 180 30\n2.1 touch a ended 180 30\n", 120, "30");
    const std::vector<std::string> expected = {
        "tab 0",
        "row 1 handler OnOwnRowTap",
        "row 1 LEADERBOARD_YOU score 500 own shown at 80,30 action 180,30",
        "row 2 handler none",
        "row 2 FIXED_B score 300 own hidden at 80,50 action 180,50",
        "row 3 handler OnInviteTap",
        "row 3 FIXED_C score 0 own hidden at 80,70 action 180,70",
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
    const struct { int y; Rgb colour; } cards[] = { { 30, kOwnRow }, { 50, kEvenRow }, { 70, kOddRow } };
    for (const auto& card : cards)
    {
        const unsigned char* p = capture.At(40, card.y);
        EXPECT_NEAR(p[0], card.colour.r, 3) << "row at " << card.y;
        EXPECT_NEAR(p[1], card.colour.g, 3) << "row at " << card.y;
        EXPECT_NEAR(p[2], card.colour.b, 3) << "row at " << card.y;
    }
}
#endif
