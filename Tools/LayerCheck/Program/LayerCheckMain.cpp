// orvel-layer-check <checkout>: checks the checkout's includes and library links against its layer
// table (Tools/LayerCheck/Layers.txt). Prints every finding as "file:line: ..." and exits 1 when
// there is one, 0 when the checkout keeps to its layers.
#include "Tools/LayerCheck/LayerCheck.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: orvel-layer-check <checkout folder>\n");
        return 1;
    }
    const std::string root = argv[1];
    const std::string tableName = "Tools/LayerCheck/Layers.txt";
    LayerTable table;
    std::vector<std::string> problems;
    if (!ReadLayerTable(root + "/" + tableName, table, problems))
    {
        for (const std::string& problem : problems)
            std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    const LayerCheckResult result = CheckLayers(root, tableName, table);
    for (const std::string& finding : result.findings)
        std::printf("%s\n", finding.c_str());
    for (const std::string& note : result.notes)
        std::printf("note: %s\n", note.c_str());
    std::printf("Layer check: %zu include lines, %zu links and %zu C# sources checked, %zu admitted by the table's "
        "exceptions, %zu findings\n", result.includeLinesChecked, result.linksChecked, result.managedFilesChecked,
        result.exceptionLinesUsed, result.findings.size());
    return result.findings.empty() ? 0 : 1;
}
