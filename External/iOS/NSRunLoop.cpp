/*
 * Runs timers and posted tasks on the thread that calls runInMode, in turns of at most one task or
 * one timer. Each turn picks its work under the mutex and runs it with the mutex released, so
 * callbacks may post, schedule, stop or run the loop again. With nothing due, the turn waits on
 * the condition, or moves an installed clock forward. Other threads reach the loop through the
 * mutex and m_Wake.
 */
#include "External/iOS/NSRunLoop.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>

const char* const NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
const char* const UITrackingRunLoopMode = "UITrackingRunLoopMode";
const char* const NSRunLoopCommonModes = "kCFRunLoopCommonModes";

namespace
{
double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds since the process started: the machine's own count (since its boot) would put every
// time of the run far in the past.
double SecondsSinceStart()
{
    static const double origin = MonotonicSeconds();
    return MonotonicSeconds() - origin;
}

// The origin is taken while the process starts, not at the first reading.
[[maybe_unused]] const double kStartReading = SecondsSinceStart();
} // namespace

NSRunLoop& NSRunLoop::mainRunLoop()
{
    // Never destroyed: a thread other than the main one may end the process while the main
    // thread waits in the loop (a condition destroyed under a waiter waits for ever).
    static NSRunLoop& loop = *new NSRunLoop;
    return loop;
}

bool NSRunLoop::InMode(const std::vector<std::string>& modes, const std::string& mode)
{
    // The common modes stand for the default and the tracking mode: a task posted for them runs in
    // either, while one posted for the default mode alone waits during a tracking run.
    for (const std::string& m : modes)
        if (m == mode || (m == NSRunLoopCommonModes && (mode == NSDefaultRunLoopMode || mode == UITrackingRunLoopMode)))
            return true;
    return false;
}

double NSRunLoop::now() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_TestClock ? m_TestClock() : SecondsSinceStart();
}

void NSRunLoop::setClockForTesting(std::function<double()> clock, std::function<void(double)> advanceTo)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_TestClock = std::move(clock);
    m_TestAdvance = std::move(advanceTo);
}

int NSRunLoop::pendingSourceCount(const std::string& mode) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return static_cast<int>(std::count_if(m_Sources.begin(), m_Sources.end(), [&](const Source& s) { return InMode(s.modes, mode); }));
}

void NSRunLoop::useVirtualClock(double start)
{
    auto time = std::make_shared<double>(start);
    // Both functions share the one number and keep it alive. The maximum stops the clock from
    // going back when asked for a time already passed.
    setClockForTesting([time] { return *time; }, [time](double until) { *time = std::max(*time, until); });
}

void NSRunLoop::resetForTesting()
{
    // An installed clock stays in place; only the work and a pending stop are dropped.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Timers.clear();
    m_Sources.clear();
    m_Stop = false;
}

std::shared_ptr<NSTimer> NSRunLoop::scheduleTimer(double interval, bool repeats, std::function<void(NSTimer&)> callback,
    std::vector<std::string> modes)
{
    auto timer = std::make_shared<NSTimer>();
    timer->m_Interval = std::max(0.0, interval);
    // A repeating timer without an interval would be due again at every turn and the run would
    // never get to its deadline check, so it fires once.
    timer->m_Repeats = repeats && interval > 0;
    timer->m_Callback = std::move(callback);
    timer->m_Modes = std::move(modes);
    // Read before locking, because now() takes the same non-recursive mutex.
    const double start = now();
    std::lock_guard<std::mutex> lock(m_Mutex);
    timer->m_FireTime = start + timer->m_Interval;
    m_Timers.emplace(timer->m_FireTime, timer);
    m_Wake.notify_all();
    return timer;
}

std::shared_ptr<NSTimer> NSRunLoop::performAfterDelay(double seconds, std::function<void()> task, std::vector<std::string> modes)
{
    return scheduleTimer(seconds, false, [task = std::move(task)](NSTimer&) { task(); }, std::move(modes));
}

void NSRunLoop::performInModes(std::function<void()> task, std::vector<std::string> modes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Sources.push_back({ std::move(task), std::move(modes) });
    m_Wake.notify_all();
}

void NSRunLoop::stop()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = true;
    m_Wake.notify_all();
}

CFRunLoopRunResult NSRunLoop::runInMode(const std::string& mode, double seconds, bool returnAfterSourceHandled)
{
    const double deadline = now() + std::max(0.0, seconds);
    for (;;)
    {
        std::shared_ptr<NSTimer> dueTimer;
        std::function<void()> dueSource;
        double nextFire = std::numeric_limits<double>::infinity();
        bool anythingInMode = false;
        const double current = now();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Stop)
            {
                // The request is used up here, so it ends one run. A stop made while no run is
                // active ends the next one at its first turn.
                m_Stop = false;
                return kCFRunLoopRunStopped;
            }
            auto source = std::find_if(m_Sources.begin(), m_Sources.end(), [&](const Source& s) { return InMode(s.modes, mode); });
            if (source != m_Sources.end())
            {
                dueSource = std::move(source->task);
                m_Sources.erase(source);
            }
            // The earliest valid timer of the mode: the next fire time, and the due timer.
            for (auto entry = m_Timers.begin(); entry != m_Timers.end();)
            {
                if (!entry->second->isValid())
                {
                    entry = m_Timers.erase(entry);
                    continue;
                }
                if (!InMode(entry->second->m_Modes, mode))
                {
                    ++entry;
                    continue;
                }
                anythingInMode = true;
                // The map is ordered by fire time, so the first valid timer of the mode is the
                // earliest and the search ends with it. When a task was taken this turn, a due
                // timer stays in the map for a later one.
                nextFire = entry->second->m_FireTime;
                if (!dueSource && nextFire <= current)
                {
                    dueTimer = entry->second;
                    m_Timers.erase(entry);
                    if (dueTimer->m_Repeats)
                    {
                        // A late timer does not make up every missed firing. With interval 1, fire
                        // time 5 and current time 7.5, the next time is max(6, 7.5) = 7.5, not 6.
                        // It is queued again before its callback runs; if the callback invalidates
                        // it, a later turn erases the entry.
                        dueTimer->m_FireTime = std::max(dueTimer->m_FireTime + dueTimer->m_Interval, current);
                        m_Timers.emplace(dueTimer->m_FireTime, dueTimer);
                    }
                    else
                        dueTimer->invalidate();
                }
                break;
            }
            anythingInMode = anythingInMode || dueSource;
        }
        if (dueSource)
        {
            dueSource();
            if (returnAfterSourceHandled)
                return kCFRunLoopRunHandledSource;
            continue;
        }
        if (dueTimer)
        {
            dueTimer->m_Callback(*dueTimer);
            continue;
        }
        if (!anythingInMode)
            return kCFRunLoopRunFinished;
        // Checked only when nothing was due, so a run of 0 seconds still handles the work that is
        // already waiting.
        if (current >= deadline)
            return kCFRunLoopRunTimedOut;

        // Wait for the next timer, a posted task or the deadline.
        const double until = std::min(deadline, nextFire);
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (m_TestAdvance)
        {
            // Copied because the call is made without the lock, when the installed functions could
            // be replaced.
            auto advance = m_TestAdvance;
            lock.unlock();
            advance(until);
            continue;
        }
        // Reads the clock directly: now() would lock the mutex already held here.
        const auto wait = std::chrono::duration<double>(std::max(0.0, until - SecondsSinceStart()));
        // The condition is tested under the lock before sleeping, so a task posted since this
        // turn's search is not missed.
        m_Wake.wait_for(lock, wait, [&] {
            return m_Stop || std::any_of(m_Sources.begin(), m_Sources.end(), [&](const Source& s) { return InMode(s.modes, mode); });
        });
    }
}
