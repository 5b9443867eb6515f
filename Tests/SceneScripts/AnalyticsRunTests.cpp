// The game's analytics in the real player over a builder-made bundle: a script brings the game
// root up and moves to the main menu; the shell then sends the application to the background and
// back (an input script). The player's output must show the session opened once, ended by the
// pause with its queue flushed, and opened again by the resume back in the main menu. A second
// run plays a level of a game mode between start-up and the pause; the native service stand-in's
// journal (written to a file) then shows the launch ad's sequence, the pause and the resume.

#include <gtest/gtest.h>
#include "TestPaths.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#if defined(ORVEL_GAME_PROBES)
namespace
{
    std::string AnalyticsScene()
    {
        nlohmann::json level = { { "name", "Levels/Menu.level" },
            { "gameObjects", { { { "path", "Analytics" }, { "components", { { { "script", "AnalyticsRun" } } } } } } } };
        nlohmann::json scene;
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll",
            "Assembly-GameProbes.dll" };
        scene["levels"] = nlohmann::json::array({ std::move(level) });
        return scene.dump();
    }

    // The "analytics: " lines of the output, in order.
    std::vector<std::string> AnalyticsLines(const std::string& output)
    {
        std::vector<std::string> lines;
        std::size_t at = 0;
        while ((at = output.find("analytics: ", at)) != std::string::npos)
        {
            const std::size_t end = output.find('\n', at);
            lines.push_back(output.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? output.size() : end;
        }
        return lines;
    }
}

namespace
{
    std::string LevelScene()
    {
        nlohmann::json menu = { { "name", "Levels/Menu.level" },
            { "gameObjects", { { { "path", "Services" }, { "components", { { { "script", "LevelServicesRun" } } } } } } } };
        nlohmann::json aisle = { { "name", "Levels/Aisle.level" },
            { "gameObjects", { { { "path", "Mode" }, { "components", { { { "script", "GameModeC" } } } } } } } };
        nlohmann::json scene;
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll",
            "Assembly-GameProbes.dll" };
        scene["levels"] = nlohmann::json::array({ std::move(menu), std::move(aisle) });
        return scene.dump();
    }

    std::vector<std::string> FileLines(const std::string& path)
    {
        std::vector<std::string> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
}

TEST(AnalyticsRuns, ALevelBetweenStartUpAndAShellPauseAsTheServicesJournalShowsIt)
{
    TemporaryFolder folder;
    const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
        ORVEL_SCENE_SCRIPTS_DIR, folder.Write("level.json", LevelScene()), folder / "Bundle" });
    ASSERT_EQ(built.status, 0) << built.output << built.errors;
    const std::string script = folder.Write("pause.txt", "3.0 app resign\n3.0 app background\n4.0 app foreground\n4.0 app active\n");
    const std::string journal = folder / "journal.txt";
    const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", folder / "Bundle", "--frames", "360", "--input-script",
        script }, { { "XDG_DATA_HOME", folder / "Home" }, { "ORVEL_SERVICE_JOURNAL", journal } });
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    const std::vector<std::string> lines = FileLines(journal);
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    const std::string context = all + run.output + run.errors;

    // Each call by its name, an event by the event's name.
    const std::string eventCall = "_flurryLogEventWithParameters(\"";
    std::vector<std::string> names;
    for (const std::string& line : lines)
        names.push_back(line.compare(0, eventCall.size(), eventCall) == 0
            ? line.substr(eventCall.size(), line.find('"', eventCall.size()) - eventCall.size())
            : line);
    auto count = [&](const std::string& name) { return std::count(names.begin(), names.end(), name); };
    auto first = [&](const std::string& name, std::size_t from = 0) {
        return (std::size_t)(std::find(names.begin() + (std::ptrdiff_t)std::min(from, names.size()), names.end(), name) - names.begin());
    };
    EXPECT_EQ(1, count("_flurryStartSession(\"" + std::string("PLAYERRUNKEY01234567") + "\")")) << context;

    // The launch sequence: the launch ad is asked for in the main menu, the stand-in's failure
    // reply arrives, and no other ad is asked for in this build's variant.
    const std::size_t menu = first("Enter_MainMenu");
    const std::size_t launch = first("_chartBoostShowInterstitial(\"Launch\")");
    const std::size_t level = first("Enter_Playing");
    ASSERT_LT(level, names.size()) << context;
    EXPECT_LT(menu, launch) << context;
    EXPECT_LT(launch, level) << context;
    EXPECT_EQ(1, std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.find("ShowInterstitial") != std::string::npos; }))
        << context;
    EXPECT_NE(std::string::npos, (run.output + run.errors).find("Interstitial failed to load: Launch")) << context;

    // The pause in the level: its leave, the states, the summary with every pack and the build,
    // all at once; then the resume back into the level.
    std::vector<std::string> pause = { "Leave_00_COR_00", "StateTime_Playing", "Enter_Background", "Session" };
    for (const char* pack : { "00_COR", "01_MAR", "02_BAK", "03_DEL", "04_GRE", "05_BUT", "06_FIS", "07_DAI", "08_SUP", "09_BON" })
        pause.push_back(std::string("PackTime_") + pack);
    // The resume resets the social network's login behaviour at once; the new session's events
    // are sent from the queue in the following frames.
    for (const char* name : { "LastLevel_None", "Build", "_facebookSetSessionLoginBehavior(i3)", "StateTime_Background", "Enter_Playing" })
        pause.push_back(name);
    const std::size_t leave = first("Leave_00_COR_00");
    ASSERT_LE(leave + pause.size(), names.size()) << context;
    EXPECT_EQ(pause, std::vector<std::string>(names.begin() + (std::ptrdiff_t)leave, names.begin() + (std::ptrdiff_t)(leave + pause.size())))
        << context;
    EXPECT_NE(std::string::npos, lines[leave].find("\\\"leaveReason\\\":\\\"DuringAttempt\\\"")) << lines[leave];
    EXPECT_NE(std::string::npos, lines[leave].find("\\\"leaveKind\\\":\\\"Background\\\"")) << lines[leave];
    EXPECT_NE(std::string::npos, lines[leave].find("\\\"score\\\":\\\"120\\\"")) << "the record's score: " << lines[leave];
    EXPECT_NE(std::string::npos, lines[leave + 3].find("\\\"sessions\\\":\\\"1\\\"")) << "the first session recorded: " << lines[leave + 3];
    EXPECT_NE(std::string::npos, lines[leave + 4].find("\\\"starts\\\":\\\"1\\\"")) << "the level's start: " << lines[leave + 4];
}

TEST(AnalyticsRuns, AShellPauseEndsTheSessionAndTheResumeOpensItAgain)
{
    TemporaryFolder folder;
    const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
        ORVEL_SCENE_SCRIPTS_DIR, folder.Write("menu.json", AnalyticsScene()), folder / "Bundle" });
    ASSERT_EQ(built.status, 0) << built.output << built.errors;
    const std::string script = folder.Write("pause.txt", "0.5 app resign\n0.5 app background\n1.0 app foreground\n1.0 app active\n");

    const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", folder / "Bundle", "--frames", "90", "--input-script",
        script }, { { "XDG_DATA_HOME", folder / "Home" } });
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    const std::vector<std::string> lines = AnalyticsLines(run.output + run.errors);
    const std::vector<std::string> expected = {
        "analytics: session=open state=3 previous=0 queue=2 service=opened",
        "analytics: session=ended state=2 previous=3 queue=0 service=opened",
        "analytics: session=open state=3 previous=2 queue=2 service=opened",
    };
    EXPECT_EQ(lines, expected) << run.output << run.errors;
}
#endif
