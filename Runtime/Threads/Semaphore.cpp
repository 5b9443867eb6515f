/*
 * Wraps an unnamed POSIX semaphore and logs failed calls instead of returning error codes.
 * m_Created guards each operation: it is set only when creation succeeds and cleared by Destroy,
 * after which the calls report EINVAL without reaching the system.
 */
#include "Runtime/Threads/Semaphore.h"

#include <cerrno>
#include <cstdio>
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // The code is passed in because formatting and logging may change errno.
    void ReportSemaphoreFailure(const char* verb, int code)
    {
        char text[96];
        snprintf(text, sizeof(text), "Failed to %s a semaphore (errno:%d)\n", verb, code);
        ErrorString(text);
    }
}

Semaphore::Semaphore()
    : m_Created(false)
{
    if (sem_init(&m_Semaphore, 0, 0) == 0)
        m_Created = true;
    else
        ReportSemaphoreFailure("open", errno);
}

Semaphore::~Semaphore()
{
    Destroy();
}

void Semaphore::Destroy()
{
    if (!m_Created)
        return;
    // Cleared before the system call, so a second Destroy, such as the destructor's, does nothing
    // even if this one fails.
    m_Created = false;
    if (sem_destroy(&m_Semaphore) != 0)
        ReportSemaphoreFailure("close", errno);
}

void Semaphore::Signal()
{
    // A semaphore that could not be made, or was released, is never touched.
    if (!m_Created)
    {
        ReportSemaphoreFailure("post to", EINVAL);
        return;
    }
    if (sem_post(&m_Semaphore) != 0)
        ReportSemaphoreFailure("post to", errno);
}

void Semaphore::Wait()
{
    if (!m_Created)
    {
        ReportSemaphoreFailure("wait on", EINVAL);
        return;
    }
    int result;
    // A signal handler can interrupt the wait without the count being taken, so only EINTR repeats
    // it.
    do
        result = sem_wait(&m_Semaphore);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        ReportSemaphoreFailure("wait on", errno);
}

bool Semaphore::TryWait()
{
    if (!m_Created)
    {
        ReportSemaphoreFailure("wait on", EINVAL);
        return false;
    }
    int result;
    do
        result = sem_trywait(&m_Semaphore);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    // EAGAIN just means that the count was 0, an ordinary outcome that is not logged.
    if (errno != EAGAIN)
        ReportSemaphoreFailure("wait on", errno);
    return false;
}
