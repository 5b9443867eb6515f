// orvel-data-builder: writes a player bundle from a scene description.
//
//     orvel-data-builder <scene description .json> <bundle folder>
//
// The bundle folder gets Data/ (the level files, shared assets and built-in resources) and the
// description's device profile and property list. Every problem is printed on standard error
// as "<description>: <JSON path>: <problem>"; then the program exits with status 1 and the
// bundle folder is left as it was.

#include <cstdio>
#include <cstring>
#include <string>

#include "Tools/DataBuilder/DataFolderBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--help") == 0)
    {
        std::fprintf(stderr, "usage: %s <scene description .json> <bundle folder>\n", argc > 0 ? argv[0] : "orvel-data-builder");
        return 1;
    }
    BuildErrors errors;
    const bool built = BuildBundleFromFile(argv[1], argv[2], errors);
    for (const std::string& line : errors.Lines())
        std::fprintf(stderr, "%s\n", line.c_str());
    if (!built)
    {
        std::fprintf(stderr, "%s: %zu problem%s, nothing written\n", argv[1], errors.Count(), errors.Count() == 1 ? "" : "s");
        return 1;
    }
    std::printf("%s: wrote %s\n", argv[1], argv[2]);
    return 0;
}
