// The game's analytics in the real player over a builder-made bundle: a script brings the game
// root up and moves to the main menu; the shell then sends the application to the background and
// back (an input script). The player's output must show the session opened once, ended by the
// pause with its queue flushed, and opened again by the resume back in the main menu.

#include <gtest/gtest.h>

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
