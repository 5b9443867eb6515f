// The sprite kit as a new user meets it: a data folder written by the data-folder builder holding
// a camera (one world unit per pixel of the 480 × 320 screen), an atlas texture of colour-coded
// cells, a sprite material and a small script that, at start, builds the atlas material, two
// own-mesh sprites and a batcher of three (one anchored to the top-right corner); orvel-player
// plays it headless with a capture folder, and the decoded capture shows every cell's colour where
// the sizes and anchors put it.

#include <gtest/gtest.h>
#include "TestPaths.h"
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Common/SceneAssets.h"
#include "Tests/Common/SpriteShaderSource.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    using namespace SceneAssets;

    constexpr int kAtlasSize = 256;
    constexpr int kSpriteCell = 32;

    // The colour of cell (column, row) of the atlas, rows counted from the top: every cell differs.
    struct SpriteRgb { int r, g, b; };
    SpriteRgb CellColour(int column, int row)
    {
        return { 40 + 30 * column, 40 + 30 * row, 230 - 25 * ((column + row) % 8) };
    }

    nlohmann::json SpriteScene()
    {
        nlohmann::json screen = { { "path", "Sprite Screen" },
            { "components",
                { { { "script", "SpriteMilestone" },
                    { "fields", { { "baseMaterial", { { "ref", "Materials/Sprite" } } },
                                    { "atlasTexture", { { "ref", "Textures/Atlas" } } }, { "cell", kSpriteCell } } } } } } };
        nlohmann::json assets = { ShaderAsset("Shaders/Sprite", kSpriteShaderSource), SpriteMaterial("Materials/Sprite", nullptr),
            TextureAsset("Textures/Atlas", kAtlasSize, kAtlasSize, CellTexels(kAtlasSize, kAtlasSize, kSpriteCell, CellColour)) };
        return OneLevelScene("Levels/Sprites.level", { MainCamera(), screen }, assets,
            { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll", "Assembly-SpriteMilestone.dll" });
    }

    // A rectangle of the screen in pixels from the bottom-left, and the cell it must show.
    struct Expected
    {
        const char* what;
        int left, bottom, width, height;
        int column, row;
    };

    TEST(SpriteScene, ThePlayerDrawsEveryCellWhereItsSpriteStands)
    {
        TemporaryFolder work;
        const std::string bundle = work / "Bundle";
        const std::string captures = work / "captures";
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER,
            { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed", ORVEL_SPRITE_MILESTONE_DIR,
                work.Write("sprites.json", SpriteScene().dump()), bundle });
        ASSERT_EQ(built.status, 0) << built.errors;
        ASSERT_EQ(mkdir(captures.c_str(), 0755), 0);
        const ChildRun played = RunChildProgram(ORVEL_PLAYER_PATH,
            { "--bundle", bundle, "--frames", "4", "--capture-dir", captures, "--capture-frames", "3" });
        ASSERT_EQ(played.status, 0) << played.output << played.errors;

        PngCapture capture;
        ASSERT_TRUE(DecodePngCapture(captures + "/frame3.png", capture)) << played.output << played.errors;
        ASSERT_EQ(capture.width, 480);
        ASSERT_EQ(capture.height, 320);
        // World (x, y) is screen pixel (240 + x, 160 + y).
        const Expected sprites[] = {
            { "own mesh 64 × 64 at (-160, 80)", 48, 208, 64, 64, 0, 0 },
            { "own mesh at its texel size at (-160, -80)", 64, 64, 32, 32, 1, 0 },
            { "batched at the centre", 224, 144, 32, 32, 2, 0 },
            { "batched at (80, -80)", 304, 64, 32, 32, 3, 0 },
            { "batched, 40 pixels in from the top-right corner", 424, 264, 32, 32, 4, 1 },
        };
        const auto pixel = [&](int x, int yFromBottom) { return capture.At(x, capture.height - 1 - yFromBottom); };
        for (const Expected& e : sprites)
        {
            SCOPED_TRACE(e.what);
            const SpriteRgb c = CellColour(e.column, e.row);
            // Inside, two pixels in from each corner and at the centre.
            const int xs[] = { e.left + 2, e.left + e.width / 2, e.left + e.width - 3 };
            const int ys[] = { e.bottom + 2, e.bottom + e.height / 2, e.bottom + e.height - 3 };
            for (int x : xs)
                for (int y : ys)
                {
                    const unsigned char* p = pixel(x, y);
                    EXPECT_NEAR(p[0], c.r, 2) << x << "," << y;
                    EXPECT_NEAR(p[1], c.g, 2) << x << "," << y;
                    EXPECT_NEAR(p[2], c.b, 2) << x << "," << y;
                }
            // Just outside, left and right: the black clear colour.
            for (int x : { e.left - 2, e.left + e.width + 1 })
            {
                const unsigned char* p = pixel(x, e.bottom + e.height / 2);
                EXPECT_LE(p[0] + p[1] + p[2], 6) << x;
            }
        }
    }
}
