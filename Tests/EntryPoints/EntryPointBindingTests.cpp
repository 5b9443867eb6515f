// Which entry points are still waiting for their owners. This program links every engine library
// whole, as the player does, so an entry point that is unbound here is unbound in the player too.
// The checked-in list names the entry points whose owners are not built yet; the list only
// shrinks: an owner that lands binds its entry points and its lines go.

#include <gtest/gtest.h>
#include "TestPaths.h"

#include <map>
#include <string>

#include "Classes/EntryPointCheck.h"
#include "Runtime/Utilities/EntryPoint.h"

namespace
{
    const char* const kUnboundListPath = ORVEL_SOURCE_DIR "/Tests/EntryPoints/UnboundEntryPoints.txt";
}

// The same comparison the player makes right after it is linked.
TEST(EntryPointBinding, UnboundEntryPointsAreExactlyTheListedOnes)
{
    ASSERT_NE(GetFirstEntryPointRecord(), nullptr) << "no entry point registered: the libraries are not linked whole";
    for (const std::string& problem : FindEntryPointListMismatches(kUnboundListPath))
        ADD_FAILURE() << problem;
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
