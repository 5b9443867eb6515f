// The menus of the game's own bundle played by orvel-player, headless, over a copy of the game's
// content with the game's probes added: the menu's state trace, the list of the menu screens'
// controls with their places, what the pack list and the grid show, the reward box's parts, what
// the achievements screen shows, and the traces of a bagging level and of the quick-play level.
//
// A returning player (a save with packs 1, 2 and 4 open) scrolls the pack list to each open pack
// in turn and opens it: the grid of packs 1 and 2, the bagging level of pack 4, whose cards follow
// for a player without coins. On the main menu and on the settings screen a tap at the centre of
// every control of the other screens changes nothing; quick play then names its level. The
// achievements screen of a player with progress shows bars below full with their percentages,
// points that add up, and keeps its header clear of the tiles scrolled under it. The reward box
// over the main menu opens by a tap and by a drag, and the menu's buttons work after it closes.

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Tools/GameContent/GameContentCopy.h"
#include "Tests/GameRuns/SharedBundles.h"
#include "Tests/GameRuns/RunFaultLines.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/ScriptMessages.h"

#if defined(ORVEL_GAME_PROBES_DIR)
namespace
{
    bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The probed content: the menu's traces and probes, the achievements screen's probe, the
    // cards of pack 4's bagging level and the screens of the quick-play level.
    std::string ProbedContent(const TemporaryFolder& work)
    {
        nlohmann::json description = ProbedGameContent();
        int probed = 0;
        auto add = [&](nlohmann::json& level, const char* path, std::vector<const char*> scripts) {
            nlohmann::json components = nlohmann::json::array();
            for (const char* script : scripts)
                components.push_back({ { "script", script } });
            level["gameObjects"].push_back({ { "path", path }, { "components", components } });
        };
        for (nlohmann::json& level : description["levels"])
        {
            if (level["name"] == "Levels/Menu.level")
            {
                // One object each: a probe that is off takes its object away.
                for (const char* probe : { "MenuStateTrace", "MenuControlsProbe", "MenuTotalsTrace", "PopupRun" })
                    add(level, probe, { probe });
                ++probed;
            }
            else if (level["name"] == "Levels/Achievements.level")
                add(level, "AchievementsProbe", { "AchievementsProbe" }), ++probed;
            else if (level["name"] == "Levels/Pack04_Level01.level")
                add(level, "BaggingTrace", { "BaggingRunTrace", "BaggingShopTrace" }), ++probed;
            else if (level["name"] == "Levels/Pack11_Level01.level")
                add(level, "PartsTrace", { "ScreenPartsTrace" }), ++probed;
        }
        EXPECT_EQ(probed, 4) << "the menu, the achievements, pack 4's level and the quick-play level";
        return WriteGameContent(work, description);
    }

    struct PlayedRun { int status; std::string printed, captures; };

    // The input script's points: "<seconds> touch <finger> <phase> <x> <y>" lines.
    std::string Tap(double at, double x, double y, const std::string& finger)
    {
        char text[160];
        std::snprintf(text, sizeof(text), "%.2f touch %s began %.1f %.1f\n%.2f touch %s ended %.1f %.1f\n", at, finger.c_str(), x, y,
            at + 0.1, finger.c_str(), x, y);
        return text;
    }

    // A slow drag from one point to another over `seconds`, held still for a moment before the
    // finger lifts, so that the list keeps no speed of its own.
    std::string Drag(double at, double x0, double y0, double x1, double y1, double seconds, const std::string& finger)
    {
        std::string script;
        char text[160];
        const int steps = 8;
        std::snprintf(text, sizeof(text), "%.2f touch %s began %.1f %.1f\n", at, finger.c_str(), x0, y0);
        script += text;
        for (int i = 1; i <= steps; ++i)
        {
            std::snprintf(text, sizeof(text), "%.3f touch %s moved %.1f %.1f\n", at + seconds * i / steps, finger.c_str(),
                x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
            script += text;
        }
        for (int i = 1; i <= 3; ++i)
        {
            std::snprintf(text, sizeof(text), "%.3f touch %s stationary\n", at + seconds + 0.1 * i, finger.c_str());
            script += text;
        }
        std::snprintf(text, sizeof(text), "%.3f touch %s ended %.1f %.1f\n", at + seconds + 0.4, finger.c_str(), x1, y1);
        script += text;
        return script;
    }

    // A control's centre as the menu's probe lists it: "<state> <shown|hidden> <name> at <x> <y>".
    struct Control { std::string state, name; bool shown; double x, y; };

    std::vector<Control> Controls(const std::string& printed)
    {
        std::vector<Control> found;
        for (const std::string& line : Lines(printed, "menu controls: "))
        {
            std::istringstream words(line);
            Control c;
            std::string shown, at;
            if (words >> c.state >> shown >> c.name >> at >> c.x >> c.y)
            {
                c.shown = shown == "shown";
                found.push_back(c);
            }
        }
        return found;
    }

    const Control* Find(const std::vector<Control>& controls, const std::string& state, const std::string& name)
    {
        for (const Control& c : controls)
            if (c.state == state && c.name == name)
                return &c;
        ADD_FAILURE() << "no control " << name << " listed in state " << state;
        return nullptr;
    }

    // Where the taps of the runs go, in points of the view: the main menu's Play, the pack-list
    // mode button that Play brings in, and the settings button of the right column.
    constexpr double kPlayX = 160, kPlayY = 384, kLevelsX = 80, kLevelsY = 484, kSettingsX = 286.4, kSettingsY = 524;

    // The returning player's run: when each tap comes (seconds), and its length in frames.
    constexpr double kFirstPackTap = 4.5, kFirstBackTap = 7.5, kFirstDrag = 9.5, kSecondPackTap = 12.5, kSecondBackTap = 15.5,
                     kSecondDrag = 17.5, kFourthPackTap = 21.0, kLevelStart = 27.0;
    constexpr int kReturningFrames = 880;

    class MenuRun : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            s_Work = new TemporaryFolder();
            const ChildRun built = BuildSharedBundle(ORVEL_GAME_CONTENT_PROGRAM,
                { "--managed", ORVEL_MANAGED_FOLDER, "--managed", ORVEL_GAME_PROBES_DIR, ProbedContent(*s_Work), *s_Work / "Bundle" });
            s_Built = built.status == 0;
            if (!s_Built)
                std::fprintf(stderr, "%s%s", built.output.c_str(), built.errors.c_str());
        }
        static void TearDownTestSuite()
        {
            delete s_Work;
            s_Work = nullptr;
        }
        void SetUp() override { ASSERT_TRUE(s_Built) << "the probed bundle was not written"; }

        // A player run over the probed bundle with the saved files given (name, text) in its
        // documents folder; a fresh save without.
        static PlayedRun Play(const TemporaryFolder& work, const std::string& tag, int frames, const std::string& input,
            const std::string& captureFrames, const std::vector<std::pair<std::string, std::string>>& saved,
            std::vector<std::pair<std::string, std::string>> environment = {}, const std::vector<std::string>& more = {})
        {
            const std::string home = work / ("Home-" + tag);
            const std::string documents = home + "/orvel-player/Documents";
            for (const std::string& folder : { home, home + "/orvel-player", documents })
                mkdir(folder.c_str(), 0755);
            for (const auto& [name, text] : saved)
                work.Write("Home-" + tag + "/orvel-player/Documents/" + name, text);
            PlayedRun run;
            run.captures = work / ("captures-" + tag);
            EXPECT_EQ(mkdir(run.captures.c_str(), 0755), 0);
            std::vector<std::string> arguments = { "--bundle", *s_Work / "Bundle", "--frames", std::to_string(frames), "--capture-dir",
                run.captures, "--capture-frames", captureFrames.empty() ? std::to_string(frames - 1) : captureFrames };
            if (!input.empty())
            {
                arguments.push_back("--input-script");
                arguments.push_back(work.Write("input-" + tag + ".txt", input));
            }
            arguments.insert(arguments.end(), more.begin(), more.end());
            environment.push_back({ "XDG_DATA_HOME", home });
            const ChildRun played = RunChildProgram(ORVEL_PLAYER_PATH, arguments, environment);
            run.status = played.status;
            run.printed = played.output + played.errors;
            return run;
        }

        static PngCapture Capture(const PlayedRun& run, int frame)
        {
            PngCapture capture;
            const std::string file = run.captures + "/frame" + std::to_string(frame) + ".png";
            EXPECT_TRUE(DecodePngCapture(file, capture)) << file << "\n" << run.printed;
            return capture;
        }

        static void ExpectClean(const PlayedRun& run)
        {
            ASSERT_EQ(run.status, 0) << run.printed;
            for (const std::string& fault : kGameFaultTexts)
                EXPECT_EQ(run.printed.find(fault), std::string::npos) << fault << "\n" << run.printed;
            EXPECT_EQ(RunFaultLines(run.printed, kHeadlessRunLines), std::vector<std::string>()) << run.printed;
        }

        static std::vector<Control> Listed();

        static TemporaryFolder* s_Work;
        static bool s_Built;
    };
    TemporaryFolder* MenuRun::s_Work = nullptr;
    bool MenuRun::s_Built = false;

    // The menu screens' controls as the probe lists them on the main menu of a fresh save and, a
    // tap on the settings button later, on the settings screen.
    std::vector<Control> MenuRun::Listed()
    {
        static std::vector<Control> listed;
        if (!listed.empty())
            return listed;
        TemporaryFolder work;
        const PlayedRun run = Play(work, "listing", 200, Tap(3.5, kSettingsX, kSettingsY, "s"), "", {}, { { "ORVEL_PROBE_MENU_CONTROLS", "1" } });
        EXPECT_EQ(run.status, 0) << run.printed;
        listed = Controls(run.printed);
        EXPECT_EQ(Lines(run.printed, "menu controls: 1 listed").size(), 1u) << run.printed;
        EXPECT_EQ(Lines(run.printed, "menu controls: 5 listed").size(), 1u) << run.printed;
        return listed;
    }

    // A returning player with packs 1, 2 and 4 open and a few levels of pack 1 won: Play, the
    // pack list; the centred first pack opens its grid and Back returns to the list, which a drag
    // of one entry brings to pack 2, whose grid opens; back again, a drag of two entries brings it
    // to pack 4, a pack of one bagging level, which plays at once: its start card, then play.
    TEST_F(MenuRun, AReturningPlayerScrollsThePackListToEachOpenPackAndReachesItsGridOrItsBaggingLevel)
    {
        const std::vector<Control> listed = Listed();
        const Control* first = Find(listed, "1", "packList.entry1");
        const Control* second = Find(listed, "1", "packList.entry2");
        const Control* gridBack = Find(listed, "1", "grid.back");
        ASSERT_TRUE(first != nullptr && second != nullptr && gridBack != nullptr);
        // The list shows its selected entry in the middle of the view; an entry further on is a
        // pitch to the right.
        const double pitch = second->x - first->x, x = 160, y = first->y;
        ASSERT_GT(pitch, 20.0);
        std::string input = Tap(1.0, kPlayX, kPlayY, "a") + Tap(2.0, kLevelsX, kLevelsY, "b")
            + Tap(kFirstPackTap, x, y, "c")                                                        // pack 1
            + Tap(kFirstBackTap, gridBack->x, gridBack->y, "d")
            + Drag(kFirstDrag, x + pitch / 2, y, x - pitch / 2, y, 0.6, "e")                     // to pack 2
            + Tap(kSecondPackTap, x, y, "f")
            + Tap(kSecondBackTap, gridBack->x, gridBack->y, "g")
            + Drag(kSecondDrag, x + pitch, y, x - pitch, y, 1.0, "h")                            // to pack 4
            + Tap(kFourthPackTap, x, y, "i");
        // Pack 4's level: the start card's start, at the level view's 16 points a unit.
        input += Tap(kLevelStart, 160 + 16 * 6.2, 284 + 16 * 8, "j");
        const std::string config = "1-0_stars<:>3<:>System.Int32<;>1-0_wins<:>1<:>System.Int32<;>1-0_best<:>120<:>System.Int32<;>"
            "1-1_stars<:>2<:>System.Int32<;>1-1_wins<:>1<:>System.Int32<;>1-1_best<:>80<:>System.Int32<;>"
            "2_open<:>True<:>System.Boolean<;>4_open<:>True<:>System.Boolean<;>helpShown<:>True<:>System.Boolean";
        TemporaryFolder work;
        const PlayedRun run = Play(work, "returning", kReturningFrames, input, "", { { "GameConfig.txt", config } });
        ExpectClean(run);

        EXPECT_EQ(Lines(run.printed, "menu run: state "), (std::vector<std::string>{ "1", "2", "3", "2", "3", "2", "4" })) << run.printed;
        // The list comes to rest on each pack in turn, and the one it rests on wears the selected
        // look alone.
        const std::vector<std::string> rests = Lines(run.printed, "pack list: ");
        for (const char* rest : { "rests on pack 1, grown pack 1 at 1.2", "rests on pack 2, grown pack 2 at 1.2",
                 "rests on pack 4, grown pack 4 at 1.2" })
            EXPECT_TRUE(Has(rests, rest)) << rest << "\n" << run.printed;
        // The totals the pack list and the grids show: five stars and 200 points over pack 1's
        // two won levels, which make pack 1 (5 + 0) / (5 x 16) = 6% complete.
        EXPECT_EQ(Lines(run.printed, "menu totals: "), (std::vector<std::string>{ "pack list stars \"5\" score \"200\" leaderboard down",
            "grid of pack 1 progress \"6%\" stars \"5\" score \"200\"", "pack list stars \"5\" score \"200\" leaderboard down",
            "grid of pack 2 progress \"0%\" stars \"5\" score \"200\"", "pack list stars \"5\" score \"200\" leaderboard down" }))
            << run.printed;
        // Pack 4 is reached by the tap on its entry alone, not by the probe's shortcut into a level.
        EXPECT_TRUE(Lines(run.printed, "bagging level: ").empty()) << run.printed;
        // The level's first play: its start card, then play at once with the tutorial's first
        // power-ups, without the theme screen and the theme banner, which come from the second
        // play on.
        EXPECT_EQ(Untimed(Lines(run.printed, "bagging run: ")),
            (std::vector<std::string>{ "start card up, wins 0, balance 0", "time bar on the screen", "playing, column NewBag, balance 0" }))
            << run.printed;
    }

    // The curtain of the main menu opens clear of the view on screens wider than the phone's: on
    // the 320 x 480 phone and the 768 x 1024 pad (the scenes keep the world's height on the
    // screen, so the view is wider there) the pack list and the level grid show no curtain down
    // their sides, neither as they come in nor once they are up. The taps are the default view's
    // points scaled about the middle by the heights.
    TEST_F(MenuRun, OnWiderScreensTheOpenCurtainLeavesThePackListAndTheGridClearToTheirEdges)
    {
        struct Device { const char* name; int width, height, scale; const char* idiom; const char* model; };
        for (const Device& device : { Device{ "320x480", 320, 480, 2, "phone", "iPhone4,1" }, Device{ "768x1024", 768, 1024, 1, "pad", "iPad2,1" } })
        {
            SCOPED_TRACE(device.name);
            TemporaryFolder work;
            const nlohmann::json profile = { { "idiom", device.idiom }, { "languages", { "en" } }, { "model", device.model },
                { "screens", { { { "width", device.width }, { "height", device.height }, { "scale", device.scale },
                                 { "modes", { { device.width * device.scale, device.height * device.scale } } } } } },
                { "systemName", "iPhone OS" }, { "systemVersion", "6.1" } };
            const double k = device.height / 568.0;
            const auto at = [&](double t, double x, double y, const char* finger) {
                return Tap(t, device.width / 2.0 + (x - 160) * k, device.height / 2.0 + (y - 284) * k, finger);
            };
            const std::string input = at(1.0, kPlayX, kPlayY, "a") + at(2.0, kLevelsX, kLevelsY, "b") + at(4.5, 160, 264, "c");
            const PlayedRun run = Play(work, device.name, 240, input, "130,182,230", {}, {},
                { "-device-profile", work.Write("profile.json", profile.dump()) });
            ExpectClean(run);
            EXPECT_EQ(Lines(run.printed, "menu run: state "), (std::vector<std::string>{ "1", "2", "3" })) << run.printed;
            for (int frame : { 130, 182, 230 })
            {
                const PngCapture shot = Capture(run, frame);
                ASSERT_GT(shot.width, 8);
                // The curtain's deep red: red well above green and blue, and dark.
                int red = 0;
                for (int x : { 1, 4, shot.width - 5, shot.width - 2 })
                    for (int y = shot.height / 8; y < shot.height * 7 / 8; y += shot.height / 16)
                    {
                        const unsigned char* p = shot.At(x, y);
                        red += p[0] > 60 && p[0] < 200 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
                    }
                EXPECT_EQ(red, 0) << "frame " << frame << ": curtain red at the view's sides";
            }
        }
    }

    // A fresh save: on the main menu a tap at the centre of every control of the pack list, the
    // grid and the settings screen, each in turn; the settings button; on the settings screen a
    // tap at every control of the main menu, the pack list and the grid; then Back, Play and quick
    // play, whose level is named as the quick-play level, not as a pack's.
    TEST_F(MenuRun, ATapAtEveryControlOfAScreenNotShowingChangesNothingOnTheMainMenuOrTheSettingsScreen)
    {
        const std::vector<Control> listed = Listed();
        // Taps a second apart from `at`, at every hidden control of the state that does not share
        // its place with a control of the screen on show.
        double at = 3.0;
        std::string input;
        std::map<std::string, int> tapped;
        auto tapHidden = [&](const std::string& state) {
            for (const Control& c : listed)
            {
                if (c.state != state || c.shown)
                    continue;
                bool shared = false;
                for (const Control& s : listed)
                    shared = shared || (s.state == state && s.shown && std::hypot(s.x - c.x, s.y - c.y) < 12);
                // A hidden control under one on show: the tap is the shown one's.
                if (shared)
                    continue;
                input += Tap(at, c.x, c.y, "t" + std::to_string(tapped.size()) + state);
                ++tapped[state];
                at += 0.5;
            }
        };
        tapHidden("1");
        input += Tap(at + 0.5, kSettingsX, kSettingsY, "s");
        at += 3.0;
        tapHidden("5");
        const Control* back = Find(listed, "5", "settings.back");
        const Control* quick = Find(listed, "1", "menu.quickPlay");
        ASSERT_TRUE(back != nullptr && quick != nullptr);
        input += Tap(at + 0.5, back->x, back->y, "x") + Tap(at + 3.0, kPlayX, kPlayY, "y") + Tap(at + 4.0, quick->x, quick->y, "z");
        // The pack list's Back and its entries, the grid's Back, the settings screen's Back and
        // links on the menu; the menu's Play, mode buttons and side columns on the settings screen.
        EXPECT_GE(tapped["1"], 6) << input;
        EXPECT_GE(tapped["5"], 6) << input;
        TemporaryFolder work;
        const PlayedRun run = Play(work, "hidden", int((at + 9.0) * 30), input, "", {});
        ExpectClean(run);
        EXPECT_EQ(Lines(run.printed, "menu run: state "), (std::vector<std::string>{ "1", "5", "1", "4" })) << input << run.printed;
        const std::vector<std::string> parts = Lines(run.printed, "screen parts: intro: name ");
        ASSERT_FALSE(parts.empty()) << run.printed;
        EXPECT_EQ(parts[0].rfind("\"QUICK PLAY\", shadow \"QUICK PLAY\"", 0), 0u) << parts[0];
    }

    // A new player who only waits on the main menu while its showcase plays its rounds (each ends
    // with the critter bursting on the counter, within 22 s of the menu's start) has made no
    // progress of their own: the showcase's bursts are no crushes of theirs.
    TEST_F(MenuRun, AnIdleMenuWithItsShowcaseBurstingGivesANewPlayerNoProgress)
    {
        const std::string input = Tap(30.0, 40, 524, "a") + Tap(31.5, 40, 404, "b");
        TemporaryFolder work;
        const PlayedRun run = Play(work, "idle", 1100, input, "", {});
        ExpectClean(run);
        EXPECT_EQ(Lines(run.printed, "menu run: state "), (std::vector<std::string>{ "1", "6" })) << run.printed;
        const std::vector<std::string> tiles = Lines(run.printed, "achievements: tile ");
        ASSERT_FALSE(tiles.empty()) << run.printed;
        for (const std::string& tile : tiles)
            EXPECT_NE(tile.find(" percent \"0%\" bar 0 complete False"), std::string::npos) << tile;
        EXPECT_EQ(tiles[0].rfind("0 crushed_groceries ", 0), 0u) << tiles[0];
        EXPECT_EQ(Lines(run.printed, "achievements: summary ").size(), 1u) << run.printed;
        for (const std::string& line : Lines(run.printed, "achievements: summary "))
            EXPECT_EQ(line.rfind("percent \"0%\"", 0), 0u) << line;
    }

    // A player who has won a level and made some progress: the side panel's achievements button,
    // then a drag up the list. The first tile still in progress draws its bar filled as far as its
    // percentage says; the summary's points are those of the completed tiles out of all the
    // tiles' points; the header's pixels stay as they were while the tiles move under it.
    TEST_F(MenuRun, TheAchievementsScreenShowsEachBarAsFarAsItsPercentagePointsThatAddUpAndAClearHeader)
    {
        const std::string progress = "crushed_groceries_amount<:>25<:>System.Int32<;>bags_finished_amount<:>3<:>System.Int32<;>"
                                     "full_bag_amount<:>1<:>System.Int32";
        const std::string config = "1-0_stars<:>2<:>System.Int32<;>1-0_wins<:>1<:>System.Int32<;>1-0_best<:>5<:>System.Int32";
        const std::string input = Tap(1.5, 40, 524, "a") + Tap(2.5, 40, 404, "b") + Drag(8.0, 160, 420, 160, 180, 0.8, "c");
        constexpr int kBefore = 225, kMoving = 262, kAfter = 320;
        TemporaryFolder work;
        const PlayedRun run = Play(work, "achievements", 330, input,
            std::to_string(kBefore) + "," + std::to_string(kMoving) + "," + std::to_string(kAfter),
            { { "GameConfig.txt", config }, { "achievements.data", progress } });
        ExpectClean(run);
        EXPECT_EQ(Lines(run.printed, "menu run: state "), (std::vector<std::string>{ "1", "6" })) << run.printed;

        // Every achievement: "achievement <id> points <n> complete <flag>"; the tiles on show:
        // "tile <index> <id> points "<p>" percent <"q%"|none> bar <value|none> complete <flag>".
        int earned = 0, total = 0, achievements = 0;
        std::map<std::string, int> points;
        for (const std::string& line : Lines(run.printed, "achievements: achievement "))
        {
            std::istringstream words(line);
            std::string id, pointsWord, completeWord, complete;
            int p = 0;
            ASSERT_TRUE(words >> id >> pointsWord >> p >> completeWord >> complete) << line;
            points[id] = p;
            total += p;
            earned += complete == "True" ? p : 0;
            ++achievements;
        }
        // As many as the game's table of achievements holds (AchievementManager.Count).
        std::map<std::string, std::int32_t> constants;
        std::string error;
        ASSERT_TRUE(AssemblyConstantInts(
            std::string(ORVEL_MANAGED_FOLDER) + "/Assembly-Game.dll", "AchievementManager", constants, error))
            << error;
        ASSERT_GT(constants["Count"], 0);
        EXPECT_EQ(achievements, constants["Count"]) << run.printed;
        EXPECT_GT(total, 0) << "every achievement is worth nothing";
        std::map<std::string, std::string> percents;
        for (const std::string& line : Lines(run.printed, "achievements: tile "))
        {
            std::istringstream words(line);
            std::string index, id, pointsWord, shown, percentWord, percent, barWord, bar;
            ASSERT_TRUE(words >> index >> id >> pointsWord >> shown >> percentWord >> percent >> barWord >> bar) << line;
            EXPECT_EQ(shown, "\"" + std::to_string(points[id]) + "\"") << id << ": the tile's points";
            percents[id] = percent + " " + bar;
        }
        EXPECT_EQ(percents["crushed_groceries"], "\"25%\" 0.25");
        EXPECT_EQ(percents["bags_finished"], "\"6%\" 0.06");
        EXPECT_EQ(percents["full_bag"], "none none");
        // One of them is complete: 100 / count percent, floored.
        EXPECT_EQ(Lines(run.printed, "achievements: summary "),
            std::vector<std::string>{ "percent \"" + std::to_string(100 / constants["Count"]) + "%\" points \""
                + std::to_string(earned) + "/" + std::to_string(total) + "\"" })
            << run.printed;

        const PngCapture before = Capture(run, kBefore), moving = Capture(run, kMoving), after = Capture(run, kAfter);
        if (::testing::Test::HasFailure())
            return;
        // The bar: "bar of <id> from <x0> to <x1> at <y>, value <v>, ..." in capture pixels; its
        // filled part is the bar's green, the rest its dark empty colour.
        const std::vector<std::string> bars = Lines(run.printed, "achievements: bar of ");
        ASSERT_EQ(bars.size(), 1u) << run.printed;
        std::istringstream words(bars[0]);
        std::string id, from, to, atWord;
        double x0 = 0, x1 = 0, y = 0, value = 0;
        words >> id >> from >> x0 >> to >> x1 >> atWord >> y;
        const std::size_t v = bars[0].find("value ");
        ASSERT_NE(v, std::string::npos) << bars[0];
        value = std::atof(bars[0].c_str() + v + 6);
        int filled = 0, empty = 0, other = 0;
        for (int x = int(x0) + 3; x <= int(x1) - 3; ++x)
        {
            const unsigned char* p = before.At(x, int(y));
            if (std::abs(p[0] - 41) <= 12 && std::abs(p[1] - 181) <= 12 && std::abs(p[2] - 79) <= 12)
                ++filled;
            else if (std::abs(p[0] - 33) <= 12 && std::abs(p[1] - 33) <= 12 && std::abs(p[2] - 41) <= 12)
                ++empty;
            else
                ++other;
        }
        const int width = filled + empty + other;
        ASSERT_GT(width, 50) << bars[0];
        EXPECT_NEAR(double(filled) / width, value, 0.05) << id << ": " << filled << " filled, " << empty << " empty, " << other << " other";
        EXPECT_NEAR(double(empty) / width, 1.0 - value, 0.05) << id << ": " << filled << " filled, " << empty << " empty, " << other << " other";

        // The header's box: "header <left> <top> <right> <bottom>".
        const std::vector<std::string> header = Lines(run.printed, "achievements: header ");
        ASSERT_EQ(header.size(), 1u) << run.printed;
        double left = 0, top = 0, right = 0, bottom = 0;
        std::istringstream(header[0]) >> left >> top >> right >> bottom;
        int changed = 0, pixels = 0;
        for (const PngCapture* later : { &moving, &after })
            for (int py = std::max(0, int(top)); py < std::min(before.height, int(bottom)); ++py)
                for (int px = std::max(0, int(left)); px < std::min(before.width, int(right)); ++px)
                {
                    const unsigned char* a = before.At(px, py);
                    const unsigned char* b = later->At(px, py);
                    changed += std::abs(a[0] - b[0]) > 8 || std::abs(a[1] - b[1]) > 8 || std::abs(a[2] - b[2]) > 8;
                    ++pixels;
                }
        EXPECT_GT(pixels, 1000) << header[0];
        EXPECT_EQ(changed, 0) << "pixels of the header changed while the list scrolled, of " << pixels;
        // The list did move under the drag.
        int moved = 0;
        for (int py = int(bottom) + 40; py < before.height - 40; py += 4)
            for (int px = 60; px < 580; px += 4)
            {
                const unsigned char* a = before.At(px, py);
                const unsigned char* b = after.At(px, py);
                moved += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
            }
        EXPECT_GT(moved, 500) << "the list did not scroll";
    }

    // The reward box announcing a level over the main menu of a fresh save, opened by a tap on its
    // lid or by a drag of it, and closed by its Later: the menu's Play and pack-list button then
    // take the player to the pack list. The box's title names what it announces, with nothing
    // drawn over it.
    TEST_F(MenuRun, TheRewardBoxOverTheMainMenuOpensByATapOrADragAndTheMenuWorksAfterItCloses)
    {
        std::string drag = "3.0 touch a began 160 260\n";
        for (int i = 1; i <= 6; ++i)
            drag += std::to_string(3.0 + 0.1 * i) + " touch a moved 160 " + std::to_string(260 + 8 * i) + "\n";
        drag += "3.7 touch a ended 160 308\n";
        const struct { const char* name; std::string open; } cases[] = { { "tap", Tap(3.0, 160, 260, "a") }, { "drag", drag } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            const std::string input = c.open + Tap(5.0, 132, 308, "b") + Tap(7.0, kPlayX, kPlayY, "c") + Tap(8.0, kLevelsX, kLevelsY, "d");
            TemporaryFolder work;
            const PlayedRun run = Play(work, c.name, 330, input, "", {}, { { "ORVEL_PROBE_POPUPS", "60:box" } });
            ExpectClean(run);
            EXPECT_EQ(Lines(run.printed, "reward box: "),
                (std::vector<std::string>{ "closed, 6 box parts, 0 clear, pulse off, reveal panel out",
                    "title \"NEW LEVEL!\", nothing over the title",
                    "opened, 6 box parts, 6 clear, pulse off, intro panel in, reveal panel in, reward panel in" }))
                << run.printed;
            EXPECT_EQ(Lines(run.printed, "popup run: ").back(), "queue 0, showing nothing") << run.printed;
            EXPECT_EQ(Lines(run.printed, "menu run: state "), (std::vector<std::string>{ "1", "2" })) << run.printed;
        }
    }
}
#endif
