// The kit's push button as a new user meets it: the data-folder builder writes a scene with the
// pointer router (its label font and material), a camera of one world unit per pixel of the
// 480 × 320 screen, a push button of 128 × 64 whose four states show four cells of an atlas, and
// a script that labels the button and counts the calls the button makes by name. orvel-player
// plays it headless with an input script that taps the button: the capture of a frame while the
// finger is down shows the pressed state's cell with the white label over it, and the log holds
// exactly one call.
//
// The panels and value controls as a new user meets them: a panel stack of two panels (a red and a
// green card), a navigation button stepping the stack, a slider and a group of two radio buttons,
// all drawn from one atlas of eight cells. A tap on the navigation button swaps the panels, a
// finger drags the slider's thumb to three quarters of its travel, and a tap switches the second
// radio button on: the captures before and after show the swap, the bar filled up to where the
// thumb was left, and the radio buttons' cells exchanged.

#include <gtest/gtest.h>
#include "TestPaths.h"
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Common/SceneAssets.h"
#include "Tests/Common/SpriteShaderSource.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    constexpr int kAtlasWidth = 128;
    constexpr int kCell = 32;

    using namespace SceneAssets;

    struct Rgb { int r, g, b; };
    // The four state cells, left to right: normal, over, active, disabled.
    constexpr Rgb kCells[4] = { { 40, 60, 200 }, { 60, 200, 60 }, { 220, 120, 30 }, { 90, 90, 90 } };

    // A block font: every glyph a solid block of its texture, which is white throughout.
    const std::string kFont = BlockFontDefinition(BlockGlyphs("PLAY"));

    // An atlas of cells of kCell texels side by side, one row of them.
    nlohmann::json Atlas(int width, const Rgb* cells)
    {
        return TextureAsset("Textures/Atlas", width, kCell, CellTexels(width, kCell, kCell, [&](int column, int) { return cells[column]; }));
    }

    // One state: a single untrimmed frame showing atlas cell `cell` (array elements are stored from
    // zeros, so the frame's extents are given).
    nlohmann::json State(const char* name, int cell, int atlasWidth = kAtlasWidth)
    {
        const double w = double(kCell) / atlasWidth;
        return { { "name", name }, { "frameGuids", { std::string("cell") + std::to_string(cell) } },
            { "frameRecords", { { { "texRect", { { "x", cell * w }, { "y", 0.0 }, { "width", w }, { "height", 1.0 } } },
                { "extentScale", { 0.5, 0.5 } }, { "topLeftExtent", { -1, 1 } }, { "bottomRightExtent", { 1, -1 } } } } } };
    }

    // A sprite control drawn with the atlas material at a point of the world, with its own fields.
    nlohmann::json SpriteControl(const char* path, const char* script, float x, float y, const char* material,
        nlohmann::json fields)
    {
        return { { "path", path },
            { "components",
                { { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { x, y, 0 } } } } },
                    { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { { { "ref", material } } } } } } },
                    { { "script", script }, { "fields", fields } } } } };
    }

    nlohmann::json ControlScene()
    {
        nlohmann::json router = { { "path", "UI" },
            { "components", { { { "script", "UIManager" },
                { "fields", { { "labelFont", { { "ref", "Fonts/Block" } } }, { "labelFontMaterial", { { "ref", "Materials/Font" } } } } } } } } };
        nlohmann::json button = SpriteControl("Play", "UIPushButton", 0, 0, "Materials/Atlas",
            { { "anchor", 4 }, { "width", 128.0f }, { "height", 64.0f },
                { "stateAnimations", { State("Normal", 0), State("Over", 1), State("Active", 2), State("Disabled", 3) } },
                { "invokeTarget", { { "ref", "Counter" }, { "script", "PressCounter" } } }, { "invokeMethod", "Pressed" } });
        nlohmann::json counter = { { "path", "Counter" },
            { "components", { { { "script", "PressCounter" }, { "fields", { { "label", "PLAY" }, { "button", { { "ref", "Play" }, { "script", "UIPushButton" } } } } } } } } };
        nlohmann::json assets = {
            ShaderAsset("Shaders/Sprite", kTransparentSpriteShaderSource), Atlas(kAtlasWidth, kCells),
            TextureAsset("Textures/Font", 64, 16, WhiteTexels(64, 16)), SpriteMaterial("Materials/Atlas", AssetRef("Textures/Atlas")),
            SpriteMaterial("Materials/Font", AssetRef("Textures/Font")), TextAsset("Fonts/Block", "Block", kFont) };
        return OneLevelScene("Levels/Controls.level", { MainCamera(), router, button, counter }, assets,
            { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll", "Assembly-ControlMilestone.dll" });
    }

    constexpr int kPanelAtlasWidth = 256;
    // Red card, green card, navigation button, filled bar, empty bar, thumb, radio on, radio off.
    constexpr Rgb kPanelCells[8] = { { 200, 40, 40 }, { 40, 200, 60 }, { 40, 60, 200 }, { 230, 200, 40 },
        { 70, 70, 70 }, { 240, 240, 240 }, { 230, 120, 30 }, { 120, 40, 160 } };

    nlohmann::json PanelState(const char* name, int cell) { return State(name, cell, kPanelAtlasWidth); }

    nlohmann::json PlainStates(int cell)
    {
        return { PanelState("Normal", cell), PanelState("Over", cell), PanelState("Active", cell), PanelState("Disabled", cell) };
    }

    nlohmann::json PanelScene()
    {
        const char* const atlas = "Materials/Atlas";
        nlohmann::json router = { { "path", "UI" }, { "components", { { { "script", "UIManager" }, { "fields", nlohmann::json::object() } } } } };
        nlohmann::json stack = { { "path", "Screens" },
            { "components", { { { "script", "UIPanelStack" },
                { "fields", { { "firstPanel", { { "ref", "Screens/Home" }, { "script", "BasicPanel" } } }, { "keepOthersInactive", true } } } } } } };
        auto panel = [](const char* path, int index) {
            return nlohmann::json{ { "path", path },
                { "components", { { { "script", "BasicPanel" }, { "fields", { { "index", index }, { "deactivateWhenOut", true } } } } } } };
        };
        auto card = [&](const char* path, int cell) {
            return SpriteControl(path, "UIPushButton", 80, 100, atlas,
                { { "anchor", 4 }, { "width", 160.0f }, { "height", 80.0f }, { "stateAnimations", PlainStates(cell) } });
        };
        nlohmann::json next = SpriteControl("Next", "UIPanelNavButton", -160, 100, atlas,
            { { "anchor", 4 }, { "width", 96.0f }, { "height", 48.0f }, { "stateAnimations", PlainStates(2) }, { "navAction", 6 },
                { "targetStack", { { "ref", "Screens" }, { "script", "UIPanelStack" } } } });
        nlohmann::json slider = SpriteControl("Volume", "UIValueSlider", 0, 0, atlas,
            { { "anchor", 4 }, { "width", 300.0f }, { "height", 20.0f }, { "knobEndInset", 10.0f }, { "knobDimensions", { { "x", 20.0f }, { "y", 40.0f } } },
                { "stateAnimations", { PanelState("Filled", 3), PanelState("Empty", 4), PanelState("Knob Normal", 5),
                                       PanelState("Knob Over", 5), PanelState("Knob Active", 5) } } });
        auto radio = [&](const char* path, float x, bool on) {
            return SpriteControl(path, "UIRadioButton", x, 0, atlas,
                { { "anchor", 4 }, { "width", 96.0f }, { "height", 48.0f }, { "initialValue", on },
                    { "stateAnimations", { PanelState("On", 6), PanelState("Off", 7), PanelState("Disabled", 7) } } });
        };
        nlohmann::json group = { { "path", "Quality" },
            { "components", { { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { 0, -100, 0 } } } } } } } };
        nlohmann::json assets = {
            ShaderAsset("Shaders/Sprite", kTransparentSpriteShaderSource), Atlas(kPanelAtlasWidth, kPanelCells),
            SpriteMaterial(atlas, AssetRef("Textures/Atlas")) };
        return OneLevelScene("Levels/Panels.level",
            { MainCamera(), router, stack, panel("Screens/Home", 0), card("Screens/Home/Card", 0), panel("Screens/Settings", 1),
                card("Screens/Settings/Card", 1), next, slider, group, radio("Quality/Low", -80, true),
                radio("Quality/High", 80, false) },
            assets, { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll" });
    }

    std::size_t Count(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    TEST(ControlScene, ATapShowsThePressedCellUnderTheLabelAndCallsOnce)
    {
        TemporaryFolder work;
        const std::string bundle = work / "Bundle";
        const std::string captures = work / "captures";
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER,
            { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed", ORVEL_CONTROL_MILESTONE_DIR,
                work.Write("controls.json", ControlScene().dump()), bundle });
        ASSERT_EQ(built.status, 0) << built.errors;
        ASSERT_EQ(mkdir(captures.c_str(), 0755), 0);
        // The screen's centre, where the button stands, held from 0.5 s to 1.0 s; the headless
        // player steps 1/30 s a frame, so frame 24 is drawn while the finger is down.
        const std::string input = work.Write("tap.txt", "0.5 touch a began 240 160\n1.0 touch a ended 240 160\n");
        const ChildRun played = RunChildProgram(ORVEL_PLAYER_PATH,
            { "--bundle", bundle, "--frames", "90", "--input-script", input, "--capture-dir", captures,
                "--capture-frames", "24" },
            { { "XDG_DATA_HOME", work / "Home" } });
        const std::string printed = played.output + played.errors;
        ASSERT_EQ(played.status, 0) << printed;
        EXPECT_EQ(Count(printed, "button field is empty"), 0u) << printed;
        EXPECT_EQ(Count(printed, "Play pressed "), 1u) << printed;
        EXPECT_NE(printed.find("Play pressed 1"), std::string::npos) << printed;

        PngCapture capture;
        ASSERT_TRUE(DecodePngCapture(captures + "/frame24.png", capture)) << printed;
        ASSERT_EQ(capture.width, 480);
        ASSERT_EQ(capture.height, 320);
        const auto pixel = [&](int x, int yFromBottom) { return capture.At(x, capture.height - 1 - yFromBottom); };
        // The button covers (176, 128) - (304, 192); the label is centred on it.
        const Rgb active = kCells[2];
        for (int x : { 180, 300 })
            for (int y : { 132, 188 })
            {
                const unsigned char* p = pixel(x, y);
                EXPECT_NEAR(p[0], active.r, 2) << x << "," << y;
                EXPECT_NEAR(p[1], active.g, 2) << x << "," << y;
                EXPECT_NEAR(p[2], active.b, 2) << x << "," << y;
            }
        int white = 0;
        for (int x = 200; x < 280; ++x)
            for (int y = 150; y < 170; ++y)
            {
                const unsigned char* p = pixel(x, y);
                if (p[0] > 240 && p[1] > 240 && p[2] > 240)
                    ++white;
            }
        EXPECT_GT(white, 40) << "the label's glyphs over the pressed cell";
        const unsigned char* outside = pixel(170, 160);
        EXPECT_LE(outside[0] + outside[1] + outside[2], 6);
    }

    TEST(ControlScene, ATapSwapsThePanelsAndTheBarStaysFilledWhereTheThumbWasLeft)
    {
        TemporaryFolder work;
        const std::string bundle = work / "Bundle";
        const std::string captures = work / "captures";
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER,
            { "--managed", ORVEL_ENGINE_MANAGED_DIR, work.Write("panels.json", PanelScene().dump()), bundle });
        ASSERT_EQ(built.status, 0) << built.errors;
        ASSERT_EQ(mkdir(captures.c_str(), 0755), 0);
        // Points of the view from its top left; the world's origin is the screen's centre. The
        // thumb starts at the bar's left end less the inset (x 100) and is left at x 310, three
        // quarters of its 280 units of travel.
        const std::string input = work.Write("panels.txt",
            "0.5 touch a began 80 60\n0.6 touch a ended 80 60\n"
            "1.0 touch b began 100 160\n1.1 touch b moved 150 160\n1.2 touch b moved 220 160\n1.3 touch b moved 280 160\n"
            "1.4 touch b moved 310 160\n1.5 touch b ended 310 160\n"
            "1.8 touch c began 320 260\n1.9 touch c ended 320 260\n");
        const ChildRun played = RunChildProgram(ORVEL_PLAYER_PATH,
            { "--bundle", bundle, "--frames", "75", "--input-script", input, "--capture-dir", captures,
                "--capture-frames", "10,70" },
            { { "XDG_DATA_HOME", work / "Home" } });
        const std::string printed = played.output + played.errors;
        ASSERT_EQ(played.status, 0) << printed;

        PngCapture before, after;
        ASSERT_TRUE(DecodePngCapture(captures + "/frame10.png", before)) << printed;
        ASSERT_TRUE(DecodePngCapture(captures + "/frame70.png", after)) << printed;
        ASSERT_EQ(after.width, 480);
        ASSERT_EQ(after.height, 320);
        // Whether the capture shows a cell's colour at a point (y from the bottom).
        const auto shows = [](const PngCapture& capture, int x, int y, const Rgb& c) {
            const unsigned char* p = capture.At(x, capture.height - 1 - y);
            return std::abs(p[0] - c.r) <= 2 && std::abs(p[1] - c.g) <= 2 && std::abs(p[2] - c.b) <= 2;
        };
        const Rgb red = kPanelCells[0], green = kPanelCells[1], filled = kPanelCells[3], empty = kPanelCells[4];
        const Rgb thumb = kPanelCells[5], on = kPanelCells[6], off = kPanelCells[7];
        // The cards cover (240, 220) - (400, 300): the first panel's before the tap, the second's after.
        for (int x : { 250, 320, 390 })
            for (int y : { 225, 295 })
            {
                EXPECT_TRUE(shows(before, x, y, red)) << "before " << x << "," << y << "\n" << printed;
                EXPECT_TRUE(shows(after, x, y, green)) << "after " << x << "," << y;
            }
        EXPECT_TRUE(shows(after, 80, 260, kPanelCells[2])) << "the navigation button";
        // The bar covers (90, 150) - (390, 170); the fill ends at 10 + 0.75 × 280 units from its left.
        for (int x : { 100, 200, 295 })
            EXPECT_TRUE(shows(after, x, 155, filled)) << "filled at " << x;
        for (int x : { 325, 385 })
            EXPECT_TRUE(shows(after, x, 155, empty)) << "empty at " << x;
        EXPECT_TRUE(shows(after, 310, 175, thumb)) << "the thumb stands where it was left";
        EXPECT_FALSE(shows(after, 100, 175, thumb)) << "and no longer at the start";
        for (int x : { 200, 385 })
            EXPECT_TRUE(shows(before, x, 155, empty)) << "empty before the drag at " << x;
        // The radio buttons at (112, 36) - (208, 84) and (272, 36) - (368, 84) exchange their cells.
        EXPECT_TRUE(shows(before, 160, 60, on));
        EXPECT_TRUE(shows(before, 320, 60, off));
        EXPECT_TRUE(shows(after, 160, 60, off));
        EXPECT_TRUE(shows(after, 320, 60, on));
    }
}
