#pragma once

// A wake-up for threads that wait for some state to change: a change counter guarded by a
// condition variable. A waiter takes a ticket (the counter) BEFORE it looks at the state it
// waits for, and then waits until the counter moves past the ticket or a timeout runs out, so a
// signal raised between the look and the wait is never lost. Waiters always look at their state
// again after waking: a signal says "something changed", never what.
//
// The timeout is an upper bound, not a poll interval: a waiter whose signal is missed (a code path
// that changes the state without signalling) still goes on after it. Waits that ran out are
// counted, so a benchmark or test can tell event-driven waits from timed ones.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class WakeupEvent
{
public:
    typedef std::uint64_t Ticket;

    WakeupEvent() = default;
    WakeupEvent(const WakeupEvent&) = delete;
    WakeupEvent& operator=(const WakeupEvent&) = delete;

    Ticket GetTicket();
    // Moves the counter on and wakes every waiter.
    void Signal();
    // Waits until a signal after the ticket was taken, or for at most timeoutSeconds (0 or less
    // returns at once). True when signalled, false when the timeout ran out.
    bool WaitAfter(Ticket ticket, double timeoutSeconds);

    std::uint64_t GetSignalCount();
    std::uint64_t GetTimedOutWaitCount();

    // While set, Signal does nothing (tests drive lost wake-ups with it).
    void SetDropSignalsForTesting(bool drop);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    std::uint64_t m_Counter = 0;
    std::uint64_t m_TimedOutWaits = 0;
    bool m_DropSignals = false;
};
