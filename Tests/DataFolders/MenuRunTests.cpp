// The menus as a new user meets them: the data-folder builder writes a menu scene with the four
// screens (main menu, pack list, level grid, settings), the screen-edge markers, a panel stack
// (panels 0, 1, 3 and 4, each showing a card of its own colour), a list view whose entries come
// from the packs, sixteen grid slots with a tile prefab, and a level scene with a way back; the
// resources hold the game's libraries (input router, screen controller and its fader) and a
// catalogue of three packs (five levels, one level, one locked behind 30 stars). orvel-player
// plays it headless with an input script: Play, the pack-list mode button, a tap on the centred
// five-level pack, a tap on the grid's first tile (the level scene loads), the level's way back,
// then Back twice. The log's state trace must read 1, 2, 3, 4, 3, 2, 1, each screen must be ready
// before its capture and show its own card, and a second run gives the same trace.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Common/SpriteShaderSource.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#if defined(ORVEL_GAME_PROBES)
namespace
{
    // Channels run from 0 to 255, so the capture check can compare them directly with the bytes of
    // a decoded pixel, while Colour scales them for the scene data.
    struct Rgb { int r, g, b; };
    // These four colours, and the menu's black background, lie much further apart than the
    // tolerance of 3 used on the captures, so a capture of the wrong screen cannot pass. Keep that
    // distance when changing one.
    constexpr Rgb kMenuCard = { 40, 200, 60 };
    constexpr Rgb kPackCard = { 40, 60, 200 };
    constexpr Rgb kGridCard = { 200, 40, 40 };
    constexpr Rgb kLevelBackground = { 128, 128, 128 };

    // Dividing by 255.0 rather than 255 matters: the channels are ints, and integer division would
    // turn every value below 255 into 0. A channel of 200 becomes about 0.784.
    nlohmann::json Colour(const Rgb& c) { return { { "r", c.r / 255.0 }, { "g", c.g / 255.0 }, { "b", c.b / 255.0 }, { "a", 1.0 } }; }

    // The JSON library makes a braced list an object only when every element is a pair starting
    // with a string. Three plain numbers therefore stay an array, which is the form used for
    // m_LocalPosition.
    nlohmann::json Transform(float x, float y, float z = 0.0f)
    {
        return { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { x, y, z } } } } };
    }

    // Both elements are pairs starting with a string, so this yields an object with the keys ref
    // and script. It points at a script on the object at that path; plain prefab and asset
    // references in this scene carry ref alone.
    nlohmann::json Ref(const char* path, const char* script) { return { { "ref", path }, { "script", script } }; }

    // The assets every scene draws with: the sprite shader over a white texture.
    nlohmann::json SpriteAssets()
    {
        // Parentheses are needed here: they ask for 16 elements of 255, where braces would make a
        // list of just two numbers. Sixteen is 2 x 2 texels of 4 bytes and must agree with
        // m_Width, m_Height and m_CompleteImageSize below.
        nlohmann::json::array_t white(2 * 2 * 4, 255);
        return {
            { { "path", "Shaders/Sprite" }, { "class", "Shader" }, { "fields", { { "m_Script", kSpriteShaderSource } } } },
            { { "path", "Textures/White" }, { "class", "Texture2D" },
                { "fields", { { "m_Width", 2 }, { "m_Height", 2 }, { "m_CompleteImageSize", 16 }, { "m_TextureFormat", 4 },
                                { "m_MipMap", false }, { "m_ImageCount", 1 }, { "m_TextureDimension", 2 },
                                { "m_TextureSettings", { { "m_FilterMode", 0 } } }, { "image data", white } } } },
            { { "path", "Materials/Sprite" }, { "class", "Material" },
                { "fields", { { "m_Shader", { { "ref", "Shaders/Sprite" } } },
                                { "m_SavedProperties", { { "m_TexEnvs", nlohmann::json::array({ { { "first", { { "name", "_MainTex" } } },
                                    { "second", { { "m_Texture", { { "ref", "Textures/White" } } }, { "m_Scale", { 1, 1 } },
                                                    { "m_Offset", { 0, 0 } } } } } }) } } } } } } };
    }

    // A coloured rectangle of the sprite kit, centred on its position.
    nlohmann::json Card(const char* path, float x, float y, float z, float w, float h, const Rgb& c)
    {
        // The screen cards stand at (0, 120) and measure 100 by 30, so they span x -50 to 50 and y
        // 105 to 135 around the screen's centre. Counted from the bottom left of a 480 by 320
        // capture that is (190, 265) to (290, 295), the area the test samples.
        return { { "path", path },
            { "components", { Transform(x, y, z),
                { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { { { "ref", "Materials/Sprite" } } } } } } },
                { { "script", "StaticSprite" }, { "fields", { { "anchor", 4 }, { "width", w }, { "height", h }, { "color", Colour(c) } } } } } } };
    }

    // A push button of the given size with no states of its own (its collider is fitted to it).
    nlohmann::json Button(const char* path, float x, float y, nlohmann::json fields = nlohmann::json::object())
    {
        // The caller's fields arrive by value and keep their other entries, such as the level
        // exit's invokeTarget, but anchor, width and height are overwritten here. A button at (0,
        // -100) thus covers x 200 to 280 and y 240 to 280 from the view's top left.
        fields["anchor"] = 4;
        fields["width"] = 80.0f;
        fields["height"] = 40.0f;
        return { { "path", path },
            { "components", { Transform(x, y),
                { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { { { "ref", "Materials/Sprite" } } } } } } },
                { { "script", "UIPushButton" }, { "fields", fields } } } } };
    }

    // Gives a tap area to objects whose scripts are set up here without a size, such as the
    // UIObjectButton entries and the tiles. The size is in world units, which equal pixels in this
    // scene.
    nlohmann::json Box(float w, float h)
    {
        return { { "class", "BoxCollider" }, { "fields", { { "m_Size", { w, h, 1.0f } }, { "m_IsTrigger", true } } } };
    }

    // The index is the panel's number in the stack and differs from the state numbers in the
    // trace: state 1 shows panel 0, state 2 shows panel 3 and state 3 shows panel 4.
    nlohmann::json Panel(const char* path, int index)
    {
        return { { "path", path },
            { "components", { { { "script", "BasicPanel" }, { "fields", { { "index", index }, { "deactivateWhenOut", true } } } } } } };
    }

    // An orthographic size is half the view's height, so 160 gives 320 units over 320 pixels, one
    // unit per pixel. The tap points and the sampled pixel depend on that scale. The background
    // colour is what a capture shows where nothing is drawn, which is how the play level is
    // recognised.
    nlohmann::json Camera(const Rgb& background)
    {
        return { { "path", "Main Camera" }, { "tag", "MainCamera" },
            { "components", { Transform(0, 0, -10),
                { { "class", "Camera" }, { "fields", { { "m_ClearFlags", 2 }, { "m_BackGroundColor", Colour(background) },
                                                          { "orthographic", true }, { "orthographic size", 160.0f } } } } } } };
    }

    // The two screen-edge markers sit at -240 and 240, half of the 480-pixel width on either side
    // of the centre, so they have to follow the screen size in the device profile.
    nlohmann::json Marker(const char* path, float x) { return { { "path", path }, { "components", { Transform(x, 0) } } }; }

    // Objects refer to one another by path, and a reference may name an object listed further
    // down, as the Curtain does with the Stack. The cards have paths below their panels, so the
    // card in a capture tells which panel is showing. The buttons are placed where the input
    // script taps, so moving one means changing its tap point too.
    nlohmann::json MenuLevel()
    {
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
        // Lays the slots out four to a row, 60 apart across and 50 apart downwards, which leaves
        // gaps between tiles of 40 by 40. Slot i = 0 lands at (-90, 40), i = 5 at (-30, -10) and i
        // = 15 at (90, -110).
        for (int i = 0; i < 16; ++i)
        {
            // Names count from 1 while the loop counts from 0, giving Slot1 to Slot16.
            const std::string slot = "Slot" + std::to_string(i + 1);
            // The parentheses around i / 4 keep it an integer division that yields the row number;
            // a float division would make the slots drift down within a row.
            objects.push_back({ { "path", slot }, { "components", { Transform(-90.0f + 60.0f * (i % 4), 40.0f - 50.0f * (i / 4)) } } });
        }
        // One prefab serves as the new, played, locked and requirement tile, so the first slot can
        // be tapped at the same place whichever kind the grid picks.
        nlohmann::json tile = { { "path", "Prefabs/Tile" },
            { "components", { Box(40, 40), { { "script", "UIObjectButton" } }, { { "script", "PackTile" } } } } };
        // At 160 by 80 the entry is exactly as large as the list's viewable area, as is the pack
        // entry among the resources, so one entry fills the view when it is centred.
        nlohmann::json last = { { "path", "Prefabs/LastEntry" },
            { "components", { Box(160, 80), { { "script", "UIListEntryGroup" } }, { { "script", "LevelListItem" } } } } };
        // Shared by the lock, progress and single-level badge fields of the pack list. It has one
        // child, Icon, and no components of its own.
        nlohmann::json badge = { { "path", "Prefabs/Badge" }, { "gameObjects", { { { "path", "Icon" } } } } };
        return { { "name", "Levels/Menu.level" }, { "gameObjects", objects }, { "assets", SpriteAssets() },
            { "prefabs", { tile, last, badge } } };
    }

    // The level's way back is a button at the world's origin, so the tap at (240, 160) hits it,
    // and it calls Pressed on the ExitProbe object by name. The button covers only y 140 to 180
    // from the bottom, which leaves the sampled pixel at height 280 showing the grey background.
    nlohmann::json PlayLevel()
    {
        nlohmann::json exit = Button("Exit", 0, 0, { { "invokeTarget", Ref("ExitProbe", "LevelExitProbe") }, { "invokeMethod", "Pressed" } });
        return { { "name", "Levels/Level1.level" },
            { "gameObjects", { Camera(kLevelBackground), exit, { { "path", "ExitProbe" }, { "components", { { { "script", "LevelExitProbe" } } } } } } },
            { "assets", SpriteAssets() } };
    }

    // The game's libraries and the catalogue, loadable by path.
    nlohmann::json Resources()
    {
        // Starts from the sprite assets because the fader prefab below refers to Materials/Sprite;
        // the pack texts are then appended to the same list.
        nlohmann::json assets = SpriteAssets();
        // Captures the asset list by reference and appends to it, so the calls must come before
        // the list is copied into the returned object.
        auto pack = [&](const char* path, const char* text) {
            assets.push_back({ { "path", path }, { "class", "TextAsset" }, { "fields", { { "m_Script", text } } } });
        };
        // Each [Level1] line stands for one level: five here, one in the next pack and two in the
        // locked one. The five-level pack is the one the input script opens, and its first tile
        // leads to the play level.
        pack("Packs/Five", "Five\npack=11\n[Level1]\n[Level1]\n[Level1]\n[Level1]\n[Level1]\n");
        pack("Packs/One", "One\npack=12\n[Level1]\n");
        pack("Packs/Locked", "Locked\npack=13\nstars=30\n[Level1]\n[Level1]\n");
        // Builds one catalogue entry. The packs differ only in the text asset they refer to; the
        // entry prefab and buildLevel are the same for the three.
        auto definition = [](const char* description) {
            return nlohmann::json{ { "description", { { "ref", description } } }, { "listEntryPrefab", { { "ref", "Menu/PackEntry" } } },
                { "buildLevel", 2 } };
        };
        // The prefabs form a chain of references: Libraries names Input and Screens, and Screens
        // names Fader, so renaming a path means changing its referrer too. The fader's sprite and
        // box are 1000 by 1000 at z -5, between the camera at -10 and the menu at 0, and so cover
        // the whole 480 by 320 view.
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

    nlohmann::json MenuRunScene()
    {
        nlohmann::json scene;
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll",
            "Assembly-GameProbes.dll" };
        // The menu comes first, and the expected trace starts in its state 1; the play level
        // follows it.
        scene["levels"] = { MenuLevel(), PlayLevel() };
        scene["resources"] = Resources();
        // The 480 by 320 screen at scale 1 is assumed by the tap points, the edge markers, the
        // camera's size and the width check on the captures. Change them together.
        scene["deviceProfile"] = { { "model", "iPhone3,1" }, { "systemName", "iPhone OS" }, { "systemVersion", "6.1" },
            { "idiom", "phone" }, { "languages", { "en" } },
            { "screens", { { { "width", 480 }, { "height", 320 }, { "scale", 1 }, { "modes", { { 480, 320 } } } } } } };
        return scene;
    }

    // Taps at points of the view from its top left (the world's origin is the screen's centre).
    const char* const kInput =
        "1.0 touch a began 240 260\n1.1 touch a ended 240 260\n"      // Play
        "2.0 touch b began 90 260\n2.1 touch b ended 90 260\n"        // the pack-list mode button
        "4.0 touch c began 240 140\n4.1 touch c ended 240 140\n"      // the centred pack
        "5.5 touch d began 150 120\n5.6 touch d ended 150 120\n"      // the grid's first tile
        "8.5 touch e began 240 160\n8.6 touch e ended 240 160\n"      // the level's way back
        "11.0 touch f began 440 30\n11.1 touch f ended 440 30\n"      // the grid's Back
        "13.0 touch g began 40 30\n13.1 touch g ended 40 30\n";       // the pack list's Back

    // The capture frames (30 a second) and what each shows.
    struct Shot { int frame; int state; Rgb card; bool hasCard; };
    // Six of the frames fall shortly before the next screen's tap, to leave the transition time to
    // finish: 114 comes before the tap at 4.0 s (frame 120), and 240 before the one at 8.5 s
    // (frame 255). The last, 445, follows the final release at 13.1 s (frame 393). Moving a tap
    // means moving the frames around it.
    const Shot kShots[] = { { 27, 1, kMenuCard, true }, { 114, 2, kPackCard, true }, { 159, 3, kGridCard, true },
        { 240, 4, kLevelBackground, false }, { 320, 3, kGridCard, true }, { 380, 2, kPackCard, true }, { 445, 1, kMenuCard, true } };

    // Returns what follows the prefix up to the end of the line, in order of appearance: "menu
    // run: state 3" with the prefix "menu run: state " gives "3". The prefix may stand anywhere in
    // a line. On a last line without a newline, the count stays huge after the subtraction and
    // substr stops at the end of the text.
    std::vector<std::string> Lines(const std::string& text, const std::string& prefix)
    {
        std::vector<std::string> found;
        for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
            found.push_back(text.substr(at + prefix.size(), text.find('\n', at) - at - prefix.size()));
        return found;
    }

    // The text holds standard output followed by the error output, the states are cut out of that
    // text, and captures is the path of the run's image folder inside the test's temporary folder.
    struct PlayerRun { std::string printed; std::vector<std::string> states; std::string captures; };

    // Plays the bundle once. The tag gives each run its own capture folder, input file and
    // XDG_DATA_HOME, so user data stored there by run "a" is not found by run "b". The checks
    // inside are EXPECT because gtest's ASSERT macros need a function returning void; the caller
    // stops on a wrong trace instead.
    PlayerRun Play(TemporaryFolder& work, const std::string& bundle, const std::string& tag)
    {
        PlayerRun run;
        run.captures = work / ("captures-" + tag);
        // mkdir fails if the folder exists, so a tag can be used only once per temporary folder.
        EXPECT_EQ(mkdir(run.captures.c_str(), 0755), 0);
        std::string frames;
        // Joins the frame numbers with commas and no leading one: "27,114,159,240,320,380,445".
        for (const Shot& s : kShots)
            frames += (frames.empty() ? "" : ",") + std::to_string(s.frame);
        // The run of 460 frames has to outlast the last capture at 445; at 30 frames a second it
        // ends after about 15.3 s, past the last touch at 13.1 s.
        const ChildRun played = RunChildProgram(ORVEL_PLAYER_PATH,
            { "--bundle", bundle, "--frames", "460", "--input-script", work.Write("menus-" + tag + ".txt", kInput),
                "--capture-dir", run.captures, "--capture-frames", frames },
            { { "XDG_DATA_HOME", work / ("Home-" + tag) } });
        run.printed = played.output + played.errors;
        EXPECT_EQ(played.status, 0) << run.printed;
        run.states = Lines(run.printed, "menu run: state ");
        return run;
    }

    TEST(MenuRun, LaunchToALevelAndBackThroughEveryMenuScreen)
    {
        TemporaryFolder work;
        const std::string bundle = work / "Bundle";
        // The bundle is built once and shared by both runs, so a difference between their traces
        // comes from playing and not from building.
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
            ORVEL_SCENE_SCRIPTS_DIR, work.Write("menus.json", MenuRunScene().dump()), bundle });
        ASSERT_EQ(built.status, 0) << built.output << built.errors;

        const PlayerRun first = Play(work, bundle, "a");
        const std::vector<std::string> expected = { "1", "2", "3", "4", "3", "2", "1" };
        // The whole sequence must match, so a skipped, repeated or additional state line fails as
        // well. It stops the test here because the capture checks below mean little after a wrong
        // route.
        ASSERT_EQ(first.states, expected) << first.printed;
        EXPECT_NE(first.printed.find("menu run: leaving the level"), std::string::npos);

        // Each screen is ready (its gate open) before the frame that captures it.
        const std::vector<std::string> ready = Lines(first.printed, "menu run: ready in state ");
        for (const Shot& s : kShots)
        {
            // The play level has no menu screen to become ready, so its shot is left out of this
            // check; its background is still checked below.
            if (!s.hasCard)
                continue;
            bool before = false;
            for (const std::string& line : ready)
            {
                // The line begins with the state number, and atoi stops at the first character
                // that is not a digit.
                const int state = std::atoi(line.c_str());
                const std::size_t at = line.find("at frame ");
                // "at frame " is 9 characters long, so at + 9 is where the frame number starts.
                // The npos test must come first, as the offset means nothing when the text is
                // absent.
                if (state == s.state && at != std::string::npos && std::atoi(line.c_str() + at + 9) < s.frame)
                    before = true;
            }
            EXPECT_TRUE(before) << "state " << s.state << " ready before frame " << s.frame << "\n" << first.printed;
        }
        for (const Shot& s : kShots)
        {
            PngCapture capture;
            const std::string file = first.captures + "/frame" + std::to_string(s.frame) + ".png";
            ASSERT_TRUE(DecodePngCapture(file, capture)) << file << "\n" << first.printed;
            // Stops before the pixel is read, since column 240 is the middle only of a 480-pixel
            // image.
            ASSERT_EQ(capture.width, 480);
            // The cards cover (190, 265) - (290, 295) from the bottom; the level shows its background.
            const unsigned char* p = capture.At(240, capture.height - 1 - 280);
            // The tolerance of 3 allows for rounding when a colour goes from a byte to a fraction
            // and back through rendering. EXPECT lets the loop go on, so one run reports every
            // frame that is off.
            EXPECT_NEAR(p[0], s.card.r, 3) << "frame " << s.frame;
            EXPECT_NEAR(p[1], s.card.g, 3) << "frame " << s.frame;
            EXPECT_NEAR(p[2], s.card.b, 3) << "frame " << s.frame;
        }

        // Only the order of states is compared, not the frames at which they were reached or the
        // second run's images.
        const PlayerRun second = Play(work, bundle, "b");
        EXPECT_EQ(second.states, first.states) << "a second run gives the same trace\n" << second.printed;
    }
}
#endif
