// The player in a window of a desktop, as a person plays it: on a virtual X server of the test's
// own (Xvfb), with the pointer and keys moved by xdotool and the window looked at and closed
// through the X server. The game's bundle is played from its main menu by clicks, and into a level
// that loses the focus; a probe scene (a script printing the accelerometer reading and the pauses)
// is tilted by a held key and loses and regains the focus; the sound goes to the window system's
// file-writing audio driver.
//
// Where no virtual X server can start (no Xvfb, or it fails), the tests skip.

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>


#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/VirtualDisplay.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/ImageDecoding.h"

namespace
{
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // A player run in the background: started, watched through its output, and ended.
    class PlayerInWindow
    {
    public:
        PlayerInWindow(const TemporaryFolder& work, const VirtualDisplay& display, std::vector<std::string> arguments,
            Environment environment = {})
            : m_Out(work / "player.out"), m_Err(work / "player.err")
        {
            environment.push_back({ "DISPLAY", display.name() });
            // No sound unless the run asks for a driver of its own.
            bool driver = false;
            for (const auto& variable : environment)
                driver = driver || variable.first == "SDL_AUDIODRIVER";
            if (!driver)
                environment.push_back({ "SDL_AUDIODRIVER", "dummy" });
            environment.push_back({ "XDG_DATA_HOME", work / "Home" });
            m_Pid = StartChildProgram({ ORVEL_PLAYER_PATH, std::move(arguments), environment }, m_Out, m_Err);
        }

        ~PlayerInWindow()
        {
            if (m_Pid > 0 && m_Status == -2)
            {
                kill(m_Pid, SIGKILL);
                int status = 0;
                waitpid(m_Pid, &status, 0);
            }
        }

        std::string printed() const { return ReadWholeFile(m_Out) + ReadWholeFile(m_Err); }

        // The exit status once ended within `seconds`; -1 for a crash, -2 while still running.
        int Wait(double seconds)
        {
            WaitFor(seconds, [&] {
                int status = 0;
                if (m_Status == -2 && waitpid(m_Pid, &status, WNOHANG) == m_Pid)
                    m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return m_Status != -2;
            });
            return m_Status;
        }

        bool running() { return Wait(0) == -2; }

    private:
        std::string m_Out, m_Err;
        pid_t m_Pid = -1;
        int m_Status = -2;
    };

    struct Rgb { int r, g, b; };
    // The marker cards of the game's screens (Tools/GameContent/Scenes), at points of the view; the
    // title card's is an orange stripe of its awning, read at kTitleX, kTitleY.
    constexpr Rgb kTitleCard = { 238, 138, 60 };
    constexpr int kTitleX = 168, kTitleY = 133;
    constexpr Rgb kPackListCard = { 40, 60, 200 };
    constexpr Rgb kPackListFirstEntry = { 242, 140, 51 };
    constexpr Rgb kModeButton = { 250, 200, 60 };
    constexpr Rgb kGridCard = { 200, 40, 40 };
    constexpr Rgb kIntroCard = { 230, 200, 40 };
    // The level overlay's star meter: its navy plate between the second and third star sockets.
    constexpr Rgb kOverlayCard = { 52, 63, 110 };
    constexpr Rgb kPauseCard = { 200, 40, 200 };
    // The probe scene's camera clears to this.
    constexpr Rgb kProbeClear = { 30, 160, 210 };

    bool Near(long pixel, const Rgb& c, int tolerance = 8)
    {
        if (pixel < 0)
            return false;
        return std::abs(int((pixel >> 16) & 0xFF) - c.r) <= tolerance && std::abs(int((pixel >> 8) & 0xFF) - c.g) <= tolerance &&
               std::abs(int(pixel & 0xFF) - c.b) <= tolerance;
    }

    // The window shows the phone's 320 × 568-point view at half its 640 × 1136 pixels: a pixel of
    // the window a point of the view.
    void Click(const VirtualDisplay& display, Window window, int x, int y)
    {
        display.Tool({ "mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y) });
        // Held a tenth of a second, as a finger's tap is.
        display.Tool({ "mousedown", "1" });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        display.Tool({ "mouseup", "1" });
    }

    Window WaitForWindow(const VirtualDisplay& display, PlayerInWindow& player)
    {
        Window window = 0;
        WaitFor(30, [&] { return (window = display.FindWindow()) != 0 || !player.running(); });
        return window;
    }

    std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
    {
        std::vector<std::string> lines;
        for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
            if (at == 0 || text[at - 1] == '\n')
                lines.push_back(text.substr(at + prefix.size(), text.find('\n', at) - at - prefix.size()));
        return lines;
    }

    // Floats of a raw sample file that are not silent.
    std::size_t LoudSamples(const std::string& path)
    {
        const std::string bytes = ReadWholeFile(path);
        std::size_t loud = 0;
        for (std::size_t i = 0; i + sizeof(float) <= bytes.size(); i += sizeof(float))
        {
            float sample = 0;
            std::memcpy(&sample, bytes.data() + i, sizeof(float));
            if (std::fabs(sample) > 1e-4f)
                ++loud;
        }
        return loud;
    }

    // The probe scene: a camera clearing the screen to one colour and the device probe, built by the data-folder builder with the
    // fixture scripts.
    std::string ProbeBundle(const TemporaryFolder& work, int targetGlesGraphics = 1, bool externalScreen = false)
    {
        nlohmann::json scene;
        if (externalScreen)
        {
            // The phone's own screen, and a second one connected from the start.
            scene["deviceProfile"] = { { "model", "iPhone5,1" }, { "systemVersion", "7.0" },
                { "screens", { { { "width", 320 }, { "height", 568 }, { "scale", 2 }, { "modes", { { 640, 1136 } } } },
                                 { { "width", 1280 }, { "height", 720 }, { "scale", 1 }, { "modes", { { 1280, 720 } } } } } } };
        }
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-SceneScripts.dll" };
        // Upright only, so the readings reach the script as the device gives them.
        scene["managers"]["PlayerSettings"] = { { "targetGlesGraphics", targetGlesGraphics }, { "accelerometerFrequency", 60 },
            { "defaultScreenOrientation", 0 },
            { "allowedAutorotateToPortrait", true }, { "allowedAutorotateToPortraitUpsideDown", false },
            { "allowedAutorotateToLandscapeRight", false }, { "allowedAutorotateToLandscapeLeft", false } };
        scene["levels"] = nlohmann::json::array({ { { "name", "Levels/Probe.level" },
            { "gameObjects", { { { "path", "Camera" }, { "components", { { { "class", "Camera" }, { "fields", { { "m_ClearFlags", 2 },
                                     { "m_BackGroundColor", { { "r", kProbeClear.r / 255.0 }, { "g", kProbeClear.g / 255.0 },
                                         { "b", kProbeClear.b / 255.0 }, { "a", 1.0 } } } } } } } } },
                                 { { "path", "Probe" }, { "components", { { { "script", "DeviceProbe" } } } } } } } } });
        const std::string description = work.Write("probe.json", scene.dump());
        const std::string bundle = work / "ProbeBundle";
        const ChildRun built = RunChildProgram(ORVEL_DATA_BUILDER,
            { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed", ORVEL_SCENE_SCRIPTS_DIR, description, bundle });
        EXPECT_EQ(built.status, 0) << built.output << built.errors;
        return bundle;
    }

    struct Tilt { double x, y, z, at; };
    std::vector<Tilt> TiltLines(const std::string& printed)
    {
        std::vector<Tilt> tilts;
        for (const std::string& line : LinesStartingWith(printed, "device tilt "))
        {
            Tilt t{};
            if (std::sscanf(line.c_str(), "%lf %lf %lf at %lf", &t.x, &t.y, &t.z, &t.at) == 4)
                tilts.push_back(t);
        }
        return tilts;
    }

    // The probe scene's player in a small window, with no sound.
    std::vector<std::string> ProbeArguments(const TemporaryFolder& work, int targetGlesGraphics = 1)
    {
        return { "--window", "--window-scale", "0.25", "--bundle", ProbeBundle(work, targetGlesGraphics), "--frames", "0" };
    }

    // The probe's window once the probe runs and the device has read level (0 when it does not).
    Window WaitForProbe(const VirtualDisplay& display, PlayerInWindow& player)
    {
        const Window window = WaitForWindow(display, player);
        return window != 0 && WaitFor(30, [&] { return !TiltLines(player.printed()).empty(); }) ? window : 0;
    }

#define SKIP_WITHOUT_DISPLAY(display)                                                              \
    if (!(display).isUp())                                                                         \
    GTEST_SKIP() << "no virtual X server could start here"

    TEST(DesktopWindowRun, ThePlayerIsPlayedByClicksInItsWindowAndEndsWhenTheWindowCloses)
    {
        VirtualDisplay display;
        SKIP_WITHOUT_DISPLAY(display);
        TemporaryFolder work;
        ASSERT_EQ(mkdir((work / "captures").c_str(), 0755), 0);
        // The sound goes to a file: the window system's file-writing audio driver.
        const std::string audio = work / "speakers.raw";
        PlayerInWindow player(work, display,
            { "--window", "--window-scale", "0.5", "--bundle", ORVEL_GAME_BUNDLE, "--frames", "0", "--capture-dir", work / "captures",
                "--capture-frames", "2" },
            { { "SDL_AUDIODRIVER", "disk" }, { "SDL_DISKAUDIOFILE", audio } });
        const Window window = WaitForWindow(display, player);
        ASSERT_NE(window, 0u) << player.printed();
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(display.display(), window, &attributes));
        EXPECT_EQ(attributes.width, 320);
        EXPECT_EQ(attributes.height, 568);

        // The main menu's title card; Play shows the two mode buttons; a mode button opens the pack
        // list, whose card (its title ribbon, read left of the ribbon's icon) and first entry come in.
        const auto shows = [&](int x, int y, const Rgb& c) { return Near(display.Pixel(window, x, y), c); };
        // A screen that is not as expected is kept in the working folder for a person to see.
        const auto keep = [&](bool shown, const char* stage) {
            if (!shown)
                display.SaveScreenshot(window, std::string("DesktopWindowRun-") + stage + ".png");
            return shown;
        };
        const bool menu = keep(WaitFor(60, [&] { return shows(kTitleX, kTitleY, kTitleCard) || !player.running(); }), "menu");
        ASSERT_TRUE(menu && player.running()) << "no main menu in the window\n" << player.printed();
        EXPECT_FALSE(shows(80, 484, kModeButton)) << "a mode button before Play";
        Click(display, window, 160, 384);
        ASSERT_TRUE(keep(WaitFor(20, [&] { return shows(80, 484, kModeButton) && shows(240, 484, kModeButton); }), "modes"))
            << "Play did not show the mode buttons\n" << player.printed();
        // The buttons take taps once they have flown in.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        Click(display, window, 80, 484);
        EXPECT_TRUE(keep(WaitFor(20, [&] { return shows(130, 64, kPackListCard) && shows(238, 295, kPackListFirstEntry); }), "pack-list"))
            << "the mode button did not open the pack list\n" << player.printed();
        // The player's own capture works in a window too.
        struct stat info;
        EXPECT_EQ(stat((work / "captures/frame2.png").c_str(), &info), 0) << player.printed();
        // The menu's music reached the speakers.
        EXPECT_GT(LoudSamples(audio), 1000u) << player.printed();

        display.Close(window);
        EXPECT_EQ(player.Wait(30), 0) << player.printed();
        const std::string printed = player.printed();
        EXPECT_NE(printed.find("-> applicationWillTerminate()"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Exception"), std::string::npos) << printed;
    }

    TEST(DesktopWindowRun, AHeldArrowKeyTiltsTheDeviceAndReleasingItLevelsIt)
    {
        VirtualDisplay display;
        SKIP_WITHOUT_DISPLAY(display);
        TemporaryFolder work;
        PlayerInWindow player(work, display, ProbeArguments(work));
        const Window window = WaitForProbe(display, player);
        ASSERT_NE(window, 0u) << player.printed();
        display.Focus(window);
        // Past the first frames' start-up work (a stall there would take the whole ramp at once).
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        display.Tool({ "keydown", "Right" });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        display.Tool({ "keyup", "Right" });
        // Level again within the ramp, after the release.
        const bool level = WaitFor(5, [&] {
            const std::vector<Tilt> tilts = TiltLines(player.printed());
            return tilts.size() > 2 && tilts.back().x == 0.0 && tilts.back().y == -1.0;
        });
        display.Close(window);
        EXPECT_EQ(player.Wait(30), 0) << player.printed();
        const std::vector<Tilt> tilts = TiltLines(player.printed());
        ASSERT_FALSE(tilts.empty());
        EXPECT_EQ(tilts.front().x, 0.0);
        EXPECT_EQ(tilts.front().y, -1.0);
        // The lean moves at the ramp's pace (full lean, sin 45 degrees, over a quarter second) on the
        // run's real clock: a reading may move as far as the time since the reading before allows,
        // plus the slack of the samples' own interval and a frame, so a lean that comes at once
        // between two frames fails, while frames the machine holds back may see a long way of it.
        const double kFullLean = std::sqrt(0.5), kPerSecond = kFullLean / 0.25, kSlackSeconds = 0.1;
        double most = 0;
        for (std::size_t i = 0; i < tilts.size(); ++i)
        {
            // Always a reading of one gravity, leaning right only.
            EXPECT_NEAR(tilts[i].x * tilts[i].x + tilts[i].y * tilts[i].y + tilts[i].z * tilts[i].z, 1.0, 0.01);
            EXPECT_GE(tilts[i].x, 0.0);
            most = std::max(most, tilts[i].x);
            if (i > 0)
            {
                const double allowed = kPerSecond * (tilts[i].at - tilts[i - 1].at + kSlackSeconds) + 0.01;
                EXPECT_LE(std::fabs(tilts[i].x - tilts[i - 1].x), allowed)
                    << "reading " << i << " moved " << tilts[i].x - tilts[i - 1].x << " in "
                    << tilts[i].at - tilts[i - 1].at << " s: the lean did not ramp\n" << player.printed();
            }
        }
        // Half a second holds past the quarter-second ramp: full lean.
        EXPECT_NEAR(most, kFullLean, 0.002);
        EXPECT_TRUE(level) << player.printed();
    }

    TEST(DesktopWindowRun, TheWindowLosingFocusPausesThePlayerAndRegainingItResumes)
    {
        VirtualDisplay display;
        SKIP_WITHOUT_DISPLAY(display);
        TemporaryFolder work;
        PlayerInWindow player(work, display, ProbeArguments(work));
        const Window window = WaitForProbe(display, player);
        ASSERT_NE(window, 0u) << player.printed();
        display.Focus(window);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        display.Focus(0);
        const bool paused = WaitFor(5, [&] { return !LinesStartingWith(player.printed(), "device paused yes").empty(); });
        // Half a second away: no frame runs meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        display.Focus(window);
        const bool resumed = WaitFor(5, [&] { return !LinesStartingWith(player.printed(), "device paused no").empty(); });
        display.Close(window);
        EXPECT_EQ(player.Wait(30), 0) << player.printed();
        const std::string printed = player.printed();
        ASSERT_TRUE(paused && resumed) << printed;
        const std::size_t resign = printed.find("-> applicationWillResignActive()");
        const std::size_t active = printed.find("-> applicationDidBecomeActive()", resign == std::string::npos ? 0 : resign);
        EXPECT_NE(resign, std::string::npos) << printed;
        EXPECT_NE(active, std::string::npos) << printed;
        int pausedAt = 0, resumedAt = 0;
        std::sscanf(LinesStartingWith(printed, "device paused yes at frame ").front().c_str(), "%d", &pausedAt);
        std::sscanf(LinesStartingWith(printed, "device paused no at frame ").front().c_str(), "%d", &resumedAt);
        EXPECT_GT(pausedAt, 0);
        EXPECT_LE(resumedAt - pausedAt, 1) << "frames ran while the window was away";
    }

    // The game's own pause: clicked into level 1, the window loses the focus in play; no frame runs
    // while it is away, and when it comes back the level stands paused behind its pause screen,
    // as after the phone's interruption, until the pause screen's resume takes play up again.
    TEST(DesktopWindowRun, AWindowLosingFocusInALevelPausesTheGameBehindItsPauseScreen)
    {
        VirtualDisplay display;
        SKIP_WITHOUT_DISPLAY(display);
        TemporaryFolder work;
        PlayerInWindow player(work, display, { "--window", "--window-scale", "0.5", "--bundle", ORVEL_GAME_BUNDLE, "--frames", "0" });
        const Window window = WaitForWindow(display, player);
        ASSERT_NE(window, 0u) << player.printed();
        const auto shows = [&](int x, int y, const Rgb& c) { return Near(display.Pixel(window, x, y), c); };
        // One tap once the screen before it has come in and settled, then the screen it opens.
        struct Step { const char* tapped; int x, y; int seenX, seenY; Rgb seen; };
        const Step steps[] = { { "Play", 160, 384, 80, 484, kModeButton }, { "the pack-list mode", 80, 484, 130, 64, kPackListCard },
            { "the centred pack", 160, 264, 130, 64, kGridCard }, { "the grid's first tile", 55, 164, 160, 188, kIntroCard },
            { "the intro's play", 240, 380, 68, 53, kOverlayCard } };
        ASSERT_TRUE(WaitFor(60, [&] { return shows(kTitleX, kTitleY, kTitleCard) || !player.running(); }) && player.running())
            << "no main menu in the window\n" << player.printed();
        for (const Step& step : steps)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            Click(display, window, step.x, step.y);
            const bool seen = WaitFor(20, [&] { return shows(step.seenX, step.seenY, step.seen) || !player.running(); });
            if (!seen)
                display.SaveScreenshot(window, std::string("DesktopWindowRun-level-") + step.tapped + ".png");
            ASSERT_TRUE(seen && player.running()) << "nothing came of tapping " << step.tapped << "\n" << player.printed();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_FALSE(shows(160, 316, kPauseCard)) << "a pause screen in play";

        display.Focus(window);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        display.Focus(0);
        EXPECT_TRUE(WaitFor(5, [&] { return player.printed().find("-> applicationWillResignActive()") != std::string::npos; }))
            << player.printed();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        display.Focus(window);
        EXPECT_TRUE(WaitFor(5, [&] { return player.printed().find("-> applicationDidBecomeActive()") != std::string::npos; }))
            << player.printed();
        const bool paused = WaitFor(10, [&] { return shows(160, 316, kPauseCard); });
        if (!paused)
            display.SaveScreenshot(window, "DesktopWindowRun-level-paused.png");
        EXPECT_TRUE(paused) << "the level did not pause\n" << player.printed();
        // Still paused a second later: coming back does not resume play by itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_TRUE(shows(160, 316, kPauseCard)) << "the pause screen went by itself";
        Click(display, window, 160, 476);
        EXPECT_TRUE(WaitFor(20, [&] { return !shows(160, 316, kPauseCard) && shows(68, 53, kOverlayCard); }))
            << "the pause screen's resume did not take play up again\n" << player.printed();

        display.Close(window);
        EXPECT_EQ(player.Wait(30), 0) << player.printed();
        EXPECT_EQ(player.printed().find("Exception"), std::string::npos) << player.printed();
    }

    // The value of one key of a saved key-value file ("key<:>value<:>type" entries between "<;>"),
    // and whether every entry of it is whole (three parts, none empty but the value).
    bool WholeSave(const std::string& text, const std::string& key, std::string& value)
    {
        bool whole = !text.empty();
        for (std::size_t at = 0; at <= text.size() && whole;)
        {
            const std::size_t end = std::min(text.find("<;>", at), text.size());
            const std::string entry = text.substr(at, end - at);
            const std::size_t first = entry.find("<:>"),
                second = first == std::string::npos ? first : entry.find("<:>", first + 3);
            whole = first != std::string::npos && first > 0 && second != std::string::npos && second + 3 < entry.size();
            if (whole && entry.compare(0, first, key) == 0 && first == key.size())
                value = entry.substr(first + 3, second - first - 3);
            at = end + 3;
        }
        return whole;
    }

    // A window torn away from the player from outside: destroyed by the window system on the main
    // menu, or its X server killed under it in a level. Either way the run ends within a few
    // seconds through the player's terminate path, as for a closed window: the game saves at its
    // quit (the configuration is written after the window went, and whole), with status 0 for the
    // destroyed window and status 1 and one line for the display that went away; nothing aborts.
    TEST(DesktopWindowRun, AWindowTornAwayFromOutsideEndsTheRunAndTheGameSavesAtItsQuit)
    {
        const struct { const char* name; bool inLevel, killServer; int status; } cases[] = {
            { "the window destroyed on the main menu", false, false, 0 },
            { "the X server killed in a level", true, true, 1 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            VirtualDisplay display;
            SKIP_WITHOUT_DISPLAY(display);
            TemporaryFolder work;
            PlayerInWindow player(work, display,
                { "--window", "--window-scale", "0.5", "--bundle", ORVEL_GAME_BUNDLE, "--frames", "0" });
            const Window window = WaitForWindow(display, player);
            ASSERT_NE(window, 0u) << player.printed();
            const auto shows = [&](int x, int y, const Rgb& rgb) { return Near(display.Pixel(window, x, y), rgb); };
            ASSERT_TRUE(WaitFor(60, [&] { return shows(kTitleX, kTitleY, kTitleCard) || !player.running(); }) &&
                player.running())
                << "no main menu in the window\n" << player.printed();
            struct Step { const char* tapped; int x, y; int seenX, seenY; Rgb seen; };
            const Step steps[] = { { "Play", 160, 384, 80, 484, kModeButton },
                { "the pack-list mode", 80, 484, 130, 64, kPackListCard },
                { "the centred pack", 160, 264, 130, 64, kGridCard },
                { "the grid's first tile", 55, 164, 160, 188, kIntroCard },
                { "the intro's play", 240, 380, 68, 53, kOverlayCard } };
            for (const Step& step : steps)
            {
                if (!c.inLevel)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                Click(display, window, step.x, step.y);
                ASSERT_TRUE(
                    WaitFor(20, [&] { return shows(step.seenX, step.seenY, step.seen) || !player.running(); }) &&
                    player.running())
                    << "nothing came of tapping " << step.tapped << "\n" << player.printed();
            }
            // A moment of the screen reached (the menu's or the level's first frames are behind).
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            const std::string config = work / "Home/orvel-player/Documents/GameConfig.txt";
            const std::filesystem::file_time_type before = std::filesystem::file_time_type::clock::now();
            const auto tornAt = std::chrono::steady_clock::now();
            if (c.killServer)
                display.Kill();
            else
                display.Destroy(window);
            const int status = player.Wait(15);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tornAt).count();
            const std::string printed = player.printed();
            ASSERT_NE(status, -2) << "the player still runs 15 s after\n" << printed;
            EXPECT_EQ(status, c.status) << printed;
            EXPECT_LT(seconds, 5.0) << printed;
            EXPECT_NE(printed.find("-> applicationWillTerminate()"), std::string::npos) << printed;
            for (const char* fault : { "X Error of failed request", "XIO:", "terminate called", "free()", "Exception" })
                EXPECT_EQ(printed.find(fault), std::string::npos) << fault << "\n" << printed;
            const std::vector<std::string> gone = LinesStartingWith(printed, "orvel-player: the display ");
            EXPECT_EQ(gone.size(), c.killServer ? 1u : 0u) << printed;
            std::error_code error;
            const std::filesystem::file_time_type written = std::filesystem::last_write_time(config, error);
            ASSERT_FALSE(error) << config << " was not written\n" << printed;
            EXPECT_GE(written, before) << "the configuration was not saved at the quit\n" << printed;
            std::string launches;
            EXPECT_TRUE(WholeSave(ReadWholeFile(config), "launches", launches)) << ReadWholeFile(config);
            EXPECT_EQ(launches, "1") << ReadWholeFile(config);
        }
    }

    // The window shows the frames of either GL context the player settings ask for, scaled to fit
    // with the screen's aspect: the camera's clear colour fills the window, corners and middle.
    TEST(DesktopWindowRun, TheWindowShowsTheFramesOfBothGLContexts)
    {
        VirtualDisplay display;
        SKIP_WITHOUT_DISPLAY(display);
        for (const int target : { 1, 0 })
        {
            TemporaryFolder work;
            PlayerInWindow player(work, display, ProbeArguments(work, target));
            const Window window = WaitForProbe(display, player);
            ASSERT_NE(window, 0u) << player.printed();
            const char* device = target == 0 ? "Creating OpenGLES1.x graphics device" : "Creating OpenGLES2.0 graphics device";
            EXPECT_NE(player.printed().find(device), std::string::npos) << player.printed();
            XWindowAttributes attributes;
            ASSERT_TRUE(XGetWindowAttributes(display.display(), window, &attributes));
            const int w = attributes.width, h = attributes.height;
            const bool shown = WaitFor(10, [&] {
                for (const auto& spot : { std::pair{ 1, 1 }, std::pair{ w / 2, h / 2 }, std::pair{ w - 2, h - 2 } })
                    if (!Near(display.Pixel(window, spot.first, spot.second), kProbeClear, 3))
                        return false;
                return true;
            });
            EXPECT_TRUE(shown) << "targetGlesGraphics " << target << ": " << std::hex << display.Pixel(window, w / 2, h / 2);
            display.Close(window);
            EXPECT_EQ(player.Wait(30), 0) << player.printed();
        }
    }

    // A second screen connected to the phone is not the window's: the one window shows the main
    // screen, at its size and with its camera's frames, while the other screen stays headless.
    TEST(DesktopWindowRun, AnExternalScreenStaysOutOfTheWindow)
    {
        VirtualDisplay display;
        SKIP_WITHOUT_DISPLAY(display);
        TemporaryFolder work;
        PlayerInWindow player(work, display,
            { "--window", "--window-scale", "0.25", "--bundle", ProbeBundle(work, 1, true), "--frames", "0" });
        const Window window = WaitForProbe(display, player);
        ASSERT_NE(window, 0u) << player.printed();
        EXPECT_EQ(LinesStartingWith(player.printed(), "device displays "), std::vector<std::string>{ "2" }) << player.printed();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(display.Tool({ "search", "--name", "^Orvel$" }), std::to_string(window) + "\n") << "one window only";
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(display.display(), window, &attributes));
        EXPECT_EQ(attributes.width, 160);
        EXPECT_EQ(attributes.height, 284);
        const bool shown = WaitFor(10, [&] {
            for (const auto& spot : { std::pair{ 1, 1 }, std::pair{ 80, 142 }, std::pair{ 158, 282 } })
                if (!Near(display.Pixel(window, spot.first, spot.second), kProbeClear, 3))
                    return false;
            return true;
        });
        EXPECT_TRUE(shown) << "the main screen's frame: " << std::hex << display.Pixel(window, 80, 142);
        display.Close(window);
        EXPECT_EQ(player.Wait(30), 0) << player.printed();
        for (const char* fault : { "Exception", "DesktopWindow: " })
            EXPECT_EQ(player.printed().find(fault), std::string::npos) << player.printed();
    }

    // Two cores of those this process may run on (one where it may run on one only): the busy run's
    // player and its busy processes share them, so the player is as loaded as on a 2-core machine
    // whatever the size of this one.
    cpu_set_t TwoCores()
    {
        cpu_set_t allowed, two;
        CPU_ZERO(&two);
        if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
            CPU_ZERO(&allowed);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                CPU_SET(cpu, &two);
        if (CPU_COUNT(&two) == 0)
            CPU_SET(0, &two);
        return two;
    }

    // The calling thread on the given cores while this lives (what it starts meanwhile stays there).
    class ThreadOnCores
    {
    public:
        explicit ThreadOnCores(const cpu_set_t& cores)
        {
            m_Restore = sched_getaffinity(0, sizeof(m_Before), &m_Before) == 0;
            EXPECT_EQ(sched_setaffinity(0, sizeof(cores), &cores), 0) << std::strerror(errno);
        }
        ~ThreadOnCores()
        {
            if (m_Restore)
                sched_setaffinity(0, sizeof(m_Before), &m_Before);
        }
        ThreadOnCores(const ThreadOnCores&) = delete;
        ThreadOnCores& operator=(const ThreadOnCores&) = delete;

    private:
        cpu_set_t m_Before;
        bool m_Restore = false;
    };

    // Busy processes on the given cores, twice as many as the cores, spinning for as long as the
    // hog lives.
    class CpuHog
    {
    public:
        explicit CpuHog(const cpu_set_t& cores)
        {
            const int processes = 2 * std::max(1, CPU_COUNT(&cores));
            for (int i = 0; i < processes; ++i)
            {
                const pid_t pid = fork();
                if (pid == 0)
                {
                    sched_setaffinity(0, sizeof(cores), &cores);
                    for (volatile unsigned long spin = 0;;)
                        spin = spin + 1;
                }
                if (pid > 0)
                    m_Pids.push_back(pid);
            }
        }
        ~CpuHog()
        {
            for (const pid_t pid : m_Pids)
                kill(pid, SIGKILL);
            for (const pid_t pid : m_Pids)
                waitpid(pid, nullptr, 0);
        }
        CpuHog(const CpuHog&) = delete;
        CpuHog& operator=(const CpuHog&) = delete;

    private:
        std::vector<pid_t> m_Pids;
    };

    // The runs of exact digital silence (both channels 0) of a raw stereo float file between its
    // first and its last sounding frame from frame `from` on: each run's first frame and length.
    struct Silence { std::size_t at, frames; };
    std::vector<Silence> SilencesInside(const std::string& bytes, std::size_t from, std::size_t& first, std::size_t& last)
    {
        const std::size_t frames = bytes.size() / (2 * sizeof(float));
        const auto silentAt = [&](std::size_t i) {
            float pair[2];
            std::memcpy(pair, bytes.data() + i * sizeof(pair), sizeof(pair));
            return pair[0] == 0.0f && pair[1] == 0.0f;
        };
        first = last = frames;
        for (std::size_t i = from; i < frames; ++i)
            if (!silentAt(i))
            {
                first = first == frames ? i : first;
                last = i;
            }
        std::vector<Silence> runs;
        for (std::size_t i = first; i < last; ++i)
        {
            if (!silentAt(i))
                continue;
            std::size_t end = i;
            while (end < last && silentAt(end))
                ++end;
            runs.push_back({ i, end - i });
            i = end;
        }
        return runs;
    }

    // The frames the file-writing audio driver has written so far.
    std::size_t FramesWritten(const std::string& path)
    {
        struct stat written;
        return stat(path.c_str(), &written) == 0 ? std::size_t(written.st_size) / (2 * sizeof(float)) : 0;
    }

    // Seventy seconds of the game (once the first start's intro has played) with the player on two
    // cores and busy processes of twice as many spinning on them, as on a loaded 2-core machine:
    // the side panel, the achievements screen and back (two scene loads, the menu's music playing
    // on through both), then Play, a pack, its first level and its play, whose music hands over
    // from track to track every few seconds. Written by the file-writing audio driver, the music
    // never cuts out: the mixer thread keeps the device fed however late the main thread's frames
    // come. The one silence allowed is the menu's music fading out before the level (whether the
    // fade ends in digital silence before the level's music begins depends on the timing of the
    // level's load).
    TEST(DesktopWindowRun, TheMusicPlaysOnWithoutADropOutThroughSceneLoadsAndALevelOnABusyMachine)
    {
        VirtualDisplay display;
        SKIP_WITHOUT_DISPLAY(display);
        TemporaryFolder work;
        const std::string audio = work / "speakers.raw";
        // The player starts on the two cores its busy processes will spin on (its threads stay there).
        const cpu_set_t cores = TwoCores();
        PlayerInWindow player = [&] {
            const ThreadOnCores on(cores);
            return PlayerInWindow(work, display, { "--window", "--window-scale", "0.5", "--bundle", ORVEL_GAME_BUNDLE, "--frames", "0" },
                { { "SDL_AUDIODRIVER", "disk" }, { "SDL_DISKAUDIOFILE", audio } });
        }();
        const Window window = WaitForWindow(display, player);
        ASSERT_NE(window, 0u) << player.printed();
        const auto shows = [&](int x, int y, const Rgb& c) { return Near(display.Pixel(window, x, y), c); };
        const auto menu = [&] { return shows(kTitleX, kTitleY, kTitleCard) || !player.running(); };
        ASSERT_TRUE(WaitFor(60, menu) && player.running()) << "no main menu in the window\n" << player.printed();
        // Each scene load lets go of the files of the scene before.
        const auto sceneLoads = [&] {
            const std::string printed = player.printed();
            std::size_t loads = 0;
            for (std::size_t at = printed.find("Unused Serialized files"); at != std::string::npos; at = printed.find("Unused Serialized files", at + 1))
                ++loads;
            return loads;
        };
        const std::size_t loadsBefore = sceneLoads();
        // The first start's intro has given way to the menu's music by now; from here on the music
        // only plays.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const std::size_t from = FramesWritten(audio);
        ASSERT_GT(from, 0u) << "nothing written by the audio driver";
        std::size_t levelFrom = 0;
        const auto start = std::chrono::steady_clock::now();
        {
            CpuHog hog(cores);
            // Each tap once the screen before it has settled, and what shows that it took.
            struct Step { const char* tapped; int x, y; std::function<bool()> seen; };
            const auto showing = [&](int x, int y, const Rgb& c) { return [&, x, y, c] { return shows(x, y, c) || !player.running(); }; };
            // The side panel shows the achievements' button, white on the curtain's dark red.
            const Step steps[] = { { "the side panel", 40, 524, showing(40, 404, Rgb{ 255, 255, 255 }) },
                { "the achievements button", 40, 404, [&] { return !shows(kTitleX, kTitleY, kTitleCard) || !player.running(); } },
                { "the achievements' back", 50, 44, menu }, { "Play", 160, 384, showing(80, 484, kModeButton) },
                { "the pack-list mode", 80, 484, showing(130, 64, kPackListCard) }, { "the centred pack", 160, 264, showing(130, 64, kGridCard) },
                { "the grid's first tile", 55, 164, showing(160, 188, kIntroCard) }, { "the intro's play", 240, 380, showing(68, 53, kOverlayCard) } };
            for (const Step& step : steps)
            {
                std::this_thread::sleep_for(std::chrono::seconds(4));
                if (std::strcmp(step.tapped, "the grid's first tile") == 0)
                    levelFrom = FramesWritten(audio);
                // A tap that a frame of the loaded machine lets pass is made again, as a player
                // makes it again when nothing comes of it.
                bool seen = false;
                for (int attempt = 0; attempt < 3 && !seen; ++attempt)
                {
                    Click(display, window, step.x, step.y);
                    seen = WaitFor(10, step.seen);
                }
                if (!seen)
                    display.SaveScreenshot(window, std::string("DesktopWindowRun-busy-") + step.tapped + ".png");
                ASSERT_TRUE(seen && player.running()) << "nothing came of tapping " << step.tapped << "\n" << player.printed();
            }
            std::this_thread::sleep_until(start + std::chrono::seconds(75));
        }
        display.Close(window);
        EXPECT_EQ(player.Wait(30), 0) << player.printed();
        EXPECT_GE(sceneLoads(), loadsBefore + 3) << "the achievements scene, the menu and the level were not loaded\n" << player.printed();
        const std::string bytes = ReadWholeFile(audio);
        std::size_t first = 0, last = 0;
        const std::vector<Silence> silences = SilencesInside(bytes, from, first, last);
        // The driver takes the device's frames a little slower than real time on a busy machine.
        EXPECT_GT(last - first, 44100u * 50) << "the music did not play through the minute";
        const auto ms = [](std::size_t frames) { return frames * 1000.0 / 44100; };
        std::size_t fadeBetween = 0;
        for (const Silence& s : silences)
        {
            if (s.frames <= 44100u * 5 / 1000)
                continue;
            // The menu's music fades out once the level is chosen on the grid, and the level's
            // begins once its scene has loaded behind the intro: at most one silence of at most a
            // few seconds, from that tap on.
            if (fadeBetween == 0 && s.at >= levelFrom && s.frames <= 44100u * 4)
            {
                fadeBetween = s.frames;
                continue;
            }
            ADD_FAILURE() << "a drop-out of " << ms(s.frames) << " ms in the music, " << ms(s.at - first) / 1000
                          << " s after it began (the level chosen at " << ms(levelFrom - first) / 1000 << " s)";
        }
        if (HasFailure())
        {
            std::printf("%s\nThe silences over 5 ms (the level chosen at %.3f s):\n", player.printed().c_str(), ms(levelFrom - first) / 1000);
            for (const Silence& s : silences)
                if (s.frames > 44100u * 5 / 1000)
                    std::printf("  %.1f ms at %.3f s\n", ms(s.frames), ms(s.at - first) / 1000);
        }
    }

    TEST(DesktopWindowRun, AWindowWithoutADisplayIsRefusedInOneLine)
    {
        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--window", "--bundle", ORVEL_GAME_BUNDLE },
            { { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" } });
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, "orvel-player: --window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set\n");
        EXPECT_EQ(run.output, "");
    }

    // Headless, the sound goes to no device: the file-writing driver writes nothing.
    TEST(DesktopWindowRun, AHeadlessRunPlaysNoSoundToTheDevice)
    {
        TemporaryFolder work;
        const std::string audio = work / "speakers.raw";
        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", ORVEL_GAME_BUNDLE, "--frames", "120" },
            { { "SDL_AUDIODRIVER", "disk" }, { "SDL_DISKAUDIOFILE", audio }, { "XDG_DATA_HOME", work / "Home" } });
        EXPECT_EQ(run.status, 0) << run.output << run.errors;
        struct stat info;
        EXPECT_NE(stat(audio.c_str(), &info), 0) << "a headless run opened the audio device";
    }

    // The times of the fingers that landed, as the probe read them (its frame's real time).
    std::vector<double> TouchTimes(const std::string& printed)
    {
        std::vector<double> times;
        for (const std::string& line : LinesStartingWith(printed, "device touch began at "))
            times.push_back(std::atof(line.c_str()));
        return times;
    }

    // One input script played headless, with --realtime and in a window: its times count on the
    // clock that drives the run, from the first scene's start, so its two taps land three seconds
    // apart in each (headless at 3 s of the virtual clock itself), not all at once on the first turns.
    TEST(DesktopWindowRun, AnInputScriptKeepsItsTimesHeadlessRealTimeAndInAWindow)
    {
        TemporaryFolder work;
        const std::string script = work.Write("taps.txt",
            "3.0 touch a began 160 284\n3.1 touch a ended 160 284\n6.0 touch a began 160 284\n6.1 touch a ended 160 284\n");
        const std::string bundle = ProbeBundle(work);
        const std::vector<std::string> common = { "--bundle", bundle, "--input-script", script, "--frames", "480" };
        const auto with = [&](std::vector<std::string> first) {
            first.insert(first.end(), common.begin(), common.end());
            return first;
        };
        // The window's run goes alongside the two headless ones.
        VirtualDisplay display;
        std::unique_ptr<PlayerInWindow> windowed;
        if (display.isUp())
            windowed = std::make_unique<PlayerInWindow>(work, display, with({ "--window", "--window-scale", "0.25" }));

        const Environment quiet = { { "SDL_AUDIODRIVER", "dummy" }, { "XDG_DATA_HOME", work / "Home" } };
        const ChildRun headless = RunChildProgram(ORVEL_PLAYER_PATH, common, quiet);
        ASSERT_EQ(headless.status, 0) << headless.output << headless.errors;
        const std::vector<double> virtualTimes = TouchTimes(headless.output + headless.errors);
        ASSERT_EQ(virtualTimes.size(), 2u) << headless.output << headless.errors;
        EXPECT_NEAR(virtualTimes[0], 3.0, 0.05);
        EXPECT_NEAR(virtualTimes[1], 6.0, 0.05);

        // On the real clock the frames' times vary; the taps' distance does not.
        const auto expectThreeSecondsApart = [](const std::string& printed) {
            const std::vector<double> times = TouchTimes(printed);
            EXPECT_EQ(times.size(), 2u) << printed;
            if (times.size() == 2)
            {
                EXPECT_NEAR(times[1] - times[0], 3.0, 0.5) << printed;
            }
        };
        const ChildRun realtime = RunChildProgram(ORVEL_PLAYER_PATH, with({ "--realtime" }), quiet);
        EXPECT_EQ(realtime.status, 0) << realtime.output << realtime.errors;
        expectThreeSecondsApart(realtime.output + realtime.errors);

        if (!windowed)
            GTEST_SKIP() << "no virtual X server could start here: the window's run was not played";
        EXPECT_EQ(windowed->Wait(90), 0) << windowed->printed();
        expectThreeSecondsApart(windowed->printed());
    }

    // The scenes a run loaded, in order: the objects left after each load's clean-up.
    std::vector<std::string> SceneLoads(const std::string& printed)
    {
        std::vector<std::string> loads;
        const std::string marker = "Loaded Objects now: ";
        for (std::size_t at = printed.find(marker); at != std::string::npos; at = printed.find(marker, at + 1))
            loads.push_back(
                printed.substr(at + marker.size(), printed.find('.', at + marker.size()) - at - marker.size()));
        return loads;
    }

    // One script of taps through the game's menus into level 1-1, played headless, with --realtime
    // and in a window: its clock starts with the game's first scene and stands still while a scene
    // loads, so however long the machine takes to start and to load, each tap lands on the screen
    // it was written for, and the three runs load the same scenes in the same order: the menu, the
    // level behind its intro, the level's play (a window that took seconds to start once had the
    // first tap come before the menu existed, and every later one miss).
    TEST(DesktopWindowRun, OneInputScriptReachesTheSameScreensHeadlessRealTimeAndInAWindow)
    {
        TemporaryFolder work;
        const std::string script = work.Write("menus.txt",
            "1.0 touch a began 160 384\n1.1 touch a ended 160 384\n"   // Play
            "2.0 touch b began 80 484\n2.1 touch b ended 80 484\n"     // the pack-list mode button
            "4.5 touch c began 160 264\n4.6 touch c ended 160 264\n"   // the centred pack
            "6.2 touch d began 55 164\n6.3 touch d ended 55 164\n"     // the grid's first tile
            "9.0 touch e began 240 380\n9.1 touch e ended 240 380\n"   // the intro's play
            "13.0 app terminate\n");
        const auto arguments = [&](std::vector<std::string> mode) {
            for (const char* argument : { "--bundle", ORVEL_GAME_BUNDLE, "--frames", "0", "--input-script" })
                mode.push_back(argument);
            mode.push_back(script);
            return mode;
        };
        VirtualDisplay display;
        std::unique_ptr<PlayerInWindow> windowed;
        if (display.isUp())
            windowed = std::make_unique<PlayerInWindow>(work, display,
                arguments({ "--window", "--window-scale", "0.5" }));
        const auto home = [&](const char* name) {
            return Environment{ { "SDL_AUDIODRIVER", "dummy" }, { "XDG_DATA_HOME", work / name } };
        };
        const ChildRun headless = RunChildProgram(ORVEL_PLAYER_PATH, arguments({}), home("headless"));
        ASSERT_EQ(headless.status, 0) << headless.output << headless.errors;
        const std::vector<std::string> loads = SceneLoads(headless.output);
        ASSERT_EQ(loads.size(), 3u) << "the menu, the level behind its intro and its play\n" << headless.output;
        const ChildRun realtime = RunChildProgram(ORVEL_PLAYER_PATH, arguments({ "--realtime" }), home("realtime"));
        EXPECT_EQ(realtime.status, 0) << realtime.output << realtime.errors;
        EXPECT_EQ(SceneLoads(realtime.output), loads) << realtime.output;
        if (!windowed)
            GTEST_SKIP() << "no virtual X server could start here: the window's run was not played";
        EXPECT_EQ(windowed->Wait(90), 0) << windowed->printed();
        EXPECT_EQ(SceneLoads(windowed->printed()), loads) << windowed->printed();
    }
}
