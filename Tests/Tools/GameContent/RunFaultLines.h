#pragma once
// The error and warning lines of a player run over the game's bundle, apart from those of the
// services a headless run cannot reach and of the runtime's start.

#include <cctype>
#include <string>
#include <vector>

inline std::vector<std::string> ErrorAndWarningLines(const std::string& printed)
{
    static const char* const kAllowed[] = { "Mono Class HideInInspector couldn't be found", "Interstitial failed to load",
        "PlayerIO connection failed", "Remote content request failed", "GL_KHR_no_error" };
    std::vector<std::string> faults;
    std::size_t start = 0;
    while (start < printed.size())
    {
        std::size_t end = printed.find('\n', start);
        const std::string line = printed.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? printed.size() : end + 1;
        bool fault = false;
        std::string lower = line;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        for (const char* mark : { "exception", "error", "warning", "has no ", "missing", "could not", "couldn't", "failed", "corrupt",
                 "assert" })
            fault = fault || lower.find(mark) != std::string::npos;
        for (const char* allowed : kAllowed)
            fault = fault && line.find(allowed) == std::string::npos;
        if (fault)
            faults.push_back(line);
    }
    return faults;
}
