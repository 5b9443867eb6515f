// orvel-player: the process entry. The host's switches are checked first (a refused invocation
// starts nothing), then the run plays and the process ends; see Classes/PlayerHost.h.

#include "Classes/EntryPointCheck.h"
#include "Classes/PlayerHost.h"

#include <cstdio>
#include <cstring>

#ifndef ORVEL_DEFAULT_BUNDLE
#define ORVEL_DEFAULT_BUNDLE "DefaultBundle"
#endif

int main(int argc, char** argv)
{
    // The build's check of the entry points still waiting for their owners.
    if (argc == 3 && std::strcmp(argv[1], "--check-entry-points") == 0)
    {
        const std::vector<std::string> problems = FindEntryPointListMismatches(argv[2]);
        for (const std::string& problem : problems)
            std::fprintf(stderr, "orvel-player: %s\n", problem.c_str());
        return problems.empty() ? 0 : 1;
    }
    PlayerHostOptions options;
    std::string error;
    if (!ParsePlayerHostArguments(argc, argv, ORVEL_DEFAULT_BUNDLE, options, error))
    {
        std::fprintf(stderr, "orvel-player: %s\n%s", error.c_str(), PlayerUsage().c_str());
        return 1;
    }
    if (options.help)
    {
        std::fputs(PlayerHelp().c_str(), stdout);
        return 0;
    }
    return EndPlayerProcess(RunPlayer(options));
}
