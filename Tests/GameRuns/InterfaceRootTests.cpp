// The interface library of the game's root, played by orvel-player over a copy of the game's
// content with an interface probe in the menu scene: every entry of the interface prefab library
// and every entry of the prefab library is filled (its five floats at their values), each prefab the library names loads through Resources.Load, the
// screen controller's interface root sits under it with its five anchors at their screen places,
// the bag-finish buttons, highlight, rule icon and social picture are made with their parts, a
// floating world text is shown at a tenth of the view when asked for left of it and destroys
// itself, and the loading overlay shows its text, turns its spinner and goes. From launch to the
// menu no error or warning is logged (the game root placed in the menu scene wakes before the
// menu's texts, so the localised Play label has the router's default font from the start).

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Tools/GameContent/GameContentCopy.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#if defined(ORVEL_GAME_PROBES_DIR)
namespace
{
    const std::string kPrefix = "interface probe: ";

    std::vector<std::string> ProbeLines(const std::string& printed)
    {
        std::vector<std::string> found;
        for (std::size_t at = printed.find(kPrefix); at != std::string::npos; at = printed.find(kPrefix, at + 1))
            found.push_back(printed.substr(at + kPrefix.size(), printed.find('\n', at) - at - kPrefix.size()));
        return found;
    }

    bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Every resource path the library prefab's interface library and world-text entry refer to.
    void CollectPaths(const nlohmann::json& value, std::set<std::string>& paths)
    {
        if (value.is_object())
        {
            if (value.contains("ref") && value["ref"].is_string())
                paths.insert(value["ref"].get<std::string>());
            for (const auto& item : value.items())
                CollectPaths(item.value(), paths);
        }
        else if (value.is_array())
            for (const nlohmann::json& item : value)
                CollectPaths(item, paths);
    }

    std::set<std::string> LibraryPaths(const nlohmann::json& description)
    {
        std::set<std::string> paths;
        for (const nlohmann::json& prefab : description["resources"]["prefabs"])
            if (prefab["path"] == nlohmann::json({ { "gameName", "LibraryPath" } }))
                for (const nlohmann::json& component : prefab["components"])
                {
                    if (component.value("script", "") == "UIPrefabLibrary")
                        CollectPaths(component["fields"], paths);
                    else if (component.value("script", "") == "PrefabLibrary")
                        CollectPaths(component["fields"]["feedbackPrefab"], paths);
                }
        return paths;
    }

    // Error, warning and exception lines, apart from the advert a headless run cannot fetch and
    // the driver's start-up line.
    std::vector<std::string> FaultLines(const std::string& printed)
    {
        static const char* const kAllowed[] = { "Interstitial failed to load", "GL_KHR_no_error" };
        std::vector<std::string> faults;
        std::istringstream lines(printed);
        std::string line;
        while (std::getline(lines, line))
        {
            std::string lower = line;
            for (char& c : lower)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            bool fault = false;
            for (const char* mark : { "exception", "error", "warning", "has no ", "missing", "not shown" })
                fault = fault || lower.find(mark) != std::string::npos;
            for (const char* allowed : kAllowed)
                fault = fault && line.find(allowed) == std::string::npos;
            if (fault)
                faults.push_back(line);
        }
        return faults;
    }

    TEST(InterfaceRoot, TheLibraryEntriesLoadTheRootAnchorsTheWorldTextFloatsAndTheLoadingOverlayComesAndGoes)
    {
        TemporaryFolder work;
        nlohmann::json description = ProbedGameContent();
        const std::set<std::string> paths = LibraryPaths(description);
        ASSERT_EQ(paths.size(), 32u) << "the interface library's prefabs and the world text";
        int probes = 0;
        for (nlohmann::json& level : description["levels"])
            if (level["name"] == "Levels/Menu.level")
                level["gameObjects"].push_back({ { "path", "InterfaceRootProbe" },
                    { "components", { { { "script", "InterfaceRootProbe" }, { "fields", { { "paths", paths }, { "startAfter", 2.0 } } } } } } }),
                    ++probes;
        ASSERT_EQ(probes, 1);
        const ChildRun built = RunChildProgram(ORVEL_GAME_CONTENT_PROGRAM,
            { "--managed", ORVEL_MANAGED_FOLDER, "--managed", ORVEL_GAME_PROBES_DIR, WriteGameContent(work, description), work / "Bundle" });
        ASSERT_EQ(built.status, 0) << built.output << built.errors;

        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", work / "Bundle", "--frames", "420" }, { { "XDG_DATA_HOME", work / "Home" } });
        const std::string printed = run.output + run.errors;
        ASSERT_EQ(run.status, 0) << printed;
        EXPECT_EQ(FaultLines(printed), std::vector<std::string>()) << printed;
        const std::vector<std::string> lines = ProbeLines(printed);

        // Every entry is filled: the screens' and rules' prefabs and the four slots the screen
        // controller and the social popups read.
        int filled = 0;
        for (const std::string& line : lines)
            if (line.rfind("entry ", 0) == 0)
            {
                EXPECT_NE(line.substr(line.size() - 5), " none") << line;
                ++filled;
            }
        EXPECT_EQ(filled, 32) << printed;
        for (const char* line : { "entry otherPrefabs[0] Root", "entry otherPrefabs[1] LoadingOverlay", "entry otherPrefabs[2] InvitePicture",
                 "entry otherPrefabs[3] MessagePicture", "entry feedbackPrefab WorldText", "entry doneButtonPrefab DoneButton",
                 "entry labelledDoneButtonPrefab LabelledDoneButton", "entry finishHighlightPrefab FinishHighlight", "entry fillRuleIcon Fill",
                 "entry trackerRuleIcon Tracker", "entry themeRuleIcon Theme", "entry bagRuleIcon Bag", "entry stockRuleIcon Stock",
                 "entry pendingRuleIcon Pending", "entry countRuleIcon Count" })
            EXPECT_TRUE(Has(lines, line)) << line << "\n" << printed;
        // The prefab library whole: its fifteen object entries (the flash material among them) and
        // its five floats.
        const std::vector<std::string> library = { "library guiInputPrefab Input", "library screensPrefab Screens",
            "library draggingPrefab Dragging", "library levelManagerPrefab Levels", "library sceneAnchorPrefab SceneAnchor",
            "library levelPropPrefab LevelProp", "library levelExtraPrefab LevelExtra", "library bagPrefab Bag", "library flashMaterial Flash",
            "library countdownPrefab Countdown", "library critterPrefab Critter", "library coinPrefab Coin", "library feedbackPrefab WorldText",
            "library powerupEffectPrefab Celebration", "library startupPrefab Startup", "library failureDelay 0.5",
            "library countdownShowDelay 0.5", "library countdownHideDelay 0.5", "library countdownTimePlaying 4.0",
            "library countdownTimeFinishing 2.0" };
        std::vector<std::string> libraryLines;
        for (const std::string& line : lines)
            if (line.rfind("library ", 0) == 0)
                libraryLines.push_back(line);
        EXPECT_EQ(libraryLines, library) << printed;
        for (const std::string& path : paths)
            EXPECT_TRUE(Has(lines, "loaded " + path + " " + path.substr(path.rfind('/') + 1))) << path << "\n" << printed;

        // The root under the screen controller; its anchors 32 pixels in from the corners of the
        // 640 × 1136 view and at its centre, 10 units in front of the camera.
        EXPECT_TRUE(Has(lines, "root Root(Clone) under Screens, 5 anchors")) << printed;
        for (const char* line : { "anchor TopLeft at 32 1104 10 by the main camera", "anchor TopRight at 608 1104 10 by the main camera",
                 "anchor BottomLeft at 32 32 10 by the main camera", "anchor BottomRight at 608 32 10 by the main camera",
                 "anchor Centre at 320 568 10 by the main camera" })
            EXPECT_TRUE(Has(lines, line)) << line << "\n" << printed;

        for (const char* line : { "finish highlight: 1 renderers, sprite True", "rule icon: 1 renderers, sprite True",
                 "invite picture: 2 renderers, sprite True", "done button: 2 renderers, sprite True, control True, count True, limit False",
                 "labelled done button: 3 renderers, sprite True, control True, count True, limit True" })
            EXPECT_TRUE(Has(lines, line)) << line << "\n" << printed;

        EXPECT_TRUE(Has(lines, "world text 'PROBE' at viewport x 10%, scale 1.0, font Title")) << printed;
        EXPECT_TRUE(Has(lines, "world text gone True")) << printed;
        EXPECT_TRUE(Has(lines, "loading LoadingOverlay(Clone), spinner Spinner turning clockwise, 1 text 'WAIT'")) << printed;
        EXPECT_TRUE(Has(lines, "loading hidden True, shown False")) << printed;
    }
}
#endif
