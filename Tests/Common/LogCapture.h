#pragma once
// Records every log entry while alive (tests that check what was reported).

#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <string>
#include <vector>

class LogCapture
{
public:
    LogCapture()
    {
        Messages().clear();
        m_Previous = GetLogCallback();
        m_PreviousAnyThread = GetLogCallbackAnyThread();
        SetLogCallback(&LogCapture::Record, true);
    }
    // Hands back the hook it replaced, for the threads that hook was called for.
    ~LogCapture() { SetLogCallback(m_Previous, m_PreviousAnyThread); }

    const std::vector<std::string>& GetMessages() const { return Messages(); }
    std::size_t Count() const { return Messages().size(); }
    // How many entries contain the text.
    std::size_t CountContaining(const std::string& text) const
    {
        std::size_t count = 0;
        for (const std::string& message : Messages())
            count += message.find(text) != std::string::npos;
        return count;
    }

private:
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Record(const char* message, const char*, LogType) { Messages().push_back(message); }

    LogEntryHandler m_Previous;
    bool m_PreviousAnyThread;
};
