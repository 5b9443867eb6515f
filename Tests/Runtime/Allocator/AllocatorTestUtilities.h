#pragma once

// Helpers of the allocator tests: a recorder of log entries and memory that faults when read.

#include <mutex>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

// Records every log entry (from any thread) for its lifetime.
class LogRecorder
{
public:
    LogRecorder() : m_Previous(GetLogCallback())
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Entries().clear();
        SetLogCallback(Record, true);
    }
    ~LogRecorder() { SetLogCallback(m_Previous, false); }

    std::vector<std::string> GetEntries() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Entries();
    }

    int Count(const std::string& part) const
    {
        int count = 0;
        for (const std::string& entry : GetEntries())
            count += entry.find(part) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    static void Record(const char* message, const char*, LogType)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Entries().push_back(message);
    }
    static std::mutex& Mutex() { static std::mutex mutex; return mutex; }
    static std::vector<std::string>& Entries() { static std::vector<std::string> entries; return entries; }

    LogEntryHandler m_Previous;
};

// Two pages: the first unreadable, the second readable. Start() is the first byte of the
// readable page, so any read just before it faults.
class GuardedPage
{
public:
    GuardedPage() : m_PageSize(size_t(sysconf(_SC_PAGESIZE)))
    {
        m_Memory = static_cast<char*>(mmap(nullptr, 2 * m_PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (m_Memory != MAP_FAILED)
            mprotect(m_Memory, m_PageSize, PROT_NONE);
    }
    ~GuardedPage()
    {
        if (m_Memory != MAP_FAILED)
            munmap(m_Memory, 2 * m_PageSize);
    }
    bool IsValid() const { return m_Memory != MAP_FAILED; }
    char* Start() const { return m_Memory + m_PageSize; }

private:
    size_t m_PageSize;
    char* m_Memory;
};
