// The grocery table: its rows refused at their line, the items a template makes for every kind,
// the game's own table making the game's twenty grocery prefabs, and the game's count of types
// held to the table's (a unit check here; the content program's refusal in ContentValidationTests).

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/BuildErrors.h"
#include "Tools/GameContent/GameMeshes.h"
#include "Tools/GameContent/GeneratedContent.h"
#include "Tools/GameContent/GroceryTable.h"

namespace
{
    // A row of kind `type` with every key, its shape's name, and `more` after them.
    std::string Row(int type, const std::string& more = "")
    {
        // The name comes from GetGroceryShape because the parser refuses a row whose name differs
        // from its type's shape. The closing newline lets rows be joined with +, so the n-th row
        // joined stands on line n. `more` comes last, so Row(1, " warnLoad=8") holds warnLoad
        // twice, as 9 and then as 8.
        return "kind " + std::to_string(type) + " name=" + GetGroceryShape(type).name
            + " picture=Art/a.svg colour=0.5,0.25,1 "
              "cell=32,0 brokenCell=32,128 reservedValue=10 minWeight=3 maxWeight=5 crushLoad=12 warnLoad=9"
            + more + "\n";
    }

    // Puts the errors into one text, a line apiece, so a test can search for a part of a message
    // wherever it stands and print the whole list when the search fails.
    std::string Joined(const BuildErrors& errors)
    {
        std::string text;
        for (const std::string& line : errors.Lines())
            text += line + "\n";
        return text;
    }

    TEST(GroceryTable, ARowThatBreaksARuleIsRefusedAtItsLine)
    {
        // `expected` starts at the line number: the loop below puts "/table: " before it, the path
        // the parser is given.
        struct Case { const char* rule; std::string table; std::string expected; };
        // Most cases spoil a good row by replacing one piece of it, and the length given to
        // replace must be that of the piece searched for: 12 for "crushLoad=12", 17 for
        // "colour=0.5,0.25,1", 9 for "cell=32,0". The search heeds case, so "cell=32,0" finds the
        // cell and not brokenCell. A row short of several keys is expected to name the first one
        // missing, name before picture.
        const std::vector<Case> cases = {
            { "a gap in the types", Row(1) + Row(3), "line 2: the kind's type is 2" },
            { "a key it has not", Row(1, " flavour=sweet"), "line 1: a grocery kind has no \"flavour\"" },
            { "a key given twice", Row(1, " warnLoad=8"), "line 1: \"warnLoad\" is given twice" },
            { "a key missing", "# the kinds\nkind 1 name=apple\n", "line 2: the kind has no \"picture\"" },
            { "a row of no keys", "kind 1\n", "line 1: the kind has no \"name\"" },
            { "a number that is none", Row(1, "").replace(Row(1).find("crushLoad=12"), 12, "crushLoad=lots"),
                "line 1: \"crushLoad\" is a number, not \"lots\"" },
            { "a colour of two parts", Row(1).replace(Row(1).find("colour=0.5,0.25,1"), 17, "colour=0.5,0.25"),
                "line 1: \"colour\" is r,g,b from 0 to 1" },
            { "a colour above 1", Row(1).replace(Row(1).find("colour=0.5,0.25,1"), 17, "colour=0.5,0.25,2"),
                "line 1: \"colour\" is r,g,b from 0 to 1" },
            { "a cell at a negative pixel", Row(1).replace(Row(1).find("cell=32,0"), 9, "cell=-32,0"),
                "line 1: \"cell\" is the cell's top left pixel x,y" },
            { "a name that is not the type's shape", "kind 1 name=bottle" + Row(1).substr(Row(1).find(" picture")),
                "line 1: grocery type 1 is the shape \"apple\" (GameMeshes.cpp), not \"bottle\"" },
            { "a kind with no shape",
                []
                {
                    std::string rows;
                    for (int type = 1; type <= kGroceryTypeCount; ++type)
                        rows += Row(type);
                    // Written out by hand, since Row would ask GetGroceryShape for a type that has
                    // no shape. The tail taken from Row(1) starts at the space before "picture"
                    // and keeps the newline.
                    return rows + "kind " + std::to_string(kGroceryTypeCount + 1) + " name=melon"
                        + Row(1).substr(Row(1).find(" picture"));
                }(),
                "line " + std::to_string(kGroceryTypeCount + 1) + ": there is no shape for grocery type "
                    + std::to_string(kGroceryTypeCount + 1) },
            { "a line that is no row", "level Pack01_Level01 mode=D\n",
                "line 1: a row is \"kind <type> <key>=<value> ...\"" },
        };
        for (const Case& c : cases)
        {
            // Made anew for each case, so a message left by an earlier table can't satisfy a later
            // search.
            std::vector<GroceryKind> kinds;
            BuildErrors errors;
            EXPECT_FALSE(ParseGroceryTable(c.table, JsonPath().Key("table"), kinds, errors)) << c.rule;
            EXPECT_NE(Joined(errors).find("/table: " + c.expected), std::string::npos) << c.rule << ":\n"
                                                                                       << Joined(errors);
        }
        std::vector<GroceryKind> kinds;
        BuildErrors errors;
        // The same parser must take a good table, with a comment and an empty line skipped.
        EXPECT_TRUE(ParseGroceryTable("# two kinds\n\n" + Row(1) + Row(2), JsonPath(), kinds, errors))
            << Joined(errors);
        // Stops the test here if the count is wrong, as the next lines index the second kind.
        ASSERT_EQ(kinds.size(), 2u);
        EXPECT_EQ(kinds[1].type, 2);
        EXPECT_EQ(kinds[1].line, 4);
    }

    // A content file's lists: a template made once a kind, with its numbers, texts and values put in,
    // in the table's order; and a template naming a value there is none of refused at its place.
    TEST(GroceryTable, ATemplateIsMadeForEveryKindInTheTablesOrder)
    {
        TemporaryFolder folder;
        // The content names the table as "kinds.txt" alone; it is found through the folder path
        // handed to ExpandGroceryKinds.
        folder.Write("kinds.txt", Row(1) + Row(2) + Row(3));
        nlohmann::json content = nlohmann::json::parse(R"({ "assets": [ { "path": "First" },
            { "forEachGrocery": "kinds.txt", "items": [
                { "path": "Meshes/Grocery{NN}", "mesh": { "grocery": { "groceryValue": "type" } } },
                { "path": "Cells/body{N}", "rect": { "groceryValue": "brokenCellRect" },
                  "colour": { "groceryValue": "brokenColour" },
                  "svg": [ { "groceryValue": "picture" }, "Art/cracks.svg" ],
                  "load": { "groceryValue": "warnLoad" } } ] },
            { "path": "Last" } ] })");
        BuildErrors errors;
        ContentOrigins origins;
        ASSERT_TRUE(ExpandGroceryKinds(content, JsonPath(), folder.Path(), errors, &origins)) << Joined(errors);
        const nlohmann::json& assets = content["assets"];
        // Three kinds times two items, plus First and Last. The items of one kind stay together: 1
        // and 2 are type 1's mesh and cell, 3 and 4 type 2's, 5 and 6 type 3's.
        ASSERT_EQ(assets.size(), 8u);
        EXPECT_EQ(assets[0]["path"], "First");
        EXPECT_EQ(assets[7]["path"], "Last");
        // {NN} gives the type two digits, while {N} in the cell's path below gives it plain.
        EXPECT_EQ(assets[5]["path"], "Meshes/Grocery03");
        // The whole groceryValue object gives way to the value itself, here a number and not a
        // text.
        EXPECT_EQ(assets[5]["mesh"]["grocery"], 3);
        const nlohmann::json& cell = assets[4];
        EXPECT_EQ(cell["path"], "Cells/body2");
        int width = 0, height = 0;
        GroceryFootprint(2, width, height);
        // The corner is the row's brokenCell, 32,128; the size is type 2's footprint in cells
        // times the pixels of a cell.
        EXPECT_EQ(cell["rect"], nlohmann::json({ 32, 128, width * kGroceryCellPixels, height * kGroceryCellPixels }));
        // The row's 0.5,0.25,1 times 0.6, with an alpha of 1 added.
        EXPECT_EQ(cell["colour"], nlohmann::json({ 0.3, 0.15, 0.6, 1 }));
        EXPECT_EQ(cell["svg"], nlohmann::json({ "Art/a.svg", "Art/cracks.svg" }));
        EXPECT_EQ(cell["load"], 9);
        ASSERT_EQ(origins.GroceryTables().count("kinds.txt"), 1u);
        // Counts the table's kinds, not the six items made from them.
        EXPECT_EQ(origins.GroceryTables().at("kinds.txt"), 3u);

        // "weight" is no key of a row, which has minWeight and maxWeight. The error's path leads
        // into the template as written, so it holds /item/size. This template also uses the single
        // "item" form rather than the "items" list.
        nlohmann::json refused = nlohmann::json::parse(R"({ "prefabs": [ { "forEachGrocery": "kinds.txt",
            "item": { "path": "G{NN}", "size": { "groceryValue": "weight" } } } ] })");
        BuildErrors problems;
        EXPECT_FALSE(ExpandGroceryKinds(refused, JsonPath(), folder.Path(), problems));
        EXPECT_NE(Joined(problems).find("/prefabs/0/item/size: a grocery value names a key of the grocery table"),
            std::string::npos)
            << Joined(problems);
        nlohmann::json badTable =
            nlohmann::json::parse(R"({ "prefabs": [ { "forEachGrocery": "gap.txt", "item": {} } ] })");
        // The table starts at type 2, so its first row breaks the rule that types run from 1. The
        // error joins the place that names the table, the table's file and the line within it.
        folder.Write("gap.txt", Row(2));
        BuildErrors tableProblems;
        EXPECT_FALSE(ExpandGroceryKinds(badTable, JsonPath(), folder.Path(), tableProblems));
        EXPECT_NE(Joined(tableProblems).find("/prefabs/0/forEachGrocery: gap.txt: line 1: the kind's type is 1"),
            std::string::npos)
            << Joined(tableProblems);
    }

    // The game's table makes a grocery and a broken prefab of every kind, with the row's values.
    TEST(GroceryTable, TheGamesTableMakesEveryGroceryAndItsBrokenReplacement)
    {
        nlohmann::json content = nlohmann::json::parse(ReadWholeFile(GameContentFolder() + "/Prefabs/Gameplay.json"));
        BuildErrors errors;
        ContentOrigins origins;
        ASSERT_TRUE(ExpandGroceryKinds(content, JsonPath(), GameContentFolder(), errors, &origins)) << Joined(errors);
        std::vector<std::string> paths;
        // Only prefabs whose path is an object with a gameName are gathered; those with a plain
        // text path are passed over.
        for (const nlohmann::json& prefab : content["prefabs"])
            if (prefab["path"].is_object())
                paths.push_back(prefab["path"]["gameName"].get<std::string>());
        // At least two per kind, as the file may hold other prefabs named this way. It also guards
        // the indexes below: the groceries fill the first kGroceryTypeCount places and the broken
        // ones follow.
        ASSERT_GE(paths.size(), std::size_t(2 * kGroceryTypeCount));
        EXPECT_EQ(paths[0], "Grocery01PrefabPath");
        EXPECT_EQ(paths[kGroceryTypeCount - 1], "Grocery" + std::to_string(kGroceryTypeCount) + "PrefabPath");
        EXPECT_EQ(paths[kGroceryTypeCount], "Broken01PrefabPath");
        // Type 7 (milk) is the heaviest: its record and fragility carry its row's values.
        const nlohmann::json& milk = content["prefabs"][6];
        // Types start at 1 and the groceries open the list, so index 6 is type 7.
        for (const nlohmann::json& component : milk["components"])
        {
            // value() with a default lets a component without a script be skipped instead of
            // throwing.
            if (component.value("script", "") == "QOB_Grocery")
            {
                EXPECT_EQ(component["fields"]["record"]["groceryType"], 7);
                EXPECT_EQ(component["fields"]["record"]["maxWeight"], 9);
            }
            if (component.value("script", "") == "QOB_Fragility")
            {
                EXPECT_EQ(component["fields"]["crushLoad"], 20);
            }
        }
        ASSERT_EQ(origins.GroceryTables().size(), 1u);
        // The count is of kinds, so it stays kGroceryTypeCount though the table makes both a
        // grocery and a broken prefab of each.
        EXPECT_EQ(origins.GroceryTables().begin()->second, std::size_t(kGroceryTypeCount));
    }

    TEST(GroceryTable, TheGamesCountOfTypesIsTheTablesKindsAndTypeZero)
    {
        const std::vector<std::string> game = { std::string(ORVEL_MANAGED_FOLDER) + "/Assembly-Game.dll" };
        BuildErrors agreeing;
        EXPECT_TRUE(CheckGroceryTypeCount("Prefabs/Groceries.txt", kGroceryTypeCount, game, agreeing))
            << Joined(agreeing);
        // One kind too few and one too many: the counts must be equal, so neither a shorter nor a
        // longer table may pass.
        for (const std::size_t kinds : { std::size_t(kGroceryTypeCount - 1), std::size_t(kGroceryTypeCount + 1) })
        {
            BuildErrors errors;
            EXPECT_FALSE(CheckGroceryTypeCount("Prefabs/Groceries.txt", kinds, game, errors));
            EXPECT_NE(
                Joined(errors).find("Prefabs/Groceries.txt: the grocery table has " + std::to_string(kinds) + " kinds"),
                std::string::npos)
                << Joined(errors);
            // The refusal must give both sides, the table's count and the assembly's, so a reader
            // can tell which one to change.
            EXPECT_NE(
                Joined(errors).find("Assembly-Game.dll counts " + std::to_string(kGroceryTypeCount)), std::string::npos)
                << Joined(errors);
        }
        // An assembly without the record (the engine's) has no count to hold.
        BuildErrors engine;
        // Three kinds were never matched against the game's count here; the check passes because
        // it found nothing to compare.
        EXPECT_TRUE(
            CheckGroceryTypeCount("t.txt", 3, { std::string(ORVEL_MANAGED_FOLDER) + "/OrvelEngine.dll" }, engine));
    }
}
