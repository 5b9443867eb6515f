// The content program's refusals: one small bad description per rule, each run through
// orvel-game-content (the game's assemblies and the fixture's loaded), refused with status 1 and
// a line naming the description and the JSON path of the fault, with no bundle folder and no
// partial folder left behind. The runs go in parallel child processes.

#include <gtest/gtest.h>
#include "TestPaths.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/ScriptMessages.h"
#include "Tools/GameContent/GameMeshes.h"

namespace
{
    // Each bad description is a row of this kind, built by Cases() from the JSON helpers below.
    // The refusal test writes every row's files into a folder of its own, runs the content program
    // on all of them in parallel child processes, and then checks exit status, error lines and
    // leftovers row by row. Rows, folders, description paths and runs are matched by index alone,
    // so their order must stay the same throughout. A second test builds content that keeps the
    // same rules, so that a program refusing everything would not pass.
    struct RefusedContent
    {
        // Shown in failure messages to tell which row failed; nothing is matched against it. It is
        // a plain pointer, so it has to point at text that outlives the row, as the string
        // literals in Cases() do.
        const char* rule;
        // Written to content.json in the row's folder, so relative file names in it, such as
        // "pack.txt", stand for the entries of `files` beside it.
        std::string description;                       // the description's JSON
        // Each entry has to be found in some line of the program's errors, and further lines are
        // allowed. Part of a line is enough, which serves rows where the index in the JSON path
        // depends on how many resources the game names, or where only the start of the problem
        // matters.
        std::vector<std::string> expected;             // "<JSON path>: <problem>" lines, or parts of them
        // Keyed by path relative to the description, folders included, as in
        // "Scenes/Level/Score.json"; the value is the file's whole text. The default lets rows
        // that need no such file leave the last member out.
        std::map<std::string, std::string> files = {}; // text files beside the description
    };

    // A description whose levels hold script components of the game's assemblies and the fixture's.
    std::string WithScripts(const std::string& levels, const std::string& more = "")
    {
        // `levels` is the text of a JSON array and `more` holds further top-level members. No
        // comma is put between them, so the caller supplies it: the rows that add resources end
        // `levels` with "], ". The assembly list is what lets a script be named by its class alone
        // in the descriptions, the fixture's classes included.
        return R"({ "managers": { "MonoManager": { "m_AssemblyNames": [ "OrvelEngine.dll", "OrvelEngine.dll", "JsonMapping.dll",
            "Vantura.dll", "Z48RestKit.dll", "PlayerIOOrvel3DClient.dll", "Assembly-GamePlugins.dll", "Assembly-Game.dll",
            "Assembly-ContentFixture.dll" ] } }, "levels": )" + levels + more + " }";
    }

    // One level holding one game object with one script component.
    std::string OneScript(const std::string& script, const std::string& fields, const std::string& levelMore = "")
    {
        // The one component lands at /levels/0/gameObjects/0/components/0, which is why the
        // expected paths of these rows start there. `fields` is a whole JSON object, "{}" when
        // nothing is set. `levelMore` goes inside the level after its game objects and brings its
        // own leading comma, as in `, "prefabs": [ ... ]`.
        return WithScripts(R"([ { "name": "Levels/A.level", "gameObjects": [ { "path": "Thing", "components": [ { "script": ")" + script
            + R"(", "fields": )" + fields + " } ] } ]" + levelMore + " } ]");
    }

    // Resources at every resource path of the game's names (the content program refuses resources
    // without them), then `extra` assets.
    std::string GameResources(const std::string& extra)
    {
        // Constant name to its value, read out of the game's assembly at run time, so a resource
        // path added to the game is covered here without a change to this test.
        std::map<std::string, std::string> names;
        std::string error;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a string cannot do. After a failure the text is still put together from
        // whatever names were read.
        EXPECT_TRUE(AssemblyGameNames(std::string(ORVEL_MANAGED_FOLDER) + "/Assembly-Game.dll", names, error)) << error;
        std::string assets;
        // Only constants ending in "Path" with something before it name resources:
        // LanguageListPath gives an asset, a constant called just "Path" does not. The map is
        // walked in order of the constants' names, so the assets come out in the same order on
        // each run. Every entry ends with a comma, so what follows must be at least one more
        // asset.
        for (const auto& [constant, path] : names)
            if (constant.size() > 4 && constant.compare(constant.size() - 4, 4, "Path") == 0)
                assets += R"({ "path": ")" + path + R"(", "class": "TextAsset" }, )";
        // This is a member of an object, `"resources": { ... }`, without braces around it, so the
        // caller places it after a comma and closes the object. The `extra` assets come after all
        // the game's own, so their index depends on how many paths the game has; rows using them
        // expect text from "/fields/..." on or the bare problem, with no asset index.
        return R"("resources": { "assets": [ )" + assets + extra + " ] }";
    }

    // The game's resources (above) with their own `files`.
    std::string ResourcesFiles(const std::string& files)
    {
        // The spare asset is there because the generated list ends with a comma, and JSON allows
        // none before the closing bracket.
        std::string resources = GameResources(R"({ "path": "Texts/Spare", "class": "TextAsset" })");
        // This has to be, character for character, how the text from GameResources() begins. The
        // replacement below overwrites that many characters without comparing them, so a change of
        // spacing there must be made here too.
        const std::string opening = R"("resources": { )";
        // The opening is replaced by itself plus the new member, giving `"resources": { "files": [
        // ... ], "assets": [ ...`. `files` is the text of a JSON array of file names.
        return resources.replace(0, opening.size(), opening + R"("files": )" + files + ", ");
    }

    // The first `count` rows of a grocery table, each kind with its shape's name.
    std::string KindRows(int count)
    {
        // Kinds are numbered from 1, so the loop includes `count`. The rows differ only in number
        // and shape name: a table made with kGroceryTypeCount - 1 is the full one without its last
        // kind, and its length is what the row in Cases() expects to be refused.
        std::string rows;
        for (int type = 1; type <= count; ++type)
            rows += "kind " + std::to_string(type) + " name=" + GetGroceryShape(type).name
                + " picture=Art/a.svg colour=1,1,1 "
                "cell=0,0 brokenCell=0,128 reservedValue=10 minWeight=3 maxWeight=5 crushLoad=12 warnLoad=9\n";
        // One line per kind, each ended by a newline; a count of 0 gives an empty table.
        return rows;
    }

    // Resources holding a language list, its sheets and (optionally) a font over them.
    std::string TextResources(const std::string& extra = "")
    {
        // The order of the assets fixes the expected paths: the list is asset 0, the English sheet
        // 1, the French sheet 2, and an `extra` asset, which starts with its own comma, is 3. A
        // list line's sheet name is joined to the sheet folder, so "french" must meet the asset
        // "Sheets/french". The row supplies languages.txt, english.xml and french.xml in its
        // `files`. German is a language of the picker without a sheet here, which one row relies
        // on.
        return R"({ "levels": [ { "name": "Levels/A.level" } ], "resources": { "assets": [
            { "path": "Text/Languages", "languageList": { "file": "languages.txt", "sheetFolder": "Sheets/",
              "languages": "English;French;German" } },
            { "path": "Sheets/english", "textFile": "english.xml" },
            { "path": "Sheets/french", "textFile": "french.xml" } )" + extra + " ] } }";
    }

    // Wraps entries made by Text() into a whole sheet. Each entry ends with a newline, so several
    // are simply added together: Sheet(Text("PLAY", "Play") + Text("BACK", "Back")) holds two
    // keys.
    std::string Sheet(const std::string& texts)
    {
        return "<?xml version=\"1.0\"?>\n<sheet>\n  <texts>\n" + texts + "  </texts>\n</sheet>\n";
    }

    // Key and value go into the XML as they are, without escaping, so a "<" or "&" in either would
    // spoil the sheet instead of testing the rule meant. Bytes beyond ASCII must be UTF-8.
    std::string Text(const std::string& key, const std::string& value)
    {
        return "    <text><key>" + key + "</key><value>" + value + "</value><flag>false</flag></text>\n";
    }

    const std::string kBothSheets = "english;English;main\nfrench;French;other\n";

    // The rows are made on each call, since several need values known only at run time: the game's
    // resource paths and its number of grocery kinds. A new rule needs only a new row. A row may
    // expect several lines, which checks that the program goes on after the first fault: the theme
    // card with short tip pools has to report both pools, the missing objects, the holder and the
    // button in one run.
    std::vector<RefusedContent> Cases()
    {
        // The correct pair of sheets, with the keys PLAY and BACK in both. A row spoils one sheet
        // and keeps the other, so the fault has one place: leaving BACK out of the French sheet is
        // reported at asset 2. Keys are compared without case, so "Play" beside "PLAY" counts as
        // the same key twice.
        const std::string sheet = Sheet(Text("PLAY", "Play") + Text("BACK", "Back"));
        // The same keys as the English sheet with other texts, since a key found in only one
        // language is itself refused.
        const std::string frenchSheet = Sheet(Text("PLAY", "Jouer") + Text("BACK", "Retour"));
        // Some expected numbers follow from the input. Five pack levels need two grid rows, so one
        // model leaves "row 2 of 2" without any, and a one-level pack has "row 1 of 1". The placed
        // prefab brings Part and Part/Bit with Box, which makes three objects ahead of Score, so
        // its index is 3 although it is second in the list. The sheet text without a glyph holds
        // the bytes EE 80 80, the UTF-8 form of U+E000, a private-use code point.
        return {
            // Classes, fields, constants and resource paths.
            { "a class the player does not register", R"({ "levels": [ { "name": "Levels/A.level", "gameObjects": [
                { "path": "Lamp", "components": [ { "class": "Light" } ] } ] } ] })",
                { "/levels/0/gameObjects/0/components/0/class: unknown class \"Light\"" } },
            { "a class of the second particle family", R"({ "levels": [ { "name": "Levels/A.level", "gameObjects": [
                { "path": "Smoke", "components": [ { "class": "EllipsoidParticleEmitter" } ] } ] } ] })",
                { "/levels/0/gameObjects/0/components/0/class: unknown class \"EllipsoidParticleEmitter\"" } },
            { "an unknown field", R"({ "levels": [ { "name": "Levels/A.level", "gameObjects": [
                { "path": "Eye", "components": [ { "class": "Camera", "fields": { "m_FieldOfSight": 60 } } ] } ] } ] })",
                { "/levels/0/gameObjects/0/components/0/fields/m_FieldOfSight: unknown field \"m_FieldOfSight\"" } },
            { "an unknown constant", R"({ "levels": [ { "name": "Levels/A.level", "gameObjects": [ { "path": { "gameName": "NoSuchObject" } } ] } ] })",
                { "/levels/0/gameObjects/0/path/gameName: no game name NoSuchObject" } },
            { "a reference to no resource path", R"({ "levels": [ { "name": "Levels/A.level" } ], )" + GameResources(
                R"({ "path": "Materials/Plain", "class": "Material", "fields": { "m_Shader": { "ref": "Shaders/Missing" } } })") + " }",
                { "/fields/m_Shader/ref: reference to no object: the resources have no object at path \"Shaders/Missing\"" } },
            { "a resource path of the game's names without its resource", R"({ "levels": [ { "name": "Levels/A.level" } ], "resources": {
                "assets": [ { "path": "Text/Notes", "class": "TextAsset" } ] } })",
                { "/resources: no resource at the game's resource path LanguageListPath (\"Text/LanguageList\"): the game loads it by that path" } },
            { "two resources under one lower-cased path", R"({ "levels": [ { "name": "Levels/A.level" } ], )" + GameResources(
                R"({ "path": "Text/Notes", "class": "TextAsset" }, { "path": "text/notes", "class": "TextAsset" })") + " }",
                { "the resource path \"text/notes\" differs from \"Text/Notes\" only in case" } },
            // The language list and its sheets.
            { "a language line with two fields", TextResources(), { "/resources/assets/0/languageList: line 2: a language line is "
                "\"<sheet>;<language>;<marker>\" with three fields, not \"french;French\"" },
                { { "languages.txt", "english;English;main\nfrench;French\n" }, { "english.xml", sheet }, { "french.xml", frenchSheet } } },
            { "a language the picker does not know", TextResources(),
                { "/resources/assets/0/languageList: line 2: the language \"Klingon\" is not one of the language picker's (English, French, German)" },
                { { "languages.txt", "english;English;main\nfrench;Klingon;other\n" }, { "english.xml", sheet }, { "french.xml", frenchSheet } } },
            { "a language line naming no sheet", TextResources(),
                { "/resources/assets/0/languageList: line 2: no text-file asset \"Sheets/german\" holds the sheet \"german\"" },
                { { "languages.txt", "english;English;main\ngerman;German;other\n" }, { "english.xml", sheet }, { "french.xml", frenchSheet } } },
            { "a text key twice in a sheet", TextResources(),
                { "/resources/assets/2/textFile: the sheet \"french\" holds the text key \"Play\" twice" },
                { { "languages.txt", kBothSheets }, { "english.xml", sheet },
                  { "french.xml", Sheet(Text("PLAY", "Jouer") + Text("BACK", "Retour") + Text("Play", "Jouez")) } } },
            { "a key missing in one language", TextResources(),
                { "/resources/assets/2/textFile: the sheet \"french\" has no text for the key \"BACK\", which another language's sheet has" },
                { { "languages.txt", kBothSheets }, { "english.xml", sheet }, { "french.xml", Sheet(Text("PLAY", "Jouer")) } } },
            { "a sheet text without a glyph", TextResources(R"(, { "path": "Fonts/Body", "bitmapFont": { "face": "DejaVuSans.ttf",
                "size": 16, "charactersOf": [ "Sheets/english", "Sheets/french" ] } })"),
                { "/resources/assets/3/bitmapFont: the face DejaVuSans.ttf has no glyph for \"\xEE\x80\x80\" (U+E000), which Sheets/french" },
                { { "languages.txt", kBothSheets }, { "english.xml", sheet },
                  { "french.xml", Sheet(Text("PLAY", "Jouer \xEE\x80\x80") + Text("BACK", "Retour")) } } },
            // Level packs.
            { "a pack number with a space", R"({ "levels": [ { "name": "Levels/A.level" } ], "resources": { "assets": [
                { "path": "Packs/P", "packFile": "pack.txt" } ] } })",
                { "/resources/assets/0/packFile: line 2: \"pack\" takes a whole number without spaces, not \"1 2\"" },
                { { "pack.txt", "Shop\npack=1 2\n[A]\n" } } },
            { "a pack number that is no number", R"({ "levels": [ { "name": "Levels/A.level" } ], "resources": { "assets": [
                { "path": "Packs/P", "packFile": "pack.txt" } ] } })",
                { "/resources/assets/0/packFile: line 2: \"pack\" takes a whole number without spaces, not \"one\"" },
                { { "pack.txt", "Shop\npack=one\n[A]\n" } } },
            { "a pack level without its scene", R"({ "levels": [ { "name": "Levels/A.level" } ], "resources": { "assets": [
                { "path": "Packs/P", "packFile": "pack.txt" } ] } })",
                { "/resources/assets/0/packFile: the level \"Ghost\" has no scene in the description's levels (no level \"Levels/Ghost.level\")" },
                { { "pack.txt", "Shop\npack=1\n[A]\n[Ghost]\n" } } },
            // Script fields: what the field walk does not store cannot be written.
            { "a [NonSerialized] field written", OneScript("Popup", R"({ "textSprites": [] })"),
                { "/levels/0/gameObjects/0/components/0/fields/textSprites: unknown field \"textSprites\"" } },
            { "nesting deeper than the field walk stores", OneScript("DeepNest",
                R"({ "first": { "next": { "next": { "next": { "next": { "next": { "next": { "next": { "next": { "leaf": 1 } } } } } } } } } })"),
                { "/levels/0/gameObjects/0/components/0/fields/first/next/next/next/next/next/next/next: field \"next\" of type "
                  "\"Nest8\" stores nothing, so it cannot be set" } },
            { "a class held inside itself inline", OneScript("InlineCycle", R"({ "start": { "count": 1 } })"),
                { "/levels/0/gameObjects/0/components/0: the script's stored fields hold a class inside itself at start/inner/outer (class Outer)" } },
            // Atlases.
            { "an atlas over 2048", R"({ "levels": [ { "name": "Levels/A.level" } ], "resources": { "assets": [
                { "path": "Atlases/Big", "atlas": { "width": 4096, "height": 64, "cells": [] } } ] } })",
                { "/resources/assets/0/atlas: the atlas width is a power of two up to 2048, not 4096" } },
            { "an atlas side that is no power of two", R"({ "levels": [ { "name": "Levels/A.level" } ], "resources": { "assets": [
                { "path": "Atlases/Odd", "atlas": { "width": 100, "height": 64, "cells": [] } } ] } })",
                { "/resources/assets/0/atlas: the atlas width is a power of two up to 2048, not 100" } },
            { "atlas cells that overlap", R"({ "levels": [ { "name": "Levels/A.level" } ], "resources": { "assets": [
                { "path": "Atlases/Hud", "atlas": { "width": 64, "height": 64, "cells": [
                  { "name": "a", "rect": [0, 0, 32, 32], "draw": "fill" }, { "name": "b", "rect": [16, 16, 32, 32], "draw": "fill" } ] } } ] } })",
                { "/resources/assets/0/atlas: cell \"b\": it overlaps cell \"a\"" } },
            { "an atlas cell outside the page", R"({ "levels": [ { "name": "Levels/A.level" } ], "resources": { "assets": [
                { "path": "Atlases/Hud", "atlas": { "width": 64, "height": 64, "cells": [
                  { "name": "a", "rect": [48, 0, 32, 32], "draw": "fill" } ] } } ] } })",
                { "/resources/assets/0/atlas: cell \"a\": its rectangle 48, 0, 32 x 32 is not inside the 64 x 64 page" } },
            // The game's classes' preconditions.
            { "counter thresholds that are not ascending", OneScript("HudCounter", R"({ "threshold1": 10, "threshold2": 5, "threshold3": 30 })"),
                { "/levels/0/gameObjects/0/components/0/fields/threshold2: HudCounter thresholds 10.000000, 5.000000, 30.000000 are not ascending" } },
            { "timer thresholds that are not ascending", OneScript("HudTimer", R"({ "threshold1": 10, "threshold2": 20, "threshold3": 15 })"),
                { "/levels/0/gameObjects/0/components/0/fields/threshold3: HudCounter thresholds 10.000000, 20.000000, 15.000000 are not ascending" } },
            { "a fault in a level read from a scene file", WithScripts(R"([ { "sceneFile": "Scenes/Level.json" } ])"),
                { "/levels/0/gameObjects/0/components/0/fields/threshold2 (in Scenes/Level.json): HudCounter thresholds" },
                { { "Scenes/Level.json", R"({ "name": "Levels/A.level", "gameObjects": [ { "path": "Score", "components": [
                    { "script": "HudCounter", "fields": { "threshold1": 30, "threshold2": 20, "threshold3": 40 } } ] } ] })" } } },
            // The file named is the one that holds the object, found by its path after a placed
            // prefab has moved it down the level's list.
            { "a fault in an object of a level's own file", WithScripts(R"([ { "sceneFile": "Scenes/Level.json" } ])"),
                { "/levels/0/gameObjects/3/components/0/fields/threshold2 (in Scenes/Level/Score.json): HudCounter" },
                { { "Scenes/Level.json", R"({ "name": "Levels/A.level", "files": [ "Scenes/Level/Score.json" ],
                    "prefabs": [ { "path": "Kit", "gameObjects": [ { "path": "Part" }, { "path": "Part/Bit" } ] } ],
                    "gameObjects": [ { "path": "Box", "instanceOf": "Kit" },
                                     { "fromFile": "Scenes/Level/Score.json" } ] })" },
                  { "Scenes/Level/Score.json", R"({ "gameObjects": [ { "path": "Score", "components": [
                    { "script": "HudCounter",
                      "fields": { "threshold1": 30, "threshold2": 20, "threshold3": 40 } } ] } ] })" } } },
            // The game counts kGroceryTypeCount kinds (GroceryRecord.TypeCount); a table one short disagrees.
            { "a grocery table of a kind fewer than the game's", WithScripts(R"([ { "name": "Levels/A.level" } ], )",
                ResourcesFiles(R"([ "Library.json" ])")),
                { "kinds.txt: the grocery table has " + std::to_string(kGroceryTypeCount - 1) + " kinds" },
                { { "Library.json", R"({ "assets": [ { "forEachGrocery": "kinds.txt",
                    "item": { "path": "Kinds/{NN}", "class": "TextAsset" } } ] })" },
                  { "kinds.txt", KindRows(kGroceryTypeCount - 1) } } },
            { "a fault in a prefab of a resources file", WithScripts(R"([ { "name": "Levels/A.level" } ], )",
                ResourcesFiles(R"([ "Libraries/Screens.json" ])")),
                { "/resources/prefabs/0/components/0/fields/threshold2 (in Libraries/Screens.json): HudCounter" },
                { { "Libraries/Screens.json", R"({ "prefabs": [ { "path": "Screens/Score", "components": [
                    { "script": "HudCounter",
                      "fields": { "threshold1": 30, "threshold2": 20, "threshold3": 40 } } ] } ] })" } } },
            { "a meter's first threshold at 0", OneScript("HudMeter", R"({ "threshold1": 0, "threshold2": 5, "threshold3": 30 })"),
                { "/levels/0/gameObjects/0/components/0/fields/threshold1: HudMeter thresholds 0.000000, 5.000000, 30.000000 start at or below 0" } },
            { "a clock rising from 0", OneScript("HudStars", R"({ "threshold1": 0, "threshold2": 20, "threshold3": 40 })"),
                { "/levels/0/gameObjects/0/components/0/fields/threshold1: HudStars thresholds 0.000000, 20.000000, 40.000000 rise from" } },
            { "theme-card tip pools too short and its parts missing", OneScript("ThemeScreen",
                R"({ "tipKeysA": [ "TIP_1" ], "tipKeysB": [ "TIP_2", "TIP_3", "TIP_4" ] })"),
                { "/levels/0/gameObjects/0/components/0/fields/tipKeysA: ThemeScreen \"tipKeysA\" holds 1 of the at least 2 entries",
                  "/levels/0/gameObjects/0/components/0/fields/tipKeysB: ThemeScreen \"tipKeysB\" holds 3 of the at least 4 entries",
                  "/levels/0/gameObjects/0/components/0/fields/tipObjects: ThemeScreen \"tipObjects\" holds 0 of the at least 1 entries",
                  "/levels/0/gameObjects/0/components/0/fields/tipHolder: ThemeScreen needs its \"tipHolder\" (it is none)",
                  "/levels/0/gameObjects/0/components/0/fields/playButton: ThemeScreen needs its \"playButton\" (it is none)" } },
            { "two themes of one id", OneScript("LevelManager", R"({ "themes": [ { "id": "fruit" }, { "id": "Fruit" } ] })"),
                { "/levels/0/gameObjects/0/components/0/fields/themes: LevelManager \"themes\" holds 1 distinct ids (of 2 entries), fewer than 2" } },
            { "a prefab library without the root's services", OneScript("PrefabLibrary", R"({ "feedbackPrefab": { "ref": "Texts/World" } })",
                R"(, "prefabs": [ { "path": "Texts/World" } ])"),
                { "/levels/0/gameObjects/0/components/0/fields/guiInputPrefab: PrefabLibrary needs its \"guiInputPrefab\" (it is none)",
                  "/levels/0/gameObjects/0/components/0/fields/screensPrefab: PrefabLibrary needs its \"screensPrefab\" (it is none)",
                  "/levels/0/gameObjects/0/components/0/fields/draggingPrefab: PrefabLibrary needs its \"draggingPrefab\" (it is none)",
                  "/levels/0/gameObjects/0/components/0/fields/levelManagerPrefab: PrefabLibrary needs its \"levelManagerPrefab\" (it is none)",
                  "/levels/0/gameObjects/0/components/0/fields/sceneAnchorPrefab: PrefabLibrary needs its \"sceneAnchorPrefab\" (it is none)",
                  "/levels/0/gameObjects/0/components/0/fields/startupPrefab: PrefabLibrary needs its \"startupPrefab\" (it is none)" } },
            { "a screen controller without its fader", OneScript("ScreenController", R"({})"),
                { "/levels/0/gameObjects/0/components/0/fields/faderPrefab: ScreenController needs its \"faderPrefab\" (it is none)" } },
            { "a panel transition that lets input through", OneScript("BasicPanel", R"({ "lockInputDuring": [ true, false, true, true ] })"),
                { "/levels/0/gameObjects/0/components/0/fields/lockInputDuring/1: UIPanelBase \"lockInputDuring\" entry 1 is false" } },
            { "a panel with a short lock table", OneScript("BasicPanel", R"({ "lockInputDuring": [ true, true ] })"),
                { "/levels/0/gameObjects/0/components/0/fields/lockInputDuring: UIPanelBase \"lockInputDuring\" holds 2 of the at least 4 entries" } },
            { "a reward box without its lid and with no downward travel", OneScript("PopupWide", R"({ "lidTravel": [ 1, 0 ] })"),
                { "/levels/0/gameObjects/0/components/0/fields/lidSprite: PopupWide needs its \"lidSprite\" (it is none)",
                  "/levels/0/gameObjects/0/components/0/fields/lidCollider: PopupWide needs its \"lidCollider\" (it is none)",
                  "/levels/0/gameObjects/0/components/0/fields/lidTravel: PopupWide \"lidTravel\" has y 0.000000, not a non-zero value" } },
            { "results with five lights and star tables of two and four", OneScript("ResultsScreen",
                R"({ "flashSprites": [ null, null, null, null, null ], "stars": [ null, null ], "starFrames": [ null, null, null, null ] })"),
                { "/levels/0/gameObjects/0/components/0/fields/flashSprites: ResultsScreen \"flashSprites\" holds 5 of the at least 6 entries",
                  "/levels/0/gameObjects/0/components/0/fields/stars: ResultsScreen \"stars\" holds 2 entries, not the 3 it needs",
                  "/levels/0/gameObjects/0/components/0/fields/starFrames: ResultsScreen \"starFrames\" holds 4 entries, not the 3 it needs" } },
            { "results without threshold texts", OneScript("ResultsScreen", R"({ "thresholdTexts": [] })"),
                { "/levels/0/gameObjects/0/components/0/fields/thresholdTexts: ResultsScreen \"thresholdTexts\" holds 0 entries, not the 3 it needs" } },
            { "a grid without its back button", OneScript("PackSelectScreen", R"({})"),
                { "/levels/0/gameObjects/0/components/0/fields/backButton: PackSelectScreen needs its \"backButton\" (it is none)" } },
            { "libraries without the world text and the level screens", WithScripts(R"([ { "name": "Levels/A.level", "gameObjects": [
                { "path": "Libraries", "components": [ { "script": "PrefabLibrary" }, { "script": "UIPrefabLibrary" } ] } ] } ])"),
                { "/levels/0/gameObjects/0/components/0/fields/feedbackPrefab: PrefabLibrary needs its \"feedbackPrefab\" (it is none)",
                  "/levels/0/gameObjects/0/components/1/fields/overlayPrefab: UIPrefabLibrary needs its \"overlayPrefab\" (it is none)",
                  "/levels/0/gameObjects/0/components/1/fields/pauseScreenPrefab: UIPrefabLibrary needs its \"pauseScreenPrefab\" (it is none)" } },
            { "a grid row without a model", OneScript("LevelCatalogue",
                R"({ "definitions": [ { "description": { "ref": "Packs/P" }, "groupIcons": [ { "ref": "Models/M" } ] } ] })",
                R"(, "assets": [ { "path": "Packs/P", "textFile": "pack.txt" } ], "prefabs": [ { "path": "Models/M" } ])"),
                { "/levels/0/gameObjects/0/components/0/fields/definitions/0/groupIcons: row 2 of 2 has no model" },
                { { "pack.txt", "Shop\npack=1\n[A]\n[B]\n[C]\n[D]\n[E]\n" } } },
            { "a backdrop with too few row covers and strip speeds", OneScript("ProgressBar",
                R"({ "rowCovers": [ null, null, null ], "strips": [ null, null ], "stripSpeeds": [ 10 ] })"),
                { "/levels/0/gameObjects/0/components/0/fields/rowCovers: ProgressBar \"rowCovers\" holds 3 of the at least 4 entries",
                  "/levels/0/gameObjects/0/components/0/fields/stripSpeeds: ProgressBar \"stripSpeeds\" holds 1 entries, fewer than the 2 of \"strips\"" } },
            { "a pack that gives no row models", OneScript("LevelCatalogue",
                R"({ "definitions": [ { "description": { "ref": "Packs/P" } } ], "bonus": { "description": { "ref": "Packs/Q" } } })",
                R"(, "assets": [ { "path": "Packs/P", "textFile": "pack.txt" }, { "path": "Packs/Q", "textFile": "bonus.txt" } ])"),
                { "/levels/0/gameObjects/0/components/0/fields/definitions/0/groupIcons: row 1 of 2 has no model",
                  "/levels/0/gameObjects/0/components/0/fields/definitions/0/groupIcons: row 2 of 2 has no model",
                  "/levels/0/gameObjects/0/components/0/fields/bonus/groupIcons: row 1 of 1 has no model" },
                { { "pack.txt", "Shop\npack=1\n[A]\n[B]\n[C]\n[D]\n[E]\n" }, { "bonus.txt", "Extra\npack=2\n[A]\n" } } },
        };
    }

    // Some line of `errors` starts with the description's path and holds `expected` (a JSON path
    // and problem, or the part of one that is sure).
    bool NamesTheDescription(const std::string& errors, const std::string& description, const std::string& expected)
    {
        // Goes through `errors` line by line, because the description's path and the expected text
        // must stand in the same line; a search of the whole text would accept them from two
        // different messages.
        std::size_t start = 0;
        // Empty errors skip the loop and give false, so a silent refusal does not satisfy a row.
        while (start < errors.size())
        {
            // The last line may lack a newline, and then the search gives npos. It is replaced by
            // the text's length, as npos + 1 would wrap round to 0 and start the walk over without
            // end.
            std::size_t end = errors.find('\n', start);
            if (end == std::string::npos)
                end = errors.size();
            const std::string line = errors.substr(start, end - start);
            // rfind with position 0 can match only at the very start, so it tests a prefix without
            // scanning the line. The ": " belongs to the prefix, so a longer path that merely
            // begins with this one does not count.
            if (line.rfind(description + ": ", 0) == 0 && line.find(expected) != std::string::npos)
                return true;
            // Steps over the newline. An empty line still moves the walk on by one, and after the
            // last line `start` lies beyond the text and the loop ends.
            start = end + 1;
        }
        return false;
    }

    // Works in three passes: write every description and its files, run all the programs, then
    // check each run. Checks are EXPECTs, so one failing row does not hide the others.
    TEST(ContentValidation, EachBadDescriptionIsRefusedAtItsPathAndLeavesNoFolder)
    {
        const std::vector<RefusedContent> cases = Cases();
        // One folder for each row, since rows reuse file names such as languages.txt and pack.txt
        // with different text. They are held for the whole test because the children read from
        // them and the last loop lists what is left in them.
        std::vector<TemporaryFolder> folders(cases.size());
        // The paths as handed to the program, kept because the program starts its error lines with
        // the same text and the check compares against it.
        std::vector<std::string> descriptions;
        std::vector<ChildProgram> programs;
        for (std::size_t i = 0; i < cases.size(); ++i)
        {
            for (const auto& [name, text] : cases[i].files)
            {
                // A name may lie in folders, as "Scenes/Level/Score.json" does, and these must
                // exist before the file is written. For a plain name the parent is the row's own
                // folder, which is there already, and the call does nothing.
                std::filesystem::create_directories(std::filesystem::path(folders[i] / name).parent_path());
                folders[i].Write(name, text);
            }
            descriptions.push_back(folders[i].Write("content.json", cases[i].description));
            // Two managed folders are given, the game's assemblies and the fixture's, as the rows
            // use scripts from both. The last argument is the bundle to make; it lies in the row's
            // folder so that anything left of it can be found there.
            programs.push_back({ ORVEL_GAME_CONTENT_PROGRAM, { "--managed", ORVEL_MANAGED_FOLDER, "--managed", ORVEL_CONTENT_FIXTURE_DIR,
                descriptions.back(), folders[i] / "Bundle" } });
        }
        // At most four children at a time. The results come back in the order of `programs`,
        // whichever child ends first, so runs[i] belongs to cases[i].
        const std::vector<ChildRun> runs = RunChildPrograms(programs, 4);
        for (std::size_t i = 0; i < cases.size(); ++i)
        {
            const RefusedContent& c = cases[i];
            // Exactly 1, not just non-zero: a child that could not open its output files ends with
            // 126, one whose program could not be started with 127, and one ended by a signal is
            // recorded as -1. None of these may pass for a refusal.
            EXPECT_EQ(runs[i].status, 1) << c.rule << "\n" << runs[i].errors;
            // Each expected text is looked for separately, so the order in which the program
            // reports its faults does not matter.
            for (const std::string& expected : c.expected)
                EXPECT_TRUE(NamesTheDescription(runs[i].errors, descriptions[i], expected))
                    << c.rule << ": no line \"" << descriptions[i] << ": ..." << expected << "...\" in\n" << runs[i].errors;
            // Compares the start of the name, so a folder with something added after "Bundle" is
            // caught as well as the bundle itself. The description and the row's own files may
            // stay, which means a row must not give a top-level file or folder a name starting
            // with "Bundle". Only the top level is listed.
            for (const auto& entry : std::filesystem::directory_iterator(folders[i].Path()))
                EXPECT_NE(entry.path().filename().string().rfind("Bundle", 0), 0u) << c.rule << ": " << entry.path() << " is left";
        }
    }

    // The good forms of the same content build: the rules refuse only what breaks them.
    TEST(ContentValidation, TheSameContentKeepingTheRulesIsBuilt)
    {
        TemporaryFolder folder;
        folder.Write("languages.txt", kBothSheets);
        folder.Write("english.xml", Sheet(Text("PLAY", "Play") + Text("BACK", "Back")));
        folder.Write("french.xml", Sheet(Text("PLAY", "Jouer") + Text("BACK", "Retour")));
        // Five levels make two grid rows, so the catalogue below lists two models, and naming the
        // same prefab twice is enough. The pack is given as a "textFile", not a "packFile", and is
        // expected to build although only level A has a scene.
        folder.Write("pack.txt", "Shop\npack=1\n[A]\n[B]\n[C]\n[D]\n[E]\n");
        // The values sit close to the limits the refusals test. Counter thresholds 10, 10, 30 show
        // that equal neighbours count as ascending, while the clock's fall, 90, 60, 45. The lid
        // travels 0, -0.5, since only y must differ from 0. Four row covers are the fewest
        // allowed, and two speeds for one strip show that spare speeds do no harm. The panel and
        // results screen write no fields, so values left alone must pass too. Box refers to
        // Box/Lid, which comes later in the list.
        const std::string description = folder.Write("content.json", WithScripts(R"([ { "name": "Levels/A.level", "gameObjects": [
            { "path": "Counter", "components": [ { "script": "HudCounter", "fields": { "threshold1": 10, "threshold2": 10, "threshold3": 30 } } ] },
            { "path": "Clock", "components": [ { "script": "HudStars", "fields": { "threshold1": 90, "threshold2": 60, "threshold3": 45 } } ] },
            { "path": "Themes", "components": [ { "script": "LevelManager", "fields": { "themes": [ { "id": "fruit" }, { "id": "dairy" } ] } } ] },
            { "path": "Panel", "components": [ { "script": "BasicPanel" } ] },
            { "path": "Results", "components": [ { "script": "ResultsScreen" } ] },
            { "path": "Box", "components": [ { "script": "PopupWide", "fields": { "lidTravel": [ 0, -0.5 ],
                "lidSprite": { "ref": "Box/Lid", "script": "StaticSprite" }, "lidCollider": { "ref": "Box/Lid", "component": "BoxCollider" } } } ] },
            { "path": "Box/Lid", "components": [ { "class": "BoxCollider" }, { "script": "StaticSprite" } ] },
            { "path": "Backdrop", "components": [ { "script": "ProgressBar", "fields": { "rowCovers": [ null, null, null, null ],
                "strips": [ null ], "stripSpeeds": [ 10, 20 ] } } ] },
            { "path": "Catalogue", "components": [ { "script": "LevelCatalogue", "fields": { "definitions": [
                { "description": { "ref": "Packs/P" }, "groupIcons": [ { "ref": "Models/M" }, { "ref": "Models/M" } ] } ] } } ] } ],
            "assets": [ { "path": "Packs/P", "textFile": "pack.txt" } ], "prefabs": [ { "path": "Models/M" } ] } ])"));
        // The same program and arguments as for the refused descriptions, so the description is
        // the only thing that differs. A single run needs no parallel helper.
        const ChildRun built = RunChildProgram(ORVEL_GAME_CONTENT_PROGRAM, { "--managed", ORVEL_MANAGED_FOLDER, "--managed",
            ORVEL_CONTENT_FIXTURE_DIR, description, folder / "Bundle" });
        // The program's errors are printed on failure, as they name the rule that was wrongly
        // applied and its place in the description.
        EXPECT_EQ(built.status, 0) << built.errors;
        // An exit status of 0 alone would also come from a program that wrote nothing, so the main
        // data file has to exist as well.
        EXPECT_TRUE(std::filesystem::exists(folder / "Bundle/Data/mainData"));
    }
}
