// The game's own bundle (the build's GameBundle, copied into a temporary folder) started and
// played headless in this process as the player runs it: the shell launched on a manual clock, a
// frame per display refresh, taps fed through the input-script feeder. The benchmarks share the
// one start and run in order, each once.
//
// GameStartupToBootFrame: from the application's launch to the first presented frame of the boot
// scene, split into the managed runtime, the global managers (read before and after graphics), the
// built-in resources, the device and surface, the rest of the engine's graphics start (with the
// wait for the loading thread's set-up shown apart), the first level and the time to its first
// present; against a whole-file load of the files the start-up read (the ratio). The whole-file
// load reads copies of those files under other names through the persistent manager in this
// process, making and reading every object, and throws the objects away unwoken. Beside it, the
// boot screen's frames up to the menu's first presented frame: the longest of them, and the one
// that activates the menu, split into its integration (with its objects' awake and the unloading of
// the unused assets the boot scene left), the scripts' update passes and the rendering, and, across
// all of them, the managed methods the main thread compiled just in time and the time that took
// (with its share of the frame), and the pages the main thread touched for the first time (each a
// fault, which a virtual machine makes costly).
// The boot frames before the activation (their sum), the menu's read on the loading thread, and
// the menu's warm-up: the methods the shell compiled for the menu ahead of its activation and the
// time that took (ORVEL_BENCH_NO_WARMUP=1 in the environment turns it off, for the figures without).
//
// LevelTapToFirstFrame: the menu is played by taps to the first tile of the level grid (Play, the
// mode button, the centred pack, the tile); from that tap to the level's first presented frame,
// split into the fade (the tap to the level's load being queued), the load (the loading thread's
// read, and the waits before and after it), the unload of the menu's objects, the rest of the
// main-thread integration, and waking the level's objects; against a whole-file load of the level's
// two files (the ratio). The level is the one the tile loads, named from the bundle's scene list.
//
// LevelFrameByPhase: the level's intro is played away and the frames of 120 refreshes of play (30
// in a brief run, as CTest runs it) are timed, in milliseconds by loop phase: scripts, physics,
// animation and skinning, particles (the main thread's two particle steps, with the wait for their
// jobs), rendering (up to the loop's present), the present (from the start of the shell's present
// of the frame to the end of the turn: the display's present and the loop's last steps; the
// shell's present alone beside it) and the rest of the frame (time, input, audio and messages,
// which the loop does not time apart); against the frames of the settled main menu before the
// first tap (the ratio of whole frames).
// Headless on Mesa's software renderer. Beside the phases: the main thread's own processor time
// per frame and the rest of the frame, in which it waited (for the renderer's threads to finish
// the frame before, or for the processor), the processor time of the process's other threads per
// frame (the software renderer's threads, which draw the frame), the GL calls and draw calls per
// frame, the part of the present that waited for the renderer to finish the frame before last
// (headless, the driver holds at most two presented frames undrawn) and the present's own rest,
// and the wait for what the renderer still had to draw after the last timed frame.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Common/GameTaps.h"
#include "Benchmarks/Common/HeadlessShell.h"
#include "Classes/EngineInterface.h"
#include "Classes/MenuWarmup.h"
#include "Classes/OrvelAppController.h"
#include "Classes/OrvelMain.h"
#include "Classes/RegisterMonoModules.h"
#include "External/iOS/CADisplayLink.h"
#include "External/iOS/EAGL.h"
#include "External/iOS/NSBundle.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/UIApplication.h"
#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "PlatformDependent/iOS/ScreenManagerIPhone.h"
#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerFrameTimings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Mono/ManagedCompileTimer.h"
#include "Runtime/Mono/ManagedWarmup.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{
    // The scenes of the scene list that are not levels: the boot scene, the menu, the achievements.
    const char* const kSceneNamesBeforeLevels[] = { "Start", "Menu", "Achievements" };
    // The copies read by the whole-file loads carry this prefix beside the originals.
    const char* const kCopyPrefix = "wholefile-";

    const double kTileTapTime = 8.3;      // the tile's tap ends: the button acts
    const double kMenuFramesFrom = 1.5;   // the idle main menu, settled, before the first tap
    const double kMenuFramesTo = 2.9;
    const double kPlayFramesFrom = 12.0;  // the level in play after the intro's play
    const int kPlayTurns = FullOrBrief(120, 30);   // display refreshes; the game presents at its own rate
    const double kGiveUpTime = 25.0;

    std::string gBundle;
    std::string gHome;
    bool gPrepared = false;
    double gNow = 0;
    double ManualRealtime() { return gNow; }
    double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

    // What the console printed that the benchmarks read: the engine's unload time of a level change.
    double gLastUnloadMs = -1;
    void ReadConsole(int, const char* format, va_list args)
    {
        char line[1024];
        std::vsnprintf(line, sizeof(line), format, args);
        double ms = 0;
        if (std::sscanf(line, "UnloadTime: %lf ms", &ms) == 1)
            gLastUnloadMs = ms;
    }

    // --- The run --------------------------------------------------------------------------

    struct FrameSums
    {
        double wall = 0, scripts = 0, physics = 0, animation = 0, particles = 0, render = 0, present = 0, displayPresent = 0, pacingWait = 0;
        double cpu = 0, otherCpu = 0, glCalls = 0, drawCalls = 0;
        int frames = 0;
    };

    struct Run
    {
        OrvelAppController* controller = nullptr;
        double launchStart = 0, firstPresent = 0;
        std::vector<std::string> startupFiles;   // the data files open at the boot scene's first frame
        // The frame under way: its start on the wall clock and whether its present was seen.
        double frameStart = 0;
        bool presented = false;
        PlayerFrameTimings atPresent = {};
        double presentStartedAt = 0, presentedAt = 0;
        // The particle steps' running sum at the frame's start and at its present.
        std::uint64_t particlesAtStart = 0, particlesAtPresent = 0;
        FrameSums menu;
    };
    Run gRun;

    double TicksToMs(std::uint64_t ticks) { return double(ticks) * 1e-6; }

    double ClockSeconds(clockid_t clock)
    {
        timespec now;
        clock_gettime(clock, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }

    // The page faults of the calling thread so far (the main thread's, where it is called).
    long MainThreadPageFaults()
    {
        rusage usage{};
        return getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_minflt + usage.ru_majflt : 0;
    }

    // The turn under way: its processor time on the main thread, its GL calls and draw calls.
    struct TurnCosts
    {
        double cpuSeconds = 0, processCpuSeconds = 0, pacingWaitSeconds = 0;
        std::uint64_t glCalls = 0, drawCalls = 0;
    };
    TurnCosts gTurn;

    // The engine's frames from launch up to the menu's first presented frame, timed one by one
    // through the shell's frame observer: the launch's own run-loop turn already runs frames (the
    // display link fires while it is busy), and each counts. The frame in which the loaded level
    // changes is the menu's activation.
    struct BootFrames
    {
        bool watching = false, menuShown = false, presentedInFrame = false;
        int frames = 0, bootLevel = -1, levelAtStart = -1;
        double startedAt = 0, cpuAtStart = 0;
        long faultsAtStart = 0, activationFaults = 0;
        ManagedCompileTotals compiledAtStart;
        double longestMs = 0, beforeActivationMs = 0, activationMs = 0, activationCpuMs = 0, activationCompileMs = 0, menuPresentedAt = 0;
        std::int64_t activationMethods = 0;
        PlayerFrameTimings activationPhases = {};
    };
    BootFrames gBoot;

    void NoteBootFrame(bool starting)
    {
        if (!gBoot.watching || gBoot.menuShown)
            return;
        const int level = GetLoadedLevelIndex();
        if (starting)
        {
            gBoot.startedAt = Seconds();
            gBoot.cpuAtStart = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
            gBoot.faultsAtStart = MainThreadPageFaults();
            gBoot.compiledAtStart = GetManagedCompileTotals();
            gBoot.levelAtStart = level;
            gBoot.presentedInFrame = false;
            if (gBoot.bootLevel < 0)
                gBoot.bootLevel = level;
            return;
        }
        const double ms = (Seconds() - gBoot.startedAt) * 1000.0;
        ++gBoot.frames;
        gBoot.longestMs = std::max(gBoot.longestMs, ms);
        if (gBoot.activationMs == 0 && level == gBoot.levelAtStart)
            gBoot.beforeActivationMs += ms;
        if (level != gBoot.levelAtStart && gBoot.activationMs == 0)
        {
            const ManagedCompileTotals compiled = GetManagedCompileTotals();
            gBoot.activationMs = ms;
            gBoot.activationCpuMs = (ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - gBoot.cpuAtStart) * 1000.0;
            gBoot.activationCompileMs = (compiled.mainThreadSeconds - gBoot.compiledAtStart.mainThreadSeconds) * 1000.0;
            gBoot.activationMethods = compiled.mainThreadMethods - gBoot.compiledAtStart.mainThreadMethods;
            gBoot.activationFaults = MainThreadPageFaults() - gBoot.faultsAtStart;
            gBoot.activationPhases = gRun.atPresent;
        }
        if (level != gBoot.bootLevel && !IsLoadingLevel() && gBoot.presentedInFrame)
        {
            gBoot.menuShown = true;
            gBoot.menuPresentedAt = gRun.presentedAt;
        }
    }

    void CountDraws(const char* functionName, void*)
    {
        if (std::strncmp(functionName, "glDraw", 6) == 0)
            ++gTurn.drawCalls;
    }

    void NotePresent()
    {
        const double now = Seconds();
        if (gRun.firstPresent == 0)
            gRun.firstPresent = now;
        gRun.presented = true;
        gRun.presentedAt = now;
        gRun.presentStartedAt = GetMainDisplayPresentStartSeconds();
        // The sums of the frame being presented: the loop zeroes them after the present.
        gRun.atPresent = GetPlayerFrameTimings();
        gRun.particlesAtPresent = GetPlayerParticleStepTicks();
        gBoot.presentedInFrame = true;
    }

    // One display refresh: the clock moves on and the run loop turns (timers, input, the frame).
    // Returns the turn's wall seconds.
    double Turn()
    {
        gNow += CADisplayLink::kRefreshPeriod;
        gRun.presented = false;
        gRun.frameStart = Seconds();
        gRun.particlesAtStart = gRun.particlesAtPresent = GetPlayerParticleStepTicks();
        const double cpuStart = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double processStart = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const std::uint64_t glStart = GetGLCallCount();
        const double pacingStart = EAGLContext::framePacingWaitSeconds();
        gTurn.drawCalls = 0;
        NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0, false);
        gTurn.pacingWaitSeconds = EAGLContext::framePacingWaitSeconds() - pacingStart;
        gTurn.cpuSeconds = ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
        gTurn.processCpuSeconds = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        gTurn.glCalls = GetGLCallCount() - glStart;
        return Seconds() - gRun.frameStart;
    }

    void AddFrame(FrameSums& sums, double wallSeconds)
    {
        const PlayerFrameTimings& t = gRun.atPresent;
        sums.wall += wallSeconds * 1000.0;
        sums.scripts += TicksToMs(t.fixedBehaviourTime + t.behaviourTime + t.delayedCallTime);
        sums.physics += TicksToMs(t.physicsTime);
        sums.animation += TicksToMs(t.animationTime + t.skinningTime);
        sums.particles += TicksToMs(gRun.particlesAtPresent - gRun.particlesAtStart);
        // From the start of the shell's present to the end of the turn: the display's present
        // itself and the loop's last steps.
        sums.present += (gRun.frameStart + wallSeconds - gRun.presentStartedAt) * 1000.0;
        // Of that, the shell's present of the frame whole (the observer is told at its end).
        sums.displayPresent += (gRun.presentedAt - gRun.presentStartedAt) * 1000.0;
        // Of that, the wait for the driver to finish the frame before last (headless frames in flight).
        sums.pacingWait += gTurn.pacingWaitSeconds * 1000.0;
        sums.render += TicksToMs(t.renderTime);
        sums.cpu += gTurn.cpuSeconds * 1000.0;
        sums.otherCpu += (gTurn.processCpuSeconds - gTurn.cpuSeconds) * 1000.0;
        sums.glCalls += double(gTurn.glCalls);
        sums.drawCalls += double(gTurn.drawCalls);
        ++sums.frames;
    }

    std::string DataFile(const std::string& name) { return gBundle + "/Data/" + name; }

    // The data files of the bundle that the persistent manager has open.
    std::vector<std::string> OpenDataFiles()
    {
        std::vector<std::string> open;
        PersistentManager* manager = GetPersistentManagerPtr();
        if (manager == nullptr)
            return open;
        for (const auto& entry : std::filesystem::directory_iterator(gBundle + "/Data"))
        {
            if (!entry.is_regular_file())
                continue;
            const std::string name = entry.path().filename().string();
            const bool builtin = name == "orvel default resources";
            if (manager->IsFileOpen(builtin ? "library/orvel default resources" : name))
                open.push_back(name);
        }
        return open;
    }

    struct WholeFileJob
    {
        std::vector<std::string> copies;
        bool read = true;
        double seconds = 0;
    };
    void* ReadWholeFiles(void* data)
    {
        WholeFileJob& job = *static_cast<WholeFileJob*>(data);
        PersistentManager& manager = GetPersistentManager();
        const double start = Seconds();
        for (const std::string& copy : job.copies)
            job.read = manager.LoadFileThreaded(copy, nullptr, nullptr, -1, false, nullptr) == kLoadFileSuccess && job.read;
        job.seconds = Seconds() - start;
        return nullptr;
    }

    // Reads every object of copies of the given data files through the persistent manager on a
    // thread of its own (made, read and thread-woken, as the loading thread reads a level), then
    // throws them away unwoken and forgets the copies. Milliseconds, or a negative value when a
    // copy could not be made or read, or other loaded objects were waiting for integration.
    double WholeFileLoadMs(const std::vector<std::string>& files, int& objects)
    {
        objects = 0;
        PersistentManager& manager = GetPersistentManager();
        if (files.empty() || manager.HasPendingIntegration() || IsLoadingLevel())
            return -1;
        WholeFileJob job;
        std::vector<std::string>& copies = job.copies;
        for (const std::string& file : files)
        {
            const std::string copy = kCopyPrefix + file;
            std::error_code error;
            std::filesystem::copy_file(DataFile(file), DataFile(copy), std::filesystem::copy_options::overwrite_existing, error);
            if (error)
                return -1;
            copies.push_back(copy);
        }
        Thread thread;
        thread.SetName("WholeFileLoad");
        thread.Run(&ReadWholeFiles, &job);
        thread.WaitForExit();
        const bool read = job.read;
        const double ms = job.seconds * 1000.0;
        AwakeQueue queue;
        manager.MoveIntegrationListToAwakeQueue(queue);
        for (int category = 0; category < AwakeQueue::kMaxQueues; ++category)
        {
            for (const AwakeQueue::Item& item : queue.GetItems(category))
            {
                DeleteObjectMemory(item.object);
                ++objects;
            }
        }
        queue.ClearAll();
        for (const std::string& copy : copies)
        {
            manager.RemoveFileMappings(copy);
            manager.UnloadStream(copy);
            std::remove(DataFile(copy).c_str());
        }
        return read ? ms : -1;
    }

    std::string LoadedLevelName()
    {
        BuildSettings* settings = GetBuildSettings();
        const int index = GetLoadedLevelIndex();
        return settings != nullptr && index >= 0 ? settings->GetLevelName(index) : std::string();
    }

    bool IsLevelScene(const std::string& name)
    {
        if (name.empty())
            return false;
        for (const char* scene : kSceneNamesBeforeLevels)
            if (name == scene)
                return false;
        return true;
    }

    // One turn; a presented frame whose clock lies inside the menu's idle stretch is summed as
    // the menu's.
    void MenuTurn()
    {
        const double wall = Turn();
        if (gRun.presented && gNow >= kMenuFramesFrom && gNow <= kMenuFramesTo)
            AddFrame(gRun.menu, wall);
    }

    // Turns until the clock reaches the time (or the engine quits).
    void TurnUntil(double time)
    {
        while (gNow + 1e-9 < time && !IsEngineQuit())
            MenuTurn();
    }

    // --- Benchmarks -----------------------------------------------------------------------

    void BM_GameStartupToBootFrame(benchmark::State& state)
    {
        if (!gPrepared)
        {
            state.SkipWithError("the game's bundle could not be copied or the input script written");
            return;
        }
        for (auto _ : state)
        {
            if (gRun.controller != nullptr)
            {
                state.SkipWithError("the game starts once per process");
                return;
            }
            SetMainDisplayPresentObserver(&NotePresent);
            SetPlayerLoopStepObserver(&NoteBootFrame);
            gBoot.watching = true;
            SetMenuWarmupEnabled(std::getenv("ORVEL_BENCH_NO_WARMUP") == nullptr);
            gRun.launchStart = Seconds();
            gRun.controller = new OrvelAppController();
            gRun.controller->didFinishLaunchingWithOptions(UIApplication::sharedApplication(), UILaunchOptions());
            NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0, false);
            for (int turns = 0; gRun.firstPresent == 0 && turns < 10 && !IsEngineQuit(); ++turns)
                Turn();
            if (gRun.firstPresent == 0 || !IsFirstLevelLoaded())
            {
                state.SkipWithError("the game did not start to its first frame");
                return;
            }
            const double launchMs = (gRun.firstPresent - gRun.launchStart) * 1000.0;
            gRun.startupFiles = OpenDataFiles();
            const PreloadLevelTiming firstLevelLoad = GetLastPreloadLevelTiming();
            const LevelIntegrationTiming firstLevelIntegration = GetLastLevelIntegrationTiming();
            // The boot scene loads the menu at once: the frames from launch run up to the menu's
            // first presented frame, the one that activates it among them (see NoteBootFrame);
            // the whole-file load waits until that is done.
            while (!gBoot.menuShown && gNow < kMenuFramesFrom && !IsEngineQuit())
                Turn();
            gBoot.watching = false;
            const LevelIntegrationTiming menuIntegration = GetLastLevelIntegrationTiming();
            const UnloadUnusedAssetsStatistics menuUnloadUnused = GetLastUnloadUnusedAssetsStatistics();
            while ((IsLoadingLevel() || GetPersistentManager().HasPendingIntegration()) && gNow < kMenuFramesFrom && !IsEngineQuit())
                MenuTurn();
            int objects = 0;
            const double wholeMs = WholeFileLoadMs(gRun.startupFiles, objects);
            const ShellStartTiming& shell = GetShellStartTiming();
            const PlayerStartTiming& engine = GetPlayerStartTiming();
            state.SetIterationTime(launchMs / 1000.0);
            state.counters["launch_to_boot_frame_ms"] = launchMs;
            state.counters["managed_runtime_ms"] = shell.managedRuntime * 1000.0;
            state.counters["global_managers_ms"] = engine.globalManagersSeconds * 1000.0;
            state.counters["builtin_resources_ms"] = engine.builtinResourcesSeconds * 1000.0;
            state.counters["loading_thread_wait_ms"] = engine.loadingThreadWaitSeconds * 1000.0;
            state.counters["engine_no_graphics_ms"] = shell.engineWithoutGraphics * 1000.0;
            state.counters["device_surface_ms"] = shell.deviceAndSurface * 1000.0;
            state.counters["engine_graphics_ms"] = shell.engineGraphics * 1000.0;
            state.counters["first_level_ms"] = engine.firstLevelSeconds * 1000.0;
            state.counters["first_level_read_ms"] = firstLevelLoad.readSeconds * 1000.0;
            state.counters["first_level_awake_ms"] = firstLevelIntegration.awakeSeconds * 1000.0;
            state.counters["files_read"] = double(gRun.startupFiles.size());
            state.counters["whole_file_objects"] = objects;
            state.counters["whole_file_load_ms"] = wholeMs;
            state.counters["launch_vs_whole_file"] = wholeMs > 0 ? launchMs / wholeMs : 0.0;
            state.counters["boot_frames_to_menu"] = gBoot.frames;
            state.counters["launch_to_menu_frame_ms"] = gBoot.menuShown ? (gBoot.menuPresentedAt - gRun.launchStart) * 1000.0 : -1.0;
            state.counters["longest_boot_frame_ms"] = gBoot.longestMs;
            state.counters["menu_activation_frame_ms"] = gBoot.activationMs;
            state.counters["boot_frames_before_activation_ms"] = gBoot.beforeActivationMs;
            // The menu's read on the loading thread, which the boot frames overlap.
            state.counters["menu_read_ms"] = GetLastPreloadLevelTiming().readSeconds * 1000.0;
            // The menu's warm-up (Classes/MenuWarmup.h): the methods it compiled in the boot
            // frames and after, and its lines that named no method.
            const ManagedWarmupTotals warmup = GetManagedWarmupTotals();
            state.counters["warmup_methods"] = warmup.compiled;
            state.counters["warmup_unresolved"] = warmup.unresolved;
            state.counters["warmup_ms"] = warmup.seconds * 1000.0;
            // The main thread's processor time in that frame: on a machine busy with other work
            // the wall time grows with the wait for a processor, this much less.
            state.counters["menu_activation_cpu_ms"] = gBoot.activationCpuMs;
            state.counters["menu_integrate_ms"] = menuIntegration.integrateSeconds * 1000.0;
            state.counters["menu_awake_ms"] = menuIntegration.awakeSeconds * 1000.0;
            state.counters["menu_unload_unused_ms"] = menuUnloadUnused.totalMs;
            state.counters["menu_activation_compile_ms"] = gBoot.activationCompileMs;
            state.counters["menu_activation_compiled_methods"] = double(gBoot.activationMethods);
            state.counters["menu_activation_page_faults"] = double(gBoot.activationFaults);
            state.counters["menu_activation_compile_share"] = gBoot.activationMs > 0 ? gBoot.activationCompileMs / gBoot.activationMs : 0.0;
            state.counters["menu_activation_scripts_ms"] = TicksToMs(gBoot.activationPhases.behaviourTime + gBoot.activationPhases.fixedBehaviourTime
                + gBoot.activationPhases.delayedCallTime);
            state.counters["menu_activation_render_ms"] = TicksToMs(gBoot.activationPhases.renderTime);
        }
    }
    BENCHMARK(BM_GameStartupToBootFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

    void BM_LevelTapToFirstFrame(benchmark::State& state)
    {
        if (gRun.controller == nullptr || IsEngineQuit())
        {
            state.SkipWithError("needs the started game");
            return;
        }
        for (auto _ : state)
        {
            // Up to the turn that delivers the tile's tap; the tap acts within that turn.
            TurnUntil(kTileTapTime - CADisplayLink::kRefreshPeriod / 2);
            const int menuIndex = GetLoadedLevelIndex();
            gLastUnloadMs = -1;
            Turn();
            const double tapAt = gRun.frameStart;
            double levelPresentedAt = 0;
            int frames = 1;
            while (gNow < kGiveUpTime && !IsEngineQuit())
            {
                if (GetLoadedLevelIndex() != menuIndex && !IsLoadingLevel() && gRun.presented)
                {
                    levelPresentedAt = gRun.presentedAt;
                    break;
                }
                Turn();
                ++frames;
            }
            const std::string level = LoadedLevelName();
            if (levelPresentedAt == 0 || !IsLevelScene(level))
            {
                state.SkipWithError(("the tile did not open a level (loaded: '" + level + "')").c_str());
                return;
            }
            const PreloadLevelTiming loading = GetLastPreloadLevelTiming();
            const LevelIntegrationTiming integration = GetLastLevelIntegrationTiming();
            const double totalMs = (levelPresentedAt - tapAt) * 1000.0;
            const double fadeMs = (loading.queuedAtSeconds - tapAt) * 1000.0;
            const double unloadMs = gLastUnloadMs;
            const double awakeMs = integration.awakeSeconds * 1000.0;
            const double integrateMs = integration.integrateSeconds * 1000.0;

            BuildSettings* settings = GetBuildSettings();
            const int index = GetLoadedLevelIndex();
            std::vector<std::string> files = { settings->GetLevelFileName(index), "sharedassets" + std::to_string(index) + ".assets" };
            int objects = 0;
            const double wholeMs = WholeFileLoadMs(files, objects);

            state.SetLabel(level);
            state.SetIterationTime(totalMs / 1000.0);
            state.counters["tap_to_level_frame_ms"] = totalMs;
            state.counters["frames"] = frames;
            state.counters["fade_ms"] = fadeMs;
            state.counters["load_read_ms"] = loading.readSeconds * 1000.0;
            state.counters["load_wait_ms"] = (loading.startDelaySeconds + loading.handoverSeconds) * 1000.0;
            state.counters["unload_ms"] = unloadMs;
            state.counters["integrate_other_ms"] = integrateMs - awakeMs - (unloadMs > 0 ? unloadMs : 0.0);
            state.counters["awake_ms"] = awakeMs;
            state.counters["level_objects"] = integration.objectCount;
            state.counters["whole_file_objects"] = objects;
            state.counters["whole_file_load_ms"] = wholeMs;
            state.counters["tap_vs_whole_file"] = wholeMs > 0 ? totalMs / wholeMs : 0.0;
        }
    }
    BENCHMARK(BM_LevelTapToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

    void BM_LevelFrameByPhase(benchmark::State& state)
    {
        if (gRun.controller == nullptr || IsEngineQuit() || !IsLevelScene(LoadedLevelName()))
        {
            state.SkipWithError("needs the game in a level");
            return;
        }
        for (auto _ : state)
        {
            TurnUntil(kPlayFramesFrom);
            FrameSums play;
            const GLCallObserver previous = SetGLCallObserver(&CountDraws, nullptr);
            for (int i = 0; i < kPlayTurns && !IsEngineQuit(); ++i)
            {
                const double wall = Turn();
                if (gRun.presented)
                    AddFrame(play, wall);
            }
            SetGLCallObserver(previous, nullptr);
            // The software renderer draws behind the main thread: what it still owes after the last
            // timed frame is waited for apart.
            const double backlogStart = Seconds();
            FinishGfxRendering();
            const double backlogMs = (Seconds() - backlogStart) * 1000.0;
            const FrameSums& menu = gRun.menu;
            if (play.frames == 0 || menu.frames == 0)
            {
                state.SkipWithError("no frames were presented");
                return;
            }
            const double n = play.frames;
            state.SetLabel(LoadedLevelName());
            state.SetIterationTime(play.wall / 1000.0);
            state.counters["frames"] = n;
            state.counters["frame_ms"] = play.wall / n;
            state.counters["scripts_ms"] = play.scripts / n;
            state.counters["physics_ms"] = play.physics / n;
            state.counters["animation_ms"] = play.animation / n;
            state.counters["particles_ms"] = play.particles / n;
            state.counters["rendering_ms"] = play.render / n;
            state.counters["present_ms"] = play.present / n;
            state.counters["display_present_ms"] = play.displayPresent / n;
            state.counters["present_pacing_wait_ms"] = play.pacingWait / n;
            state.counters["present_own_ms"] = (play.present - play.pacingWait) / n;
            state.counters["renderer_backlog_ms"] = backlogMs;
            state.counters["rest_ms"] = (play.wall - play.scripts - play.physics - play.animation - play.particles - play.render - play.present) / n;
            state.counters["main_thread_cpu_ms"] = play.cpu / n;
            state.counters["waiting_ms"] = (play.wall - play.cpu) / n;
            state.counters["other_threads_cpu_ms"] = play.otherCpu / n;
            state.counters["gl_calls"] = play.glCalls / n;
            state.counters["draw_calls"] = play.drawCalls / n;
            state.counters["menu_frame_ms"] = menu.wall / menu.frames;
            state.counters["menu_scripts_ms"] = menu.scripts / menu.frames;
            state.counters["menu_rendering_ms"] = menu.render / menu.frames;
            state.counters["level_vs_menu_frame"] = menu.wall > 0 ? (play.wall / n) / (menu.wall / menu.frames) : 0.0;
        }
    }
    BENCHMARK(BM_LevelFrameByPhase)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

    bool Prepare(const TemporaryFolder& bundle, const TemporaryFolder& home)
    {
        std::error_code error;
        std::filesystem::copy(ORVEL_GAME_BUNDLE_DIR, bundle.Path(), std::filesystem::copy_options::recursive, error);
        if (error)
            return false;
        gBundle = bundle.Path();
        gHome = home.Path();
        const std::string script = gHome + "/input.txt";
        std::ofstream(script) << kGameTapsToLevel;
        PrepareHeadlessShell(gBundle, gHome, &ManualRealtime);
        return LoadInputScript(script.c_str());
    }
}

int main(int argc, char** argv)
{
    TemporaryFolder bundle;
    TemporaryFolder home;
    benchmark::Initialize(&argc, argv);
    gPrepared = Prepare(bundle, home);
    // After the player's own set-up, which installs its console hook.
    SetConsoleCallback(&ReadConsole);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gRun.controller != nullptr)
        PlayerShutdown();
    return 0;
}
