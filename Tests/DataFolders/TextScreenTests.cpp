// Localised texts and the screen controller's fader as a new user meets them: a data folder
// written by the data-folder builder holding a camera (one world unit per pixel of the 480 × 320
// screen, a white background), two language sheets, a block font (definition and texture) and a
// script that, at start, gives the text table the sheets and the stored language, shows the key
// "title" on a label through a LocalizedText and then fades the scene fader to black over 0.3 s.
// orvel-player plays it headless on its virtual clock with a capture folder: the capture at 0.15 s
// of wall-clock time into the fade shows the background about half black, and a run with the other
// stored language shows a label that differs where the texts differ.

#include <gtest/gtest.h>
#include "TestPaths.h"
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Common/SpriteShaderSource.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    // The block font: glyphs 8 texels high in the top row of a 64 × 16 texture.
    struct Glyph { int id, x, width, advance; };
    const Glyph kGlyphs[] = { { 'A', 0, 4, 5 }, { 'B', 8, 6, 7 }, { 'C', 16, 2, 3 }, { 'V', 24, 5, 6 }, { ' ', 32, 2, 3 } };
    constexpr int kFontWidth = 64;
    constexpr int kFontHeight = 16;
    // The script starts the fade in its fifth frame.
    constexpr int kFadeFrame = 5;

    std::string FontDefinition()
    {
        std::string d = "info face=\"Block\" size=8 bold=0\ncommon lineHeight=10 base=8 scaleW=64 scaleH=16 pages=1\n"
                        "page id=0 file=\"block.png\"\nchars count=5\n";
        for (const Glyph& g : kGlyphs)
            d += "char id=" + std::to_string(g.id) + " x=" + std::to_string(g.x) + " y=0 width=" + std::to_string(g.width) +
                 " height=8 xoffset=0 yoffset=0 xadvance=" + std::to_string(g.advance) + " page=0\n";
        return d;
    }

    // RGBA32 texels, bottom row first: each glyph's rectangle opaque black, the rest clear.
    nlohmann::json FontTexels()
    {
        nlohmann::json::array_t bytes(std::size_t(kFontWidth) * kFontHeight * 4, 0);
        for (const Glyph& g : kGlyphs)
        {
            if (g.id == ' ')
                continue;
            for (int row = kFontHeight - 8; row < kFontHeight; ++row)
                for (int x = g.x; x < g.x + g.width; ++x)
                    bytes[(std::size_t(row) * kFontWidth + x) * 4 + 3] = 255;
        }
        return bytes;
    }

    std::string Sheet(const std::string& language, const std::string& title)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sheet><name>" + language + "</name><language>" + language +
               "</language><font>Block</font><filler></filler><texts><text><key>title</key><value>" + title +
               "</value><flag>false</flag></text></texts><images /><textures /><styles /><fillerMode>false</fillerMode>"
               "<randomFiller>false</randomFiller></sheet>\n";
    }

    nlohmann::json Texture(int width, int height, const nlohmann::json& texels)
    {
        return { { "m_Width", width }, { "m_Height", height }, { "m_CompleteImageSize", width * height * 4 }, { "m_TextureFormat", 4 },
            { "m_MipMap", false }, { "m_ImageCount", 1 }, { "m_TextureDimension", 2 }, { "m_TextureSettings", { { "m_FilterMode", 0 } } },
            { "image data", texels } };
    }

    nlohmann::json TextScene(const std::string& storedLanguage)
    {
        nlohmann::json camera = { { "path", "Main Camera" }, { "tag", "MainCamera" },
            { "components",
                { { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { 0, 0, -10 } } } } },
                    { { "class", "Camera" },
                        { "fields", { { "m_ClearFlags", 2 }, { "m_BackGroundColor", { { "r", 1 }, { "g", 1 }, { "b", 1 }, { "a", 1 } } },
                                        { "orthographic", true }, { "orthographic size", 160.0f } } } } } } };
        nlohmann::json screen = { { "path", "Text Screen" },
            { "components",
                { { { "script", "TextScreenRun" },
                    { "fields",
                        { { "englishSheet", { { "ref", "Text/English" } } }, { "frenchSheet", { { "ref", "Text/French" } } },
                            { "fontDefinition", { { "ref", "Fonts/Block" } } }, { "fontTexture", { { "ref", "Textures/Block" } } },
                            { "whiteTexture", { { "ref", "Textures/White" } } }, { "baseMaterial", { { "ref", "Materials/Sprite" } } },
                            { "storedLanguage", storedLanguage }, { "fadeFrame", kFadeFrame } } } } } } };
        nlohmann::json white = nlohmann::json::array();
        for (int i = 0; i < 16; ++i)
            white.push_back(255);
        nlohmann::json assets = {
            { { "path", "Text/English" }, { "class", "TextAsset" }, { "name", "English" }, { "fields", { { "m_Script", Sheet("English", "ABBA") } } } },
            { { "path", "Text/French" }, { "class", "TextAsset" }, { "name", "French" }, { "fields", { { "m_Script", Sheet("French", "CAVAC") } } } },
            { { "path", "Fonts/Block" }, { "class", "TextAsset" }, { "name", "Block" }, { "fields", { { "m_Script", FontDefinition() } } } },
            { { "path", "Textures/Block" }, { "class", "Texture2D" }, { "fields", Texture(kFontWidth, kFontHeight, FontTexels()) } },
            { { "path", "Textures/White" }, { "class", "Texture2D" }, { "fields", Texture(2, 2, white) } },
            { { "path", "Shaders/Sprite" }, { "class", "Shader" }, { "fields", { { "m_Script", kSpriteShaderSource } } } },
            { { "path", "Materials/Sprite" }, { "class", "Material" },
                { "fields",
                    { { "m_Shader", { { "ref", "Shaders/Sprite" } } },
                        { "m_SavedProperties",
                            { { "m_TexEnvs", nlohmann::json::array({ { { "first", { { "name", "_MainTex" } } },
                                  { "second", { { "m_Texture", nullptr }, { "m_Scale", { 1, 1 } }, { "m_Offset", { 0, 0 } } } } } }) } } } } } } };
        nlohmann::json scene;
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll",
            "Assembly-TextScreen.dll" };
        scene["levels"] = { { { "name", "Levels/Text.level" }, { "gameObjects", { camera, screen } }, { "assets", assets } } };
        scene["deviceProfile"] = { { "model", "iPhone3,1" }, { "systemName", "iPhone OS" }, { "systemVersion", "6.1" },
            { "idiom", "phone" }, { "languages", { "en" } },
            { "screens", { { { "width", 480 }, { "height", 320 }, { "scale", 1 }, { "modes", { { 480, 320 } } } } } } };
        return scene;
    }

    struct Played
    {
        ChildRun run;
        PngCapture before, halfway, after;
        int halfwayFrame = -1;
        bool decoded = false;
    };

    constexpr int kLastCapture = kFadeFrame + 25;

    // The frame whose wall-clock reading is closest to 0.15 s into the fade, from the script's
    // "Text screen frame N at T" lines (the first of them is the fade's first frame).
    int HalfwayFrame(const std::string& output)
    {
        int best = -1;
        double start = -1.0, bestDistance = 1e9;
        for (std::size_t at = output.find("Text screen frame "); at != std::string::npos;
             at = output.find("Text screen frame ", at + 1))
        {
            int frame = 0;
            double seconds = 0.0;
            if (std::sscanf(output.c_str() + at, "Text screen frame %d at %lf", &frame, &seconds) != 2)
                continue;
            if (start < 0.0)
                start = seconds;
            const double distance = std::fabs(seconds - start - 0.15);
            if (frame <= kLastCapture && distance < bestDistance)
            {
                bestDistance = distance;
                best = frame;
            }
        }
        return best;
    }

    Played Play(TemporaryFolder& work, const std::string& name, const std::string& storedLanguage)
    {
        Played played;
        const std::string bundle = work / (name + "Bundle");
        const std::string captures = work / (name + "Captures");
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
            ORVEL_TEXT_SCREEN_DIR, work.Write(name + ".json", TextScene(storedLanguage).dump()), bundle });
        EXPECT_EQ(built.status, 0) << built.errors;
        EXPECT_EQ(mkdir(captures.c_str(), 0755), 0);
        std::string frames = std::to_string(kFadeFrame - 1);
        for (int f = kFadeFrame; f <= kLastCapture; ++f)
            frames += "," + std::to_string(f);
        played.run = RunChildProgram(ORVEL_PLAYER_PATH,
            { "--bundle", bundle, "--frames", std::to_string(kLastCapture + 2), "--capture-dir", captures, "--capture-frames", frames });
        played.halfwayFrame = HalfwayFrame(played.run.output);
        const auto capture = [&](int frame, PngCapture& into) {
            return DecodePngCapture(captures + "/frame" + std::to_string(frame) + ".png", into);
        };
        played.decoded = played.halfwayFrame > 0 && capture(kFadeFrame - 1, played.before) &&
            capture(played.halfwayFrame, played.halfway) && capture(kLastCapture, played.after);
        return played;
    }

    // The red channel of a pixel counted from the bottom-left.
    int Red(const PngCapture& capture, int x, int yFromBottom) { return capture.At(x, capture.height - 1 - yFromBottom)[0]; }

    TEST(TextScreen, TheSceneFaderIsHalfBlackHalfwayAndTheStoredLanguageChoosesTheLabel)
    {
        TemporaryFolder work;
        Played english = Play(work, "english", "English");
        ASSERT_EQ(english.run.status, 0) << english.run.output << english.run.errors;
        ASSERT_TRUE(english.decoded) << english.run.output << english.run.errors;
        EXPECT_NE(english.run.output.find("Text screen language: English"), std::string::npos) << english.run.output;
        ASSERT_EQ(english.before.width, 480);
        // The background below the label: white before, about half black at 0.15 s, black once done.
        EXPECT_GE(Red(english.before, 240, 40), 250);
        EXPECT_NEAR(Red(english.halfway, 240, 40), 128, 30) << "frame " << english.halfwayFrame;
        EXPECT_LE(Red(english.after, 240, 40), 5);

        Played french = Play(work, "french", "french");
        ASSERT_EQ(french.run.status, 0) << french.run.output << french.run.errors;
        ASSERT_TRUE(french.decoded) << french.run.output << french.run.errors;
        EXPECT_NE(french.run.output.find("Text screen language: French"), std::string::npos) << french.run.output;
        // The label's row of glyphs (world y 120 down to 88 is screen rows 280 to 248): dark glyph
        // pixels in both runs, in places that differ where "ABBA" and "CAVAC" differ.
        int englishDark = 0, frenchDark = 0, differing = 0;
        for (int y = 250; y < 278; y += 2)
            for (int x = 30; x < 240; ++x)
            {
                const bool e = Red(english.before, x, y) < 128;
                const bool f = Red(french.before, x, y) < 128;
                englishDark += e;
                frenchDark += f;
                differing += e != f;
            }
        EXPECT_GT(englishDark, 100);
        EXPECT_GT(frenchDark, 100);
        EXPECT_GT(differing, 50);
    }
}
