#pragma once

// Test helpers that watch the console: a console hook that records every line it is handed,
// and a redirection of the standard output stream into a temporary file.

#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>
#include "Runtime/Utilities/LogAssert.h"

struct CapturedConsoleLine
{
    int level;
    std::string text;
};

// Installs a recording console hook for its lifetime and restores the previous one after.
class ConsoleCapture
{
public:
    ConsoleCapture() : m_Previous(GetConsoleCallback())
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
        SetConsoleCallback(Record);
    }
    ~ConsoleCapture() { SetConsoleCallback(m_Previous); }

    std::vector<CapturedConsoleLine> GetLines() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Lines();
    }

    // Every recorded text joined, in order.
    std::string GetText() const
    {
        std::string text;
        for (const CapturedConsoleLine& line : GetLines())
            text += line.text;
        return text;
    }

    bool Contains(const std::string& part) const { return GetText().find(part) != std::string::npos; }

private:
    static void Record(int level, const char* format, va_list args)
    {
        char buffer[8192];
        vsnprintf(buffer, sizeof(buffer), format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back({level, buffer});
    }
    static std::mutex& Mutex() { static std::mutex mutex; return mutex; }
    static std::vector<CapturedConsoleLine>& Lines() { static std::vector<CapturedConsoleLine> lines; return lines; }

    ConsoleCallback m_Previous;
};

// Sends standard output to a temporary file until Stop, which returns what was written.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        fflush(stdout);
        m_File = tmpfile();
        m_Saved = dup(STDOUT_FILENO);
        if (m_File && m_Saved >= 0)
            dup2(fileno(m_File), STDOUT_FILENO);
    }
    ~StdoutCapture() { Stop(); }

    std::string Stop()
    {
        if (m_Saved < 0)
            return m_Text;
        fflush(stdout);
        dup2(m_Saved, STDOUT_FILENO);
        close(m_Saved);
        m_Saved = -1;
        if (m_File)
        {
            rewind(m_File);
            char buffer[4096];
            size_t count;
            while ((count = fread(buffer, 1, sizeof(buffer), m_File)) > 0)
                m_Text.append(buffer, count);
            fclose(m_File);
            m_File = nullptr;
        }
        return m_Text;
    }

private:
    FILE* m_File = nullptr;
    int m_Saved = -1;
    std::string m_Text;
};
