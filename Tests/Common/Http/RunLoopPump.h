#pragma once
// Turns the main run loop, as the frame driver does between frames, until a condition holds:
// how tests wait for transfers whose delegates run on the main thread.

#include <chrono>
#include <string>
#include <thread>

#include "External/iOS/NSRunLoop.h"

// False when the condition still fails after `seconds`. A loop with nothing to do in the mode
// returns at once, so the wait then sleeps a little instead of spinning.
template<class Condition>
bool PumpMainRunLoopUntil(Condition condition, double seconds = 10.0, const std::string& mode = NSDefaultRunLoopMode,
    double slice = 0.01)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (NSRunLoop::mainRunLoop().runInMode(mode, slice, true) == kCFRunLoopRunFinished)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}
