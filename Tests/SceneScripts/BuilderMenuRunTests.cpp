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
#include "TestPaths.h"
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/SceneScripts/MenuRunScene.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#if defined(ORVEL_GAME_PROBES)
namespace
{
    using namespace MenuRunData;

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
    const Shot kShots[] = { { 27, 1, kMenuCard, true }, { 114, 2, kPackCard, true }, { 159, 3, kGridCard, true },
        { 240, 4, kLevelBackground, false }, { 320, 3, kGridCard, true }, { 380, 2, kPackCard, true }, { 445, 1, kMenuCard, true } };

    PlayerRun Play(TemporaryFolder& work, const std::string& bundle, const std::string& tag)
    {
        std::string frames;
        for (const Shot& s : kShots)
            frames += (frames.empty() ? "" : ",") + std::to_string(s.frame);
        return PlayWithInput(work, bundle, tag, kInput, 460, frames);
    }

    TEST(MenuRun, LaunchToALevelAndBackThroughEveryMenuScreen)
    {
        TemporaryFolder work;
        const std::string bundle = work / "Bundle";
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed",
            ORVEL_SCENE_SCRIPTS_DIR, work.Write("menus.json", MenuRunScene().dump()), bundle });
        ASSERT_EQ(built.status, 0) << built.output << built.errors;

        const PlayerRun first = Play(work, bundle, "a");
        const std::vector<std::string> expected = { "1", "2", "3", "4", "3", "2", "1" };
        ASSERT_EQ(first.states, expected) << first.printed;
        EXPECT_NE(first.printed.find("menu run: leaving the level"), std::string::npos);

        // Each screen is ready (its gate open) before the frame that captures it.
        const std::vector<std::string> ready = Lines(first.printed, "menu run: ready in state ");
        for (const Shot& s : kShots)
        {
            if (!s.hasCard)
                continue;
            bool before = false;
            for (const std::string& line : ready)
            {
                const int state = std::atoi(line.c_str());
                const std::size_t at = line.find("at frame ");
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
            ASSERT_EQ(capture.width, 480);
            // The cards cover (190, 265) - (290, 295) from the bottom; the level shows its background.
            const unsigned char* p = capture.At(240, capture.height - 1 - 280);
            EXPECT_NEAR(p[0], s.card.r, 3) << "frame " << s.frame;
            EXPECT_NEAR(p[1], s.card.g, 3) << "frame " << s.frame;
            EXPECT_NEAR(p[2], s.card.b, 3) << "frame " << s.frame;
        }

        const PlayerRun second = Play(work, bundle, "b");
        EXPECT_EQ(second.states, first.states) << "a second run gives the same trace\n" << second.printed;
    }
}
#endif
