// The level table: rows read and refused at their line, the scenes made from a row and the
// template, the scenes of several tables in the packs' order, and the game's own table, which
// makes every scene of the catalogue.

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/BuildErrors.h"
#include "Tools/GameContent/GameMeshes.h"
#include "Tools/GameContent/GeneratedContent.h"
#include "Tools/GameContent/LevelTable.h"

namespace
{
    const char* const kTemplate = R"({
        "gameObjects": [ { "path": "Mode" }, { "path": "LevelSetup" }, { "path": "RandomEvents" },
            { "path": "RandomEvents/Delivery", "components": [ { "script": "RandomEventTrigger" } ] },
            { "path": "KillZone", "levelOption": "killZone" },
            { "path": "Belt", "components": [ { "script": "ConveyorBelt", "fields": { "speedFactor": { "levelValue": "beltFactor", "default": 1 } } } ] } ],
        "groceryPrefabs": { "1": "Groceries/One", "2": "Groceries/Two", "critter": "Gameplay/Critter" } })";

    const char* const kTuning = "tuning easy beltMode=0 prefillBelt=true killAreaOn=false startPause=1 spawnInterval=2 startSpeed=2 "
                                "speedUpDelay=10 speedUpRate=0.1 beltMaxSpeed=5 blockedPause=0.5\n";
    // Only the cells: callers put "level" and the scene's name before them, and may add cells and
    // the newline after. The tests swap parts of this text by exact match, so a change to its
    // wording or spacing must be made in their search strings too. The thresholds fall because the
    // objective is a clock.
    const char* const kRow = "mode=D tuning=easy goal=LevelGoalC objective=clock thresholds=30,20,12 deliver=1,2,1 "
                             "bonus1=FullBagRule,threshold:50 bonus2=ReleaseCountRule,target:4";

    // The kinds of grocery, and the type after the last.
    const std::string kKinds = std::to_string(kGroceryTypeCount), kNoKind = std::to_string(kGroceryTypeCount + 1);
    // Built from the two strings above it, which must stay defined first: globals of one source
    // file are initialised in the order they stand.
    const std::string kNoKindProblem = "grocery types 1 to " + kKinds + ", not \"" + kNoKind + "\"";
    const std::string kMouseProblem =
        "grocery types 1 to " + kKinds + ", not \"mouse\" (nor a delivery the template names)";

    // Gives the first object with that path, or null. The pointer leads into the level passed in,
    // so it must not be used once that level is made anew or changed. The level must have a
    // "gameObjects" entry, since indexing a constant JSON object by a missing key is not allowed.
    const nlohmann::json* LevelObject(const nlohmann::json& level, const std::string& path)
    {
        for (const nlohmann::json& object : level["gameObjects"])
            if (object["path"] == path)
                return &object;
        return nullptr;
    }

    // Null stands for three cases alike: no such object, an object without components, and no
    // component with that script. A test that needs to know the object is there asks LevelObject.
    const nlohmann::json* LevelComponent(
        const nlohmann::json& level, const std::string& path, const std::string& script)
    {
        const nlohmann::json* object = LevelObject(level, path);
        if (object == nullptr || !object->contains("components"))
            return nullptr;
        // A component that names no script reads as "" here and is passed over, where a plain
        // lookup of the missing key would not be allowed.
        for (const nlohmann::json& component : (*object)["components"])
            if (component.value("script", "") == script)
                return &component;
        return nullptr;
    }

    // Ends each problem with a newline, so the result serves both as the message of a failed check
    // and as one text to search when the problem may be on any line.
    std::string Joined(const BuildErrors& errors)
    {
        std::string text;
        for (const std::string& line : errors.Lines())
            text += line + "\n";
        return text;
    }

    // Takes one row through the whole path: the template tells which extra keys a row may use,
    // ParseLevelTable reads the text into rows and tuning sets, and MakeLevelScene joins a row
    // with its set and the template. The checks then go through the scene object by object, and
    // two smaller rows cover the defaults and a delivery named by a word.
    TEST(LevelTable, ARowMakesTheSceneWithItsModeTuningGoalObjectiveRulesAndDelivery)
    {
        LevelTable table;
        BuildErrors errors;
        const std::string text = std::string("# a comment\n\n") + kTuning + "level L1 " + kRow
            + " spawnInterval=1.5 timeLimit=40 timeOut=fail rule=LevelEventRule,maxBags:2,triggerAction:1 mode.altStyle=true "
              "bonus1Label=BONUS_FULL killZone=true beltFactor=0.5 deliverRandom=true\r\n";
        const nlohmann::json templateLevel = nlohmann::json::parse(kTemplate);
        // The names come from the template's levelOption and levelValue marks. They are handed to
        // the parser, which refuses keys it does not know.
        EXPECT_EQ(TemplateKeys(templateLevel), (std::set<std::string>{ "beltFactor", "killZone" }));
        ASSERT_TRUE(ParseLevelTable(text, JsonPath().Key("table"), table, errors, TemplateKeys(templateLevel))) << Joined(errors);
        ASSERT_EQ(table.rows.size(), 1u);
        EXPECT_EQ(table.rows[0].line, 4);
        nlohmann::json level;
        ASSERT_TRUE(MakeLevelScene(nlohmann::json::parse(kTemplate), table.rows[0], table, JsonPath(), level, errors)) << Joined(errors);
        EXPECT_EQ(level["name"], "Levels/L1.level");
        // The prefab list only serves to look up the row's deliveries and must not end up in the
        // finished scene.
        EXPECT_FALSE(level.contains("groceryPrefabs"));

        const nlohmann::json* mode = LevelComponent(level, "Mode", "GameModeD");
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ((*mode)["fields"]["altStyle"], true);
        // The mode refers to its rules by object path: the time limit has an object of its own
        // name, and the row's first "rule" cell becomes Rule1.
        EXPECT_EQ((*mode)["fields"]["ruleObjects"],
            nlohmann::json::parse(R"([ { "ref": "Rules/TimeLimit" }, { "ref": "Rules/Rule1" } ])"));
        const nlohmann::json* tuning = LevelComponent(level, "Mode", "TuningData");
        ASSERT_NE(tuning, nullptr);
        // A cell of the row wins over the same value in its tuning set: spawnInterval is 2 in the
        // set and 1.5 in the row, so 1.5 is expected. The other nine come from the set unchanged.
        // JSON numbers compare by value, so 2 and 2.0 count as equal.
        EXPECT_EQ((*tuning)["fields"], nlohmann::json::parse(R"({ "beltMode": 0, "prefillBelt": true, "killAreaOn": false,
            "startPause": 1, "spawnInterval": 1.5, "startSpeed": 2, "speedUpDelay": 10, "speedUpRate": 0.1, "beltMaxSpeed": 5,
            "blockedPause": 0.5 })"));
        EXPECT_NE(LevelComponent(level, "Mode", "LevelGoalC"), nullptr);

        const nlohmann::json* widget = LevelComponent(level, "LevelSetup", "HudStars");
        ASSERT_NE(widget, nullptr);
        // The thresholds keep the row's order, so 30,20,12 gives the slowest time to threshold1
        // and the fastest to threshold3.
        EXPECT_EQ((*widget)["fields"], nlohmann::json::parse(R"({ "threshold1": 30.0, "threshold2": 20.0, "threshold3": 12.0 })"));
        const nlohmann::json* setup = LevelComponent(level, "LevelSetup", "LevelSetup");
        ASSERT_NE(setup, nullptr);
        // The reference names a script as well as an object, because LevelSetup holds several
        // components and the path alone would not tell which is meant.
        EXPECT_EQ((*setup)["fields"]["objective"], nlohmann::json::parse(R"({ "ref": "LevelSetup", "script": "HudStars" })"));
        EXPECT_EQ((*setup)["fields"]["ruleObjects"],
            nlohmann::json::parse(R"([ { "ref": "LevelSetup/Bonus1" }, { "ref": "LevelSetup/Bonus2" } ])"));
        const nlohmann::json* first = LevelComponent(level, "LevelSetup/Bonus1", "FullBagRule");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ((*first)["fields"]["threshold"], 50);
        // The caption of bonus1Label has to arrive twice: as the rule's own labelKey and as the
        // textKey of the RuleLabels component on the same object, which the rule's "labels" field
        // refers to.
        EXPECT_EQ((*first)["fields"]["labelKey"], "BONUS_FULL");
        EXPECT_EQ((*first)["fields"]["labels"], nlohmann::json::parse(R"({ "ref": "LevelSetup/Bonus1", "script": "RuleLabels" })"));
        const nlohmann::json* labels = LevelComponent(level, "LevelSetup/Bonus1", "RuleLabels");
        ASSERT_NE(labels, nullptr);
        EXPECT_EQ((*labels)["fields"]["labels"][0]["textKey"], "BONUS_FULL");
        // The second names no caption: it gets its rule class's caption of the sheets.
        const nlohmann::json* second = LevelComponent(level, "LevelSetup/Bonus2", "ReleaseCountRule");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ((*second)["fields"]["labelKey"], "BONUS_RELEASE_COUNT");
        EXPECT_EQ((*LevelComponent(level, "LevelSetup/Bonus2", "RuleLabels"))["fields"]["labels"][0]["textKey"],
            "BONUS_RELEASE_COUNT");

        const nlohmann::json* limit = LevelComponent(level, "Rules/TimeLimit", "HintRule");
        ASSERT_NE(limit, nullptr);
        // The timeLimit and timeOut cells together make this one rule: 40 becomes its timeLimit,
        // and "fail" comes out as triggerAction 2.
        EXPECT_EQ((*limit)["fields"], nlohmann::json::parse(R"({ "timeLimit": 40.0, "triggerAction": 2, "kind": 1 })"));
        const nlohmann::json* extra = LevelComponent(level, "Rules/Rule1", "LevelEventRule");
        ASSERT_NE(extra, nullptr);
        // Each "field:value" part after the class name becomes a field, and its number is stored
        // as a number, not as text.
        EXPECT_EQ((*extra)["fields"], nlohmann::json::parse(R"({ "maxBags": 2, "triggerAction": 1 })"));
        // The parent object has to be made too, since the paths of the rules lie under it.
        EXPECT_NE(LevelObject(level, "Rules"), nullptr);

        const nlohmann::json* trigger = LevelComponent(level, "RandomEvents/Delivery", "RandomEventTrigger");
        ASSERT_NE(trigger, nullptr);
        // deliver=1,2,1 is looked up type by type in the template's prefab list, which gives One,
        // Two, One: order and repeats are kept. The row has no deliverLoop, so loop is false,
        // while deliverRandom=true sets randomOrder.
        EXPECT_EQ((*trigger)["fields"], nlohmann::json::parse(R"({ "items": [ { "ref": "Groceries/One" }, { "ref": "Groceries/Two" },
            { "ref": "Groceries/One" } ], "loop": false, "randomOrder": true })"));
        const nlohmann::json* kept = LevelObject(level, "KillZone");
        ASSERT_NE(kept, nullptr);
        // The mark is only an instruction for making the scene, so the object that stays must lose
        // it.
        EXPECT_FALSE(kept->contains("levelOption"));
        EXPECT_EQ((*LevelComponent(level, "Belt", "ConveyorBelt"))["fields"]["speedFactor"], 0.5);

        // Without the options: the option's object goes, the stand-in takes its default, the time
        // limit (here none) leaves no rule object.
        LevelTable plain;
        // No template keys are passed this time, as the row uses none. The level is written again
        // just below, so pointers taken from the first scene must not be used from there on.
        ASSERT_TRUE(ParseLevelTable(std::string(kTuning) + "level L2 " + kRow + "\n", JsonPath(), plain, errors)) << Joined(errors);
        ASSERT_TRUE(MakeLevelScene(nlohmann::json::parse(kTemplate), plain.rows[0], plain, JsonPath(), level, errors)) << Joined(errors);
        EXPECT_EQ(LevelObject(level, "KillZone"), nullptr);
        EXPECT_EQ(LevelObject(level, "Rules"), nullptr);
        EXPECT_EQ((*LevelComponent(level, "Belt", "ConveyorBelt"))["fields"]["speedFactor"], 1);
        // Without rules the list is still written, as an empty array, not left out.
        EXPECT_EQ((*LevelComponent(level, "Mode", "GameModeD"))["fields"]["ruleObjects"], nlohmann::json::array());

        // A delivery the template names by a word (the critter) comes among the groceries.
        LevelTable critter;
        std::string withCritter = kRow;
        // 13 is the length of "deliver=1,2,1", the text being replaced.
        withCritter.replace(withCritter.find("deliver=1,2,1"), 13, "deliver=2,critter,1");
        ASSERT_TRUE(ParseLevelTable(std::string(kTuning) + "level L3 " + withCritter + "\n", JsonPath(), critter, errors)) << Joined(errors);
        ASSERT_TRUE(MakeLevelScene(nlohmann::json::parse(kTemplate), critter.rows[0], critter, JsonPath(), level, errors)) << Joined(errors);
        EXPECT_EQ((*LevelComponent(level, "RandomEvents/Delivery", "RandomEventTrigger"))["fields"]["items"],
            nlohmann::json::parse(R"([ { "ref": "Groceries/Two" }, { "ref": "Gameplay/Critter" }, { "ref": "Groceries/One" } ])"));
    }

    // Each refused row names its line and scene and what is wrong with it.
    TEST(LevelTable, ARowThatCannotBePlayedIsRefusedAtItsLine)
    {
        // The problem is a bare pointer, so its text must outlive the table of cases. Literals do,
        // and so do the two composed messages, which are constants of the whole file.
        struct Case { std::string row; const char* problem; };
        const std::string row = kRow;
        // Changes a copy, so each case starts from the same good row. If the text to replace is
        // not found, std::string::replace throws, so a case cannot quietly run with an unchanged
        // row.
        const auto replaced = [&](const std::string& from, const std::string& to) {
            std::string changed = row;
            changed.replace(changed.find(from), from.size(), to);
            return changed;
        };
        // Each row has one thing wrong, so the first problem reported is the one meant. Added
        // cells begin with a space because kRow ends without one. The order 30,20,12 is right for
        // the clock but refused for the counter, and 20,10,0 falls as a clock's times should but
        // ends at 0. Type 3 is a grocery type, yet this template has no prefab for it.
        const Case cases[] = {
            // A clock rates the faster finish higher: its times run from the slowest to the fastest.
            { replaced("thresholds=30,20,12", "thresholds=12,20,30"), "a clock's thresholds are three times from the slowest to the fastest" },
            { replaced("thresholds=30,20,12", "thresholds=30,12,20"), "a clock's thresholds are three times from the slowest to the fastest" },
            { replaced("thresholds=30,20,12", "thresholds=20,10,0"), "the last above 0" },
            { replaced("thresholds=30,20,12", "thresholds=30,20"), "a clock's thresholds are three times" },
            { replaced("objective=clock thresholds=30,20,12", "objective=counter thresholds=1,10,2"),
                "thresholds are three ascending numbers, the first above 0" },
            { replaced("objective=clock thresholds=30,20,12", "objective=counter thresholds=0,2,10"),
                "thresholds are three ascending numbers, the first above 0" },
            { replaced("objective=clock thresholds=30,20,12", "objective=counter thresholds=30,20,12"), "thresholds are three ascending numbers" },
            { replaced("thresholds=30,20,12", "thresholds=30,two,12"), "thresholds are three numbers" },
            { replaced("mode=D", "mode=E"), "unknown mode \"E\"" },
            { replaced("mode=D ", ""), "the row needs \"mode\"" },
            { replaced("goal=LevelGoalC", "goal=LevelGoalZ"), "unknown goal \"LevelGoalZ\"" },
            { replaced("objective=clock", "objective=dial"), "unknown objective \"dial\"" },
            { replaced("tuning=easy", "tuning=hard"), "no tuning set \"hard\"" },
            { replaced("tuning=easy", "spawnInterval=2"), "the row has no tuning value \"beltMode\"" },
            { row + " startSpeed=fast", "\"startSpeed\" takes a number, not \"fast\"" },
            { row + " killAreaOn=yes", "\"killAreaOn\" takes true or false" },
            { row + " blockedPause=-1", "\"blockedPause\" is not below 0" },
            { replaced("deliver=1,2,1", "deliver=1," + kNoKind), kNoKindProblem.c_str() },
            { replaced("deliver=1,2,1", "deliver=3"), "the template names no prefab for grocery type 3" },
            { replaced("deliver=1,2,1", "deliver=1,mouse"), kMouseProblem.c_str() },
            { replaced("bonus1=FullBagRule,threshold:50", "bonus1=FullRule"), "\"bonus1\" names no rule class: \"FullRule\"" },
            { replaced("bonus2=ReleaseCountRule,target:4", "bonus2=ReleaseCountRule,target"), "a rule's setting is \"<field>:<value>\"" },
            { replaced(" bonus2=ReleaseCountRule,target:4", ""), "the row needs \"bonus2\"" },
            { row + " timeLimit=0", "\"timeLimit\" takes seconds above 0" },
            { row + " timeOut=fail", "\"timeOut\" needs a \"timeLimit\"" },
            { row + " timeLimit=5 timeOut=later", "\"timeOut\" is end or fail" },
            { row + " deliverLoop=always", "\"deliverLoop\" takes true or false" },
        };
        const nlohmann::json templateLevel = nlohmann::json::parse(kTemplate);
        for (const Case& c : cases)
        {
            LevelTable table;
            BuildErrors errors;
            // Reading must succeed here: a wrong value or a missing cell is found only when the
            // scene is made. Reading itself refuses just the shape of a line, unknown keys and
            // repeats, which the second list below covers.
            ASSERT_TRUE(ParseLevelTable(std::string(kTuning) + "level L7 " + c.row + "\n", JsonPath().Key("t"), table, errors))
                << Joined(errors);
            nlohmann::json level;
            EXPECT_FALSE(MakeLevelScene(templateLevel, table.rows.at(0), table, JsonPath().Key("t"), level, errors)) << c.row;
            ASSERT_FALSE(errors.Empty()) << c.row;
            // Searching backwards from position 0 can only match at the start, so this checks that
            // the message begins with the path, line and scene.
            EXPECT_EQ(errors.Lines()[0].rfind("/t: line 2 (L7): ", 0), 0u) << errors.Lines()[0];
            EXPECT_NE(errors.Lines()[0].find(c.problem), std::string::npos) << c.row << "\n" << Joined(errors);
        }

        // What the reading itself refuses.
        const struct { const char* text; const char* problem; } lines[] = {
            { "level L1 mode=D colour=red\n", "line 1: unknown key \"colour\"" },
            { "level L1 mode=D mode=C\n", "line 1: \"mode\" is given twice" },
            { "level L1 mode\n", "line 1: not a \"key=value\" cell: \"mode\"" },
            { "levels L1 mode=D\n", "line 1: a line is \"tuning <name> key=value ...\"" },
            { "level mode=D\n", "line 1: a line is" },
            { "level L1 mode=D\nlevel L1 mode=C\n", "line 2: the scene \"L1\" has a row already" },
            { "tuning a beltMode=1\ntuning a beltMode=0\n", "line 2: the tuning set \"a\" is named twice" },
            { "tuning a goal=LevelGoalC\n", "line 1: unknown key \"goal\"" },
        };
        for (const auto& line : lines)
        {
            LevelTable table;
            BuildErrors errors;
            EXPECT_FALSE(ParseLevelTable(line.text, JsonPath().Key("t"), table, errors)) << line.text;
            ASSERT_FALSE(errors.Empty()) << line.text;
            EXPECT_NE(errors.Lines()[0].find(line.problem), std::string::npos) << errors.Lines()[0];
        }
    }

    // Two tables over the same packs: each scene from the table with its row (or the entry that
    // takes the rest), all of them in the packs' order where the first table stood.
    TEST(LevelTable, TheScenesOfSeveralTablesComeInThePacksOrderAndEachSceneFromOneTable)
    {
        // The files are written to a folder of their own, and the names in the description are
        // looked up there through the folder passed to ExpandSceneFiles.
        TemporaryFolder folder;
        folder.Write("level.json", kTemplate);
        folder.Write("other.json", R"({ "gameObjects": [ { "path": "Other" } ] })");
        folder.Write("a.txt", "First\npack=1\n[A_1]\n[A_2]\n[A_3]\n");
        folder.Write("b.txt", "Second\npack=2\n[B_1]\n");
        folder.Write("rows.txt", std::string(kTuning) + "level A_1 " + kRow + "\nlevel A_3 " + kRow + "\nlevel B_1 " + kRow + "\n");
        folder.Write("start.json", R"({ "name": "Levels/Start.level" })");
        nlohmann::json description = nlohmann::json::parse(R"({ "levels": [ { "sceneFile": "start.json" },
            { "levelTable": { "template": "level.json", "table": "rows.txt", "packFiles": [ "a.txt", "b.txt" ] } },
            { "name": "Levels/After.level" },
            { "levelTable": { "template": "other.json", "packFiles": [ "a.txt" ] } } ] })");
        BuildErrors errors;
        // The list of levels is replaced in place: its four entries become six scenes, so the
        // indexes below count scenes, not entries.
        ASSERT_TRUE(ExpandSceneFiles(description, errors, folder.Path())) << Joined(errors);
        std::vector<std::string> names;
        for (const nlohmann::json& level : description["levels"])
            names.push_back(level["name"]);
        // A_2 comes from the last entry, which stands after After.level, yet it lands between A_1
        // and A_3 because the pack lists it there.
        EXPECT_EQ(names, (std::vector<std::string>{ "Levels/Start.level", "Levels/A_1.level", "Levels/A_2.level", "Levels/A_3.level",
                             "Levels/B_1.level", "Levels/After.level" }));
        EXPECT_NE(LevelComponent(description["levels"][1], "Mode", "GameModeD"), nullptr);
        // A_2 must come from other.json alone: it has that template's object and no Mode, which a
        // row would have given it.
        EXPECT_NE(LevelObject(description["levels"][2], "Other"), nullptr);
        EXPECT_EQ(LevelObject(description["levels"][2], "Mode"), nullptr);

        // In the first case nothing takes the rest, so A_2 is left without a scene. In the second,
        // B_1 has a row but b.txt is not among the packs. In the third, two entries ask for B_1 by
        // name, and the later one is reported; the first entry lists no scenes and so just takes
        // what is left.
        const struct { const char* levels; const char* problem; } refused[] = {
            { R"([ { "levelTable": { "template": "level.json", "table": "rows.txt", "packFiles": [ "a.txt", "b.txt" ] } } ])",
                "/levels/0/levelTable: the catalogue's scene \"A_2\" has no row in any level table" },
            { R"([ { "levelTable": { "template": "level.json", "table": "rows.txt", "packFiles": [ "a.txt" ] } } ])",
                "/levels/0/levelTable/table: line 4: the scene \"B_1\" is in none of the entry's packs" },
            { R"([ { "levelTable": { "template": "other.json", "packFiles": [ "a.txt", "b.txt" ] } },
                   { "levelTable": { "template": "other.json", "packFiles": [ "b.txt" ], "scenes": [ "B_1" ] } },
                   { "levelTable": { "template": "other.json", "packFiles": [ "b.txt" ], "scenes": [ "B_1" ] } } ])",
                "/levels/2/levelTable: the scene \"B_1\" is made by two level tables" },
            { R"([ { "levelTable": { "template": "missing.json", "packFiles": [] } } ])", "/levels/0/levelTable/template: cannot read missing.json" },
            { R"([ { "levelTable": { "template": "start.json", "packFiles": [ "a.txt" ] } } ])", "takes its name from its row" },
            { R"([ { "levelTable": { "template": "level.json", "packFiles": [ "a.txt" ], "colour": 1 } } ])", "a level table is {" },
        };
        for (const auto& c : refused)
        {
            // The doubled braces matter: a list of pairs that each begin with a text makes a JSON
            // object, here one with the single key "levels".
            nlohmann::json refusedDescription = { { "levels", nlohmann::json::parse(c.levels) } };
            BuildErrors problems;
            EXPECT_FALSE(ExpandSceneFiles(refusedDescription, problems, folder.Path())) << c.levels;
            // All the problems are searched, not just the first, so a case holds wherever its
            // message comes in the list.
            EXPECT_NE(Joined(problems).find(c.problem), std::string::npos) << Joined(problems);
        }
    }

    // The game's own description: the start, menu and achievements scenes, then one scene per
    // level of the catalogue's packs in pack order, each with its mode, goal, the objective its
    // goal scores on and bonus rules whose captions both sheets hold.
    TEST(LevelTable, TheGamesTableMakesEveryCatalogueSceneInPackOrder)
    {
        const std::string content = ORVEL_GAME_CONTENT;
        // The paths in the description are relative to the folder that holds it.
        const std::string folder = content.substr(0, content.rfind('/'));
        nlohmann::json description = nlohmann::json::parse(ReadWholeFile(content));
        std::vector<std::string> expected = { "Levels/Start.level", "Levels/Menu.level", "Levels/Achievements.level" };
        // Must run before ExpandSceneFiles, which replaces the levelTable entries this reads.
        // Several entries may name the same pack, so a scene is added only once and keeps its
        // first place.
        for (const nlohmann::json& entry : description["levels"])
            if (entry.contains("levelTable"))
                for (const nlohmann::json& file : entry["levelTable"]["packFiles"])
                    for (const std::string& scene : PackSceneNames(ReadWholeFile(folder + "/" + file.get<std::string>())))
                        if (std::find(expected.begin(), expected.end(), "Levels/" + scene + ".level") == expected.end())
                            expected.push_back("Levels/" + scene + ".level");
        BuildErrors errors;
        ASSERT_TRUE(ExpandSceneFiles(description, errors, folder)) << Joined(errors);
        std::vector<std::string> names;
        for (const nlohmann::json& level : description["levels"])
            names.push_back(level["name"]);
        EXPECT_EQ(names, expected);
        // A floor of 3 + 112 + 4 = 119 scenes. Both lists come from the same packs, so they would
        // still be equal if a pack were read as empty.
        EXPECT_GE(names.size(), 3u + 16 * 7 + 4);
        LevelTable table;
        ASSERT_TRUE(ParseLevelTable(ReadWholeFile(folder + "/LevelTables/LevelTable.txt"), JsonPath(), table, errors)) << Joined(errors);
        // Holds the scenes with a row in this table, in the same form as the level names, so the
        // loop below can tell them from scenes made by another table.
        std::set<std::string> rows;
        for (const LevelRow& row : table.rows)
            rows.insert("Levels/" + row.scene + ".level");
        const std::pair<std::string, std::string> sheets = { ReadWholeFile(folder + "/Text/English.xml"), ReadWholeFile(folder + "/Text/French.xml") };
        // Were a sheet empty, each caption below would be reported as missing; stopping here shows
        // the real cause.
        ASSERT_FALSE(sheets.first.empty() || sheets.second.empty());
        // At least 48 + 64 = 112 rows. The loop below skips scenes without a row, so with too few
        // rows it could pass while checking almost nothing.
        EXPECT_GE(rows.size(), 3u * 16 + 4 * 16);
        // Starts after the three fixed scenes. names was filled from this same list, so names[i]
        // is the name of level i.
        for (std::size_t i = 3; i < description["levels"].size(); ++i)
        {
            const nlohmann::json& level = description["levels"][i];
            if (rows.count(names[i]) == 0)
                continue;   // a scene of another table
            const nlohmann::json* setup = LevelComponent(level, "LevelSetup", "LevelSetup");
            ASSERT_NE(setup, nullptr) << names[i];
            EXPECT_EQ((*setup)["fields"]["ruleObjects"].size(), 2u) << names[i];
            EXPECT_NE(LevelObject(level, "Mode"), nullptr) << names[i];
            EXPECT_TRUE(level.contains("settings")) << names[i];
            // The objective is the one the goal scores on (the goal counts by the objective's
            // kind): points on the meter, released groceries on the timer, bagged ones on the
            // counter, and the clock only where the goal adds nothing to it.
            static const std::map<std::string, std::string> kObjectiveOfGoal = { { "LevelGoalCommon", "HudMeter" },
                { "LevelGoalA", "HudMeter" }, { "LevelGoalH", "HudMeter" }, { "LevelGoalD", "HudTimer" }, { "LevelGoalE", "HudCounter" },
                { "LevelGoalF", "HudCounter" }, { "LevelGoalG", "HudCounter" }, { "LevelGoalC", "HudStars" } };
            const nlohmann::json* objective = &(*setup)["fields"]["objective"];
            // Stays false when the level's goal is not in the map, so a new goal class needs an
            // entry there before a level can use it. The loop does not stop at the first match: a
            // level with two goals would have its objective checked against both.
            bool goalFound = false;
            for (const auto& [goal, widget] : kObjectiveOfGoal)
                if (LevelComponent(level, "Mode", goal) != nullptr)
                {
                    goalFound = true;
                    EXPECT_EQ((*objective)["script"], widget) << names[i] << " with " << goal;
                }
            EXPECT_TRUE(goalFound) << names[i];
            // Each bonus caption is a key of both sheets.
            for (const char* bonus : { "LevelSetup/Bonus1", "LevelSetup/Bonus2" })
            {
                const nlohmann::json* labels = LevelComponent(level, bonus, "RuleLabels");
                ASSERT_NE(labels, nullptr) << names[i] << " " << bonus;
                // Reading the entry into a string throws if it is not a text, so a caption of
                // another type also fails the test.
                const std::string key = (*labels)["fields"]["labels"][0]["textKey"];
                // The key is searched for together with its opening and closing tags, so a caption
                // is not taken as present just because a longer key begins with the same words.
                for (const std::string& sheet : { sheets.first, sheets.second })
                    EXPECT_NE(sheet.find("<key>" + key + "</key>"), std::string::npos) << names[i] << " " << bonus << " caption \"" << key << "\"";
            }
        }
    }
}
