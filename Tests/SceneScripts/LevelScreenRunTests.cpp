// A level of the rule-based modes in the real player over a builder-made bundle: the resources
// hold the game's two library prefabs, whose UI library names the intro, results and pause screens,
// the in-game overlay and the score widget's view, and whose prefab library names the bag (prefabs
// of the resources); the aisle level holds a mode (D, or B) with its level set-up (a counter of
// 10/20/30) and its delivery. A probe script plays it: from the menu into level 1, the intro's play, 25
// points and the bag's end, the results, next, and level 2's intro. A second bundle adds a failing
// five-second time limit: the results explain the loss, retry plays the level again without its
// intro, and the pause screen's back returns to the level grid. The log must show each step in
// order; two runs of a bundle give the same steps.

#include <gtest/gtest.h>
#include "TestPaths.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#if defined(ORVEL_GAME_PROBES)
namespace
{
    // The resources: the two library prefabs, the screens the UI library names and the bag.
    const char* const kResources = R"({ "prefabs": [
        { "path": "GameLibraries/Libraries", "active": false, "components": [
            { "script": "SoundLibraryData" }, { "script": "PrefabLibrary", "fields": { "bagPrefab": { "ref": "Props/Bag" } } },
            { "script": "UIPrefabLibrary", "fields": {
                "introScreenPrefab": { "ref": "Screens/Intro" }, "resultsScreenPrefab": { "ref": "Screens/Results" },
                "pauseScreenPrefab": { "ref": "Screens/Pause" }, "overlayPrefab": { "ref": "Screens/Overlay" },
                "counterViewPrefab": { "ref": "Screens/CounterView" } } } ] },
        { "path": "GameLibraries/Settings", "active": false, "components": [ { "script": "SettingsLibrary" } ] },
        { "path": "Screens/Intro", "components": [ { "script": "LevelIntroScreen", "fields": {
                "playButton": { "ref": "Screens/Intro/Play", "script": "UIPushButton" },
                "backButton": { "ref": "Screens/Intro/Back", "script": "UIPushButton" } } } ],
          "gameObjects": [ { "path": "Play", "components": [ { "script": "UIPushButton" } ] },
                           { "path": "Back", "components": [ { "script": "UIPushButton" } ] } ] },
        { "path": "Screens/Results", "components": [ { "script": "ResultsScreen", "fields": {
                "backButton": { "ref": "Screens/Results/Back", "script": "UIPushButton" },
                "retryButton": { "ref": "Screens/Results/Retry", "script": "UIPushButton" },
                "nextButton": { "ref": "Screens/Results/Next", "script": "UIPushButton" } } } ],
          "gameObjects": [ { "path": "Back", "components": [ { "script": "UIPushButton" } ] },
                           { "path": "Retry", "components": [ { "script": "UIPushButton" } ] },
                           { "path": "Next", "components": [ { "script": "UIPushButton" } ] } ] },
        { "path": "Screens/Pause", "components": [ { "script": "GameOverScreen", "fields": {
                "resumeButton": { "ref": "Screens/Pause/Resume", "script": "UIPushButton" } } } ],
          "gameObjects": [ { "path": "Resume", "components": [ { "script": "UIPushButton" } ] } ] },
        { "path": "Screens/Overlay", "components": [ { "script": "InGameOverlay", "fields": {
                "pauseButton": { "ref": "Screens/Overlay/Pause", "script": "UIPushButton" },
                "restartButton": { "ref": "Screens/Overlay/Restart", "script": "UIPushButton" },
                "hudAnchor": { "ref": "Screens/Overlay/Hud", "component": "Transform" } } } ],
          "gameObjects": [ { "path": "Pause", "components": [ { "script": "UIPushButton" } ] },
                           { "path": "Restart", "components": [ { "script": "UIPushButton" } ] },
                           { "path": "Hud" } ] },
        { "path": "Screens/CounterView" },
        { "path": "Props/Bag", "components": [ { "script": "BagController" }, { "script": "TiltGravity" } ],
          "gameObjects": [ { "path": "Interior", "components": [ { "script": "BagGrid", "fields": { "width": 8, "height": 12 } } ] } ] }
        ] })";

    // The start level (the menu, with the probe) and the aisle: a mode D, its level set-up with
    // a counter of 10/20/30, and its delivery.
    const char* const kLevels = R"([
        { "name": "Levels/Menu.level", "gameObjects": [ { "path": "Run", "components": [ { "script": "LevelScreensRun" } ] } ] },
        { "name": "Levels/Aisle.level", "gameObjects": [
            { "path": "Mode", "components": [ { "script": "GameModeD" } ] },
            { "path": "LevelSetup", "components": [
                { "script": "HudCounter", "fields": { "threshold1": 10, "threshold2": 20, "threshold3": 30, "countUpRate": 50.0 } },
                { "script": "LevelSetup", "fields": { "objective": { "ref": "LevelSetup", "script": "HudCounter" } } } ] },
            { "path": "RandomEvents", "components": [ { "script": "RandomEventSet", "fields": {
                "triggerObjects": [ { "ref": "Delivery" } ] } } ] },
            { "path": "Delivery", "components": [ { "script": "RandomEventTrigger" } ] } ] } ])";

    // With `timeLimit`, the aisle's mode checks a failing five-second time limit that ends play,
    // and the probe lets it run out.
    std::string LevelScreensScene(bool timeLimit = false, const char* modeScript = "GameModeD")
    {
        nlohmann::json scene;
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll",
            "Assembly-GameProbes.dll" };
        scene["levels"] = nlohmann::json::parse(kLevels);
        scene["levels"][1]["gameObjects"][0]["components"][0]["script"] = modeScript;
        if (timeLimit)
        {
            scene["levels"][0]["gameObjects"][0]["components"][0]["fields"] = { { "loseByTime", true } };
            nlohmann::json& aisle = scene["levels"][1]["gameObjects"];
            aisle[0]["components"][0]["fields"] = { { "ruleObjects", nlohmann::json::array({ { { "ref", "TimeLimit" } } }) } };
            aisle.push_back(nlohmann::json::parse(R"({ "path": "TimeLimit", "components": [ { "script": "HintRule",
                "fields": { "timeLimit": 5.0, "kind": 1, "triggerAction": 2 } } ] })"));
        }
        scene["resources"] = nlohmann::json::parse(kResources);
        return scene.dump();
    }

    std::vector<std::string> RunLines(const std::string& output)
    {
        std::vector<std::string> lines;
        const std::string prefix = "level run: ";
        std::size_t at = 0;
        while ((at = output.find(prefix, at)) != std::string::npos)
        {
            const std::size_t end = output.find('\n', at);
            lines.push_back(output.substr(at + prefix.size(), end == std::string::npos ? std::string::npos : end - at - prefix.size()));
            at = end == std::string::npos ? output.size() : end;
        }
        return lines;
    }

    std::vector<std::string> PlayOnce(TemporaryFolder& folder, const std::string& bundle, const char* home, std::string& context)
    {
        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", bundle, "--frames", "900" },
            { { "XDG_DATA_HOME", folder / home } });
        context = run.output + run.errors;
        EXPECT_EQ(run.status, 0) << context;
        return RunLines(context);
    }
}

// Modes D and B (whose play waits for the bag's end once nothing is left to deliver) alike.
TEST(LevelScreenRuns, ALevelGoesFromItsIntroToItsResultsAndNextOpensTheSecondLevel)
{
    for (const char* modeScript : { "GameModeD", "GameModeB" })
    {
        TemporaryFolder folder;
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
            ORVEL_SCENE_SCRIPTS_DIR, folder.Write("level.json", LevelScreensScene(false, modeScript)), folder / "Bundle" });
        ASSERT_EQ(built.status, 0) << modeScript << built.output << built.errors;
        std::string context;
        const std::vector<std::string> lines = PlayOnce(folder, folder / "Bundle", "First", context);
        const std::vector<std::string> expected = {
            "play level 1",
            "intro of level 1 up, buttons on",
            "playing: state 1, overlay on",
            "results: passed True, stars 110, new best True, record wins 1 stars 2 best 25",
            "intro of level 2 up, buttons on",
            "done",
        };
        EXPECT_EQ(lines, expected) << modeScript << "\n" << context;
        std::string again;
        EXPECT_EQ(PlayOnce(folder, folder / "Bundle", "Second", again), lines) << modeScript << "\n" << again;
    }
}

TEST(LevelScreenRuns, ALevelLostByItsTimeLimitRetriesWithoutTheIntroAndGoesBackToTheGrid)
{
    TemporaryFolder folder;
    const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
        ORVEL_SCENE_SCRIPTS_DIR, folder.Write("level.json", LevelScreensScene(true)), folder / "Bundle" });
    ASSERT_EQ(built.status, 0) << built.output << built.errors;
    std::string context;
    const std::vector<std::string> lines = PlayOnce(folder, folder / "Bundle", "First", context);
    const std::vector<std::string> expected = {
        "play level 1",
        "intro of level 1 up, buttons on",
        "playing: state 1, time limit 0:05",
        "results: passed False, failed rule HintRule, end reason 1, goal area off, time-up panel none, record losses 1",
        "replayed: intro skipped, replay flag cleared",
        "paused: time scale 0, pause screen open",
        "back in the level grid, time scale 1",
        "done",
    };
    EXPECT_EQ(lines, expected) << context;
    std::string again;
    EXPECT_EQ(PlayOnce(folder, folder / "Bundle", "Second", again), lines) << again;
}
#endif
