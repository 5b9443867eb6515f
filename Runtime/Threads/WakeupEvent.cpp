/*
 * Lets threads wait for a change without losing a signal: GetTicket reads the counter, Signal
 * raises it, and WaitAfter sleeps only while the counter still equals the ticket, with the counter
 * guarded by one mutex.
 */
#include "Runtime/Threads/WakeupEvent.h"

#include <chrono>

WakeupEvent::Ticket WakeupEvent::GetTicket()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Counter;
}

void WakeupEvent::Signal()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_DropSignals)
            return;
        ++m_Counter;
    }
    // Notified after the lock is released, so a woken waiter does not run straight into a mutex
    // held here.
    m_Condition.notify_all();
}

bool WakeupEvent::WaitAfter(Ticket ticket, double timeoutSeconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // If the ticket was 5 and a Signal has since made the counter 6, there is nothing to wait for.
    if (m_Counter != ticket)
        return true;
    if (!(timeoutSeconds > 0.0))
    {
        ++m_TimedOutWaits;
        return false;
    }
    // A steady clock keeps changes of the system time out of the deadline; the predicate below
    // absorbs spurious wake-ups.
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    if (m_Condition.wait_until(lock, deadline, [&] { return m_Counter != ticket; }))
        return true;
    ++m_TimedOutWaits;
    return false;
}

std::uint64_t WakeupEvent::GetSignalCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Counter;
}

std::uint64_t WakeupEvent::GetTimedOutWaitCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_TimedOutWaits;
}

void WakeupEvent::SetDropSignalsForTesting(bool drop)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_DropSignals = drop;
}
