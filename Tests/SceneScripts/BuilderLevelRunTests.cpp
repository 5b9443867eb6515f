// The bag world and the belt in the real player over builder-written levels. Each level has a
// camera over the bag (a grid of 8 × 12 cells and 2 rows above its rim, its floor at the world's
// origin, one cell a world unit), a game mode that sets the level up as every mode does and closes
// the bag when play is done, and a journal script printing every gameplay event and, when the bag
// closes, the cell of every grocery in it. Groceries are unit boxes of one colour per type.
//
// The bag run: three groceries stand in the bag when the level starts (two stacked in one column);
// after a second of play the bag is closed under a device tilt from the input script, scored, and
// carried off upwards. The belt run: four groceries are laid on the still belt; an input script
// drags three of them into the bag (the second turned by a tap of a second finger, the third
// dropped onto the first), drags the fourth over the bag and back above the belt, where it is
// returned to its slot, and leaves it to ride off the belt's end once the belt starts. A second
// belt run tells a second finger held past the tap time from a tap, and turns by a twist.

//
// The flow run: a start scene brings the game root up and moves to the main menu; the menu scene's
// main-menu screen queues a dialog, an input script taps its first button, and the answer moves
// the flow to the pack list, whose screen shows its marker. A second flow run queues the reward
// box instead, announcing a level of a pack: an input script drags its lid open and taps the
// opened box's first button, and the answer moves the flow to the pack list once the box has
// withdrawn.
//
// The level runner's run: a mode-D level of a catalogued pack is played from its intro to its
// results by taps and drags alone; its record is written to the configuration document, and a
// later start of the same install reads it back.

#include <gtest/gtest.h>
#include "TestPaths.h"
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Common/SceneAssets.h"
#include "Tests/Common/SpriteShaderSource.h"
#include "Tests/SceneScripts/BagRunLevel.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#if defined(ORVEL_GAME_PROBES)
namespace
{
    using namespace BagRunData;

    // The view: 480 × 320 points over world x -9.5 .. 17.5 and y -1 .. 17.
    constexpr double kLeft = -9.5, kTop = 17.0, kPointsPerUnit = 320.0 / 18.0;

    std::string Point(double x, double y)
    {
        std::ostringstream out;
        out.precision(6);
        out << (x - kLeft) * kPointsPerUnit << " " << (kTop - y) * kPointsPerUnit;
        return out.str();
    }

    // Tags, layers, the engine API and the game with its probes, and the game root's two
    // library prefabs (with the touch dragging's prefab) in the resources.
    nlohmann::json RunScene(nlohmann::json level, nlohmann::json assets)
    {
        nlohmann::json scene;
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll",
            "Assembly-GameProbes.dll" };
        AddBagWorldManagers(scene);
        level["assets"] = std::move(assets);
        scene["levels"] = nlohmann::json::array({ std::move(level) });
        scene["resources"]["prefabs"] = {
            { { "path", "GameLibraries/Libraries" }, { "active", false },
                { "components",
                    { { { "script", "SoundLibraryData" } },
                        { { "script", "PrefabLibrary" }, { "fields", { { "draggingPrefab", Ref("GameLibraries/Dragging") } } } },
                        { { "script", "UIPrefabLibrary" } } } } },
            { { "path", "GameLibraries/Dragging" }, { "components", { { { "script", "DragController" } } } } },
            { { "path", "GameLibraries/Settings" }, { "active", false }, { "components", { { { "script", "SettingsLibrary" } } } } } };
        scene["deviceProfile"] = SceneAssets::PhoneDeviceProfile();
        return scene;
    }

    nlohmann::json Mode(double playSeconds, nlohmann::json tuning)
    {
        return { { "path", "Mode" },
            { "components",
                { Transform(0, 0, 0), { { "script", "TuningData" }, { "fields", std::move(tuning) } },
                    { { "script", "BagRunMode" }, { "fields", { { "playSeconds", playSeconds }, { "bagFinishDelay", 1.5 } } } } } } };
    }

    // The bag run's level: a stack of two in column 2, one in column 5, no belt.
    std::string BagLevel()
    {
        nlohmann::json objects = { { { "path", "Journal" }, { "components", { { { "script", "RunJournal" } } } } }, MainCamera() };
        AddBag(objects);
        AddGrocery(objects, "Bottom", 1, 2, 0);
        AddGrocery(objects, "Top", 2, 2, 1);
        AddGrocery(objects, "Single", 3, 5, 0);
        objects.push_back(Mode(1.0, nlohmann::json::object()));
        return RunScene({ { "name", "Levels/Bag.level" }, { "gameObjects", objects } }, Materials(3)).dump();
    }

    // The belt run's level: the belt along the top of the view (its end at x 17, an end trigger
    // from x 15.75), its spawner at x -8, and a delivery of types 1 to 4 in order, laid on the belt
    // at the start. The belt stands still for its first 5.5 s of play, then speeds up to 4 units
    // a second.
    std::string BeltLevel()
    {
        nlohmann::json objects = { { { "path", "Journal" }, { "components", { { { "script", "RunJournal" } } } } }, MainCamera() };
        AddBag(objects);
        AddBeltAndDelivery(objects, 4);
        objects.push_back(Mode(1.0,
            { { "prefillBelt", true }, { "startSpeed", 0.0 }, { "speedUpDelay", 5.5 }, { "speedUpRate", 8.0 }, { "beltMaxSpeed", 4.0 } }));
        nlohmann::json level = { { "name", "Levels/Belt.level" }, { "gameObjects", objects },
            { "prefabs", { GroceryPrefab(1), GroceryPrefab(2), GroceryPrefab(3), GroceryPrefab(4) } } };
        return RunScene(level, Materials(4)).dump();
    }

    // The lines of the output that start with a prefix (after the log's own decoration).
    std::vector<std::string> Lines(const std::string& output, const std::string& prefix)
    {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
        {
            const std::size_t at = line.find(prefix);
            if (at != std::string::npos)
                lines.push_back(line.substr(at));
        }
        return lines;
    }

    struct PlayerRun
    {
        std::string printed;
        std::vector<std::string> journal, records, finals;
        std::vector<PngCapture> captures;
        bool ok = false;
    };

    PlayerRun PlayLevel(TemporaryFolder& work, const std::string& name, const std::string& level, const std::string& input, int frames,
        const std::vector<int>& captureFrames)
    {
        PlayerRun run;
        const std::string bundle = work / (name + "Bundle");
        const std::string captures = work / (name + "Captures");
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
            ORVEL_SCENE_SCRIPTS_DIR, work.Write(name + ".json", level), bundle });
        if (built.status != 0)
        {
            run.printed = built.output + built.errors;
            return run;
        }
        mkdir(captures.c_str(), 0755);
        std::string frameList;
        for (int frame : captureFrames)
            frameList += (frameList.empty() ? "" : ",") + std::to_string(frame);
        const ChildRun played = RunChildProgram(ORVEL_PLAYER_PATH,
            { "--bundle", bundle, "--frames", std::to_string(frames), "--input-script", work.Write(name + ".txt", input),
                "--capture-dir", captures, "--capture-frames", frameList },
            { { "XDG_DATA_HOME", work / (name + "Home") } });
        run.printed = played.output + played.errors;
        run.journal = Lines(run.printed, "journal: ");
        run.records = Lines(run.printed, "record: ");
        run.finals = Lines(run.printed, "final: ");
        run.ok = played.status == 0;
        for (int frame : captureFrames)
        {
            PngCapture capture;
            if (!DecodePngCapture(captures + "/frame" + std::to_string(frame) + ".png", capture))
                run.ok = false;
            run.captures.push_back(std::move(capture));
        }
        return run;
    }

    // Whether a capture shows a colour at a world point.
    bool Shows(const PngCapture& capture, double x, double y, const Rgb& c)
    {
        const int px = int((x - kLeft) * kPointsPerUnit);
        const int py = int((kTop - y) * kPointsPerUnit);
        const unsigned char* p = capture.At(px, py);
        return std::abs(p[0] - c.r) <= 3 && std::abs(p[1] - c.g) <= 3 && std::abs(p[2] - c.b) <= 3;
    }

    std::vector<std::string> Kinds(const std::vector<std::string>& journal, const std::vector<std::string>& kinds)
    {
        std::vector<std::string> picked;
        for (const std::string& line : journal)
            for (const std::string& kind : kinds)
                if (line.rfind("journal: " + kind + " ", 0) == 0 || line == "journal: " + kind)
                    picked.push_back(line);
        return picked;
    }

    // A dialog's panel: it grows in and shrinks out in 0.2 s.
    nlohmann::json GrowingPanel()
    {
        auto scale = [](const char* name, double from, double to) {
            return nlohmann::json{ { "name", { { "kitText", name } } }, { "animTypes", { 9 } },
                { "settings", { { { "mode", 2 }, { "duration", 0.2 }, { "vectorA", { from, from, from } }, { "vectorB", { to, to, to } } } } } };
        };
        auto named = [](const char* name) { return nlohmann::json{ { "name", { { "kitText", name } } } }; };
        return { { "script", "BasicPanel" },
            { "fields", { { "transitions", { { "transitions", { scale("BringInForward", 0, 1), named("BringInBack"),
                                                                  scale("DismissForward", 1, 0), named("DismissBack") } } } } } } };
    }

    // The flow run's data folder: the start scene, the menu scene with its two screens and their
    // markers, and the message dialog's prefab in the resources (its panel grows it in and shrinks
    // it out in 0.2 s; its first button is a 3 × 1.5 push button under the dialog's red card).
    nlohmann::json FlowFolder()
    {
        nlohmann::json camera = MainCamera();
        camera["components"][0] = Transform(4, 8, -30);
        nlohmann::json start = { { "name", "Levels/Start.level" },
            { "gameObjects", { camera, { { "path", "Flow" }, { "components", { { { "script", "FlowRun" } } } } } } } };
        auto screen = [](const std::string& path, int state, const std::string& marker, bool dialog) {
            return nlohmann::json{ { "path", path },
                { "components", { { { "script", "ProbeScreen" },
                    { "fields", { { "shows", state }, { "marker", Ref(marker) }, { "queueDialog", dialog } } } } } } };
        };
        nlohmann::json mainMarker = Cube("Markers/Main", "Type3", -4, 8, 0, { 3, 3, 1 });
        mainMarker["active"] = false;
        nlohmann::json packMarker = Cube("Markers/Packs", "Type2", 12, 8, 0, { 3, 3, 1 });
        packMarker["active"] = false;
        nlohmann::json menu = { { "name", "Levels/Menu.level" },
            { "gameObjects", { camera, { { "path", "UI" }, { "components", { { { "script", "UIManager" } } } } },
                { { "path", "Screens" } }, screen("Screens/Main", 1, "Markers/Main", true), screen("Screens/Packs", 3, "Markers/Packs", false),
                { { "path", "Markers" } }, mainMarker, packMarker } } };
        const std::string at = "Popups/PopupMessage";
        nlohmann::json dialog = { { "path", at }, { "active", false },
            { "components",
                { Transform(4, 8, 0),
                    GrowingPanel(),
                    { { "script", "PopupC" },
                        { "fields", { { "panel", { { "ref", at }, { "script", "BasicPanel" } } },
                                        { "firstButton", { { "ref", at + "/First" }, { "script", "UIPushButton" } } },
                                        { "secondButton", { { "ref", at + "/Second" }, { "script", "UIPushButton" } } },
                                        { "titleText", { { "ref", at + "/Title" }, { "script", "SpriteText" } } },
                                        { "bodyText", { { "ref", at + "/Body" }, { "script", "SpriteText" } } } } } } } },
            { "gameObjects",
                { Cube("Card", "Type1", 0, 0, 1, { 8, 5, 0.5 }),
                    { { "path", "First" },
                        { "components", { Transform(0, -1.5, -0.5), Box(3, 1.5, 0.2, true),
                            { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { Ref("Materials/Type4") } } } } },
                            { { "script", "UIPushButton" }, { "fields", { { "anchor", 4 }, { "width", 3.0 }, { "height", 1.5 } } } } } } },
                    { { "path", "Second" },
                        { "components", { Transform(2, -1.5, -0.5), Box(3, 1.5, 0.2, true),
                            { { "script", "UIPushButton" }, { "fields", { { "anchor", 4 }, { "width", 3.0 }, { "height", 1.5 } } } } } } },
                    { { "path", "Title" }, { "components", { Transform(0, 2, -0.5), { { "script", "SpriteText" } } } } },
                    { { "path", "Body" }, { "components", { Transform(0, 0.5, -0.5), { { "script", "SpriteText" } } } } } } } };
        nlohmann::json scene = RunScene(start, Materials(4));
        scene["managers"]["TagManager"]["User Layer 13"] = "Popup";
        menu["assets"] = Materials(4);
        scene["levels"].push_back(std::move(menu));
        nlohmann::json& resources = scene["resources"];
        resources["prefabs"].push_back(std::move(dialog));
        // The screen controller's faders: a white sprite of 200 × 200 units tinted by its vertex
        // colours and blended over the scene, the scene's fader in front of the menu's objects.
        resources["prefabs"][0]["components"][1]["fields"]["screensPrefab"] = Ref("GameLibraries/Screens");
        resources["prefabs"].push_back({ { "path", "GameLibraries/Screens" },
            { "components", { { { "script", "ScreenController" },
                { "fields", { { "faderPrefab", Ref("GameLibraries/Fader") }, { "faderMaterial", Ref("Materials/Sprite") } } } } } } });
        resources["prefabs"].push_back({ { "path", "GameLibraries/Fader" },
            { "components",
                { Transform(0, 0, -5), { { "class", "MeshRenderer" } }, Box(200, 200, 0.1),
                    { { "script", "StaticSprite" },
                        { "fields", { { "width", 200.0 }, { "height", 200.0 }, { "anchor", 4 }, { "framePixelOrigin", { 0, 7 } },
                                        { "framePixelSize", { 8, 8 } } } } } } } });
        resources["assets"] = Materials(4);
        resources["assets"].push_back(SceneAssets::TextureAsset("Textures/White", 8, 8, SceneAssets::WhiteTexels(8, 8)));
        resources["assets"].push_back(SceneAssets::ShaderAsset("Shaders/Sprite", kTransparentSpriteShaderSource));
        resources["assets"].push_back(SceneAssets::SpriteMaterial("Materials/Sprite", Ref("Textures/White")));
        return scene;
    }

    std::string FlowScenes() { return FlowFolder().dump(); }

    nlohmann::json& MenuObject(nlohmann::json& folder, const std::string& path)
    {
        for (nlohmann::json& object : folder["levels"][1]["gameObjects"])
            if (object["path"] == path)
                return object;
        throw std::runtime_error("no menu object " + path);
    }

    // A sprite of the kit: a rectangle about its centre in one material (the flat materials show
    // their colour whatever the sprite's tint).
    nlohmann::json Sprite(const std::string& path, double x, double y, double z, double width, double height,
        const std::string& material, const std::string& layer = "")
    {
        nlohmann::json components = { Transform(x, y, z),
            { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { Ref("Materials/" + material) } } } } },
            { { "script", "StaticSprite" },
                { "fields", { { "width", width }, { "height", height }, { "anchor", 4 }, { "framePixelOrigin", { 0, 7 } },
                                { "framePixelSize", { 8, 8 } } } } } };
        nlohmann::json sprite = { { "path", path }, { "components", components } };
        if (!layer.empty())
            sprite["layer"] = layer;
        return sprite;
    }

    // The flow run's folder with the reward box instead of the message dialog: the main menu's
    // screen announces a level of a two-level pack, and the pack list prints the pack it browses.
    // The box stands at (4, 8) and grows in and shrinks out like the dialog. Closed, its red lid
    // (6 × 2 at y 9.5, on the popup layer, 0.5 units of travel: open after 45 pixels of downward
    // drag) covers the brown box below it; opened, its grey first button ("later") and its yellow
    // second button ("play"), each 3 × 1.5, show side by side at y 6.5.
    // The burst and the reward symbols are too small to cover anything.
    std::string BoxFlowScenes()
    {
        nlohmann::json folder = FlowFolder();
        nlohmann::json& main = MenuObject(folder, "Screens/Main");
        main["components"][0]["fields"]["queueDialog"] = false;
        main["components"][0]["fields"]["announceLevel"] = true;
        MenuObject(folder, "Screens/Packs")["components"][0]["fields"]["printPack"] = true;
        const std::string at = "Popups/PopupReward";
        auto sprite = [&](const std::string& path) { return nlohmann::json{ { "ref", at + "/" + path }, { "script", "StaticSprite" } }; };
        auto text = [&](const std::string& path) { return nlohmann::json{ { "ref", at + "/" + path }, { "script", "SpriteText" } }; };
        auto button = [](const std::string& path, double x, const std::string& material) {
            return nlohmann::json{ { "path", path },
                { "components", { Transform(x, -1.5, -0.5), Box(3, 1.5, 0.2, true),
                                    { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { Ref("Materials/" + material) } } } } },
                                    { { "script", "UIPushButton" }, { "fields", { { "anchor", 4 }, { "width", 3.0 }, { "height", 1.5 } } } } } } };
        };
        nlohmann::json lid = Sprite("Closed/Lid", 0, 1.5, -0.6, 6, 2, "Type1", "Popup");
        lid["components"].push_back(Box(6, 2, 0.2, true));
        nlohmann::json glow = Cube("Prize/Glow", "Glow", 0, 0, 1, { 0.3, 0.3, 0.1 });
        nlohmann::json box = { { "path", at }, { "active", false },
            { "components",
                { Transform(4, 8, 0),
                    GrowingPanel(),
                    { { "script", "PopupWide" },
                        { "fields",
                            { { "panel", { { "ref", at }, { "script", "BasicPanel" } } },
                                { "firstButton", { { "ref", at + "/Opened/First" }, { "script", "UIPushButton" } } },
                                { "secondButton", { { "ref", at + "/Opened/Second" }, { "script", "UIPushButton" } } },
                                { "closedGroup", Ref(at + "/Closed") }, { "openedGroup", Ref(at + "/Opened") },
                                { "lidCollider", { { "ref", at + "/Closed/Lid" }, { "component", "BoxCollider" } } },
                                { "lidSprite", sprite("Closed/Lid") }, { "shrinkObject", Ref(at + "/Closed/Shrink") },
                                { "boxSprite1", sprite("Closed/Shrink/Box") }, { "prizeObject", Ref(at + "/Prize") },
                                { "glowRenderer", { { "ref", at + "/Prize/Glow" }, { "component", "MeshRenderer" } } },
                                { "burstSprite", sprite("Burst") }, { "titleText", text("Title") }, { "amountText", text("Amount") },
                                { "bodyText", text("Body") }, { "rewardIcon1", sprite("Symbol1") }, { "rewardIcon2", sprite("Symbol2") },
                                { "rewardIcon3", sprite("Symbol3") }, { "iconAnchor", { { "ref", at + "/Anchor" }, { "component", "Transform" } } },
                                { "lidTravel", { 0, -0.5 } } } } } } },
            { "gameObjects",
                { { { "path", "Closed" }, { "components", { Transform(0, 0, 0) } } }, lid,
                    { { "path", "Closed/Shrink" }, { "components", { Transform(0, -1, 0) } } },
                    Sprite("Closed/Shrink/Box", 0, 0, 0, 6, 2, "Belt"),
                    { { "path", "Opened" }, { "components", { Transform(0, 0, 0) } } }, button("Opened/First", -1.75, "BagBack"),
                    button("Opened/Second", 1.75, "Type4"), { { "path", "Prize" }, { "components", { Transform(-2.5, 2, 0.5) } } }, glow,
                    Sprite("Burst", 0, 0, 0.8, 0.01, 0.01, "Sprite"), Sprite("Symbol1", -1, 3, -0.5, 0.01, 0.01, "Sprite"),
                    Sprite("Symbol2", -1, 3, -0.5, 0.01, 0.01, "Sprite"), Sprite("Symbol3", -1, 3, -0.5, 0.01, 0.01, "Sprite"),
                    { { "path", "Title" }, { "components", { Transform(0, 3, -0.5), { { "script", "SpriteText" } } } } },
                    { { "path", "Amount" }, { "components", { Transform(1, 3, -0.5), { { "script", "SpriteText" } } } } },
                    { { "path", "Body" }, { "components", { Transform(0, 0.5, -0.5), { { "script", "SpriteText" } } } } },
                    { { "path", "Anchor" }, { "components", { Transform(0, 1, 0) } } } } } };
        nlohmann::json& prefabs = folder["resources"]["prefabs"];
        for (auto it = prefabs.begin(); it != prefabs.end(); ++it)
            if ((*it)["path"] == "Popups/PopupMessage")
            {
                prefabs.erase(it);
                break;
            }
        prefabs.push_back(std::move(box));
        // The glow's own material: the box greys it on every opening.
        nlohmann::json& assets = folder["resources"]["assets"];
        assets.push_back({ { "path", "Shaders/Glow" }, { "class", "Shader" }, { "fields", { { "m_Script", ColourShader(kBagBack) } } } });
        assets.push_back({ { "path", "Materials/Glow" }, { "class", "Material" }, { "fields", { { "m_Shader", Ref("Shaders/Glow") } } } });
        return folder.dump();
    }


    // The level runner's run: a mode-D level started directly (the catalogue's pack 1 names it
    // twice, so its second level is the same scene), with the intro, results, pause and overlay
    // screens of the UI library, a meter of 30/100/1000 points, a goal paying a grocery's ten
    // points when it is released into the bag, and the belt run's belt standing still with the
    // first three types laid on it. Screens come up at (0, 0, -16), in front of the bag and belt,
    // seen by a camera 30 units back; the intro's yellow card and the results' orange card sit
    // above the bag, the results' three stars (grown from nothing when lit) below them.
    constexpr Rgb kIntroCard = { 230, 200, 40 };
    constexpr Rgb kResultsCard = { 240, 130, 30 };
    constexpr Rgb kStar = { 250, 240, 120 };

    nlohmann::json PushButton(const std::string& path, double x, double y, double w, double h, const std::string& material)
    {
        return { { "path", path },
            { "components", { Transform(x, y, -0.5), Box(w, h, 0.2, true),
                                { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { Ref("Materials/" + material) } } } } },
                                { { "script", "UIPushButton" }, { "fields", { { "anchor", 4 }, { "width", w }, { "height", h } } } } } } };
    }

    nlohmann::json ButtonRef(const std::string& path) { return { { "ref", path }, { "script", "UIPushButton" } }; }

    nlohmann::json Screens()
    {
        nlohmann::json intro = { { "path", "Screens/Intro" },
            { "components", { Transform(0, 0, 0), { { "script", "LevelIntroScreen" },
                { "fields", { { "playButton", ButtonRef("Screens/Intro/Play") }, { "backButton", ButtonRef("Screens/Intro/Back") } } } } } },
            { "gameObjects", { Cube("Card", "IntroCard", 4, 11, 0, { 8, 2, 0.2 }), PushButton("Play", 8, 5, 4, 2, "Type4"),
                                 PushButton("Back", 0, 5, 3, 1.5, "BagBack") } } };
        nlohmann::json starRefs = nlohmann::json::array();
        nlohmann::json results = { { "path", "Screens/Results" }, { "gameObjects", { Cube("Card", "ResultsCard", 4, 11, 0, { 8, 2, 0.2 }),
            PushButton("Back", 0, 4, 3, 1.5, "BagBack"), PushButton("Retry", 4, 4, 3, 1.5, "BagBack"), PushButton("Next", 8, 4, 3, 1.5, "Type4") } } };
        for (int i = 0; i < 3; ++i)
        {
            const std::string star = "Star" + std::to_string(i + 1);
            starRefs.push_back({ { "ref", "Screens/Results/" + star }, { "component", "Transform" } });
            results["gameObjects"].push_back({ { "path", star }, { "components", { Transform(1 + 3 * i, 8, 0) } } });
            results["gameObjects"].push_back(Cube(star + "/Shape", "Star", 0, 0, 0, { 1.5, 1.5, 0.2 }));
        }
        results["components"] = { Transform(0, 0, 0), { { "script", "ResultsScreen" },
            { "fields", { { "backButton", ButtonRef("Screens/Results/Back") }, { "retryButton", ButtonRef("Screens/Results/Retry") },
                            { "nextButton", ButtonRef("Screens/Results/Next") }, { "stars", starRefs } } } } };
        nlohmann::json pause = { { "path", "Screens/Pause" },
            { "components", { Transform(0, 0, 0), { { "script", "GameOverScreen" }, { "fields", { { "resumeButton", ButtonRef("Screens/Pause/Resume") } } } } } },
            { "gameObjects", { PushButton("Resume", 4, 8, 3, 1.5, "BagBack") } } };
        nlohmann::json overlay = { { "path", "Screens/Overlay" },
            { "components", { Transform(0, 0, 0), { { "script", "InGameOverlay" },
                { "fields", { { "pauseButton", ButtonRef("Screens/Overlay/Pause") }, { "restartButton", ButtonRef("Screens/Overlay/Restart") },
                                { "hudAnchor", { { "ref", "Screens/Overlay/Hud" }, { "component", "Transform" } } } } } } } },
            { "gameObjects", { PushButton("Pause", 16, 3, 2, 2, "BagBack"), PushButton("Restart", 16, 6, 2, 2, "BagBack"),
                                 { { "path", "Hud" }, { "components", { Transform(14, 10, 0) } } } } } };
        return { intro, results, pause, overlay, { { "path", "Screens/MeterView" } } };
    }

    // The bag as a prefab of the resources, for the bags a mode spawns after the scene's own.
    nlohmann::json BagPrefab()
    {
        nlohmann::json back = Cube("Back", "BagBack", 4, 6, 1.5, { 8, 12, 0.2 });
        return { { "path", "Props/Bag" }, { "tag", "Bag" },
            { "components", { Transform(0, 0, 0), { { "script", "BagController" } }, { { "script", "TiltGravity" } } } },
            { "gameObjects",
                { { { "path", "Interior" },
                      { "components", { Transform(0, 0, 0),
                          { { "script", "BagGrid" }, { "fields", { { "width", 8 }, { "height", 12 }, { "extraRows", 2 } } } } } } },
                    { { "path", "Floor" }, { "components", { Transform(4, -0.5, 0), Box(10, 1, 4) } } },
                    { { "path", "LeftWall" }, { "components", { Transform(-0.5, 6, 0), Box(1, 16, 4) } } },
                    { { "path", "RightWall" }, { "components", { Transform(8.5, 6, 0), Box(1, 16, 4) } } }, back } } };
    }

    // Mode B: four groceries on the belt, the bag-finish button on the overlay at (14, 3) (the
    // bag full enough for it at one grocery), a bag limit of three that fails the level at its
    // end check, and new bags from the prefab library. Time-up: the mode-D level with a failing
    // five-second time limit that ends play, the results' time-up panel (a red card with the
    // limit's text), the pause screen's back button, and the menu scene as the bundle's second.
    enum class Runner { ModeD, ModeB, TimeUp };
    constexpr Rgb kTimeUpCard = { 220, 30, 30 };
    constexpr Rgb kPauseCard = { 200, 40, 200 };

    std::string RunnerLevel(Runner variant = Runner::ModeD)
    {
        const bool modeB = variant == Runner::ModeB;
        nlohmann::json camera = MainCamera();
        camera["components"][0] = Transform(4, 8, -30);
        nlohmann::json objects = { { { "path", "Journal" }, { "components", { { { "script", "RunJournal" } } } } },
            { { "path", "Trace" }, { "components", { { { "script", "LevelRecordTrace" } } } } },
            { { "path", "UI" }, { "components", { { { "script", "UIManager" } } } } }, camera };
        AddBag(objects);
        const int types = modeB ? 4 : 3;
        AddBeltAndDelivery(objects, types);
        if (modeB)
        {
            objects.push_back({ { "path", "BagLimit" },
                { "components", { { { "script", "LevelEventRule" }, { "fields", { { "maxBags", 3 }, { "kind", 1 }, { "triggerAction", 3 } } } } } } });
        }
        for (nlohmann::json& part : ModeDAisle(30, 100, 1000))
            objects.push_back(std::move(part));
        nlohmann::json prefabs = nlohmann::json::array();
        if (variant == Runner::TimeUp)
        {
            objects[objects.size() - 2]["components"][2]["fields"]["ruleObjects"] = { Ref("TimeLimit") };
            objects.push_back({ { "path", "TimeLimit" },
                { "components", { { { "script", "HintRule" }, { "fields", { { "timeLimit", 5.0 }, { "kind", 1 }, { "triggerAction", 2 } } } } } } });
        }
        if (modeB)
        {
            nlohmann::json& mode = objects[objects.size() - 2]["components"][2];
            mode["script"] = "GameModeB";
            mode["fields"] = { { "bagFinishDelay", 0.2 }, { "bagFillThreshold", 1.0 }, { "ruleObjects", { Ref("BagLimit") } } };
        }
        for (int type = 1; type <= types; ++type)
            prefabs.push_back(ScoredGroceryPrefab(type));
        nlohmann::json level = { { "name", "Levels/Aisle.level" }, { "gameObjects", objects }, { "prefabs", prefabs } };
        nlohmann::json assets = Materials(4);
        auto colour = [&](const std::string& name, const Rgb& c) {
            assets.push_back({ { "path", "Shaders/" + name }, { "class", "Shader" }, { "fields", { { "m_Script", ColourShader(c) } } } });
            assets.push_back({ { "path", "Materials/" + name }, { "class", "Material" }, { "fields", { { "m_Shader", Ref("Shaders/" + name) } } } });
        };
        colour("IntroCard", kIntroCard);
        colour("ResultsCard", kResultsCard);
        colour("Star", kStar);
        colour("TimeUp", kTimeUpCard);
        colour("PauseCard", kPauseCard);
        nlohmann::json scene = RunScene(level, assets);
        nlohmann::json& resources = scene["resources"];
        resources["assets"] = assets;
        resources["assets"].push_back({ { "path", "Packs/Corner" }, { "class", "TextAsset" },
            { "fields", { { "m_Script", "Corner\npack=1\n[Aisle]\n[Aisle]\n" } } } });
        resources["prefabs"][0]["components"][2]["fields"] = { { "introScreenPrefab", Ref("Screens/Intro") },
            { "resultsScreenPrefab", Ref("Screens/Results") }, { "pauseScreenPrefab", Ref("Screens/Pause") },
            { "overlayPrefab", Ref("Screens/Overlay") }, { "meterViewPrefab", Ref("Screens/MeterView") } };
        for (nlohmann::json& screen : Screens())
            resources["prefabs"].push_back(std::move(screen));
        if (modeB)
        {
            resources["prefabs"][0]["components"][2]["fields"]["labelledDoneButtonPrefab"] = Ref("Screens/Done");
            resources["prefabs"][0]["components"][1]["fields"]["bagPrefab"] = Ref("Props/Bag");
            nlohmann::json done = PushButton("Screens/Done", 14, 3, 3, 2, "Type4");
            done["components"].push_back({ { "script", "TapTarget" } });
            resources["prefabs"].push_back(std::move(done));
            resources["prefabs"].push_back(BagPrefab());
        }
        if (variant == Runner::TimeUp)
        {
            for (nlohmann::json& prefab : resources["prefabs"])
            {
                if (prefab["path"] == "Screens/Results")
                    prefab["components"][1]["fields"]["timeUpPrefab"] = Ref("Screens/TimeUp");
                if (prefab["path"] == "Screens/Pause")
                {
                    prefab["components"][1]["fields"]["backButton"] = ButtonRef("Screens/Pause/Back");
                    prefab["gameObjects"].push_back(PushButton("Back", 0, 4, 3, 1.5, "BagBack"));
                    prefab["gameObjects"].push_back(Cube("Card", "PauseCard", 4, 11, 0, { 8, 2, 0.2 }));
                }
            }
            resources["prefabs"].push_back({ { "path", "Screens/TimeUp" },
                { "gameObjects", { Cube("Card", "TimeUp", 0, 0, 0, { 3, 2, 0.2 }),
                                     { { "path", "Limit" },
                                         { "components", { Transform(0, 0, -0.5),
                                             { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { Ref("Materials/Type4") } } } } },
                                             { { "script", "SpriteText" }, { "fields", { { "fontDefinition", Ref("Fonts/Digits") },
                                                                                          { "characterSize", 0.5 } } } } } } } } } });
            // Every glyph of the limit's text as one block.
            std::string digits = "info face=\"Digits\" size=8 bold=0\ncommon lineHeight=10 base=8 scaleW=2 scaleH=2 pages=1\n"
                                 "page id=0 file=\"white.png\"\nchars count=11\n";
            for (const char c : std::string("0123456789:"))
                digits += "char id=" + std::to_string(int(c)) + " x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=3 page=0\n";
            resources["assets"].push_back(
                { { "path", "Fonts/Digits" }, { "class", "TextAsset" }, { "name", "Digits" }, { "fields", { { "m_Script", digits } } } });
            scene["levels"].push_back({ { "name", "Levels/Menu.level" }, { "gameObjects", { camera } }, { "assets", assets } });
        }
        resources["prefabs"].push_back({ { "path", "LevelCatalogue" },
            { "components", { { { "script", "LevelCatalogue" },
                { "fields", { { "definitions", { { { "description", Ref("Packs/Corner") }, { "buildLevel", 2 } } } } } } } } } });
        return scene.dump();
    }

    bool SamePixels(const PngCapture& a, const PngCapture& b)
    {
        return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
    }
}

TEST(BagRun, ATiltedBagIsClosedScoredAndCarriedOffTheSameWayTwice)
{
    TemporaryFolder work;
    // The device is held upright, then tilted 45 degrees to the right as the bag closes.
    const std::string input = "0.0 accel 0 -1 0\n1.2 accel-ramp 0 -1 0 0.71 -0.71 0 0.3 60\n";
    std::vector<int> frames = { 20 };
    for (int frame = 60; frame <= 140; ++frame)
        frames.push_back(frame);
    frames.push_back(175);
    const PlayerRun first = PlayLevel(work, "first", BagLevel(), input, 180, frames);
    ASSERT_TRUE(first.ok) << first.printed;
    const std::vector<std::string> bagEvents = Kinds(first.journal, { "10", "11", "12" });
    // Three of 96 cells: 3.125 %, measured after the closing.
    const std::vector<std::string> expected = { "journal: 10 records=3 crushed=0 fill=0",
        "journal: 11 records=3 crushed=0 fill=3.125", "journal: 12 records=3 crushed=0 fill=3.125" };
    EXPECT_EQ(expected, bagEvents) << first.printed;
    const std::vector<std::string> records = { "record: type1 column 2 row 0 orientation 0 crushed False",
        "record: type2 column 2 row 1 orientation 0 crushed False", "record: type3 column 5 row 0 orientation 0 crushed False" };
    EXPECT_EQ(records, first.records) << first.printed;
    ASSERT_EQ(3u, first.finals.size()) << first.printed;
    // Tilted right just as the closing gives the groceries their bodies: each slid to the right,
    // and stays inside the bag's walls.
    const double startX[3] = { 2.5, 2.5, 5.5 };
    for (std::size_t i = 0; i < first.finals.size(); ++i)
    {
        std::istringstream fields(first.finals[i]);
        std::string label, type;
        double x = 0, y = 0;
        fields >> label >> type >> x >> y;
        EXPECT_GT(x, startX[i] + 0.9) << first.finals[i];
        EXPECT_LT(x, 8.0) << first.finals[i];
        EXPECT_GT(y, 0.0) << first.finals[i];
    }
    EXPECT_EQ(std::vector<std::string>({ "sent off: 3 of 3 out of play" }), Lines(first.printed, "sent off: ")) << first.printed;

    // Before: the groceries in their cells over the bag's back. During the send-off a capture
    // shows the back risen above its own rectangle's top, and at the end nothing of the bag is
    // left inside its rectangle.
    const PngCapture& before = first.captures.front();
    EXPECT_TRUE(Shows(before, 2.5, 0.5, kTypeColours[1]));
    EXPECT_TRUE(Shows(before, 2.5, 1.5, kTypeColours[2]));
    EXPECT_TRUE(Shows(before, 5.5, 0.5, kTypeColours[3]));
    EXPECT_TRUE(Shows(before, 4.0, 8.0, kBagBack));
    EXPECT_FALSE(Shows(before, 4.0, 13.0, kBagBack));
    bool rose = false;
    for (std::size_t i = 1; i + 1 < first.captures.size(); ++i)
        rose = rose || (Shows(first.captures[i], 4.0, 13.0, kBagBack) && !Shows(first.captures[i], 4.0, 0.5, kBagBack));
    EXPECT_TRUE(rose) << "no capture shows the bag risen above its rectangle";
    const PngCapture& after = first.captures.back();
    for (double x : { 0.5, 2.5, 4.0, 5.5, 7.5 })
        for (double y : { 0.5, 1.5, 6.0, 11.5 })
        {
            const unsigned char* p = after.At(int((x - kLeft) * kPointsPerUnit), int((kTop - y) * kPointsPerUnit));
            EXPECT_LE(p[0] + p[1] + p[2], 6) << "nothing left at " << x << "," << y;
        }

    const PlayerRun second = PlayLevel(work, "second", BagLevel(), input, 180, frames);
    ASSERT_TRUE(second.ok) << second.printed;
    EXPECT_EQ(first.journal, second.journal);
    EXPECT_EQ(first.finals, second.finals) << "where the tilted groceries came to rest, to the bit";
    for (std::size_t i = 0; i < first.captures.size(); ++i)
        EXPECT_TRUE(SamePixels(first.captures[i], second.captures[i])) << "capture " << i;
}

TEST(BeltRun, ThreeGroceriesDraggedIntoTheBagAndAFourthReturnedToTheBeltRidesOff)
{
    TemporaryFolder work;
    // Finger a drags the front grocery (type 1) to column 1, the second (type 2) to column 5 with
    // a tap of finger b while it is held (a clockwise quarter turn), the third (type 3) onto the
    // first; the fourth (type 4) is dragged over the bag and back above the belt. The belt stands
    // still until the drags are done, then carries the fourth off.
    std::ostringstream input;
    input << "1.0 touch a began " << Point(15, 15.5) << "\n1.1 touch a moved " << Point(11, 11) << "\n1.2 touch a moved "
          << Point(6, 7) << "\n1.3 touch a moved " << Point(3, 4) << "\n1.4 touch a moved " << Point(1.5, 3)
          << "\n1.6 touch a ended " << Point(1.5, 3) << "\n";
    input << "2.0 touch a began " << Point(12.5, 15.5) << "\n2.1 touch a moved " << Point(9, 10) << "\n2.2 touch a moved "
          << Point(6, 5) << "\n2.3 touch a moved " << Point(5.5, 3) << "\n2.4 touch b began " << Point(9, 3)
          << "\n2.5 touch b ended " << Point(9, 3) << "\n2.8 touch a ended " << Point(5.5, 3) << "\n";
    input << "3.2 touch a began " << Point(10, 15.5) << "\n3.3 touch a moved " << Point(7, 11) << "\n3.4 touch a moved "
          << Point(4, 8) << "\n3.5 touch a moved " << Point(1.5, 6) << "\n3.8 touch a ended " << Point(1.5, 6) << "\n";
    input << "4.4 touch a began " << Point(7.5, 15.5) << "\n4.6 touch a moved " << Point(7.5, 10) << "\n4.8 touch a moved "
          << Point(5, 13) << "\n5.0 touch a moved " << Point(3, 16.5) << "\n5.2 touch a ended " << Point(3, 16.5) << "\n";
    const PlayerRun first = PlayLevel(work, "first", BeltLevel(), input.str(), 540, { 12, 170, 530 });
    ASSERT_TRUE(first.ok) << first.printed;

    const std::vector<std::string> groceryEvents = Kinds(first.journal, { "0", "1", "3" });
    const std::vector<std::string> expected = { "journal: 0 type1", "journal: 0 type2", "journal: 0 type3", "journal: 0 type4",
        "journal: 1 type1", "journal: 1 type2", "journal: 1 type3", "journal: 3 type4" };
    EXPECT_EQ(expected, groceryEvents) << first.printed;
    const std::vector<std::string> records = { "record: type1 column 1 row 0 orientation 0 crushed False",
        "record: type2 column 5 row 0 orientation 1 crushed False", "record: type3 column 1 row 1 orientation 0 crushed False" };
    EXPECT_EQ(records, first.records) << first.printed;
    EXPECT_EQ(std::vector<std::string>({ "journal: 10 records=3 crushed=0 fill=0", "journal: 11 records=3 crushed=0 fill=3.125",
                  "journal: 12 records=3 crushed=0 fill=3.125" }),
        Kinds(first.journal, { "10", "11", "12" }))
        << first.printed;

    // On the still belt: four slots. After the drags: each dropped grocery's colour in its cell
    // and gone from its slot; the fourth back on the belt where it was let go.
    const PngCapture& laid = first.captures[0];
    const PngCapture& dropped = first.captures[1];
    const double slots[4] = { 15, 12.5, 10, 7.5 };
    for (int type = 1; type <= 4; ++type)
        EXPECT_TRUE(Shows(laid, slots[type - 1], 15.5, kTypeColours[type])) << "slot of type " << type;
    EXPECT_TRUE(Shows(dropped, 1.5, 0.5, kTypeColours[1]));
    EXPECT_TRUE(Shows(dropped, 5.5, 0.5, kTypeColours[2]));
    EXPECT_TRUE(Shows(dropped, 1.5, 1.5, kTypeColours[3]));
    for (int type = 1; type <= 3; ++type)
        EXPECT_FALSE(Shows(dropped, slots[type - 1], 15.5, kTypeColours[type])) << "slot of type " << type << " is empty";
    EXPECT_TRUE(Shows(dropped, 3, 15.5, kTypeColours[4])) << "the fourth back on the belt";
    const PngCapture& end = first.captures[2];
    for (double x : { 3.0, 15.0, 16.5 })
        EXPECT_FALSE(Shows(end, x, 15.5, kTypeColours[4])) << "the fourth has ridden off, at " << x;

    const PlayerRun second = PlayLevel(work, "second", BeltLevel(), input.str(), 540, { 12, 170, 530 });
    ASSERT_TRUE(second.ok) << second.printed;
    EXPECT_EQ(first.journal, second.journal);
    EXPECT_EQ(first.records, second.records);
    for (std::size_t i = 0; i < first.captures.size(); ++i)
        EXPECT_TRUE(SamePixels(first.captures[i], second.captures[i])) << "capture " << i;
}
TEST(BeltRun, ASecondFingerHeldPastTheTapTimeTurnsNothingAndATwistTurnsAQuarterItsWay)
{
    TemporaryFolder work;
    // The front grocery (type 1) is dragged to column 1 while finger b stays 0.8 s beside it (the
    // touch table counts a finger's time on its moves, so it creeps a little); the
    // second (type 2) to column 5 while finger b twists about it, counterclockwise by some 45
    // degrees in one move, and is held past the tap time before it lifts. The other two ride off.
    std::ostringstream input;
    input << "1.0 touch a began " << Point(15, 15.5) << "\n1.1 touch a moved " << Point(8, 8) << "\n1.2 touch a moved "
          << Point(1.5, 3) << "\n1.4 touch b began " << Point(4.5, 3) << "\n1.7 touch b moved " << Point(4.5, 3.05)
          << "\n2.0 touch b moved " << Point(4.5, 3.1) << "\n2.2 touch b ended " << Point(4.5, 3.1)
          << "\n2.4 touch a ended " << Point(1.5, 3) << "\n";
    input << "3.0 touch a began " << Point(12.5, 15.5) << "\n3.1 touch a moved " << Point(8, 8) << "\n3.2 touch a moved "
          << Point(5.5, 3) << "\n3.5 touch b began " << Point(8.5, 3.5) << "\n3.6 touch b moved " << Point(7.62, 5.62)
          << "\n4.3 touch b ended " << Point(7.62, 5.62) << "\n4.5 touch a ended " << Point(5.5, 3) << "\n";
    const PlayerRun run = PlayLevel(work, "turns", BeltLevel(), input.str(), 480, { 120 });
    ASSERT_TRUE(run.ok) << run.printed;
    const std::vector<std::string> records = { "record: type1 column 1 row 0 orientation 0 crushed False",
        "record: type2 column 5 row 0 orientation 3 crushed False" };
    EXPECT_EQ(records, run.records) << run.printed;
    const std::vector<std::string> expected = { "journal: 1 type1", "journal: 1 type2", "journal: 3 type3", "journal: 3 type4" };
    EXPECT_EQ(expected, Kinds(run.journal, { "1", "3" })) << run.printed;
}

TEST(FlowRun, FromTheStartToTheMenuAndAScriptedTapOnAQueuedDialogReachesThePackList)
{
    TemporaryFolder work;
    const std::string input = "3.0 touch a began " + Point(4, 6.5) + "\n3.1 touch a ended " + Point(4, 6.5) + "\n";
    const PlayerRun run = PlayLevel(work, "flow", FlowScenes(), input, 150, { 80, 145 });
    ASSERT_TRUE(run.ok) << run.printed;
    // The answer runs before the dialog's withdraw, and the pack list needs no scene load, so the
    // pack list is entered before the dismissal ends.
    const std::vector<std::string> expected = { "run: event 21 false", "run: event 22 MainMenu", "run: enter MainMenu from None",
        "run: event 21 false", "run: event 22 PackSelect", "run: enter PackSelect from MainMenu", "run: dialog dismissed" };
    EXPECT_EQ(expected, Lines(run.printed, "run: ")) << run.printed;
    // The dialog's card over the main menu's marker, then the pack list's marker alone.
    const PngCapture& dialog = run.captures[0];
    const PngCapture& packs = run.captures[1];
    EXPECT_TRUE(Shows(dialog, 4, 9, kTypeColours[1])) << "the dialog's card";
    EXPECT_TRUE(Shows(dialog, 4, 6.5, kTypeColours[4])) << "its first button";
    // The main menu's marker under the dialog's dimmer: a fifth of its colour.
    const Rgb dimmed = { kTypeColours[3].r / 5, kTypeColours[3].g / 5, kTypeColours[3].b / 5 };
    EXPECT_TRUE(Shows(dialog, -4, 8, dimmed)) << "the main menu's marker behind the dimmer";
    EXPECT_TRUE(Shows(packs, -4, 8, kTypeColours[3])) << "the marker undimmed after the dialog";
    EXPECT_FALSE(Shows(packs, 4, 9, kTypeColours[1])) << "the dialog has gone";
    EXPECT_TRUE(Shows(packs, 12, 8, kTypeColours[2])) << "the pack list's marker";
}

TEST(FlowRun, FromTheStartToTheMenuTheRewardBoxDraggedOpenAndItsButtonTappedReachesThePackList)
{
    TemporaryFolder work;
    // The lid is dragged 3 units (some 53 pixels) down from its middle; once the reveal has shown
    // the opened box, its play button is tapped.
    std::ostringstream input;
    input << "3.0 touch a began " << Point(4, 9.5) << "\n";
    for (int step = 1; step <= 6; ++step)
        input << 3.0 + step * 0.1 << " touch a moved " << Point(4, 9.5 - step * 0.5) << "\n";
    input << "3.8 touch a ended " << Point(4, 6.5) << "\n5.0 touch a began " << Point(5.75, 6.5) << "\n5.1 touch a ended "
          << Point(5.75, 6.5) << "\n";
    const PlayerRun run = PlayLevel(work, "box", BoxFlowScenes(), input.str(), 220, { 80, 140, 215 });
    ASSERT_TRUE(run.ok) << run.printed;
    // The box's answer waits for its withdraw, then leaves for the pack it announced.
    const std::vector<std::string> expected = { "run: event 21 false", "run: event 22 MainMenu", "run: enter MainMenu from None",
        "run: event 21 false", "run: event 22 PackSelect", "run: enter PackSelect from MainMenu", "run: current pack 7 of 2 levels" };
    EXPECT_EQ(expected, Lines(run.printed, "run: ")) << run.printed;
    const PngCapture& closed = run.captures[0];
    const PngCapture& opened = run.captures[1];
    const PngCapture& packs = run.captures[2];
    EXPECT_TRUE(Shows(closed, 4, 9.5, kTypeColours[1])) << "the closed box's lid";
    EXPECT_TRUE(Shows(closed, 4, 7, kBelt)) << "the box under the lid";
    EXPECT_TRUE(Shows(closed, 5.75, 6.2, kBelt)) << "no button on the closed box";
    const Rgb dimmed = { kTypeColours[3].r / 5, kTypeColours[3].g / 5, kTypeColours[3].b / 5 };
    EXPECT_TRUE(Shows(closed, -4, 8, dimmed)) << "the main menu's marker behind the dimmer";
    EXPECT_TRUE(Shows(opened, 5.75, 6.5, kTypeColours[4])) << "the opened box's play button";
    EXPECT_TRUE(Shows(opened, 2.25, 6.5, kBagBack)) << "and its later button";
    EXPECT_FALSE(Shows(opened, 4, 9.5, kTypeColours[1])) << "the lid has gone";
    EXPECT_FALSE(Shows(opened, 4, 7, kBelt)) << "so has the box";
    EXPECT_TRUE(Shows(packs, -4, 8, kTypeColours[3])) << "the marker undimmed after the box";
    EXPECT_FALSE(Shows(packs, 5.75, 6.5, kTypeColours[4])) << "the box has gone";
    EXPECT_TRUE(Shows(packs, 12, 8, kTypeColours[2])) << "the pack list's marker";
}
// The level runner // The level runner end to end: the mode-D level starts directly in its scene, its intro comes up,
// a tap on the intro's play starts it, three drags lay the belt's groceries in the bag, and the
// last one settling finishes the bag; the results count the 30 points and the bag's speed bonus
// of 500 up against 30/100/1000 and light two stars, and a tap on next plays the pack's second
// level, whose intro comes up. The journal has every gameplay event in order, the captures show
// the intro, the results with their two lit stars and the second intro, the configuration file
// holds the record; a second run from a fresh install repeats all of it exactly, and a third run
// over the first run's saved data reads the record back with the second level open.
TEST(LevelRunnerRun, AModeDLevelPlayedFromItsIntroToItsResultsIsRecordedAndReadBack)
{
    TemporaryFolder work;
    std::ostringstream input;
    input << "2.0 touch a began " << Point(8, 5) << "\n2.1 touch a ended " << Point(8, 5) << "\n";
    const double slots[3] = { 15, 12.5, 10 };
    const double drops[3][2] = { { 1.5, 3 }, { 5.5, 3 }, { 1.5, 6 } };
    for (int i = 0; i < 3; ++i)
    {
        const double t = 3.0 + i;
        input << t << " touch a began " << Point(slots[i], 15.5) << "\n" << t + 0.1 << " touch a moved " << Point(8, 10) << "\n"
              << t + 0.2 << " touch a moved " << Point(drops[i][0], drops[i][1] + 1) << "\n" << t + 0.3 << " touch a moved "
              << Point(drops[i][0], drops[i][1]) << "\n" << t + 0.5 << " touch a ended " << Point(drops[i][0], drops[i][1]) << "\n";
    }
    input << "13.0 touch a began " << Point(8, 4) << "\n13.1 touch a ended " << Point(8, 4) << "\n";
    // Captures at 30 frames a second: the first intro, the results, the second intro.
    const std::vector<int> frames = { 50, 360, 560 };
    const std::string level = RunnerLevel();
    const PlayerRun first = PlayLevel(work, "first", level, input.str(), 600, frames);
    ASSERT_TRUE(first.ok) << first.printed;

    // The mode answers kind 4 by closing the bag at once, so the journal (listening after the
    // mode) prints the closing inside the dispatch of 4, before it. The second level's set-up
    // follows from the flow's move to it.
    const std::vector<std::string> expected = { "journal: 15", "journal: 21 false", "journal: 22 Playing", "journal: 0 type1",
        "journal: 0 type2", "journal: 0 type3", "journal: 16", "journal: 13", "journal: 1 type1", "journal: 1 type2", "journal: 1 type3",
        "journal: 10 records=3 crushed=0 fill=0", "journal: 4", "journal: 11 records=3 crushed=0 fill=3.125",
        "journal: 12 records=3 crushed=0 fill=3.125", "journal: 14 RuleEventInfo", "journal: 17 true", "journal: 18", "journal: 21 false",
        "journal: 22 Playing", "journal: 15", "journal: 0 type1", "journal: 0 type2", "journal: 0 type3" };
    EXPECT_EQ(expected, first.journal) << first.printed;
    auto untimed = [](const std::vector<std::string>& lines) {
        std::vector<std::string> kept;
        for (const std::string& line : lines)
            kept.push_back(line.substr(0, line.rfind(" at frame ")));
        return kept;
    };
    const std::vector<std::string> steps = untimed(Lines(first.printed, "runner: "));
    const std::vector<std::string> expectedSteps = { "runner: intro of level 1 up", "runner: playing",
        "runner: results: passed True, failed rule none, score 530, stars 110, new best True, record wins 1 losses 0 stars 2 best 530", "runner: intro of level 2 up" };
    EXPECT_EQ(expectedSteps, steps) << first.printed;
    const std::vector<std::string> fresh = { "saved: pack 1 level 1: wins 0 losses 0 stars 0 best 0, next locked",
        "saved: pack 1 level 2: wins 0 losses 0 stars 0 best 0, next none" };
    EXPECT_EQ(fresh, Lines(first.printed, "saved: ")) << first.printed;

    // The intro's card above the bag; the results' card and two of their three stars; the intro
    // of the second level.
    EXPECT_TRUE(Shows(first.captures[0], 4, 11, kIntroCard)) << "the first intro";
    EXPECT_FALSE(Shows(first.captures[0], 4, 11, kResultsCard));
    const PngCapture& results = first.captures[1];
    EXPECT_TRUE(Shows(results, 4, 11, kResultsCard)) << "the results";
    EXPECT_TRUE(Shows(results, 1, 8, kStar)) << "the first star";
    EXPECT_TRUE(Shows(results, 4, 8, kStar)) << "the second star";
    EXPECT_FALSE(Shows(results, 7, 8, kStar)) << "no third star";
    EXPECT_TRUE(Shows(first.captures[2], 4, 11, kIntroCard)) << "the second intro";

    // The record in the configuration document, the second level opened by the pass.
    std::ifstream file(work / "firstHome" + "/orvel-player/Documents/GameConfig.txt");
    const std::string config((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* entry : { "1-0_wins<:>1<:>System.Int32<;>", "1-0_stars<:>2<:>System.Int32<;>", "1-0_best<:>530<:>System.Int32<;>",
             "1-0_losses<:>0<:>System.Int32<;>", "1-1_open<:>True<:>System.Boolean<;>" })
        EXPECT_NE(config.find(entry), std::string::npos) << entry << " in\n" << config;

    const PlayerRun second = PlayLevel(work, "second", level, input.str(), 600, frames);
    ASSERT_TRUE(second.ok) << second.printed;
    EXPECT_EQ(first.journal, second.journal);
    EXPECT_EQ(first.finals, second.finals) << "where the groceries came to rest, to the bit";
    EXPECT_EQ(steps, untimed(Lines(second.printed, "runner: "))) << second.printed;
    for (std::size_t i = 0; i < first.captures.size(); ++i)
        EXPECT_TRUE(SamePixels(first.captures[i], second.captures[i])) << "capture " << i;

    // The first run's install, started again: the level's record read back, the next level open.
    const ChildRun again = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", work / "firstBundle", "--frames", "10" },
        { { "XDG_DATA_HOME", work / "firstHome" } });
    ASSERT_EQ(again.status, 0) << again.output << again.errors;
    EXPECT_EQ(std::vector<std::string>({ "saved: pack 1 level 1: wins 1 losses 0 stars 2 best 530, next open" }),
        Lines(again.output + again.errors, "saved: "))
        << again.output << again.errors;
}
// Mode B with a limit of three bags: each of the first three bags gets one grocery and is declared
// finished by a tap on the bag-finish button once the grocery lit it, and the fourth grocery, the
// belt's last, finishes the fourth bag when it settles. The end check finds four bags over the
// limit: the level is lost by the bag rule, and the results say so; two runs give the same.
TEST(LevelRunnerRun, AModeBLevelWithABagLimitOfThreeFailsOnItsFourthBag)
{
    TemporaryFolder work;
    std::ostringstream input;
    input << "2.0 touch a began " << Point(8, 5) << "\n2.1 touch a ended " << Point(8, 5) << "\n";
    const double slots[4] = { 15, 12.5, 10, 7.5 };
    for (int i = 0; i < 4; ++i)
    {
        const double t = 3.0 + 4 * i;
        input << t << " touch a began " << Point(slots[i], 15.5) << "\n" << t + 0.1 << " touch a moved " << Point(8, 10) << "\n"
              << t + 0.2 << " touch a moved " << Point(1.5, 4) << "\n" << t + 0.3 << " touch a moved " << Point(1.5, 3) << "\n"
              << t + 0.5 << " touch a ended " << Point(1.5, 3) << "\n";
        if (i < 3)
            input << t + 1.5 << " touch a began " << Point(14, 3) << "\n" << t + 1.6 << " touch a ended " << Point(14, 3) << "\n";
    }
    const std::string level = RunnerLevel(Runner::ModeB);
    const PlayerRun first = PlayLevel(work, "first", level, input.str(), 620, { 600 });
    ASSERT_TRUE(first.ok) << first.printed;
    std::vector<std::string> expected = { "journal: 15", "journal: 21 false", "journal: 22 Playing", "journal: 0 type1", "journal: 0 type2",
        "journal: 0 type3", "journal: 0 type4", "journal: 16", "journal: 13" };
    for (int bag = 1; bag <= 4; ++bag)
    {
        expected.push_back("journal: 1 type" + std::to_string(bag));
        // The fourth bag is finished by its grocery settling, not by the button that the fill lights.
        if (bag < 4)
            expected.push_back("journal: 9 1.041667");
        expected.push_back("journal: 10 records=1 crushed=0 fill=0");
        if (bag == 4)
            expected.push_back("journal: 4");
        expected.push_back("journal: 11 records=1 crushed=0 fill=1.042");
        expected.push_back("journal: 12 records=1 crushed=0 fill=1.042");
    }
    for (const char* end : { "journal: 14 RuleEventInfo", "journal: 17 false", "journal: 18" })
        expected.push_back(end);
    EXPECT_EQ(expected, first.journal) << first.printed;
    const std::vector<std::string> results = Lines(first.printed, "runner: results: ");
    ASSERT_EQ(results.size(), 1u) << first.printed;
    EXPECT_EQ(results[0].rfind("runner: results: passed False, failed rule LevelEventRule, score 2040, stars 000, new best False, "
                               "record wins 0 losses 1 stars 0 best 0", 0),
        0u)
        << results[0];
    // After the scene's bag, three from the library for play and a fourth that slides in as play ends.
    EXPECT_EQ(Lines(first.printed, "runner: bag ").size(), 4u) << first.printed;
    EXPECT_TRUE(Shows(first.captures[0], 4, 11, kResultsCard)) << "the results";
    for (double x : { 1.0, 4.0, 7.0 })
        EXPECT_FALSE(Shows(first.captures[0], x, 8, kStar)) << "no star at " << x;
    std::ifstream file(work / "firstHome" + "/orvel-player/Documents/GameConfig.txt");
    const std::string config((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(config.find("1-0_losses<:>1<:>System.Int32<;>"), std::string::npos) << config;
    EXPECT_EQ(config.find("1-1_open<:>True"), std::string::npos) << "a lost level opens nothing\n" << config;

    const PlayerRun second = PlayLevel(work, "second", level, input.str(), 620, { 600 });
    ASSERT_TRUE(second.ok) << second.printed;
    EXPECT_EQ(first.journal, second.journal);
    EXPECT_EQ(first.finals, second.finals) << "where the groceries came to rest, to the bit";
    EXPECT_EQ(Lines(first.printed, "runner: "), Lines(second.printed, "runner: "));
    EXPECT_TRUE(SamePixels(first.captures[0], second.captures[0]));
}
// The rule-based level lost by its time limit, by taps alone: the intro's play, then nothing until
// the five seconds run out; the results explain the loss with the time-up panel and the limit's
// text; retry plays the level again without its intro; the overlay's pause button opens the pause
// screen, whose back leaves for the level grid. Two runs give the same steps and pictures.
TEST(LevelRunnerRun, ALevelLostByItsTimeLimitIsRetriedWithoutItsIntroAndLeftForTheGrid)
{
    TemporaryFolder work;
    std::ostringstream input;
    const double taps[4][3] = { { 2.0, 8, 5 }, { 9.0, 4, 4 }, { 11.0, 16, 3 }, { 12.5, 0, 4 } };   // play, retry, pause, back
    for (const auto& tap : taps)
        input << tap[0] << " touch a began " << Point(tap[1], tap[2]) << "\n" << tap[0] + 0.1 << " touch a ended " << Point(tap[1], tap[2]) << "\n";
    const std::string level = RunnerLevel(Runner::TimeUp);
    // Captures: the results, the replayed level, the pause screen.
    const std::vector<int> frames = { 250, 300, 345 };
    const PlayerRun first = PlayLevel(work, "first", level, input.str(), 450, frames);
    ASSERT_TRUE(first.ok) << first.printed;
    std::vector<std::string> steps;
    for (const std::string& line : Lines(first.printed, "runner: "))
        steps.push_back(line.substr(0, line.rfind(" at frame ")));
    const std::vector<std::string> expected = { "runner: intro of level 1 up", "runner: playing",
        "runner: results: passed False, failed rule HintRule, score 0, stars 000, new best False, record wins 0 losses 1 stars 0 best 0",
        "runner: failure shown: 0:05", "runner: level 1 replayed without its intro", "runner: paused: time scale 0" };
    EXPECT_EQ(expected, steps) << first.printed;
    const std::vector<std::string> saved = { "saved: pack 1 level 1: wins 0 losses 0 stars 0 best 0, next locked",
        "saved: pack 1 level 1: wins 0 losses 1 stars 0 best 0, next locked" };
    EXPECT_EQ(saved, Lines(first.printed, "saved: ")) << first.printed;
    // The time limit ends the bag at once and play with it; the pause and its back end in the grid.
    const std::vector<std::string> ending = Kinds(first.journal, { "12", "17", "21", "22" });
    const std::vector<std::string> expectedEnding = { "journal: 21 false", "journal: 22 Playing", "journal: 12 records=0 crushed=0 fill=0",
        "journal: 17 false", "journal: 21 false", "journal: 22 Playing", "journal: 21 true", "journal: 21 false", "journal: 21 false",
        "journal: 22 PackSelect" };
    EXPECT_EQ(expectedEnding, ending) << first.printed;

    const PngCapture& results = first.captures[0];
    EXPECT_TRUE(Shows(results, 4, 11, kResultsCard)) << "the results";
    EXPECT_TRUE(Shows(results, 0, 0.5, kTimeUpCard)) << "the time-up panel";
    EXPECT_FALSE(Shows(first.captures[1], 4, 11, kIntroCard)) << "no intro on the replay";
    EXPECT_FALSE(Shows(first.captures[1], 4, 11, kResultsCard)) << "nor the results";
    EXPECT_TRUE(Shows(first.captures[2], 4, 11, kPauseCard)) << "the pause screen";

    // The frame the replay starts on follows its scene's load, which finishes off the main thread.
    const PlayerRun second = PlayLevel(work, "second", level, input.str(), 450, frames);
    ASSERT_TRUE(second.ok) << second.printed;
    EXPECT_EQ(first.journal, second.journal);
    std::vector<std::string> again;
    for (const std::string& line : Lines(second.printed, "runner: "))
        again.push_back(line.substr(0, line.rfind(" at frame ")));
    EXPECT_EQ(steps, again) << second.printed;
    for (std::size_t i = 0; i < first.captures.size(); ++i)
        EXPECT_TRUE(SamePixels(first.captures[i], second.captures[i])) << "capture " << i;
}

// The scene anchor across a level load: the first level brings its own anchor, which the game root
// keeps; the second, a mode-D level, brings another. After the load exactly one anchor is left, the
// kept one, at the library's anchor prefab's place, and the mode made its two per-level objects
// from their own library entries.
TEST(SceneAnchorRun, ALevelLoadLeavesTheKeptAnchorAloneAtTheAnchorPrefabsPlace)
{
    TemporaryFolder work;
    auto anchor = [](const char* path, double x) {
        return nlohmann::json{ { "path", path }, { "tag", "SceneAnchor" }, { "components", { Transform(x, x, x) } } };
    };
    auto probe = [](bool loadNext) {
        return nlohmann::json{ { "path", "Probe" },
            { "components", { { { "script", "AnchorProbe" }, { "fields", { { "loadNext", loadNext }, { "report", !loadNext } } } } } } };
    };
    nlohmann::json first = { { "name", "Levels/First.level" }, { "gameObjects", { anchor("FirstAnchor", 1), probe(true) } } };
    nlohmann::json scene = RunScene(first, Materials(1));
    scene["levels"].push_back({ { "name", "Levels/Second.level" },
        { "gameObjects", { anchor("SecondAnchor", 2), probe(false), { { "path", "Mode" }, { "components", { { { "script", "GameModeD" } } } } } } } });
    nlohmann::json& resources = scene["resources"];
    resources["prefabs"][0]["components"][1]["fields"]["sceneAnchorPrefab"] = Ref("GameLibraries/Anchor");
    resources["prefabs"][0]["components"][1]["fields"]["levelPropPrefab"] = Ref("GameLibraries/Prop");
    resources["prefabs"][0]["components"][1]["fields"]["levelExtraPrefab"] = Ref("GameLibraries/Extra");
    resources["prefabs"].push_back({ { "path", "GameLibraries/Anchor" }, { "tag", "SceneAnchor" }, { "components", { Transform(5, 6, 7) } } });
    resources["prefabs"].push_back({ { "path", "GameLibraries/Prop" } });
    resources["prefabs"].push_back({ { "path", "GameLibraries/Extra" } });
    const std::string bundle = work / "Bundle";
    const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
        ORVEL_SCENE_SCRIPTS_DIR, work.Write("anchors.json", scene.dump()), bundle });
    ASSERT_EQ(built.status, 0) << built.output << built.errors;
    const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", bundle, "--frames", "30" }, { { "XDG_DATA_HOME", work / "Home" } });
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
    const std::vector<std::string> expected = { "anchor probe: 1 anchor", "anchor probe: FirstAnchor at 5 6 7",
        "anchor probe: prop True, extra True" };
    EXPECT_EQ(expected, Lines(run.output + run.errors, "anchor probe: ")) << run.output << run.errors;
}
#endif
