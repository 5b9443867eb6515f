#pragma once
// The host of the player on this machine: the switches of orvel-player that are not the engine's,
// checked before anything starts, and the run they set up (bundle folder, frame clock, frame
// count, device profile, input script, screen captures). The engine's own switches ("-batchmode",
// "-automated", "-device-profile <file>" ...) pass through to the command line unchanged.
//
//   --bundle DIR          the bundle folder (holding Data/); default: the build's default bundle
//   --frames N            after N engine frames the terminate path runs and the player exits 0;
//                         0 runs until quit (default 300 when no bundle is named, else 0)
//   --realtime            pace frames by the monotonic clock; default: a virtual 60 Hz clock that
//                         steps without waiting, so a run is repeatable and fast
//   --profile FILE        the device profile to play
//   --input-script FILE   touches and keys handed to the input queue's feeder
//   --capture-dir DIR     with --capture-frames LIST (comma-separated frame numbers, from 1):
//                         the presented image of those frames as DIR/frame<n>.png
//   --window              show the main screen in a window of the desktop and play its mouse,
//                         touch screen, keys and pads as the phone's input, with sound out of the
//                         audio device; frames follow the display (--realtime implied)
//   --headless            no window (the default)
//   --window-scale F      the window's pixels per screen pixel (default 1, above 0), before
//                         fitting to the desktop
//   --audio-out           sound through the audio device in a headless run too
//   --audio-wav FILE      the mix written to FILE as a WAV (stereo 32-bit float, 44 100 Hz) in
//                         step with the frame clock, in place of the audio device
//
// A refused invocation prints "orvel-player: <reason>" and the usage line to standard error and
// exits 1; nothing is started. Main thread, once per process.

#include <set>
#include <string>
#include <vector>

struct PlayerHostOptions
{
    std::string bundle;
    long long frames = 0;
    bool realtime = false;
    std::string profile;
    std::string inputScript;
    std::string captureDir;
    std::set<long long> captureFrames;
    bool window = false;
    float windowScale = 1.0f;
    bool audioOut = false;
    std::string audioWav;
    // What the engine's command line receives (argv[0] first).
    std::vector<std::string> engineArguments;
};

// False with the reason when the switches are refused. `defaultBundle` is used when no --bundle
// is given, with 300 frames unless --frames says otherwise.
bool ParsePlayerHostArguments(int argc, const char* const* argv, const std::string& defaultBundle,
    PlayerHostOptions& options, std::string& error);

extern const char* const kPlayerUsage;

// Sets the run up and plays it: the bundle, the window, the clock, the frame limit, termination
// signals, the captures, then the process entry and the application loop. The process's exit
// status; a window asked for where none can be had is one line on standard error and status 1.
int RunPlayer(const PlayerHostOptions& options);

// Ends the process with `status` after the run: the engine has cleaned up on the way out of the
// application loop (the runtime clean-up is run here too, for a run that ended before it), then
// standard output and error are flushed and the process leaves without running the libraries'
// exit handlers and static destructors: the graphics driver's shader compiler, the crypto and
// audio libraries and the rest free there only memory the process returns anyway. A build under
// the address or thread sanitizer returns the status instead, so that the normal exit runs and
// the leak check at its end sees everything the clean-up left.
int EndPlayerProcess(int status);

// Writes RGBA rows (bottom row first, as GL reads them) as an 8-bit RGBA PNG, top row first,
// through the engine's one PNG encoder.
bool WriteRGBAImageAsPNG(const std::string& path, int width, int height, const unsigned char* rgbaBottomUp);
