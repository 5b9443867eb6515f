// Localised texts and the screen controller's fader as a new user meets them: a data folder
// written by the data-folder builder holding a camera (one world unit per pixel of the 480 × 320
// screen, a white background) and a script, with the text configuration (a block font: definition,
// texture and material), the language list and two language sheets in its resources. The game
// root reads them at start-up as the game does and chooses the language through the game
// configuration; the script shows the key "title" on a label through a LocalizedText and then
// fades the scene fader to black over 0.3 s. orvel-player plays it headless on its virtual clock
// with a capture folder: the capture at 0.15 s of wall-clock time into the fade shows the
// background about half black. The first launch takes the device's language and its script then
// switches to the other one; the next launch, over the same home folder, starts in the stored
// language and shows a label that differs where the texts differ.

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
#include "Tests/Common/SceneAssets.h"
#include "Tests/Common/SpriteShaderSource.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    using namespace SceneAssets;

    // The block font: glyphs 8 texels high in the top row of a 64 × 16 texture.
    const std::vector<BlockGlyph> kGlyphs = { { 'A', 0, 4, 5 }, { 'B', 8, 6, 7 }, { 'C', 16, 2, 3 }, { 'V', 24, 5, 6 }, { ' ', 32, 2, 3 } };
    constexpr int kFontWidth = 64;
    constexpr int kFontHeight = 16;
    // The script starts the fade in its fifth frame.
    constexpr int kFadeFrame = 5;
    constexpr int kLastCapture = kFadeFrame + 25;

    // RGBA32 texels, bottom row first: each glyph's rectangle opaque black, the rest clear.
    nlohmann::json FontTexels()
    {
        nlohmann::json::array_t bytes(std::size_t(kFontWidth) * kFontHeight * 4, 0);
        for (const BlockGlyph& g : kGlyphs)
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

    // Everything the text table reads comes from the resources as the game's bundle has it: the
    // language list, the sheets under the sheets' folder and the configuration prefab naming the
    // sheets' font with its definition and material.
    nlohmann::json TextScene(const std::string& switchTo, const std::string& englishSheet = Sheet("English", "ABBA"))
    {
        nlohmann::json screen = { { "path", "Text Screen" },
            { "components",
                { { { "script", "TextScreenRun" }, { "fields", { { "fadeFrame", kFadeFrame }, { "switchTo", switchTo }, { "switchFrame", kLastCapture } } } } } } };
        nlohmann::json assets = { TextAsset("Text/LanguageList", "LanguageList", "english;English;main\nfrench;French;other\n"),
            TextAsset("Text/Sheets/english", "english", englishSheet), TextAsset("Text/Sheets/french", "french", Sheet("French", "CAVAC")),
            TextAsset("Fonts/Block", "Block", BlockFontDefinition(kGlyphs)), TextureAsset("Textures/Block", kFontWidth, kFontHeight, FontTexels()),
            TextureAsset("Textures/White", 2, 2, WhiteTexels(2, 2)), ShaderAsset("Shaders/Sprite", kSpriteShaderSource),
            SpriteMaterial("Materials/Sprite", nullptr), SpriteMaterial("Materials/Block", AssetRef("Textures/Block")) };
        nlohmann::json configuration = { { "path", "Text/TextConfiguration" },
            { "components",
                { { { "script", "TextConfig" },
                    { "fields",
                        { { "fonts",
                            { { { "name", "Block" }, { "materialPath", "Materials/Block" }, { "fontDefinition", { { "ref", "Fonts/Block" } } },
                                { "material", { { "ref", "Materials/Block" } } } } } } } } } } } };
        nlohmann::json scene;
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-Game.dll",
            "Assembly-TextScreen.dll" };
        scene["levels"] = { { { "name", "Levels/Text.level" }, { "gameObjects", { MainCamera(1), screen } } } };
        scene["resources"] = { { "assets", assets }, { "prefabs", { configuration } } };
        scene["deviceProfile"] = PhoneDeviceProfile();
        return scene;
    }

    struct Played
    {
        ChildRun run;
        PngCapture before, halfway, after;
        int halfwayFrame = -1;
        bool decoded = false;
    };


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

    Played Play(TemporaryFolder& work, const std::string& name, const std::string& switchTo)
    {
        Played played;
        const std::string bundle = work / (name + "Bundle");
        const std::string captures = work / (name + "Captures");
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
            ORVEL_TEXT_SCREEN_DIR, work.Write(name + ".json", TextScene(switchTo).dump()), bundle });
        EXPECT_EQ(built.status, 0) << built.errors;
        EXPECT_EQ(mkdir(captures.c_str(), 0755), 0);
        std::string frames = std::to_string(kFadeFrame - 1);
        for (int f = kFadeFrame; f <= kLastCapture; ++f)
            frames += "," + std::to_string(f);
        played.run = RunChildProgram(ORVEL_PLAYER_PATH,
            { "--bundle", bundle, "--frames", std::to_string(kLastCapture + 2), "--capture-dir", captures, "--capture-frames", frames },
            { { "XDG_DATA_HOME", work / "Home" } });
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
        // A first launch takes the device's language; its player then picks French, which the
        // next launch starts in.
        Played english = Play(work, "english", "french");
        ASSERT_EQ(english.run.status, 0) << english.run.output << english.run.errors;
        ASSERT_TRUE(english.decoded) << english.run.output << english.run.errors;
        EXPECT_NE(english.run.output.find("Text screen language: English"), std::string::npos) << english.run.output;
        ASSERT_EQ(english.before.width, 480);
        // The background below the label: white before, about half black at 0.15 s, black once done.
        EXPECT_GE(Red(english.before, 240, 40), 250);
        EXPECT_NEAR(Red(english.halfway, 240, 40), 128, 30) << "frame " << english.halfwayFrame;
        EXPECT_LE(Red(english.after, 240, 40), 5);

        EXPECT_NE(english.run.output.find("Text screen switched to french: True"), std::string::npos) << english.run.output;
        Played french = Play(work, "french", "");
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

    // A hostile sheet in the game's data: the English sheet, which the device's language asks
    // for, breaks off inside its document. The game starts all the same, logs one line naming
    // the sheet and where its reader stopped, and shows the other language.
    TEST(TextScreen, AMalformedSheetIsLoggedOnceAndTheGameStartsInTheNextLanguage)
    {
        TemporaryFolder work;
        const std::string broken = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sheet><name>English</name>\n<language>English</texts>\n";
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
            ORVEL_TEXT_SCREEN_DIR, work.Write("broken.json", TextScene("", broken).dump()), work / "Bundle" });
        ASSERT_EQ(built.status, 0) << built.errors;
        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", work / "Bundle", "--frames", "8" },
            { { "XDG_DATA_HOME", work / "Home" } });
        const std::string output = run.output + run.errors;
        ASSERT_EQ(run.status, 0) << output;
        EXPECT_NE(output.find("Text screen language: French"), std::string::npos) << output;
        std::size_t lines = 0, at = output.find("Language sheet 'english'");
        for (; at != std::string::npos; at = output.find("Language sheet 'english'", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << output;
        const std::size_t line = output.find("Language sheet 'english'");
        ASSERT_NE(line, std::string::npos);
        const std::string logged = output.substr(line, output.find('\n', line) - line);
        EXPECT_NE(logged.find("line 3"), std::string::npos) << logged;
    }
}
