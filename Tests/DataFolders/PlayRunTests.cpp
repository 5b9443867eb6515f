// A new user's whole way into a level and through it: the data-folder builder writes the menu
// scene of the menu runs and, as its level 1, a mode-D aisle whose screens (intro, in-game
// overlay, pause and results, made from the UI library's prefabs) each carry a marker card of
// their own colour. The aisle's clock counts up against thresholds of 1, 2 and 10 seconds, and a
// four-second time limit that fails nothing ends play. orvel-player plays it headless with an
// input script only: Play, the pack-list mode button, the centred pack, the grid's first tile,
// the intro's play, the overlay's pause button and the pause screen's resume, after which the
// limit ends the level and the results count up, then the results' next, which opens level 2's
// intro. The flow's state trace, the level's trace (the results' stars and the texts they show)
// and captures of the intro, the level, the pause screen and the results are checked; a second
// run gives the same traces.

#include <gtest/gtest.h>
#include "TestPaths.h"
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <iterator>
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

    constexpr Rgb kIntroCard = { 230, 200, 40 };
    constexpr Rgb kOverlayCard = { 40, 200, 200 };
    constexpr Rgb kPauseCard = { 200, 40, 200 };
    constexpr Rgb kResultsCard = { 240, 130, 30 };

    // The aisle's camera shows 30 × 20 units (16 pixels a unit), so a screen parked 30 units to the
    // left is out of view.
    constexpr float kAisleHalfHeight = 10.0f;

    // A label of a screen prefab, given by its path under the prefab; it takes the input router's
    // label font.
    nlohmann::json Text(const char* path, float x, float y)
    {
        return { { "path", path },
            { "components", { Transform(x, y),
                { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { { { "ref", "Materials/Sprite" } } } } } } },
                { { "script", "SpriteText" }, { "fields", { { "characterSize", 0.5f } } } } } } };
    }

    nlohmann::json Screen(const char* path, const char* script, nlohmann::json fields, nlohmann::json parts)
    {
        return { { "path", path }, { "components", { { { "script", script }, { "fields", fields } } } }, { "gameObjects", parts } };
    }

    // A reference to a screen prefab's part.
    nlohmann::json Child(const std::string& screen, const char* part, const char* script)
    {
        return { { "ref", screen + "/" + part }, { "script", script } };
    }

    // Every glyph the results write (digits, the clock's colon) as the same block.
    std::string DigitFont()
    {
        std::string d = "info face=\"Digits\" size=8 bold=0\ncommon lineHeight=10 base=8 scaleW=2 scaleH=2 pages=1\n"
                        "page id=0 file=\"white.png\"\nchars count=12\n";
        for (const char c : std::string("0123456789: "))
            d += "char id=" + std::to_string(int(c)) + " x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=3 page=0\n";
        return d;
    }

    // The menu run's resources with the level screens, the bag and the label font added.
    nlohmann::json AisleResources()
    {
        nlohmann::json resources = Resources();
        resources["assets"].push_back(
            { { "path", "Fonts/Digits" }, { "class", "TextAsset" }, { "name", "Digits" }, { "fields", { { "m_Script", DigitFont() } } } });
        nlohmann::json& prefabs = resources["prefabs"];
        for (nlohmann::json& prefab : prefabs)
        {
            if (prefab["path"] == "GameLibraries/Libraries")
            {
                prefab["components"][1]["fields"]["bagPrefab"] = { { "ref", "Props/Bag" } };
                prefab["components"][2]["fields"] = { { "introScreenPrefab", { { "ref", "Screens/Intro" } } },
                    { "resultsScreenPrefab", { { "ref", "Screens/Results" } } }, { "pauseScreenPrefab", { { "ref", "Screens/Pause" } } },
                    { "overlayPrefab", { { "ref", "Screens/Overlay" } } }, { "clockViewPrefab", { { "ref", "Screens/ClockView" } } } };
            }
            if (prefab["path"] == "GameLibraries/Input")
                prefab["components"][0]["fields"] = { { "labelFont", { { "ref", "Fonts/Digits" } } },
                    { "labelFontMaterial", { { "ref", "Materials/Sprite" } } } };
        }
        prefabs.push_back(Screen("Screens/Intro", "LevelIntroScreen",
            { { "playButton", Child("Screens/Intro", "Play", "UIPushButton") }, { "backButton", Child("Screens/Intro", "Back", "UIPushButton") } },
            { Card("Card", 0, 6, 0, 8, 3, kIntroCard), Button("Play", 8, -6, {}, 5, 3), Button("Back", -8, -6, {}, 5, 3) }));
        prefabs.push_back(Screen("Screens/Overlay", "InGameOverlay",
            { { "pauseButton", Child("Screens/Overlay", "Pause", "UIPushButton") },
                { "restartButton", Child("Screens/Overlay", "Restart", "UIPushButton") },
                { "hudAnchor", { { "ref", "Screens/Overlay/Hud" }, { "component", "Transform" } } } },
            { Card("Card", -11, 7, 0, 4, 2, kOverlayCard), Button("Pause", 11, 7, {}, 4, 3), Button("Restart", 11, 2, {}, 4, 3),
                { { "path", "Hud" }, { "components", { Transform(0, 8) } } } }));
        prefabs.push_back(Screen("Screens/Pause", "GameOverScreen",
            { { "resumeButton", Child("Screens/Pause", "Resume", "UIPushButton") }, { "backButton", Child("Screens/Pause", "Back", "UIPushButton") } },
            { Card("Card", 0, -2, 0, 8, 3, kPauseCard), Button("Resume", 0, 4, {}, 5, 3), Button("Back", -9, 4, {}, 4, 3) }));
        nlohmann::json results = Screen("Screens/Results", "ResultsScreen",
            { { "backButton", Child("Screens/Results", "Back", "UIPushButton") }, { "retryButton", Child("Screens/Results", "Retry", "UIPushButton") },
                { "nextButton", Child("Screens/Results", "Next", "UIPushButton") },
                { "clockResultPrefab", { { "ref", "Screens/ClockResult" } } },
                { "resultAnchor", { { "ref", "Screens/Results/Result" }, { "component", "Transform" } } },
                { "stars", { { { "ref", "Screens/Results/Star1" }, { "component", "Transform" } },
                               { { "ref", "Screens/Results/Star2" }, { "component", "Transform" } },
                               { { "ref", "Screens/Results/Star3" }, { "component", "Transform" } } } },
                { "thresholdTexts", { Child("Screens/Results", "Threshold1", "SpriteText"), Child("Screens/Results", "Threshold2", "SpriteText"),
                                        Child("Screens/Results", "Threshold3", "SpriteText") } } },
            { Card("Card", 0, 2, 0, 8, 3, kResultsCard), Button("Back", -9, -7, {}, 4, 2.5f), Button("Retry", 0, -7, {}, 4, 2.5f),
                Button("Next", 9, -7, {}, 4, 2.5f), { { "path", "Result" }, { "components", { Transform(-10, 6) } } },
                { { "path", "Star1" }, { "components", { Transform(-4, -3) } } }, { { "path", "Star2" }, { "components", { Transform(0, -3) } } },
                { { "path", "Star3" }, { "components", { Transform(4, -3) } } }, Text("Threshold1", -4, -4), Text("Threshold2", 0, -4),
                Text("Threshold3", 4, -4) });
        prefabs.push_back(results);
        prefabs.push_back({ { "path", "Screens/ClockView" } });
        prefabs.push_back({ { "path", "Screens/ClockResult" }, { "gameObjects", { Text("ScoreText", 0, 0) } } });
        prefabs.push_back(nlohmann::json::parse(R"({ "path": "Props/Bag", "components": [ { "script": "BagController" }, { "script": "TiltGravity" } ],
            "gameObjects": [ { "path": "Interior", "components": [ { "script": "BagGrid", "fields": { "width": 8, "height": 12 } } ] } ] })"));
        return resources;
    }

    // Level 1 of every pack: a mode D with its level set-up (a clock of 1/2/10 seconds, more time
    // being better), a four-second time limit whose end finishes the bag without failing, the
    // delivery, and the trace.
    nlohmann::json Aisle()
    {
        nlohmann::json objects = { Camera(kLevelBackground, kAisleHalfHeight, -30.0f),
            { { "path", "Trace" }, { "components", { { { "script", "PlayRunTrace" } } } } } };
        for (const char* part : { R"({ "path": "Mode", "components": [ { "script": "GameModeD",
                                        "fields": { "ruleObjects": [ { "ref": "TimeLimit" } ] } } ] })",
                 R"({ "path": "LevelSetup", "components": [
                        { "script": "HudStars", "fields": { "threshold1": 1, "threshold2": 2, "threshold3": 10, "starDelay": 0.2 } },
                        { "script": "LevelSetup", "fields": { "objective": { "ref": "LevelSetup", "script": "HudStars" } } } ] })",
                 R"({ "path": "TimeLimit", "components": [ { "script": "HintRule",
                        "fields": { "timeLimit": 4.0, "kind": 0, "triggerAction": 2 } } ] })",
                 R"({ "path": "RandomEvents", "components": [ { "script": "RandomEventSet",
                        "fields": { "triggerObjects": [ { "ref": "Delivery" } ] } } ] })",
                 R"({ "path": "Delivery", "components": [ { "script": "RandomEventTrigger" } ] })" })
            objects.push_back(nlohmann::json::parse(part));
        return { { "name", "Levels/Level1.level" }, { "gameObjects", objects }, { "assets", SpriteAssets() } };
    }

    nlohmann::json PlayRunScene()
    {
        nlohmann::json scene = MenuRunScene();
        scene["levels"] = { MenuLevel(), Aisle() };
        scene["resources"] = AisleResources();
        return scene;
    }

    // Taps at points of the view from its top left; in the aisle a unit is 16 pixels and the
    // view's centre is the world's origin.
    const char* const kInput =
        "1.0 touch a began 240 260\n1.1 touch a ended 240 260\n"      // Play
        "2.0 touch b began 90 260\n2.1 touch b ended 90 260\n"        // the pack-list mode button
        "4.0 touch c began 240 140\n4.1 touch c ended 240 140\n"      // the centred pack
        "5.5 touch d began 150 120\n5.6 touch d ended 150 120\n"      // the grid's first tile
        "9.0 touch e began 368 256\n9.1 touch e ended 368 256\n"      // the intro's play
        "10.5 touch f began 416 48\n10.6 touch f ended 416 48\n"      // the overlay's pause button
        "12.0 touch g began 240 96\n12.1 touch g ended 240 96\n"      // the pause screen's resume
        "18.5 touch h began 384 272\n18.6 touch h ended 384 272\n";   // the results' next

    constexpr int kFrames = 660;

    // Where each screen's card shows, in pixels from the view's top left.
    struct CardSpot { const char* name; int x, y; Rgb card; };
    const CardSpot kMarkers[] = { { "intro", 240, 64, kIntroCard }, { "overlay", 64, 48, kOverlayCard }, { "pause", 240, 192, kPauseCard },
        { "results", 240, 128, kResultsCard } };

    // The capture frames (30 a second) and the cards each must show; the others must not show.
    struct Shot { const char* name; int frame; std::vector<std::string> shown; };
    const Shot kShots[] = { { "intro", 230, { "intro" } }, { "level", 300, { "overlay" } }, { "pause", 345, { "pause", "overlay" } },
        { "results", 540, { "results" } } };

    std::string CaptureFrames()
    {
        std::string frames;
        for (const Shot& s : kShots)
            frames += (frames.empty() ? "" : ",") + std::to_string(s.frame);
        return frames;
    }

    struct PlayRunResult : PlayerRun { std::vector<std::string> steps; };

    PlayRunResult Play(TemporaryFolder& work, const std::string& bundle, const std::string& tag)
    {
        PlayRunResult run;
        static_cast<PlayerRun&>(run) = PlayWithInput(work, bundle, tag, kInput, kFrames, CaptureFrames());
        run.steps = Lines(run.printed, "play run: ");
        return run;
    }

    std::vector<std::string> Untimed(const std::vector<std::string>& steps)
    {
        std::vector<std::string> kept;
        for (const std::string& step : steps)
            kept.push_back(step.substr(0, step.rfind(" at frame ")));
        return kept;
    }

    TEST(PlayRun, FromLaunchThroughTheMenusIntoALevelItsPauseScreenAndItsResults)
    {
        TemporaryFolder work;
        const std::string bundle = work / "Bundle";
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
            ORVEL_SCENE_SCRIPTS_DIR, work.Write("play.json", PlayRunScene().dump()), bundle });
        ASSERT_EQ(built.status, 0) << built.output << built.errors;

        const PlayRunResult first = Play(work, bundle, "a");
        const std::vector<std::string> states = { "1", "2", "3", "4", "4" };
        EXPECT_EQ(first.states, states) << first.printed;

        // The level's steps in order, each at its frame.
        const char* const expected[] = {
            "intro of level 1 up, play on",
            "playing, overlay on",
            "paused, time scale 0",
            "resumed, time scale 1",
            "results: passed True, stars 110, new best True, score 0:04, thresholds 0:01|0:02|0:10, record wins 1 stars 2",
            "intro of level 2 up, play on",
        };
        ASSERT_EQ(first.steps.size(), std::size(expected)) << first.printed;
        std::vector<int> at;
        for (std::size_t i = 0; i < first.steps.size(); ++i)
        {
            const std::size_t cut = first.steps[i].rfind(" at frame ");
            ASSERT_NE(cut, std::string::npos) << first.steps[i];
            EXPECT_EQ(first.steps[i].substr(0, cut), expected[i]);
            at.push_back(std::atoi(first.steps[i].c_str() + cut + 10));
        }
        // Each capture falls while its screen is the one in front.
        const int from[] = { at[0], at[1], at[2], at[4] };
        const int until[] = { at[1], at[2], at[3], at[5] };
        for (std::size_t i = 0; i < std::size(kShots); ++i)
        {
            EXPECT_LT(from[i], kShots[i].frame) << kShots[i].name << "\n" << first.printed;
            EXPECT_GT(until[i], kShots[i].frame) << kShots[i].name << "\n" << first.printed;
        }
        for (const Shot& shot : kShots)
        {
            PngCapture capture;
            const std::string file = first.captures + "/frame" + std::to_string(shot.frame) + ".png";
            ASSERT_TRUE(DecodePngCapture(file, capture)) << file << "\n" << first.printed;
            ASSERT_EQ(capture.width, 480);
            ASSERT_EQ(capture.height, 320);
            for (const CardSpot& m : kMarkers)
            {
                const unsigned char* p = capture.At(m.x, m.y);
                const bool shows = std::abs(p[0] - m.card.r) <= 3 && std::abs(p[1] - m.card.g) <= 3 && std::abs(p[2] - m.card.b) <= 3;
                const bool wanted = std::find(shot.shown.begin(), shot.shown.end(), m.name) != shot.shown.end();
                EXPECT_EQ(shows, wanted) << shot.name << " capture, " << m.name << " card: " << int(p[0]) << " " << int(p[1]) << " "
                                         << int(p[2]);
            }
        }

        const PlayRunResult second = Play(work, bundle, "b");
        EXPECT_EQ(second.states, first.states) << "a second run gives the same trace\n" << second.printed;
        // The frame an intro comes up on follows its level's load, which finishes off the main thread;
        // the steps, and the frames of what the taps in the level bring about, are the same.
        EXPECT_EQ(Untimed(second.steps), Untimed(first.steps)) << "a second run gives the same trace\n" << second.printed;
        for (std::size_t i = 1; i + 1 < first.steps.size() && i + 1 < second.steps.size(); ++i)
            EXPECT_EQ(second.steps[i], first.steps[i]) << "a second run gives the same trace\n" << second.printed;
    }
}
#endif
