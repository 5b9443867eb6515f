// The kit's push button as a new user meets it: the data-folder builder writes a scene with the
// pointer router (its label font and material), a camera of one world unit per pixel of the
// 480 × 320 screen, a push button of 128 × 64 whose four states show four cells of an atlas, and
// a script that labels the button and counts the calls the button makes by name. orvel-player
// plays it headless with an input script that taps the button: the capture of a frame while the
// finger is down shows the pressed state's cell with the white label over it, and the log holds
// exactly one call.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <string>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    constexpr int kAtlasWidth = 128;
    constexpr int kAtlasHeight = 32;
    constexpr int kCell = 32;

    struct Rgb { int r, g, b; };
    // The four state cells, left to right: normal, over, active, disabled.
    constexpr Rgb kCells[4] = { { 40, 60, 200 }, { 60, 200, 60 }, { 220, 120, 30 }, { 90, 90, 90 } };

    // Texture times vertex colour, alpha blended, drawn in the transparent queue (farthest first),
    // so the label in front of the button is drawn after it.
    const char* const kShader =
        "Shader \"Test/Sprite Transparent\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
        "SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha\n"
        "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
        "varying vec4 c; varying vec2 t;\n#ifdef VERTEX\nattribute vec4 _glesVertex; attribute vec4 _glesColor;\n"
        "attribute vec4 _glesMultiTexCoord0; uniform mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; c = _glesColor; t = _glesMultiTexCoord0.xy; }\n#endif\n"
        "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvoid main() { gl_FragColor = texture2D(_MainTex, t) * c; }\n#endif\n"
        "\" } }\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";

    // A block font: every glyph a solid block of its texture, which is white throughout.
    const char* const kFont =
        "info face=\"Block\" size=8 bold=0\ncommon lineHeight=10 base=8 scaleW=64 scaleH=16 pages=1\n"
        "page id=0 file=\"block.png\"\nchars count=4\n"
        "char id=80 x=0 y=0 width=6 height=8 xoffset=0 yoffset=0 xadvance=7 page=0\n"
        "char id=76 x=8 y=0 width=6 height=8 xoffset=0 yoffset=0 xadvance=7 page=0\n"
        "char id=65 x=16 y=0 width=6 height=8 xoffset=0 yoffset=0 xadvance=7 page=0\n"
        "char id=89 x=24 y=0 width=6 height=8 xoffset=0 yoffset=0 xadvance=7 page=0\n";

    nlohmann::json Texels(int width, int height, bool cells)
    {
        nlohmann::json::array_t bytes;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const Rgb c = cells ? kCells[x / kCell] : Rgb{ 255, 255, 255 };
                bytes.insert(bytes.end(), { c.r, c.g, c.b, 255 });
            }
        return bytes;
    }

    nlohmann::json Texture(const char* path, int width, int height, bool cells)
    {
        return { { "path", path }, { "class", "Texture2D" },
            { "fields", { { "m_Width", width }, { "m_Height", height }, { "m_CompleteImageSize", width * height * 4 },
                            { "m_TextureFormat", 4 }, { "m_MipMap", false }, { "m_ImageCount", 1 }, { "m_TextureDimension", 2 },
                            { "m_TextureSettings", { { "m_FilterMode", 0 } } }, { "image data", Texels(width, height, cells) } } } };
    }

    nlohmann::json Material(const char* path, const char* texture)
    {
        return { { "path", path }, { "class", "Material" },
            { "fields",
                { { "m_Shader", { { "ref", "Shaders/Sprite" } } },
                    { "m_SavedProperties",
                        { { "m_TexEnvs", nlohmann::json::array({ { { "first", { { "name", "_MainTex" } } },
                              { "second", { { "m_Texture", { { "ref", texture } } }, { "m_Scale", { 1, 1 } }, { "m_Offset", { 0, 0 } } } } } }) } } } } } };
    }

    // One state: a single frame showing atlas cell `cell`.
    nlohmann::json State(const char* name, int cell)
    {
        const double w = double(kCell) / kAtlasWidth;
        return { { "name", name }, { "frameGuids", { std::string("cell") + std::to_string(cell) } },
            { "frameRecords", { { { "texRect", { { "x", cell * w }, { "y", 0.0 }, { "width", w }, { "height", 1.0 } } } } } } };
    }

    nlohmann::json ControlScene()
    {
        nlohmann::json camera = { { "path", "Main Camera" }, { "tag", "MainCamera" },
            { "components",
                { { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { 0, 0, -10 } } } } },
                    { { "class", "Camera" },
                        { "fields", { { "m_ClearFlags", 2 }, { "m_BackGroundColor", { { "r", 0 }, { "g", 0 }, { "b", 0 }, { "a", 1 } } },
                                        { "orthographic", true }, { "orthographic size", 160.0f } } } } } } };
        nlohmann::json router = { { "path", "UI" },
            { "components", { { { "script", "UIManager" },
                { "fields", { { "labelFont", { { "ref", "Fonts/Block" } } }, { "labelFontMaterial", { { "ref", "Materials/Font" } } } } } } } } };
        nlohmann::json button = { { "path", "Play" },
            { "components",
                { { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { 0, 0, 0 } } } } },
                    { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { { { "ref", "Materials/Atlas" } } } } } } },
                    { { "script", "UIPushButton" },
                        { "fields", { { "anchor", 4 }, { "width", 128.0f }, { "height", 64.0f },
                                        { "stateAnimations", { State("Normal", 0), State("Over", 1), State("Active", 2), State("Disabled", 3) } },
                                        { "invokeTarget", { { "ref", "Counter" }, { "script", "PressCounter" } } },
                                        { "invokeMethod", "Pressed" } } } } } } };
        nlohmann::json counter = { { "path", "Counter" },
            { "components", { { { "script", "PressCounter" }, { "fields", { { "label", "PLAY" }, { "button", { { "ref", "Play" }, { "script", "UIPushButton" } } } } } } } } };
        nlohmann::json assets = {
            { { "path", "Shaders/Sprite" }, { "class", "Shader" }, { "fields", { { "m_Script", kShader } } } },
            Texture("Textures/Atlas", kAtlasWidth, kAtlasHeight, true), Texture("Textures/Font", 64, 16, false),
            Material("Materials/Atlas", "Textures/Atlas"), Material("Materials/Font", "Textures/Font"),
            { { "path", "Fonts/Block" }, { "class", "TextAsset" }, { "name", "Block" }, { "fields", { { "m_Script", kFont } } } } };
        nlohmann::json scene;
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll",
            "Assembly-ControlMilestone.dll" };
        scene["levels"] = { { { "name", "Levels/Controls.level" }, { "gameObjects", { camera, router, button, counter } },
            { "assets", assets } } };
        scene["deviceProfile"] = { { "model", "iPhone3,1" }, { "systemName", "iPhone OS" }, { "systemVersion", "6.1" },
            { "idiom", "phone" }, { "languages", { "en" } },
            { "screens", { { { "width", 480 }, { "height", 320 }, { "scale", 1 }, { "modes", { { 480, 320 } } } } } } };
        return scene;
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
}
