#pragma once
// The screen audit's run of the game: the game's bundle with the audit probe (ScreenAudit in the
// game's probes) in its start scene, played headless on a device profile and a language from a
// script of fingers, with the audit stopping at given frames and the captures of those frames
// written; then its lines read back: the violations, each stop's "checked" summary, every shown
// text, and the contrast of each text measured in its stop's capture. ScreenAuditTests.cpp tours
// the screens with it; NewPlayerRunTests.cpp plays a new player's first minutes.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/PngCapture.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tests/Tools/GameContent/GameContentCopy.h"
#include "Tests/GameRuns/SharedBundles.h"
#include "Tests/GameRuns/RunFaultLines.h"

#if defined(ORVEL_GAME_PROBES_DIR)
namespace ScreenAuditRun
{
inline const char* const kAuditPrefix = "screen audit: ";
inline const char* const kTextPrefix = "screen audit text: ";

// A device of the audit: points, scale, idiom and model.
struct Profile { const char* name; int width, height, scale; const char* idiom; const char* model; };
inline const Profile kProfiles[] = { { "320x568@2", 320, 568, 2, "phone", "iPhone5,1" },
    { "320x480@2", 320, 480, 2, "phone", "iPhone4,1" }, { "768x1024@1", 768, 1024, 1, "pad", "iPad2,1" } };
inline const Profile& kDefaultProfile = kProfiles[0];

inline std::string ProfileFile(const TemporaryFolder& work, const Profile& profile, const std::string& language)
{
    const nlohmann::json description
        = { { "idiom", profile.idiom }, { "languages", { language } }, { "model", profile.model },
              { "screens",
                  { { { "width", profile.width }, { "height", profile.height }, { "scale", profile.scale },
                      { "modes", { { profile.width * profile.scale, profile.height * profile.scale } } } } } },
              { "systemName", "iPhone OS" }, { "systemVersion", "6.1" } };
    return work.Write(std::string("profile-") + profile.name + "-" + language + ".json", description.dump());
}

// A finger on the screen, in points of the default profile's 320 x 568 view from its top left:
// a tap, or a slow drag to (toX, toY) over `seconds`, held still a moment before it lifts
// unless it is a `toss`, which lifts as it arrives. A finger `fromRight` starts as far from the
// view's right edge as it does in the default view (where the belt's groceries wait).
// A finger `fromLeft` keeps its distance from the view's left edge in the same way (a button
// held to that edge).
struct Touch
{
    double at, x, y, toX = 0, toY = 0, seconds = 0;
    bool toss = false, fromRight = false, fromLeft = false;
};

// The scenes keep a fixed height of the world on the screen about its centre, whatever the
// profile: a point of the default view lies as far from the centre, scaled by the heights, or
// as far from the right edge.
struct Spot { double x, y; };
inline Spot Point(const Profile& profile, double x, double y, bool fromRight = false, bool fromLeft = false)
{
    const double k = profile.height / 568.0;
    return { fromRight ? profile.width - (320 - x) * k : fromLeft ? x * k : profile.width / 2.0 + (x - 160) * k,
        profile.height / 2.0 + (y - 284) * k };
}

inline std::string Text(const Spot& spot)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f %.1f", spot.x, spot.y);
    return text;
}

inline std::string InputScript(const Profile& profile, const std::vector<Touch>& touches)
{
    std::string script;
    char line[160];
    int finger = 0;
    for (const Touch& t : touches)
    {
        const std::string name = "f" + std::to_string(finger++);
        const Spot from = Point(profile, t.x, t.y, t.fromRight, t.fromLeft), to = Point(profile, t.toX, t.toY);
        std::snprintf(line, sizeof(line), "%.3f touch %s began %s\n", t.at, name.c_str(), Text(from).c_str());
        script += line;
        if (t.seconds <= 0)
        {
            std::snprintf(line, sizeof(line), "%.3f touch %s ended %s\n", t.at + 0.1, name.c_str(), Text(from).c_str());
            script += line;
            continue;
        }
        const int steps = t.toss ? 4 : 8;
        for (int i = 1; i <= steps; ++i)
        {
            std::snprintf(line, sizeof(line), "%.3f touch %s moved %s\n", t.at + t.seconds * i / steps, name.c_str(),
                Text({ from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps }).c_str());
            script += line;
        }
        for (int i = 1; i <= (t.toss ? 0 : 3); ++i)
        {
            std::snprintf(line, sizeof(line), "%.3f touch %s stationary\n", t.at + t.seconds + 0.1 * i, name.c_str());
            script += line;
        }
        std::snprintf(line, sizeof(line), "%.3f touch %s ended %s\n", t.at + t.seconds + (t.toss ? 0.1 : 0.4),
            name.c_str(), Text(to).c_str());
        script += line;
    }
    return script;
}

// A stop of the tour: its frame and the screen it shows.
struct Stop { int frame; const char* screen; };

// Pack 4's time limit in the tour, in seconds: play ends a moment after the stop in play.
constexpr double kBaggingTimeLimit = 6.0;

inline std::string FrameList(const std::vector<Stop>& stops)
{
    std::string list;
    for (const Stop& stop : stops)
        list += (list.empty() ? "" : ",") + std::to_string(stop.frame);
    return list;
}

// The game's content with the audit in its start scene (kept over the level loads), plus
// `extra` objects in the menu scene; the stops come from the environment or `frames`.
inline std::string AuditedContent(const TemporaryFolder& work, const std::string& frames, const nlohmann::json& extra)
{
    nlohmann::json description = ProbedGameContent();
    for (nlohmann::json& level : description["levels"])
        if (level["name"] == "Levels/Menu.level")
        {
            level["gameObjects"].push_back(
                { { "path", "BaggingLevelStart" }, { "components", { { { "script", "BaggingLevelStart" } } } } });
            level["gameObjects"].push_back(
                { { "path", "PopupRun" }, { "components", { { { "script", "PopupRun" } } } } });
            for (const nlohmann::json& object : extra)
                level["gameObjects"].push_back(object);
        }
        else if (level["name"] == "Levels/Pack04_Level01.level")
        {
            // Pack 4's time limit shortened, so that its end card comes within the leg.
            for (nlohmann::json& object : level["gameObjects"])
                if (object["path"] == "TimeLimit")
                    for (nlohmann::json& component : object["components"])
                        if (component.value("script", "") == "HintRule")
                            component["fields"]["timeLimit"] = kBaggingTimeLimit;
        }
        else if (level["name"] == "Levels/Start.level")
        {
            // The audit from the first frame, kept over the level loads.
            level["gameObjects"].push_back({ { "path", "ScreenAudit" },
                { "components", { { { "script", "ScreenAudit" }, { "fields", { { "frames", frames } } } } } } });
        }
    return WriteGameContent(work, description);
}

inline bool BuildBundle(const std::string& content, const std::string& bundle)
{
    const ChildRun built = BuildSharedBundle(ORVEL_GAME_CONTENT_PROGRAM,
        { "--managed", ORVEL_MANAGED_FOLDER, "--managed", ORVEL_GAME_PROBES_DIR, content, bundle });
    EXPECT_EQ(built.status, 0) << built.output << built.errors;
    return built.status == 0;
}

// A suite of legs played on the audited bundle, built once for the suite in a folder of its own
// (`Suite`, the suite's fixture, gives each suite its own).
template <typename Suite>
class AuditedBundleSuite : public ::testing::TestWithParam<std::size_t>
{
protected:
    static void SetUpTestSuite()
    {
        s_Work = new TemporaryFolder();
        s_Built = BuildBundle(AuditedContent(*s_Work, "", nlohmann::json::array()), *s_Work / "Bundle");
    }
    static void TearDownTestSuite()
    {
        delete s_Work;
        s_Work = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_Built) << "the audited bundle was not written"; }

    inline static TemporaryFolder* s_Work = nullptr;
    inline static bool s_Built = false;
};

struct AuditRun { int status; std::string printed; };

// A player run of the bundle on a profile, from the saved files given, with the audit stopping
// at `stops` and the captures of those frames written to `captures`.
inline AuditRun Play(const TemporaryFolder& work, const std::string& bundle, const std::string& profile,
    const std::string& tag, int frames, const std::string& input, const std::string& captures, const std::string& stops,
    const std::vector<std::pair<std::string, std::string>>& saved = {},
    std::vector<std::pair<std::string, std::string>> environment = {})
{
    const std::string home = work / ("home-" + tag);
    std::filesystem::create_directories(home + "/orvel-player/Documents");
    for (const auto& [name, text] : saved)
        work.Write("home-" + tag + "/orvel-player/Documents/" + name, text);
    std::filesystem::create_directories(captures);
    std::vector<std::string> arguments = { "--bundle", bundle, "--frames", std::to_string(frames), "-device-profile",
        profile, "--capture-dir", captures, "--capture-frames", stops };
    if (!input.empty())
    {
        arguments.push_back("--input-script");
        arguments.push_back(work.Write("input-" + tag + ".txt", input));
    }
    environment.push_back({ "XDG_DATA_HOME", home });
    environment.push_back({ "ORVEL_SCREEN_AUDIT_FRAMES", stops });
    const ChildRun played = RunChildProgram(ORVEL_PLAYER_PATH, arguments, environment);
    return { played.status, played.output + played.errors };
}

// The audit's lines: its violations and its "checked" summaries, by stop frame.
struct AuditLines { std::vector<std::string> violations; std::map<int, std::string> checked; };

inline AuditLines ReadAudit(const std::string& printed)
{
    AuditLines lines;
    for (const std::string& line : Lines(printed, kAuditPrefix))
    {
        const std::size_t colon = line.find(": ");
        const std::string rest = colon == std::string::npos ? line : line.substr(colon + 2);
        if (rest.rfind("checked ", 0) == 0)
            lines.checked[std::atoi(line.c_str() + std::string("frame ").size())] = rest;
        else
            lines.violations.push_back(line);
    }
    return lines;
}

// Relative luminance of an sRGB pixel, as the common accessibility guideline computes it.
inline double Luminance(const unsigned char* p)
{
    const auto linear = [](unsigned char c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
}

inline double ContrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The contrast of a text in a capture: the pixels just around its bounds (a band of a few
// pixels outside them) give its surround, the median of their luminance; its own pixels are
// those of its bounds that differ most from the surround (the glyphs' cores, past their
// smoothed edges). Rectangles are in pixels from the bottom left. Below 0 when the text has
// no surround on the capture.
inline double TextContrast(const PngCapture& capture, int left, int bottom, int right, int top)
{
    constexpr int kBand = 3;
    const auto row = [&](int y) { return capture.height - 1 - y; };
    std::vector<double> around, inside;
    for (int y = std::max(0, bottom - kBand); y < std::min(capture.height, top + kBand); ++y)
        for (int x = std::max(0, left - kBand); x < std::min(capture.width, right + kBand); ++x)
        {
            const double l = Luminance(capture.At(x, row(y)));
            if (x >= left && x < right && y >= bottom && y < top)
                inside.push_back(l);
            else
                around.push_back(l);
        }
    if (around.empty() || inside.empty())
        return -1;
    std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
    const double surround = around[around.size() / 2];
    std::sort(inside.begin(), inside.end(),
        [&](double a, double b) { return std::abs(a - surround) < std::abs(b - surround); });
    const std::size_t core = std::min(inside.size() - 1, inside.size() * 97 / 100);
    return ContrastRatio(inside[core], surround);
}

// The contrast violations of a run: each text the audit placed, measured in its stop's capture
// ("frame N: <path>: the text "..." stands out 1.6:1 from its surround, below 4.5:1").
inline std::vector<std::string> ContrastViolations(const std::string& printed, const std::string& captures)
{
    std::vector<std::string> violations;
    std::map<int, PngCapture> shots;
    for (const std::string& line : Lines(printed, kTextPrefix))
    {
        int frame = 0, left = 0, bottom = 0, right = 0, top = 0, used = 0;
        if (std::sscanf(line.c_str(), "frame %d: %d %d %d %d %n", &frame, &left, &bottom, &right, &top, &used) != 5)
        {
            violations.push_back("an unreadable text line: " + line);
            continue;
        }
        if (!shots.count(frame))
        {
            PngCapture& shot = shots[frame];
            const std::string file = captures + "/frame" + std::to_string(frame) + ".png";
            if (!DecodePngCapture(file, shot))
                violations.push_back("frame " + std::to_string(frame) + ": no capture " + file);
        }
        const PngCapture& shot = shots[frame];
        if (shot.width == 0 || right - left < 2 || top - bottom < 2)
            continue;
        const double ratio = TextContrast(shot, left, bottom, right, top);
        if (ratio >= 0 && ratio < 4.5)
        {
            const std::string rest = line.substr(std::size_t(used));
            const std::size_t quote = rest.find(" \"");
            char measured[32];
            std::snprintf(measured, sizeof(measured), "%.1f:1", ratio);
            violations.push_back("frame " + std::to_string(frame) + ": " + rest.substr(0, quote) + ": the text "
                + rest.substr(quote + 1) + " stands out " + measured + " from its surround, below 4.5:1");
        }
    }
    return violations;
}
}
#endif
