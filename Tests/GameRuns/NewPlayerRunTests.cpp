// A new player's first minutes, played headless from a fresh home in both languages on the three
// device profiles, with the screen audit stopping along the way: its violations (a cut or
// off-screen text, a text out of its box, an unlabelled control, a list's last entry not whole at
// the end of its scroll, a faint text in the stop's capture) must be none, and at each stop the
// texts on the screen must include the ones a player expects there. The legs: level 1-1 won
// slowly, at 0:22 with one star, the box announcing level 2 opened by the downward pull its arrows
// show, its answer named for where it leads, then the results' next button into level 2, where
// a grocery crushed under another costs points shown in red; quick play paused and left by its
// back button, which leads to the main menu; a tap on a locked pack, whose notice says how many
// more stars open it; the achievements scrolled to their end, the packs named as the pack list
// names them. The box's answer to the level grid, where a line says what opens the next locked
// level. The saves after the first win hold it.

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/GameRuns/ScreenAuditRun.h"

#if defined(ORVEL_GAME_PROBES_DIR)
namespace
{
    using namespace ScreenAuditRun;

    // Words a stop shows: any one of the frames given (a floating label comes and goes) holds a
    // shown text containing the words of the run's language.
    struct Expect { std::vector<int> frames; const char* english; const char* french; };

    struct Leg
    {
        const char* name;
        std::vector<Touch> touches;
        std::vector<Stop> stops;
        std::vector<Expect> expected;
        int frames;
        // Entries the save must hold after the run ("key<:>value").
        std::vector<std::string> saved;
    };

    // The menus down to level 1-1 (Play, the pack-list mode button, the centred pack, the first
    // tile, the intro's play), then its four groceries dropped one by one at a new player's pace,
    // the last one at 31 s: the bag closes at 0:22 on the level's clock, a win of one star.
    std::vector<Touch> SlowFirstWin()
    {
        std::vector<Touch> touches = { { 1.0, 160, 384 }, { 2.0, 80, 484 }, { 4.5, 160, 264 }, { 6.2, 55, 164 },
            { 9.0, 240, 380, 0, 0, 0, false, true } };
        const double at[] = { 11, 17, 24, 31 }, belt[] = { 155, 208, 256, 296 }, bag[] = { 208, 176, 144, 112 };
        for (int i = 0; i < 4; ++i)
            touches.push_back({ at[i], belt[i], 212, bag[i], 460, 0.3, true, true });
        return touches;
    }

    // On: the box announcing level 2 over the results pulled down by its lid, as its arrows
    // show; its later answer; the results' next button; level 2's intro play; then the eggs
    // dropped to the bag's floor and the tomato, cereal and milk dropped on them.
    std::vector<Touch> FirstWinThenLevelTwo()
    {
        std::vector<Touch> touches = SlowFirstWin();
        for (const Touch& t : std::vector<Touch> { { 44.0, 160, 262, 160, 310, 0.7 }, { 46.5, 129, 308 },
                 { 48.5, 256, 395, 0, 0, 0, false, true }, { 53.0, 240, 380, 0, 0, 0, false, true },
                 { 55.0, 250, 212, 160, 470, 0.4, true, true }, { 57.0, 201, 212, 160, 380, 0.4, true, true },
                 { 59.0, 153, 212, 150, 360, 0.4, true, true }, { 61.0, 296, 212, 170, 340, 0.4, true, true } })
            touches.push_back(t);
        return touches;
    }

    std::vector<Touch> FirstWinToTheGrid()
    {
        std::vector<Touch> touches = SlowFirstWin();
        touches.push_back({ 44.0, 160, 262, 160, 310, 0.7 });
        touches.push_back({ 46.5, 190, 308 });
        return touches;
    }

    std::vector<Touch> AchievementsToTheEnd()
    {
        std::vector<Touch> touches = { { 1.0, 40, 524 }, { 2.5, 40, 404 } };
        for (int i = 0; i < 10; ++i)
            touches.push_back({ 6.5 + 1.6 * i, 160, 420, 160, 200, 0.8 });
        return touches;
    }

    const std::vector<Leg>& Legs()
    {
        static const std::vector<Leg> legs = {
            { "first win", FirstWinThenLevelTwo(),
                { { 1150, "results of 1-1" }, { 1300, "reward box, closed" }, { 1360, "reward box, pulled open" },
                    { 1420, "results again" }, { 1560, "level 2 intro" }, { 1700, "level 2 play" },
                    { 1776, "level 2, a crush" }, { 1782, "level 2, a crush" }, { 1788, "level 2, a crush" } },
                { { { 1150 }, "0:22", "0:22" }, { { 1300 }, "LEVEL 2 IS OPEN!", "LE NIVEAU 2 EST OUVERT !" },
                    { { 1360 }, "LEVELS", "NIVEAUX" }, { { 1360 }, "LATER", "PLUS TARD" }, { { 1560 }, "1-2", "1-2" },
                    { { 1776, 1782, 1788 }, "-20", "-20" } },
                1790, { "1-0_stars<:>1<:>", "1-0_wins<:>1<:>" } },
            // The same win, its box answered by the level grid: the grid says what opens the next locked level.
            { "first win to the grid", FirstWinToTheGrid(), { { 1550, "level grid" } },
                { { { 1550 }, "WIN 1 MORE STAR TO OPEN LEVEL 1-3.",
                    "GAGNEZ ENCORE 1 ÉTOILE POUR OUVRIR LE NIVEAU 1-3." } },
                1554, { "1-0_stars<:>1<:>" } },
            { "quick play back",
                { { 1.0, 160, 384 }, { 2.0, 240, 484 }, { 9.0, 240, 380, 0, 0, 0, false, true },
                    { 11.0, 272, 44, 0, 0, 0, false, true }, { 13.0, 48, 476, 0, 0, 0, false, false, true } },
                { { 400, "quick play paused" }, { 560, "main menu" } },
                { { { 400 }, "QUICK PLAY", "PARTIE RAPIDE" }, { { 560 }, "GROCERY BAGGING", "GROCERY BAGGING" },
                    { { 560 }, "PLAY", "JOUER" } },
                564, {} },
            { "locked pack",
                { { 1.0, 160, 384 }, { 2.0, 80, 484 }, { 4.5, 240, 264, 80, 264, 0.6 }, { 7.5, 160, 264 } },
                { { 320, "requirement notice" } },
                { { { 320 }, "MORE STARS NEEDED", "PLUS D'ÉTOILES" },
                    { { 320 }, "WIN 24 MORE STARS TO OPEN SUPERMARKET.",
                        "GAGNEZ ENCORE 24 ÉTOILES POUR OUVRIR SUPERMARCHÉ." },
                    { { 320 }, "OK", "OK" } },
                324, {} },
            { "achievements", AchievementsToTheEnd(), { { 190, "achievements" }, { 740, "achievements, at the end" } },
                { { { 740 }, "SHOPS PERFECT", "MAGASINS PARFAITS" },
                    { { 740 }, "NIGHT MARKET PERFECT", "MARCHÉ DE NUIT : PARFAIT" } },
                744, {} },
        };
        return legs;
    }

    // The texts the audit found shown at a frame.
    std::vector<std::string> ShownTexts(const std::string& printed, int frame)
    {
        std::vector<std::string> shown;
        const std::string at = "frame " + std::to_string(frame) + ": ";
        for (const std::string& line : Lines(printed, kTextPrefix))
            if (line.rfind(at, 0) == 0 && line.find('"') != std::string::npos)
                shown.push_back(line.substr(line.find('"')));
        return shown;
    }

    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    class NewPlayerRun : public AuditedBundleSuite<NewPlayerRun>
    {
    };

    TEST_P(NewPlayerRun, TheLegPlaysTheSameOnEveryProfileInBothLanguagesShowingWhatItSaysAndNothingCutOrOffScreen)
    {
        const Leg& leg = Legs()[GetParam()];
        std::string tag = leg.name;
        std::replace(tag.begin(), tag.end(), ' ', '-');
        const std::string kept = std::string(ORVEL_GAME_BUNDLE) + "/../NewPlayerRun";
        for (const char* language : { "en", "fr" })
            for (const Profile& profile : kProfiles)
            {
                const std::string where = std::string(leg.name) + ", " + profile.name + ", " + language;
                const std::string run = "new-" + tag + "-" + language + "-" + profile.name;
                const std::string captures = kept + "/" + tag + "-" + language + "-" + profile.name;
                std::filesystem::remove_all(captures);
                const AuditRun played = Play(*s_Work, *s_Work / "Bundle", ProfileFile(*s_Work, profile, language), run,
                    leg.frames, InputScript(profile, leg.touches), captures, FrameList(leg.stops));
                ASSERT_EQ(played.status, 0) << where << "\n" << played.printed;
                const AuditLines audit = ReadAudit(played.printed);
                for (const Stop& stop : leg.stops)
                    EXPECT_TRUE(audit.checked.count(stop.frame))
                        << where << ": the audit did not stop at the " << stop.screen;
                std::vector<std::string> violations = audit.violations;
                // The floating labels of points fade out as they rise, through every contrast on the way.
                for (const std::string& line : ContrastViolations(played.printed, captures))
                    if (line.find(": WorldText: ") == std::string::npos)
                        violations.push_back(line);
                for (const std::string& line : violations)
                    ADD_FAILURE() << where << ": " << line;
                for (const Expect& expect : leg.expected)
                {
                    const std::string words = std::string(language) == "en" ? expect.english : expect.french;
                    if (words.empty())
                        continue;
                    bool found = false;
                    std::string seen;
                    for (int frame : expect.frames)
                        for (const std::string& text : ShownTexts(played.printed, frame))
                        {
                            found = found || text.find(words) != std::string::npos;
                            seen += "  frame " + std::to_string(frame) + ": " + text + "\n";
                        }
                    EXPECT_TRUE(found) << where << ": no shown text holds \"" << words << "\"; shown:\n" << seen;
                }
                const std::string save = ReadFile(*s_Work / ("home-" + run) + "/orvel-player/Documents/GameConfig.txt");
                for (const std::string& entry : leg.saved)
                    EXPECT_NE(save.find(entry), std::string::npos) << where << ": the save lacks " << entry << "\n"
                                                                   << save;
            }
    }

    INSTANTIATE_TEST_SUITE_P(FirstMinutes, NewPlayerRun, ::testing::Range(std::size_t(0), Legs().size()),
        [](const ::testing::TestParamInfo<std::size_t>& info) {
            std::string name;
            for (const char* c = Legs()[info.param].name; *c; ++c)
                name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
            return name;
        });
}
#endif
