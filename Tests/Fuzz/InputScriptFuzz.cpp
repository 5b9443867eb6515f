// Arbitrary text read as an input script. The parser either refuses it with a line naming the
// file and a line number, leaving the script empty, or gives events and samples that keep its
// rules: at most the script's cap in all, finite times that never go back within one kind of
// line, touch phases of the platform, and line numbers inside the text. Nothing may crash, read
// out of bounds or allocate beyond the cap.

#include "PlatformDependent/iOS/InputScript.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
    void Check(bool condition)
    {
        if (!condition)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;

    InputScript script;
    std::string error;
    const bool parsed = ParseInputScript(text, "fuzz.txt", script, error);
    if (!parsed)
    {
        Check(script.events.empty() && script.samples.empty());
        Check(error.rfind("fuzz.txt:", 0) == 0);
        return 0;
    }
    Check(error.empty());
    Check(script.events.size() + script.samples.size() <= kMaxInputScriptEvents);
    double last = 0;
    for (const InputScriptEvent& event : script.events)
    {
        Check(std::isfinite(event.time) && event.time >= last);
        last = event.time;
        Check(event.line >= 1 && event.line <= lines);
        if (event.kind == InputScriptEvent::kTouch)
            Check(event.phase >= 0 && event.phase <= 4 && std::isfinite(event.x) && std::isfinite(event.y));
    }
    for (const InputScriptSample& sample : script.samples)
    {
        Check(std::isfinite(sample.time) && sample.time >= 0);
        Check(sample.line >= 1 && sample.line <= lines);
        Check(std::isfinite(sample.x) && std::isfinite(sample.y) && std::isfinite(sample.z));
    }
    return 0;
}
