#pragma once
// The host of the player on this machine: the switches of orvel-player that are not the engine's,
// checked before anything starts, and the run they set up (bundle folder, frame clock, frame
// count, device profile, window, input script, screen captures). The switches are described once,
// in the table of Classes/PlayerSwitches.cpp, which makes the parser, the usage line and --help
// (README.md's table is checked against it). The engine's own switches ("-batchmode",
// "-automated", "-device-profile <file>" ...) pass through to the command line unchanged.
//
// A refused invocation prints "orvel-player: <reason>" and the usage line to standard error and
// exits 1; --help (or -h) prints the usage and one line per switch to standard output and exits 0;
// either way nothing is started. Main thread, once per process.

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
    // --help was asked for: nothing else was checked, and nothing is to be run.
    bool help = false;
    // What the engine's command line receives (argv[0] first).
    std::vector<std::string> engineArguments;
};

// False with the reason when the switches are refused. `defaultBundle` is used when no --bundle
// is given, with 300 frames unless --frames says otherwise. With --help the options say only that.
bool ParsePlayerHostArguments(int argc, const char* const* argv, const std::string& defaultBundle,
    PlayerHostOptions& options, std::string& error);

// One of the host's switches as the usage, --help and README show it.
struct PlayerSwitch
{
    const char* name; // "--frames"
    const char* alias; // another name for it ("-h" for "--help"), or null
    const char* argument; // what its value is called ("N"), or null for a switch without one
    const char* help; // one line; `code` quotes as in README's table
};

// The host's switches in the order of the usage line and README's table.
std::vector<PlayerSwitch> PlayerSwitches();

// The usage line (wrapped, ending in a newline), and --help's text: the usage and one line per switch.
std::string PlayerUsage();
std::string PlayerHelp();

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
