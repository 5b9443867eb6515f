/*
 * Builds the menu scene as one nlohmann::json value and plays a bundle made from it. Small helpers
 * such as Card, Button and Ref return fragments, which MenuLevel, PlayLevel and Resources nest
 * into trees and MenuRunScene joins. PlayWithInput takes the path of a bundle that is already
 * built, runs the player over it and uses Lines to pick the state trace out of the printed text.
 * Objects refer to each other by path strings, so a renamed path must change at each Ref and "ref"
 * that names it.
 */
#pragma once
// The menu scene of the headless menu runs, as the data-folder builder takes it: sprite assets,
// cards, buttons, panels, the four menu screens with a panel stack, the game's libraries and a
// catalogue of three packs, the log lines a run prints under a prefix, and a headless player run of
// a bundle with an input script and captures.

#include <gtest/gtest.h>
#include "TestPaths.h"
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/SceneAssets.h"
#include "Tests/Common/SpriteShaderSource.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace MenuRunData
{
    // Channels run from 0 to 255, the scale of a captured pixel. Colour turns them into the
    // scene's 0 to 1.
    struct Rgb { int r, g, b; };
    // The three cards share one place and size and differ in colour, so a pixel read there tells
    // which panel is showing. Keep the colours well apart from each other, from the menu's black
    // background and from the level's grey.
    inline constexpr Rgb kMenuCard = { 40, 200, 60 };
    inline constexpr Rgb kPackCard = { 40, 60, 200 };
    inline constexpr Rgb kGridCard = { 200, 40, 40 };
    inline constexpr Rgb kLevelBackground = { 128, 128, 128 };

    // nlohmann turns a brace list into an object when each element is a pair led by a string, and
    // into an array otherwise. Here that gives r, g, b and a as keys. Dividing by 255.0 keeps the
    // fraction: 40 becomes about 0.157, where an integer division would give 0.
    inline nlohmann::json Colour(const Rgb& c) { return { { "r", c.r / 255.0 }, { "g", c.g / 255.0 }, { "b", c.b / 255.0 }, { "a", 1.0 } }; }

    inline nlohmann::json Transform(float x, float y, float z = 0.0f)
    {
        return { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { x, y, z } } } } };
    }

    // Names a script on the object at the path, as fields that hold a component need. References
    // to prefabs and assets in this scene leave the script out.
    inline nlohmann::json Ref(const char* path, const char* script) { return { { "ref", path }, { "script", script } }; }

    // The assets every scene draws with: the sprite shader over a white texture.
    inline nlohmann::json SpriteAssets()
    {
        return { SceneAssets::ShaderAsset("Shaders/Sprite", kSpriteShaderSource),
            SceneAssets::TextureAsset("Textures/White", 2, 2, SceneAssets::WhiteTexels(2, 2)),
            SceneAssets::SpriteMaterial("Materials/Sprite", SceneAssets::AssetRef("Textures/White")) };
    }

    // A coloured rectangle of the sprite kit, centred on its position.
    inline nlohmann::json Card(const char* path, float x, float y, float z, float w, float h, const Rgb& c)
    {
        return { { "path", path },
            { "components", { Transform(x, y, z),
                { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { { { "ref", "Materials/Sprite" } } } } } } },
                { { "script", "StaticSprite" }, { "fields", { { "anchor", 4 }, { "width", w }, { "height", h }, { "color", Colour(c) } } } } } } };
    }

    // A push button of the given size with no states of its own (its collider is fitted to it).
    inline nlohmann::json Button(const char* path, float x, float y, nlohmann::json fields = nlohmann::json::object(), float w = 80.0f,
        float h = 40.0f)
    {
        // These three are set after the caller's fields are taken in, so an anchor, width or
        // height passed in `fields` is overwritten. Size goes through `w` and `h`; other keys,
        // such as the invokeTarget of PlayLevel, are kept.
        fields["anchor"] = 4;
        fields["width"] = w;
        fields["height"] = h;
        return { { "path", path },
            { "components", { Transform(x, y),
                { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { { { "ref", "Materials/Sprite" } } } } } } },
                { { "script", "UIPushButton" }, { "fields", fields } } } } };
    }

    // A trigger collider for objects that have no sprite to fit one to, such as the UIObjectButton
    // ones. Its size must be given by hand and is one unit deep.
    inline nlohmann::json Box(float w, float h)
    {
        return { { "class", "BoxCollider" }, { "fields", { { "m_Size", { w, h, 1.0f } }, { "m_IsTrigger", true } } } };
    }

    // The index is written out and does not follow from the order of the objects: MenuLevel uses
    // 0, 1, 3 and 4, leaving a gap at 2.
    inline nlohmann::json Panel(const char* path, int index)
    {
        return { { "path", path },
            { "components", { { { "script", "BasicPanel" }, { "fields", { { "index", index }, { "deactivateWhenOut", true } } } } } } };
    }

    // An orthographic camera looking down +z; the menus use a half height of 160 (a unit a pixel).
    inline nlohmann::json Camera(const Rgb& background, float size = 160.0f, float z = -10.0f)
    {
        // With a half height of 160 the view reaches from y -160 to 160. On a 480 x 320 screen a
        // point (x, y) then lies at (x + 240, 160 - y) from the top left, so the Play button at
        // (0, -100) is tapped at (240, 260).
        return { { "path", "Main Camera" }, { "tag", "MainCamera" },
            { "components", { Transform(0, 0, z),
                { { "class", "Camera" }, { "fields", { { "m_ClearFlags", 2 }, { "m_BackGroundColor", Colour(background) },
                                                          { "orthographic", true }, { "orthographic size", size } } } } } } };
    }

    inline nlohmann::json Marker(const char* path, float x) { return { { "path", path }, { "components", { Transform(x, 0) } } }; }

    inline nlohmann::json MenuLevel()
    {
        // Positions are chosen so that taps stay apart. The lower buttons, 80 wide at x -150, 0
        // and 150, cover -190 to -110, -40 to 40 and 110 to 190. The two Back buttons sit in
        // opposite upper corners, clear of the cards, which cover x -50 to 50 and y 105 to 135.
        // The Settings panel has no card, so none of the card colours marks it.
        nlohmann::json objects = { Camera({ 0, 0, 0 }), Marker("ScreenEdgeLeft", -240), Marker("ScreenEdgeRight", 240),
            Marker("PackListAnchorA", 0), Marker("PackListAnchorB", 0),
            { { "path", "Trace" }, { "components", { { { "script", "MenuStateTrace" } } } } },
            { { "path", "Curtain" }, { "components", { { { "script", "AnimatedIcon" }, { "fields", { { "panelStack", Ref("Stack", "UIPanelStack") } } } } } } },
            { { "path", "Stack" }, { "components", { { { "script", "UIPanelStack" }, { "fields", { { "keepOthersInactive", true } } } } } } },
            Panel("Stack/Main", 0), Card("Stack/Main/Card", 0, 120, 0, 100, 30, kMenuCard),
            Panel("Stack/Settings", 1),
            Panel("Stack/Packs", 3), Card("Stack/Packs/Card", 0, 120, 0, 100, 30, kPackCard),
            Panel("Stack/Grid", 4), Card("Stack/Grid/Card", 0, 120, 0, 100, 30, kGridCard),
            Button("Play", 0, -100),
            { { "path", "Levels" }, { "components", { Transform(-150, -100), Box(80, 40), { { "script", "UIObjectButton" } } } } },
            { { "path", "Quick" }, { "components", { Transform(150, -100), Box(80, 40), { { "script", "UIObjectButton" } } } } },
            { { "path", "MainMenu" },
                { "components", { { { "script", "MainMenuScreen" },
                    { "fields", { { "menuFrame", Ref("Curtain", "AnimatedIcon") }, { "playButton", Ref("Play", "UIPushButton") },
                                    { "levelsButton", Ref("Levels", "UIObjectButton") }, { "quickPlayButton", Ref("Quick", "UIObjectButton") } } } } } } },
            { { "path", "PackList" },
                { "components", { { { "script", "LevelSelectScreen" },
                    { "fields", { { "listView", Ref("PackList/List", "UIListView") }, { "backButton", Ref("PackList/Back", "UIPushButton") },
                                    { "panelStack", Ref("Stack", "UIPanelStack") }, { "lastEntryPrefab", { { "ref", "Prefabs/LastEntry" } } },
                                    { "lockBadgePrefab", { { "ref", "Prefabs/Badge" } } }, { "progressBadgePrefab", { { "ref", "Prefabs/Badge" } } },
                                    { "singleLevelBadgePrefab", { { "ref", "Prefabs/Badge" } } } } } } } } },
            { { "path", "PackList/List" },
                { "components", { Transform(0, 20), { { "script", "UIListView" },
                    { "fields", { { "viewableArea", { { "x", 160.0f }, { "y", 80.0f } } }, { "spacingAtEnds", false }, { "clipContents", false } } } } } } },
            Button("PackList/Back", -200, 130),
            { { "path", "Grid" },
                { "components", { { { "script", "PackSelectScreen" },
                    { "fields", { { "newTilePrefab", { { "ref", "Prefabs/Tile" } } }, { "playedTilePrefab", { { "ref", "Prefabs/Tile" } } },
                                    { "lockedTilePrefab", { { "ref", "Prefabs/Tile" } } }, { "requirementTilePrefab", { { "ref", "Prefabs/Tile" } } },
                                    { "backButton", Ref("Grid/Back", "UIPushButton") }, { "panelStack", Ref("Stack", "UIPanelStack") } } } } } } },
            Button("Grid/Back", 200, 130),
            { { "path", "Settings" }, { "components", { { { "script", "SettingsScreen" }, { "fields", { { "panelStack", Ref("Stack", "UIPanelStack") } } } } } } } };
        // Sixteen places in four rows of four, named from Slot1 to Slot16.
        for (int i = 0; i < 16; ++i)
        {
            const std::string slot = "Slot" + std::to_string(i + 1);
            // `i / 4` must stay an integer division, or the rows would slant. Slot6 has i = 5, so
            // column 1 and row 1: x = -90 + 60 = -30 and y = 40 - 50 = -10. The steps of 60 and 50
            // leave gaps of 20 and 10 between tiles of 40 x 40.
            objects.push_back({ { "path", slot }, { "components", { Transform(-90.0f + 60.0f * (i % 4), 40.0f - 50.0f * (i / 4)) } } });
        }
        // One prefab serves all four tile fields of the Grid object, so those kinds of tile cannot
        // be told apart by their prefab.
        nlohmann::json tile = { { "path", "Prefabs/Tile" },
            { "components", { Box(40, 40), { { "script", "UIObjectButton" } }, { { "script", "PackTile" } } } } };
        nlohmann::json last = { { "path", "Prefabs/LastEntry" },
            { "components", { Box(160, 80), { { "script", "UIListEntryGroup" } }, { { "script", "LevelListItem" } } } } };
        // The extra braces around Icon matter: they make gameObjects an array holding one object.
        // With one pair fewer it would become a plain object with a path key.
        nlohmann::json badge = { { "path", "Prefabs/Badge" }, { "gameObjects", { { { "path", "Icon" } } } } };
        return { { "name", "Levels/Menu.level" }, { "gameObjects", objects }, { "assets", SpriteAssets() },
            { "prefabs", { tile, last, badge } } };
    }

    inline nlohmann::json PlayLevel()
    {
        // The button stands at the view's centre, (240, 160) from the top left of a 480 x 320
        // screen, and names the probe's method by its text, so a renamed method must be changed
        // here too.
        nlohmann::json exit = Button("Exit", 0, 0, { { "invokeTarget", Ref("ExitProbe", "LevelExitProbe") }, { "invokeMethod", "Pressed" } });
        return { { "name", "Levels/Level1.level" },
            { "gameObjects", { Camera(kLevelBackground), exit, { { "path", "ExitProbe" }, { "components", { { { "script", "LevelExitProbe" } } } } } } },
            { "assets", SpriteAssets() } };
    }

    // The game's libraries and the catalogue, loadable by path.
    inline nlohmann::json Resources()
    {
        nlohmann::json assets = SpriteAssets();
        // Appends to `assets` through the reference capture, so each call must come before the
        // return that copies `assets` into the result.
        auto pack = [&](const char* path, const char* text) {
            assets.push_back({ { "path", path }, { "class", "TextAsset" }, { "fields", { { "m_Script", text } } } });
        };
        // Every entry names the same Level1, since the scene has a single level to play. The packs
        // differ in their number of entries (five, one and two) and in their pack number, and only
        // the third has a stars line.
        pack("Packs/Five", "Five\npack=11\n[Level1]\n[Level1]\n[Level1]\n[Level1]\n[Level1]\n");
        pack("Packs/One", "One\npack=12\n[Level1]\n");
        pack("Packs/Locked", "Locked\npack=13\nstars=30\n[Level1]\n[Level1]\n");
        auto definition = [](const char* description) {
            // The type is spelled out because a lambda cannot deduce its return type from a bare
            // brace list. `description` must equal a path given to `pack` above.
            return nlohmann::json{ { "description", { { "ref", description } } }, { "listEntryPrefab", { { "ref", "Menu/PackEntry" } } },
                { "buildLevel", 2 } };
        };
        // The prefabs form a chain by path: Libraries names Input and Screens, and Screens names
        // Fader. The fader stands at z -5, between the camera at -10 and the cards at 0, and its
        // 1000 x 1000 size more than covers the 480 x 320 view.
        nlohmann::json prefabs = {
            { { "path", "GameLibraries/Libraries" }, { "active", false },
                { "components", { { { "script", "SoundLibraryData" } },
                    { { "script", "PrefabLibrary" },
                        { "fields", { { "guiInputPrefab", { { "ref", "GameLibraries/Input" } } }, { "screensPrefab", { { "ref", "GameLibraries/Screens" } } } } } },
                    { { "script", "UIPrefabLibrary" } } } } },
            { { "path", "GameLibraries/Input" }, { "components", { { { "script", "UIManager" } } } } },
            { { "path", "GameLibraries/Screens" }, { "active", false },
                { "components", { { { "script", "ScreenController" }, { "fields", { { "faderPrefab", { { "ref", "GameLibraries/Fader" } } } } } } } } },
            { { "path", "GameLibraries/Fader" },
                { "components", { Transform(0, 0, -5), Box(1000, 1000),
                    { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { { { "ref", "Materials/Sprite" } } } } } } },
                    { { "script", "StaticSprite" }, { "fields", { { "anchor", 4 }, { "width", 1000.0f }, { "height", 1000.0f } } } } } } },
            { { "path", "Menu/PackEntry" },
                { "components", { Box(160, 80), { { "script", "UIListEntryGroup" } }, { { "script", "LevelListItem" } } } } },
            { { "path", "LevelCatalogue" },
                { "components", { { { "script", "LevelCatalogue" },
                    { "fields", { { "definitions", { definition("Packs/Five"), definition("Packs/One"), definition("Packs/Locked") } } } } } } } } };
        return { { "assets", assets }, { "prefabs", prefabs } };
    }

    inline nlohmann::json MenuRunScene()
    {
        // Starts as a null value, and each operator[] creates the objects on its way. It is
        // returned as json and not as text, so a caller can still change it before dumping it.
        nlohmann::json scene;
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll",
            "Assembly-GameProbes.dll" };
        scene["levels"] = { MenuLevel(), PlayLevel() };
        scene["resources"] = Resources();
        scene["deviceProfile"] = SceneAssets::PhoneDeviceProfile();
        return scene;
    }

    inline std::vector<std::string> Lines(const std::string& text, const std::string& prefix)
    {
        std::vector<std::string> found;
        // The prefix is found anywhere in a line, and it must not hold a newline because the
        // line's end is sought from the start of the match. In "x: a\nx: b" with prefix "x: ", the
        // first length is 4 - 0 - 3 = 1, giving "a". The last line has no newline, so the length
        // comes from npos and is huge, and substr cuts it at the end of the text, giving "b".
        for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
            found.push_back(text.substr(at + prefix.size(), text.find('\n', at) - at - prefix.size()));
        return found;
    }

    // `printed` holds everything the player wrote, `states` the trace with its prefix removed, and
    // `captures` the path of the folder given for the PNG files.
    struct PlayerRun { std::string printed; std::vector<std::string> states; std::string captures; };

    // orvel-player over the bundle for the given frames with the input script, capturing the given
    // frames (comma-separated) into a folder of the run's own, with any further environment (which
    // may name another home); the run's state trace is kept.
    inline PlayerRun PlayWithInput(TemporaryFolder& work, const std::string& bundle, const std::string& tag, const char* input, int frames,
        const std::string& captureFrames, std::vector<std::pair<std::string, std::string>> environment = {})
    {
        // Goes in front, so a home named by the caller comes later in the list. Runs with
        // different tags get different homes and so share no saved data by default.
        environment.insert(environment.begin(), { "XDG_DATA_HOME", work / ("Home-" + tag) });
        PlayerRun run;
        run.captures = work / ("captures-" + tag);
        // mkdir fails on a folder that exists, so each run in one work folder needs its own tag.
        // The checks here are EXPECT because ASSERT can only leave a function that returns void;
        // after a failure the run goes on and the caller still gets a result.
        EXPECT_EQ(mkdir(run.captures.c_str(), 0755), 0);
        const ChildRun played = RunChildProgram(ORVEL_PLAYER_PATH,
            { "--bundle", bundle, "--frames", std::to_string(frames), "--input-script", work.Write("input-" + tag + ".txt", input),
                "--capture-dir", run.captures, "--capture-frames", captureFrames },
            environment);
        // Error output is joined after all the normal output, so the order of lines holds within
        // each stream but not between the two.
        run.printed = played.output + played.errors;
        EXPECT_EQ(played.status, 0) << run.printed;
        run.states = Lines(run.printed, "menu run: state ");
        return run;
    }
}
