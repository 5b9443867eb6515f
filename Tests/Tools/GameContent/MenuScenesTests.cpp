// The start, menu and achievements scenes of the game's bundle as their files hold them: each with
// its render, lightmap and navigation settings (no navigation mesh), the camera tagged main that
// the sprite kit falls back to, and a GUI camera that draws only the GUI layer over it. The menu's
// description wires its language picker to the flag button it hides with itself, and every language
// of the language list has its flag drawn in each icon atlas that holds flags.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include "TestPaths.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Tests/Common/BundleLoadCheck.h"
#include "Tests/Tools/GameContent/GameContentCopy.h"
#include "Tools/GameContent/GeneratedContent.h"

namespace
{
    void CheckScene(const std::string& file, std::vector<std::string>& problems)
    {
        PersistentManager& persistent = GetPersistentManager();
        std::vector<SInt32> localIDs;
        std::vector<int> classIDs;
        if (!persistent.GetStoredObjectsAtPath(file, localIDs, classIDs))
        {
            problems.push_back(file + ": cannot be read");
            return;
        }
        int renders = 0, lightmaps = 0, navigations = 0, mainCameras = 0, guiCameras = 0;
        const UInt32 guiMask = 1u << LayerIndexFromName("GUI");
        for (std::size_t i = 0; i < localIDs.size(); ++i)
        {
            const int classID = classIDs[i];
            renders += classID == ClassID(RenderSettings);
            lightmaps += classID == ClassID(LightmapSettings);
            if (classID == ClassID(NavMeshSettings))
            {
                ++navigations;
                auto* settings = dynamic_cast<NavMeshSettings*>(PPtrDereference(persistent.GetInstanceIDFromPathAndLocalID(file, localIDs[i])));
                if (settings == nullptr || settings->GetNavMeshInstanceID() != 0)
                    problems.push_back(file + ": the navigation settings name a mesh");
            }
            if (classID != ClassID(Camera))
                continue;
            auto* camera = dynamic_cast<Camera*>(PPtrDereference(persistent.GetInstanceIDFromPathAndLocalID(file, localIDs[i])));
            if (camera == nullptr || camera->GetGameObjectPtr() == nullptr)
            {
                problems.push_back(file + ": a camera that does not load");
                continue;
            }
            if (camera->GetGameObject().GetTag() == kMainCameraTag && (camera->GetCullingMask() & guiMask) == 0)
                ++mainCameras;
            else if (camera->GetCullingMask() == guiMask && camera->GetClearFlags() == 3 && camera->GetDepth() > 0)
                ++guiCameras;
        }
        if (renders != 1 || lightmaps != 1 || navigations != 1)
            problems.push_back(file + ": " + std::to_string(renders) + " render, " + std::to_string(lightmaps) + " lightmap and "
                + std::to_string(navigations) + " navigation settings, not one each");
        if (mainCameras != 1 || guiCameras != 1)
            problems.push_back(file + ": " + std::to_string(mainCameras) + " main cameras without the GUI layer and "
                + std::to_string(guiCameras) + " GUI cameras over them, not one each");
    }

    TEST(MenuScenes, StartMenuAndAchievementsHaveTheirSettingsAMainCameraAndAGuiCamera)
    {
        // The start scene is stored with the global managers; the menu and the achievements
        // are the first two level files.
        EXPECT_EXIT(StartLoadAndCheck(ORVEL_GAME_BUNDLE, [](std::vector<std::string>& problems) {
            for (const char* file : { "mainData", "level0", "level1" })
                CheckScene(file, problems);
        }), ::testing::ExitedWithCode(0), "");
    }

    // A text entry of a description's object; "" when it is absent or not a text.
    std::string TextOf(const nlohmann::json& object, const char* key)
    {
        return object.contains(key) && object[key].is_string() ? object[key].get<std::string>() : std::string();
    }

    // The component of the description's object at that path running that script; null when none.
    const nlohmann::json* ScriptAt(const nlohmann::json& scene, const std::string& path, const std::string& script)
    {
        for (const nlohmann::json& object : scene["gameObjects"])
            if (TextOf(object, "path") == path && object.contains("components"))
                for (const nlohmann::json& component : object["components"])
                    if (TextOf(component, "script") == script)
                        return &component;
        return nullptr;
    }

    // A build with one language hides its language picker, and with it the flag button the main
    // menu wires to the picker: the picker's frame is that button's object, so nothing of the
    // picker stays on screen over the button below it, nor answers a tap.
    TEST(MenuScenes, TheLanguagePickerHidesTheFlagButtonTheMenuWiresToIt)
    {
        nlohmann::json description = nlohmann::json::parse(ReadWholeFile(ORVEL_GAME_CONTENT));
        BuildErrors errors;
        ASSERT_TRUE(ExpandSceneFiles(description, errors, GameContentFolder())) << errors.Lines()[0];
        const auto level = std::find_if(description["levels"].begin(), description["levels"].end(),
            [](const nlohmann::json& l) { return l.value("name", "") == "Levels/Menu.level"; });
        ASSERT_NE(level, description["levels"].end());
        const nlohmann::json& scene = *level;
        const nlohmann::json* menu = nullptr;
        for (const nlohmann::json& object : scene["gameObjects"])
            if (object.contains("components"))
                for (const nlohmann::json& component : object["components"])
                    if (TextOf(component, "script") == "MainMenuScreen")
                        menu = &component;
        ASSERT_NE(menu, nullptr);
        const nlohmann::json& fields = (*menu)["fields"];
        ASSERT_TRUE(fields.contains("languageButton") && fields.contains("languagePicker")) << fields.dump();
        const std::string button = TextOf(fields["languageButton"], "ref"), picker = TextOf(fields["languagePicker"], "ref");
        const nlohmann::json* animator = ScriptAt(scene, picker, "MenuButtonAnimator");
        ASSERT_NE(animator, nullptr) << picker;
        const nlohmann::json pickerFields = animator->value("fields", nlohmann::json::object());
        ASSERT_TRUE(pickerFields.contains("flagFrame")) << "the picker hides no frame: " << pickerFields.dump();
        EXPECT_EQ(TextOf(pickerFields["flagFrame"], "ref"), button);
        EXPECT_NE(ScriptAt(scene, button, "UIObjectButton"), nullptr) << button << " holds the flag button";
    }
}

namespace
{
    // Every language of the language list has its flag in each icon atlas that holds flags: a cell
    // "flag_<language>" drawn from an SVG picture of the content that is there.
    TEST(MenuScenes, EveryLanguageOfTheListHasItsFlagDrawnFromAPicture)
    {
        const std::string folder = GameContentFolder();
        std::string list;
        ASSERT_TRUE(ReadFileToString(folder + "/Text/LanguageList.txt", list));
        std::vector<std::string> languages;
        std::istringstream lines(list);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty())
                languages.push_back(line.substr(0, line.find(';')));
        ASSERT_GE(languages.size(), 2u);
        // The atlases of the resources and of the scenes, as the build reads them (a level
        // template's are those of each of its levels: a scene's atlas of one path is looked at once).
        nlohmann::json description = nlohmann::json::parse(ReadWholeFile(ORVEL_GAME_CONTENT));
        BuildErrors errors;
        ASSERT_TRUE(ExpandSceneFiles(description, errors, folder)) << errors.Lines()[0];
        std::vector<const nlohmann::json*> owners = { &description["resources"] };
        for (const nlohmann::json& level : description["levels"])
            owners.push_back(&level);
        std::set<std::string> seen;
        int atlases = 0;
        for (const nlohmann::json* owner : owners)
        {
            for (const nlohmann::json& asset : owner->value("assets", nlohmann::json::array()))
            {
                const std::string scene = (owner == owners.front() ? "resources " : "scene ") + asset.value("path", nlohmann::json()).dump();
                if (!asset.contains("atlas") || !seen.insert(scene).second)
                    continue;
                const nlohmann::json& cells = asset["atlas"]["cells"];
                const bool holdsFlags = std::any_of(cells.begin(), cells.end(), [](const nlohmann::json& c) { return c["name"].get<std::string>().rfind("flag_", 0) == 0; });
                if (!holdsFlags)
                    continue;
                ++atlases;
                for (const std::string& language : languages)
                {
                    const auto cell = std::find_if(cells.begin(), cells.end(), [&](const nlohmann::json& c) { return c["name"] == "flag_" + language; });
                    ASSERT_NE(cell, cells.end()) << scene << ": no flag for " << language;
                    ASSERT_TRUE(cell->contains("svg") && (*cell)["svg"].is_string()) << scene << ": the flag of " << language << " is not a picture";
                    std::string picture;
                    EXPECT_TRUE(ReadFileToString(folder + "/" + (*cell)["svg"].get<std::string>(), picture)) << (*cell)["svg"];
                    EXPECT_NE(picture.find("<svg"), std::string::npos) << (*cell)["svg"];
                }
            }
        }
        EXPECT_EQ(atlases, 3);
    }
}

namespace
{
    // The in-game overlay's star bars lie under its HUD parts: the bagging mode, which gives no
    // stars, hides the HUD parts as its play begins and so stops filling the bars (the overlay
    // updates them only while its HUD shows); the bars and the card they sit on go with them
    // instead of staying on screen unlit.
    TEST(MenuScenes, TheOverlaysStarBarsGoWithTheHudPartsTheBaggingModeHides)
    {
        // The in-game overlay, in its file of the libraries' level screens.
        const nlohmann::json libraries =
            nlohmann::json::parse(ReadWholeFile(GameContentFolder() + "/Scenes/Libraries/LevelScreens/Overlay.json"));
        const nlohmann::json* fields = nullptr;
        for (const nlohmann::json& prefab : libraries["prefabs"])
            if (prefab.value("path", nlohmann::json()) == "Screens/Overlay")
                for (const nlohmann::json& component : prefab["components"])
                    if (TextOf(component, "script") == "InGameOverlay")
                        fields = &component["fields"];
        ASSERT_NE(fields, nullptr);
        ASSERT_EQ((*fields)["starBars"].size(), 3u);
        std::vector<std::string> parts;
        for (const nlohmann::json& part : fields->value("hudParts", nlohmann::json::array()))
            parts.push_back(TextOf(part, "ref"));
        for (const nlohmann::json& bar : (*fields)["starBars"])
        {
            const std::string path = TextOf(bar, "ref");
            EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [&](const std::string& part) { return path.rfind(part + "/", 0) == 0 || path == part; }))
                << path << " is under none of the HUD parts";
        }
    }
}

namespace
{
    // A scene or prefab source is a screen, a card or a family of prefabs a file, so none grows to
    // thousands of lines that a reader must page through to find one object.
    TEST(MenuScenes, NoSceneOrPrefabSourceIsOver3000Lines)
    {
        std::size_t files = 0;
        for (const char* folder : { "/Scenes", "/Prefabs" })
            for (const auto& entry : std::filesystem::recursive_directory_iterator(GameContentFolder() + folder))
            {
                if (entry.path().extension() != ".json")
                    continue;
                ++files;
                const std::string text = ReadWholeFile(entry.path().string());
                EXPECT_LE(std::count(text.begin(), text.end(), '\n'), 3000) << entry.path();
            }
        EXPECT_GT(files, 40u);
    }
}
