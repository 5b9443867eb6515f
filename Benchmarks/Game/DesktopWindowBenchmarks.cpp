// The game's bundle played in a window of a virtual X server (Xvfb) against the same bundle
// headless, in one run. A window is chosen before the process's first GL context, so each side is
// a child process of this one that starts the shell on a manual clock (a frame per display
// refresh, the same taps through the input-script feeder) and reports its sums through a pipe.
//
// The two sides take turns, headless first, five rounds (one under CTest's brief run), so that a
// change of the machine's load falls on both; each figure is the median of its rounds, and each
// ratio the median of the rounds' own ratios.
//
// WindowedFrameByPhase: the main thread's time per frame of the settled main menu and of a level
// in play, by phase (scripts, physics, animation and skinning, rendering, the window's present:
// the main thread handing the frame to the window's presenting thread and waiting for the image
// the next frame draws into; the pacing wait: the headless present waiting for the driver to
// finish the frame before last, as the driver holds at most two presented frames undrawn; and the
// rest of the frame), windowed against headless (the ratios of whole frames). Beside the phases,
// not in them, window_thread: the presenting thread's milliseconds per frame (waiting for the
// frame to be drawn, its copy into the window). Both run on Mesa's software renderer.
//
// WindowInputLatency: the windowed side, in the level: a left-button press posted to the window
// system's event queue, and the frames run until the touch is in the engine's touch table (1: the
// next frame has it).
//
// Skipped where no virtual X server can start.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Common/GameTaps.h"
#include "Benchmarks/Common/HeadlessShell.h"
#include "Classes/EngineInterface.h"
#include "Classes/OrvelAppController.h"
#include "External/iOS/CADisplayLink.h"
#include "External/iOS/DesktopWindow.h"
#include "External/iOS/EAGL.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/UIApplication.h"
#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/Misc/PlayerFrameTimings.h"
#include "Tests/Common/VirtualDisplay.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    const double kMenuFrom = 1.5, kMenuTo = 2.9;  // the idle main menu before the first tap
    const double kPlayFrom = 12.0;                // the level in play after the intro's play
    const int kPlayTurns = 120;

    double gNow = 0;
    double ManualRealtime() { return gNow; }
    double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
    double Ms(std::uint64_t ticks) { return double(ticks) * 1e-6; }

    PlayerFrameTimings gAtPresent = {};
    bool gPresented = false;
    void NotePresent()
    {
        gAtPresent = GetPlayerFrameTimings();
        gPresented = true;
    }

    struct Sums
    {
        double wall = 0, scripts = 0, physics = 0, animation = 0, rendering = 0, window = 0, pacing = 0, thread = 0;
        int frames = 0;
        void Add(double wallMs, double windowMs, double pacingMs)
        {
            wall += wallMs;
            scripts += Ms(gAtPresent.fixedBehaviourTime + gAtPresent.behaviourTime + gAtPresent.delayedCallTime);
            physics += Ms(gAtPresent.physicsTime);
            animation += Ms(gAtPresent.animationTime + gAtPresent.skinningTime);
            rendering += Ms(gAtPresent.renderTime);
            window += windowMs;
            pacing += pacingMs;
            ++frames;
        }
    };

    // One display refresh; the presented frame's wall and window milliseconds go to `sums`.
    void Turn(Sums* sums)
    {
        gNow += CADisplayLink::kRefreshPeriod;
        gPresented = false;
        const double start = Seconds();
        const double showing = DesktopWindow::showingSeconds();
        const double pacing = EAGLContext::framePacingWaitSeconds();
        const double thread = DesktopWindow::presentingThreadSeconds();
        NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0, false);
        if (sums && gPresented)
            sums->Add((Seconds() - start) * 1000.0, (DesktopWindow::showingSeconds() - showing) * 1000.0,
                (EAGLContext::framePacingWaitSeconds() - pacing) * 1000.0);
        // The presenting thread works beside the main thread, in whichever turn.
        if (sums)
            sums->thread += (DesktopWindow::presentingThreadSeconds() - thread) * 1000.0;
    }

    void Report(std::ostream& out, const char* name, const Sums& s)
    {
        const double n = s.frames > 0 ? s.frames : 1;
        out << name << "_frames " << s.frames << "\n" << name << "_frame_ms " << s.wall / n << "\n"
            << name << "_scripts_ms " << s.scripts / n << "\n" << name << "_physics_ms " << s.physics / n << "\n"
            << name << "_animation_ms " << s.animation / n << "\n" << name << "_rendering_ms " << s.rendering / n << "\n"
            << name << "_window_present_ms " << s.window / n << "\n" << name << "_pacing_wait_ms " << s.pacing / n << "\n"
            << name << "_window_thread_ms " << s.thread / n << "\n"
            << name << "_rest_ms " << (s.wall - s.scripts - s.physics - s.animation - s.rendering - s.window - s.pacing) / n
            << "\n";
    }

    // The frames until a press posted to the window reaches the touch table (0 when none does).
    int PressLatency()
    {
        const std::uint32_t before = GetTouchCount();
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = SDL_BUTTON_LEFT;
        press.button.state = SDL_PRESSED;
        press.button.clicks = 1;
        // The middle of the window, which the screen fills in height.
        int width = 0, height = 0;
        SDL_Window* window = SDL_GetMouseFocus() ? SDL_GetMouseFocus() : SDL_GetWindowFromID(1);
        if (window)
        {
            SDL_GetWindowSize(window, &width, &height);
            press.button.windowID = SDL_GetWindowID(window);
        }
        press.button.x = width / 2;
        press.button.y = height / 2;
        SDL_PushEvent(&press);
        for (int frames = 1; frames <= 10; ++frames)
        {
            Turn(nullptr);
            if (GetTouchCount() > before)
            {
                SDL_Event release = press;
                release.type = SDL_MOUSEBUTTONUP;
                release.button.state = SDL_RELEASED;
                SDL_PushEvent(&release);
                Turn(nullptr);
                return frames;
            }
        }
        return 0;
    }

    // One side, in a child process: its figures as "name value" lines on `out`.
    void PlaySide(bool windowed, const std::string& display, std::ostream& out)
    {
        TemporaryFolder home;
        if (windowed)
        {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::string error;
            if (!DesktopWindow::start(DesktopWindowSettings(), error))
            {
                out << "error " << error << "\n";
                return;
            }
        }
        const std::string script = home / "input.txt";
        std::ofstream(script) << kGameTapsToLevel;
        PrepareHeadlessShell(ORVEL_GAME_BUNDLE_DIR, home.Path(), &ManualRealtime);
        if (!LoadInputScript(script.c_str()))
        {
            out << "error the input script\n";
            return;
        }
        SetMainDisplayPresentObserver(&NotePresent);
        OrvelAppController* controller = new OrvelAppController();
        controller->didFinishLaunchingWithOptions(UIApplication::sharedApplication(), UILaunchOptions());
        Sums menu, play;
        while (gNow < kPlayFrom && !IsEngineQuit())
            Turn(gNow >= kMenuFrom && gNow <= kMenuTo ? &menu : nullptr);
        for (int i = 0; i < kPlayTurns && !IsEngineQuit(); ++i)
            Turn(&play);
        Report(out, "menu", menu);
        Report(out, "level", play);
        if (windowed)
            out << "input_latency_frames " << PressLatency() << "\n" << "shown_frames " << DesktopWindow::shownFrameCount() << "\n";
    }

    std::map<std::string, std::string> RunSide(bool windowed, const std::string& display)
    {
        int fds[2];
        std::map<std::string, std::string> figures;
        if (pipe(fds) != 0)
            return figures;
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0)
        {
            close(fds[0]);
            std::ostringstream out;
            PlaySide(windowed, display, out);
            const std::string text = out.str();
            if (write(fds[1], text.data(), text.size()) < 0)
                _exit(2);
            close(fds[1]);
            // The engine's teardown is not what is measured: the child ends here.
            _exit(0);
        }
        close(fds[1]);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
        {
            const std::size_t space = line.find(' ');
            if (space != std::string::npos)
                figures[line.substr(0, space)] = line.substr(space + 1);
        }
        return figures;
    }

    double Figure(const std::map<std::string, std::string>& figures, const std::string& name)
    {
        auto found = figures.find(name);
        return found == figures.end() ? 0.0 : std::atof(found->second.c_str());
    }

    using Figures = std::map<std::string, std::string>;
    std::vector<Figures> gWindowedRounds, gHeadlessRounds;
    Figures gWindowed, gHeadless;
    bool gRan = false, gHadDisplay = false;

    double Median(std::vector<double> values)
    {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    // Each numeric figure's median over the rounds; an error of any round stands for the side.
    Figures MedianOf(const std::vector<Figures>& rounds)
    {
        Figures medians;
        for (const Figures& round : rounds)
            for (const auto& [name, value] : round)
            {
                if (name == "error")
                    medians[name] = value;
                else if (!medians.count(name))
                {
                    std::vector<double> values;
                    for (const Figures& each : rounds)
                        values.push_back(std::atof(each.count(name) ? each.at(name).c_str() : "0"));
                    medians[name] = std::to_string(Median(values));
                }
            }
        return medians;
    }

    void RunBothSides()
    {
        if (gRan)
            return;
        gRan = true;
        VirtualDisplay display;
        gHadDisplay = display.isUp();
        if (!gHadDisplay)
            return;
        const int rounds = BenchmarkBrief() ? 1 : 5;
        for (int round = 0; round < rounds; ++round)
        {
            gHeadlessRounds.push_back(RunSide(false, display.name()));
            gWindowedRounds.push_back(RunSide(true, display.name()));
        }
        gHeadless = MedianOf(gHeadlessRounds);
        gWindowed = MedianOf(gWindowedRounds);
    }

    // The median over the rounds of the windowed frame against the headless one of the same round.
    double MedianRatio(const std::string& figure)
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < gHeadlessRounds.size(); ++i)
        {
            const double headless = Figure(gHeadlessRounds[i], figure);
            if (headless > 0)
                ratios.push_back(Figure(gWindowedRounds[i], figure) / headless);
        }
        return Median(ratios);
    }

    void BM_WindowedFrameByPhase(benchmark::State& state)
    {
        RunBothSides();
        if (!gHadDisplay)
        {
            state.SkipWithError("no virtual X server could start here");
            return;
        }
        if (gWindowed.count("error") || gHeadless.count("error") || Figure(gWindowed, "level_frames") == 0 ||
            Figure(gHeadless, "level_frames") == 0)
        {
            state.SkipWithError(("a side did not play: " + (gWindowed.count("error") ? gWindowed["error"] : gHeadless["error"])).c_str());
            return;
        }
        for (auto _ : state)
        {
            state.SetIterationTime(Figure(gWindowed, "level_frame_ms") / 1000.0);
            for (const char* scene : { "menu", "level" })
            {
                const std::string s = scene;
                for (const char* phase : { "frame", "scripts", "physics", "animation", "rendering", "window_present", "pacing_wait",
                         "rest", "window_thread" })
                {
                    const std::string name = s + "_" + phase + "_ms";
                    state.counters["window_" + name] = Figure(gWindowed, name);
                    state.counters["headless_" + name] = Figure(gHeadless, name);
                }
                state.counters[s + "_window_vs_headless"] = MedianRatio(s + "_frame_ms");
            }
        }
    }
    BENCHMARK(BM_WindowedFrameByPhase)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

    void BM_WindowInputLatency(benchmark::State& state)
    {
        RunBothSides();
        if (!gHadDisplay || Figure(gWindowed, "shown_frames") == 0)
        {
            state.SkipWithError("no window was shown here");
            return;
        }
        for (auto _ : state)
        {
            const double frames = Figure(gWindowed, "input_latency_frames");
            state.SetIterationTime(frames * CADisplayLink::kRefreshPeriod);
            state.counters["frames_to_touch_table"] = frames;
            state.counters["shown_frames"] = Figure(gWindowed, "shown_frames");
        }
    }
    BENCHMARK(BM_WindowInputLatency)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
