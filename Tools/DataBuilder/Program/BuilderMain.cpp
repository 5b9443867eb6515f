// orvel-data-builder: writes a player bundle from a scene description.
//
//     orvel-data-builder [--managed <folder>]... <scene description .json> <bundle folder>
//     orvel-data-builder --list-managed <bundle>/Data/Managed
//
// The bundle folder gets Data/ (the level files, shared assets and built-in resources) and the
// description's device profile and property list. Each --managed folder holds compiled managed
// assemblies (the engine API and the game's scripts): they are copied to the bundle's
// Data/Managed and loaded by the builder, which a description with script components or script
// assets needs. Every problem is printed on standard error as
// "<description>: <JSON path>: <problem>"; then the program exits with status 1 and the bundle
// folder is left as it was. Beside the copied assemblies the builder writes the list of their
// lengths and digests that the player checks them against; --list-managed writes that list alone,
// for a folder of assemblies copied into a bundle afterwards.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/ManagedAssemblyList.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"

int main(int argc, char** argv)
{
    // Scripts loaded for building reach the engine through the internal calls, as in the player.
    InstallScriptingBindings();
    const char* program = argc > 0 ? argv[0] : "orvel-data-builder";
    if (argc == 3 && std::strcmp(argv[1], "--list-managed") == 0)
    {
        std::string error;
        if (!WriteManagedAssemblyList(argv[2], error))
        {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return 1;
        }
        return 0;
    }
    std::vector<std::string> managedFolders;
    std::vector<std::string> positional;
    bool refused = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--managed") == 0)
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                std::fprintf(stderr, "%s: --managed needs a folder\n", program);
                refused = true;
                break;
            }
            managedFolders.push_back(argv[++i]);
        }
        else if (std::strcmp(argv[i], "--help") == 0 || (argv[i][0] == '-' && argv[i][1] == '-'))
            refused = true;
        else
            positional.push_back(argv[i]);
    }
    if (refused || positional.size() != 2)
    {
        std::fprintf(stderr,
            "usage: %s [--managed <assembly folder>]... <scene description .json> <bundle folder>\n"
            "       %s --list-managed <bundle>/Data/Managed\n",
            program, program);
        return 1;
    }
    BuildErrors errors;
    const bool built = BuildBundleFromFile(positional[0], positional[1], errors, managedFolders);
    for (const std::string& line : errors.Lines())
        std::fprintf(stderr, "%s\n", line.c_str());
    if (!built)
    {
        std::fprintf(stderr, "%s: %zu problem%s, nothing written\n", positional[0].c_str(), errors.Count(), errors.Count() == 1 ? "" : "s");
        return 1;
    }
    std::printf("%s: wrote %s\n", positional[0].c_str(), positional[1].c_str());
    return 0;
}
