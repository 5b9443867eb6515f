// The catalogue's levels played by orvel-player, headless, over a copy of the game's content with
// the game's probes added: the level sweep (every level scene loaded through the game flow, played
// for 300 frames under scripted drags from the belt into the bag, one line each), the play trace
// and the menu's state trace.
//
// The table run: every level of the catalogue, shared out over player processes that run side by
// side; no level may log an error (outside a short list of known faults of other parts, each with
// its reason). The failure run: the quick level, where a heavy grocery dropped on a fragile one
// crushes it into its broken replacement, and then nothing more is bagged until the time limit
// fails the level, through to the failed results.

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Tools/GameContent/GameContentCopy.h"
#include "Tests/GameRuns/MixHeadroom.h"
#include "Tests/GameRuns/SharedBundles.h"
#include "Tests/GameRuns/RunFaultLines.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/BuildErrors.h"
#include "Tools/GameContent/GeneratedContent.h"

#if defined(ORVEL_GAME_PROBES_DIR)
namespace
{
    // What no level may print: an error, assertion or exception the sweep caught in the log (its
    // "level sweep error: " lines), a script or asset that cannot be had, a refused file.
    std::vector<std::string> FaultLines(const std::string& printed)
    {
        std::vector<std::string> faults = kGameFaultTexts;
        faults.push_back("level sweep error: ");
        std::vector<std::string> found;
        std::istringstream lines(printed);
        std::string line;
        while (std::getline(lines, line))
            for (const std::string& fault : faults)
                if (line.find(fault) != std::string::npos)
                {
                    found.push_back(line);
                    break;
                }
        return found;
    }

    // The lines that start with the prefix, each without its closing " at frame N".
    std::vector<std::string> LinesWithoutFrames(const std::string& text, const std::string& prefix)
    {
        std::vector<std::string> found = Lines(text, prefix);
        for (std::string& line : found)
            line = line.substr(0, line.rfind(" at frame "));
        return found;
    }

    // The catalogue's level scenes in pack order, as the game's description makes them.
    std::vector<std::string> CatalogueScenes(const nlohmann::json& description)
    {
        std::vector<std::string> scenes;
        for (const nlohmann::json& level : description["levels"])
        {
            const std::string name = level["name"];
            const std::string scene = name.substr(name.find('/') + 1, name.rfind('.') - name.find('/') - 1);
            if (scene != "Start" && scene != "Menu" && scene != "Achievements")
                scenes.push_back(scene);
        }
        return scenes;
    }

    // The game's content with the probes: the sweep and the play trace in every level, the sweep
    // and the state trace in the menu.
    std::string ProbedContent(const TemporaryFolder& work, std::vector<std::string>& scenes)
    {
        nlohmann::json description = ProbedGameContent();
        scenes = CatalogueScenes(description);
        for (nlohmann::json& level : description["levels"])
        {
            nlohmann::json& objects = level["gameObjects"];
            if (level["name"] == "Levels/Start.level" || level["name"] == "Levels/Achievements.level")
                continue;
            objects.push_back({ { "path", "LevelSweep" }, { "components", { { { "script", "LevelSweep" } } } } });
            if (level["name"] == "Levels/Menu.level")
                objects.push_back({ { "path", "StateTrace" }, { "components", { { { "script", "MenuStateTrace" } } } } });
            else
            {
                objects.push_back({ { "path", "PlayTrace" }, { "components", { { { "script", "PlayRunTrace" } } } } });
                objects.push_back({ { "path", "TiltTrace" }, { "components", { { { "script", "TiltTrace" } } } } });
            }
        }
        return WriteGameContent(work, description);
    }

    // Drags from the belt's slots down into the bag, one every `period` seconds from `start`, in
    // view points (16 a unit, the world's origin in the middle of the 320 × 568 view).
    std::string BeltToBagDrags(double start, double end, double period)
    {
        std::ostringstream input;
        input.setf(std::ios::fixed);
        input.precision(3);
        const int slots[] = { 290, 250, 210, 170, 130 };
        int finger = 0;
        for (double t = start; t < end; t += period, ++finger)
        {
            const int x = slots[finger % 5];
            const int y = 200;
            input << t << " touch d" << finger << " began " << x << " " << y << "\n";
            for (int k = 1; k <= 6; ++k)
                input << t + 0.05 * k << " touch d" << finger << " moved " << x + (160 - x) * k / 6 << " " << y + (380 - y) * k / 6 << "\n";
            input << t + 0.4 << " touch d" << finger << " ended 160 380\n";
        }
        return input.str();
    }

    // The probed bundle, written once for the runs over it.
    class LevelPlayRun : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            s_Work = new TemporaryFolder();
            s_Scenes = new std::vector<std::string>();
            const ChildRun built = BuildSharedBundle(ORVEL_GAME_CONTENT_PROGRAM,
                { "--managed", ORVEL_MANAGED_FOLDER, "--managed", ORVEL_GAME_PROBES_DIR, ProbedContent(*s_Work, *s_Scenes), *s_Work / "Bundle" });
            s_Built = built.status == 0;
            if (!s_Built)
                std::fprintf(stderr, "%s%s", built.output.c_str(), built.errors.c_str());
        }
        static void TearDownTestSuite()
        {
            delete s_Work;
            delete s_Scenes;
            s_Work = nullptr;
            s_Scenes = nullptr;
        }
        void SetUp() override { ASSERT_TRUE(s_Built) << "the probed bundle was not written"; }

        // One level played through the flow (its intro skipped) for the frames under the input,
        // with the player's home in the work folder and any further player arguments: what it
        // printed; a bad exit or a fault line is a test failure.
        static std::string PlayLevel(const TemporaryFolder& work, const std::string& scene, int frames, const std::string& input,
            const std::vector<std::string>& more = {})
        {
            std::vector<std::string> arguments = { "--bundle", *s_Work / "Bundle", "--frames", std::to_string(frames), "--input-script",
                work.Write("input.txt", input) };
            arguments.insert(arguments.end(), more.begin(), more.end());
            const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, arguments,
                { { "XDG_DATA_HOME", work / "Home" }, { "ORVEL_LEVEL_SWEEP", scene }, { "ORVEL_LEVEL_SWEEP_FRAMES", "100000" } });
            const std::string printed = run.output + run.errors;
            EXPECT_EQ(run.status, 0) << printed;
            for (const std::string& fault : FaultLines(printed))
                ADD_FAILURE() << fault;
            return printed;
        }

        static TemporaryFolder* s_Work;
        static std::vector<std::string>* s_Scenes;
        static bool s_Built;
    };
    TemporaryFolder* LevelPlayRun::s_Work = nullptr;
    std::vector<std::string>* LevelPlayRun::s_Scenes = nullptr;
    bool LevelPlayRun::s_Built = false;

    constexpr int kSweepFrames = 300;
    // The tilt run: when level 1's groceries are first dropped into the bag, and its length.
    constexpr double kTiltDrops = 5.0;
    constexpr int kTiltFrames = 900;
    // The level of the table whose delivery holds the critter (Tools/GameContent/LevelTables).
    const char* const kCritterLevel = "Pack01_Level05";

    // Every level of the catalogue loads through the game flow and plays 300 frames under drags
    // from the belt into the bag, with no error line; the levels are shared out over player
    // processes that run side by side, each ending once its last level has played.
    TEST_F(LevelPlayRun, EveryLevelOfTheCatalogueLoadsAndPlaysUnderDragsWithNoError)
    {
        const std::vector<std::string>& scenes = *s_Scenes;
        ASSERT_GE(scenes.size(), 100u);
        const char* processesText = std::getenv("ORVEL_LEVEL_SWEEP_PROCESSES");
        const std::size_t processes = processesText != nullptr ? std::max(1, std::atoi(processesText)) : 8;
        TemporaryFolder work;
        std::vector<std::vector<std::string>> shares(processes);
        for (std::size_t i = 0; i < scenes.size(); ++i)
            shares[i % processes].push_back(scenes[i]);
        std::vector<ChildProgram> players;
        for (std::size_t p = 0; p < processes; ++p)
        {
            std::string list;
            for (const std::string& scene : shares[p])
                list += (list.empty() ? "" : ",") + scene;
            // Time enough for the menu and, per level, its load and its frames; the sweep quits
            // after its last level, well before.
            const int frames = 600 + int(shares[p].size()) * (kSweepFrames + 400);
            const std::string input = work.Write("drags-" + std::to_string(p) + ".txt", BeltToBagDrags(4.0, frames / 60.0, 0.7));
            players.push_back({ ORVEL_PLAYER_PATH,
                { "--bundle", *s_Work / "Bundle", "--frames", std::to_string(frames), "--input-script", input },
                // One rasteriser thread each: the processes already fill the machine.
                { { "XDG_DATA_HOME", work / ("Home" + std::to_string(p)) }, { "LP_NUM_THREADS", "1" }, { "ORVEL_LEVEL_SWEEP", list },
                    { "ORVEL_LEVEL_SWEEP_FRAMES", std::to_string(kSweepFrames) } } });
        }
        const std::vector<ChildRun> runs = RunChildPrograms(players, int(processes));
        bool critterPlayed = false;
        for (std::size_t p = 0; p < processes; ++p)
        {
            const ChildRun& run = runs[p];
            const std::string printed = run.output + run.errors;
            EXPECT_EQ(run.status, 0) << "process " << p << "\n" << printed;
            for (const std::string& fault : FaultLines(printed))
                ADD_FAILURE() << "process " << p << ": " << fault;
            std::vector<std::string> played;
            for (const std::string& line : Lines(printed, "level sweep: "))
                if (line.find(" played ") != std::string::npos || line == "done")
                    played.push_back(line);
            ASSERT_EQ(played.size(), shares[p].size() + 1) << printed;
            for (std::size_t i = 0; i < shares[p].size(); ++i)
            {
                EXPECT_EQ(played[i].rfind(shares[p][i] + " played 300 frames: play state ", 0), 0u) << played[i];
                // The level that delivers the critter brings it down the belt among its groceries;
                // no other level has one.
                const bool critter = shares[p][i] == kCritterLevel;
                EXPECT_EQ(played[i].find(critter ? ", critters 1" : ", critters 0") != std::string::npos, true) << played[i];
                critterPlayed = critterPlayed || critter;
            }
            EXPECT_EQ(played.back(), "done");
        }
        EXPECT_TRUE(critterPlayed) << kCritterLevel << " is not in the sweep";
    }

    // The quick level: its fragile first grocery is dropped into the bag and its heavy second one
    // on top of it, which crushes it into its broken replacement; nothing more is bagged, so the
    // time limit runs out and fails the level (the limit is a failing rule), and the results come
    // up for a failed level; the record counts a loss and no stars.
    // The quick level's drops: its fragile first grocery into the bag, its heavy second on top.
    const char* const kCrushInput =
        "2.0 touch a began 290 200\n2.1 touch a moved 247 260\n2.2 touch a moved 203 320\n2.3 touch a moved 160 380\n2.4 touch a ended 160 380\n"
        "3.5 touch b began 250 200\n3.6 touch b moved 220 260\n3.7 touch b moved 190 320\n3.8 touch b moved 160 360\n3.9 touch b ended 160 360\n";

    TEST_F(LevelPlayRun, TheQuickLevelCrushesAGroceryThenFailsWhenItsTimeLimitRunsOutAndShowsTheFailedResults)
    {
        TemporaryFolder work;
        const std::string printed = PlayLevel(work, "Pack01_Level03", 900, kCrushInput);
        const std::vector<std::string> ended = LinesWithoutFrames(printed, "level end: ");
        ASSERT_EQ(ended.size(), 1u) << printed;
        EXPECT_EQ(ended[0], "Pack01_Level03 passed False, time limit out, failed by HintRule, dropped 2, crushed 1, broken 1");
        const std::vector<std::string> steps = LinesWithoutFrames(printed, "play run: ");
        ASSERT_FALSE(steps.empty()) << printed;
        EXPECT_EQ(steps.front(), "playing, overlay on");
        EXPECT_EQ(steps.back().rfind("results: passed False, stars 000, new best False", 0), 0u) << steps.back();
        EXPECT_NE(steps.back().find("record wins 0 stars 0"), std::string::npos) << steps.back();
    }

    // The crush over the music, headless, as the WAV writer writes it: the drops, the break and its
    // burst, the countdown and the failed results stay below full scale.
    TEST_F(LevelPlayRun, TheMixOfACrushOverTheMusicStaysBelowFullScale)
    {
        TemporaryFolder work;
        const std::string wav = work / "mix.wav";
        const std::string printed = PlayLevel(work, "Pack01_Level03", 900, kCrushInput, { "--audio-wav", wav });
        EXPECT_NE(printed.find("crushed 1, broken 1"), std::string::npos) << "nothing was crushed\n" << printed;
        const MixHeadroom mix = MeasureMix(wav);
        EXPECT_GE(mix.frames, std::size_t(840) * 44100 / 60);
        EXPECT_GT(mix.rms, 0.01) << "no music in the mix";
        EXPECT_EQ(mix.beyondFullScale, 0u) << "the mix peaks at " << mix.peak;
    }

    // Playing a level again, three ways, on the quick level with nothing bagged: the overlay's
    // restart button while it plays, the pause screen's restart while it is paused, and the
    // results' retry once its time limit has failed it. Each plays the level again from its start
    // without its intro and with time running (the pause's frozen time is released); only the
    // failed play ends, and the record counts it.
    TEST_F(LevelPlayRun, TheOverlaysRestartThePauseScreensRestartAndTheResultsRetryEachPlayTheLevelAgain)
    {
        TemporaryFolder work;
        // View points: the overlay's buttons at the top right, the pause screen's restart at the
        // right of its buttons' row below the challenges, the results' retry under the middle of
        // its card.
        const char* const input =
            "3.0 touch a began 272 124\n3.1 touch a ended 272 124\n"      // the overlay's restart
            "6.5 touch b began 272 44\n6.6 touch b ended 272 44\n"        // the overlay's pause
            "7.5 touch c began 272 476\n7.6 touch c ended 272 476\n"      // the pause screen's restart
            "23.0 touch d began 160 396\n23.1 touch d ended 160 396\n";   // the results' retry
        // Frame 680: the failed results are up, in front of the red dimmer their show fades in.
        ASSERT_EQ(mkdir((work / "Captures").c_str(), 0755), 0);
        const std::string printed = PlayLevel(work, "Pack01_Level03", 840, input, { "--capture-dir", work / "Captures", "--capture-frames", "680" });
        const std::vector<std::string> steps = LinesWithoutFrames(printed, "play run: ");
        ASSERT_EQ(steps.size(), 6u) << printed;
        EXPECT_EQ(steps[0], "playing, overlay on");
        EXPECT_EQ(steps[1], "playing, overlay on") << "the overlay's restart";
        EXPECT_EQ(steps[2], "paused, time scale 0");
        EXPECT_EQ(steps[3], "playing, overlay on") << "the pause screen's restart";
        EXPECT_EQ(steps[4].rfind("results: passed False, stars 000, new best False", 0), 0u) << steps[4];
        EXPECT_NE(steps[4].find("record wins 0 stars 0"), std::string::npos) << steps[4];
        EXPECT_EQ(steps[5], "playing, overlay on") << "the results' retry";
        // The retry button in front of the dimmer, not tinted by it, where it is tapped (two pixels
        // a point): its plate's own orange inside the ring of its icon.
        PngCapture results;
        ASSERT_TRUE(DecodePngCapture(work / "Captures/frame680.png", results));
        ASSERT_EQ(results.width, 640);
        const unsigned char* retryPixel = results.At(320, 792);
        const int retryPlate[3] = { 224, 124, 28 };
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(retryPixel[c] - retryPlate[c]), 4) << "the retry button under the dimmer: "
                << int(retryPixel[0]) << "," << int(retryPixel[1]) << "," << int(retryPixel[2]);
        const std::vector<std::string> ended = LinesWithoutFrames(printed, "level end: ");
        ASSERT_EQ(ended.size(), 1u) << printed;
        EXPECT_EQ(ended[0], "Pack01_Level03 passed False, time limit out, failed by HintRule, dropped 0, crushed 0, broken 0");
    }

    // A bag's groceries as the tilt trace writes them: "<type> <x> <y>" from the bag grid's corner.
    struct Placed { std::string type; double x = 0, y = 0; };
    std::vector<Placed> TracedPlaces(const std::string& line)
    {
        std::vector<Placed> places;
        const std::size_t colon = line.rfind(": ");
        std::istringstream items(colon == std::string::npos ? line : line.substr(colon + 2));
        for (std::string item; std::getline(items, item, ',');)
        {
            std::istringstream fields(item);
            Placed p;
            if (fields >> p.type >> p.x >> p.y)
                places.push_back(p);
        }
        return places;
    }

    // Tilt steers nothing while the groceries sit in the bag's cells: the bag hands them to
    // physics only as it closes, and steers them while it settles, for the mode's closing delay
    // of five seconds before it is carried off. Level 1's four groceries are dropped side by side
    // on the bag's floor, the phone upright until the first has landed, then rolled 45 degrees one
    // way and held there: while the others are placed nothing moves out of its cell, and once the
    // bag closes they slide toward the side whose x the accelerometer's reading grew towards (the
    // tilt step's push of 30 units per second squared): right for a roll to the right, left for
    // one to the left; with the phone upright they stay about where they lay.
    TEST_F(LevelPlayRun, ATiltHeldFromPlayOnMovesTheGroceriesOnlyOnceTheClosingBagHandsThemToPhysics)
    {
        struct Roll { const char* name; double x; };
        std::map<std::string, std::vector<Placed>> closing, scored;
        for (const Roll& roll : { Roll{ "upright", 0.0 }, Roll{ "right", 0.7071 }, Roll{ "left", -0.7071 } })
        {
            SCOPED_TRACE(roll.name);
            TemporaryFolder work;
            std::ostringstream input;
            input.setf(std::ios::fixed);
            input.precision(3);
            input << "0.0 accel 0 -1 0\n";
            // The four groceries from where they wait packed against the belt's end at the view's
            // right edge, the leftmost first, dropped side by side low in the bag.
            const double belt[] = { 155, 208, 256, 296 }, bag[] = { 208, 176, 144, 112 };
            for (int i = 0; i < 4; ++i)
            {
                const double at = kTiltDrops + 0.7 * i;
                input << at << " touch g" << i << " began " << belt[i] << " 212\n";
                for (int k = 1; k <= 4; ++k)
                    input << at + 0.075 * k << " touch g" << i << " moved " << belt[i] + (bag[i] - belt[i]) * k / 4 << " "
                          << 212 + (460 - 212) * k / 4 << "\n";
                input << at + 0.4 << " touch g" << i << " ended " << bag[i] << " 460\n";
                if (i == 0 && roll.x != 0)
                    input << at + 0.45 << " accel-ramp 0 -1 0 " << roll.x << " -0.7071 0 0.3 60\n";
            }
            const std::string printed = PlayLevel(work, "Pack01_Level01", kTiltFrames, input.str());
            const std::vector<std::string> closed = LinesWithoutFrames(printed, "tilt trace: closing: ");
            const std::vector<std::string> settled = LinesWithoutFrames(printed, "tilt trace: scored ");
            ASSERT_EQ(closed.size(), 1u) << printed;
            ASSERT_EQ(settled.size(), 1u) << printed;
            // Five seconds in physics, give or take the frame the release lands in.
            EXPECT_EQ(settled[0].rfind("after 5.", 0), 0u) << settled[0];
            SCOPED_TRACE(closed[0] + " / " + settled[0]);
            closing[roll.name] = TracedPlaces(closed[0]);
            scored[roll.name] = TracedPlaces(settled[0]);
            ASSERT_EQ(closing[roll.name].size(), 4u) << closed[0];
            ASSERT_EQ(scored[roll.name].size(), 4u) << settled[0];
            // The gravity the tilt gives at the end: 30 toward the roll, the world's gravity down.
            const double side = roll.x > 0 ? 30 : roll.x < 0 ? -30 : 0;
            EXPECT_NE(settled[0].find("gravity " + std::to_string(int(side)) + ".00 -"), std::string::npos) << settled[0];
        }
        // A grocery against the wall it is pushed to stays there, so the row is measured as a
        // whole: its mean place moves toward the roll, and no grocery moves against it.
        double upright = 0, right = 0, left = 0;
        for (std::size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE("grocery " + closing["upright"][i].type);
            // The roll, held since the first drop, changed nothing while the bag was filled.
            EXPECT_NEAR(closing["right"][i].x, closing["upright"][i].x, 1e-3);
            EXPECT_NEAR(closing["left"][i].x, closing["upright"][i].x, 1e-3);
            EXPECT_NEAR(scored["upright"][i].x, closing["upright"][i].x, 0.25) << "upright, they stay about where they lay";
            EXPECT_GT(scored["right"][i].x, scored["upright"][i].x - 0.1) << "rolled right, none slides left";
            EXPECT_LT(scored["left"][i].x, scored["upright"][i].x + 0.1) << "rolled left, none slides right";
            upright += scored["upright"][i].x / 4;
            right += scored["right"][i].x / 4;
            left += scored["left"][i].x / 4;
        }
        EXPECT_GT(right, upright + 0.3) << "rolled right, they slide right";
        EXPECT_LT(left, upright - 0.3) << "rolled left, they slide left";
    }

    // A level with a coin: the coin rises up the right side from below the view; a finger tapping
    // again and again at one point of its way catches it as it passes, and the coins it pays (the
    // tuning document's level-coin reward of 5, which a collected coin pays doubled) are in the
    // player's saved balance after the run.
    TEST_F(LevelPlayRun, ACoinTappedOnItsWayUpPaysItsRewardIntoTheSavedBalance)
    {
        TemporaryFolder work;
        std::ostringstream input;
        input.setf(std::ios::fixed);
        input.precision(2);
        // View point (272, 380): world (7, -6), right of the bag, which the coin's 1.5-unit box
        // passes about six seconds after it starts at y -15.
        for (double t = 2.0; t < 14.0; t += 0.25)
            input << t << " touch c began 272 380\n" << t + 0.05 << " touch c ended 272 380\n";
        const std::string printed = PlayLevel(work, "Pack01_Level09", 480, input.str());
        const std::string profile = ReadWholeFile(work / "Home/orvel-player/Documents/profile");
        EXPECT_NE(profile.find("coins<:>10<:>System.Int32"), std::string::npos) << "saved profile: " << profile << "\n" << printed;
    }
}
#endif
