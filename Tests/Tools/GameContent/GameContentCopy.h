#pragma once
// The game's own content description as the player runs start from it: read from the content
// folder with its scene files expanded and the probes' assembly listed, then changed by the test
// and written into the test's work folder beside links to every folder of the content, so the
// content program reads the same text, shader, level and prefab files as the build does.

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/BuildErrors.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/ScriptMessages.h"
#include "Tools/GameContent/GeneratedContent.h"

inline std::string GameContentFolder()
{
    const std::string content = ORVEL_GAME_CONTENT;
    return content.substr(0, content.rfind('/'));
}

// The game's names, as the built game assembly defines them (a problem is a test failure).
inline std::map<std::string, std::string> GameNameTable()
{
    std::map<std::string, std::string> names;
    std::string error;
    if (!AssemblyGameNames(std::string(ORVEL_GAME_BUNDLE) + "/Data/Managed/Assembly-Game.dll", names, error))
        ADD_FAILURE() << error;
    return names;
}

// The game's content as the build reads it: its resource files and scene files in, its names
// resolved against the built bundle's game assembly; with `generate`, its generated content
// expanded too. A problem is a test failure.
inline nlohmann::json BuiltGameContent(bool generate)
{
    nlohmann::json description = nlohmann::json::parse(ReadWholeFile(ORVEL_GAME_CONTENT));
    BuildErrors errors;
    EXPECT_TRUE(ExpandSceneFiles(description, errors, GameContentFolder())
        && ResolveNamedConstantsWith(description, { std::string(ORVEL_GAME_BUNDLE) + "/Data/Managed/Assembly-Game.dll" }, errors)
        && (!generate || ExpandGeneratedContent(description, errors, GameContentFolder())))
        << (errors.Empty() ? "" : errors.Lines()[0]);
    return description;
}

// Game.json with its scene files read in (a problem is a test failure) and the probes' assembly
// after the game's.
inline nlohmann::json ProbedGameContent()
{
    nlohmann::json description = nlohmann::json::parse(ReadWholeFile(ORVEL_GAME_CONTENT));
    BuildErrors errors;
    EXPECT_TRUE(ExpandSceneFiles(description, errors, GameContentFolder()));
    for (const std::string& line : errors.Lines())
        ADD_FAILURE() << line;
    description["managers"]["MonoManager"]["m_AssemblyNames"].push_back("Assembly-GameProbes.dll");
    return description;
}

// Writes the description as the work folder's Game.json beside links to the content's folders;
// its path.
inline std::string WriteGameContent(const TemporaryFolder& work, const nlohmann::json& description)
{
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(GameContentFolder()))
        if (entry.is_directory())
        {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(symlink(entry.path().c_str(), (work / name).c_str()), 0) << name;
        }
    return work.Write("Game.json", description.dump());
}
