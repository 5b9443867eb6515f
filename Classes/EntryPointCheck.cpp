/*
 * Compares two sets of "Owner Name" keys, one read from a text file and one gathered from the
 * chain of entry point records, and returns a message for each disagreement. The file is parsed
 * first, with malformed and repeated lines reported on the way; the two sets are then compared in
 * both directions. An empty result means they agree.
 */
#include "Classes/EntryPointCheck.h"

#include "Runtime/Utilities/EntryPoint.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

std::vector<std::string> FindEntryPointListMismatches(const std::string& listPath)
{
    std::vector<std::string> problems;
    std::set<std::string> listed;
    std::ifstream file(listPath);
    if (!file)
        return { "cannot open " + listPath };
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string owner, name, extra;
        // Exactly two words pass: "Camera Render" leaves nothing for extra to read, while "Camera"
        // or "Camera Render now" is reported and kept out of the listed set.
        if (!(words >> owner >> name) || (words >> extra))
            problems.push_back("malformed line: " + line);
        else if (!listed.insert(owner + " " + name).second)
            problems.push_back("listed twice: " + line);
    }

    std::map<std::string, bool> declared; // "Owner Name" -> bound
    for (const EntryPointRecord* record = GetFirstEntryPointRecord(); record != nullptr; record = record->next)
        declared[std::string(record->owner) + " " + record->name] = record->address != nullptr;
    for (const auto& [entry, bound] : declared)
    {
        const bool onList = listed.count(entry) != 0;
        if (!bound && !onList)
            problems.push_back(entry + " is unbound but its owner is not on the list of owners not built yet");
        if (bound && onList)
            problems.push_back(entry + " is bound: its owner is built, remove its line from the list");
    }
    for (const std::string& entry : listed)
        if (!declared.count(entry))
            problems.push_back(entry + " is listed but no header declares it");
    return problems;
}
