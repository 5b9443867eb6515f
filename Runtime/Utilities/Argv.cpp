/*
 * Stores the argument array and answers lookups by switch name, scanning the array on each lookup;
 * only the two mode flags are computed once, in ParseCommandLine. Before that call lookups find
 * nothing and both flags are false.
 */
#include "Runtime/Utilities/Argv.h"

#include "Runtime/Utilities/Word.h"

namespace
{
int s_Argc = 0;
const char* const* s_Argv = nullptr;
bool s_IsBatchmode = false;
bool s_IsAutomated = false;

bool IsSwitch(const char* argument, std::string_view name)
{
    // Only one dash is skipped, so "--batchmode" does not match "batchmode".
    return argument != nullptr && argument[0] == '-' && StrICmp(argument + 1, name) == 0;
}

int FindSwitch(std::string_view name)
{
    for (int i = 0; i < s_Argc; ++i)
        if (IsSwitch(s_Argv[i], name))
            return i;
    return -1;
}
} // namespace

void ParseCommandLine(int argc, const char* const* argv)
{
    s_Argc = argv != nullptr && argc > 0 ? argc : 0;
    s_Argv = argv;
    s_IsBatchmode = HasCommandLineArgument("batchmode");
    s_IsAutomated = HasCommandLineArgument("automated");
}

bool HasCommandLineArgument(std::string_view name)
{
    return FindSwitch(name) >= 0;
}

std::vector<EngineString> GetCommandLineArgumentValues(std::string_view name)
{
    std::vector<EngineString> values;
    const int found = FindSwitch(name);
    if (found < 0)
        return values;
    // For "-scenes a b -quit", the name "scenes" gives a and b. A value such as "-5" ends the list
    // because it looks like a switch.
    for (int i = found + 1; i < s_Argc && s_Argv[i] != nullptr && s_Argv[i][0] != '-'; ++i)
        values.emplace_back(s_Argv[i]);
    return values;
}

EngineString GetCommandLineArgumentValue(std::string_view name)
{
    // An absent switch and one without values both give an empty string; HasCommandLineArgument
    // tells them apart.
    std::vector<EngineString> values = GetCommandLineArgumentValues(name);
    return values.empty() ? EngineString() : values.front();
}

bool IsBatchmode()
{
    return s_IsBatchmode;
}

bool IsAutomated()
{
    return s_IsAutomated;
}

bool IsInteractiveSession()
{
    return !s_IsBatchmode && !s_IsAutomated;
}
