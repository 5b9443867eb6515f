#pragma once
// The process's command-line arguments, kept once at start-up (the platform layer calls
// ParseCommandLine before the engine starts) and queried by name. A switch is written as "-"
// followed by its name and is matched ignoring ASCII case, so "-BatchMode" is "batchmode".

#include "Runtime/Utilities/EngineString.h"

#include <string_view>
#include <vector>

// Keeps argc and argv as given (they live for the whole process) and derives the batch-mode
// ("batchmode") and automated ("automated") flags.
void ParseCommandLine(int argc, const char* const* argv);

bool HasCommandLineArgument(std::string_view name);
// The arguments after the first "-name", up to the next argument that starts with "-".
std::vector<EngineString> GetCommandLineArgumentValues(std::string_view name);
// The first of those values, or an empty string.
EngineString GetCommandLineArgumentValue(std::string_view name);

bool IsBatchmode();
bool IsAutomated();
// False when the player runs in batch mode or automated, true otherwise.
bool IsInteractiveSession();
