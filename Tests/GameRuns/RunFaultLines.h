#pragma once
// The error and warning lines of a player run's printed output: every line that reads as a fault
// (an exception, an error, a warning, something missing, failed or corrupt), apart from those
// holding one of the allowed texts. The player prints each log line followed by its "(Filename: "
// line; the keyword test also catches what the runtime prints on its own.

#include <cctype>
#include <string>
#include <vector>

// What no run of the game may print at all, whatever it allows: a managed exception, a script that
// cannot run, a missing script or asset, a refused file, a failed assertion.
inline const std::vector<std::string> kGameFaultTexts = { "Exception", "Coroutine couldn't be started", "The referenced script",
    "could not be loaded", "is corrupt", "Failed to load", "Assertion" };

// What every headless run of the game prints that reads as a fault but is not one of the game's:
// the advert a headless run cannot fetch and the driver's start-up line. (The back end and the
// remote content, which a run without their settings does not have, say that they are off.)
inline const std::vector<std::string> kHeadlessRunLines = { "GL_KHR_no_error", "Interstitial failed to load" };

inline std::vector<std::string> RunFaultLines(const std::string& printed, const std::vector<std::string>& allowed)
{
    std::vector<std::string> faults;
    std::size_t start = 0;
    while (start < printed.size())
    {
        std::size_t end = printed.find('\n', start);
        const std::string line = printed.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? printed.size() : end + 1;
        std::string lower = line;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        bool fault = false;
        for (const char* mark : { "exception", "error", "warning", "has no ", "missing", "could not", "couldn't", "failed", "corrupt",
                 "assert" })
            fault = fault || lower.find(mark) != std::string::npos;
        for (const std::string& text : allowed)
            fault = fault && line.find(text) == std::string::npos;
        if (fault)
            faults.push_back(line);
    }
    return faults;
}

// The rest of each printed line that holds the prefix, after the prefix, in the order printed.
inline std::vector<std::string> Lines(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
        found.push_back(text.substr(at + prefix.size(), text.find('\n', at) - at - prefix.size()));
    return found;
}

// The trace steps without the " at frame <n>" their probes end them with.
inline std::vector<std::string> Untimed(const std::vector<std::string>& steps)
{
    std::vector<std::string> kept;
    for (const std::string& step : steps)
        kept.push_back(step.substr(0, step.rfind(" at frame ")));
    return kept;
}
