// Which entry points are still waiting for their owners. This program links every engine library
// whole, as the player does, so an entry point that is unbound here is unbound in the player too.
// The checked-in list names the entry points whose owners are not built yet; the list only
// shrinks: an owner that lands binds its entry points and its lines go.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "Runtime/Utilities/EntryPoint.h"

namespace
{
    const char* const kUnboundListPath = ORVEL_SOURCE_DIR "/Tests/EntryPoints/UnboundEntryPoints.txt";

    // "Owner Name" lines; blank lines and lines starting with '#' are comments.
    std::set<std::string> ReadUnboundList(std::string& error)
    {
        std::set<std::string> listed;
        std::ifstream file(kUnboundListPath);
        if (!file)
        {
            error = std::string("cannot open ") + kUnboundListPath;
            return listed;
        }
        std::string line;
        while (std::getline(file, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            std::string owner, name, extra;
            if (!(words >> owner >> name) || (words >> extra))
            {
                error = "malformed line: " + line;
                continue;
            }
            if (!listed.insert(owner + " " + name).second)
                error = "listed twice: " + line;
        }
        return listed;
    }
}

TEST(EntryPointBinding, UnboundEntryPointsAreExactlyTheListedOnes)
{
    std::string error;
    const std::set<std::string> listed = ReadUnboundList(error);
    EXPECT_EQ(error, "");

    std::map<std::string, bool> declared;  // "Owner Name" -> bound
    for (const EntryPointRecord* record = GetFirstEntryPointRecord(); record != nullptr; record = record->next)
        declared[std::string(record->owner) + " " + record->name] = record->address != nullptr;
    ASSERT_FALSE(declared.empty()) << "no entry point registered: the libraries are not linked whole";

    for (const auto& [entry, bound] : declared)
    {
        const bool onList = listed.count(entry) != 0;
        EXPECT_FALSE(!bound && !onList) << entry << " is unbound but its owner is not on the list of owners not built yet";
        EXPECT_FALSE(bound && onList) << entry << " is bound: its owner is built, remove its line from the list";
    }
    for (const std::string& entry : listed)
        EXPECT_TRUE(declared.count(entry) != 0) << entry << " is listed but no header declares it";
}

TEST(EntryPointBinding, AnEntryPointIsDeclaredByOneOwner)
{
    std::map<std::string, std::string> ownerOf;
    for (const EntryPointRecord* record = GetFirstEntryPointRecord(); record != nullptr; record = record->next)
    {
        auto [it, inserted] = ownerOf.emplace(record->name, record->owner);
        EXPECT_TRUE(inserted || it->second == record->owner)
            << record->name << " is declared by both " << it->second << " and " << record->owner;
    }
}
