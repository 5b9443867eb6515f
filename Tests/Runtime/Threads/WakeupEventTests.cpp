/*
 * Checks an event whose waits are measured from a ticket: a thread takes a ticket, looks for work,
 * then waits for any signal sent after that ticket. This closes the gap between looking and
 * sleeping in which a wakeup could be missed. Timeouts are counted separately, and signals can be
 * dropped to force one.
 */
#include "Runtime/Threads/WakeupEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    double SecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

TEST(WakeupEvent, ASignalAfterTheTicketIsNeverLost)
{
    WakeupEvent event;
    const WakeupEvent::Ticket ticket = event.GetTicket();
    event.Signal();
    // The signal came before the wait: the wait returns at once, signalled.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(event.WaitAfter(ticket, 5.0));
    // Well below the five-second timeout, so a wait that merely ran out would be noticed.
    EXPECT_LT(SecondsSince(start), 1.0);
    EXPECT_EQ(event.GetTimedOutWaitCount(), 0u);
    EXPECT_EQ(event.GetSignalCount(), 1u);
}

TEST(WakeupEvent, TimeoutsRunOutAndAreCounted)
{
    WakeupEvent event;
    // Zero and negative timeouts must also return false and be counted.
    const struct { double timeout; } cases[] = { { 0.0 }, { -1.0 }, { 0.005 } };
    std::uint64_t expected = 0;
    for (const auto& entry : cases)
    {
        EXPECT_FALSE(event.WaitAfter(event.GetTicket(), entry.timeout)) << entry.timeout;
        EXPECT_EQ(event.GetTimedOutWaitCount(), ++expected) << entry.timeout;
    }
}

TEST(WakeupEvent, ASignalFromAnotherThreadEndsTheWait)
{
    WakeupEvent event;
    std::atomic<bool> waiting{ false };
    std::atomic<bool> woken{ false };
    std::thread waiter([&] {
        // The ticket precedes the flag, so the signal counts even if it is sent before this thread
        // reaches WaitAfter.
        const WakeupEvent::Ticket ticket = event.GetTicket();
        waiting = true;
        woken = event.WaitAfter(ticket, 10.0);
    });
    while (!waiting.load())
        std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    event.Signal();
    waiter.join();
    EXPECT_TRUE(woken.load());
    EXPECT_LT(SecondsSince(start), 5.0) << "woken by the signal, not the ten-second bound";
    EXPECT_EQ(event.GetTimedOutWaitCount(), 0u);
}

TEST(WakeupEvent, DroppedSignalsLeaveOnlyTheTimeout)
{
    WakeupEvent event;
    event.SetDropSignalsForTesting(true);
    const WakeupEvent::Ticket ticket = event.GetTicket();
    event.Signal();
    EXPECT_FALSE(event.WaitAfter(ticket, 0.005));
    EXPECT_EQ(event.GetSignalCount(), 0u);
    event.SetDropSignalsForTesting(false);
    event.Signal();
    // The original ticket still works: the dropped signal did not use it up, and the new one came
    // after it.
    EXPECT_TRUE(event.WaitAfter(ticket, 0.005));
}
