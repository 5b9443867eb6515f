// The kit's scrolling list and text field as a new user meets them: the data-folder builder writes
// a scene with the pointer router (its label font and material), a camera of one world unit per
// pixel of the 480 x 320 screen, a vertical list of ten 128 x 32 entries (blue and green in turn)
// in a 128 x 96 viewing area, and a text field below it whose caret is made on the device too.
// orvel-player plays it headless with an input script that flicks the list upward, taps the field
// and types on the on-screen keyboard: the captures show the list's content moved and still cut
// at its area, and the typed text in capitals with the caret after it.

#include <gtest/gtest.h>
#include "TestPaths.h"
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <string>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Common/SceneAssets.h"
#include "Tests/Common/SpriteShaderSource.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tests/Common/NearMatchers.h"

namespace
{
    using namespace SceneAssets;

    constexpr int kAtlasWidth = 128;
    constexpr int kCell = 32;

    struct Rgb { int r, g, b; };
    // The atlas cells, left to right: two entry colours, the caret, the field.
    constexpr Rgb kCells[4] = { { 40, 60, 200 }, { 60, 200, 60 }, { 220, 120, 30 }, { 90, 90, 90 } };

    // A block font of capitals only: lower-case text shows only once the label puts it in capitals.
    const std::string kFont = BlockFontDefinition(BlockGlyphs("AD"));

    // One state: a single frame showing atlas cell `cell`.
    nlohmann::json State(const char* name, int cell)
    {
        const double w = double(kCell) / kAtlasWidth;
        return { { "name", name }, { "frameGuids", { std::string("cell") + std::to_string(cell) } },
            { "frameRecords", { { { "texRect", { { "x", cell * w }, { "y", 0.0 }, { "width", w }, { "height", 1.0 } } } } } } };
    }

    nlohmann::json Sprite(const std::string& path, float x, float y, nlohmann::json script)
    {
        return { { "path", path },
            { "components",
                { { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { x, y, 0 } } } } },
                    { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { { { "ref", "Materials/Atlas" } } } } } } },
                    script } } };
    }

    nlohmann::json ListScene()
    {
        nlohmann::json router = { { "path", "UI" },
            { "components", { { { "script", "UIManager" },
                { "fields", { { "labelFont", { { "ref", "Fonts/Block" } } }, { "labelFontMaterial", { { "ref", "Materials/Font" } } } } } } } } };
        nlohmann::json objects = { MainCamera(), router };
        nlohmann::json entries = nlohmann::json::array();
        for (int i = 0; i < 10; ++i)
        {
            const std::string name = "Entry" + std::to_string(i);
            const int cell = i % 2;
            objects.push_back(Sprite(name, 0, -1000, { { "script", "UIToggleButton" },
                { "fields", { { "anchor", 4 }, { "width", 128.0f }, { "height", 32.0f },
                                { "stateAnimations", { State("Normal", cell), State("Over", cell), State("Active", cell),
                                                         State("Disabled", cell) } } } } }));
            entries.push_back({ { "ref", name } });
        }
        objects.push_back({ { "path", "List" },
            { "components",
                { { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { 0, 40, 0 } } } } },
                    { { "script", "UIListView" },
                        { "fields", { { "orientation", 1 }, { "viewableArea", { { "x", 128.0f }, { "y", 96.0f } } },
                                        { "spacingAtEnds", false }, { "sceneItems", entries } } } } } } });
        objects.push_back(Sprite("Field", 0, -100, { { "script", "UITextField" },
            { "fields", { { "anchor", 4 }, { "width", 200.0f }, { "height", 32.0f }, { "caretOnDevice", true },
                            { "caretExtent", { { "x", 2.0f }, { "y", 12.0f } } },
                            { "states", { State("Field", 3), State("Caret", 2) } } } } }));
        nlohmann::json assets = { ShaderAsset("Shaders/Sprite", kTransparentSpriteShaderSource),
            TextureAsset("Textures/Atlas", kAtlasWidth, kCell, CellTexels(kAtlasWidth, kCell, kCell, [](int column, int) { return kCells[column]; })),
            TextureAsset("Textures/Font", 64, 16, WhiteTexels(64, 16)), SpriteMaterial("Materials/Atlas", AssetRef("Textures/Atlas")),
            SpriteMaterial("Materials/Font", AssetRef("Textures/Font")), TextAsset("Fonts/Block", "Block", kFont) };
        return OneLevelScene("Levels/List.level", objects, assets, { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll" });
    }

    bool Near(const unsigned char* p, Rgb c) { return ChannelsNear(p, c.r, c.g, c.b, 3); }

    TEST(ListScene, AFlickedListStaysClippedAndTypedTextShowsInCapitalsBeforeTheCaret)
    {
        TemporaryFolder work;
        const std::string bundle = work / "Bundle";
        const std::string captures = work / "captures";
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER,
            { "--managed", ORVEL_ENGINE_MANAGED_DIR, work.Write("list.json", ListScene().dump()), bundle });
        ASSERT_EQ(built.status, 0) << built.errors;
        ASSERT_EQ(mkdir(captures.c_str(), 0755), 0);
        // The list's area is (176, 152)-(304, 248) from the bottom; its middle is 120 from the top.
        // The flick goes 60 points up in 0.15 s; the field's middle is 260 from the top.
        const std::string input = work.Write("flick.txt",
            "0.5 touch a began 240 140\n0.55 touch a moved 240 120\n0.6 touch a moved 240 100\n0.65 touch a moved 240 80\n"
            "0.7 touch a ended 240 80\n2.0 touch b began 240 260\n2.05 touch b ended 240 260\n2.5 keyboard type ada\n");
        const ChildRun played = RunChildProgram(ORVEL_PLAYER_PATH,
            { "--bundle", bundle, "--frames", "100", "--input-script", input, "--capture-dir", captures,
                "--capture-frames", "10,90" },
            { { "XDG_DATA_HOME", work / "Home" } });
        const std::string printed = played.output + played.errors;
        ASSERT_EQ(played.status, 0) << printed;

        PngCapture before, after;
        ASSERT_TRUE(DecodePngCapture(captures + "/frame10.png", before)) << printed;
        ASSERT_TRUE(DecodePngCapture(captures + "/frame90.png", after)) << printed;
        ASSERT_EQ(after.width, 480);
        ASSERT_EQ(after.height, 320);
        const auto at = [](const PngCapture& c, int x, int yFromBottom) { return c.At(x, c.height - 1 - yFromBottom); };

        // Before the flick the first entry (blue) fills the area's top 32 rows, the second (green)
        // the next; afterwards the content has moved, so a column down the area reads otherwise.
        EXPECT_TRUE(Near(at(before, 240, 240), kCells[0])) << printed;
        EXPECT_TRUE(Near(at(before, 240, 200), kCells[1])) << printed;
        int changed = 0, drawnOutside = 0;
        for (int y = 152; y < 248; ++y)
            if (!Near(at(before, 240, y), kCells[0]) != !Near(at(after, 240, y), kCells[0]))
                ++changed;
        EXPECT_GT(changed, 8) << "the list moved";
        for (const PngCapture* c : { &before, &after })
            for (int x = 150; x < 330; ++x)
                for (int y : { 100, 140, 150, 251, 260, 300 })
                {
                    const unsigned char* p = at(*c, x, y);
                    if (Near(p, kCells[0]) || Near(p, kCells[1]))
                        ++drawnOutside;
                }
        EXPECT_EQ(drawnOutside, 0) << "entries are cut at the area";

        // The field covers (140, 44)-(340, 76); its text starts at its centre: white capitals, then
        // the caret's colour just after them.
        int white = 0, caret = 0, caretLeftOfText = 0;
        for (int x = 236; x < 275; ++x)
            for (int y = 44; y < 76; ++y)
            {
                const unsigned char* p = at(after, x, y);
                if (p[0] > 240 && p[1] > 240 && p[2] > 240)
                    ++white;
                if (Near(p, kCells[2]))
                {
                    ++caret;
                    if (x < 255)
                        ++caretLeftOfText;
                }
            }
        EXPECT_GT(white, 60) << "three capitals" << printed;
        EXPECT_GT(caret, 4) << "the caret is shown";
        EXPECT_EQ(caretLeftOfText, 0) << "the caret stands after the text";
    }
}
