// The banner's refresh at a scene change in the real player, over a builder-made bundle of two
// levels: the first holds a script that sets a banner build up and runs the banner's refresh
// routine; the second is the refresh scene the routine loads asynchronously by name. The output
// must show the scene loaded, then the refresh in that scene RefreshSettle (0.3 s) of game time
// after the load, with the delayed request pending.

#include <gtest/gtest.h>
#include "TestPaths.h"

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#if defined(ORVEL_GAME_PROBES)
namespace
{
    std::string BannerScene()
    {
        nlohmann::json start = { { "name", "Levels/Start.level" },
            { "gameObjects", { { { "path", "Banner" }, { "components", { { { "script", "BannerRefreshRun" } } } } } } } };
        nlohmann::json refreshing = { { "name", "Levels/BannerRefreshing.level" },
            { "gameObjects", { { { "path", "Marker" } } } } };
        nlohmann::json scene;
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll",
            "Assembly-GameProbes.dll" };
        scene["levels"] = nlohmann::json::array({ std::move(start), std::move(refreshing) });
        return scene.dump();
    }

    // The text after `prefix` on its line, or "" when the output has no such line.
    std::string LineAfter(const std::string& output, const std::string& prefix)
    {
        const std::size_t at = output.find(prefix);
        if (at == std::string::npos)
            return "";
        const std::size_t from = at + prefix.size();
        return output.substr(from, output.find('\n', from) - from);
    }
}

TEST(BannerRun, TheRefreshRoutineLoadsTheRefreshSceneAndRefreshesAFixedPauseAfterIt)
{
    TemporaryFolder folder;
    const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
        ORVEL_SCENE_SCRIPTS_DIR, folder.Write("banner.json", BannerScene()), folder / "Bundle" });
    ASSERT_EQ(built.status, 0) << built.output << built.errors;
    const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", folder / "Bundle", "--frames", "60" },
        { { "XDG_DATA_HOME", folder / "Home" } });
    const std::string output = run.output + run.errors;
    ASSERT_EQ(run.status, 0) << output;

    EXPECT_EQ("False", LineAfter(output, "banner run: first check ")) << output;
    EXPECT_EQ(0u, LineAfter(output, "banner run: refresh starts in ").find("Start at ")) << output;
    const std::string loaded = LineAfter(output, "banner run: loaded ");
    EXPECT_EQ(0u, loaded.find("BannerRefreshing at ")) << output;

    // The refresh comes in the refresh scene once the load has ended and 0.3 s of game time have
    // passed (within a few of the player's steps), with its delayed request pending.
    const std::string refreshed = LineAfter(output, "banner run: refreshed in ");
    ASSERT_EQ(0u, refreshed.find("BannerRefreshing ")) << output;
    float after = -1.0f;
    ASSERT_EQ(1, std::sscanf(refreshed.c_str() + std::string("BannerRefreshing ").size(), "%f", &after)) << refreshed;
    EXPECT_GE(after, 0.3f) << refreshed;
    EXPECT_LT(after, 0.3f + 0.1f) << refreshed;
    EXPECT_NE(std::string::npos, refreshed.find("request pending True")) << refreshed;
}
#endif
