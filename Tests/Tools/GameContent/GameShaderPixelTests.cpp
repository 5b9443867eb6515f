// The game's shaders and atlases drawn by the player on Mesa's OpenGL ES 2.0: a scene of one quad
// per shader (the shaders' sources as the game's content holds them) and one of every atlas at its
// size, played headless with a frame capture, and colours read back from the capture.

#include <gtest/gtest.h>
#include "TestPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Common/SceneAssets.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/BuildErrors.h"
#include "Tools/GameContent/GeneratedContent.h"
#include "Tools/GameContent/SvgPictures.h"
#include "Runtime/Utilities/FileUtilities.h"

namespace
{
    // Takes the folder by cutting ORVEL_GAME_CONTENT at its last slash, so `relative` is a path
    // under the content folder without a leading slash, such as "Shaders/Unlit.shader".
    std::string ContentFile(const std::string& relative)
    {
        const std::string content = ORVEL_GAME_CONTENT;
        return ReadWholeFile(content.substr(0, content.rfind('/')) + "/" + relative);
    }

    // One row drives both halves of the shader test: Scene() turns it into a shader, a material
    // and a quad, and the test later reads that quad's pixel. Both walk kQuads in order and derive
    // the position from the index, so a row can be added or moved only while the two position
    // formulas agree.
    struct ShaderQuad
    {
        const char* file;
        // Completes the asset path "Textures/" + texture, so it must name one of the textures that
        // Scene() declares.
        const char* texture;          // the material's main texture
        const char* colourProperty;   // null: none
        // Used only when colourProperty is set; the rows with a null property leave these at zero
        // and their materials carry no colour at all.
        float r, g, b, a;
        // Capture bytes, 0 to 255, compared with a tolerance of 3. For "Half" blended over the
        // grey: alpha is 128/255, about 0.5, so 255 * 0.5 + 128 * 0.5 is about 191. Added instead
        // of blended, 128 + 128 passes the top and clamps to 255.
        int expected[3];              // the quad's colour on the capture
    };

    // Over a mid-grey background (128). The primitive quad has no vertex colours, which the device
    // gives as opaque white; "Half" is white at half opacity.
    const ShaderQuad kQuads[] = {
        { "Unlit", "White", "_Color", 1, 0, 0, 1, { 255, 0, 0 } },
        { "Diffuse", "White", "_Color", 1, 1, 0, 1, { 255, 255, 0 } },
        { "Flash", "White", "_Color", 0.5f, 0.25f, 0, 1, { 255, 128, 0 } },   // twice the colour: grey is the texture as it is
        { "Fader", "White", "_Color", 0, 1, 0, 1, { 0, 255, 0 } },
        { "Sprite", "White", nullptr, 0, 0, 0, 0, { 255, 255, 255 } },
        { "BitmapText", "Half", nullptr, 0, 0, 0, 0, { 191, 191, 191 } },        // half the glyph's white over the grey
        { "ParticleBlended", "Half", nullptr, 0, 0, 0, 0, { 191, 191, 191 } },
        { "ParticleAdditive", "Half", nullptr, 0, 0, 0, 0, { 255, 255, 255 } },  // half of white added to the grey
    };

    // Builds the complete description that the content program turns into a bundle: one level with
    // a camera, the shared quad mesh, two textures, and a shader, material and quad for each row
    // of kQuads. The atlas test starts from the same scene, keeps the assets and the camera, and
    // replaces the other objects.
    nlohmann::json Scene()
    {
        // Both textures are 2 x 2 texels of four bytes, hence 16 bytes of image data and the
        // matching m_CompleteImageSize. Every texel is the same, so the sampled colour does not
        // depend on filtering or on which way up the quad is mapped.
        nlohmann::json assets = {
            { { "path", "Meshes/Quad" }, { "class", "Mesh" }, { "primitive", "Quad.fbx" } },
            { { "path", "Textures/White" }, { "class", "Texture2D" },
                { "fields", { { "m_Width", 2 }, { "m_Height", 2 }, { "m_CompleteImageSize", 16 }, { "m_TextureFormat", 4 },
                                { "m_MipMap", false }, { "m_ImageCount", 1 }, { "m_TextureDimension", 2 },
                                { "image data", std::vector<int>(16, 255) } } } },
            { { "path", "Textures/Half" }, { "class", "Texture2D" },
                { "fields", { { "m_Width", 2 }, { "m_Height", 2 }, { "m_CompleteImageSize", 16 }, { "m_TextureFormat", 4 },
                                { "m_MipMap", false }, { "m_ImageCount", 1 }, { "m_TextureDimension", 2 },
                                { "image data", { 255, 255, 255, 128, 255, 255, 255, 128, 255, 255, 255, 128, 255, 255, 255, 128 } } } } } };
        // The camera must stay the first object and its Camera the second component, because the
        // atlas test reaches them by index. An orthographic size of 160 is half the height of the
        // 320 pixel capture, so one world unit covers one pixel.
        nlohmann::json objects = { { { "path", "Main Camera" }, { "tag", "MainCamera" },
            { "components",
                { { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { 0, 0, -10 } } } } },
                    { { "class", "Camera" },
                        { "fields", { { "m_ClearFlags", 2 }, { "m_BackGroundColor", { { "r", 0.5 }, { "g", 0.5 }, { "b", 0.5 }, { "a", 1 } } },
                                        { "orthographic", true }, { "orthographic size", 160.0f } } } } } } } };
        int index = 0;
        for (const ShaderQuad& quad : kQuads)
        {
            const std::string name = quad.file;
            // Starts as an explicit empty array, since a default json value would be written as
            // null when the shader has no colour property.
            nlohmann::json colours = nlohmann::json::array();
            if (quad.colourProperty != nullptr)
                colours.push_back({ { "first", { { "name", quad.colourProperty } } },
                    { "second", { { "r", quad.r }, { "g", quad.g }, { "b", quad.b }, { "a", quad.a } } } });
            // The shader's source text is embedded in the description, so the shader test needs no
            // content folder beside its description file.
            assets.push_back({ { "path", "Shaders/" + name }, { "class", "Shader" },
                { "fields", { { "m_Script", ContentFile("Shaders/" + name + ".shader") } } } });
            // Materials find their shader and texture by asset path, so the "ref" strings must
            // match the "path" values above exactly. The explicit json::array keeps the single
            // texture entry a list of one.
            assets.push_back({ { "path", "Materials/" + name }, { "class", "Material" },
                { "fields",
                    { { "m_Shader", { { "ref", "Shaders/" + name } } },
                        { "m_SavedProperties",
                            { { "m_TexEnvs", nlohmann::json::array({ { { "first", { { "name", "_MainTex" } } },
                                  { "second", { { "m_Texture", { { "ref", std::string("Textures/") + quad.texture } } }, { "m_Scale", { 1, 1 } }, { "m_Offset", { 0, 0 } } } } } }) },
                                { "m_Colors", colours } } } } } });
            // Quads are 48 units wide at a step of 56, leaving 8 pixels of background between
            // neighbours. Eight of them have centres from -196 to 196 and edges from -220 to 220,
            // inside the 480 pixel wide view; a ninth at 252 would fall outside it.
            objects.push_back({ { "path", "Quad " + name },
                { "components",
                    { { { "class", "Transform" },
                          { "fields", { { "m_LocalPosition", { -196 + 56 * index, 0, 0 } }, { "m_LocalScale", { 48, 48, 1 } } } } },
                        { { "class", "MeshFilter" }, { "fields", { { "m_Mesh", { { "ref", "Meshes/Quad" } } } } } },
                        { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { { { "ref", "Materials/" + name } } } } } } } } } });
            ++index;
        }
        nlohmann::json scene;
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = { "OrvelEngine.dll" };
        scene["levels"] = { { { "name", "Levels/Shaders.level" }, { "gameObjects", objects }, { "assets", assets } } };
        scene["deviceProfile"] = SceneAssets::PhoneDeviceProfile();
        return scene;
    }

    // Every atlas of the game's content (its description's and its resource files'), drawn 1:1 by
    // the game's sprite shader: each cell's centre shows its colour (a frame's centre is clear, a
    // picture's centre its own texel, drawn from its SVG files here),
    // over the same grey. The atlases lie in rows from the capture's top left, 16 pixels apart, on
    // a screen as large as they need.
    TEST(GameAtlases, EachAtlasCellShowsItsColourOnTheDevice)
    {
        nlohmann::json content = nlohmann::json::parse(ContentFile("Game.json"));
        const std::string contentFile = ORVEL_GAME_CONTENT;
        BuildErrors errors;
        // Has to run before the atlases are collected, because it brings the assets of the
        // resource files into content["resources"]["assets"].
        ASSERT_TRUE(ExpandSceneFiles(content, errors, contentFile.substr(0, contentFile.rfind('/'))))
            << (errors.Empty() ? "" : errors.Lines()[0]);
        // Holds copies, so the "left" and "top" keys added below do not touch the content itself.
        std::vector<nlohmann::json> atlases;
        for (const nlohmann::json& asset : content["resources"]["assets"])
            if (asset.contains("atlas"))
                atlases.push_back(asset["atlas"]);
        // The HUD, icons and curtain of the game's description, the popups, badges and the two
        // particle textures of its asset files at least.
        ASSERT_GE(atlases.size(), 7u);
        // The extra 32 is a 16 pixel margin on each side, so even the widest atlas fits at the
        // start of a row: an atlas 1024 wide gives a screen of 1056, and 16 + 1024 + 16 does not
        // exceed it.
        int screenWidth = 1024;
        for (const nlohmann::json& atlas : atlases)
            screenWidth = std::max(screenWidth, atlas["width"].get<int>() + 32);
        int left = 16, top = 16, rowHeight = 0;
        for (nlohmann::json& atlas : atlases)
        {
            const int width = atlas["width"], height = atlas["height"];
            // Starts a new row when the atlas and its right margin do not fit. With a 1024 pixel
            // screen and two atlases 512 wide, the first moves left to 544, and 544 + 512 + 16 =
            // 1072 sends the second to the next row, below the tallest atlas of this one.
            if (left + width + 16 > screenWidth)
            {
                left = 16;
                top += rowHeight + 16;
                rowHeight = 0;
            }
            // Kept in the atlas's own json because the position is needed twice: to place its quad
            // and, after the run, to find its cells on the capture.
            atlas["left"] = left;
            atlas["top"] = top;
            left += width + 16;
            rowHeight = std::max(rowHeight, height);
        }
        // Adds the bottom margin and rounds up to an even number, so half the height, which
        // becomes the camera's size, is whole: 16 + 255 + 16 = 287 becomes 288.
        const int screenHeight = (top + rowHeight + 16 + 1) / 2 * 2;

        nlohmann::json scene = Scene();
        // These are references into the scene, so the assignments and push_backs below change the
        // description that is written out.
        nlohmann::json& assets = scene["levels"][0]["assets"];
        nlohmann::json& objects = scene["levels"][0]["gameObjects"];
        objects = nlohmann::json::array({ objects[0] });   // only the camera
        // Half the screen height keeps one world unit per pixel at the new screen size, which the
        // 1:1 drawing and the cell positions rely on.
        objects[0]["components"][1]["fields"]["orthographic size"] = screenHeight / 2.0;
        scene["deviceProfile"]["screens"] = { { { "width", screenWidth }, { "height", screenHeight }, { "scale", 1 },
            { "modes", { { screenWidth, screenHeight } } } } };
        for (std::size_t i = 0; i < atlases.size(); ++i)
        {
            const std::string name = "Atlas" + std::to_string(i);
            const int width = atlases[i]["width"], height = atlases[i]["height"];
            // The layout keys belong to this test, so they are removed from the copy that goes to
            // the content program.
            nlohmann::json recipe = atlases[i];
            recipe.erase("left");
            recipe.erase("top");
            assets.push_back({ { "path", "Atlases/" + name }, { "atlas", recipe } });
            assets.push_back({ { "path", "Materials/" + name }, { "class", "Material" },
                { "fields",
                    { { "m_Shader", { { "ref", "Shaders/Sprite" } } },
                        { "m_SavedProperties",
                            { { "m_TexEnvs", nlohmann::json::array({ { { "first", { { "name", "_MainTex" } } },
                                  { "second", { { "m_Texture", { { "ref", "Atlases/" + name } } }, { "m_Scale", { 1, 1 } }, { "m_Offset", { 0, 0 } } } } } }) } } } } } });
            // Turns the layout, measured in pixels from the top left with y downwards, into a quad
            // centre measured from the middle of the screen with y upwards. On a 1024 x 288
            // screen, a 256 x 256 atlas at (16, 16) gets x = -512 + 16 + 128 = -368 and y = 144 -
            // 16 - 128 = 0. Dividing by 2.0 keeps the half pixel of an odd size, so the edges
            // still land on whole pixels.
            const double x = -screenWidth / 2.0 + atlases[i]["left"].get<int>() + width / 2.0;
            const double y = screenHeight / 2.0 - atlases[i]["top"].get<int>() - height / 2.0;
            objects.push_back({ { "path", "Quad " + name },
                { "components",
                    { { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { x, y, 0 } }, { "m_LocalScale", { width, height, 1 } } } } },
                        { { "class", "MeshFilter" }, { "fields", { { "m_Mesh", { { "ref", "Meshes/Quad" } } } } } },
                        { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { { { "ref", "Materials/" + name } } } } } } } } } });
        }
        TemporaryFolder work;
        const std::string bundle = work / "Bundle";
        const std::string captures = work / "captures";
        // The pictures of the atlases are read beside the description, as the game's are.
        const std::string contentFolder = contentFile.substr(0, contentFile.rfind('/'));
        // The link must exist before the content program runs. The expected colours below are
        // drawn from the same files through contentFolder.
        ASSERT_EQ(symlink((contentFolder + "/Art").c_str(), (work / "Art").c_str()), 0);
        const ChildRun built = RunChildProgram(ORVEL_GAME_CONTENT_PROGRAM,
            { "--managed", ORVEL_MANAGED_FOLDER, work.Write("atlases.json", scene.dump()), bundle });
        ASSERT_EQ(built.status, 0) << built.errors;
        // The capture folder is made here, before the player is told to write into it.
        ASSERT_EQ(mkdir(captures.c_str(), 0755), 0);
        const ChildRun played = RunChildProgram(ORVEL_PLAYER_PATH,
            { "--bundle", bundle, "--frames", "4", "--capture-dir", captures, "--capture-frames", "3" });
        ASSERT_EQ(played.status, 0) << played.output << played.errors;
        PngCapture capture;
        ASSERT_TRUE(DecodePngCapture(captures + "/frame3.png", capture));
        // Every position below is a pixel of the planned layout, so a capture of another size
        // would make the lookups meaningless; the test stops here instead.
        ASSERT_EQ(capture.width, screenWidth);
        ASSERT_EQ(capture.height, screenHeight);
        for (const nlohmann::json& atlas : atlases)
            for (const nlohmann::json& cell : atlas["cells"])
            {
                SCOPED_TRACE(cell["name"].get<std::string>());
                // A cell's rect is x, y, width and height from the atlas's top left. With the
                // atlas at left 16 and a cell at x 32 of width 20, the sampled column is 16 + 32 +
                // 10 = 58.
                const int x = atlas["left"].get<int>() + cell["rect"][0].get<int>() + cell["rect"][2].get<int>() / 2;
                const int y = atlas["top"].get<int>() + cell["rect"][1].get<int>() + cell["rect"][3].get<int>() / 2;
                const unsigned char* p = capture.At(x, y);
                double colour[3], alpha;
                if (cell.contains("svg"))
                {
                    // A picture: its own texel at the cell's centre, drawn here from its files.
                    std::vector<std::string> layers;
                    // "svg" may be one file name or a list of layers; a single name is wrapped in
                    // an array so both take the same path. The layers keep their listed order.
                    for (const nlohmann::json& file : cell["svg"].is_array() ? cell["svg"] : nlohmann::json::array({ cell["svg"] }))
                    {
                        std::string document;
                        ASSERT_TRUE(ReadFileToString(contentFolder + "/" + file.get<std::string>(), document)) << file;
                        layers.push_back(document);
                    }
                    const int w = cell["rect"][2], h = cell["rect"][3];
                    std::vector<unsigned char> picture;
                    std::string problem;
                    std::size_t failed = 0;
                    // Rasterised at exactly the cell's size, so the centre found with the same
                    // integer halves is the texel that the capture shows at (x, y).
                    ASSERT_TRUE(RasteriseSvg(layers, w, h, picture, problem, failed)) << problem;
                    // Four bytes per texel, row by row: for a 20 x 10 cell this is (5 * 20 + 10) *
                    // 4 = byte 440.
                    const unsigned char* texel = &picture[(std::size_t(h / 2) * w + w / 2) * 4];
                    for (int c = 0; c < 3; ++c)
                        colour[c] = texel[c] / 255.0;
                    alpha = texel[3] / 255.0;
                }
                else
                {
                    for (int c = 0; c < 3; ++c)
                        colour[c] = cell["colour"][c].get<double>();
                    // A frame's alpha of 0 makes the expected value the plain background, whatever
                    // colour the frame has. Cells without "svg" must have both "draw" and a
                    // four-part "colour", as reading a const json does not add missing keys.
                    alpha = cell["draw"] == "frame" ? 0 : cell["colour"][3].get<double>();
                }
                // The expected value is the sprite blended over the 0.5 grey: white at alpha 0.5
                // gives (0.5 + 0.25) * 255, rounded to 191, and alpha 0 gives 128. The tolerance
                // of 4 absorbs rounding in the atlas, the blend and the capture.
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(p[c], std::lround((colour[c] * alpha + 0.5 * (1 - alpha)) * 255), 4) << "channel " << c;
            }
    }

    TEST(GameShaders, EachShaderDrawsItsQuadOnTheDevice)
    {
        TemporaryFolder work;
        const std::string bundle = work / "Bundle";
        const std::string captures = work / "captures";
        const ChildRun built = RunChildProgram(ORVEL_GAME_CONTENT_PROGRAM,
            { "--managed", ORVEL_MANAGED_FOLDER, work.Write("shaders.json", Scene().dump()), bundle });
        ASSERT_EQ(built.status, 0) << built.errors;
        ASSERT_EQ(mkdir(captures.c_str(), 0755), 0);
        const ChildRun played = RunChildProgram(ORVEL_PLAYER_PATH,
            { "--bundle", bundle, "--frames", "4", "--capture-dir", captures, "--capture-frames", "3" });
        ASSERT_EQ(played.status, 0) << played.output << played.errors;
        // An exit status of 0 is not enough here: either phrase in the player's output also fails
        // the test. As these are EXPECTs, the colours are still checked and reported.
        EXPECT_EQ(played.output.find("could not be loaded"), std::string::npos);
        EXPECT_EQ(played.output.find("Unsupported:"), std::string::npos) << played.output;
        PngCapture capture;
        ASSERT_TRUE(DecodePngCapture(captures + "/frame3.png", capture)) << played.output << played.errors;
        ASSERT_EQ(capture.width, 480);
        ASSERT_EQ(capture.height, 320);
        // World (x, y) is capture pixel (240 + x, 160 - y) from the top.
        const unsigned char* background = capture.At(5, 5);
        // The quads cover x 20 to 460 and y 136 to 184, so the pixel at (5, 5) shows only the
        // camera's clear colour, the grey that the blended rows' expected values assume.
        EXPECT_NEAR(background[0], 128, 2);
        int index = 0;
        for (const ShaderQuad& quad : kQuads)
        {
            SCOPED_TRACE(quad.file);
            // Repeats the position formula of Scene(): the first quad is read at x = 44 and the
            // eighth at x = 436, all on the middle row.
            const unsigned char* p = capture.At(240 - 196 + 56 * index, 160);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(p[channel], quad.expected[channel], 3) << "channel " << channel;
            ++index;
        }
    }
}
