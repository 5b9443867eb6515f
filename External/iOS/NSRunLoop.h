#pragma once
// The main thread's run loop: timers (delayed tasks and repeating timers) and sources (tasks posted
// to run at the next turn, from any thread), each in a set of modes. Running the loop in a mode
// handles only what was added for that mode or for the common modes (the default and the tracking
// mode). As on the platform, a fired timer does not end a run that returns after a handled
// source; a handled source does.
//
// Time comes from the monotonic clock, counted from the process's start (so a time on the loop's
// clock means the same in a window, a real-time and a virtual run), unless a test or the headless
// player installs a clock of its own; with such a clock,
// waiting is moving the clock forward, so tests pump the loop by hand without sleeping.
//
// Adding and posting are safe from any thread; running and timer callbacks happen on the thread
// that runs the loop (the main thread).
//
// Timers are kept ordered by fire time (equal times in the order they were added), so a turn of
// the loop looks at the earliest timers of its mode, not at every timer: an input script schedules
// one timer per scripted time, tens of thousands of them. A due timer fires earliest first.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern const char* const NSDefaultRunLoopMode;  // "kCFRunLoopDefaultMode"
extern const char* const UITrackingRunLoopMode; // "UITrackingRunLoopMode"
extern const char* const NSRunLoopCommonModes;  // "kCFRunLoopCommonModes"

enum CFRunLoopRunResult
{
    kCFRunLoopRunFinished = 1,      // nothing in that mode could ever run
    kCFRunLoopRunStopped = 2,
    kCFRunLoopRunTimedOut = 3,
    kCFRunLoopRunHandledSource = 4
};

class NSTimer
{
public:
    void invalidate() { m_Valid = false; }
    bool isValid() const { return m_Valid; }
    double interval() const { return m_Interval; }

private:
    friend class NSRunLoop;
    double m_Interval = 0;
    bool m_Repeats = false;
    bool m_Valid = true;
    double m_FireTime = 0;
    std::vector<std::string> m_Modes;
    std::function<void(NSTimer&)> m_Callback;
};

class NSRunLoop
{
public:
    static NSRunLoop& mainRunLoop();

    // A task run once, `seconds` from now, in the given modes (a timer).
    std::shared_ptr<NSTimer> performAfterDelay(double seconds, std::function<void()> task,
        std::vector<std::string> modes = { NSDefaultRunLoopMode });
    // A timer firing every `interval` seconds (once when not repeating) until invalidated.
    std::shared_ptr<NSTimer> scheduleTimer(double interval, bool repeats, std::function<void(NSTimer&)> callback,
        std::vector<std::string> modes = { NSDefaultRunLoopMode });
    // A task run at the next turn of the loop in one of the modes (a source); from any thread.
    void performInModes(std::function<void()> task, std::vector<std::string> modes = { NSDefaultRunLoopMode });

    // Runs the loop in `mode` for at most `seconds`: handles due timers and posted tasks of the mode,
    // waiting for the next one while time is left. With `returnAfterSourceHandled`, returns after
    // the first handled task.
    CFRunLoopRunResult runInMode(const std::string& mode, double seconds, bool returnAfterSourceHandled);
    // Ends the current runInMode (kCFRunLoopRunStopped).
    void stop();

    // Tasks posted for `mode` (or the common modes) that have not run yet.
    int pendingSourceCount(const std::string& mode) const;

    // The loop's clock in seconds (the real one is 0 at the process's start).
    double now() const;
    // A virtual clock starting at `start`: waiting for a timer or a deadline moves it there at
    // once, so a run of the loop takes no wall time and repeats exactly (the headless player).
    void useVirtualClock(double start);
    // Test injector: a clock of the test's (null restores the monotonic clock). Waiting sets it.
    void setClockForTesting(std::function<double()> clock, std::function<void(double)> advanceTo);
    // Drops every timer and task (tests).
    void resetForTesting();

private:
    struct Source
    {
        std::function<void()> task;
        std::vector<std::string> modes;
    };

    static bool InMode(const std::vector<std::string>& modes, const std::string& mode);

    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    // By fire time; invalidated timers leave when the loop reaches them.
    std::multimap<double, std::shared_ptr<NSTimer>> m_Timers;
    std::vector<Source> m_Sources;
    bool m_Stop = false;
    std::function<double()> m_TestClock;
    std::function<void(double)> m_TestAdvance;
};
