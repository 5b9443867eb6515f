#pragma once
// The input script of headless runs: timed events, one a line, that the feeder delivers on the main
// run loop between frames as the platform would (touches through the engine view's touch methods,
// accelerometer samples from a motion-queue thread, application events to the delegate).
//
//     # comment; blank lines are skipped
//     <seconds> touch <finger> began <x> <y> [taps <n>]
//     <seconds> touch <finger> moved|ended <x> <y>
//     <seconds> touch <finger> stationary|cancelled
//     <seconds> touch <finger> lost            the system forgets the finger: no event, and it
//                                              is missing from the next event's full set
//     <seconds> accel <x> <y> <z>
//     <seconds> accel-ramp <x0> <y0> <z0> <x1> <y1> <z1> <duration> <rate>
//     <seconds> app resign|active|background|foreground|memory|terminate
//     <seconds> keyboard type <text>           the rest of the line (UTF-8) into the keyboard
//     <seconds> keyboard return|done|cancel|offscreen
//     <seconds> controller <name> connect extended|standard
//     <seconds> controller <name> disconnect|pause
//     <seconds> controller <name> button a|b|x|y|l1|r1|l2|r2 down|up
//     <seconds> controller <name> dpad|left-stick|right-stick <x> <y>     each in [-1, 1]
//     <seconds> location <latitude> <longitude> <altitude> <horizontal accuracy> <vertical accuracy>
//     <seconds> heading <magnetic> <true> <x> <y> <z>
//     <seconds> location-failure
//
// Times are seconds on the run loop's clock (the virtual vsync clock of headless runs) and never go
// back; a ramp's samples interleave with the lines after it by time. Locations are points of the view, origin at the top left. Touch lines of one time form one
// touch event per method (began; moved and stationary; ended; cancelled).

#include <cstddef>
#include <string>
#include <vector>

struct InputScriptEvent
{
    enum Kind { kTouch, kLostTouch, kApplication, kKeyboard, kController, kLocation, kHeading, kLocationFailure };

    int line = 0;
    double time = 0;
    Kind kind = kTouch;
    std::string finger;
    int phase = 0;       // the platform's touch phase (0-4)
    float x = 0, y = 0, z = 0;
    int taps = 1;
    std::string application;  // resign, active, background, foreground, memory, terminate
    // Keyboard: the action (type, return, done, cancel, offscreen) and the typed text.
    // Controller: the controller's name in `finger`, the action (connect, disconnect, pause,
    // button, dpad, left-stick, right-stick) and its element or profile in `text`; button lines
    // are pressed when `pressed`, sticks and pads take x and y.
    std::string action;
    std::string text;
    bool pressed = false;
    // Location: latitude, longitude, altitude, horizontal and vertical accuracy. Heading:
    // magnetic, true, then the magnetic vector's x, y and z.
    double values[5] = {};
};

// One accelerometer sample (an accel line, or one step of a ramp): 24 bytes, so that a long ramp
// costs what its numbers need rather than a whole event each.
struct InputScriptSample
{
    double time = 0;
    float x = 0, y = 0, z = 0;
    int line = 0;
};

struct InputScript
{
    // Every line but the accelerometer's, in file order.
    std::vector<InputScriptEvent> events;
    // The accelerometer samples in file order, ramps expanded (their samples may run past later
    // lines). Within one time, events and samples are delivered in the order of their lines.
    std::vector<InputScriptSample> samples;
};

// A script may expand to this many events and samples in all; one beyond is refused, naming the
// line that went past it.
constexpr std::size_t kMaxInputScriptEvents = 200000;

// Parses a script; on the first error, false and "<file>:<line>: <what>" in `error`.
bool ParseInputScript(const std::string& text, const std::string& fileName, InputScript& script, std::string& error);
