// A bagging level as a returning player with 100 coins plays it, end to end in orvel-player: the
// data-folder builder writes the menu scene of the menu runs and, as level 1 of its packs, a
// bagging level with its start card, theme screen (one power-up slot at a price of 40, one row
// place), theme banner, pause menu and end card (a new best pays 25 twice), each carrying a card
// of its own colour; a bag of 8 × 12 cells, a still belt whose spawner hands out the next grocery once the
// last one has left it (types 1, 2, 5, 5, 5, then 3s), two themes (a type 1 touching a type 2,
// and one the run never makes), a delivery power-up, a score counter and a ten-second level timer;
// the level is also quick play's pack. An input script alone plays it: Play, quick play; the
// start card's start, the theme screen's spin over the two themes' names, its power-up slot and
// play; five drags from the belt into the bag (the theme made
// first, then three of a kind), the delivery power-up's tap, the in-game pause button and the
// pause menu's resume; the timer runs out into the finale and the end card counts up, a lifted
// finger ends the count, replay brings the theme screen back without the start card; the second
// play runs out untouched and the end card's menu button leads to the main menu. The cards'
// trace, the gameplay journal, the scores reported to (none) the signed-in game service's stand-in
// and posted to a loopback graph server through the open social session, the saved coins (also as a
// restart opens them) and captures of every card are checked, and a second run gives the same
// traces. A short play of the same level through the pack list (one drag, then the timer) reports
// its end card's score to the five-level pack's leaderboard.

#include <gtest/gtest.h>
#include "TestPaths.h"
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/Http/HttpTestServer.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/SceneScripts/MenuRunScene.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#if defined(ORVEL_GAME_PROBES)
namespace
{
    using namespace MenuRunData;

    constexpr Rgb kStartCard = { 230, 200, 40 };
    constexpr Rgb kThemeCard = { 40, 200, 200 };
    constexpr Rgb kPauseCard = { 200, 40, 200 };
    constexpr Rgb kEndCard = { 240, 130, 30 };
    constexpr Rgb kBannerCard = { 100, 40, 160 };
    constexpr Rgb kBagBack = { 90, 90, 90 };
    constexpr Rgb kBelt = { 120, 70, 30 };
    // Grocery types 1, 2, 3 and 5.
    constexpr Rgb kType1 = { 230, 40, 40 }, kType2 = { 40, 200, 60 }, kType3 = { 40, 80, 230 }, kType5 = { 250, 250, 250 };

    // The level's camera shows 30 × 20 units about the origin, 16 pixels a unit.
    constexpr float kHalfHeight = 10.0f;

    std::string Point(double x, double y)
    {
        std::ostringstream out;
        out << 240.0 + 16.0 * x << " " << 160.0 - 16.0 * y;
        return out.str();
    }

    nlohmann::json Ref(const std::string& path) { return { { "ref", path } }; }

    nlohmann::json Placed(double x, double y, double z, nlohmann::json scale = { 1, 1, 1 })
    {
        return { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { x, y, z } }, { "m_LocalScale", std::move(scale) } } } };
    }

    nlohmann::json Collider(double sx, double sy, double sz, bool trigger = false)
    {
        return { { "class", "BoxCollider" }, { "fields", { { "m_Size", { sx, sy, sz } }, { "m_IsTrigger", trigger } } } };
    }

    std::string FlatShader(const Rgb& c)
    {
        std::ostringstream out;
        out << "Shader \"Test/Flat\" { SubShader { Pass { Color (" << c.r / 255.0 << "," << c.g / 255.0 << "," << c.b / 255.0
            << ",1) } } }";
        return out.str();
    }

    // A visible cube of a flat colour's material.
    nlohmann::json Cube(const std::string& path, const std::string& colour, double x, double y, double z, nlohmann::json scale)
    {
        return { { "path", path },
            { "components",
                { Placed(x, y, z, std::move(scale)), { { "class", "MeshFilter" }, { "fields", { { "m_Mesh", Ref("Meshes/Cube") } } } },
                    { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { Ref("Materials/" + colour) } } } } } } } };
    }

    // A unit-box grocery: its bounds box, its model, and its grid and physics colliders.
    nlohmann::json Grocery(int type)
    {
        const std::string t = std::to_string(type);
        return { { "path", "Prefabs/Type" + t }, { "tag", "Grocery" },
            { "components", { Placed(0, 0, 0), { { "script", "QOB_Fragility" } },
                                { { "script", "QOB_Grocery" }, { "fields", { { "record", { { "groceryType", type } } } } } } } },
            { "gameObjects",
                { { { "path", "Box" }, { "components", { { { "script", "BoundsGizmo" } } } } },
                    Cube("Model", "Type" + t, 0, 0, 0, { 0.9, 0.9, 0.9 }), { { "path", "GridCollider" }, { "tag", "GridChild" } },
                    { { "path", "GridCollider/Cell" }, { "components", { Placed(0, 0, 0), Collider(0.98, 0.98, 1) } } },
                    { { "path", "PhysicsCollider" }, { "tag", "PhysicsChild" }, { "active", false } },
                    { { "path", "PhysicsCollider/Cell" }, { "components", { Placed(0, 0, 0), Collider(0.98, 0.98, 1) } } } } } };
    }

    // A kit text of the label font at a card's place.
    nlohmann::json Label(const char* path, float x, float y)
    {
        return { { "path", path },
            { "components", { Transform(x, y),
                { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { { { "ref", "Materials/Sprite" } } } } } } },
                { { "script", "SpriteText" }, { "fields", { { "characterSize", 0.5f } } } } } } };
    }

    nlohmann::json Part(const std::string& prefab, const char* part, const char* script)
    {
        return { { "ref", prefab + "/" + part }, { "script", script } };
    }

    // The theme screen's name of the theme, where the spin runs through the themes' names.
    nlohmann::json ThemeName()
    {
        nlohmann::json name = Label("Name", -4, 7);
        name["components"].push_back({ { "script", "LocalizedText" }, { "fields", { { "textSprite", Part("Cards/Themes", "Name", "SpriteText") } } } });
        return name;
    }

    // The level's four cards, the power-up and its empty slot, and the in-game overlay with its
    // pause button, in world units. The cards place their buttons against the screen-edge
    // markers of the level (x -12 and 8): back and menu at -12.2, start, play and replay at 8.2.
    nlohmann::json Cards()
    {
        nlohmann::json prefabs = nlohmann::json::array();
        prefabs.push_back({ { "path", "Cards/Start" },
            { "components", { { { "script", "GameHud" }, { "fields", { { "startButton", Part("Cards/Start", "Start", "UIPushButton") },
                                                                        { "otherButton", Part("Cards/Start", "Other", "UIPushButton") },
                                                                        { "helpButton", Part("Cards/Start", "Help", "UIPushButton") } } } } } },
            { "gameObjects", { Card("Card", 0, 4, 0, 10, 3, kStartCard), Button("Start", 0, -6, {}, 4, 2), Button("Other", 0, -6, {}, 4, 2),
                                 Button("Help", 0, 6, {}, 2, 2) } } });
        prefabs.push_back({ { "path", "Cards/Themes" },
            { "components",
                { { { "script", "ThemeScreen" },
                    { "fields", { { "playButton", Part("Cards/Themes", "Play", "UIPushButton") },
                                    { "backButton", Part("Cards/Themes", "Back", "UIPushButton") },
                                    { "slotButtons", { Part("Cards/Themes", "Slot", "UIObjectButton") } },
                                    { "slotPriceTexts", { Part("Cards/Themes", "Price", "SpriteText") } },
                                    { "rowPositions", { { { "ref", "Cards/Themes/Row" }, { "component", "Transform" } } } },
                                    { "tipText", Part("Cards/Themes", "Tip", "SpriteText") },
                                    { "themeNameText", Part("Cards/Themes", "Name", "LocalizedText") } } } } } },
            { "gameObjects",
                { Card("Card", 0, 5, 1, 10, 3, kThemeCard), Button("Play", 0, -6, {}, 4, 2), Button("Back", 0, -6, {}, 4, 2),
                    { { "path", "Slot" }, { "components", { Transform(-4, 0), Box(3, 3), { { "script", "UIObjectButton" } } } } },
                    Label("Price", -4, -2.5f), { { "path", "Row" }, { "components", { Transform(4, 0) } } }, Label("Tip", 0, 8),
                    ThemeName() } } });
        prefabs.push_back({ { "path", "Cards/Pause" },
            { "components", { { { "script", "PauseMenu" }, { "fields", { { "resumeButton", Part("Cards/Pause", "Resume", "UIPushButton") },
                                                                          { "recordText", Part("Cards/Pause", "Record", "SpriteText") } } } } } },
            { "gameObjects", { Card("Card", 0, 4, 0, 10, 3, kPauseCard), Button("Resume", 0, -3, {}, 4, 2), Label("Record", 0, 1) } } });
        prefabs.push_back({ { "path", "Cards/End" },
            { "components", { { { "script", "MoreScreen" },
                { "fields", { { "titleText", Part("Cards/End", "Title", "SpriteText") }, { "coinsText", Part("Cards/End", "Coins", "SpriteText") },
                                { "replayButton", Part("Cards/End", "Replay", "UIPushButton") },
                                { "menuButton", Part("Cards/End", "Menu", "UIPushButton") },
                                { "newBestBadge", Part("Cards/End", "Badge", "StaticSprite") } } } } } },
            { "gameObjects", { Card("Card", 0, 4, 0, 10, 3, kEndCard), Button("Replay", 0, -6, {}, 4, 2), Button("Menu", 0, -6, {}, 4, 2),
                                 Label("Title", 0, 1), Label("Coins", 0, -1), Card("Badge", 6, 1, -0.5f, 1, 1, kEndCard) } } });
        prefabs.push_back({ { "path", "Cards/Delivery" },
            { "components", { Transform(0, 0), { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { Ref("Materials/Sprite") } } } } },
                                { { "script", "UIPushButton" }, { "fields", { { "anchor", 4 }, { "width", 2.0 }, { "height", 2.0 } } } },
                                { { "script", "PowerupC" }, { "fields", { { "trackingName", "delivery" }, { "count", 5 } } } } } } });
        prefabs.push_back({ { "path", "Cards/EmptySlot" }, { "components", { Transform(0, 0) } } });
        // The theme banner: it comes down to the top of the view at the intro; its badges pop up
        // in the middle of the view.
        prefabs.push_back({ { "path", "Cards/Banner" },
            { "components", { Transform(0, 0, -4),
                { { "script", "FloatingHint" },
                    { "fields", { { "nameText", Part("Cards/Banner", "Name", "SpriteText") },
                                    { "badgePrefabs", { Ref("Cards/Badge"), Ref("Cards/Badge"), Ref("Cards/Badge") } },
                                    { "kindColours", { Colour(kType1), Colour(kType2), Colour(kType3) } } } } } } },
            { "gameObjects", { Card("Card", 0, 0, 0.5f, 8, 1.4f, kBannerCard), Label("Name", 0, 0) } } });
        prefabs.push_back({ { "path", "Cards/Badge" }, { "gameObjects", { Card("Card", 0, 0, 0, 1, 1, kBannerCard) } } });
        return prefabs;
    }

    // The in-game overlay of the root's interface library, with its pause button at the top right.
    nlohmann::json Overlay()
    {
        const std::string at = "GameLibraries/Overlay";
        return { { "path", at },
            { "components", { { { "script", "InGameOverlay" }, { "fields", { { "pauseButton", Part(at, "Pause", "UIPushButton") } } } } } },
            { "gameObjects", { Button("Pause", 13, 8.5f, {}, 3, 2) } } };
    }

    // The bagging level: the bag's floor at y -9 from x -4 (a cell a unit), the belt at y 6 with
    // its spawner at x -10, the mode with its cards, a score counter, the timer and the delivery.
    nlohmann::json BaggingLevel()
    {
        nlohmann::json objects = { Camera(kLevelBackground, kHalfHeight, -30.0f), Marker("ScreenEdgeLeft", -12), Marker("ScreenEdgeRight", 8),
            { { "path", "Trace" }, { "components", { { { "script", "BaggingRunTrace" } }, { { "script", "RunJournal" } } } } } };
        objects.push_back({ { "path", "Bag" }, { "tag", "Bag" },
            { "components", { Placed(-4, -9, 0), { { "script", "BagController" } }, { { "script", "TiltGravity" } } } } });
        objects.push_back({ { "path", "Bag/Interior" },
            { "components", { Placed(0, 0, 0), { { "script", "BagGrid" }, { "fields", { { "width", 8 }, { "height", 12 }, { "extraRows", 2 } } } } } } });
        objects.push_back({ { "path", "Bag/Floor" }, { "components", { Placed(4, -0.5, 0), Collider(10, 1, 4) } } });
        objects.push_back({ { "path", "Bag/LeftWall" }, { "components", { Placed(-0.5, 6, 0), Collider(1, 16, 4) } } });
        objects.push_back({ { "path", "Bag/RightWall" }, { "components", { Placed(8.5, 6, 0), Collider(1, 16, 4) } } });
        objects.push_back(Cube("Bag/Back", "BagBack", 4, 6, 1.5, { 8, 12, 0.2 }));
        objects.push_back({ { "path", "Belt" }, { "tag", "Belt" },
            { "components", { Placed(0, 6, 0), Collider(30, 1, 2),
                                { { "script", "ConveyorBelt" }, { "fields", { { "endTrigger", { { "ref", "Belt/End" }, { "component", "BoxCollider" } } } } } } } } });
        objects.push_back(Cube("Belt/Surface", "Belt", 0, 0, 0.6, { 30, 1, 0.2 }));
        objects.push_back({ { "path", "Belt/Spawner" }, { "components", { Placed(-10, 1, 0), { { "script", "GrocerySpawner" } } } } });
        objects.push_back({ { "path", "Belt/End" }, { "components", { Placed(14, 0.5, 0), Collider(1.5, 1, 2, true) } } });
        objects.push_back({ { "path", "RandomEvents" }, { "tag", "RandomEvents" },
            { "components", { { { "script", "RandomEventSet" }, { "fields", { { "triggerObjects", { Ref("Delivery") } } } } } } } });
        objects.push_back({ { "path", "Delivery" },
            { "components", { { { "script", "RandomEventTrigger" },
                { "fields", { { "items", { Ref("Prefabs/Type1"), Ref("Prefabs/Type2"), Ref("Prefabs/Type5"), Ref("Prefabs/Type5"),
                                              Ref("Prefabs/Type5"), Ref("Prefabs/Type3"), Ref("Prefabs/Type3"), Ref("Prefabs/Type3") } } } } } } } });
        objects.push_back({ { "path", "LevelSetup" }, { "tag", "LevelSetup" },
            { "components", { { { "script", "HudCounter" }, { "fields", { { "skipCountUp", true } } } },
                                { { "script", "LevelSetup" }, { "fields", { { "objective", MenuRunData::Ref("LevelSetup", "HudCounter") } } } } } } });
        objects.push_back({ { "path", "TimeLimit" },
            { "components", { { { "script", "HintRule" }, { "fields", { { "timeLimit", 10.0 }, { "kind", 0 }, { "triggerAction", 2 } } } } } } });
        objects.push_back({ { "path", "Mode" },
            { "components",
                { { { "script", "TuningData" }, { "fields", { { "startSpeed", 0.0 }, { "speedUpDelay", 1000.0 }, { "spawnInterval", 0.5 } } } },
                    { { "script", "BaggingAssets" },
                        { "fields", { { "hudPrefab", Ref("Cards/Start") }, { "themeScreenPrefab", Ref("Cards/Themes") },
                                        { "pauseMenuPrefab", Ref("Cards/Pause") }, { "resultsScreenPrefab", Ref("Cards/End") },
                                        { "powerupPrefabs", { { { "ref", "Cards/Delivery" }, { "script", "PowerupC" } } } },
                                        { "emptySlotPrefab", Ref("Cards/EmptySlot") }, { "floatingHintPrefab", Ref("Cards/Banner") } } } },
                    { { "script", "ThemeSelector" } }, { { "script", "LevelGoalB" } },
                    { { "script", "BaggingMode" },
                        { "fields", { { "assets", { { "ref", "Mode" }, { "script", "BaggingAssets" } } }, { "tutorialEnabled", false },
                                        { "ruleObjects", { Ref("TimeLimit") } } } } } } } });
        nlohmann::json prefabs = Cards();
        for (int type : { 1, 2, 3, 5 })
            prefabs.push_back(Grocery(type));

        nlohmann::json assets = SpriteAssets();
        assets.push_back({ { "path", "Meshes/Cube" }, { "class", "Mesh" }, { "primitive", "Cube.fbx" } });
        auto colour = [&](const std::string& name, const Rgb& c) {
            assets.push_back({ { "path", "Shaders/" + name }, { "class", "Shader" }, { "fields", { { "m_Script", FlatShader(c) } } } });
            assets.push_back({ { "path", "Materials/" + name }, { "class", "Material" }, { "fields", { { "m_Shader", Ref("Shaders/" + name) } } } });
        };
        colour("Type1", kType1);
        colour("Type2", kType2);
        colour("Type3", kType3);
        colour("Type5", kType5);
        colour("BagBack", kBagBack);
        colour("Belt", kBelt);
        return { { "name", "Levels/Level1.level" }, { "gameObjects", objects }, { "assets", assets }, { "prefabs", prefabs } };
    }

    // Every printable glyph as the same block, for the cards' labels.
    std::string LabelFont()
    {
        std::string d = "info face=\"Blocks\" size=8 bold=0\ncommon lineHeight=10 base=8 scaleW=2 scaleH=2 pages=1\n"
                        "page id=0 file=\"white.png\"\nchars count=95\n";
        for (int c = 32; c < 127; ++c)
            d += "char id=" + std::to_string(c) + " x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=3 page=0\n";
        return d;
    }

    // The menu run's scene with the bagging level as level 1 and as the quick play's bonus pack,
    // the touch dragging, the level manager with the level's two themes, the in-game overlay, and
    // the tags and layers of play.
    nlohmann::json BaggingRunScene()
    {
        nlohmann::json scene = MenuRunScene();
        scene["levels"] = { MenuLevel(), BaggingLevel() };
        scene["levels"][0]["gameObjects"].push_back({ { "path", "Balance" }, { "components", { { { "script", "MenuBalance" } } } } });
        scene["managers"]["TagManager"] = { { "tags", { "Grocery", "PhysicsChild", "GridChild", "Bag", "Shadow", "SceneAnchor", "Belt",
                                                          "LevelSetup", "RandomEvents" } },
            { "User Layer 8", "Belt" }, { "User Layer 9", "Play" }, { "User Layer 10", "Tossed" }, { "User Layer 11", "Badge" },
            { "User Layer 12", "Pickable" } };
        scene["managers"]["TimeManager"] = { { "Fixed Timestep", 1.0 / 60.0 } };
        scene["resources"]["assets"].push_back(
            { { "path", "Packs/Bonus" }, { "class", "TextAsset" }, { "fields", { { "m_Script", "Bonus\npack=14\n[Level1]\n" } } } });
        scene["resources"]["assets"].push_back(
            { { "path", "Fonts/Blocks" }, { "class", "TextAsset" }, { "name", "Blocks" }, { "fields", { { "m_Script", LabelFont() } } } });
        // The game's content: the first power-up place's price and the new-best bonus (paid twice).
        scene["resources"]["assets"].push_back({ { "path", "Shoptune" }, { "class", "TextAsset" }, { "name", "Shoptune" },
            { "fields", { { "m_Script", R"({ "POWERUP_PRICE_1": 40, "NEW_BEST_BONUS": 25 })" } } } });
        nlohmann::json& prefabs = scene["resources"]["prefabs"];
        for (nlohmann::json& prefab : prefabs)
        {
            // The five-level pack is of the game's fourth kind, which has a leaderboard on the game
            // service.
            if (prefab["path"] == "LevelCatalogue")
            {
                nlohmann::json& catalogue = prefab["components"][0]["fields"];
                catalogue["definitions"][0]["packKind"] = 4;
                // Quick play's pack: the bagging level alone.
                catalogue["bonus"] = { { "description", Ref("Packs/Bonus") } };
            }
            if (prefab["path"] == "GameLibraries/Input")
                prefab["components"][0]["fields"] = { { "labelFont", Ref("Fonts/Blocks") }, { "labelFontMaterial", Ref("Materials/Sprite") } };
            if (prefab["path"] == "GameLibraries/Libraries")
            {
                prefab["components"][1]["fields"]["draggingPrefab"] = Ref("GameLibraries/Dragging");
                prefab["components"][1]["fields"]["levelManagerPrefab"] = Ref("GameLibraries/Levels");
                prefab["components"][2]["fields"] = { { "overlayPrefab", Ref("GameLibraries/Overlay") } };
            }
        }
        prefabs.push_back({ { "path", "GameLibraries/Dragging" }, { "components", { { { "script", "DragController" } } } } });
        prefabs.push_back({ { "path", "GameLibraries/Levels" },
            { "components", { { { "script", "LevelManager" },
                { "fields", { { "themes", { { { "id", "mixed" }, { "groceryTypes", { 3, 5 } }, { "nameKey", "THEME_MIXED_BAG_OF_ALL" }, { "active", true } },
                                              { { "id", "pair" }, { "groceryTypes", { 1, 2 } }, { "nameKey", "THEME_PAIR" }, { "active", true } } } } } } } } } });
        prefabs.push_back(Overlay());
        return scene;
    }

    // One drag of the grocery waiting at the belt's spawner into a column of the bag, let go
    // three rows above the floor.
    std::string Drag(double at, int column)
    {
        const double x = -4.0 + column + 0.5;
        std::ostringstream out;
        out << at << " touch a began " << Point(-10, 6.5) << "\n" << at + 0.1 << " touch a moved " << Point(-8, 3) << "\n" << at + 0.2
            << " touch a moved " << Point((x - 8) / 2, -2) << "\n" << at + 0.3 << " touch a moved " << Point(x, -5.5) << "\n" << at + 0.5
            << " touch a ended " << Point(x, -5.5) << "\n";
        return out.str();
    }

    std::string Tap(double at, const std::string& point, char finger = 'b')
    {
        std::ostringstream out;
        out << at << " touch " << finger << " began " << point << "\n" << at + 0.1 << " touch " << finger << " ended " << point << "\n";
        return out.str();
    }

    // The level loads off the main thread, so the first tap on its start card leaves it ample
    // time; every later step follows the taps on the frame clock.
    std::string Input()
    {
        std::string input =
            "1.0 touch a began 240 260\n1.1 touch a ended 240 260\n"    // Play
            "2.0 touch b began 390 260\n2.1 touch b ended 390 260\n";   // quick play
        input += Tap(14.0, Point(8.2, -6));   // the start card's start
        input += Tap(15.0, Point(-4, 0));     // the theme screen's power-up slot
        input += Tap(16.0, Point(8.2, -6));   // its play
        input += Drag(18.5, 3) + Drag(20.0, 4) + Drag(21.5, 0) + Drag(23.0, 1);
        input += Tap(24.0, Point(-14, -7));   // the delivery power-up
        input += Drag(24.5, 2);
        input += Tap(26.0, Point(13, 8.5));   // the overlay's pause button
        input += Tap(27.5, Point(0, -3));     // the pause menu's resume
        input += Tap(31.9, Point(0, -9));     // a finger lifted during the end card's count
        input += Tap(33.5, Point(8.2, -6));   // the end card's replay
        input += Tap(38.0, Point(-4, 0));     // the theme screen's power-up slot
        input += Tap(39.0, Point(8.2, -6));   // its play
        input += Tap(55.5, Point(-12.2, -6)); // the second end card's menu button
        return input;
    }

    constexpr int kFrames = 1800;

    struct BaggingPlay { PlayerRun player; std::vector<std::string> steps, journal; std::string services; };

    // The saved profile of the run's home: a returning player's 100 coins before the run.
    std::string Profile(TemporaryFolder& work, const std::string& tag) { return work / ("Home-" + tag) + "/orvel-player/Documents/profile"; }

    BaggingPlay Play(TemporaryFolder& work, const std::string& bundle, const std::string& tag, const std::string& captures,
        const std::string& input = Input(), int frames = kFrames)
    {
        const std::string profile = Profile(work, tag);
        for (std::size_t at = profile.find('/', 1); at != std::string::npos; at = profile.find('/', at + 1))
            mkdir(profile.substr(0, at).c_str(), 0755);
        work.Write(profile.substr(profile.find("Home-")), "coins<:>100<:>System.Int32");
        // The game service is signed in and the social network's session open; the services' calls
        // are journalled.
        const std::string state =
            work.Write("services-" + tag + ".json", R"({ "gameService": { "alias": "Shopper", "playerId": "P1" },
                "socialSession": { "accessToken": "run-token", "permissions": [ "publish_actions" ] } })");
        BaggingPlay run;
        run.services = work / ("services-journal-" + tag + ".txt");
        run.player = PlayWithInput(work, bundle, tag, input.c_str(), frames, captures,
            { { "ORVEL_SERVICE_STATE", state }, { "ORVEL_SERVICE_JOURNAL", run.services } });
        run.steps = Lines(run.player.printed, "bagging run: ");
        run.journal = Lines(run.player.printed, "journal: ");
        return run;
    }

    // The capture frames (30 a second) and what each shows at the cards' spot: a card's colour, or
    // the level behind them.
    struct Shot { const char* name; int frame; Rgb spot; };
    const Shot kShots[] = { { "start card", 400, kStartCard }, { "spin", 455, kThemeCard }, { "next spin step", 456, kThemeCard },
        { "theme screen", 460, kThemeCard }, { "level", 720, kLevelBackground },
        { "pause menu", 810, kPauseCard }, { "end card", 990, kEndCard }, { "second theme screen", 1100, kThemeCard },
        { "second end card", 1640, kEndCard }, { "main menu", 1790, { 0, 0, 0 } } };
    constexpr int kSpotX = 240, kSpotY = 90;
    // The theme screen's name of the theme, above its card.
    constexpr int kNameY = 160 - 16 * 7;

    std::string CaptureFrames()
    {
        std::string frames;
        for (const Shot& s : kShots)
            frames += (frames.empty() ? "" : ",") + std::to_string(s.frame);
        return frames;
    }

    bool Shows(const PngCapture& capture, int x, int y, const Rgb& c)
    {
        const unsigned char* p = capture.At(x, y);
        return std::abs(p[0] - c.r) <= 3 && std::abs(p[1] - c.g) <= 3 && std::abs(p[2] - c.b) <= 3;
    }

    // A bag cell's centre in pixels: the floor at y -9, column 0 from x -4.
    int CellX(int column) { return 240 + 16 * (-4 + column) + 8; }
    constexpr int kRow0Y = 160 + 16 * 9 - 8;

    std::vector<std::string> Untimed(const std::vector<std::string>& steps)
    {
        std::vector<std::string> kept;
        for (const std::string& step : steps)
            kept.push_back(step.substr(0, step.rfind(" at frame ")));
        return kept;
    }

    std::vector<std::string> GroceryEvents(const std::vector<std::string>& journal)
    {
        std::vector<std::string> kept;
        for (const std::string& line : journal)
            for (const char* kind : { "0 ", "1 ", "6 ", "12 " })
                if (line.rfind(kind, 0) == 0)
                    kept.push_back(line);
        return kept;
    }

    // The loopback graph server: the player's record (no score yet), the application token, and
    // true for every publication.
    HttpAnswer GraphAnswer(const HttpRequestRecord& request)
    {
        if (request.target.rfind("/gph/me?", 0) == 0 || request.target == "/gph/me")
            return MakeHttpAnswer(200, R"({"id":"p1","name":"Shopper","installed":true})", { { "Content-Type", "application/json" } });
        if (request.target.rfind("/gph/oauth/access_token", 0) == 0)
            return MakeHttpAnswer(200, "access_token=app-token", { { "Content-Type", "text/plain" } });
        if (request.method == "POST")
            return MakeHttpAnswer(200, "true", { { "Content-Type", "application/json" } });
        return MakeHttpAnswer(200, R"({"data":[]})", { { "Content-Type", "application/json" } });
    }

    // What the graph server was sent: each request's method, path and (for posts) body.
    std::vector<std::string> GraphRequests(const HttpTestServer& server)
    {
        std::vector<std::string> sent;
        for (const HttpRequestRecord& r : server.Requests())
            sent.push_back(r.method + " " + r.target.substr(0, r.target.find('?')) + (r.method == "POST" ? " " + r.body : ""));
        return sent;
    }

    // The score reports in a services journal.
    std::vector<std::string> ScoreReports(const std::string& journal)
    {
        std::vector<std::string> reports;
        std::ifstream in(journal);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("_gameCenterReportScore(", 0) == 0)
                reports.push_back(line);
        return reports;
    }

    TEST(BaggingRun, FromTheMenusThroughTheStartCardThemeScreenPlayPauseEndCardReplayAndBackToTheMenu)
    {
        TemporaryFolder work;
        const std::string bundle = work / "Bundle";
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
            ORVEL_SCENE_SCRIPTS_DIR, work.Write("bagging.json", BaggingRunScene().dump()), bundle });
        ASSERT_EQ(built.status, 0) << built.output << built.errors;
        // The social network's graph on loopback, with the application's secret.
        HttpTestServer graph(&GraphAnswer);
        work.Write("Bundle/Data/ServicesSettings.json",
            R"({ "facebook": { "graphBase": ")" + graph.Url("/gph/") + R"(", "appSecret": "run-secret" } })");

        const BaggingPlay first = Play(work, bundle, "a", CaptureFrames());
        const std::vector<std::string> posted = GraphRequests(graph);
        const std::string& printed = first.player.printed;
        EXPECT_EQ(first.player.states, std::vector<std::string>({ "1", "4", "4", "1" })) << printed;

        // 100 coins to start; the power-up's 40 reserved on the theme screen and paid at play; the
        // first play's new best pays its bonus of 25 twice; the replay buys the power-up again.
        const char* const expected[] = {
            "start card up, wins 0, balance 100",
            "theme screen up, theme mixed, balance 100",
            "theme spun through 20 names, drawn pair, named THEME_PAIR",
            "banner in, THEME_PAIR",
            "playing, column Delivery, balance 60",
            "multiplier 2",
            "delivery queued, 5 of Type5",
            "paused, time scale 0, music 0.2",
            "resumed, time scale 1, music 1",
            "finale",
            "end card up, score 2080, coins earned 0, new best True",
            "end card counted, title 2,080, coins +0 END_COINS, skipped True, balance 60, record wins 1 best 2080",
            "new-best bonus, coins earned 50, balance 110",
            "theme screen up, theme mixed, balance 110",
            "theme spun through 20 names, drawn pair, named THEME_PAIR",
            "banner in, THEME_PAIR",
            "playing, column Delivery, balance 70",
            "finale",
            "end card up, score 0, coins earned 0, new best False",
            "end card counted, title 0, coins +0 END_COINS, skipped False, balance 70, record wins 2 best 2080",
        };
        EXPECT_EQ(Untimed(first.steps), std::vector<std::string>(std::begin(expected), std::end(expected))) << printed;

        // The theme (a type 1 beside a type 2) is made before the three type 5s score and leave the
        // bag; the delivery's first grocery reaches the belt ahead of the level's own type 3s.
        const std::vector<std::string> events = { "0 type1", "0 type2", "1 type1", "0 type5", "1 type2", "6 GroceryTheme", "0 type5",
            "1 type5", "0 type5", "1 type5", "0 type5", "1 type5", "12 records=2 crushed=0 fill=0", "0 type1",
            "12 records=0 crushed=0 fill=0" };
        EXPECT_EQ(GroceryEvents(first.journal), events) << printed;

        // Quick play's pack has no leaderboard on the signed-in game service: no score went there.
        EXPECT_EQ(ScoreReports(first.services), std::vector<std::string>()) << printed;

        // The first play's score was posted to the graph as the application, once the player's
        // record (with no score) and the application's token were read; the second play's lower
        // score was not.
        ASSERT_EQ(posted.size(), 3u) << printed;
        EXPECT_EQ(posted[0], "GET /gph/me");
        EXPECT_EQ(posted[1].rfind("POST /gph/oauth/access_token client_id=", 0), 0u) << posted[1];
        EXPECT_NE(posted[1].find("&client_secret=run-secret&grant_type=client_credentials"), std::string::npos) << posted[1];
        EXPECT_EQ(posted[2], "POST /gph/p1/scores app_access_token=app-token&access_token=app-token&score=2080");
        EXPECT_EQ(Lines(printed, "Social network: the level's score ").size(), 1u) << printed;

        // The saved profile holds the balance the run ended with, and a restart on the same home
        // opens with it.
        std::ifstream profile(Profile(work, "a"));
        const std::string saved(std::istreambuf_iterator<char>(profile), {});
        EXPECT_NE(saved.find("coins<:>70<:>System.Int32"), std::string::npos) << saved;
        EXPECT_EQ(Lines(printed, "menu balance: "), std::vector<std::string>({ "100", "70" })) << printed;
        const PlayerRun restart = PlayWithInput(work, bundle, "restart", "", 20, "15", { { "XDG_DATA_HOME", work / "Home-a" } });
        EXPECT_EQ(Lines(restart.printed, "menu balance: "), std::vector<std::string>({ "70" })) << restart.printed;

        std::vector<PngCapture> shots;
        for (const Shot& shot : kShots)
        {
            PngCapture capture;
            const std::string file = first.player.captures + "/frame" + std::to_string(shot.frame) + ".png";
            ASSERT_TRUE(DecodePngCapture(file, capture)) << file << "\n" << printed;
            ASSERT_EQ(capture.width, 480);
            const unsigned char* p = capture.At(kSpotX, kSpotY);
            EXPECT_TRUE(Shows(capture, kSpotX, kSpotY, shot.spot)) << shot.name << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
            shots.push_back(std::move(capture));
        }
        // In the level: two type 5s, the type 1 and the type 2 on the bag's floor with column 2 still
        // free, and the third type 5 waiting on the belt at its spawner.
        const PngCapture& level = shots[4];
        EXPECT_TRUE(Shows(level, CellX(0), kRow0Y, kType5));
        EXPECT_TRUE(Shows(level, CellX(1), kRow0Y, kType5));
        EXPECT_TRUE(Shows(level, CellX(2), kRow0Y, kBagBack));
        EXPECT_TRUE(Shows(level, CellX(3), kRow0Y, kType1));
        EXPECT_TRUE(Shows(level, CellX(4), kRow0Y, kType2));
        EXPECT_TRUE(Shows(level, 240 - 160, 160 - 104, kType5));
        EXPECT_TRUE(Shows(shots.back(), 240, 40, kMenuCard)) << "the main menu's card";
        // The theme banner is down at the top of the view in play, and not yet before it.
        EXPECT_TRUE(Shows(level, 240, 14, kBannerCard));
        EXPECT_FALSE(Shows(shots[0], 240, 14, kBannerCard));
        // The spin shows a name above the theme card at each step, and the name changes from one
        // step to the next.
        auto nameBand = [&](const PngCapture& c) {
            std::vector<unsigned char> band;
            int lit = 0;
            for (int y = kNameY - 6; y <= kNameY + 6; ++y)
                for (int x = 0; x < 240; ++x)
                {
                    const unsigned char* p = c.At(x, y);
                    band.insert(band.end(), p, p + 3);
                    lit += Shows(c, x, y, kLevelBackground) ? 0 : 1;
                }
            return std::make_pair(band, lit);
        };
        const auto spin = nameBand(shots[1]), next = nameBand(shots[2]);
        EXPECT_GT(spin.second, 0);
        EXPECT_GT(next.second, 0);
        EXPECT_NE(spin.first, next.first) << "the spin's name changes";

        // The same again: the frames of everything the taps bring about, the journal and the
        // captures taken in the level. The start card and the replayed level come up when their
        // loads, which run off the main thread, are done.
        const BaggingPlay second = Play(work, bundle, "b", CaptureFrames());
        EXPECT_EQ(second.player.states, first.player.states) << second.player.printed;
        EXPECT_EQ(Untimed(second.steps), Untimed(first.steps)) << second.player.printed;
        for (std::size_t i = 0; i < first.steps.size() && i < second.steps.size(); ++i)
            EXPECT_TRUE(i == 0 || i == 13 || i == 14 || second.steps[i] == first.steps[i]) << second.steps[i] << " against " << first.steps[i];
        EXPECT_EQ(second.journal, first.journal);
        EXPECT_EQ(ScoreReports(second.services), std::vector<std::string>());
        std::vector<std::string> postedAgain = GraphRequests(graph);
        postedAgain.erase(postedAgain.begin(), postedAgain.begin() + std::ptrdiff_t(posted.size()));
        EXPECT_EQ(postedAgain, posted);
        for (std::size_t i : { 1, 2, 4, 5, 6 })
        {
            PngCapture again;
            ASSERT_TRUE(DecodePngCapture(second.player.captures + "/frame" + std::to_string(kShots[i].frame) + ".png", again));
            EXPECT_TRUE(again.rgba == shots[i].rgba) << kShots[i].name << " capture differs";
        }
    }

    // Through the pack list to the five-level pack's first level: the start card's start, the
    // theme screen's play and two drags (a type 1 beside a type 2, the theme); the timer ends the
    // level.
    std::string PackListInput()
    {
        std::string input =
            "1.0 touch a began 240 260\n1.1 touch a ended 240 260\n"    // Play
            "2.0 touch b began 90 260\n2.1 touch b ended 90 260\n"      // the pack-list mode button
            "4.0 touch c began 240 140\n4.1 touch c ended 240 140\n"    // the centred pack
            "5.5 touch d began 150 120\n5.6 touch d ended 150 120\n";   // the grid's first tile
        input += Tap(10.0, Point(8.2, -6));   // the start card's start
        input += Tap(12.0, Point(8.2, -6));   // the theme screen's play
        input += Drag(14.5, 3);
        return input;
    }

    TEST(BaggingRun, ThroughThePackListTheEndCardsScoreGoesToThePacksLeaderboard)
    {
        TemporaryFolder work;
        const std::string bundle = work / "Bundle";
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
            ORVEL_SCENE_SCRIPTS_DIR, work.Write("bagging.json", BaggingRunScene().dump()), bundle });
        ASSERT_EQ(built.status, 0) << built.output << built.errors;
        HttpTestServer graph(&GraphAnswer);
        work.Write("Bundle/Data/ServicesSettings.json",
            R"({ "facebook": { "graphBase": ")" + graph.Url("/gph/") + R"(", "appSecret": "run-secret" } })");

        constexpr int kEndCardFrame = 800;
        const BaggingPlay run = Play(work, bundle, "packs", std::to_string(kEndCardFrame), PackListInput(), kEndCardFrame + 20);
        const std::string& printed = run.player.printed;
        EXPECT_EQ(run.player.states, std::vector<std::string>({ "1", "2", "3", "4" })) << printed;
        const std::vector<std::string> expected = { "start card up, wins 0, balance 100", "theme screen up, theme mixed, balance 100",
            "theme spun through 20 names, drawn pair, named THEME_PAIR", "banner in, THEME_PAIR", "playing, column empty, balance 100",
            "finale", "end card up, score 10, coins earned 0, new best True",
            "end card counted, title 10, coins +0 END_COINS, skipped False, balance 100, record wins 1 best 10",
            "new-best bonus, coins earned 50, balance 150" };
        ASSERT_EQ(Untimed(run.steps), expected) << printed;

        // The end card's score, once, on the five-level pack's leaderboard.
        const std::string up = "end card up, score ";
        const std::string score = run.steps[6].substr(up.size(), run.steps[6].find(',', up.size()) - up.size());
        EXPECT_EQ(ScoreReports(run.services),
            std::vector<std::string>({ "_gameCenterReportScore(l" + score + ", u0, \"com.orvel.bagtheshopping.pack4\")" })) << printed;

        PngCapture end;
        ASSERT_TRUE(DecodePngCapture(run.player.captures + "/frame" + std::to_string(kEndCardFrame) + ".png", end)) << printed;
        EXPECT_TRUE(Shows(end, kSpotX, kSpotY, kEndCard)) << "the end card";
    }
}
#endif
