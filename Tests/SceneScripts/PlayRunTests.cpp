// A new user's whole way into a level and through it: the data-folder builder writes the menu
// scene of the menu runs and, as its level 1, a mode-D aisle over the bag world (the bag, the still
// belt with one grocery laid on it, a meter of 5, 10 and 900 points) whose screens (intro, in-game
// overlay, pause and results, made from the UI library's prefabs) each carry a marker card of
// their own colour. orvel-player plays it headless with an input script only: Play, the pack-list
// mode button, the centred pack, the grid's first tile, the intro's play, the overlay's pause
// button and the pause screen's resume, then one drag of the grocery from the belt into the bag,
// which meets the goal: the bag finishes, the results count up, light the stars and enable the
// buttons, and the results' next opens level 2's intro. The flow's state trace, the level's trace
// (the results' stars and the texts they show) and captures of the intro, the level, the pause
// screen and the results are checked; a second run gives the same traces.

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
#include "Tests/SceneScripts/BagRunLevel.h"
#include "Tests/SceneScripts/MenuRunScene.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#if defined(ORVEL_GAME_PROBES)
namespace
{
    using namespace MenuRunData;

    constexpr Rgb kIntroCard = { 230, 200, 40 };
    constexpr Rgb kOverlayCard = { 40, 200, 200 };
    constexpr Rgb kPauseCard = { 200, 40, 200 };
    constexpr Rgb kResultsCard = { 240, 130, 30 };

    // The aisle's camera looks at (4, 8), the middle of the bag and the belt, and shows 30 × 20
    // units (16 pixels a unit); a screen parked 30 units to the left is out of view. The screens'
    // parts are placed around that middle.
    constexpr float kAisleHalfHeight = 10.0f;
    constexpr float kMidX = 4.0f, kMidY = 8.0f;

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

    // The sprite assets with the sprite shader in the transparent queue: the level's screens draw
    // after the bag world's opaque cubes and over them, as they do not write depth.
    nlohmann::json OverOpaque(nlohmann::json assets)
    {
        for (nlohmann::json& asset : assets)
            if (asset["path"] == "Shaders/Sprite")
            {
                std::string source = asset["fields"]["m_Script"];
                const std::string pass = "SubShader { Pass {";
                source.replace(source.find(pass), pass.size(), "SubShader { Tags { \"Queue\"=\"Transparent\" } Pass {");
                asset["fields"]["m_Script"] = source;
            }
        return assets;
    }

    // The menu run's resources with the level screens, the bag and the label font added.
    nlohmann::json AisleResources()
    {
        nlohmann::json resources = Resources();
        resources["assets"] = OverOpaque(resources["assets"]);
        resources["assets"].push_back(
            { { "path", "Fonts/Digits" }, { "class", "TextAsset" }, { "name", "Digits" }, { "fields", { { "m_Script", DigitFont() } } } });
        nlohmann::json& prefabs = resources["prefabs"];
        for (nlohmann::json& prefab : prefabs)
        {
            if (prefab["path"] == "GameLibraries/Libraries")
            {
                prefab["components"][1]["fields"]["bagPrefab"] = { { "ref", "Props/Bag" } };
                prefab["components"][1]["fields"]["draggingPrefab"] = { { "ref", "GameLibraries/Dragging" } };
                prefab["components"][2]["fields"] = { { "introScreenPrefab", { { "ref", "Screens/Intro" } } },
                    { "resultsScreenPrefab", { { "ref", "Screens/Results" } } }, { "pauseScreenPrefab", { { "ref", "Screens/Pause" } } },
                    { "overlayPrefab", { { "ref", "Screens/Overlay" } } }, { "meterViewPrefab", { { "ref", "Screens/MeterView" } } } };
            }
            if (prefab["path"] == "GameLibraries/Input")
                prefab["components"][0]["fields"] = { { "labelFont", { { "ref", "Fonts/Digits" } } },
                    { "labelFontMaterial", { { "ref", "Materials/Sprite" } } } };
        }
        prefabs.push_back(Screen("Screens/Intro", "LevelIntroScreen",
            { { "playButton", Child("Screens/Intro", "Play", "UIPushButton") }, { "backButton", Child("Screens/Intro", "Back", "UIPushButton") } },
            { Card("Card", kMidX, kMidY + 6, 0, 8, 3, kIntroCard), Button("Play", kMidX + 8, kMidY - 6, {}, 5, 3),
                Button("Back", kMidX - 8, kMidY - 6, {}, 5, 3) }));
        prefabs.push_back(Screen("Screens/Overlay", "InGameOverlay",
            { { "pauseButton", Child("Screens/Overlay", "Pause", "UIPushButton") },
                { "restartButton", Child("Screens/Overlay", "Restart", "UIPushButton") },
                { "hudAnchor", { { "ref", "Screens/Overlay/Hud" }, { "component", "Transform" } } } },
            { Card("Card", kMidX - 11, kMidY + 7, 0, 4, 2, kOverlayCard), Button("Pause", kMidX - 11, kMidY + 2, {}, 4, 3),
                Button("Restart", kMidX - 11, kMidY - 3, {}, 4, 3),
                { { "path", "Hud" }, { "components", { Transform(kMidX, kMidY + 8) } } } }));
        prefabs.push_back(Screen("Screens/Pause", "GameOverScreen",
            { { "resumeButton", Child("Screens/Pause", "Resume", "UIPushButton") }, { "backButton", Child("Screens/Pause", "Back", "UIPushButton") } },
            { Card("Card", kMidX, kMidY - 2, 0, 8, 3, kPauseCard), Button("Resume", kMidX, kMidY + 4, {}, 5, 3),
                Button("Back", kMidX - 9, kMidY + 4, {}, 4, 3) }));
        nlohmann::json results = Screen("Screens/Results", "ResultsScreen",
            { { "backButton", Child("Screens/Results", "Back", "UIPushButton") }, { "retryButton", Child("Screens/Results", "Retry", "UIPushButton") },
                { "nextButton", Child("Screens/Results", "Next", "UIPushButton") },
                { "meterResultPrefab", { { "ref", "Screens/MeterResult" } } },
                { "resultAnchor", { { "ref", "Screens/Results/Result" }, { "component", "Transform" } } },
                { "stars", { { { "ref", "Screens/Results/Star1" }, { "component", "Transform" } },
                               { { "ref", "Screens/Results/Star2" }, { "component", "Transform" } },
                               { { "ref", "Screens/Results/Star3" }, { "component", "Transform" } } } },
                { "thresholdTexts", { Child("Screens/Results", "Threshold1", "SpriteText"), Child("Screens/Results", "Threshold2", "SpriteText"),
                                        Child("Screens/Results", "Threshold3", "SpriteText") } } },
            { Card("Card", kMidX, kMidY + 2, 0, 8, 3, kResultsCard), Button("Back", kMidX - 9, kMidY - 7, {}, 4, 2.5f),
                Button("Retry", kMidX, kMidY - 7, {}, 4, 2.5f), Button("Next", kMidX + 9, kMidY - 7, {}, 4, 2.5f),
                { { "path", "Result" }, { "components", { Transform(kMidX - 10, kMidY + 6) } } },
                { { "path", "Star1" }, { "components", { Transform(kMidX - 4, kMidY - 3) } } },
                { { "path", "Star2" }, { "components", { Transform(kMidX, kMidY - 3) } } },
                { { "path", "Star3" }, { "components", { Transform(kMidX + 4, kMidY - 3) } } }, Text("Threshold1", kMidX - 4, kMidY - 4),
                Text("Threshold2", kMidX, kMidY - 4), Text("Threshold3", kMidX + 4, kMidY - 4) });
        prefabs.push_back(results);
        prefabs.push_back({ { "path", "Screens/MeterView" } });
        prefabs.push_back({ { "path", "Screens/MeterResult" }, { "gameObjects", { Text("ScoreText", 0, 0) } } });
        prefabs.push_back({ { "path", "GameLibraries/Dragging" }, { "components", { { { "script", "DragController" } } } } });
        prefabs.push_back(nlohmann::json::parse(R"({ "path": "Props/Bag", "components": [ { "script": "BagController" }, { "script": "TiltGravity" } ],
            "gameObjects": [ { "path": "Interior", "components": [ { "script": "BagGrid", "fields": { "width": 8, "height": 12 } } ] } ] })"));
        return resources;
    }

    // Level 1 of every pack: the bag world's mode-D aisle with one grocery on the belt, worth ten
    // points in the bag, against a meter of 5, 10 and 900 points; and the trace.
    nlohmann::json Aisle()
    {
        nlohmann::json camera = Camera(kLevelBackground, kAisleHalfHeight, -30.0f);
        camera["components"][0] = Transform(kMidX, kMidY, -30.0f);
        nlohmann::json objects = { camera, { { "path", "Trace" }, { "components", { { { "script", "PlayRunTrace" } } } } } };
        BagRunData::AddBag(objects);
        BagRunData::AddBeltAndDelivery(objects, 1);
        for (nlohmann::json& part : BagRunData::ModeDAisle(5, 10, 900))
            objects.push_back(std::move(part));
        nlohmann::json assets = OverOpaque(SpriteAssets());
        for (nlohmann::json& asset : BagRunData::Materials(1))
            assets.push_back(std::move(asset));
        return { { "name", "Levels/Level1.level" }, { "gameObjects", objects }, { "prefabs", { BagRunData::ScoredGroceryPrefab(1) } },
            { "assets", assets } };
    }

    nlohmann::json PlayRunScene()
    {
        nlohmann::json scene = MenuRunScene();
        scene["levels"] = { MenuLevel(), Aisle() };
        scene["resources"] = AisleResources();
        BagRunData::AddBagWorldManagers(scene);
        return scene;
    }

    // Taps at points of the view from its top left; in the aisle a unit is 16 pixels and the
    // view's centre is (4, 8). The drag takes the grocery from its belt slot at (15, 15.5) over
    // the bag and lets it go low in the bag's left column.
    const char* const kInput =
        "1.0 touch a began 240 260\n1.1 touch a ended 240 260\n"      // Play
        "2.0 touch b began 90 260\n2.1 touch b ended 90 260\n"        // the pack-list mode button
        "4.0 touch c began 240 140\n4.1 touch c ended 240 140\n"      // the centred pack
        "5.5 touch d began 150 120\n5.6 touch d ended 150 120\n"      // the grid's first tile
        "8.0 touch e began 368 256\n8.1 touch e ended 368 256\n"      // the intro's play
        "9.5 touch f began 64 128\n9.6 touch f ended 64 128\n"        // the overlay's pause button
        "11.0 touch g began 240 96\n11.1 touch g ended 240 96\n"      // the pause screen's resume
        "11.5 touch h began 416 40\n11.6 touch h moved 304 128\n11.7 touch h moved 200 224\n"
        "11.8 touch h moved 200 240\n12.0 touch h ended 200 240\n"    // the grocery into the bag
        "18.0 touch i began 384 272\n18.1 touch i ended 384 272\n";   // the results' next

    constexpr int kFrames = 580;

    // Where each screen's card shows, in pixels from the view's top left.
    struct CardSpot { const char* name; int x, y; Rgb card; };
    const CardSpot kMarkers[] = { { "intro", 240, 64, kIntroCard }, { "overlay", 64, 48, kOverlayCard }, { "pause", 240, 192, kPauseCard },
        { "results", 240, 128, kResultsCard } };

    // The capture frames (30 a second) and the cards each must show; the others must not show.
    struct Shot { const char* name; int frame; std::vector<std::string> shown; };
    const Shot kShots[] = { { "intro", 220, { "intro" } }, { "level", 270, { "overlay" } }, { "pause", 315, { "pause", "overlay" } },
        { "bagged", 375, { "overlay" } }, { "results", 530, { "results" } } };

    int FrameOf(const std::string& shot)
    {
        for (const Shot& s : kShots)
            if (shot == s.name)
                return s.frame;
        return -1;
    }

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
            "results: passed True, stars 110, new best True, score 510, thresholds 5|10|900, record wins 1 stars 2, overlay bars full 0",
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
        const int from[] = { at[0], at[1], at[2], at[3], at[4] };
        const int until[] = { at[1], at[2], at[3], at[4], at[5] };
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

        // The grocery lies on its belt slot until the drag, which leaves the slot empty and the
        // grocery low in the bag's left column.
        auto grocery = [&](const char* shot, int x, int y) {
            PngCapture capture;
            const std::string file = first.captures + "/frame" + std::to_string(FrameOf(shot)) + ".png";
            EXPECT_TRUE(DecodePngCapture(file, capture)) << file;
            if (capture.width != 480 || capture.height != 320)
                return false;
            const unsigned char* p = capture.At(x, y);
            const BagRunData::Rgb c = BagRunData::kTypeColours[1];
            return std::abs(p[0] - c.r) <= 3 && std::abs(p[1] - c.g) <= 3 && std::abs(p[2] - c.b) <= 3;
        };
        EXPECT_TRUE(grocery("level", 416, 40)) << "the grocery on the belt";
        EXPECT_FALSE(grocery("bagged", 416, 40)) << "the belt slot after the drag";
        EXPECT_TRUE(grocery("bagged", 200, 280)) << "the grocery in the bag";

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
