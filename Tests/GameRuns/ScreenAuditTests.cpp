// The screen audit: the game's bundle played headless through a scripted tour of its screens with
// the audit probe (ScreenAudit in the game's probes) stopping at each screen. At each stop every
// control the player can tap lies wholly on the screen and carries an icon or a label from the
// text table, every shown text lies on the screen, inside the sprite it sits on and clear of the
// other texts, no control that does not show takes a tap, and in the stop's capture every text
// stands out from what lies just around it by a contrast ratio of at least 4.5 to 1. The tour goes
// in legs (a fresh save, a returning player's save, the dialogs' queue, a bagging level and its help pages), each
// played in both languages on the three device profiles; the captures of every profile are kept
// in the build's ScreenTour folder for people to look at. A fixture screen with a
// known overflow, a known unlabelled control, a known off-screen control, a known clear but
// tappable control and a known faint text shows that each is reported.

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tests/Tools/GameContent/GameContentCopy.h"
#include "Tests/GameRuns/SharedBundles.h"
#include "Tests/GameRuns/RunFaultLines.h"
#include "Tests/GameRuns/ScreenAuditRun.h"

#if defined(ORVEL_GAME_PROBES_DIR)
namespace
{
    using namespace ScreenAuditRun;

    // A leg of the tour: the saved files it starts from (name, text), the switches of the game's
    // probes it sets, its fingers, its stops and its length in frames.
    struct Leg
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> saved;
        std::vector<std::pair<std::string, std::string>> environment;
        std::vector<Touch> touches;
        std::vector<Stop> stops;
        int frames;
    };

    // A returning player: the first pack's first two levels won, packs 2 and 4 open, the help seen.
    const char* const kReturningConfig = "1-0_stars<:>3<:>System.Int32<;>1-0_wins<:>1<:>System.Int32<;>1-0_best<:>120<:>System.Int32<;>"
                                         "1-1_stars<:>2<:>System.Int32<;>1-1_wins<:>1<:>System.Int32<;>1-1_best<:>80<:>System.Int32<;>"
                                         "2_open<:>True<:>System.Boolean<;>4_open<:>True<:>System.Boolean<;>helpShown<:>True<:>System.Boolean";

    // The bagging level's player: 50 coins and the theme screen bought, the level won twice, and
    // the saved entry that has the menu's probe play pack 4's first level as a tap on its tile would.
    const char* const kBaggingProfile = "coins<:>50<:>System.Int32<;>themeBought<:>True<:>System.Boolean<;>probeStartPack<:>4<:>System.Int32";
    const char* const kBaggingConfig = "4-0_wins<:>2<:>System.Int32<;>4-0_best<:>1500<:>System.Int32<;>helpShown<:>True<:>System.Boolean";

    // Bagging level points: its camera shows 20 x 35.5 units about the origin, 16 points a unit.
    Touch LevelTap(double at, double x, double y) { return { at, 160 + 16 * x, 284 - 16 * y }; }

    // The pack list's entries lie a pitch of 160 points apart; the list rests on the entry a drag
    // of one pitch brings to its middle: packs 2 to 10 and the closing entry after pack 1.
    constexpr int kPackDrags = 10;
    std::vector<Touch> PackListTouches()
    {
        std::vector<Touch> touches = { { 1.0, 160, 384 }, { 2.0, 80, 484 } };
        for (int i = 0; i < kPackDrags; ++i)
            touches.push_back({ 4.0 + 2.5 * i, 240, 264, 80, 264, 0.6 });
        return touches;
    }

    std::vector<Stop> PackListStops()
    {
        static const char* const names[] = { "pack list, pack 1", "pack list, pack 2", "pack list, pack 3", "pack list, pack 4",
            "pack list, pack 5", "pack list, pack 6", "pack list, pack 7", "pack list, pack 8", "pack list, pack 9", "pack list, pack 10",
            "pack list, closing entry" };
        std::vector<Stop> stops = { { 135, names[0] } };
        for (int i = 0; i < kPackDrags; ++i)
            stops.push_back({ int((4.0 + 2.5 * i + 2.0) * 30), names[i + 1] });
        return stops;
    }

    // The level intro's play and the overlay's pause keep their distance from the view's right edge.
    const Touch kIntroPlay = { 9.0, 240, 380, 0, 0, 0, false, true };
    const Touch kOverlayPause = { 10.5, 272, 44, 0, 0, 0, false, true };

    // The first play's fingers: the menus down to level 1, its pause and resume, then level 1's
    // four groceries taken from where they wait on the belt (packed against its end at the view's
    // right edge), the leftmost first (the others move up when one to their right goes), and
    // dropped side by side low in the bag, which closes once the last one has settled.
    std::vector<Touch> FirstPlayTouches()
    {
        std::vector<Touch> touches = { { 1.0, 160, 384 }, { 2.0, 80, 484 }, { 4.5, 160, 264 }, { 6.2, 55, 164 }, kIntroPlay, kOverlayPause,
            { 12.0, 160, 476 } };
        const double belt[] = { 155, 208, 256, 296 }, bag[] = { 208, 176, 144, 112 };
        for (int i = 0; i < 4; ++i)
            touches.push_back({ 12.6 + 0.7 * i, belt[i], 212, bag[i], 460, 0.3, true, true });
        return touches;
    }

    std::vector<Touch> WonLevelTouches()
    {
        std::vector<Touch> touches = FirstPlayTouches();
        touches.push_back({ 28.5, 160, 260, 160, 308, 0.7 });
        return touches;
    }

    const std::vector<Leg>& Legs()
    {
        static const std::vector<Leg> legs = {
            // A fresh save: the start scene, Play, the pack-list mode button, the centred pack, the
            // grid's first tile, the intro's play, the overlay's pause.
            { "first play", {}, {},
                { { 1.0, 160, 384 }, { 2.0, 80, 484 }, { 4.5, 160, 264 }, { 6.2, 55, 164 }, kIntroPlay, kOverlayPause },
                { { 3, "boot" }, { 30, "main menu" }, { 60, "main menu, mode buttons out" }, { 130, "pack list" }, { 182, "level grid" },
                    { 266, "level intro" }, { 300, "play" }, { 358, "pause" } },
                362 },
            // The first play on to the pause screen's resume, level 1's groceries into the bag, the
            // results of the won level and the reward box announcing level 2 over them, its lid
            // dragged down.
            { "won level", {}, {}, WonLevelTouches(), { { 790, "results, won" }, { 905, "reward box over the results, open" } }, 909 },
            // A returning player plays the first pack's third level and lets its time limit run
            // out: the results of a failed level.
            { "failed level", { { "GameConfig.txt", kReturningConfig } }, {},
                { { 1.0, 160, 384 }, { 2.0, 80, 484 }, { 4.5, 160, 264 }, { 6.2, 195, 164 }, kIntroPlay },
                { { 700, "results, failed" } },
                704 },
            // A fresh save's menu screens: the side panel opened and closed, the language picker
            // dropped down and folded, the settings screen.
            { "menu screens", {}, {},
                { { 1.0, 40, 524 }, { 3.0, 40, 524 }, { 4.0, 296, 76 }, { 6.0, 296, 76 }, { 7.5, 288, 524 } },
                { { 70, "side panel open" }, { 160, "language picker" }, { 290, "settings" } },
                294 },
            // A returning player: Play, the pack-list mode button, then a drag of one entry at a
            // time to each further pack and the closing entry.
            { "pack list", { { "GameConfig.txt", kReturningConfig } }, {}, PackListTouches(), PackListStops(), 870 },
            // A returning player's achievements from the side panel, then scrolled on by a little
            // less than four tiles (3.5 units, 56 points each), so that no tile below the list's
            // foot peeks in on any profile.
            { "achievements", { { "GameConfig.txt", kReturningConfig } }, {},
                { { 1.0, 40, 524 }, { 2.5, 40, 404 }, { 6.5, 160, 420, 160, 200, 0.8 } },
                { { 190, "achievements" }, { 280, "achievements, scrolled" } },
                284 },
            // One dialog of every kind queued over the main menu, each answered by its first button:
            // the reward box (its lid dragged down), a message, a choice, a notice and a slide.
            { "dialogs", {}, { { "ORVEL_PROBE_POPUPS", "60" } },
                { { 3.0, 160, 260, 160, 308, 0.7 }, { 5.0, 132, 308 }, { 6.5, 132, 308 }, { 8.0, 132, 308 }, { 9.5, 160, 324 },
                    { 11.0, 160, 324 } },
                { { 80, "reward box, closed" }, { 140, "reward box, open" }, { 185, "message" }, { 230, "choice" }, { 275, "notice" },
                    { 320, "slide" } },
                324 },
            // Pack 4's bagging level: its start card; start opens the theme screen, each powerup
            // priced; its seventh slot, after which the others are priced at the next place, a
            // theme the coins left do not pay for (the coin shop), the shop's close, play, and the
            // end card when the time runs out.
            { "bagging level", { { "profile", kBaggingProfile }, { "GameConfig.txt", kBaggingConfig } }, {},
                { LevelTap(6.0, 6.2, -8), LevelTap(7.5, 4, 1.8), LevelTap(8.5, 6.5, 12.8), LevelTap(10.0, 7.2, 7.7), LevelTap(11.0, 6.2, -15) },
                { { 170, "bagging start card" }, { 222, "theme screen, prices" }, { 240, "theme screen" }, { 275, "coin shop" },
                    { 440, "bagging play" },
                    { 700, "bagging end card" } },
                704 },
            // The same level's start card, its help button, and the four how-to-play pages one after
            // another, each answered by its button.
            { "bagging help", { { "profile", kBaggingProfile }, { "GameConfig.txt", kBaggingConfig } }, {},
                { LevelTap(6.0, 6.5, 13), LevelTap(7.5, 0, -2.5), LevelTap(9.0, 0, -2.5), LevelTap(10.5, 0, -2.5), LevelTap(12.0, 0, -2.5) },
                { { 210, "help page 1" }, { 255, "help page 2" }, { 300, "help page 3" }, { 345, "help page 4" } },
                349 },
        };
        return legs;
    }


    class ScreenAudit : public AuditedBundleSuite<ScreenAudit>
    {
    };

    // What the tour still finds and the content does not mend yet: the leg, the screen and the
    // start of the violation's line after its frame ("<object path>: <what>"). Each entry must
    // still be found on its leg (a mended one leaves the list), and nothing else may be.
    struct Open { const char* leg; const char* screen; const char* found; };
    const std::vector<Open> kOpen = {
#include "Tests/GameRuns/ScreenAuditOpen.inc"
    };

    // One leg of the tour in both languages on the three profiles: the audit stops at every stop of the leg with the same controls in play on every profile, and
    // finds nothing but what the open list names.
    TEST_P(ScreenAudit, EveryStopOfTheLegShowsEveryControlLabelledAndOnScreenAndEveryTextInsideItsBoxAndReadable)
    {
        const Leg& leg = Legs()[GetParam()];
        const std::string stops = FrameList(leg.stops);
        std::string tag = leg.name;
        std::replace(tag.begin(), tag.end(), ' ', '-');
        // The captures, kept in the build for people to look at: the default profile's in
        // ScreenTour/<leg>-<language>, the others' beside them with the profile's name added.
        const std::string kept = std::string(ORVEL_GAME_BUNDLE) + "/../ScreenTour";
        std::vector<bool> seen(std::size(kOpen), false);
        std::string unexpected;
        for (const char* language : { "en", "fr" })
        {
            std::map<int, std::string> controls;
            for (const Profile& profile : kProfiles)
            {
                const std::string where = std::string(leg.name) + ", " + profile.name + ", " + language;
                const std::string run = tag + "-" + language + "-" + profile.name;
                const std::string captures =
                    kept + "/" + tag + "-" + language + (&profile == &kDefaultProfile ? std::string() : std::string("-") + profile.name);
                std::filesystem::remove_all(captures);
                const AuditRun played = Play(*s_Work, *s_Work / "Bundle", ProfileFile(*s_Work, profile, language), run, leg.frames,
                    InputScript(profile, leg.touches), captures, stops, leg.saved, leg.environment);
                ASSERT_EQ(played.status, 0) << where << "\n" << played.printed;
                const AuditLines audit = ReadAudit(played.printed);
                for (const Stop& stop : leg.stops)
                {
                    const auto found = audit.checked.find(stop.frame);
                    if (found == audit.checked.end())
                    {
                        ADD_FAILURE() << where << ": the audit did not stop at the " << stop.screen << "\n" << played.printed;
                        continue;
                    }
                    // The same controls at each stop on every profile: the leg's fingers reached the same screens.
                    const std::string counted = found->second.substr(0, found->second.find(','));
                    if (&profile == &kDefaultProfile)
                        controls[stop.frame] = counted;
                    else
                        EXPECT_EQ(counted, controls[stop.frame]) << where << ", " << stop.screen << ": not the default profile's screen";
                }
                std::vector<std::string> violations = audit.violations;
                for (const std::string& line : ContrastViolations(played.printed, captures))
                    violations.push_back(line);
                for (const std::string& line : violations)
                {
                    const int frame = std::atoi(line.c_str() + std::string("frame ").size());
                    std::string screen = "?";
                    for (const Stop& stop : leg.stops)
                        if (stop.frame == frame)
                            screen = stop.screen;
                    const std::string what = line.substr(line.find(": ") + 2);
                    bool known = false;
                    for (std::size_t i = 0; i < std::size(kOpen); ++i)
                        if (kOpen[i].leg == std::string(leg.name) && kOpen[i].screen == screen && what.rfind(kOpen[i].found, 0) == 0)
                            known = seen[i] = true;
                    if (!known)
                        unexpected += where + ", " + screen + ": " + what + "\n";
                }
            }
        }
        EXPECT_TRUE(unexpected.empty()) << unexpected;
        for (std::size_t i = 0; i < std::size(kOpen); ++i)
        {
            if (kOpen[i].leg != std::string(leg.name))
                continue;
            EXPECT_TRUE(seen[i]) << "no longer found, take it off the open list: " << kOpen[i].screen << ": " << kOpen[i].found;
        }
    }

    INSTANTIATE_TEST_SUITE_P(Tour, ScreenAudit, ::testing::Range(std::size_t(0), Legs().size()),
        [](const ::testing::TestParamInfo<std::size_t>& info) {
            std::string name;
            for (const char* c = Legs()[info.param].name; *c; ++c)
                name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
            return name;
        });

    // A screen with a text too long for its box, a control with neither icon nor label, a
    // labelled control pushed off the screen's right edge, a control whose collider lies on the
    // screen but whose face runs past its right edge, a clear control that takes taps, a dark
    // red text and a blue one on the menu's dark red backdrop, and a title cut short to one line.
    TEST(ScreenAuditFixture, ReportsAnOverflowAnUnlabelledControlAnOffScreenControlAndAFaintText)
    {
        TemporaryFolder work;
        // A text of the table (which gives it its words and its font).
        const auto text = []() {
            return nlohmann::json{ { "script", "SpriteText" }, { "fields", { { "text", "" }, { "characterSize", 1.0 }, { "anchor", 4 } } } };
        };
        const auto localized = [](const char* key) {
            return nlohmann::json{ { "script", "LocalizedText" }, { "fields", { { "textKey", { { "gameName", key } } } } } };
        };
        const auto sprite = [](double width, double height) {
            return nlohmann::json{ { "script", "StaticSprite" }, { "fields", { { "anchor", 4 }, { "width", width }, { "height", height } } } };
        };
        const auto button = [](double width, double height) {
            return nlohmann::json{ { "script", "UIPushButton" }, { "fields", { { "anchor", 4 }, { "width", width }, { "height", height } } } };
        };
        const auto clear = [](nlohmann::json control) {
            control["fields"]["color"] = { { "r", 1 }, { "g", 1 }, { "b", 1 }, { "a", 0 } };
            return control;
        };
        const auto faint = [](nlohmann::json words) {
            words["fields"]["color"] = { { "r", 0.5 }, { "g", 0.13 }, { "b", 0.13 }, { "a", 1 } };
            return words;
        };
        const auto tinted = [](nlohmann::json words, double r, double g, double b) {
            words["fields"]["color"] = { { "r", r }, { "g", g }, { "b", b }, { "a", 1 } };
            return words;
        };
        // One line of a few units (for a key without a style, which would set its own): the words
        // are cut short to fit it, with the marker.
        const auto oneLine = [](nlohmann::json words, double width) {
            words["fields"]["multiline"] = false;
            words["fields"]["maxWidth"] = width;
            return words;
        };
        const auto words = [](const char* shown) {
            return nlohmann::json{ { "script", "SpriteText" }, { "fields", { { "text", shown }, { "characterSize", 1.0 }, { "anchor", 4 } } } };
        };
        const auto renderer = nlohmann::json{ { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { { { "ref", "Materials/Sprite" } } } } } } };
        const auto at = [](double x, double y, double z) {
            return nlohmann::json{ { "class", "Transform" }, { "fields", { { "m_LocalPosition", { x, y, z } } } } };
        };
        const nlohmann::json extra = {
            { { "path", "AuditBox" }, { "components", { at(0, 2, -5), renderer, sprite(2, 1) } } },
            { { "path", "AuditBox/Words" }, { "components", { at(0, 0, -0.1), { { "class", "MeshRenderer" } }, text(), localized("MenuQuickTextKey") } } },
            { { "path", "AuditBlank" }, { "components", { at(0, -4, -5), renderer, button(3, 2) } } },
            { { "path", "AuditAway" }, { "components", { at(10, -8, -5), renderer, button(4, 2) } } },
            { { "path", "AuditUnseen" }, { "components", { at(0, 8, -5), renderer, clear(button(3, 2)) } } },
            { { "path", "AuditWide" }, { "components", { at(8.5, 5, -5), renderer, button(2, 2) } } },
            { { "path", "AuditWide/Face" }, { "components", { at(0, 0, -0.1), renderer, sprite(5, 2) } } },
            { { "path", "AuditAway/Label" }, { "components", { at(0, 0, -0.1), { { "class", "MeshRenderer" } }, text(), localized("MenuPlayTextKey") } } },
            { { "path", "AuditFaint" }, { "components", { at(0, -11, -5), { { "class", "MeshRenderer" } }, faint(text()), localized("GameTitleTextKey") } } },
            { { "path", "AuditPlain" }, { "components", { at(0, -13, -5), { { "class", "MeshRenderer" } }, text(), localized("GameTitleTextKey") } } },
            { { "path", "AuditCut" }, { "components", { at(0, 11, -5), { { "class", "MeshRenderer" } }, oneLine(text(), 4), localized("BaggingStartTextKey") } } },
            { { "path", "AuditDots" }, { "components", { at(0, 13, -5), { { "class", "MeshRenderer" } }, words("WAIT...") } } },
            // Green and blue weigh most and least in a colour's luminance: on the dark red the
            // green text stands out well over 4.5:1, the blue one well under.
            { { "path", "AuditGreen" }, { "components", { at(-5, -15, -5), { { "class", "MeshRenderer" } }, tinted(text(), 0, 1, 0), localized("MenuPlayTextKey") } } },
            { { "path", "AuditBlue" }, { "components", { at(5, -15, -5), { { "class", "MeshRenderer" } }, tinted(text(), 0, 0, 1), localized("MenuPlayTextKey") } } },
        };
        const std::string bundle = work / "Bundle";
        ASSERT_TRUE(BuildBundle(AuditedContent(work, "30", extra), bundle));
        const AuditRun run = Play(work, bundle, ProfileFile(work, kDefaultProfile, "en"), "fixture", 34, "", work / "captures", "30");
        ASSERT_EQ(run.status, 0) << run.printed;
        AuditLines audit = ReadAudit(run.printed);
        for (const std::string& line : ContrastViolations(run.printed, work / "captures"))
            audit.violations.push_back(line);
        const auto reported = [&](const std::string& expected) {
            for (const std::string& line : audit.violations)
                if (line.find(expected) != std::string::npos)
                    return true;
            return false;
        };
        for (const char* expected : { "frame 30: AuditBox/Words: the text \"QUICK PLAY\" runs out of AuditBox",
                 "frame 30: AuditBlank: it carries neither an icon nor a label", "frame 30: AuditAway: off the screen",
                 "frame 30: AuditAway/Label: the text \"PLAY\" runs off the screen",
                 "frame 30: AuditWide: off the screen",
                 "frame 30: AuditUnseen: it does not show, yet a tap at its centre reaches it",
                 "frame 30: AuditFaint: the text \"GROCERY BAGGING\" stands out 1.",
                 "frame 30: AuditCut: the text \"BAG AS MUCH AS YOU CAN!\" is cut short to \"",
                 "frame 30: AuditBlue: the text \"PLAY\" stands out 1." })
            EXPECT_TRUE(reported(expected)) << expected << "\n" << run.printed;
        // The labelled control is not called unlabelled, the blank one is on the screen.
        EXPECT_FALSE(reported("AuditAway: it carries")) << run.printed;
        EXPECT_FALSE(reported("AuditBlank: off the screen")) << run.printed;
        EXPECT_FALSE(reported("AuditWide/Face")) << run.printed;
        // The same words in the text's own white stand out.
        EXPECT_FALSE(reported("AuditPlain")) << run.printed;
        // Words of their own that end in the marker are not cut short; green on the dark red stands out.
        EXPECT_FALSE(reported("AuditDots")) << run.printed;
        EXPECT_FALSE(reported("AuditGreen")) << run.printed;
    }
}
#endif
