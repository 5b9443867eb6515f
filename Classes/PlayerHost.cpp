#include "Classes/PlayerHost.h"

#include "Classes/EngineInterface.h"
#include "Classes/Orvel/DisplayManager.h"
#include "Classes/Orvel/GlesHelper.h"
#include "Classes/OrvelAppController.h"
#include "Classes/OrvelMain.h"
#include "External/FMOD/FMODDeviceOutput.h"
#include "External/iOS/CADisplayLink.h"
#include "External/iOS/DesktopWindow.h"
#include "External/iOS/EAGL.h"
#include "External/iOS/NSBundle.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIDevice.h"
#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/ScreenCapture.h"
#include "Runtime/Utilities/Sanitizers.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    // --- The run --------------------------------------------------------------------------

    struct Run
    {
        PlayerHostOptions options;
        CADisplayLink* limitLink = nullptr;
        bool captureFailed = false;
        // The frame observer set before the run (a test's), still told of every frame.
        PlayerLoopStepObserver earlierStepObserver = nullptr;
    };
    Run gRun;

    // The engine's real time follows the display's refreshes on the virtual clock.
    double VirtualRealtime() { return NSRunLoop::mainRunLoop().now(); }

    // The frame being presented: PlayerLoop counts it once it returns.
    long long PresentingFrame() { return GetShellEngineFrameCount() + 1; }

    // Only the presents of the asked frames read their pixels back.
    bool CaptureWanted() { return gRun.options.captureFrames.count(PresentingFrame()) != 0; }

    void CaptureIfAsked()
    {
        const long long frame = PresentingFrame();
        if (!gRun.options.captureFrames.count(frame))
            return;
        const OrvelRenderingSurface* surface = GetMainDisplaySurface();
        // The image must be this present's own, not an older frame's.
        if (!surface || !surface->layer || surface->layer->image().empty() ||
            surface->layer->imagePresent() != surface->layer->presentCount())
            return;
        char name[64];
        std::snprintf(name, sizeof(name), "/frame%lld.png", frame);
        const std::string path = gRun.options.captureDir + name;
        if (!WriteRGBAImageAsPNG(path, surface->layer->imageWidth(), surface->layer->imageHeight(), surface->layer->image().data()))
        {
            // A run asked for its pictures: without one it has failed, and ends now.
            std::fprintf(stderr, "orvel-player: cannot write the capture %s\n", path.c_str());
            gRun.captureFailed = true;
            UIApplication::sharedApplication().terminate();
        }
    }

    // With ORVEL_DRAW_ONLY_CAPTURED_FRAMES=1, headless, a frame that is neither captured nor under a
    // pending screen capture is drawn into the main surface's one-pixel stand-in: every call of the
    // frame still goes to the driver, but nothing is shaded that no one looks at. Meant for runs
    // that look only at their captures: a script reading the screen back in such a frame reads the
    // stand-in. Decided as each engine frame starts, for that frame.
    void DrawOnlyWhatIsRead(bool starting)
    {
        if (gRun.earlierStepObserver)
            gRun.earlierStepObserver(starting);
        if (!starting)
            return;
        OrvelRenderingSurface* surface = GetMainDisplaySurface();
        if (surface == nullptr)
            return;
        // The frame starting is the one its present will count.
        UseSystemSurfaceStandIn(*surface, !CaptureWanted() && !HasPendingScreenshot());
    }

    // After each turn of work the frame limit is checked by a timer of its own, so the limit ends
    // the run between frames, never inside one.
    void WatchFrameLimit(long long frames)
    {
        if (frames <= 0)
            return;
        NSRunLoop::mainRunLoop().scheduleTimer(CADisplayLink::kRefreshPeriod / 4, true, [frames](NSTimer& timer) {
            if (GetShellEngineFrameCount() >= frames)
            {
                timer.invalidate();
                UIApplication::sharedApplication().terminate();
            }
        }, { NSDefaultRunLoopMode });
    }

    int RunApplicationLoop(int argc, char** argv)
    {
        return UIApplicationMain(argc, argv, nullptr, OrvelAppController::kClassName);
    }
}

namespace
{
    // The sanitizers' leak check runs in the normal exit.
    constexpr bool kNormalExit = ORVEL_SANITIZED != 0;
}

int RunPlayer(const PlayerHostOptions& options)
{
    gRun.options = options;
    if (options.window)
    {
        if (!DesktopWindow::environmentHasDisplay())
        {
            std::fprintf(stderr, "orvel-player: --window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set\n");
            return 1;
        }
        std::string error;
        DesktopWindowSettings settings;
        settings.scale = options.windowScale;
        if (!DesktopWindow::start(settings, error))
        {
            std::fprintf(stderr, "orvel-player: no window can be opened: %s\n", error.c_str());
            return 1;
        }
    }
    // In a window, or when asked, the sound goes out of the audio device.
    FMOD::SetAudioDeviceOutput(options.window || options.audioOut);
    FMOD::SetAudioWavOutput(options.audioWav);
    NSBundle::mainBundle().setBundlePath(options.bundle);
    if (!options.profile.empty())
        UIDevice::useProfileFile(options.profile);
    // A window follows the display: its frames are paced by the real clock.
    if (!options.realtime && !options.window)
    {
        NSRunLoop::mainRunLoop().useVirtualClock(0);
        TimeManager::SetRealtimeSource(&VirtualRealtime);
        // Loading takes no virtual time either: a replayed run reaches every screen at the same
        // frame however busy the machine is.
        GetPreloadManager().SetFrameExactLoading(true);
    }
    if (!options.inputScript.empty())
    {
        // A script that cannot be played whole is not played at all (its error is logged).
        // On the real clock its times count from the game's first scene, loading left out.
        if (!LoadInputScript(options.inputScript.c_str(), options.realtime || options.window))
        {
            std::fprintf(stderr, "orvel-player: the input script %s cannot be played\n", options.inputScript.c_str());
            return 1;
        }
    }
    if (!options.captureFrames.empty())
    {
        SetMainDisplayImageRequest(&CaptureWanted);
        SetMainDisplayPresentObserver(&CaptureIfAsked);
    }
    // Headless, only the frames that are read back are drawn in full (see DrawOnlyWhatIsRead).
    const char* drawOnlyCaptures = std::getenv("ORVEL_DRAW_ONLY_CAPTURED_FRAMES");
    if (!options.window && drawOnlyCaptures != nullptr && std::strcmp(drawOnlyCaptures, "1") == 0)
    {
        const PlayerLoopStepObserver earlier = SetPlayerLoopStepObserver(&DrawOnlyWhatIsRead);
        if (earlier != &DrawOnlyWhatIsRead)
            gRun.earlierStepObserver = earlier;
    }
    UIApplication::catchTerminationSignals();
    WatchFrameLimit(options.frames);
    // The process ends with the run (EndPlayerProcess): what goes at the shutdown only to free
    // memory is left to that end.
    SetProcessEndsAfterShutdown(!kNormalExit);

    std::vector<char*> argv;
    for (const std::string& argument : options.engineArguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int status = OrvelMain(static_cast<int>(argv.size()) - 1, argv.data(), &RunApplicationLoop);
    std::printf("orvel-player: %lld engine frames\n", GetShellEngineFrameCount());
    std::fflush(stdout);
    if (options.window && DesktopWindow::displayWentAway())
    {
        // The run ended as for a closed window (the game saved at its quit), but not by choice.
        std::fprintf(stderr, "orvel-player: the display %s went away; the run ended without its window\n",
            DesktopWindow::displayName().c_str());
        return status == 0 ? 1 : status;
    }
    return status == 0 && gRun.captureFailed ? 1 : status;
}

int EndPlayerProcess(int status)
{
    PlayerRuntimeCleanup();
    if (kNormalExit)
        return status;
    std::fflush(nullptr);
    _exit(status);
}

bool WriteRGBAImageAsPNG(const std::string& path, int width, int height, const unsigned char* rgbaBottomUp)
{
    if (width <= 0 || height <= 0 || !rgbaBottomUp || width > INT_MAX / 4)
        return false;
    const ImageView image(width, height, width * 4, kTexFormatRGBA32, const_cast<unsigned char*>(rgbaBottomUp));
    return EncodeImageAsPNGFile(image, path);
}
