// The shell's cost over the engine's own paths, on one written bundle in the same run.
//
// ShellFrameAgainstPlayerLoop: a headless frame through the shell (the display link's call: the
// run-loop slice, input, PlayerLoopStep with its present) against PlayerLoop alone (which presents
// too), alternating on the same data. Counters: microseconds of each and their ratio.
//
// LaunchToFirstPresent: from the application delegate's launch to the first presented frame, in a
// child process per run (the engine starts once per process), split into the managed runtime, the
// engine without graphics, the device and surface, the engine's graphics start and the first level;
// against the engine's own start-up path alone (runtime, managed runtime, engine without and with
// graphics, first level; no launch screen, device or surface) on the same folder in another child.
// Counters: the phases in milliseconds and the ratio. Registered first: it forks, which must happen
// before the frame benchmark starts the engine in this process.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Common/HeadlessShell.h"
#include "Classes/ShellServices.h"
#include "Classes/EngineInterface.h"
#include "Classes/OrvelAppController.h"
#include "Classes/OrvelMain.h"
#include "Classes/RegisterMonoModules.h"
#include "External/iOS/CADisplayLink.h"
#include "External/iOS/NSBundle.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/UIApplication.h"
#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "PlatformDependent/iOS/PlatformServicesIPhone.h"
#include "PlatformDependent/iOS/ScreenManagerIPhone.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Classes/Shell/ShellTestBundle.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>

namespace
{
    TemporaryFolder* gBundle = nullptr;
    TemporaryFolder* gHome = nullptr;
    bool gBundleWritten = false;
    double gNow = 0;

    double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
    double ManualRealtime() { return gNow; }
    void QuietConsole(int, const char*, va_list) {}

    // The run as the player sets it up, on a manual clock; the delegate launched.
    void PrepareShell()
    {
        PrepareHeadlessShell(gBundle->Path(), gHome->Path(), &ManualRealtime);
    }

    // --- Launch ---------------------------------------------------------------------------

    struct LaunchFigures
    {
        double total = 0; // seconds from launch to the first present
        ShellStartTiming phases;
    };

    double gLaunchStart = 0;
    double gFirstPresent = 0;
    void NoteFirstPresent()
    {
        if (gFirstPresent == 0)
            gFirstPresent = Seconds();
    }

    // Runs `body` in a child that writes its figures through a pipe.
    bool InChild(LaunchFigures& figures, void (*body)(LaunchFigures&))
    {
        int channel[2];
        if (pipe(channel) != 0)
            return false;
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0)
        {
            close(channel[0]);
            LaunchFigures result;
            body(result);
            const ssize_t written = write(channel[1], &result, sizeof(result));
            _exit(written == sizeof(result) ? 0 : 1);
        }
        close(channel[1]);
        const bool read = child > 0 && ::read(channel[0], &figures, sizeof(figures)) == sizeof(figures);
        close(channel[0]);
        int status = 0;
        if (child > 0)
            waitpid(child, &status, 0);
        return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    void LaunchThroughTheShell(LaunchFigures& figures)
    {
        SetConsoleCallback(&QuietConsole);
        PrepareShell();
        SetMainDisplayPresentObserver(&NoteFirstPresent);
        gLaunchStart = Seconds();
        auto* controller = new OrvelAppController();
        controller->didFinishLaunchingWithOptions(UIApplication::sharedApplication(), UILaunchOptions());
        NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0, false);
        figures.total = gFirstPresent > 0 ? gFirstPresent - gLaunchStart : 0;
        figures.phases = GetShellStartTiming();
    }

    void EngineStartAlone(LaunchFigures& figures)
    {
        SetConsoleCallback(&QuietConsole);
        // The engine's folders and preferences are the platform's, as the shell installs them.
        InstallIPhonePlatformServices();
        const double start = Seconds();
        PlayerRuntimeInitialize();
        const std::string data = gBundle->Path() + "/Data";
        InstallScriptingServices();
        if (InitializeMonoRuntime({ data + "/Managed" }, data + "/Managed") && PlayerInitEngineNoGraphics(data, gBundle->Path()) &&
            PlayerInitEngineGraphics())
        {
            PlayerLoadFirstLevel();
            figures.total = Seconds() - start;
        }
    }

    void BM_LaunchToFirstPresent(benchmark::State& state)
    {
        if (!gBundleWritten)
        {
            state.SkipWithError("the bundle could not be written");
            return;
        }
        LaunchFigures shell, alone, sum, sumAlone;
        int runs = 0;
        for (auto _ : state)
        {
            if (!InChild(shell, &LaunchThroughTheShell) || !InChild(alone, &EngineStartAlone) || shell.total <= 0)
            {
                state.SkipWithError("a launch failed");
                return;
            }
            state.SetIterationTime(shell.total);
            sum.total += shell.total;
            sum.phases.managedRuntime += shell.phases.managedRuntime;
            sum.phases.engineWithoutGraphics += shell.phases.engineWithoutGraphics;
            sum.phases.deviceAndSurface += shell.phases.deviceAndSurface;
            sum.phases.engineGraphics += shell.phases.engineGraphics;
            sum.phases.firstLevel += shell.phases.firstLevel;
            sumAlone.total += alone.total;
            ++runs;
        }
        const double ms = 1000.0 / runs;
        state.counters["launch_ms"] = sum.total * ms;
        state.counters["managed_runtime_ms"] = sum.phases.managedRuntime * ms;
        state.counters["engine_no_graphics_ms"] = sum.phases.engineWithoutGraphics * ms;
        state.counters["device_surface_ms"] = sum.phases.deviceAndSurface * ms;
        state.counters["engine_graphics_ms"] = sum.phases.engineGraphics * ms;
        state.counters["first_level_ms"] = sum.phases.firstLevel * ms;
        state.counters["engine_alone_ms"] = sumAlone.total * ms;
        state.counters["ratio"] = sumAlone.total > 0 ? sum.total / sumAlone.total : 0;
    }
    BENCHMARK(BM_LaunchToFirstPresent)->Iterations(FullOrBrief(3, 1))->UseManualTime()->Unit(benchmark::kMillisecond);

    // --- Frames ---------------------------------------------------------------------------

    OrvelAppController* gController = nullptr;

    bool StartShellInProcess()
    {
        PrepareShell();
        gController = new OrvelAppController();
        gController->didFinishLaunchingWithOptions(UIApplication::sharedApplication(), UILaunchOptions());
        NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0, false);
        return gController->displayLink() != nullptr;
    }

    void BM_ShellFrameAgainstPlayerLoop(benchmark::State& state)
    {
        if (gBundleWritten && !gController)
            StartShellInProcess();
        if (!gBundleWritten || !gController || !gController->displayLink())
        {
            state.SkipWithError("the bundle could not be written or the shell did not start");
            return;
        }
        // Every refresh a frame, as the default bundle's target of 60 asks.
        SetTargetFrameRate(60);
        double shell = 0, loop = 0;
        long long frames = 0;
        const long long engineFramesBefore = GetShellEngineFrameCount();
        for (auto _ : state)
        {
            // Both advance the clock by one refresh; the order alternates, so neither always pays
            // for the other's rendering still in flight.
            const bool shellFirst = (frames & 1) == 0;
            double shellSeconds = 0, loopSeconds = 0;
            for (int part = 0; part < 2; ++part)
            {
                gNow += CADisplayLink::kRefreshPeriod;
                const double start = Seconds();
                if ((part == 0) == shellFirst)
                {
                    NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0, false);
                    shellSeconds = Seconds() - start;
                }
                else
                {
                    PlayerLoop();
                    loopSeconds = Seconds() - start;
                }
            }
            shell += shellSeconds;
            loop += loopSeconds;
            ++frames;
            state.SetIterationTime(shellSeconds);
        }
        state.counters["shell_engine_frames_per_call"] = double(GetShellEngineFrameCount() - engineFramesBefore) / frames;
        state.counters["shell_frame_us"] = shell / frames * 1e6;
        state.counters["player_loop_us"] = loop / frames * 1e6;
        state.counters["ratio"] = loop > 0 ? shell / loop : 0;
    }
    BENCHMARK(BM_ShellFrameAgainstPlayerLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    // The bundle is written, and the launches forked, before this process starts the engine.
    TemporaryFolder bundle;
    TemporaryFolder home;
    gBundle = &bundle;
    gHome = &home;
    LifecycleTest::TestDataFolderOptions options;
    options.objectsPerLevel = 400;
    options.groupSize = 10;
    options.levelNames = { "Levels/Start.level" };
    gBundleWritten = ShellTest::WriteBundle(bundle.Path(), nullptr, options);

    benchmark::Initialize(&argc, argv);
    SetConsoleCallback(&QuietConsole);
    // Registered in this order: the launches fork before the frames start the engine here.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gController)
        PlayerShutdown();
    return 0;
}
