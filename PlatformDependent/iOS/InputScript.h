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
//
// Times are seconds on the run loop's clock (the virtual vsync clock of headless runs) and never go
// back; a ramp's samples interleave with the lines after it by time. Locations are points of the view, origin at the top left. Touch lines of one time form one
// touch event per method (began; moved and stationary; ended; cancelled).

#include <string>
#include <vector>

struct InputScriptEvent
{
    enum Kind { kTouch, kLostTouch, kAcceleration, kApplication };

    int line = 0;
    double time = 0;
    Kind kind = kTouch;
    std::string finger;
    int phase = 0;       // the platform's touch phase (0-4)
    float x = 0, y = 0, z = 0;
    int taps = 1;
    std::string application;  // resign, active, background, foreground, memory, terminate
};

struct InputScript
{
    // In file order, ramps expanded into their samples (which may run past later lines).
    std::vector<InputScriptEvent> events;
};

// Parses a script; on the first error, false and "<file>:<line>: <what>" in `error`.
bool ParseInputScript(const std::string& text, const std::string& fileName, InputScript& script, std::string& error);
