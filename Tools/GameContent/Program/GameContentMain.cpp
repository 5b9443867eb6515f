// orvel-game-content: writes the game's bundle from its content description.
//
//     orvel-game-content [--managed <folder>]... <content description .json> <bundle folder>
//
// The description is a data-folder builder description (DataFolderBuilder.h) whose assets may
// carry generator keys (GeneratedContent.h): they are expanded, then the bundle is written as
// orvel-data-builder writes it, with the game's assemblies of the --managed folders copied to
// Data/Managed and read for the game's names. Every resource path of the game's names must be a
// resource of a description that has resources, and every script object must keep the game's content rules
// (ContentRules.h). Every problem is printed on standard error as
// "<description>: <JSON path>: <problem>" (with "(in <file>)" after the path of a value read from
// a file: a level's scene file, or the file of a level or of the resources that held the asset,
// prefab or game object); then the program exits with status 1 and the bundle folder is left as it was.

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ScriptComponents.h"
#include "Tools/DataBuilder/ScriptMessages.h"
#include "Tools/GameContent/ContentRules.h"
#include "Tools/GameContent/GeneratedContent.h"
#include "Tools/GameContent/GroceryTable.h"

int main(int argc, char** argv)
{
    // Scripts loaded for building reach the engine through the internal calls, as in the player.
    InstallScriptingBindings();
    const char* program = argc > 0 ? argv[0] : "orvel-game-content";
    std::vector<std::string> managedFolders;
    std::vector<std::string> positional;
    bool refused = false;
    for (int i = 1; i < argc && !refused; ++i)
    {
        if (std::strcmp(argv[i], "--managed") == 0)
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                refused = true;
            else
                managedFolders.push_back(argv[++i]);
        }
        else if (argv[i][0] == '-' && argv[i][1] == '-')
            refused = true;
        else
            positional.push_back(argv[i]);
    }
    if (refused || positional.size() != 2)
    {
        std::fprintf(stderr, "usage: %s [--managed <assembly folder>]... <content description .json> <bundle folder>\n", program);
        return 1;
    }

    const std::string& path = positional[0];
    BuildErrors found;
    // The file of each level and object read from one, named beside the problems of its values.
    ContentOrigins origins;
    std::string text;
    nlohmann::json description;
    if (!ReadFileToString(path, text))
        found.AddGeneral("cannot be read");
    else if (ParseDescription(text, description, found))
    {
        // The game's names are resolved first: generators read paths (seeds, the texts a font
        // draws, the names of the textures they add).
        std::vector<std::string> assemblies;
        for (const std::string& folder : managedFolders)
            ManagedAssemblyFilesIn(folder, assemblies);
        const std::string folder = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
        const bool merged = ExpandSceneFiles(description, found, folder, &origins);
        const bool resolved = merged && ResolveNamedConstantsWith(description, assemblies, found);
        // Known by their paths from here on: the expansions reorder, drop and add objects.
        origins.KeyByPath(description);
        if (resolved && ExpandGeneratedContent(description, found, folder))
        {
            std::map<std::string, std::string> gameNames;
            std::string error;
            for (const std::string& assembly : assemblies)
                if (!AssemblyGameNames(assembly, gameNames, error))
                    found.AddGeneral(error);
            // The game's count of grocery types is the grocery table's.
            for (const auto& [table, kinds] : origins.GroceryTables())
                CheckGroceryTypeCount(table, kinds, assemblies, found);
            // The game's resources: a description without any is a part of the content, not the game's.
            if (description.contains("resources"))
                CheckResourcePathConstants(description, gameNames, found);
        }
    }

    BuildErrors errors;
    for (const std::string& line : found.Lines())
        errors.AddGeneral(path + ": " + line);
    const bool built = found.Empty() && BuildBundleFromDescription(description, path, positional[1], errors, managedFolders,
        CheckGameContentRules);
    for (const std::string& line : errors.Lines())
        std::fprintf(stderr, "%s\n", WithContentFile(line, path, description, origins).c_str());
    if (!built)
    {
        std::fprintf(stderr, "%s: %zu problem%s, nothing written\n", path.c_str(), errors.Count(), errors.Count() == 1 ? "" : "s");
        return 1;
    }
    std::printf("%s: wrote %s\n", path.c_str(), positional[1].c_str());
    return 0;
}
