#include "Classes/PlayerHost.h"

#include "Classes/EngineInterface.h"
#include "Classes/Orvel/DisplayManager.h"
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
#include "Runtime/Utilities/Sanitizers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Owners that may be absent from the program; their steps are skipped while unbound.

const char* const kPlayerUsage =
    "usage: orvel-player [--bundle DIR] [--frames N] [--realtime] [--profile FILE] [--input-script FILE] "
    "[--capture-dir DIR --capture-frames N,N,...] [--window [--window-scale F] | --headless] [--audio-out] [--audio-wav FILE] "
    "[engine switches such as -batchmode -automated]\n";

namespace
{
    bool IsFolder(const std::string& path)
    {
        struct stat info;
        return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    // A whole non-negative decimal number that fits.
    bool ParseCount(const char* text, long long& value)
    {
        if (!text || !*text)
            return false;
        for (const char* c = text; *c; ++c)
            if (*c < '0' || *c > '9')
                return false;
        errno = 0;
        char* end = nullptr;
        value = std::strtoll(text, &end, 10);
        return errno == 0 && end && *end == '\0';
    }

    bool ParseFrameList(const std::string& text, std::set<long long>& frames)
    {
        size_t start = 0;
        while (start <= text.size())
        {
            const size_t comma = text.find(',', start);
            const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            long long frame = 0;
            if (!ParseCount(item.c_str(), frame) || frame < 1)
                return false;
            frames.insert(frame);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return !frames.empty();
    }

    // A relative path joined to the working folder; false when that folder cannot be told.
    bool MakeAbsolute(std::string& path)
    {
        if (path.empty() || path.front() == '/')
            return true;
        char here[4096];
        if (getcwd(here, sizeof(here)) == nullptr)
            return false;
        path = std::string(here) + "/" + path;
        return true;
    }

    // --- The run --------------------------------------------------------------------------

    struct Run
    {
        PlayerHostOptions options;
        CADisplayLink* limitLink = nullptr;
        bool captureFailed = false;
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

bool ParsePlayerHostArguments(int argc, const char* const* argv, const std::string& defaultBundle,
    PlayerHostOptions& options, std::string& error)
{
    options = PlayerHostOptions();
    options.engineArguments.push_back(argc > 0 && argv[0] ? argv[0] : "orvel-player");
    bool framesGiven = false;
    bool captureListGiven = false;
    bool headlessGiven = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i] ? argv[i] : "";
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1])
            {
                error = argument + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string text;
        if (argument == "--bundle")
        {
            if (!value(options.bundle))
                return false;
        }
        else if (argument == "--frames")
        {
            if (!value(text))
                return false;
            if (!ParseCount(text.c_str(), options.frames))
            {
                error = "--frames takes a whole number of 0 or more, not '" + text + "'";
                return false;
            }
            framesGiven = true;
        }
        else if (argument == "--realtime")
            options.realtime = true;
        else if (argument == "--profile")
        {
            if (!value(options.profile))
                return false;
        }
        else if (argument == "--input-script")
        {
            if (!value(options.inputScript))
                return false;
        }
        else if (argument == "--capture-dir")
        {
            if (!value(options.captureDir))
                return false;
        }
        else if (argument == "--capture-frames")
        {
            if (!value(text))
                return false;
            if (!ParseFrameList(text, options.captureFrames))
            {
                error = "--capture-frames takes frame numbers from 1, separated by commas, not '" + text + "'";
                return false;
            }
            captureListGiven = true;
        }
        else if (argument == "--window")
            options.window = true;
        else if (argument == "--headless")
            headlessGiven = true;
        else if (argument == "--window-scale")
        {
            if (!value(text))
                return false;
            char* end = nullptr;
            const double scale = std::strtod(text.c_str(), &end);
            if (end == text.c_str() || *end != '\0' || !(scale > 0) || scale > 16)
            {
                error = "--window-scale takes a number above 0 and at most 16, not '" + text + "'";
                return false;
            }
            options.windowScale = static_cast<float>(scale);
        }
        else if (argument == "--audio-out")
            options.audioOut = true;
        else if (argument == "--audio-wav")
        {
            if (!value(options.audioWav))
                return false;
        }
        else if (argument.rfind("--", 0) == 0 || argument.empty() || argument[0] != '-')
        {
            error = "unknown switch '" + argument + "'";
            return false;
        }
        else
        {
            // An engine switch, with the values that follow it.
            options.engineArguments.push_back(argument);
            while (i + 1 < argc && argv[i + 1] && argv[i + 1][0] != '-')
                options.engineArguments.push_back(argv[++i]);
        }
    }
    if (options.bundle.empty())
    {
        options.bundle = defaultBundle;
        if (!framesGiven)
            options.frames = 300;
        if (!IsFolder(options.bundle))
        {
            error = "the default bundle " + options.bundle + " is missing (the build writes it)";
            return false;
        }
    }
    if (!IsFolder(options.bundle))
    {
        error = "no bundle folder " + options.bundle;
        return false;
    }
    // The engine reads its data below the bundle, and captures are written, after start-up has
    // moved on from the working folder, so relative folders are made absolute here.
    if (!MakeAbsolute(options.bundle))
    {
        error = "cannot tell the working folder for the bundle " + options.bundle;
        return false;
    }
    if (!options.captureDir.empty() && !MakeAbsolute(options.captureDir))
    {
        error = "cannot tell the working folder for the capture folder " + options.captureDir;
        return false;
    }
    if (options.window && headlessGiven)
    {
        error = "--window and --headless exclude each other";
        return false;
    }
    if (captureListGiven != !options.captureDir.empty())
    {
        error = "--capture-dir and --capture-frames go together";
        return false;
    }
    if (!options.captureDir.empty() && !IsFolder(options.captureDir))
    {
        error = "no capture folder " + options.captureDir;
        return false;
    }
    return true;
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
        if (!LoadInputScript(options.inputScript.c_str()))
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
