// The screen audit: the game's bundle played headless through a scripted tour of its screens with
// the audit probe (ScreenAudit in the game's probes) stopping at each screen. At each stop every
// control the player can tap lies wholly on the screen and carries an icon or a label from the
// text table, and every shown text lies on the screen, inside the sprite it sits on and clear of
// the other texts, and no control that does not show takes a tap. The tour's captures at the bundle's default profile are kept in the build's
// ScreenTour folder for people to look at. A fixture screen with a known overflow, a known
// unlabelled control, a known off-screen control and a known clear but tappable control shows
// that each is reported.

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tests/Tools/GameContent/GameContentCopy.h"
#include "Tests/Tools/GameContent/RunFaultLines.h"

#if defined(ORVEL_GAME_PROBES_DIR)
namespace
{
    const char* const kAuditPrefix = "screen audit: ";

    // The tour's stops: the frame of each and the screen it shows. The taps (points from the view's
    // top left at 320 x 568): Play, the pack-list mode button, the centred pack, the grid's first
    // tile, the intro's play, the overlay's pause.
    struct Stop { int frame; const char* screen; };
    const Stop kTourStops[] = { { 30, "main menu" }, { 60, "main menu, mode buttons out" }, { 130, "pack list" }, { 182, "level grid" },
        { 266, "level intro" }, { 300, "play" }, { 358, "pause" } };
    const char* const kTourInput =
        "1.0 touch a began 160 384\n1.1 touch a ended 160 384\n"
        "2.0 touch b began 80 484\n2.1 touch b ended 80 484\n"
        "4.5 touch c began 160 264\n4.6 touch c ended 160 264\n"
        "6.2 touch d began 55 164\n6.3 touch d ended 55 164\n"
        "9.0 touch e began 240 380\n9.1 touch e ended 240 380\n"
        "10.5 touch f began 272 44\n10.6 touch f ended 272 44\n";
    constexpr int kTourFrames = 362;

    // A device of the audit: points, scale, idiom and language.
    struct Profile { const char* name; int width, height, scale; const char* idiom; const char* model; };
    const Profile kDefaultProfile = { "320x568@2", 320, 568, 2, "phone", "iPhone5,1" };
    const Profile kOtherProfiles[] = { { "320x480@2", 320, 480, 2, "phone", "iPhone4,1" }, { "768x1024@1", 768, 1024, 1, "pad", "iPad2,1" } };

    std::string ProfileFile(const TemporaryFolder& work, const Profile& profile, const std::string& language)
    {
        const nlohmann::json description = { { "idiom", profile.idiom }, { "languages", { language } }, { "model", profile.model },
            { "screens", { { { "width", profile.width }, { "height", profile.height }, { "scale", profile.scale },
                             { "modes", { { profile.width * profile.scale, profile.height * profile.scale } } } } } },
            { "systemName", "iPhone OS" }, { "systemVersion", "6.1" } };
        return work.Write(std::string("profile-") + profile.name + "-" + language + ".json", description.dump());
    }

    std::string FrameList(const std::vector<int>& frames)
    {
        std::string list;
        for (int frame : frames)
            list += (list.empty() ? "" : ",") + std::to_string(frame);
        return list;
    }

    // The game's content with the audit in its menu scene (kept over the level loads), plus `extra`
    // objects in the menu scene.
    std::string AuditedContent(const TemporaryFolder& work, const std::vector<int>& frames, const nlohmann::json& extra)
    {
        nlohmann::json description = ProbedGameContent();
        for (nlohmann::json& level : description["levels"])
            if (level["name"] == "Levels/Menu.level")
            {
                level["gameObjects"].push_back({ { "path", "ScreenAudit" },
                    { "components", { { { "script", "ScreenAudit" }, { "fields", { { "frames", FrameList(frames) } } } } } } });
                for (const nlohmann::json& object : extra)
                    level["gameObjects"].push_back(object);
            }
        return WriteGameContent(work, description);
    }

    bool BuildBundle(const std::string& content, const std::string& bundle)
    {
        const ChildRun built = RunChildProgram(ORVEL_GAME_CONTENT_PROGRAM, { "--managed", ORVEL_MANAGED_FOLDER, "--managed", ORVEL_GAME_PROBES_DIR,
            content, bundle });
        EXPECT_EQ(built.status, 0) << built.output << built.errors;
        return built.status == 0;
    }

    struct AuditRun { int status; std::string printed; };

    AuditRun Play(const TemporaryFolder& work, const std::string& bundle, const std::string& profile, int frames, const std::string& input,
        const std::string& captures = "", const std::string& captureFrames = "")
    {
        const std::string home = work / ("home-" + std::to_string(std::hash<std::string>()(profile + input)));
        std::filesystem::create_directories(home);
        std::vector<std::string> arguments = { "--bundle", bundle, "--frames", std::to_string(frames), "-device-profile", profile };
        if (!input.empty())
        {
            arguments.push_back("--input-script");
            arguments.push_back(work.Write("tour.txt", input));
        }
        if (!captures.empty())
        {
            arguments.push_back("--capture-dir");
            arguments.push_back(captures);
            arguments.push_back("--capture-frames");
            arguments.push_back(captureFrames);
        }
        const ChildRun played = RunChildProgram(ORVEL_PLAYER_PATH, arguments, { { "XDG_DATA_HOME", home } });
        return { played.status, played.output + played.errors };
    }

    // The audit's lines: its violations and its "checked" summaries, by stop frame.
    struct AuditLines { std::vector<std::string> violations; std::map<int, std::string> checked; };

    AuditLines ReadAudit(const std::string& printed)
    {
        AuditLines lines;
        for (std::size_t at = printed.find(kAuditPrefix); at != std::string::npos; at = printed.find(kAuditPrefix, at + 1))
        {
            const std::size_t start = at + std::string(kAuditPrefix).size();
            const std::string line = printed.substr(start, printed.find('\n', start) - start);
            const std::size_t colon = line.find(": ");
            const std::string rest = colon == std::string::npos ? line : line.substr(colon + 2);
            if (rest.rfind("checked ", 0) == 0)
                lines.checked[std::atoi(line.c_str() + std::string("frame ").size())] = rest;
            else
                lines.violations.push_back(line);
        }
        return lines;
    }

    std::string Named(const std::vector<std::string>& violations, const std::map<int, std::string>& screens, const std::string& where)
    {
        std::string text;
        for (const std::string& line : violations)
        {
            const int frame = std::atoi(line.c_str() + std::string("frame ").size());
            const auto screen = screens.find(frame);
            text += where + ", " + (screen != screens.end() ? screen->second : "?") + ": " + line + "\n";
        }
        return text;
    }

    class ScreenAudit : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            s_Work = new TemporaryFolder();
            std::vector<int> frames;
            for (const Stop& stop : kTourStops)
                frames.push_back(stop.frame);
            s_Built = BuildBundle(AuditedContent(*s_Work, frames, nlohmann::json::array()), *s_Work / "Bundle");
        }
        static void TearDownTestSuite()
        {
            delete s_Work;
            s_Work = nullptr;
        }
        void SetUp() override { ASSERT_TRUE(s_Built) << "the audited bundle was not written"; }

        static TemporaryFolder* s_Work;
        static bool s_Built;
    };
    TemporaryFolder* ScreenAudit::s_Work = nullptr;
    bool ScreenAudit::s_Built = false;

    TEST_F(ScreenAudit, TheTourOfTheScreensShowsEveryControlLabelledAndOnScreenAndEveryTextInsideItsBox)
    {
        std::map<int, std::string> screens;
        std::vector<int> frames;
        for (const Stop& stop : kTourStops)
        {
            screens[stop.frame] = stop.screen;
            frames.push_back(stop.frame);
        }
        // The captures of the tour at the default profile, kept in the build for people to look at.
        const std::string captures = std::string(ORVEL_GAME_BUNDLE) + "/../ScreenTour";
        std::filesystem::remove_all(captures);
        std::filesystem::create_directories(captures);
        for (const char* language : { "en", "fr" })
        {
            const std::string where = std::string(kDefaultProfile.name) + ", " + language;
            const AuditRun run = Play(*s_Work, *s_Work / "Bundle", ProfileFile(*s_Work, kDefaultProfile, language), kTourFrames, kTourInput,
                std::string(language) == "en" ? captures : "", FrameList(frames));
            ASSERT_EQ(run.status, 0) << run.printed;
            const AuditLines audit = ReadAudit(run.printed);
            for (const Stop& stop : kTourStops)
                EXPECT_EQ(audit.checked.count(stop.frame), 1u) << where << ": the audit did not stop at the " << stop.screen << "\n" << run.printed;
            EXPECT_TRUE(audit.violations.empty()) << Named(audit.violations, screens, where);
        }
        // The other profiles: the main menu as the game comes up.
        for (const Profile& profile : kOtherProfiles)
            for (const char* language : { "en", "fr" })
            {
                const std::string where = std::string(profile.name) + ", " + language;
                const AuditRun run = Play(*s_Work, *s_Work / "Bundle", ProfileFile(*s_Work, profile, language), 34, "");
                ASSERT_EQ(run.status, 0) << run.printed;
                const AuditLines audit = ReadAudit(run.printed);
                EXPECT_EQ(audit.checked.count(30), 1u) << where << "\n" << run.printed;
                EXPECT_TRUE(audit.violations.empty()) << Named(audit.violations, screens, where);
            }
    }

    // A screen with a text too long for its box, a control with neither icon nor label, a
    // labelled control pushed off the screen's right edge and a clear control that takes taps.
    TEST(ScreenAuditFixture, ReportsAnOverflowAnUnlabelledControlAndAnOffScreenControl)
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
            { { "path", "AuditAway/Label" }, { "components", { at(0, 0, -0.1), { { "class", "MeshRenderer" } }, text(), localized("MenuPlayTextKey") } } },
        };
        const std::string bundle = work / "Bundle";
        ASSERT_TRUE(BuildBundle(AuditedContent(work, { 30 }, extra), bundle));
        const AuditRun run = Play(work, bundle, ProfileFile(work, kDefaultProfile, "en"), 34, "");
        ASSERT_EQ(run.status, 0) << run.printed;
        const AuditLines audit = ReadAudit(run.printed);
        const auto reported = [&](const std::string& expected) {
            for (const std::string& line : audit.violations)
                if (line.find(expected) != std::string::npos)
                    return true;
            return false;
        };
        for (const char* expected : { "frame 30: AuditBox/Words: the text \"QUICK PLAY\" runs out of AuditBox",
                 "frame 30: AuditBlank: it carries neither an icon nor a label", "frame 30: AuditAway: off the screen",
                 "frame 30: AuditAway/Label: the text \"PLAY\" runs off the screen",
                 "frame 30: AuditUnseen: it does not show, yet a tap at its centre reaches it" })
            EXPECT_TRUE(reported(expected)) << expected << "\n" << run.printed;
        // The labelled control is not called unlabelled, the blank one is on the screen.
        EXPECT_FALSE(reported("AuditAway: it carries")) << run.printed;
        EXPECT_FALSE(reported("AuditBlank: off the screen")) << run.printed;
    }
}
#endif
