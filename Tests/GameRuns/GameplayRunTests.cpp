// The gameplay prefabs played by orvel-player, headless: a copy of the game's content whose one
// level lists the prefabs' file (so the level holds its own copies, as the game's levels do),
// places the belt prefab and delivers one grocery of every type 1 to 10 from it; the mode (the
// probes' bag-run mode) spawns the bag prefab from the prefab library, prefills the belt and
// closes the bag once the belt is empty. An input script drags bread to the bag's floor, the eggs
// beside it, an apple beside them and the cereal high above the eggs: the cereal's fall crushes the
// eggs, whose broken replacement takes their cells, with a break burst, and its landing plays its
// expression clip (the level holds the clips with the prefabs). Last a bottle onto the bread loads
// it past its warning load: the crush countdown comes up over it and counts down. The belt then
// starts and carries the rest into its kill area, which takes them out of play, each with a burst.
// Captures show the groceries on the belt, in the bag and the broken one, each with its picture.

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Tools/GameContent/GameContentCopy.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/BuildErrors.h"
#include "Tools/GameContent/GameMeshes.h"
#include "Tools/GameContent/GeneratedContent.h"
#include "Tools/GameContent/GroceryTable.h"
#include "Tools/GameContent/SpriteAtlases.h"
#include "Tests/Tools/GameContent/AtlasRecipe.h"
#include "Runtime/Utilities/FileUtilities.h"

#if defined(ORVEL_GAME_PROBES_DIR)
namespace
{
    // The level's view: the game's phone (320 × 568 points, two pixels a point), the camera's
    // orthographic size 17.75 about the origin: 16 points a unit, x -10 .. 10.
    constexpr double kHalfHeight = 17.75, kHalfWidth = 10.0;
    std::string Point(double x, double y)
    {
        std::ostringstream out;
        out << (x + kHalfWidth) * 16 << " " << (kHalfHeight - y) * 16;
        return out.str();
    }

    // The bag prefab's grid origin and the belt's top (Prefabs/Gameplay.json).
    constexpr double kBagX = -4, kBagY = -13, kBeltY = 4;

    // Where grocery type t lies on the prefilled belt: from the belt's end (the view's right edge)
    // back, 1.5 apart, in delivery order.
    double BeltCentreX(int type)
    {
        double x = kHalfWidth - 1.5;
        for (int t = 1;; ++t)
        {
            int w = 0, h = 0;
            GroceryFootprint(t, w, h);
            if (t == type)
                return x - w / 2.0;
            x -= w + 1.5;
        }
    }

    double BeltCentreY(int type)
    {
        int w = 0, h = 0;
        GroceryFootprint(type, w, h);
        return kBeltY + h / 2.0;
    }

    struct Rgb { int r, g, b; };

    // The grocery atlas as the content build draws it (Prefabs/Gameplay.json).
    struct GroceryAtlas
    {
        AtlasTable table;
        std::vector<unsigned char> texels;   // bottom row first

        const unsigned char* At(int x, int yFromTop) const { return &texels[(std::size_t(table.height - 1 - yFromTop) * table.width + x) * 4]; }
    };

    const GroceryAtlas& DrawnGroceryAtlas()
    {
        static const GroceryAtlas drawn = [] {
            GroceryAtlas atlas;
            const std::string content = ORVEL_GAME_CONTENT, folder = content.substr(0, content.rfind('/'));
            std::string text;
            EXPECT_TRUE(ReadFileToString(folder + "/Prefabs/Gameplay.json", text));
            nlohmann::json description = nlohmann::json::parse(text);
            BuildErrors errors;
            EXPECT_TRUE(ExpandGroceryKinds(description, JsonPath(), folder, errors));
            for (const nlohmann::json& asset : description["assets"])
                if (asset.contains("atlas") && asset["path"] == nlohmann::json({ { "gameName", "GroceryAtlasPath" } }))
                    atlas.table = AtlasTableOfRecipe(asset["atlas"]);
            std::vector<std::string> problems;
            atlas.texels = DrawAtlas(atlas.table, folder, &problems);
            EXPECT_TRUE(problems.empty()) << problems.front();
            return atlas;
        }();
        return drawn;
    }

    // A spot of a grocery's picture low on its left, clear of the face and above the belt's rail:
    // the first place there (in units from the footprint's lower left) whose texels around it are
    // of one opaque colour,
    // so that the screen shows that colour however its pixels fall on the texels.
    struct Spot { double x, y; Rgb colour; };
    Spot PictureSpot(int type, bool broken = false)
    {
        const GroceryAtlas& atlas = DrawnGroceryAtlas();
        const std::string name = (broken ? "broken" : "body") + std::to_string(type);
        int w = 0, h = 0;
        GroceryFootprint(type, w, h);
        for (const AtlasCell& cell : atlas.table.cells)
        {
            if (cell.name != name)
                continue;
            const double perUnit = double(cell.width) / w;
            for (int up = int(0.12 * perUnit); up < int(0.36 * perUnit); ++up)
                for (int across = int(0.08 * perUnit); across < int(0.26 * perUnit); ++across)
                {
                    const int x = cell.x + across, y = cell.y + cell.height - 1 - up;
                    const unsigned char* c = atlas.At(x, y);
                    bool flat = c[3] == 255;
                    for (int dy = -1; dy <= 1 && flat; ++dy)
                        for (int dx = -1; dx <= 1 && flat; ++dx)
                        {
                            const unsigned char* n = atlas.At(x + dx, y + dy);
                            flat = n[3] == 255 && std::abs(n[0] - c[0]) <= 2 && std::abs(n[1] - c[1]) <= 2 && std::abs(n[2] - c[2]) <= 2;
                        }
                    if (flat)
                        return { (across + 0.5) / perUnit, (up + 0.5) / perUnit, { c[0], c[1], c[2] } };
                }
        }
        ADD_FAILURE() << name << " has no flat spot low on its left";
        return { 0.15, 0.12, { -100, -100, -100 } };
    }

    bool Shows(const PngCapture& capture, double x, double y, const Rgb& c)
    {
        const unsigned char* p = capture.At(int((x + kHalfWidth) * 32), int((kHalfHeight - y) * 32));
        return std::abs(p[0] - c.r) <= 4 && std::abs(p[1] - c.g) <= 4 && std::abs(p[2] - c.b) <= 4;
    }

    std::vector<std::string> Lines(const std::string& text, const std::string& prefix)
    {
        std::vector<std::string> found;
        for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
            found.push_back(text.substr(at, text.find('\n', at) - at));
        return found;
    }

    // Every line the run logged (the player follows each with the place it was logged from).
    std::vector<std::string> LoggedLines(const std::string& printed)
    {
        std::vector<std::string> logged;
        std::istringstream in(printed);
        std::string previous;
        for (std::string line; std::getline(in, line);)
        {
            if (line.find("(Filename: ") != std::string::npos)
                logged.push_back(previous);
            else if (line.find_first_not_of(' ') != std::string::npos)
                previous = line;
        }
        return logged;
    }

    // What a run may log: the probes' journal, the advert a test machine cannot fetch, and the
    // services a run without their settings has, which say that they are off.
    bool Expected(const std::string& line)
    {
        for (const char* allowed : { "journal: ", "grocery clip: ", "countdown: ", "break effect: ", "record: ", "final: ", "sent off: ",
                 "Interstitial failed to load: ", "The back end is off: ", "Remote content is off: ", "The device id is unavailable" })
            if (line.find(allowed) != std::string::npos)
                return true;
        return false;
    }

    // The game's content with the probes and the one level of the run.
    std::string RunContent(const TemporaryFolder& work)
    {
        nlohmann::json description = ProbedGameContent();
        for (nlohmann::json& prefab : description["resources"]["prefabs"])
            if (prefab.contains("components"))
                for (nlohmann::json& component : prefab["components"])
                    // No intro card over the play (the mode plays at once).
                    if (component.value("script", "") == "UIPrefabLibrary")
                        component["fields"].erase("introScreenPrefab");
        nlohmann::json items = nlohmann::json::array();
        for (int type = 1; type <= kGroceryTypeCount; ++type)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "Grocery%02dPrefabPath", type);
            items.push_back({ { "ref", { { "gameName", name } } } });
        }
        const nlohmann::json tuning = { { "prefillBelt", true }, { "killAreaOn", true }, { "startSpeed", 0.0 }, { "speedUpDelay", 4.6 }, { "speedUpRate", 30.0 },
            { "beltMaxSpeed", 12.0 }, { "spawnInterval", 0.1 } };
        const nlohmann::json camera = { { "path", "Main Camera" }, { "tag", { { "gameName", "MainCameraTag" } } },
            { "components",
                { { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { 0, 0, -30 } } } } },
                    { { "class", "Camera" },
                        { "fields",
                            { { "m_ClearFlags", 2 }, { "m_BackGroundColor", { { "r", 0 }, { "g", 0 }, { "b", 0 }, { "a", 1 } } }, { "orthographic", true },
                                { "orthographic size", kHalfHeight }, { "far clip plane", 100.0 } } } } } } };
        // The run's level plays first; the game's levels stay after it, since the packs' texts name
        // them all.
        nlohmann::json levels = { { { "name", "Levels/GameplayRun.level" }, { "files", { "Prefabs/Gameplay.json" } },
            { "gameObjects",
                { camera, { { "path", "Journal" }, { "components", { { { "script", "RunJournal" } }, { { "script", "GroceryClipTrace" } }, { { "script", "CrushTrace" } } } } },
                    { { "path", "Mode" },
                        { "components",
                            { { { "class", "Transform" } }, { { "script", "TuningData" }, { "fields", tuning } },
                                { { "script", "BagRunMode" }, { "fields", { { "playSeconds", 4.5 }, { "bagFinishDelay", 1.0 } } } } } } },
                    { { "path", "Belt" }, { "instanceOf", { { "gameName", "BeltPrefabPath" } } } },
                    { { "path", "LevelSetup" }, { "tag", { { "gameName", "LevelSetupTag" } } },
                        { "components",
                            { { { "script", "HudStars" }, { "fields", { { "threshold1", 1 }, { "threshold2", 2 }, { "threshold3", 10 } } } },
                                { { "script", "LevelSetup" }, { "fields", { { "objective", { { "ref", "LevelSetup" }, { "script", "HudStars" } } } } } } } } },
                    { { "path", "RandomEvents" }, { "tag", { { "gameName", "RandomEventTag" } } },
                        { "components", { { { "script", "RandomEventSet" }, { "fields", { { "triggerObjects", { { { "ref", "Delivery" } } } } } } } } } },
                    { { "path", "Delivery" }, { "components", { { { "script", "RandomEventTrigger" }, { "fields", { { "items", items } } } } } } } } } } };
        for (nlohmann::json& level : description["levels"])
            levels.push_back(std::move(level));
        description["levels"] = std::move(levels);
        return WriteGameContent(work, description);
    }

    TEST(GameplayRun, GroceriesOfEveryTypeComeDownTheBeltAreBaggedAndACrushedOneLeavesItsBrokenReplacement)
    {
        TemporaryFolder work;
        const std::string bundle = work / "Bundle";
        const ChildRun built = RunChildProgram(ORVEL_GAME_CONTENT_PROGRAM,
            { "--managed", ORVEL_MANAGED_FOLDER, "--managed", ORVEL_GAME_PROBES_DIR, RunContent(work), bundle });
        ASSERT_EQ(built.status, 0) << built.output << built.errors;

        // The eggs (type 5) to the floor's first two columns, an apple (type 1) to column 5, the
        // cereal (type 6) to rows 8 and 9 over the eggs, from where it falls seven rows.
        // Bread (type 3) to the floor's last two columns first, and last a bottle (type 2) upright
        // onto its right half: the bottle rests on the bread alone, whose load of 5 lies between
        // its warning and crushing loads, so its countdown comes up.
        const struct { int type; double column, row; double start; } drags[] = { { 3, 7, 0.5, 1.4 }, { 5, 1, 0.5, 2.1 }, { 1, 5.5, 0.5, 2.8 },
            { 6, 1, 9, 3.5 }, { 2, 7.5, 2, 4.15 } };
        std::ostringstream input;
        char finger = 'a';
        for (const auto& d : drags)
        {
            const double x = BeltCentreX(d.type), y = BeltCentreY(d.type), tx = kBagX + d.column, ty = kBagY + d.row;
            input << d.start << " touch " << finger << " began " << Point(x, y) << "\n";
            for (int step = 1; step <= 4; ++step)
                input << d.start + 0.1 * step << " touch " << finger << " moved " << Point(x + (tx - x) * step / 4, y + (ty - y) * step / 4) << "\n";
            input << d.start + 0.6 << " touch " << finger << " ended " << Point(tx, ty) << "\n";
            ++finger;
        }
        const std::string captures = work / "captures";
        ASSERT_EQ(mkdir(captures.c_str(), 0755), 0);
        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH,
            { "--bundle", bundle, "--frames", "420", "--input-script", work.Write("input.txt", input.str()), "--capture-dir", captures,
                "--capture-frames", "40,112,160" },
            { { "XDG_DATA_HOME", work / "Home" } });
        const std::string printed = run.output + run.errors;
        ASSERT_EQ(run.status, 0) << printed;
        for (const std::string& line : LoggedLines(printed))
            EXPECT_TRUE(Expected(line)) << "logged: " << line;

        // Every type came down the belt; the three dragged were released into the bag, the eggs
        // crushed there, the other seven lost in the kill area.
        std::vector<std::string> expected;
        for (int type = 1; type <= kGroceryTypeCount; ++type)
            expected.push_back("journal: 0 type" + std::to_string(type));
        std::vector<std::string> created = Lines(printed, "journal: 0 ");
        EXPECT_EQ(created, expected) << printed;
        EXPECT_EQ(Lines(printed, "journal: 1 "),
            (std::vector<std::string>{ "journal: 1 type3", "journal: 1 type5", "journal: 1 type1", "journal: 1 type6", "journal: 1 type2" }))
            << printed;
        EXPECT_EQ(Lines(printed, "journal: 2 "), std::vector<std::string>{ "journal: 2 type5" }) << printed;
        // The cereal, dropped from high above, lands upright: its landing clip squashes its body.
        EXPECT_EQ(Lines(printed, "grocery clip: "), std::vector<std::string>{ "grocery clip: Grocery06 GroceryLand" }) << printed;
        EXPECT_EQ(Lines(printed, "journal: 3 ").size(), 5u) << printed;
        // The broken eggs replace the crushed ones in the bag's records; the cereal rests on them.
        EXPECT_EQ(Lines(printed, "journal: 10 "), std::vector<std::string>{ "journal: 10 records=5 crushed=1 fill=0" }) << printed;
        const std::vector<std::string> records = { "record: type3 column 6 row 0 orientation 0 crushed False",
            "record: type1 column 5 row 0 orientation 0 crushed False", "record: type6 column 0 row 1 orientation 0 crushed False",
            "record: type5 column 0 row 0 orientation 0 crushed True", "record: type2 column 7 row 1 orientation 0 crushed False" };
        EXPECT_EQ(Lines(printed, "record: "), records) << printed;
        EXPECT_EQ(Lines(printed, "journal: 12 ").size(), 1u) << printed;
        // The bottle's load on the bread brings up the countdown over the bread, its label counting
        // the seconds down; the bag closes before it runs out, and the bread is not crushed.
        const std::vector<std::string> countdown = Lines(printed, "countdown: ");
        const std::vector<std::string> counted = { "countdown: over Type3 load 5 of 4.5 to 6, panel Countdown(Clone)",
            "countdown: Type3 shows '4'", "countdown: Type3 shows '3'", "countdown: Type3 shows '2'" };
        EXPECT_TRUE(countdown.size() >= counted.size() && std::equal(counted.begin(), counted.end(), countdown.begin())) << printed;
        // The eggs' crush bursts where they broke (their label place, 1.2 above their middle), as
        // does every grocery lost in the kill area; each burst has particles and takes itself out
        // after its second.
        const std::vector<std::string> appeared = Lines(printed, "break effect: appears");
        ASSERT_EQ(appeared.size(), 6u) << printed;
        EXPECT_EQ(appeared[0], "break effect: appears at -3 -11.3") << printed;
        for (const std::string& line : Lines(printed, "break effect: emitted"))
            EXPECT_EQ(line, "break effect: emitted particles");
        EXPECT_EQ(Lines(printed, "break effect: emitted").size(), 6u) << printed;
        const std::vector<std::string> gone = Lines(printed, "break effect: gone");
        EXPECT_GE(gone.size(), 1u) << printed;
        for (const std::string& line : gone)
            EXPECT_TRUE(line == "break effect: gone after 30 frames" || line == "break effect: gone after 31 frames") << line;
        if (::testing::Test::HasFailure())
            return;

        // The groceries drawn: each shows its picture, the colour of a flat spot of it low on its
        // left, beside the face, where that spot lies on the grocery.
        auto capture = [&](int frame) {
            PngCapture c;
            EXPECT_TRUE(DecodePngCapture(captures + "/frame" + std::to_string(frame) + ".png", c)) << frame;
            EXPECT_EQ(c.width, 640);
            return c;
        };
        auto spotOf = [](int type, double cx, double cy, const Spot& spot, double& x, double& y) {
            int w = 0, h = 0;
            GroceryFootprint(type, w, h);
            x = cx - w / 2.0 + spot.x;
            y = cy - h / 2.0 + spot.y;
        };
        const PngCapture laid = capture(40);
        const PngCapture bagged = capture(112);
        const PngCapture crushed = capture(160);
        for (const PngCapture* c : { &laid, &bagged, &crushed })
            ASSERT_TRUE(c->width == 640 && c->height == 1136);
        for (int type = 1; type <= 6; ++type)
        {
            const Spot spot = PictureSpot(type);
            double x, y;
            spotOf(type, BeltCentreX(type), BeltCentreY(type), spot, x, y);
            EXPECT_TRUE(Shows(laid, x, y, spot.colour)) << "type " << type << " on the belt";
        }
        const Spot eggs = PictureSpot(5), brokenEggs = PictureSpot(5, true), apple = PictureSpot(1), cereal = PictureSpot(6);
        double ex, ey, ax, ay, bx, by, sx, sy;
        spotOf(5, kBagX + 1, kBagY + 0.5, eggs, ex, ey);
        spotOf(5, kBagX + 1, kBagY + 0.5, brokenEggs, bx, by);
        spotOf(1, kBagX + 5.5, kBagY + 0.5, apple, ax, ay);
        spotOf(5, BeltCentreX(5), BeltCentreY(5), eggs, sx, sy);
        EXPECT_TRUE(Shows(bagged, ex, ey, eggs.colour)) << "the eggs on the bag's floor";
        EXPECT_TRUE(Shows(bagged, ax, ay, apple.colour)) << "the apple beside them";
        EXPECT_TRUE(Shows(laid, sx, sy, eggs.colour) && !Shows(bagged, sx, sy, eggs.colour)) << "the eggs' slot on the belt is empty";
        EXPECT_TRUE(Shows(crushed, bx, by, brokenEggs.colour)) << "the broken eggs in their place";
        EXPECT_FALSE(Shows(crushed, ex, ey, eggs.colour)) << "the whole eggs are gone";
        double cx, cy;
        spotOf(6, kBagX + 1, kBagY + 2, cereal, cx, cy);
        EXPECT_TRUE(Shows(crushed, cx, cy, cereal.colour)) << "the cereal resting on the broken eggs";
    }
}
#endif
