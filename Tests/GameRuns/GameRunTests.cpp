// The game's own bundle played by orvel-player, headless, as a new user plays it.
//
// The launch run is `scripts/run` without arguments: the bundle the build writes, 300 frames, no
// input: the start scene hands over to the menu scene, whose main menu comes up with its title and
// its grocery showcase, and no error or warning line beyond the known ones.
//
// The play run goes from launch to the results by taps alone, over a copy of the game's content
// with the game's probes added (a state trace in the menu scene, a level trace in every level):
// Play, the mode button, the centred first pack, the grid's first tile, the intro's play, the
// overlay's pause and the pause screen's resume; the level's time limit ends play and the results
// count up; the reward box announcing level 2 is dragged open and its play shows the grid, whose
// second tile opens level 2's intro; Back three times returns to the main menu. A second run over
// the first run's saved data plays to level 1's results the same way, with the record carried over.

#include "TestPaths.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Utilities/FileUtilities.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Tools/GameContent/GameContentCopy.h"
#include "Tests/GameRuns/MixHeadroom.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/GameRuns/DamagedBundle.h"
#include "Tests/GameRuns/SharedBundles.h"
#include "Tests/GameRuns/RunFaultLines.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/BuildErrors.h"
#include "Tools/GameContent/GeneratedContent.h"

namespace
{
    struct Rgb { int r, g, b; };
    // The marker cards of the game's scenes and screens (Tools/GameContent/Scenes); the title
    // card's is an orange stripe of its awning.
    constexpr Rgb kTitleCard = { 238, 138, 60 };
    constexpr Rgb kPackListCard = { 40, 60, 200 };
    constexpr Rgb kGridCard = { 200, 40, 40 };
    constexpr Rgb kIntroCard = { 230, 200, 40 };
    // The overlay's star meter: its navy plate between the second and third star sockets.
    constexpr Rgb kOverlayCard = { 52, 63, 110 };
    constexpr Rgb kPauseCard = { 200, 40, 200 };
    constexpr Rgb kResultsCard = { 240, 130, 30 };
    // The menu curtain: the middle of a fold of its texture under the halves' half-grey tint.
    constexpr Rgb kCurtain = { 110, 35, 35 };

    // The phone's view is 320 × 568 points at two pixels a point; the menu's camera shows a unit a
    // point, a level's 16 points a unit, both centred on the world's origin.
    struct Spot { const char* name; int x, y; Rgb card; };
    // The curtain's halves meet in the middle of the view behind the main menu and part to either
    // side for the other screens. The pack list's and the grid's title ribbons are read left of
    // the icon in their middle.
    const Spot kMenuSpots[] = { { "title", 336, 266, kTitleCard }, { "pack list", 260, 128, kPackListCard }, { "grid", 260, 128, kGridCard },
        { "left curtain", 40, 700, kCurtain }, { "right curtain", 600, 700, kCurtain } };
    const Spot kLevelSpots[] = { { "intro", 320, 376, kIntroCard }, { "overlay", 136, 106, kOverlayCard }, { "pause", 320, 632, kPauseCard },
        { "results", 320, 504, kResultsCard } };

    bool Shows(const PngCapture& capture, const Spot& spot)
    {
        const unsigned char* p = capture.At(spot.x, spot.y);
        return std::abs(p[0] - spot.card.r) <= 3 && std::abs(p[1] - spot.card.g) <= 3 && std::abs(p[2] - spot.card.b) <= 3;
    }

    // What no run of the game may print: a managed exception, a script that cannot run, a missing
    // script or asset, a refused scene.
    void ExpectNoFaultLines(const std::string& printed)
    {
        for (const std::string& fault : kGameFaultTexts)
            EXPECT_EQ(printed.find(fault), std::string::npos) << fault << "\n" << printed;
    }

    struct PlayerRun { int status; std::string printed, captures; };

    PlayerRun Play(const TemporaryFolder& work, const std::string& bundle, const std::string& tag, const std::string& home, int frames,
        const std::string& input, const std::string& captureFrames, std::vector<std::pair<std::string, std::string>> environment = {})
    {
        PlayerRun run;
        run.captures = work / ("captures-" + tag);
        EXPECT_EQ(mkdir(run.captures.c_str(), 0755), 0);
        std::vector<std::string> arguments = { "--bundle", bundle, "--frames", std::to_string(frames), "--capture-dir", run.captures,
            "--capture-frames", captureFrames };
        if (!input.empty())
        {
            arguments.push_back("--input-script");
            arguments.push_back(work.Write("input-" + tag + ".txt", input));
        }
        environment.push_back({ "XDG_DATA_HOME", home });
        const ChildRun played = RunChildProgram(ORVEL_PLAYER_PATH, arguments, environment);
        run.status = played.status;
        run.printed = played.output + played.errors;
        return run;
    }

    PngCapture Capture(const PlayerRun& run, int frame)
    {
        PngCapture capture;
        const std::string file = run.captures + "/frame" + std::to_string(frame) + ".png";
        EXPECT_TRUE(DecodePngCapture(file, capture)) << file << "\n" << run.printed;
        EXPECT_EQ(capture.width, 640);
        EXPECT_EQ(capture.height, 1136);
        return capture;
    }

    TEST(GameRun, TheGamesBundleStartsOnTheMainMenuAndIdlesToACleanExit)
    {
        TemporaryFolder work;
        const PlayerRun run = Play(work, ORVEL_GAME_BUNDLE, "launch", work / "Home", 300, "", "2,299");
        ASSERT_EQ(run.status, 0) << run.printed;
        EXPECT_NE(run.printed.find("orvel-player: 300 engine frames"), std::string::npos) << run.printed;
        ExpectNoFaultLines(run.printed);
        EXPECT_EQ(RunFaultLines(run.printed, kHeadlessRunLines), std::vector<std::string>()) << run.printed;
        // Every asset the menu scene asks its resource group for (sounds, the curtain's texture)
        // is in the group.
        EXPECT_EQ(run.printed.find("Sound group"), std::string::npos) << run.printed;
        if (::testing::Test::HasFailure())
            return;
        // The start scene's loader clears the screen to black while the menu scene loads.
        const PngCapture first = Capture(run, 2);
        for (const Spot& spot : kMenuSpots)
            EXPECT_TRUE(Shows(first, { spot.name, spot.x, spot.y, { 0, 0, 0 } })) << spot.name << " at the start";
        const PngCapture last = Capture(run, 299);
        EXPECT_TRUE(Shows(last, kMenuSpots[0])) << "the main menu's title";
        EXPECT_FALSE(Shows(last, kMenuSpots[1])) << "the pack list's card";
        EXPECT_TRUE(Shows(last, kMenuSpots[3]) && Shows(last, kMenuSpots[4])) << "the closed curtain behind the main menu";
        // The showcase's first round waits 1 to 6 s, then its grocery (the cereal box of the
        // resources) rises in 2.5 s from behind the counter to stand above it, where it is by the
        // last frame whatever the wait; the counter hides where it rose from. The right-edge tab
        // is pinned to the view's edge by the menu's layout.
        for (const Spot& spot : { Spot{ "showcase grocery", 400, 530, { 77, 115, 217 } }, Spot{ "counter", 300, 700, { 140, 90, 60 } },
                 Spot{ "right-edge tab", 632, 440, { 240, 120, 40 } } })
            EXPECT_TRUE(Shows(last, spot)) << spot.name;
    }

    // The engine starts on the builder's default bundle (the player without --bundle) and on the
    // game's, and finds every common managed class its start looks up.
    TEST(GameRun, TheDefaultAndTheGamesBundlesStartWithEveryCommonManagedClassFound)
    {
        const struct { const char* name; std::vector<std::string> bundle; } starts[] = {
            { "default bundle", {} }, { "game's bundle", { "--bundle", ORVEL_GAME_BUNDLE } } };
        for (const auto& start : starts)
        {
            TemporaryFolder work;
            std::vector<std::string> arguments = start.bundle;
            for (const char* more : { "--frames", "3" })
                arguments.push_back(more);
            const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, arguments, { { "XDG_DATA_HOME", work / "Home" } });
            const std::string printed = run.output + run.errors;
            ASSERT_EQ(run.status, 0) << start.name << "\n" << printed;
            EXPECT_NE(printed.find("Initialize engine version"), std::string::npos) << start.name << "\n" << printed;
            for (const char* missing : { "Unable to find type", "couldn't be found", "Unable to find method" })
                EXPECT_EQ(printed.find(missing), std::string::npos) << start.name << ": " << missing << "\n" << printed;
        }
    }

    // One entry's value in a save document ("key<:>value<:>type" entries); "" when it is absent.
    std::string SavedValue(const std::string& document, const std::string& key)
    {
        const std::string opener = key + "<:>";
        std::size_t at = document.rfind("<;>" + opener);
        at = at != std::string::npos ? at + 3 : (document.rfind(opener, 0) == 0 ? 0 : std::string::npos);
        if (at == std::string::npos)
            return "";
        at += opener.size();
        return document.substr(at, document.find("<:>", at) - at);
    }

    // The first start is stamped once: the main menu of each start counts the launch, so the
    // second start finds one launch and keeps the first one's install time.
    TEST(GameRun, EachStartCountsOneLaunchAndOnlyTheFirstStampsTheInstallTime)
    {
        TemporaryFolder work;
        const std::string config = work / "Home/orvel-player/Documents/GameConfig.txt";
        const PlayerRun first = Play(work, ORVEL_GAME_BUNDLE, "first", work / "Home", 120, "", "119");
        ASSERT_EQ(first.status, 0) << first.printed;
        const std::string afterFirst = ReadWholeFile(config);
        EXPECT_EQ(SavedValue(afterFirst, "launches"), "1") << afterFirst;
        const std::string stamped = SavedValue(afterFirst, "firstLaunch");
        EXPECT_GT(std::atol(stamped.c_str()), 1700000000L) << afterFirst;
        // The stamp counts whole seconds: the second start comes at least one later.
        sleep(1);
        const PlayerRun second = Play(work, ORVEL_GAME_BUNDLE, "second", work / "Home", 120, "", "119");
        ASSERT_EQ(second.status, 0) << second.printed;
        const std::string afterSecond = ReadWholeFile(config);
        EXPECT_EQ(SavedValue(afterSecond, "launches"), "2") << afterSecond;
        EXPECT_EQ(SavedValue(afterSecond, "firstLaunch"), stamped) << afterSecond;
    }

    // The end of a run: from the terminate line to the process's end the player saves what the game
    // keeps (the configuration is written after the line, holding the launch the menu counted)
    // and shuts down within a bound far below the scripting runtime's two-second thread-parking
    // timeout, which it no longer waits out, leaving no file of the runtime behind. The output file is read every millisecond; the line
    // appeared after the last read that did not show it.
    TEST(GameRun, TheQuitSavesAndTheProcessEndsSoonAfterTheTerminateLine)
    {
        TemporaryFolder work;
        const std::string config = work / "Home/orvel-player/Documents/GameConfig.txt";
        const std::string out = work / "player.out", err = work / "player.err";
        const pid_t child = StartChildProgram({ ORVEL_PLAYER_PATH, { "--bundle", ORVEL_GAME_BUNDLE, "--frames", "120" },
            { { "XDG_DATA_HOME", work / "Home" } } }, out, err);
        ASSERT_GT(child, 0);
        using Clock = std::chrono::steady_clock;
        Clock::time_point terminated {};
        std::filesystem::file_time_type notBefore {};
        int status = 0;
        const Clock::time_point started = Clock::now();
        const double deadline = ChildDeadlineSeconds();
        for (;;)
        {
            if (std::chrono::duration<double>(Clock::now() - started).count() > deadline)
                FAIL() << EndHungChild(child, ORVEL_PLAYER_PATH, deadline) << ReadWholeFile(out) << ReadWholeFile(err);
            const std::filesystem::file_time_type before = std::filesystem::file_time_type::clock::now();
            const Clock::time_point readAt = Clock::now();
            if (ReadWholeFile(out).find("-> applicationWillTerminate()\n") != std::string::npos)
            {
                terminated = readAt;
                break;
            }
            notBefore = before;
            if (waitpid(child, &status, WNOHANG) == child)
                FAIL() << "the player ended without its terminate line\n" << ReadWholeFile(out) << ReadWholeFile(err);
            usleep(1000);
        }
        if (!WaitForChildWithin(child, deadline, status))
            FAIL() << EndHungChild(child, ORVEL_PLAYER_PATH, deadline) << ReadWholeFile(out) << ReadWholeFile(err);
        const double exitMs = std::chrono::duration<double, std::milli>(Clock::now() - terminated).count();
        const std::string printed = ReadWholeFile(out) + ReadWholeFile(err);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;
        EXPECT_NE(printed.find("orvel-player: 120 engine frames"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Waiting on threads to park"), std::string::npos) << printed;
        // The process ends without the exit handlers: none of them had a file to remove (the
        // scripting runtime's shared area is not made).
        EXPECT_FALSE(std::filesystem::exists("/dev/shm/mono." + std::to_string(child)));
        // The bound leaves room for a machine busy with other runs; the timeout alone is 2000 ms.
        EXPECT_LT(exitMs, 1500.0) << "from the terminate line to the end\n" << printed;
        std::error_code error;
        const std::filesystem::file_time_type written = std::filesystem::last_write_time(config, error);
        ASSERT_FALSE(error) << config << " was not written\n" << printed;
        EXPECT_GE(written, notBefore) << "the configuration was not saved at the quit";
        EXPECT_EQ(SavedValue(ReadWholeFile(config), "launches"), "1");
    }

    // The names in a folder, one level deep.
    std::set<std::string> Entries(const std::string& folder)
    {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            names.insert(entry.path().filename().string());
        return names;
    }

    // A data home that cannot be made (XDG_DATA_HOME names a regular file): the platform has no
    // data folder, and the game, the preferences and the analytics client keep their state in
    // memory, say so once, and write nothing anywhere: not in the folders the run was given, not in the file-system root. The run goes
    // from launch into the first level's intro, through a spell in the background, to its end.
    TEST(GameRun, WithoutADataFolderTheGameKeepsItsStateInMemoryAndWritesNowhere)
    {
        TemporaryFolder work;
        const std::string home = work.Write("data-home", "a file where the data home would be");
        const std::string input = "1.0 touch a began 160 384\n1.1 touch a ended 160 384\n"   // Play
                                  "2.0 touch b began 80 484\n2.1 touch b ended 80 484\n"     // the pack-list mode button
                                  "4.5 touch c began 160 264\n4.6 touch c ended 160 264\n"   // the centred pack
                                  "6.2 touch d began 55 164\n6.3 touch d ended 55 164\n"     // the grid's first tile
                                  "9.5 app resign\n9.6 app background\n10.0 app foreground\n10.1 app active\n";
        const std::set<std::string> rootBefore = Entries("/");
        const std::set<std::string> workBefore = Entries(work.Path());
        const PlayerRun run = Play(work, ORVEL_GAME_BUNDLE, "no-home", home, 330, input, "329");
        ASSERT_EQ(run.status, 0) << run.printed;
        ExpectNoFaultLines(run.printed);
        EXPECT_EQ(Lines(run.printed, "There is no data folder: ").size(), 1u) << run.printed;
        EXPECT_EQ(run.printed.find("Could not write"), std::string::npos) << run.printed;
        // The engine's preferences store and the analytics client, whose saves all fail, say so
        // once each (the store at every pause and at the end, the client at each value it keeps);
        // the preferences add no line of their own to the store's.
        EXPECT_EQ(Lines(run.printed, "User defaults \"").size(), 1u) << run.printed;
        EXPECT_EQ(Lines(run.printed, "PlayerPrefs: ").size(), 0u) << run.printed;
        EXPECT_EQ(Lines(run.printed, "] Could not store ").size(), 1u) << run.printed;
        EXPECT_EQ(ReadWholeFile(home), "a file where the data home would be");
        // What the run itself made in its work folder: its captures and its input script.
        std::set<std::string> workAfter = Entries(work.Path());
        for (const char* own : { "captures-no-home", "input-no-home.txt" })
            workAfter.erase(own);
        EXPECT_EQ(workAfter, workBefore);
        EXPECT_EQ(Entries(run.captures), std::set<std::string>{ "frame329.png" });
        std::set<std::string> made;
        const std::set<std::string> rootAfter = Entries("/");
        std::set_difference(rootAfter.begin(), rootAfter.end(), rootBefore.begin(), rootBefore.end(), std::inserter(made, made.end()));
        EXPECT_EQ(made, std::set<std::string>{}) << "written into the file-system root";
        for (const char* name : { "/GameConfig.txt", "/profile", "/achievements.data", "/Bundles" })
            EXPECT_FALSE(std::filesystem::exists(name)) << name;
    }

    // A bundle with one file cut short (at a point of its own for each kind) or removed: the
    // player refuses what it cannot read with a logged line naming the file and what is wrong, and
    // goes on (or, for the global managers, fails its start with its start-up line), never crashing.
    TEST(GameRun, ABundleWithAFileCutShortIsRefusedWithALoggedLineAndNoCrash)
    {
        const struct { const char* file; int percent; const char* logged; const char* named = ""; } cases[] = {
            { "Data/mainData", 50, "engine intialization failed" },
            { "Data/level0", 3, "Could not open the level file 'level0'" },
            { "Data/sharedassets1.assets", 97, "", "/Data/sharedassets1.assets': it is truncated: it holds " },
            { "Data/resources.assets", 50, "Resource library \"GameLibraries/Libraries\" is missing",
                "/Data/resources.assets': it is truncated: it holds " },
            { "Data/orvel default resources", 3, "" },
            { "Data/sharedassets1.assets", 0, "", "/Data/sharedassets1.assets': it does not exist; its objects are not loaded" },
            { "Data/resources.assets", 0, "", "/Data/resources.assets': it does not exist; its objects are not loaded" },
        };
        std::vector<BundleDamage> damages;
        for (const auto& c : cases)
        {
            if (c.percent == 0)
                damages.push_back({ c.file, {}, [](std::string&) {}, { c.file } });
            else
                damages.push_back({ c.file, { c.file }, CutTo(c.percent) });
        }
        const std::vector<DamagedBundleRun> runs = PlayDamagedBundles(damages, 60, int(std::size(cases)));
        for (std::size_t i = 0; i < runs.size(); ++i)
        {
            const auto& c = cases[i];
            EXPECT_TRUE(EndedWithoutCrash(runs[i])) << c.file << " cut to " << c.percent << "%: status " << runs[i].status << "\n"
                << runs[i].printed;
            EXPECT_NE(runs[i].printed.find(c.logged), std::string::npos) << c.file << "\n" << runs[i].printed;
            EXPECT_EQ(runs[i].printed.find("Exception"), std::string::npos) << c.file << "\n" << runs[i].printed;
            // The file is named once, however often its objects are asked for.
            const std::string named = std::string("Could not open the asset file '");
            if (*c.named != '\0')
            {
                const std::size_t at = runs[i].printed.find(c.named);
                EXPECT_NE(at, std::string::npos) << c.file << " cut to " << c.percent << "%\n" << runs[i].printed;
                EXPECT_EQ(runs[i].printed.find(c.named, at + 1), std::string::npos) << c.file << "\n" << runs[i].printed;
                EXPECT_NE(runs[i].printed.rfind(named, at), std::string::npos) << runs[i].printed;
            }
        }
    }

    // A damaged assembly is refused before the managed runtime reads it, naming it, and a listed
    // one that is missing ends the start naming it: the player exits 1 with its start failure line
    // and never plays frames without its scripts.
    TEST(GameRun, ADamagedOrMissingAssemblyEndsTheStartNamingIt)
    {
        // 40 bits flipped across the file, at fixed places.
        const auto flipBits = [](std::string& bytes) {
            for (std::size_t k = 0; k < 40 && !bytes.empty(); ++k)
                bytes[(k * 2654435761u + 977) % bytes.size()] ^= char(1 << (k % 8));
        };
        // The list without the removed assembly's line: its absence is what the start finds.
        const auto withoutGameLine = [](std::string& list) {
            const std::size_t at = list.find(" Assembly-Game.dll\n");
            ASSERT_NE(at, std::string::npos);
            const std::size_t begin = list.rfind('\n', at);
            list.erase(begin == std::string::npos ? 0 : begin + 1, at + std::strlen(" Assembly-Game.dll\n") -
                (begin == std::string::npos ? 0 : begin + 1));
        };
        const struct { BundleDamage damage; std::vector<std::string> lines; } cases[] = {
            { { "game assembly with bits flipped", { "Data/Managed/Assembly-Game.dll" }, flipBits },
                { "Managed/Assembly-Game.dll is damaged: its digest differs from the list's", "   mono intialization failed\n" } },
            { { "engine assembly with bits flipped", { "Data/Managed/OrvelEngine.dll" }, flipBits },
                { "Managed/OrvelEngine.dll is damaged: its digest differs from the list's", "   mono intialization failed\n" } },
            { { "game assembly cut", { "Data/Managed/Assembly-Game.dll" }, CutTo(50) },
                { "Managed/Assembly-Game.dll is damaged: it holds ", "   mono intialization failed\n" } },
            { { "list emptied", { "Data/Managed/AssemblyDigests.txt" }, [](std::string& bytes) { bytes.clear(); } },
                { "Managed/Assembly-Game.dll is damaged: the bundle's list of managed files does not name it",
                    "Managed/OrvelEngine.dll is damaged: the bundle's list of managed files does not name it" } },
            { { "game assembly missing", { "Data/Managed/AssemblyDigests.txt" }, withoutGameLine,
                  { "Data/Managed/Assembly-Game.dll" } },
                { "Loading script assembly \"Managed/Assembly-Game.dll\" failed!", "   gfx intialization failed\n" } },
        };
        std::vector<BundleDamage> damages;
        for (const auto& c : cases)
            damages.push_back(c.damage);
        const std::vector<DamagedBundleRun> runs = PlayDamagedBundles(damages, 60, int(std::size(cases)));
        for (std::size_t i = 0; i < runs.size(); ++i)
        {
            EXPECT_EQ(runs[i].status, 1) << runs[i].label << "\n" << runs[i].printed;
            EXPECT_TRUE(EndedWithoutCrash(runs[i])) << runs[i].label << "\n" << runs[i].printed;
            for (const std::string& line : cases[i].lines)
                EXPECT_NE(runs[i].printed.find(line), std::string::npos) << runs[i].label << ": " << line << "\n" << runs[i].printed;
            EXPECT_EQ(runs[i].printed.find("orvel-player: 60 engine frames"), std::string::npos) << runs[i].label;
        }
    }

#if defined(ORVEL_GAME_PROBES_DIR)
    // The game's content with the probes: the game's description with its levels read in, the
    // probes' assembly listed, the traces added; its text files are the content folder's own.
    std::string ProbedContent(const TemporaryFolder& work)
    {
        nlohmann::json description = ProbedGameContent();
        for (nlohmann::json& level : description["levels"])
        {
            if (level["name"] == "Levels/Menu.level")
            {
                level["gameObjects"].push_back({ { "path", "StateTrace" }, { "components", { { { "script", "MenuStateTrace" } } } } });
                level["gameObjects"].push_back({ { "path", "SceneProbe" }, { "components", { { { "script", "SceneRefusalRun" } } } } });
                level["gameObjects"].push_back({ { "path", "SettingsTrace" }, { "components", { { { "script", "MenuSettingsTrace" } } } } });
                level["gameObjects"].push_back({ { "path", "PopupProbe" }, { "components", { { { "script", "PopupRun" } } } } });
                level["gameObjects"].push_back({ { "path", "MascotProbe" }, { "components", { { { "script", "MascotRunTrace" } } } } });
            }
            else if (level["name"] != "Levels/Start.level")
            {
                level["gameObjects"].push_back({ { "path", "PlayTrace" }, { "components", { { { "script", "PlayRunTrace" } } } } });
                level["gameObjects"].push_back({ { "path", "PartsTrace" }, { "components", { { { "script", "ScreenPartsTrace" } } } } });
                level["gameObjects"].push_back({ { "path", "LevelSweep" }, { "components", { { { "script", "LevelSweep" } } } } });
            }
        }
        return WriteGameContent(work, description);
    }

    // Taps and a drag at points of the view from its top left; in a level 16 points are a unit.
    const char* const kInput =
        "1.0 touch a began 160 384\n1.1 touch a ended 160 384\n"       // Play
        "2.0 touch b began 80 484\n2.1 touch b ended 80 484\n"         // the pack-list mode button
        "4.5 touch c began 160 264\n4.6 touch c ended 160 264\n"       // the centred pack
        "6.2 touch d began 55 164\n6.3 touch d ended 55 164\n"         // the grid's first tile
        "9.0 touch e began 240 380\n9.1 touch e ended 240 380\n"       // the intro's play
        "10.5 touch f began 272 44\n10.6 touch f ended 272 44\n"       // the overlay's pause button
        "12.0 touch g began 160 476\n12.1 touch g ended 160 476\n"     // the pause screen's resume
        // Level 1's four groceries, each taken from its place on the belt (a unit above its top at
        // y 4) and dropped in the middle of the bag; the last one settled, the bag closes.
        "12.6 touch p0 began 290 200\n12.7 touch p0 moved 247 260\n12.8 touch p0 moved 203 320\n12.9 touch p0 moved 160 380\n"
        "13.0 touch p0 ended 160 380\n"
        "13.3 touch p1 began 250 200\n13.4 touch p1 moved 220 260\n13.5 touch p1 moved 190 320\n13.6 touch p1 moved 160 380\n"
        "13.7 touch p1 ended 160 380\n"
        "14.0 touch p2 began 210 200\n14.1 touch p2 moved 193 260\n14.2 touch p2 moved 176 320\n14.3 touch p2 moved 160 380\n"
        "14.4 touch p2 ended 160 380\n"
        "14.7 touch p3 began 170 200\n14.8 touch p3 moved 166 260\n14.9 touch p3 moved 163 320\n15.0 touch p3 moved 160 380\n"
        "15.1 touch p3 ended 160 380\n"
        "15.4 touch p4 began 290 200\n15.5 touch p4 moved 247 260\n15.6 touch p4 moved 203 320\n15.7 touch p4 moved 160 380\n"
        "15.8 touch p4 ended 160 380\n"
        // The results announce level 2 in the reward box: its lid dragged down 3 units opens it,
        // and its play button shows the grid, where level 2's tile is tapped.
        "28.5 touch h began 160 260\n28.6 touch h moved 160 268\n28.7 touch h moved 160 276\n28.8 touch h moved 160 284\n"
        "28.9 touch h moved 160 292\n29.0 touch h moved 160 300\n29.1 touch h moved 160 308\n29.2 touch h ended 160 308\n"
        "30.5 touch i began 188 308\n30.6 touch i ended 188 308\n"     // the opened box's play
        "32.0 touch j began 125 164\n32.1 touch j ended 125 164\n"     // the grid's second tile
        "35.5 touch k began 80 380\n35.6 touch k ended 80 380\n"       // the intro's back
        "38.5 touch l began 270 44\n38.6 touch l ended 270 44\n"       // the grid's back
        "40.5 touch m began 50 44\n40.6 touch m ended 50 44\n";        // the pack list's back
    constexpr int kFrames = 1305;

    // The capture frames (30 a second) and the cards each shows; the others do not show.
    struct Shot { const char* name; int frame; bool inLevel; std::vector<std::string> shown; };
    const Shot kShots[] = { { "menu", 60, false, { "title", "left curtain", "right curtain" } }, { "pack list", 130, false, { "pack list" } },
        { "grid", 182, false, { "grid" } }, { "intro", 266, true, { "intro" } }, { "level", 300, true, { "overlay" } },
        { "pause", 358, true, { "pause" } }, { "level 2 intro", 1045, true, { "intro" } },
        { "menu again", 1295, false, { "title", "left curtain", "right curtain" } } };
    // The pack list's entries and the level grid's tiles by their marker pixels: the entries' pack
    // colours and pictures (the corner shop's wall, the round ground behind the supermarket's
    // trolley) and the badges' cells; the tiles' plates, stars, new markers and the
    // grocery model behind each, black while its level is locked (Tools/GameContent: the catalogue,
    // the menu scene's grid atlas). The pack list shows the selected first pack in the middle,
    // unlocked, with its progress badge, and the second, locked behind 24 stars, to its right; the grid of the first
    // pack shows level 1 new and the rest locked, and after level 1 is won with three stars, level 1
    // played with three stars earned, level 2 new and level 3 locked.
    struct Marker { const char* name; int x, y; Rgb colour; };
    constexpr Rgb kLockedPlate = { 140, 140, 153 }, kNewPlate = { 140, 217, 115 }, kPlayedPlate = { 250, 247, 230 };
    // The played plate is drawn lighter towards its top corner, where the new marker sits.
    constexpr Rgb kPlayedPlateCorner = { 253, 252, 245 };
    constexpr Rgb kStarEarned = { 255, 209, 38 }, kStarMissed = { 153, 153, 166 }, kNewMarker = { 189, 35, 29 };
    constexpr Rgb kPadlock = { 64, 64, 77 }, kSilhouette = { 0, 0, 0 }, kBreadModel = { 211, 154, 91 };
    // A locked tile's padlock is gold, so it reads over the grocery's black silhouette.
    constexpr Rgb kTilePadlock = { 242, 182, 48 };
    const Marker kPackListMarkers[] = { { "first entry's frame", 476, 590, { 242, 140, 51 } },
        { "first entry's picture", 220, 510, { 255, 244, 226 } }, { "first entry's progress badge", 265, 636, { 220, 235, 255 } },
        { "second entry's frame", 628, 560, { 77, 179, 89 } }, { "second entry's picture", 560, 476, { 201, 235, 196 } },
        { "second entry's lock badge", 535, 600, kPadlock }, { "second entry's star requirement", 605, 600, kStarEarned } };
    // The first pack's name and label with their shadows: dark letters, and the shadows'
    // lightened frame, inside the boxes the texts take.
    struct TextBox { const char* name; int left, top, right, bottom; Rgb letters; };
    const TextBox kEntryTexts[] = { { "first entry's name", 278, 477, 492, 506, { 26, 15, 5 } },
        { "first entry's label", 342, 540, 428, 566, { 26, 15, 5 } } };
    constexpr Rgb kEntryTextShadow = { 248, 190, 140 };
    // Slot 1 of the grid is at (110, 328), slot 2 at (250, 328), slot 3 at (390, 328).
    const Marker kGridFirstMarkers[] = { { "tile 1 new", 158, 328, kNewPlate }, { "tile 1 new marker", 150, 292, kNewMarker },
        { "tile 1 star 1 missed", 78, 374, kStarMissed }, { "tile 1 star 2 missed", 110, 378, kStarMissed },
        { "tile 1 star 3 missed", 142, 374, kStarMissed }, { "tile 1 model", 88, 328, kBreadModel },
        { "tile 2 locked", 298, 340, kLockedPlate }, { "tile 2 padlock", 240, 368, kTilePadlock }, { "tile 2 silhouette", 228, 328, kSilhouette } };
    const Marker kGridAgainMarkers[] = { { "tile 1 played", 158, 328, kPlayedPlate }, { "tile 1 without new marker", 150, 292, kPlayedPlateCorner },
        { "tile 1 star 1 earned", 78, 374, kStarEarned }, { "tile 1 star 2 earned", 110, 378, kStarEarned },
        { "tile 1 star 3 earned", 142, 374, kStarEarned }, { "tile 2 new", 298, 328, kNewPlate }, { "tile 2 new marker", 290, 292, kNewMarker },
        { "tile 2 model", 228, 328, kBreadModel }, { "tile 3 locked", 438, 340, kLockedPlate }, { "tile 3 silhouette", 368, 328, kSilhouette } };
    constexpr int kPackListAgain = 1212, kGridAgain = 957;

    // The marker's colour, or the same colour darkened by the screen's shade while it fades in
    // (the grid's models are drawn by the interface camera, which the shade does not cover).
    bool ShowsShaded(const PngCapture& capture, const Marker& marker)
    {
        const unsigned char* p = capture.At(marker.x, marker.y);
        const int expected[3] = { marker.colour.r, marker.colour.g, marker.colour.b };
        const int brightest = std::max({ expected[0], expected[1], expected[2] });
        if (brightest == 0)
            return p[0] <= 3 && p[1] <= 3 && p[2] <= 3;
        const double k = double(std::max({ int(p[0]), int(p[1]), int(p[2]) })) / brightest;
        if (k < 0.3 || k > 1.02)
            return false;
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i] - k * expected[i]) > 4)
                return false;
        return true;
    }

    // The colour the capture shows at a marker, for the failure's message.
    std::string Seen(const PngCapture& capture, int x, int y)
    {
        const unsigned char* p = capture.At(x, y);
        return " (seen " + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
    }

    int PixelsNear(const PngCapture& capture, const TextBox& box, const Rgb& colour, int tolerance)
    {
        int found = 0;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
            {
                const unsigned char* p = capture.At(x, y);
                found += std::abs(p[0] - colour.r) <= tolerance && std::abs(p[1] - colour.g) <= tolerance && std::abs(p[2] - colour.b) <= tolerance;
            }
        return found;
    }

    // The reward box over the results, closed (its lid and its brown box), then opened (both gone).
    constexpr int kBoxClosed = 850, kBoxOpened = 905;
    // The lid's picture: a red ribbon with a gold band down its middle.
    const Spot kLid = { "lid", 320, 520, { 245, 196, 49 } };
    const Spot kBox = { "box", 260, 588, { 138, 82, 40 } };

    // The probed bundle, written once for the runs over it.
    class ProbedGameRun : public ::testing::Test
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

        static TemporaryFolder* s_Work;
        static bool s_Built;
    };
    TemporaryFolder* ProbedGameRun::s_Work = nullptr;
    bool ProbedGameRun::s_Built = false;

    TEST_F(ProbedGameRun, FromLaunchThroughALevelItsPauseScreenResultsAndRewardBoxToLevelTwoAndBackToTheMenu)
    {
        TemporaryFolder work;
        const std::string bundle = *s_Work / "Bundle";
        std::string frames = std::to_string(kBoxClosed) + "," + std::to_string(kBoxOpened) + "," + std::to_string(kGridAgain) + ","
            + std::to_string(kPackListAgain);
        for (const Shot& s : kShots)
            frames += "," + std::to_string(s.frame);
        const PlayerRun first = Play(work, bundle, "a", work / "Home", kFrames, kInput, frames, { { "ORVEL_PROBE_MASCOT", "1" } });
        ASSERT_EQ(first.status, 0) << first.printed;
        ExpectNoFaultLines(first.printed);
        // The pack list's selected entry, shown in its selected look, brings its mascot prop in
        // with the prop's show clip; the capture of the pack list shows its body.
        const std::vector<std::string> mascot = Lines(first.printed, "mascot run: ");
        ASSERT_GE(mascot.size(), 2u) << first.printed;
        EXPECT_EQ(mascot[0].rfind("selected ", 0), 0u) << "the first pack's entry has a mascot\n" << first.printed;
        EXPECT_EQ(mascot[1], "plays MascotShow") << first.printed;
        const std::vector<std::string> states = { "1", "2", "3", "4", "3", "4", "3", "2", "1" };
        EXPECT_EQ(Lines(first.printed, "menu run: state "), states) << first.printed;
        const std::vector<std::string> steps = Untimed(Lines(first.printed, "play run: "));
        const std::vector<std::string> expected = { "intro of level 1 up, play on", "playing, overlay on", "paused, time scale 0",
            "resumed, time scale 1",
            "results: passed True, stars 111, new best True, score 0:05, thresholds 0:30|0:20|0:12, record wins 1 stars 3, overlay bars full 3",
            "intro of level 2 up, play on" };
        EXPECT_EQ(steps, expected) << first.printed;
        // The drags carried the four groceries into the bag, whose closing ended play (the level's
        // time limit still running).
        const std::vector<std::string> ended = Untimed(Lines(first.printed, "level end: "));
        EXPECT_EQ(ended, std::vector<std::string>{ "Pack01_Level01 passed True, time limit running, failed by nothing, dropped 4, crushed 0, broken 0" })
            << first.printed;
        // What the screens show: the level's name on each; the goal of a level that ends on the
        // bag's signal; its goal icon (the first, for the clock) made at each screen's anchor at 0.8
        // of its size; no best yet on the way in; the two bonus rules' icons on the challenge cards,
        // the second locked until the first is earned; the results' won title with the caption
        // hidden and the goal area kept. The tutorial hint fades in as play starts and goes after
        // its time; the reward box comes up over the results.
        EXPECT_EQ(Untimed(Lines(first.printed, "screen parts: ")), (std::vector<std::string>{
            "intro: name \"1-1\", shadow \"1-1\", goal \"BAG THE GROCERIES UNTIL THE SIGNAL\", goal icon GoalIcon0 under the screen at -6,6 "
            "size 1.2, best \"NO BEST YET\", stars lit 0, cards first icon, second icon, second locked",
            "tutorial hint shown at half opacity, playing True",
            "pause: name \"1-1\", goal icon GoalIcon0 under the screen at -6,-2 size 1.2, best \"NO BEST YET\", stars lit 0, cards first icon, "
            "second icon, second locked, restart on",
            "tutorial hint gone",
            "results: name \"1-1\", title \"WELL DONE!\", caption hidden, goal icon GoalIcon0 under the screen at -6,2 size 1.2, goal area on, "
            "cards first icon, second icon, second revealed",
            "reward box up",
            "intro: name \"1-2\", shadow \"1-2\", goal \"BAG THE GROCERIES UNTIL THE SIGNAL\", goal icon GoalIcon0 under the screen at -6,6 "
            "size 1.2, best \"NO BEST YET\", stars lit 0, cards first icon, second icon, second locked" })) << first.printed;

        for (const Shot& shot : kShots)
        {
            const PngCapture capture = Capture(first, shot.frame);
            if (capture.width != 640 || capture.height != 1136)
                continue;
            for (const Spot& spot : shot.inLevel ? std::vector<Spot>(std::begin(kLevelSpots), std::end(kLevelSpots))
                                            : std::vector<Spot>(std::begin(kMenuSpots), std::end(kMenuSpots)))
            {
                const bool wanted = std::find(shot.shown.begin(), shot.shown.end(), spot.name) != shot.shown.end();
                EXPECT_EQ(Shows(capture, spot), wanted) << shot.name << " capture, " << spot.name << " card";
            }
        }

        // The mascot's body (the milk carton's model) peeking over the selected entry in the pack
        // list, and nowhere on the menu before it or the grid after it. The screens' top row is
        // left out: the smoothed edges of the Back buttons' white labels on their blue plates pass
        // through the carton's colour.
        constexpr int kBelowTopRow = 160;
        for (const Shot& shot : { kShots[0], kShots[1], kShots[2] })
        {
            const PngCapture capture = Capture(first, shot.frame);
            int body = 0;
            for (int y = kBelowTopRow; y < capture.height; ++y)
                for (int x = 0; x < capture.width; ++x)
                    body += Shows(capture, { "mascot", x, y, { 233, 241, 250 } });
            if (shot.frame == kShots[1].frame)
                EXPECT_GT(body, 1000) << "the mascot's body in the pack list";
            else
                EXPECT_EQ(body, 0) << "a mascot in the " << shot.name << " capture";
        }

        const PngCapture closed = Capture(first, kBoxClosed);
        const PngCapture opened = Capture(first, kBoxOpened);
        if (closed.width == 640 && opened.width == 640)
        {
            EXPECT_TRUE(Shows(closed, kLid) && Shows(closed, kBox))
                << "the closed reward box" << Seen(closed, kLid.x, kLid.y) << Seen(closed, kBox.x, kBox.y);
            EXPECT_FALSE(Shows(opened, kLid) || Shows(opened, kBox)) << "the opened reward box";
        }

        // The pack list, first shown and again after level 1, and the grid, first and after level 1.
        for (const int frame : { 130, kPackListAgain })
        {
            const PngCapture list = Capture(first, frame);
            if (list.width != 640)
                continue;
            for (const Marker& marker : kPackListMarkers)
                EXPECT_TRUE(ShowsShaded(list, marker)) << "frame " << frame << ": the pack list's " << marker.name << Seen(list, marker.x, marker.y);
            for (const TextBox& text : kEntryTexts)
            {
                EXPECT_GE(PixelsNear(list, text, text.letters, 6), 20) << "frame " << frame << ": the letters of the " << text.name;
                EXPECT_GE(PixelsNear(list, text, kEntryTextShadow, 6), 10) << "frame " << frame << ": the shadow of the " << text.name;
            }
        }
        for (const auto& [frame, markers] : { std::pair{ 182, std::vector<Marker>(std::begin(kGridFirstMarkers), std::end(kGridFirstMarkers)) },
                 std::pair{ kGridAgain, std::vector<Marker>(std::begin(kGridAgainMarkers), std::end(kGridAgainMarkers)) } })
        {
            const PngCapture grid = Capture(first, frame);
            if (grid.width != 640)
                continue;
            for (const Marker& marker : markers)
                EXPECT_TRUE(ShowsShaded(grid, marker)) << "frame " << frame << ": the grid's " << marker.name << Seen(grid, marker.x, marker.y);
            // The pack list's entries are out of sight with their screen, also when the grid is
            // the first screen of a menu loaded after a level.
            for (const Marker& marker : kPackListMarkers)
                EXPECT_FALSE(ShowsShaded(grid, marker)) << "frame " << frame << ": the pack list's " << marker.name << " over the grid";
        }
        // Nothing on the way logs an error or a warning but the services a headless run cannot
        // reach (and the level probe's trace, which says what failed the level).
        std::vector<std::string> allowed = kHeadlessRunLines;
        allowed.push_back("level end: ");
        EXPECT_EQ(RunFaultLines(first.printed, allowed), std::vector<std::string>{}) << first.printed;

        // The record is saved: a second run over the first run's data, through the same taps to
        // level 1's results, goes the same way and finds level 1 won once already (and level 2
        // open, so no box this time).
        const std::string toResults(kInput, std::strstr(kInput, "28.5 touch h"));
        const PlayerRun second = Play(work, bundle, "b", work / "Home", 825, toResults, "824");
        ASSERT_EQ(second.status, 0) << second.printed;
        ExpectNoFaultLines(second.printed);
        EXPECT_EQ(Lines(second.printed, "menu run: state "), std::vector<std::string>(states.begin(), states.begin() + 4)) << second.printed;
        std::vector<std::string> again(expected.begin(), expected.begin() + 5);
        again[4] = "results: passed True, stars 111, new best False, score 0:05, thresholds 0:30|0:20|0:12, record wins 2 stars 3, overlay bars full 3";
        EXPECT_EQ(Untimed(Lines(second.printed, "play run: ")), again) << second.printed;
        // The intro of the level won before shows its best time and three stars lit, and its second
        // challenge open (the first was earned).
        const std::vector<std::string> parts = Lines(second.printed, "screen parts: ");
        EXPECT_EQ(parts.empty() ? "" : parts[0], "intro: name \"1-1\", shadow \"1-1\", goal \"BAG THE GROCERIES UNTIL THE SIGNAL\", "
            "goal icon GoalIcon0 under the screen at -6,6 size 1.2, best \"0:05\", stars lit 3, cards first icon, second icon, second revealed")
            << second.printed;
        // The steps up to the results come at the same frames as in the first run.
        const std::vector<std::string> firstSteps = Lines(first.printed, "play run: "), secondSteps = Lines(second.printed, "play run: ");
        for (std::size_t i = 1; i < 4 && i < firstSteps.size() && i < secondSteps.size(); ++i)
            EXPECT_EQ(secondSteps[i], firstSteps[i]);
    }

    // Level 1, a clock level, finished at three different times: the groceries are bagged at once,
    // 12 s later and 30 s later. Each time the overlay's full star bars as play ends are the stars
    // the results light, and a faster finish never rates lower than a slower one.
    TEST_F(ProbedGameRun, AClockLevelRatesAFasterFinishNoLowerAndTheOverlayAgreesWithTheResults)
    {
        const std::string bundle = *s_Work / "Bundle";
        const char* const drags = std::strstr(kInput, "12.6 touch p0");
        const char* const box = std::strstr(kInput, "28.5 touch h");
        ASSERT_TRUE(drags != nullptr && box != nullptr);
        const std::string toDrags(kInput, drags), dragLines(drags, box);
        TemporaryFolder work;
        int previousStars = 4, previousSeconds = -1;
        for (const double delay : { 0.0, 12.0, 30.0 })
        {
            // The drags' lines moved on by the delay.
            std::string input = toDrags;
            std::istringstream lines(dragLines);
            for (std::string line; std::getline(lines, line);)
            {
                char moved[32];
                std::snprintf(moved, sizeof(moved), "%.1f", std::atof(line.c_str()) + delay);
                input += moved + line.substr(line.find(' ')) + "\n";
            }
            const std::string tag = "clock-" + std::to_string(int(delay));
            const PlayerRun run = Play(work, bundle, tag, work / ("Home-" + tag), 920 + int(delay * 30), input, "1");
            ASSERT_EQ(run.status, 0) << run.printed;
            std::vector<std::string> results;
            for (const std::string& step : Untimed(Lines(run.printed, "play run: ")))
                if (step.rfind("results: ", 0) == 0)
                    results.push_back(step);
            ASSERT_EQ(results.size(), 1u) << "delay " << delay << "\n" << run.printed;
            char lit[4] = {};
            int minutes = 0, seconds = 0, full = -1;
            const std::string& r = results[0];
            ASSERT_EQ(std::sscanf(r.c_str(), "results: passed True, stars %3[01], new best %*[^,], score %d:%d", lit, &minutes, &seconds), 3) << r;
            const std::size_t bars = r.find("overlay bars full ");
            ASSERT_NE(bars, std::string::npos) << r;
            full = std::atoi(r.c_str() + bars + std::strlen("overlay bars full "));
            const int stars = int(std::count(lit, lit + 3, '1'));
            EXPECT_EQ(full, stars) << "delay " << delay << ": the overlay's full bars against the results' stars\n" << r;
            const int time = minutes * 60 + seconds;
            EXPECT_GT(time, previousSeconds) << r;
            EXPECT_LE(stars, previousStars) << "delay " << delay << ": a slower finish rates higher\n" << r;
            previousStars = stars;
            previousSeconds = time;
        }
        EXPECT_LT(previousStars, 3) << "the slowest finish is rated below the fastest";
    }

    // The game's own bundle as a new user plays it, from launch through the menu into level 1,
    // its results and back to the main menu, then a spell in the background: the log holds no
    // error or warning line but the advert's, and the services a run without their settings has
    // (the back end, the remote content) each say once that they are off.
    TEST(GameRun, FromLaunchThroughALevelAndBackTheLogHoldsOnlyTheAdvertAndTheServicesThatAreOff)
    {
        TemporaryFolder work;
        const std::string input = std::string(kInput) + "41.5 app resign\n41.6 app background\n42.5 app foreground\n42.6 app active\n";
        const PlayerRun run = Play(work, ORVEL_GAME_BUNDLE, "clean", work / "Home", 1380, input, "300,1295,1375");
        ASSERT_EQ(run.status, 0) << run.printed;
        ExpectNoFaultLines(run.printed);
        EXPECT_EQ(RunFaultLines(run.printed, kHeadlessRunLines), std::vector<std::string>{}) << run.printed;
        for (const char* once : { "The back end is off: ", "Remote content is off: " })
            EXPECT_EQ(Lines(run.printed, once).size(), 1u) << once << "\n" << run.printed;
        EXPECT_LE(Lines(run.printed, "Interstitial failed to load").size(), 1u) << run.printed;
        for (const char* never : { "PlayerIO connection failed", "Remote content request failed", "URL using bad" })
            EXPECT_EQ(run.printed.find(never), std::string::npos) << never << "\n" << run.printed;
        // Where the run went: the level's overlay, then the main menu, and it again after the return.
        const PngCapture level = Capture(run, 300), menu = Capture(run, 1295), back = Capture(run, 1375);
        if (level.width == 640 && menu.width == 640 && back.width == 640)
        {
            EXPECT_TRUE(Shows(level, kLevelSpots[1])) << "the level's overlay";
            EXPECT_TRUE(Shows(menu, kMenuSpots[0])) << "the main menu after the level";
            EXPECT_TRUE(Shows(back, kMenuSpots[0])) << "the main menu after the return from the background";
        }
    }

    // The game's save documents (configuration and progress, player data, achievements) under a
    // run's home folder, by file name.
    std::map<std::string, std::string> SaveFiles(const std::string& home)
    {
        std::map<std::string, std::string> found;
        if (!std::filesystem::exists(home))
            return found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
            if (entry.is_regular_file() && entry.path().string().find("/Cache") == std::string::npos)
                found[entry.path().filename().string()] = entry.path().string();
        return found;
    }

    // A save document as the game writes it: one line of entries, each "key<:>value<:>type".
    bool IsWholeDocument(const std::string& text)
    {
        if (text.find('\n') != std::string::npos)
            return false;
        std::size_t start = 0;
        while (start < text.size())
        {
            std::size_t end = text.find("<;>", start);
            const std::string entry = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            std::size_t first = entry.find("<:>");
            std::size_t second = first == std::string::npos ? first : entry.find("<:>", first + 3);
            if (second == std::string::npos || entry.find("<:>", second + 3) != std::string::npos
                || entry.substr(second + 3).rfind("System.", 0) != 0)
                return false;
            if (end == std::string::npos)
                break;
            start = end + 3;
        }
        return true;
    }

    // From launch: the first start announces that play runs (not paused) and the main menu, and
    // the menu's intro music starts. The settings button presents the settings panel, whose Back
    // returns to the main menu; then the side panel's toggle opens its column on the press, its
    // sound button turns the sound off (and the configuration keeps that), its achievements
    // button loads the achievements scene, and their Back returns to the main menu, where the
    // language picker switches every text to the second language. The captures find the side
    // panel's buttons and icons where it unfolds them, its toggle's arrow turned, and the pieces
    // the screens' layouts place from the edge markers; the log has no error or warning line
    // beyond the known ones.
    // The game at its loudest, headless: the menus' taps, level 1's groceries dragged and dropped
    // into the bag, its win with the results' tally, stars and reward box, all over the music,
    // written as the WAV writer writes it: not one sample beyond full scale.
    TEST_F(ProbedGameRun, TheMixOfALevelPlayedAndWonOverTheMusicStaysBelowFullScale)
    {
        TemporaryFolder work;
        const std::string wav = work / "mix.wav";
        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", *s_Work / "Bundle", "--frames", std::to_string(kFrames),
            "--input-script", work.Write("input.txt", kInput), "--audio-wav", wav }, { { "XDG_DATA_HOME", work / "Home" } });
        const std::string printed = run.output + run.errors;
        ASSERT_EQ(run.status, 0) << printed;
        EXPECT_NE(printed.find("record wins 1 stars "), std::string::npos) << "the level was not won\n" << printed;
        const MixHeadroom mix = MeasureMix(wav);
        EXPECT_GE(mix.frames, std::size_t(kFrames - 60) * 44100 / 60);
        EXPECT_GT(mix.rms, 0.01) << "no music in the mix";
        EXPECT_EQ(mix.beyondFullScale, 0u) << "the mix peaks at " << mix.peak;
    }

    TEST_F(ProbedGameRun, SettingsAndBackThenTheSidePanelsSoundSwitchToTheAchievementsAndBackAndTheLanguagePicker)
    {
        TemporaryFolder work;
        const char* const input = "1.0 touch a began 288 524\n1.1 touch a ended 288 524\n"   // the settings button
                                  "3.0 touch b began 20 284\n3.1 touch b ended 20 284\n"     // the settings' back
                                  "4.5 touch c began 40 524\n4.6 touch c ended 40 524\n"     // the side panel's toggle
                                  "5.0 touch s began 40 484\n5.1 touch s ended 40 484\n"     // its sound button
                                  "5.5 touch d began 40 404\n5.6 touch d ended 40 404\n"     // the achievements button
                                  "9.0 touch e began 20 44\n9.1 touch e ended 20 44\n"       // the achievements' back
                                  "12.0 touch f began 296 76\n12.1 touch f ended 296 76\n"   // the language picker's flag
                                  "12.8 touch g began 296 108\n12.9 touch g ended 296 108\n"; // the second language's flag
        const PlayerRun run = Play(work, *s_Work / "Bundle", "side", work / "Home", 420, input, "80,125,160,250,395,415");
        ASSERT_EQ(run.status, 0) << run.printed;
        ExpectNoFaultLines(run.printed);
        EXPECT_EQ(RunFaultLines(run.printed, kHeadlessRunLines), std::vector<std::string>()) << run.printed;
        EXPECT_EQ(Lines(run.printed, "menu run: state "), (std::vector<std::string>{ "1", "5", "1", "6", "1" })) << run.printed;
        // The first start's announcements, in their order, before anything else of the trace.
        const std::vector<std::string> traced = Lines(run.printed, "menu run: ");
        ASSERT_GE(traced.size(), 2u) << run.printed;
        EXPECT_EQ(traced[0], "pause False") << run.printed;
        EXPECT_EQ(traced[1], "state 1") << run.printed;
        const std::vector<std::string> music = Lines(run.printed, "menu run: music ");
        ASSERT_FALSE(music.empty()) << "no menu music\n" << run.printed;
        EXPECT_EQ(music[0].substr(0, music[0].find(' ')), "menu_first") << run.printed;
        EXPECT_EQ(Lines(run.printed, "menu run: sound "), std::vector<std::string>{ "off" }) << run.printed;
        const std::map<std::string, std::string> saved = SaveFiles(work / "Home");
        ASSERT_TRUE(saved.count("GameConfig.txt")) << run.printed;
        EXPECT_NE(ReadWholeFile(saved.at("GameConfig.txt")).find("sound<:>False<:>System.Boolean"), std::string::npos)
            << ReadWholeFile(saved.at("GameConfig.txt"));
        // The achievements screen lists the achievement manager's achievements on tiles of the
        // first background colour and above them the completed percentage.
        const PngCapture listed = Capture(run, 250);
        if (listed.width == 640)
        {
            EXPECT_TRUE(Shows(listed, { "first tile", 560, 350, { 255, 250, 235 } })) << "the first achievement's tile";
            int inked = 0;
            for (int y = 190; y < 236; ++y)
                for (int x = 150; x < 240; ++x)
                    inked += listed.At(x, y)[0] < 128;
            EXPECT_GT(inked, 50) << "the completed percentage";
        }
        // The picker's second flag switches the text table to the second language, which the
        // configuration keeps, and the Play button's label is laid out again in it.
        EXPECT_EQ(Lines(run.printed, "menu run: language "), (std::vector<std::string>{ "English", "French" })) << run.printed;
        EXPECT_NE(ReadWholeFile(saved.at("GameConfig.txt")).find("language<:>French<:>System.String"), std::string::npos)
            << ReadWholeFile(saved.at("GameConfig.txt"));
        const PngCapture english = Capture(run, 125);
        const PngCapture french = Capture(run, 415);
        if (english.width == 640 && french.width == 640)
        {
            int inked = 0, changed = 0;
            for (int y = 736; y < 800; ++y)
                for (int x = 200; x < 440; ++x)
                {
                    const unsigned char* a = english.At(x, y);
                    const unsigned char* b = french.At(x, y);
                    inked += a[0] < 128 && a[1] < 128 && a[2] < 128;
                    changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
                }
            EXPECT_GT(inked, 100) << "the Play label in the first language";
            EXPECT_GT(changed, 100) << "the Play label laid out again in the second language";
        }
        const Spot settings = { "settings", 232, 80, { 40, 120, 120 } };
        const Spot toggle = { "side panel toggle", 52, 1024, { 250, 120, 40 } };
        // The side panel's column from the toggle up (sound, link, achievements, 2.5 units apart)
        // and its row to the right (share, rate); closed, every button hides behind the toggle.
        const Spot button = { "achievements button", 80, 808, { 255, 255, 255 } };
        const Spot link = { "link icon", 80, 888, { 51, 115, 217 } };
        const Spot share = { "share icon", 160, 1048, { 153, 77, 191 } };
        const Spot rate = { "rate icon", 240, 1048, { 242, 191, 26 } };
        // The toggle's arrow points up while the panel is closed and down once it opened.
        const Spot arrowUp = { "arrow up", 80, 1032, { 100, 60, 30 } };
        const Spot arrowDown = { "arrow down", 80, 1064, { 100, 60, 30 } };
        // The plate kept one unit behind the left column, shown with the main menu's panel: its
        // socket's fill between its rim and the toggle.
        const Spot plate = { "left column plate", 38, 1048, { 100, 60, 30 } };
        // The settings' ribbon hangs from the right edge marker, its band ending short of it; the
        // achievements list's frame from the left one.
        const Spot ribbon = { "settings ribbon", 452, 280, { 40, 120, 120 } };
        const Spot listFrame = { "achievements list frame", 16, 600, { 100, 60, 160 } };
        const Spot linkC = { "settings link C", 262, 858, { 30, 114, 51 } };
        const Spot achievements = { "achievements", 240, 128, { 150, 90, 220 } };
        // The sound button's icon in its second state: the sound is off.
        const Spot soundOff = { "sound icon, off", 80, 968, { 219, 41, 41 } };
        // The settings' link buttons, laid out from the right edge marker: their plates' fill above the icon.
        const Spot linkA = { "settings link A", 516, 196, { 204, 128, 26 } };
        const Spot linkB = { "settings link B", 588, 196, { 51, 102, 204 } };
        const struct { int frame; Spot spot; bool shown; } checks[] = { { 80, settings, true }, { 80, kMenuSpots[0], false }, { 80, linkA, true }, { 80, linkB, true }, { 125, linkA, false },
            { 80, ribbon, true }, { 80, linkC, true }, { 125, linkC, false }, { 80, plate, false }, { 125, ribbon, false }, { 125, plate, true }, { 125, arrowUp, true },
            { 125, arrowDown, false }, { 125, link, false }, { 125, share, false }, { 125, rate, false },
            { 125, kMenuSpots[0], true }, { 125, button, false }, { 160, toggle, true }, { 160, button, true }, { 160, soundOff, true },
            { 160, link, true }, { 160, share, true }, { 160, rate, true }, { 160, arrowUp, false }, { 160, arrowDown, true },
            { 250, achievements, true }, { 250, listFrame, true }, { 250, kMenuSpots[0], false }, { 395, kMenuSpots[0], true }, { 395, achievements, false } };
        for (const auto& check : checks)
        {
            const PngCapture capture = Capture(run, check.frame);
            if (capture.width == 640 && capture.height == 1136)
            {
                EXPECT_EQ(Shows(capture, check.spot), check.shown) << check.spot.name << " at frame " << check.frame;
            }
        }
    }

    // One dialog of every kind queued over the main menu: the queue shows them one at a time over
    // the popup dimmer, the level unlock first (the wide box, whose lid dragged down opens it), and
    // each closes by its first button; the dimmer goes with the last.
    TEST_F(ProbedGameRun, EveryKindOfDialogFromTheQueueOpensOverTheDimmerAndClosesByItsButton)
    {
        TemporaryFolder work;
        const char* const input =
            // The box's lid dragged down 3 units, then the opened box's Later.
            "3.0 touch a began 160 260\n3.1 touch a moved 160 268\n3.2 touch a moved 160 276\n3.3 touch a moved 160 284\n"
            "3.4 touch a moved 160 292\n3.5 touch a moved 160 300\n3.6 touch a moved 160 308\n3.7 touch a ended 160 308\n"
            "5.0 touch b began 132 308\n5.1 touch b ended 132 308\n"     // the box's first button
            "6.5 touch c began 132 308\n6.6 touch c ended 132 308\n"     // the message's first button
            "8.0 touch d began 132 308\n8.1 touch d ended 132 308\n"     // the choice's first button
            "9.5 touch e began 160 324\n9.6 touch e ended 160 324\n"     // the notice's button
            "11.0 touch f began 160 324\n11.1 touch f ended 160 324\n";  // the slide's button
        const PlayerRun run = Play(work, *s_Work / "Bundle", "popups", work / "Home", 420, input, "75,415", { { "ORVEL_PROBE_POPUPS", "60" } });
        ASSERT_EQ(run.status, 0) << run.printed;
        ExpectNoFaultLines(run.printed);
        std::vector<std::string> shown;
        for (const std::string& line : Lines(run.printed, "popup run: "))
            if (line.find("showing nothing") == std::string::npos)
                shown.push_back(line);
        const std::vector<std::string> expected = { "queue 5, showing PopupWide", "queue 4, showing PopupC", "queue 3, showing PopupB",
            "queue 2, showing PopupA", "queue 1, showing PopupD" };
        EXPECT_EQ(shown, expected) << run.printed;
        EXPECT_EQ(Lines(run.printed, "popup run: ").back(), "queue 0, showing nothing") << run.printed;
        // The box has its six parts, opaque while closed and faded once the lid is off; the level
        // unlock (reward kind 1) keeps the pulse off and presents its reward panel; the reveal's
        // panel comes in with the reveal, the intro's with the box; its title is the level unlock's own,
        // with nothing drawn over it.
        EXPECT_EQ(Lines(run.printed, "reward box: "),
            (std::vector<std::string>{ "closed, 6 box parts, 0 clear, pulse off, reveal panel out",
                "title \"NEW LEVEL!\", nothing over the title",
                "opened, 6 box parts, 6 clear, pulse off, intro panel in, reveal panel in, reward panel in" }))
            << run.printed;
        EXPECT_EQ(Lines(run.printed, "menu run: state "), std::vector<std::string>{ "1" }) << "no answer left the menu\n" << run.printed;
        // The title card behind the dialogs: dimmed while they show, clear again after.
        const PngCapture dimmed = Capture(run, 75);
        const PngCapture clear = Capture(run, 415);
        if (dimmed.width == 640 && clear.width == 640)
        {
            const unsigned char* p = dimmed.At(kMenuSpots[0].x, kMenuSpots[0].y);
            EXPECT_LT(p[1], kTitleCard.g / 3) << "the dimmer over the title card";
            EXPECT_TRUE(Shows(clear, kMenuSpots[0])) << "the title card after the last dialog";
        }
    }

    // The runs over damaged input and the monkey's taps: CTest runs them as an entry of their own.
    class ProbedRobustnessRun : public ProbedGameRun
    {
    };

    // Seeded random taps and drags over the whole view from launch, as a child let loose on the
    // phone: the game never logs a fault and ends cleanly, and its saved data loads again.
    TEST_F(ProbedRobustnessRun, AMonkeyOfSeededRandomTapsAndDragsFromLaunchLeavesNoFaultAndDataThatLoads)
    {
        TemporaryFolder work;
        const std::string bundle = *s_Work / "Bundle";
        const char* seedText = std::getenv("ORVEL_MONKEY_SEED");
        const char* framesText = std::getenv("ORVEL_MONKEY_FRAMES");
        const unsigned seed = seedText != nullptr ? unsigned(std::strtoul(seedText, nullptr, 10)) : 77u;
        const int frames = framesText != nullptr ? std::atoi(framesText) : 5000;
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> across(0, 319), down(0, 567), step(-40, 40), pause(0.15, 0.6), chance(0, 1);
        std::ostringstream input;
        input.setf(std::ios::fixed);
        input.precision(3);
        const double end = frames / 30.0 - 1;
        int finger = 0;
        for (double t = 0.5; t < end; t += pause(random))
        {
            const double x = across(random), y = down(random);
            input << t << " touch f" << finger << " began " << x << " " << y << "\n";
            if (chance(random) < 0.3)
            {
                for (int k = 1; k <= 4; ++k)
                    input << t + 0.05 * k << " touch f" << finger << " moved " << std::clamp(x + step(random) * k, 0.0, 319.0) << " "
                          << std::clamp(y + step(random) * k, 0.0, 567.0) << "\n";
                t += 0.25;
            }
            input << t + 0.08 << " touch f" << finger++ << " ended " << x << " " << y << "\n";
        }
        const PlayerRun run = Play(work, bundle, "monkey", work / "Home", frames, input.str(), std::to_string(frames - 1));
        ASSERT_EQ(run.status, 0) << "seed " << seed << "\n" << run.printed;
        ExpectNoFaultLines(run.printed);
        const std::vector<std::string> states = Lines(run.printed, "menu run: state ");
        const std::set<std::string> reached(states.begin(), states.end());
        std::printf("monkey, seed %u, %d frames: %zu state changes over %zu states\n", seed, frames, states.size(), reached.size());
        EXPECT_GE(reached.size(), 2u) << "the taps went nowhere\n" << run.printed;

        const PlayerRun again = Play(work, bundle, "after-monkey", work / "Home", 60, "", "59");
        ASSERT_EQ(again.status, 0) << again.printed;
        ExpectNoFaultLines(again.printed);
        EXPECT_EQ(Lines(again.printed, "menu run: state "), std::vector<std::string>{ "1" }) << again.printed;
    }

    // Save documents cut short mid-entry, or holding text of another format (malformed JSON): the
    // game warns about each once, as it reads it, keeps the text it could not read beside the
    // file, starts on the main menu with what it could read (nothing, for the JSON), and its next
    // save writes whole documents that a third run reads without a word.
    TEST_F(ProbedRobustnessRun, DamagedSaveFilesStartTheGameFreshWithOneWarningEachAndTheNextSaveWritesThemWhole)
    {
        const std::string bundle = *s_Work / "Bundle";
        TemporaryFolder seeded;
        const PlayerRun first = Play(seeded, bundle, "seed", seeded / "Home", 60, "", "59");
        ASSERT_EQ(first.status, 0) << first.printed;
        // The game's own documents (the platform's user defaults beside them are not the game's).
        std::map<std::string, std::string> written;
        for (const auto& [name, path] : SaveFiles(seeded / "Home"))
            if (IsWholeDocument(ReadWholeFile(path)))
                written[name] = path;
        ASSERT_TRUE(written.count("GameConfig.txt") && written.count("achievements.data")) << first.printed;

        const struct { const char* name; bool cut; } damages[] = { { "cut short", true }, { "malformed JSON", false } };
        for (const auto& damage : damages)
        {
            TemporaryFolder work;
            const std::string home = work / "Home";
            std::filesystem::copy(seeded / "Home", home, std::filesystem::copy_options::recursive);
            std::map<std::string, std::string> damaged;
            for (const auto& [name, seededPath] : written)
            {
                const std::string path = home + seededPath.substr(seededPath.find("/Home") + 5);
                std::string text = ReadWholeFile(path);
                // A cut two characters into the last entry's key, or a JSON object cut off after a comma.
                const std::size_t last = text.rfind("<;>");
                text = damage.cut ? text.substr(0, last == std::string::npos ? 2 : last + 5)
                                  : std::string(R"({"levels": [{"stars": 3, "won": true},)");
                ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path)) << path;
                damaged[name] = text;
            }
            const PlayerRun run = Play(work, bundle, "damaged", home, 60, "", "59");
            ASSERT_EQ(run.status, 0) << damage.name << "\n" << run.printed;
            ExpectNoFaultLines(run.printed);
            EXPECT_EQ(Lines(run.printed, "menu run: state "), std::vector<std::string>{ "1" }) << damage.name << "\n" << run.printed;
            const PngCapture menu = Capture(run, 59);
            if (menu.width == 640)
            {
                EXPECT_TRUE(Shows(menu, kMenuSpots[0])) << damage.name << ": the main menu's title";
            }
            for (const auto& [name, text] : damaged)
            {
                // The warnings come in one burst, when the file is read: the entry's field count
                // and its fields.
                const std::vector<std::string> warned = Lines(run.printed, name + ": an entry with ");
                EXPECT_EQ(warned.size(), 1u) << damage.name << ", " << name << "\n" << run.printed;
                const std::string path = SaveFiles(home).at(name);
                EXPECT_TRUE(IsWholeDocument(ReadWholeFile(path))) << damage.name << ", " << name << ": " << ReadWholeFile(path);
                EXPECT_EQ(ReadWholeFile(path + ".unread"), text) << damage.name << ", " << name << ": the text as read is kept";
            }
            const PlayerRun again = Play(work, bundle, "again", home, 60, "", "59");
            ASSERT_EQ(again.status, 0) << again.printed;
            ExpectNoFaultLines(again.printed);
            EXPECT_EQ(again.printed.find("an entry with"), std::string::npos) << damage.name << "\n" << again.printed;
            EXPECT_EQ(Lines(again.printed, "menu run: state "), std::vector<std::string>{ "1" }) << again.printed;
        }
    }

    // Every scene file after the menu's cut short (at a point of its own): the loader refuses each
    // with its error and the game stays where it was. Through the game's own flow: the side
    // panel's achievements button and the grid's first tile return to the main menu and the grid;
    // then the engine is asked for every scene of the list in turn from the grid, and the menu
    // stays loaded after each.
    TEST_F(ProbedRobustnessRun, EverySceneFileCutShortIsRefusedAndTheGameStaysOnItsScreen)
    {
        TemporaryFolder work;
        const std::string bundle = work / "Bundle";
        std::filesystem::copy(*s_Work / "Bundle", bundle, std::filesystem::copy_options::recursive);
        int cut = 0;
        for (int level = 1; std::filesystem::exists(bundle + "/Data/level" + std::to_string(level)); ++level, ++cut)
        {
            const std::string file = bundle + "/Data/level" + std::to_string(level);
            const int percents[] = { 3, 50, 90 };
            std::filesystem::resize_file(file, std::filesystem::file_size(file) * percents[level % 3] / 100);
        }
        ASSERT_GE(cut, 3);
        const char* const input = "1.5 touch a began 40 524\n1.6 touch a ended 40 524\n"     // the side panel's toggle
                                  "2.5 touch b began 40 404\n2.6 touch b ended 40 404\n"     // its achievements button
                                  "7.0 touch c began 160 384\n7.1 touch c ended 160 384\n"   // Play
                                  "8.0 touch d began 80 484\n8.1 touch d ended 80 484\n"     // the pack-list mode button
                                  "10.5 touch e began 160 264\n10.6 touch e ended 160 264\n" // the centred pack
                                  "12.2 touch f began 55 164\n12.3 touch f ended 55 164\n";  // the grid's first tile
        const int probeFrom = 600;
        const PlayerRun run = Play(work, bundle, "cut", work / "Home", probeFrom + cut * 4 + 60, input, "200,540",
            { { "ORVEL_PROBE_SCENE_LOADS", std::to_string(probeFrom) } });
        ASSERT_EQ(run.status, 0) << run.printed;
        EXPECT_EQ(run.printed.find("Exception"), std::string::npos) << run.printed;
        const std::vector<std::string> states = Lines(run.printed, "menu run: state ");
        EXPECT_EQ(states, (std::vector<std::string>{ "1", "6", "1", "2", "3", "4", "3" })) << run.printed;
        // Each cut file is refused by the loader, once through the flow (achievements, level 1)
        // and once by the probe.
        for (int level = 1; level <= cut; ++level)
        {
            const std::string file = "level" + std::to_string(level);
            std::size_t refusals = 0;
            for (const char* error : { "Could not open the level file '", "Could not read the level file '" })
                refusals += Lines(run.printed, error + file + "'").size();
            EXPECT_GE(refusals, 1u) << file << "\n" << run.printed;
        }
        const std::vector<std::string> probed = Lines(run.printed, "scene probe: ");
        ASSERT_EQ(probed.size(), std::size_t(cut + 1)) << run.printed;
        for (int i = 0; i < cut; ++i)
            EXPECT_EQ(probed[i], std::to_string(i + 2) + " -> 1 Menu") << run.printed;
        EXPECT_EQ(probed.back(), "done, state 3") << run.printed;
        const PngCapture menu = Capture(run, 200);
        if (menu.width == 640)
        {
            EXPECT_TRUE(Shows(menu, kMenuSpots[0])) << "the main menu, back from the refused achievements";
        }
        const PngCapture grid = Capture(run, 540);
        if (grid.width == 640)
        {
            EXPECT_TRUE(Shows(grid, kMenuSpots[2])) << "the grid, back from the refused level";
        }
    }
#endif

    // With ORVEL_DRAW_ONLY_CAPTURED_FRAMES=1 the frames between the captures are drawn into the
    // main surface's stand-in and the captured ones in full: the start's black frames, then, after
    // three hundred frames stood in, two frames in a row of the main menu with its title, its
    // curtains and the tab pinned to the right edge; the driver reports no error over the stand-in.
    TEST(GameRun, ARunDrawingOnlyItsCapturedFramesCapturesEachAsDrawnInFull)
    {
        TemporaryFolder work;
        const PlayerRun run = Play(work, ORVEL_GAME_BUNDLE, "captured", work / "Home", 300, "", "2,3,299,300",
            { { "ORVEL_DRAW_ONLY_CAPTURED_FRAMES", "1" } });
        ASSERT_EQ(run.status, 0) << run.printed;
        EXPECT_EQ(run.printed.find("OpenGLES error"), std::string::npos) << run.printed;
        ExpectNoFaultLines(run.printed);
        for (int frame : { 2, 3 })
        {
            const PngCapture start = Capture(run, frame);
            for (const Spot& spot : kMenuSpots)
                EXPECT_TRUE(Shows(start, { spot.name, spot.x, spot.y, { 0, 0, 0 } })) << spot.name << " at frame " << frame;
        }
        for (int frame : { 299, 300 })
        {
            const PngCapture menu = Capture(run, frame);
            EXPECT_TRUE(Shows(menu, kMenuSpots[0])) << "the main menu's title at frame " << frame;
            EXPECT_FALSE(Shows(menu, kMenuSpots[1])) << "the pack list's card at frame " << frame;
            EXPECT_TRUE(Shows(menu, kMenuSpots[3]) && Shows(menu, kMenuSpots[4])) << "the curtain at frame " << frame;
            EXPECT_TRUE(Shows(menu, Spot{ "right-edge tab", 632, 440, { 240, 120, 40 } })) << "the right-edge tab at frame " << frame;
        }
    }

    // A capture a run did not write fails the test that asks for it, with a line naming the file,
    // and its pixels read as transparent black instead of ending the program: the tests after it
    // in the shard still run and report.
    TEST(GameRun, AMissingCaptureFailsItsOwnTestWithALine)
    {
        TemporaryFolder work;
        PlayerRun run{ 0, "the run's output", work / "captures-none" };
        ::testing::TestPartResultArray failures;
        PngCapture missing;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            missing = Capture(run, 7);
        }
        ASSERT_GE(failures.size(), 1);
        EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(run.captures + "/frame7.png"), std::string::npos)
            << failures.GetTestPartResult(0).message();
        for (const Spot& spot : kMenuSpots)
        {
            const unsigned char* p = missing.At(spot.x, spot.y);
            EXPECT_EQ(p[0] + p[1] + p[2] + p[3], 0) << spot.name;
            EXPECT_FALSE(Shows(missing, spot)) << spot.name;
        }
    }
}
