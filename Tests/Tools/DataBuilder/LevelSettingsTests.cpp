// A level's own managers (render, lightmap and navigation settings) as a description gives them:
// written into the level's file with its game objects, read back by the engine when the level
// loads; and the descriptions the builder refuses.

#include <gtest/gtest.h>
#include "TestPaths.h"

#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Common/BundleLoadCheck.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    // Two levels: the first in the main data file with the global managers, the second in a level
    // file of its own; each has its settings.
    const char* const kTwoLevels = R"({ "levels": [
        { "name": "Levels/First.level", "settings": { "RenderSettings": { "m_Fog": true, "m_FogDensity": 0.25 },
              "LightmapSettings": {}, "NavMeshSettings": { "m_NavMesh": null } },
          "gameObjects": [ { "path": "Root" } ] },
        { "name": "Levels/Second.level", "settings": { "RenderSettings": { "m_FogDensity": 0.5 }, "NavMeshSettings": {} },
          "gameObjects": [ { "path": "Other" } ] } ] })";

    void CheckLevelSettings(std::vector<std::string>& problems)
    {
        // The first level is loaded: its managers are the context's.
        RenderSettings* render = GetRenderSettings();
        CHECK_THAT(render != nullptr && render->GetFog() && render->GetFogDensity() == 0.25f);
        CHECK_THAT(GetLightmapSettings() != nullptr);
        NavMeshSettings* navigation = static_cast<NavMeshSettings*>(GetManagerFromContext(ManagerContext::kNavMeshSettings));
        CHECK_THAT(navigation != nullptr && navigation->GetNavMeshInstanceID() == 0);
        // The second level's file holds its two beside its game object.
        std::vector<SInt32> localIDs;
        std::vector<int> classIDs;
        CHECK_THAT(GetPersistentManager().GetStoredObjectsAtPath("level0", localIDs, classIDs));
        int renders = 0, navigations = 0, lightmaps = 0, gameObjects = 0;
        for (int classID : classIDs)
        {
            gameObjects += classID == ClassID(GameObject);
            renders += classID == ClassID(RenderSettings);
            navigations += classID == ClassID(NavMeshSettings);
            lightmaps += classID == ClassID(LightmapSettings);
        }
        CHECK_THAT(renders == 1 && navigations == 1 && lightmaps == 0);
        CHECK_THAT(gameObjects == 1);
    }

    TEST(LevelSettings, ALevelsSettingsAreWrittenIntoItsFileAndLoadWithIt)
    {
        TemporaryFolder folder;
        const std::string bundle = folder / "Bundle";
        const ChildRun run = RunChildProgram(ORVEL_DATA_BUILDER, { folder.Write("scene.json", kTwoLevels), bundle });
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EXIT(StartLoadAndCheck(bundle, CheckLevelSettings), ::testing::ExitedWithCode(0), "");
    }

    TEST(LevelSettings, SettingsOfAClassThatIsNoLevelManagerOrNotAnObjectAreRefusedAtTheirPath)
    {
        const struct { const char* settings; const char* expected; } cases[] = {
            { R"({ "RenderSetings": {} })", "/levels/0/settings/RenderSetings: unknown class \"RenderSetings\"" },
            { R"({ "TimeManager": {} })", "/levels/0/settings/TimeManager: class \"TimeManager\" is not a level manager" },
            { R"({ "Transform": {} })", "/levels/0/settings/Transform: class \"Transform\" is not a level manager" },
            { R"({ "NavMeshSettings": 0 })", "/levels/0/settings/NavMeshSettings: must be an object of fields" },
            { R"({ "RenderSettings": { "m_Fogg": true } })", "/levels/0/settings/RenderSettings/m_Fogg: unknown field \"m_Fogg\"" },
            { R"([])", "/levels/0/settings: wrong kind of value" },
        };
        for (const auto& c : cases)
        {
            TemporaryFolder folder;
            const std::string description = std::string(R"({ "levels": [ { "name": "A", "settings": )") + c.settings + " } ] }";
            const ChildRun run = RunChildProgram(ORVEL_DATA_BUILDER, { folder.Write("scene.json", description), folder / "Bundle" });
            EXPECT_EQ(run.status, 1) << c.settings;
            EXPECT_NE(run.errors.find(c.expected), std::string::npos) << c.settings << "\n" << run.errors;
            EXPECT_FALSE(std::filesystem::exists(folder / "Bundle")) << c.settings << ": nothing is left behind";
        }
    }
}
