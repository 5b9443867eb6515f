// A bagging level of the game's own content, played headless by orvel-player over a probed copy
// of the game's bundle. A returning player with 50 coins who has won the level twice and seen the
// help (and the saved entry that wakes the menu's probe): the menu's probe plays the first level of pack 4
// (a bagging pack) as a tap on its tile would; the level's start card comes up and its start
// opens the theme screen, where the seventh slot (the double-multiplier power-up) is chosen for
// the first place's 40 coins; a tap on another theme, which the 10 coins left do not pay for,
// opens the coin shop with its not-enough-coins message, and the shop's close button closes it
// (taking the loading overlay of the unreachable offers with it); play starts the level with the
// power-up in the column, whose tap doubles the multiplier; the theme banner is down at the top.
// The player is signed in to the game service and has a best of 1500 on the level: the level's
// time limit, shortened to a few seconds, ends play, and the end card holds the level board with
// the player's row at that best among the fixed friends, while the level's score goes to pack 4's
// leaderboard (the service's journal). The level trace, the shop trace, the captures of each screen (by its card's colour at a point
// computed from the screen's layout) and the log's error and warning lines are checked. A new
// player's first level, its four groceries dragged into the bag, closes the bag: the captures show
// the finishing panel over the bag and the level's decoration dimmed, not blacked out, while it
// closes, the bag tied shut with its ribbon (not a plain white box) as it is sent off, and neither
// left once it is done.

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Utilities/FileUtilities.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/GameRuns/RunFaultLines.h"
#include "Tests/Tools/GameContent/GameContentCopy.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/BuildErrors.h"
#include "Tools/GameContent/GeneratedContent.h"

#if defined(ORVEL_GAME_PROBES_DIR)
namespace
{
    struct Rgb { int r, g, b; };
    // The cards of the bagging screens (Tools/GameContent/Scenes/BaggingLevel.json).
    constexpr Rgb kStartCard = { 250, 210, 60 };
    constexpr Rgb kThemeCard = { 40, 200, 200 };
    constexpr Rgb kShopCard = { 36, 77, 179 };
    constexpr Rgb kBanner = { 100, 40, 160 };

    // The level's camera shows 20 × 35.5 units about the origin on the 640 × 1136 view: 32
    // pixels a unit; the input script's points are half that.
    int PixelX(double x) { return int(320 + 32 * x); }
    int PixelY(double y) { return int(568 - 32 * y); }
    std::string Point(double x, double y) { return std::to_string(160 + 16 * x) + " " + std::to_string(284 - 16 * y); }

    std::string Tap(double at, double x, double y, const std::string& finger)
    {
        return std::to_string(at) + " touch " + finger + " began " + Point(x, y) + "\n" + std::to_string(at + 0.1) + " touch " + finger
            + " ended " + Point(x, y) + "\n";
    }

    // The error and warning lines of a run, apart from those of the services a headless run cannot
    // reach and of the runtime's start.
    std::vector<std::string> FaultLines(const std::string& printed)
    {
        return RunFaultLines(printed, kHeadlessRunLines);
    }

    bool Shows(const PngCapture& capture, int x, int y, const Rgb& c)
    {
        const unsigned char* p = capture.At(x, y);
        return std::abs(p[0] - c.r) <= 4 && std::abs(p[1] - c.g) <= 4 && std::abs(p[2] - c.b) <= 4;
    }

    // The level's time limit in the run: play ends a moment after the last capture of play.
    constexpr double kTimeLimit = 6.0;
    // The leaderboard of pack 4's kind.
    const char* const kPackBoard = "com.orvel.bagtheshopping.pack4";

    // The game's content with the probes: the menu plays pack 4's level, which traces its cards
    // and its coin shop. Every level stays in (the packs' texts name them all).
    std::string ProbedContent(const TemporaryFolder& work)
    {
        nlohmann::json description = ProbedGameContent();
        int traced = 0;
        for (nlohmann::json& level : description["levels"])
        {
            if (level["name"] == "Levels/Menu.level")
                level["gameObjects"].push_back({ { "path", "BaggingLevelStart" }, { "components", { { { "script", "BaggingLevelStart" } } } } }), ++traced;
            else if (level["name"] == "Levels/Pack04_Level01.level")
            {
                level["gameObjects"].push_back({ { "path", "BaggingTrace" },
                    { "components", { { { "script", "BaggingRunTrace" } }, { { "script", "BaggingShopTrace" } } } } }), ++traced;
                for (nlohmann::json& object : level["gameObjects"])
                    if (object["path"] == "TimeLimit")
                        for (nlohmann::json& component : object["components"])
                            if (component.value("script", "") == "HintRule")
                                component["fields"]["timeLimit"] = kTimeLimit, ++traced;
            }
        }
        EXPECT_EQ(traced, 3) << "the menu and Pack04_Level01 with its time limit among the game's levels";
        return WriteGameContent(work, description);
    }

    // The start card's start, the theme screen's double-multiplier slot, its theme change that the
    // coins left do not pay for (the coin shop), the shop's close button, play and the column's
    // first button.
    std::string Input()
    {
        return Tap(6.0, 6.2, -8, "a") + Tap(7.5, 4, 1.8, "b") + Tap(8.5, 6.5, 12.8, "c") + Tap(10.0, 7.2, 7.7, "d") + Tap(11.0, 6.2, -15, "e")
            + Tap(14.0, -9, -12.4, "f");
    }

    // The frames (30 a second) of the captures: each screen up a moment after the tap that
    // brings it.
    constexpr int kStartFrame = 170, kThemeFrame = 240, kShopFrame = 275, kClosedFrame = 315, kPlayFrame = 440, kFrames = 720;

    // The probed content built into the work folder's "Bundle".
    ::testing::AssertionResult BuildProbedBundle(const TemporaryFolder& work)
    {
        const ChildRun built = RunChildProgram(ORVEL_GAME_CONTENT_PROGRAM,
            { "--managed", ORVEL_MANAGED_FOLDER, "--managed", ORVEL_GAME_PROBES_DIR, ProbedContent(work), work / "Bundle" });
        if (built.status != 0)
            return ::testing::AssertionFailure() << built.output << built.errors;
        return ::testing::AssertionSuccess();
    }

    // The player's home in the work folder with its saved profile; its path.
    std::string PlayerHome(const TemporaryFolder& work, const std::string& profile)
    {
        const std::string home = work / "Home";
        for (const std::string& folder : { home, home + "/orvel-player", home + "/orvel-player/Documents" })
            mkdir(folder.c_str(), 0755);
        work.Write("Home/orvel-player/Documents/profile", profile);
        return home;
    }

    // A drag of a grocery from the belt into the bag: a finger lands, moves there in eight steps
    // and lifts.
    std::string Drag(double at, double x0, double y0, double x1, double y1, const std::string& finger)
    {
        std::string script = std::to_string(at) + " touch " + finger + " began " + Point(x0, y0) + "\n";
        for (int i = 1; i <= 8; ++i)
            script += std::to_string(at + 0.05 * i) + " touch " + finger + " moved " + Point(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8)
                + "\n";
        return script + std::to_string(at + 0.5) + " touch " + finger + " ended " + Point(x1, y1) + "\n";
    }

    // A new player's first level (pack 1's first, a mode-D level of four groceries laid on the
    // still belt), played by dragging each into the bag: when the last one has settled the bag
    // closes. While it closes, its finishing panel stands over the middle of the bag in its own
    // colour with the fill it closes at, nothing white stands left of the bag, and the level's
    // decoration (the floor strip along the bottom of the view) dims without turning black; as the
    // bag rises away its top shows the ribbon it is tied with, drawn over the wall, not a white box;
    // once the bag is done the panel has gone and the strip has its colour back.
    TEST(BaggingLevelRun, TheClosingBagShowsItsPanelOverTheBagAndDimsTheDecorationWithoutBlackingItOut)
    {
        TemporaryFolder work;
        ASSERT_TRUE(BuildProbedBundle(work));
        const std::string home = PlayerHome(work, "probeStartPack<:>1<:>System.Int32");

        // The intro card's play, then the four groceries from the belt (y 4.5) into the bag's
        // bottom row, one a second.
        std::string input = "3.0 touch p began 240 380\n3.1 touch p ended 240 380\n";
        const double belt[] = { -0.4, 3.1, 6.0, 8.5 }, bag[] = { -3, -1, 1, 3 };
        for (int i = 0; i < 4; ++i)
            input += Drag(6.0 + i, belt[i], 4.5, bag[i], -11, "g" + std::to_string(i));
        // The send-off starts at about frame 445; a quarter second later the tie has faded in.
        constexpr int kBefore = 270, kClosing = 390, kSendOff = 453, kDone = 510;
        const std::string captures = work / "captures";
        ASSERT_EQ(mkdir(captures.c_str(), 0755), 0);
        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH,
            { "--bundle", work / "Bundle", "--frames", std::to_string(kDone + 10), "--capture-dir", captures, "--capture-frames",
                std::to_string(kBefore) + "," + std::to_string(kClosing) + "," + std::to_string(kSendOff) + "," + std::to_string(kDone),
                "--input-script", work.Write("input.txt", input) },
            { { "XDG_DATA_HOME", home } });
        const std::string printed = run.output + run.errors;
        ASSERT_EQ(run.status, 0) << printed;
        EXPECT_EQ(FaultLines(printed), std::vector<std::string>()) << printed;

        PngCapture before, closing, sendOff, done;
        for (auto [frame, shot] :
            { std::pair<int, PngCapture*>{ kBefore, &before }, { kClosing, &closing }, { kSendOff, &sendOff }, { kDone, &done } })
            ASSERT_TRUE(DecodePngCapture(captures + "/frame" + std::to_string(frame) + ".png", *shot)) << frame;

        // The bag spans x -4 to 4 from its floor at y -13.2; its panel (4 units wide, the fill's
        // text in its middle) is 7.6 above the bag's root. The panel's colour, and the shop's wall
        // behind as it shows left of the bag before the bag closes.
        constexpr Rgb kPanel = { 242, 204, 76 };
        const int panelY = PixelY(-13 + 7.6);
        const unsigned char* behind = before.At(PixelX(-5.3), panelY);
        const Rgb wall = { behind[0], behind[1], behind[2] };
        EXPECT_FALSE(Shows(before, PixelX(-1.8), panelY, kPanel) || Shows(before, PixelX(-5.3), panelY, kPanel)) << "no panel yet";
        EXPECT_TRUE(Shows(closing, PixelX(-1.8), panelY, kPanel) && Shows(closing, PixelX(1.8), panelY, kPanel))
            << "the panel over the middle of the bag, beside its text";
        EXPECT_TRUE(Shows(closing, PixelX(-5.3), panelY, wall)) << "nothing left of the bag";
        // The bag's own colour at its middle before it closes: once it is sent off neither the bag
        // nor its panel shows there.
        const unsigned char* front = before.At(PixelX(0), panelY);
        const Rgb bagFront = { front[0], front[1], front[2] };
        ASSERT_FALSE(Shows(before, PixelX(-5.3), panelY, bagFront)) << "the bag stands out from the wall";
        EXPECT_TRUE(Shows(done, PixelX(-5.3), panelY, wall) && !Shows(done, PixelX(0), panelY, kPanel) && !Shows(done, PixelX(0), panelY, bagFront))
            << "the bag sent off, its panel gone";

        // The tie (2 × 0.8 units over the middle of the bag's top edge, 12.8 above its root) as the
        // bag has begun to rise and wobble: around it, the ribbon's reds and at most its seal's tick
        // in white, where a plain white box would fill some 1600 pixels.
        int ribbon = 0, white = 0;
        for (int y = PixelY(1.0); y < PixelY(-1.0); ++y)
            for (int x = PixelX(-1.5); x < PixelX(1.5); ++x)
            {
                const unsigned char* p = sendOff.At(x, y);
                ribbon += p[0] > 150 && p[1] < 90 && p[2] < 90;
                white += p[0] >= 245 && p[1] >= 245 && p[2] >= 245;
            }
        EXPECT_GT(ribbon, 250) << "the ribbon tying the bag's top";
        EXPECT_LT(white, 120) << "no white box on the bag's top";

        // The floor strip's colour before, while the bag closes (half of it: the strip rocks, so
        // its darkest row) and after.
        auto strip = [](const PngCapture& shot) {
            Rgb darkest = { 255, 255, 255 };
            for (int y = 1100; y < 1136; ++y)
            {
                const unsigned char* p = shot.At(PixelX(0), y);
                if (p[0] + p[1] + p[2] < darkest.r + darkest.g + darkest.b)
                    darkest = { p[0], p[1], p[2] };
            }
            return darkest;
        };
        const Rgb was = strip(before), dimmed = strip(closing), back = strip(done);
        EXPECT_GT(was.r + was.g + was.b, 150) << "the strip before";
        EXPECT_NEAR(dimmed.r, was.r / 2, 6) << "dimmed, not black: " << dimmed.r << " " << dimmed.g << " " << dimmed.b;
        EXPECT_NEAR(dimmed.g, was.g / 2, 6);
        EXPECT_NEAR(dimmed.b, was.b / 2, 6);
        EXPECT_TRUE(back.r == was.r && back.g == was.g && back.b == was.b) << "the strip's colour back";
    }

    TEST(BaggingLevelRun, TheThemeScreenAPowerUpBoughtAndUsedTheShopOpenedAndClosedAndTheFloatingHint)
    {
        TemporaryFolder work;
        ASSERT_TRUE(BuildProbedBundle(work));

        // The returning player's balance.
        const std::string home =
            PlayerHome(work, "coins<:>50<:>System.Int32<;>themeBought<:>True<:>System.Boolean<;>probeStartPack<:>4<:>System.Int32");
        work.Write("Home/orvel-player/Documents/GameConfig.txt",
            "4-0_wins<:>2<:>System.Int32<;>4-0_best<:>1500<:>System.Int32<;>helpShown<:>True<:>System.Boolean");
        // Signed in to the game service, whose journal takes the level's score.
        const nlohmann::json state = { { "gameService", { { "signedIn", true }, { "alias", "Me" }, { "playerId", "G:1" } } } };
        const std::string journal = work / "journal.txt";

        const std::string captures = work / "captures";
        ASSERT_EQ(mkdir(captures.c_str(), 0755), 0);
        const int frames[] = { kStartFrame, kThemeFrame, kShopFrame, kClosedFrame, kPlayFrame };
        std::string captureFrames;
        for (int f : frames)
            captureFrames += (captureFrames.empty() ? "" : ",") + std::to_string(f);
        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH,
            { "--bundle", work / "Bundle", "--frames", std::to_string(kFrames), "--capture-dir", captures, "--capture-frames", captureFrames,
                "--input-script", work.Write("input.txt", Input()) },
            { { "XDG_DATA_HOME", home }, { "ORVEL_SERVICE_STATE", work.Write("state.json", state.dump()) },
                { "ORVEL_SERVICE_JOURNAL", journal } });
        const std::string printed = run.output + run.errors;
        ASSERT_EQ(run.status, 0) << printed;
        EXPECT_EQ(FaultLines(printed), std::vector<std::string>()) << printed;
        EXPECT_EQ(Lines(printed, "bagging level: "), std::vector<std::string>({ "playing pack 4" })) << printed;

        // The double-multiplier power-up costs the first place's 40 of the 200 coins; the time bar
        // with its clock lies wholly within the screen, so it empties as the time runs out.
        const std::vector<std::string> expected = { "start card up, wins 2, balance 50", "theme screen up, theme breakfast, balance 50",
            "theme spun through 20 names, drawn breakfast, named THEME_BREAKFAST", "time bar on the screen", "banner in, BREAKFAST", "playing, column Double, balance 10",
            "multiplier 2" };
        const std::vector<std::string> steps = Untimed(Lines(printed, "bagging run: "));
        for (const std::string& step : expected)
            EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << step << "\n" << printed;
        EXPECT_EQ(Lines(printed, "bagging shop: "), std::vector<std::string>({ "open SHOP_NOT_ENOUGH, balance 10", "closed" })) << printed;

        // Play ends by the shortened time limit; the end card carries the level board, whose own
        // row the result has moved to the record's best, and the score goes to the pack's board.
        EXPECT_NE(std::find(steps.begin(), steps.end(), "end card up, score 0, coins earned 0, new best False"), steps.end()) << printed;
        EXPECT_EQ(Lines(printed, "bagging board: "), std::vector<std::string>({ std::string("of leaderboard \"") + kPackBoard
            + "\", on Board, rows 1 LEADERBOARD_YOU 1,500; 2 LEADERBOARD_FRIEND_A 1,200; 3 LEADERBOARD_FRIEND_B 400;" })) << printed;
        std::vector<std::string> reports;
        std::ifstream calls(journal);
        for (std::string line; std::getline(calls, line);)
            if (line.rfind("_gameCenterReportScore(", 0) == 0)
                reports.push_back(line);
        EXPECT_EQ(reports, std::vector<std::string>({ std::string("_gameCenterReportScore(l0, u0, \"") + kPackBoard + "\")" })) << printed;

        auto capture = [&](int frame) {
            PngCapture shot;
            const std::string file = captures + "/frame" + std::to_string(frame) + ".png";
            EXPECT_TRUE(DecodePngCapture(file, shot)) << file;
            return shot;
        };
        const PngCapture start = capture(kStartFrame), themes = capture(kThemeFrame), play = capture(kPlayFrame),
                         shop = capture(kShopFrame), closed = capture(kClosedFrame);
        if (::testing::Test::HasFailure())
            return;
        EXPECT_TRUE(Shows(start, PixelX(-7), PixelY(7), kStartCard)) << "the start card";
        EXPECT_TRUE(Shows(themes, PixelX(-7), PixelY(9), kThemeCard)) << "the theme screen";
        EXPECT_FALSE(Shows(themes, PixelX(-7), PixelY(7), kStartCard)) << "the start card left";
        // The banner is down at the top of the view in play; the theme screen has gone.
        EXPECT_TRUE(Shows(play, PixelX(-6), PixelY(16.85), kBanner)) << "the floating hint";
        EXPECT_FALSE(Shows(play, PixelX(-7), PixelY(9), kThemeCard)) << "the theme screen left";
        EXPECT_TRUE(Shows(shop, PixelX(-7.5), PixelY(5.5), kShopCard)) << "the coin shop";
        EXPECT_FALSE(Shows(closed, PixelX(-7.5), PixelY(5.5), kShopCard)) << "the closed coin shop";
    }
}
#endif
