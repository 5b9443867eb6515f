// The data-folder builder as its users run it: the program on a description, its exit status,
// its problem lines and the folder it leaves; and the written folder started and loaded through
// the engine's own start-up path (in child processes: the engine starts once per process).

#include <gtest/gtest.h>
#include "TestPaths.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/BuiltinImageShaders.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Common/BundleLoadCheck.h"
#include "Tests/Common/ChildProcess.h"
#include "Tools/DataBuilder/ScriptMessages.h"
#include "Tests/Runtime/Misc/Lifecycle/TestDataFolder.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    using BuilderRun = ChildRun;

    // Serves text and binary files alike: the tests compare whole mainData files with it and
    // search the built-in resource file for shader source.
    std::string ReadText(const std::string& path) { return ReadWholeFile(path); }

    // Runs the builder program on the description.
    BuilderRun RunBuilder(const TemporaryFolder&, const std::string& description, const std::string& bundle)
    {
        // The arguments are positional, the description file first and the bundle folder to write
        // second. The folder parameter is unnamed and unused, because callers pass both paths
        // complete. The returned run carries the exit status and the two streams, which the tests
        // read as status, output and errors.
        return RunChildProgram(ORVEL_DATA_BUILDER, { description, bundle });
    }

    // Names in the folder (the description and nothing a build left behind, when it failed).
    std::set<std::string> FolderEntries(const std::string& path)
    {
        // The engine call fills a set of EngineString, so the entries are copied into std::string
        // names before the tests compare them with literal sets.
        std::set<EngineString> found;
        GetFolderContentsAtPath(path, found);
        std::set<std::string> names;
        for (const EngineString& entry : found)
        {
            // Only the part after the last slash is kept: "/tmp/x/scene.json" gives "scene.json".
            // A text without a slash stays whole, because rfind then returns npos and npos + 1
            // wraps to 0.
            const std::string text(entry.c_str());
            names.insert(text.substr(text.rfind('/') + 1));
        }
        return names;
    }

    // A level with one game object, for the cases that need a valid rest around their mistake.
    const char* const kValidScene = R"({ "levels": [ { "name": "Levels/One.level",
        "gameObjects": [ { "path": "Root" } ] } ] })";

    // One row of the table below: a description with a mistake in it and the problem line that the
    // builder has to print for it.
    struct ErrorCase
    {
        // Goes into SCOPED_TRACE, so a failed expectation in the shared loop tells which row it
        // belongs to.
        const char* name;
        // The complete JSON text, written to a new scene.json for each run.
        const char* description;
        const char* expected; // a line of the error stream (after "<description file>: ")
    };

    // Expected texts start with the place of the mistake as a slash-separated JSON path with
    // indexes from 0: "/levels/0/gameObjects/1/path" is the path of the second game object in the
    // first level. Mistakes in the JSON syntax have no such place and give the parser's message;
    // column 29 in the first row is the second of the two commas, counted from 1. Range rows sit
    // just past the limit, such as layer 32 where 0 to 31 are taken, or 4294967296 (2 to the power
    // 32) for a signed 32-bit field. Changing the wording of a builder message means changing its
    // row here.
    const ErrorCase kErrorCases[] = {
        { "malformed JSON", R"({ "levels": [ { "name": "A",, } ] })",
            "malformed JSON: parse error at line 1, column 29: syntax error while parsing object key - unexpected ','; expected string literal" },
        { "number beyond the double range", R"({ "levels": [ { "name": "A" } ], "scale": [1.5e+9999] })",
            "malformed JSON: number overflow parsing '1.5e+9999'" },
        { "description is not an object", R"([1, 2])",
            "/: wrong kind of value: a scene description is an object, not array" },
        { "no levels", R"({ "managers": {} })", "/: missing key \"levels\"" },
        { "empty level list", R"({ "levels": [] })", "/levels: a data folder needs at least one level" },
        { "unknown top-level key", R"({ "levels": [ { "name": "A" } ], "level": [] })", "/level: unknown key \"level\"" },
        { "unknown component class", R"({ "levels": [ { "name": "A", "gameObjects": [
              { "path": "Root", "components": [ { "class": "Camra" } ] } ] } ] })",
            "/levels/0/gameObjects/0/components/0/class: unknown class \"Camra\"" },
        { "class that is not a component", R"({ "levels": [ { "name": "A", "gameObjects": [
              { "path": "Root", "components": [ { "class": "PlayerSettings" } ] } ] } ] })",
            "/levels/0/gameObjects/0/components/0/class: class \"PlayerSettings\" is not a component" },
        { "unknown field", R"({ "levels": [ { "name": "A", "gameObjects": [
              { "path": "Root", "components": [ { "class": "Transform", "fields": { "m_LocalPositon": [1, 2, 3] } } ] } ] } ] })",
            "/levels/0/gameObjects/0/components/0/fields/m_LocalPositon: unknown field \"m_LocalPositon\" in Transform" },
        { "unknown field inside a structure", R"({ "levels": [ { "name": "A", "gameObjects": [
              { "path": "Root", "components": [ { "class": "Transform", "fields": { "m_LocalPosition": { "x": 1, "w": 2 } } } ] } ] } ] })",
            "/levels/0/gameObjects/0/components/0/fields/m_LocalPosition/w: unknown field \"w\" in Vector3f" },
        { "structure given a string", R"({ "levels": [ { "name": "A", "gameObjects": [
              { "path": "Root", "components": [ { "class": "Transform", "fields": { "m_LocalPosition": "up" } } ] } ] } ] })",
            "/levels/0/gameObjects/0/components/0/fields/m_LocalPosition: wrong kind of value: field \"m_LocalPosition\" (Vector3f) "
            "takes an object of its fields or an array of 3 values, not string \"up\"" },
        { "structure given too few values", R"({ "levels": [ { "name": "A", "gameObjects": [
              { "path": "Root", "components": [ { "class": "Transform", "fields": { "m_LocalScale": [1, 2] } } ] } ] } ] })",
            "/levels/0/gameObjects/0/components/0/fields/m_LocalScale: wrong kind of value: field \"m_LocalScale\" (Vector3f) "
            "takes an object of its fields or an array of 3 values, not an array of 2 values" },
        { "bool given a number", R"({ "managers": { "PlayerSettings": { "useOSAutorotation": 1 } },
              "levels": [ { "name": "A" } ] })",
            "/managers/PlayerSettings/useOSAutorotation: wrong kind of value: field \"useOSAutorotation\" (bool) takes true or false, not number 1" },
        { "integer given a fraction", R"({ "managers": { "PlayerSettings": { "accelerometerFrequency": 60.5 } },
              "levels": [ { "name": "A" } ] })",
            "/managers/PlayerSettings/accelerometerFrequency: wrong kind of value: field \"accelerometerFrequency\" (SInt32) takes an integer, not number 60.5" },
        { "integer out of range", R"({ "managers": { "PlayerSettings": { "targetResolution": 4294967296 } },
              "levels": [ { "name": "A" } ] })",
            "/managers/PlayerSettings/targetResolution: value 4294967296 is out of range for field \"targetResolution\" (SInt32)" },
        { "string given a number", R"({ "managers": { "PlayerSettings": { "productName": 7 } }, "levels": [ { "name": "A" } ] })",
            "/managers/PlayerSettings/productName: wrong kind of value: field \"productName\" (string) takes a string, not number 7" },
        { "array given an object", R"({ "managers": { "BuildSettings": { "levels": { "first": "A" } } }, "levels": [ { "name": "A" } ] })",
            "/managers/BuildSettings/levels: wrong kind of value: field \"levels\" (vector) takes an array, not an object" },
        { "manager that is no global manager", R"({ "managers": { "Transform": {} }, "levels": [ { "name": "A" } ] })",
            "/managers/Transform: class \"Transform\" is not a global manager" },
        { "unknown manager class", R"({ "managers": { "PlayerSetings": {} }, "levels": [ { "name": "A" } ] })",
            "/managers/PlayerSetings: unknown class \"PlayerSetings\"" },
        { "game object key of the wrong kind", R"({ "levels": [ { "name": "A", "gameObjects": [
              { "path": "Root", "active": "yes" } ] } ] })",
            "/levels/0/gameObjects/0/active: wrong kind of value: \"active\" takes true or false, not string" },
        { "resource paths that differ only in case", R"({ "levels": [ { "name": "A" } ], "resources": { "assets": [
              { "path": "Sounds/Click", "class": "TextAsset" }, { "path": "sounds/click", "class": "TextAsset" } ] } })",
            "/resources/assets/1/path: the resource path \"sounds/click\" differs from \"Sounds/Click\" only in case; resources are "
            "loaded by the lower-cased path, so one would hide the other" },
        { "unknown tag", R"({ "levels": [ { "name": "A", "gameObjects": [ { "path": "Root", "tag": "Hero" } ] } ] })",
            "/levels/0/gameObjects/0/tag: unknown tag \"Hero\"" },
        { "layer out of range", R"({ "levels": [ { "name": "A", "gameObjects": [ { "path": "Root", "layer": 32 } ] } ] })",
            "/levels/0/gameObjects/0/layer: wrong kind of value: \"layer\" takes a layer name or index 0 to 31, not 32" },
        { "misspelt key", R"({ "levels": [ { "name": "A", "gameObjects": [
              { "path": "Root", "components": [ { "class": "Transform", "feilds": {} } ] } ] } ] })",
            "/levels/0/gameObjects/0/components/0/feilds: unknown key \"feilds\"" },
        { "parent that is no object", R"({ "levels": [ { "name": "A", "gameObjects": [
              { "path": "Root" }, { "path": "Child", "parent": "Nowhere" } ] } ] })",
            "/levels/0/gameObjects/1/parent: reference to no object: no game object has path \"Nowhere\"" },
        { "path whose parent part is no object", R"({ "levels": [ { "name": "A", "gameObjects": [
              { "path": "Root/Child" } ] } ] })",
            "/levels/0/gameObjects/0/path: reference to no object: no game object has path \"Root\"" },
        { "reference to no object", R"({ "levels": [ { "name": "A", "gameObjects": [ { "path": "Root" } ],
              "assets": [ { "path": "List", "class": "PreloadData", "fields": { "m_Assets": [ { "ref": "Root" }, { "ref": "Missing" } ] } } ] } ] })",
            "/levels/0/assets/0/fields/m_Assets/1/ref: reference to no object: level 0 has no object at path \"Missing\"" },
        { "reference to a missing component", R"({ "levels": [ { "name": "A", "gameObjects": [ { "path": "Root" } ],
              "assets": [ { "path": "List", "class": "PreloadData", "fields": { "m_Assets": [ { "ref": "Root", "component": "PreloadData" } ] } } ] } ] })",
            "/levels/0/assets/0/fields/m_Assets/0: reference to no object: game object \"Root\" has no PreloadData" },
        { "reference of the wrong class", R"({ "levels": [ { "name": "A", "gameObjects": [ { "path": "Root" },
              { "path": "Other", "components": [ { "class": "Transform", "fields": { "m_Father": { "ref": "Root" } } } ] } ] } ] })",
            "/levels/0/gameObjects/1/components/0/fields/m_Father: field \"m_Father\" takes a Transform, and {\"ref\":\"Root\"} is a GameObject" },
        { "reference given a string", R"({ "levels": [ { "name": "A", "gameObjects": [ { "path": "Root" } ],
              "assets": [ { "path": "List", "class": "PreloadData", "fields": { "m_Assets": [ "Root" ] } } ] } ] })",
            "/levels/0/assets/0/fields/m_Assets/0: wrong kind of value: field \"data\" (PPtr<Object>) takes a reference {\"ref\": path} or null, not string \"Root\"" },
        { "duplicate path", R"({ "levels": [ { "name": "A", "gameObjects": [ { "path": "Root" }, { "path": "Root" } ] } ] })",
            "/levels/0/gameObjects/1/path: duplicate path \"Root\" (first at /levels/0/gameObjects/0/path)" },
        { "asset path taken by a game object", R"({ "levels": [ { "name": "A", "gameObjects": [ { "path": "Root" } ],
              "assets": [ { "path": "Root", "class": "PreloadData" } ] } ] })",
            "/levels/0/assets/0/path: duplicate path \"Root\" (first at /levels/0/gameObjects/0/path)" },
        { "path with an empty part", R"({ "levels": [ { "name": "A", "gameObjects": [ { "path": "Root//Child" } ] } ] })",
            "/levels/0/gameObjects/0/path: path \"Root//Child\" has an empty part" },
        { "parent cycle", R"({ "levels": [ { "name": "A", "gameObjects": [
              { "path": "Root" }, { "path": "A", "parent": "B" }, { "path": "B", "parent": "A" } ] } ] })",
            "/levels/0/gameObjects/1/parent: parent cycle: \"A\" -> \"B\" -> \"A\"" },
        { "object that is its own parent", R"({ "levels": [ { "name": "A", "gameObjects": [ { "path": "Self", "parent": "Self" } ] } ] })",
            "/levels/0/gameObjects/0/parent: parent cycle: \"Self\" -> \"Self\"" },
        { "game object class as an asset", R"({ "levels": [ { "name": "A", "assets": [ { "path": "X", "class": "GameObject" } ] } ] })",
            "/levels/0/assets/0/class: class \"GameObject\" is not an asset: game objects and components go in \"gameObjects\"" },
        { "unknown built-in resource", R"({ "levels": [ { "name": "A" } ],
              "builtinResources": [ { "name": "Nothing.psd", "class": "PreloadData" } ] })",
            "/builtinResources/0: reference to no object: there is no built-in resource \"Nothing.psd\" of class \"PreloadData\"" },
        { "unknown primitive mesh", R"({ "levels": [ { "name": "A", "assets": [ { "path": "M", "class": "Mesh", "primitive": "Cone.fbx" } ] } ] })",
            "/levels/0/assets/0/primitive: there is no primitive mesh \"Cone.fbx\" of class \"Mesh\"" },
        { "primitive of an asset that is no mesh", R"({ "levels": [ { "name": "A", "assets": [ { "path": "M", "class": "PreloadData", "primitive": "Cube.fbx" } ] } ] })",
            "/levels/0/assets/0/primitive: there is no primitive mesh \"Cube.fbx\" of class \"PreloadData\"" },
        { "prefab game object with a parent", R"({ "levels": [ { "name": "A", "prefabs": [
              { "path": "Crate", "gameObjects": [ { "path": "Lid", "parent": "Crate" } ] } ] } ] })",
            "/levels/0/prefabs/0/gameObjects/0/parent: unknown key \"parent\"" },
        { "prefab game object below a missing one", R"({ "levels": [ { "name": "A", "prefabs": [
              { "path": "Crate", "gameObjects": [ { "path": "Lid/Handle" } ] } ] } ] })",
            "/levels/0/prefabs/0/gameObjects/0/path: reference to no object: no game object has path \"Crate/Lid\"" },
        { "prefab path taken by a game object", R"({ "levels": [ { "name": "A", "gameObjects": [ { "path": "Crate" } ],
              "prefabs": [ { "path": "Crate" } ] } ] })",
            "/levels/0/prefabs/0/path: duplicate path \"Crate\" (first at /levels/0/gameObjects/0/path)" },
        { "resource referring to a level's object", R"({ "levels": [ { "name": "A", "gameObjects": [ { "path": "Root" } ] } ],
              "resources": { "assets": [ { "path": "List", "class": "PreloadData", "fields": { "m_Assets": [ { "ref": "Root" } ] } } ] } })",
            "/resources/assets/0/fields/m_Assets/0/ref: reference to no object: the resources have no object at path \"Root\"" },
        { "unknown resources key", R"({ "levels": [ { "name": "A" } ], "resources": { "prefab": [] } })",
            "/resources/prefab: unknown key \"prefab\"" },
        { "asset bundle outside the bundle folder", R"({ "levels": [ { "name": "A" } ], "assetBundles": [ { "file": "../crate.orvel3d" } ] })",
            "/assetBundles/0/file: path \"../crate.orvel3d\" is not a file of its own below the bundle folder (no empty, \".\" or "
            "\"..\" parts, nothing in Data/, not the profile or property list)" },
        { "asset bundle in the data folder", R"({ "levels": [ { "name": "A" } ], "assetBundles": [ { "file": "Data/mainData" } ] })",
            "/assetBundles/0/file: path \"Data/mainData\" is not a file of its own below the bundle folder (no empty, \".\" or "
            "\"..\" parts, nothing in Data/, not the profile or property list)" },
        { "asset bundle without a file", R"({ "levels": [ { "name": "A" } ], "assetBundles": [ { "name": "crate" } ] })",
            "/assetBundles/0: missing key \"file\"" },
        { "two asset bundles of one name", R"({ "levels": [ { "name": "A" } ],
              "assetBundles": [ { "file": "One/crate.orvel3d" }, { "file": "Two/crate.orvel3d" } ] })",
            "/assetBundles/1/file: duplicate asset bundle name \"crate\"" },
        { "asset bundle named by a path", R"({ "levels": [ { "name": "A" } ], "assetBundles": [ { "file": "x.orvel3d", "name": "a/b" } ] })",
            "/assetBundles/0/name: an asset bundle's name is a file name, not \"a/b\"" },
        { "unknown main asset", R"({ "levels": [ { "name": "A" } ], "assetBundles": [ { "file": "x.orvel3d", "mainAsset": "Missing" } ] })",
            "/assetBundles/0/mainAsset: reference to no object: asset bundle \"x\" has no object at path \"Missing\"" },
        { "asset bundle referring to a level's object", R"({ "levels": [ { "name": "A", "gameObjects": [ { "path": "Root" } ] } ],
              "assetBundles": [ { "file": "x.orvel3d", "assets": [ { "path": "List", "class": "PreloadData",
                  "fields": { "m_Assets": [ { "ref": "Root" } ] } } ] } ] })",
            "/assetBundles/0/assets/0/fields/m_Assets/0/ref: reference to no object: asset bundle \"x\" has no object at path \"Root\"" },
        { "second level with a mistake", R"({ "levels": [ { "name": "A" }, { "name": "B", "gameObjects": [ { "path": 5 } ] } ] })",
            "/levels/1/gameObjects/0/path: wrong kind of value: \"path\" takes a path, not number" },
    };

    // Runs the whole table through the real program. All rows share the same four demands, so a
    // new kind of mistake needs a new row and no new code.
    TEST(DataBuilderErrors, EachProblemNamesItsJsonPathExitsOneAndWritesNothing)
    {
        for (const ErrorCase& item : kErrorCases)
        {
            SCOPED_TRACE(item.name);
            // A new folder for each row, since the listing at the end of the loop has to show what
            // this one run left behind.
            TemporaryFolder folder;
            const std::string description = folder.Write("scene.json", item.description);
            // This path is only named and not created, so if it exists after the run, the builder
            // made it.
            const std::string bundle = folder / "Bundle";
            const BuilderRun run = RunBuilder(folder, description, bundle);
            EXPECT_EQ(run.status, 1);
            // The match runs from the description's path to the line break, so the message has to
            // be complete: extra words at its end or a different place would fail. The streamed
            // errors show what was printed instead.
            EXPECT_NE(run.errors.find(description + ": " + item.expected + "\n"), std::string::npos) << run.errors;
            // The closing summary has to say that the output was left alone; the folder listing
            // below then confirms it on disk.
            EXPECT_NE(run.errors.find("nothing written"), std::string::npos) << run.errors;
            // No bundle and no temporary folder beside it.
            EXPECT_EQ(FolderEntries(folder.Path()), std::set<std::string>{ "scene.json" });
        }
    }

    // Shows how far one run gets. Problems of the same stage are reported together, while a path
    // problem ends the run before tags and component classes are looked at.
    TEST(DataBuilderErrors, OneRunReportsEveryProblemItFinds)
    {
        TemporaryFolder folder;
        // Holds three mistakes: an unknown tag, an unknown class and a path used twice.
        const std::string description = folder.Write("scene.json", R"({ "levels": [ { "name": "A", "gameObjects": [
            { "path": "Root", "tag": "Hero", "components": [ { "class": "Camra" } ] }, { "path": "Root" } ] } ] })");
        const BuilderRun run = RunBuilder(folder, description, folder / "Bundle");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find("/levels/0/gameObjects/1/path: duplicate path"), std::string::npos) << run.errors;
        // The count is 1 although the description has three mistakes: the duplicate path is
        // reported alone. The singular "problem" is part of the expected text.
        EXPECT_NE(run.errors.find(description + ": 1 problem, nothing written"), std::string::npos) << run.errors;

        // The same mistakes without the second "Root". With the paths in order, the builder goes
        // on to the tag and the class.
        const std::string second = folder.Write("second.json", R"({ "levels": [ { "name": "A", "gameObjects": [
            { "path": "Root", "tag": "Hero", "components": [ { "class": "Camra" } ] } ] } ] })");
        const BuilderRun both = RunBuilder(folder, second, folder / "Bundle");
        EXPECT_EQ(both.status, 1);
        EXPECT_NE(both.errors.find("/levels/0/gameObjects/0/tag: unknown tag"), std::string::npos) << both.errors;
        // Found in the same run as the tag problem on the same game object, so the first problem
        // of an object does not hide those of its components.
        EXPECT_NE(both.errors.find("/levels/0/gameObjects/0/components/0/class: unknown class"), std::string::npos) << both.errors;
        // Two problems now, with the plural in the summary. The count would betray a follow-on
        // message that the two searches above do not look for.
        EXPECT_NE(both.errors.find(second + ": 2 problems, nothing written"), std::string::npos) << both.errors;
    }

    // Covers input that fails before any key of a description can be examined, so the messages
    // have no JSON path.
    TEST(DataBuilderErrors, UnreadableDescriptionAndWrongArguments)
    {
        TemporaryFolder folder;
        // absent.json is named but never written, so the builder meets a path with no file behind
        // it.
        const BuilderRun missing = RunBuilder(folder, folder / "absent.json", folder / "Bundle");
        EXPECT_EQ(missing.status, 1);
        // The slash operator binds more tightly than the plus, so the file path is joined first
        // and the message text is appended to it.
        EXPECT_NE(missing.errors.find(folder / "absent.json" + ": cannot be read"), std::string::npos) << missing.errors;
        // Failing to read the input must not leave even an empty bundle folder.
        EXPECT_FALSE(IsDirectoryCreated(folder / "Bundle"));

        const BuilderRun empty = RunBuilder(folder, folder.Write("empty.json", ""), folder / "Bundle");
        EXPECT_EQ(empty.status, 1);
        EXPECT_NE(empty.errors.find("malformed JSON"), std::string::npos) << empty.errors;
    }

    // Valid content builds without a line on either stream: a plain scene of two transforms makes
    // the built-in resources too (an empty texture among them, the built-in skin's behaviour).
    TEST(DataBuilderErrors, AValidSceneBuildsWithoutAnErrorLine)
    {
        TemporaryFolder folder;
        const BuilderRun run = RunBuilder(folder, folder.Write("plain.json", R"({ "levels": [ { "name": "Levels/Plain.level",
            "gameObjects": [ { "path": "Root" }, { "path": "Root/Child" } ] } ] })"), folder / "Bundle");
        // Both streams are printed on failure, because a status other than 0 may be explained on
        // either of them.
        EXPECT_EQ(run.status, 0) << run.output << run.errors;
        // The streams are joined so that a message is caught whichever one it was written to.
        const std::string printed = run.output + run.errors;
        // This text and the next are looked for by name, so a failure points at the texture or the
        // behaviour. The last check is the general net.
        EXPECT_EQ(printed.find("Texture data is corrupt"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("The referenced script on this Behaviour is missing!"), std::string::npos) << printed;
        // Leaving out the first letter makes the search match both "Error" and "error".
        EXPECT_EQ(printed.find("rror"), std::string::npos) << printed;
    }

    // A failed build must leave an existing bundle as it was, so a user can go on running the last
    // good one while correcting the description.
    TEST(DataBuilderErrors, FailedBuildKeepsThePreviousBundle)
    {
        TemporaryFolder folder;
        const std::string bundle = folder / "Bundle";
        // An assertion and not an expectation: without a first good bundle there is nothing for
        // the second run to preserve.
        ASSERT_EQ(RunBuilder(folder, folder.Write("good.json", kValidScene), bundle).status, 0);
        const std::string before = ReadText(bundle + "/Data/mainData");
        // Guards the comparison below. If the file could not be read both times, two empty texts
        // would compare equal and prove nothing.
        ASSERT_FALSE(before.empty());
        // The object "R" names itself as parent, which is a cycle. The JSON is well formed, so the
        // run fails on the content and not on the syntax.
        const BuilderRun run = RunBuilder(folder, folder.Write("bad.json", R"({ "levels": [ { "name": "A", "gameObjects": [ { "path": "R", "parent": "R" } ] } ] })"), bundle);
        EXPECT_EQ(run.status, 1);
        // Compares the full content, so a rewritten or cut-off mainData fails as well as a missing
        // one.
        EXPECT_EQ(ReadText(bundle + "/Data/mainData"), before);
        // The listing would also show a temporary folder left beside the bundle by the failed run.
        EXPECT_EQ(FolderEntries(folder.Path()), (std::set<std::string>{ "Bundle", "bad.json", "good.json" }));
    }

    // A prefab's descendants are planned into the list that holds its root: a list that grows
    // while the root's path is still in use must not lose it.
    TEST(DataBuilderErrors, APrefabWithManyDescendantsBelowDescendantsIsBuilt)
    {
        TemporaryFolder folder;
        // Seven descendants, up to four deep below the root ("Base/Foot/Pad/Felt"), so the list
        // has to grow several times over while the prefab is planned. Their paths are relative to
        // the prefab: its own path is not repeated in them, and each one's parent part has to be
        // listed too.
        const BuilderRun run = RunBuilder(folder, folder.Write("crate.json", R"({ "levels": [ { "name": "A", "prefabs": [
            { "path": "Prefabs/Wooden/Crate", "gameObjects": [ { "path": "Lid" }, { "path": "Lid/Handle" }, { "path": "Lid/Handle/Knob" },
              { "path": "Base" }, { "path": "Base/Foot" }, { "path": "Base/Foot/Pad" }, { "path": "Base/Foot/Pad/Felt" } ] } ] } ] })"),
            folder / "Bundle");
        EXPECT_EQ(run.status, 0) << run.errors;
    }

    // The output path is given by the user and may be wrong. The builder replaces a folder only if
    // it is recognisably a bundle, and Data/mainData is the mark it goes by.
    TEST(DataBuilderErrors, NeverReplacesAFolderThatIsNoBundle)
    {
        TemporaryFolder folder;
        const std::string description = folder.Write("good.json", kValidScene);
        // The folder has to exist before the letter can be written into it.
        CreateDirectoryRecursive(folder / "Documents");
        folder.Write("Documents/letter.txt", "keep me");
        const BuilderRun run = RunBuilder(folder, description, folder / "Documents");
        EXPECT_EQ(run.status, 1);
        // The message names the file that was looked for, so the user can tell why the folder was
        // refused.
        EXPECT_NE(run.errors.find("is a folder but not a bundle (no Data/mainData); it is not replaced"), std::string::npos) << run.errors;
        // The exit status alone would not prove it: the user's file has to be there still, with
        // its content.
        EXPECT_EQ(ReadText(folder / "Documents/letter.txt"), "keep me");

        // Now the output path is a regular file and not a folder. Only the status and the file's
        // content are checked, so the wording of this message is free to change.
        const BuilderRun onFile = RunBuilder(folder, description, folder / "Documents/letter.txt");
        EXPECT_EQ(onFile.status, 1);
        EXPECT_EQ(ReadText(folder / "Documents/letter.txt"), "keep me");

        // An empty folder becomes the bundle.
        CreateDirectoryRecursive(folder / "Empty");
        // Nothing can be lost from an empty folder, so it is accepted although it has no
        // Data/mainData.
        EXPECT_EQ(RunBuilder(folder, description, folder / "Empty").status, 0);
        EXPECT_TRUE(IsFileCreated(folder / "Empty/Data/mainData"));
    }

    // --- Written folders ----------------------------------------------------------------------

    const char* const kRoundTripScene = R"({
      "managers": {
        "PlayerSettings": { "companyName": "Round Trip", "targetGlesGraphics": 1, "targetResolution": 5,
                            "accelerometerFrequency": 30, "allowedAutorotateToPortraitUpsideDown": false,
                            "cursorHotspot": { "y": 2.5 } },
        "BuildSettings": { "enableDynamicBatching": false, "m_AuthToken": "token" }
      },
      "levels": [
        { "name": "Levels/First.level",
          "gameObjects": [
            { "path": "Root", "layer": 4,
              "components": [ { "class": "Transform", "fields": { "m_LocalPosition": [1, 2, 3] } } ] },
            { "path": "Root/Child", "tag": "Player",
              "components": [ { "class": "Transform", "fields": {
                  "m_LocalPosition": { "y": -4 }, "m_LocalScale": [2, 2, 2],
                  "m_LocalRotation": [0, 0.7071068, 0, 0.7071068] } } ] },
            { "path": "Root/Child/Leaf", "name": "Renamed Leaf" },
            { "path": "Hidden", "active": false, "tag": 7 },
            { "path": "Moved", "parent": "Hidden" }
          ],
          "assets": [
            { "path": "Lists/Everything", "class": "PreloadData",
              "fields": { "m_Assets": [ { "ref": "Lists/Other" }, null ] } },
            { "path": "Lists/Other", "class": "PreloadData", "name": "Named Other" }
          ] },
        { "name": "Levels/Second.level", "gameObjects": [ { "path": "Second Root" } ] }
      ],
      "deviceProfile": { "model": "iPhone5,1", "screens": [ { "width": 320, "height": 568, "scale": 2 } ] },
      "propertyList": { "CFBundleIdentifier": "org.orvel.roundtrip", "UIStatusBarHidden": true }
    })";

    using LifecycleTest::FindGameObject;

    // The tolerance is absolute, which suits the scene's values, none of them larger than 4 in
    // size. A NaN on either side makes the comparison false and so counts as a mismatch.
    bool Near(float a, float b) { return std::fabs(a - b) < 1e-5f; }

    // What the written folders must hold once loaded (below).
    void CheckRoundTripFolder(std::vector<std::string>& problems);
    // Declared ahead of the tests because these functions are passed to StartLoadAndCheck before
    // their bodies appear. They examine live engine objects, so they run in the child process
    // where the engine was started, and they report through the list of problems.
    void CheckDefaultBundle(std::vector<std::string>& problems);

    // Fixture of the tests that build a folder and then start the engine on it. Googletest makes a
    // new fixture object for each test, so no two tests share the folder.
    class DataBuilderFolders : public ::testing::Test
    {
    protected:
        // In the threadsafe style the child of EXPECT_EXIT is the test program started anew, not
        // just a fork, and it runs the test body again from its beginning. Everything before
        // EXPECT_EXIT, the builder run included, therefore happens in the child too and must be
        // repeatable. Googletest restores its flags after each test, so the style is set before
        // each one.
        void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
        TemporaryFolder folder;
    };

    // Checks the files on disk without starting the engine, so a missing file is told apart from
    // one that the engine cannot load.
    TEST_F(DataBuilderFolders, WritesEveryFileOfTheLayout)
    {
        const std::string bundle = folder / "Bundle";
        const BuilderRun run = RunBuilder(folder, folder.Write("scene.json", kRoundTripScene), bundle);
        // The remaining checks read files of the bundle, so they make no sense after a failed
        // build.
        ASSERT_EQ(run.status, 0) << run.errors;
        for (const char* name : { "mainData", "level0", "sharedassets0.assets", "sharedassets1.assets", "orvel default resources" })
            EXPECT_TRUE(IsFileCreated(bundle + "/Data/" + name)) << name;
        // Two levels are described, and level0 is the last numbered level file they lead to,
        // although the shared assets are numbered 0 and 1.
        EXPECT_FALSE(IsFileCreated(bundle + "/Data/level1"));
        // The system font folder: links named after the phone's known font files, to installed fonts.
        for (const char* name : { "Arial", "ArialBold", "ArialItalic", "ArialBoldItalic", "CourierNew", "TimesNewRoman",
                 "Georgia", "_H_Helvetica", "_H_HelveticaNeue" })
        {
            // readlink does not add a terminating zero. The buffer starts as zeros and the call is
            // given one byte less than its size, so at most 4095 bytes are filled and the text
            // always ends.
            char target[4096] = {};
            const ssize_t length = readlink((bundle + "/SystemFonts/" + name + ".ttf").c_str(), target, sizeof(target) - 1);
            // readlink returns -1 if the name is missing or is an ordinary file, so this also
            // proves that the entry is a symbolic link.
            ASSERT_GT(length, 0) << name;
            // Tests the path stored in the link, not the link itself, so a link to a font that is
            // not installed or not readable fails here.
            EXPECT_EQ(0, access(target, R_OK)) << name << " -> " << target;
        }
        // Both sides are parsed before they are compared, so the order of keys and the spacing in
        // the written file do not matter. The property list has to hold the two described keys and
        // no others.
        EXPECT_EQ(nlohmann::json::parse(ReadText(bundle + "/Info.json")),
            nlohmann::json::parse(R"({ "CFBundleIdentifier": "org.orvel.roundtrip", "UIStatusBarHidden": true })"));
        // Only the model is compared, which leaves the builder free to write further keys into the
        // profile.
        EXPECT_EQ(nlohmann::json::parse(ReadText(bundle + "/DeviceProfile.json"))["model"], "iPhone5,1");
        // After a successful build, too, only the bundle and the description remain, with no
        // temporary folder beside them.
        EXPECT_EQ(FolderEntries(folder.Path()), (std::set<std::string>{ "Bundle", "scene.json" }));
    }

    // The full trip: description to builder, to files, to a started engine, to objects in memory.
    // Each value checked by CheckRoundTripFolder has its source in kRoundTripScene, so the two
    // have to be changed together.
    TEST_F(DataBuilderFolders, WrittenFolderStartsTheEngineAndLoadsTheDescribedObjects)
    {
        const std::string bundle = folder / "Bundle";
        const BuilderRun run = RunBuilder(folder, folder.Write("scene.json", kRoundTripScene), bundle);
        ASSERT_EQ(run.status, 0) << run.errors;
        // StartLoadAndCheck runs in the child process, and the parent judges it by its exit code,
        // which has to be 0.
        EXPECT_EXIT(StartLoadAndCheck(bundle, CheckRoundTripFolder), ::testing::ExitedWithCode(0), "");
    }

    void CheckRoundTripFolder(std::vector<std::string>& problems)
    {
        {
            // The managers come first, since they do not depend on the level's objects.
            PlayerSettings* settings = GetPlayerSettingsPtr();
            CHECK_THAT(settings != nullptr);
            if (settings != nullptr)
            {
                CHECK_THAT(settings->companyName == "Round Trip");
                CHECK_THAT(settings->targetGlesGraphics == 1);
                CHECK_THAT(settings->targetResolution == 5);
                CHECK_THAT(settings->accelerometerFrequency == 30);
                CHECK_THAT(!settings->allowedAutorotateToPortraitUpsideDown);
                CHECK_THAT(settings->allowedAutorotateToPortrait); // untouched fields keep their defaults
                // The description gives only "y" of the hotspot, so x has to keep its default of
                // 0. Naming one field of a structure does not reset or require the others.
                CHECK_THAT(Near(settings->cursorHotspot.y, 2.5f) && Near(settings->cursorHotspot.x, 0));
            }
            BuildSettings* build = GetBuildSettings();
            CHECK_THAT(build != nullptr && build->GetLevelCount() == 2);
            // The count is tested again because the macro above only records a problem and does
            // not stop the function; levels[1] would otherwise be read beyond a shorter list.
            if (build != nullptr && build->GetLevelCount() == 2)
            {
                // The stored entry is the full name from the description, while GetLevelName drops
                // the folder and the extension: "Levels/First.level" gives "First".
                CHECK_THAT(build->levels[0] == "Levels/First.level" && build->GetLevelName(0) == "First");
                CHECK_THAT(build->levels[1] == "Levels/Second.level");
                // The first two values come from the description. isDebugBuild is not mentioned
                // there, so it has to be true without being asked for.
                CHECK_THAT(!build->enableDynamicBatching && build->m_AuthToken == "token" && build->isDebugBuild);
            }

            // Objects are looked up by name, not by path. The name is the last part of the path,
            // so "Root/Child" is found as "Child", unless a "name" key replaces it, as it does for
            // "Root/Child/Leaf".
            GameObject* root = FindGameObject("Root");
            GameObject* child = FindGameObject("Child");
            GameObject* leaf = FindGameObject("Renamed Leaf");
            GameObject* hidden = FindGameObject("Hidden");
            GameObject* moved = FindGameObject("Moved");
            CHECK_THAT(root && child && leaf && hidden && moved);
            // "Second Root" belongs to the second level. Starting the engine loads only the first,
            // so finding it here would mean that objects had gone into the wrong level.
            CHECK_THAT(FindGameObject("Second Root") == nullptr);
            // The checks below dereference all five pointers, and a recorded problem alone would
            // not prevent a crash that hides the rest of the report.
            if (!(root && child && leaf && hidden && moved))
                return;
            Transform* rootTransform = root->QueryComponent<Transform>();
            Transform* childTransform = child->QueryComponent<Transform>();
            CHECK_THAT(rootTransform->GetParent() == nullptr);
            CHECK_THAT(childTransform->GetParent() == rootTransform);
            // Leaf, Hidden and Moved describe no components, yet they are expected to have a
            // Transform: each game object gets one whether or not it is listed.
            CHECK_THAT(leaf->QueryComponent<Transform>()->GetParent() == childTransform);
            // "Moved" gets its parent from the "parent" key and not from its path. Both ways have
            // to end in the same kind of link between transforms.
            CHECK_THAT(moved->QueryComponent<Transform>()->GetParent() == hidden->QueryComponent<Transform>());
            const Vector3f& position = rootTransform->GetLocalPosition();
            // The array form [1, 2, 3] fills the fields of the structure in their order: x, y, z.
            CHECK_THAT(Near(position.x, 1) && Near(position.y, 2) && Near(position.z, 3));
            const Vector3f& childPosition = childTransform->GetLocalPosition();
            // The object form names only y as -4, so x and z stay at 0.
            CHECK_THAT(Near(childPosition.x, 0) && Near(childPosition.y, -4) && Near(childPosition.z, 0));
            CHECK_THAT(Near(childTransform->GetLocalScale().y, 2));
            // The array [0, 0.7071068, 0, 0.7071068] is read in the order x, y, z, w and is a
            // quarter turn about the y axis. Checking y and w together catches a builder that puts
            // w first.
            CHECK_THAT(Near(childTransform->GetLocalRotation().y, 0.7071068f) && Near(childTransform->GetLocalRotation().w, 0.7071068f));
            // A layer is not inherited: Child stays on layer 0 below a parent on layer 4.
            CHECK_THAT(root->GetLayer() == 4 && child->GetLayer() == 0);
            // Tags can be given by name ("Player") or by number (7). An object without the key is
            // untagged.
            CHECK_THAT(child->GetTag() == kPlayerTag && hidden->GetTag() == 7 && root->GetTag() == kUntaggedTag);
            CHECK_THAT(root->IsActive() && child->IsActive() && leaf->IsActive());
            // Separates an object's own flag from its state in the hierarchy. Hidden is switched
            // off itself; Moved is switched on but inactive because its parent Hidden is.
            CHECK_THAT(!hidden->IsSelfActive() && !hidden->IsActive() && !moved->IsActive() && moved->IsSelfActive());

            // The shared assets: the preload data lists the level's assets in order, and a
            // reference between them survives the trip.
            PersistentManager& persistent = GetPersistentManager();
            // The preload data is expected to be the object with local ID 1 in its file. It is
            // reached through the instance ID for that file and ID, which loads it if needed.
            PreloadData* preload = DynamicCastByClassID<PreloadData>(
                PPtrDereference(persistent.GetInstanceIDFromPathAndLocalID("sharedassets0.assets", 1)));
            CHECK_THAT(preload != nullptr && std::string(preload->GetName()) == "sharedassets0.assets");
            // The two elements are read by index just below, so a wrong size ends the function
            // here with a problem of its own.
            if (preload == nullptr || preload->m_Assets.size() != 2)
            {
                problems.push_back("the preload data does not list the two assets");
                return;
            }
            PreloadData* list = DynamicCastByClassID<PreloadData>(preload->m_Assets[0].GetObject());
            PreloadData* other = DynamicCastByClassID<PreloadData>(preload->m_Assets[1].GetObject());
            // Without a "name" key an asset is called after the last part of its path:
            // "Lists/Everything" becomes "Everything".
            CHECK_THAT(list != nullptr && std::string(list->GetName()) == "Everything");
            // Here the "name" key takes the place of the path's last part, "Other".
            CHECK_THAT(other != nullptr && std::string(other->GetName()) == "Named Other");
            CHECK_THAT(list != nullptr && list->m_Assets.size() == 2);
            if (list != nullptr && list->m_Assets.size() == 2)
            {
                // The reference points forward, to an asset described after the one that holds it,
                // so the builder has to resolve references once all the objects are known.
                CHECK_THAT(list->m_Assets[0].GetObject() == other);
                // A null in the description is kept as an entry of the list. The instance ID is
                // compared and not the object, since a reference to something that fails to load
                // could also give a null object.
                CHECK_THAT(list->m_Assets[1].GetInstanceID() == 0);
            }
        }
    }

    // Examines a bundle that this test does not build: ORVEL_DEFAULT_BUNDLE names one that has to
    // exist before the tests run.
    TEST_F(DataBuilderFolders, DefaultBundleHoldsThePlayerSettingsAndTheAssemblies)
    {
        const std::string bundle = ORVEL_DEFAULT_BUNDLE;
        // Stops early if the default bundle has not been built; otherwise each later check would
        // fail for the same reason.
        ASSERT_TRUE(IsFileCreated(bundle + "/Data/mainData"));
        EXPECT_TRUE(IsFileCreated(bundle + "/Data/Managed/OrvelEngine.dll"));
        // The built-in GUI texture shader holds the source the GUI's drawing code gives it.
        const std::string resources = ReadText(bundle + "/Data/orvel default resources");
        // The shader source lies in the resource file as plain text, so a simple search finds it.
        // A file format that packed its strings would break these checks even with the right
        // shaders inside.
        EXPECT_NE(resources.find("Shader \"Hidden/Internal-GUITexture\""), std::string::npos);
        EXPECT_NE(resources.find("combine primary * texture Double"), std::string::npos);
        // So do the image blit, camera depth, light pre-pass and shadow blur shaders, with the
        // sources their drawing code holds.
        std::size_t imageShaderCount = 0;
        const BuiltinImageShader* imageShaders = GetBuiltinImageShaders(imageShaderCount);
        // Pins the size of the table, so that an empty or shortened one cannot make the loop below
        // pass without checking much. Adding an image shader means raising this number.
        EXPECT_EQ(imageShaderCount, 8u);
        for (std::size_t i = 0; i < imageShaderCount; ++i)
        {
            // The expected text comes from the same table that the drawing code uses, so the
            // stored shader cannot drift away from it unnoticed.
            EXPECT_NE(resources.find(imageShaders[i].source), std::string::npos) << imageShaders[i].shaderName;
        }
        EXPECT_NE(resources.find(GetFlareShaderSource()), std::string::npos);
        // Only the kind of value is checked, since the content depends on the default scene.
        // Malformed JSON makes parse throw, which fails the test.
        EXPECT_TRUE(nlohmann::json::parse(ReadText(bundle + "/Info.json")).is_object());
        EXPECT_TRUE(nlohmann::json::parse(ReadText(bundle + "/DeviceProfile.json")).is_object());
        EXPECT_EXIT(StartLoadAndCheck(bundle, CheckDefaultBundle), ::testing::ExitedWithCode(0), "");
    }

    void CheckDefaultBundle(std::vector<std::string>& problems)
    {
        {
            PlayerSettings* settings = GetPlayerSettingsPtr();
            CHECK_THAT(settings != nullptr);
            if (settings != nullptr)
            {
                // These values have to agree with the default scene's description; editing that
                // scene may mean editing them here.
                CHECK_THAT(settings->targetGlesGraphics == 1);
                CHECK_THAT(settings->targetResolution == 0);
                CHECK_THAT(settings->accelerometerFrequency == 60);
                CHECK_THAT(settings->allowedAutorotateToPortrait && settings->allowedAutorotateToLandscapeLeft
                    && settings->allowedAutorotateToLandscapeRight);
            }
            GameObject* spare = FindGameObject("Spare Bag");
            GameObject* bag = FindGameObject("Bag");
            // The lookup has to find inactive objects too, as "Spare Bag" is present but switched
            // off.
            CHECK_THAT(spare != nullptr && !spare->IsActive());
            // The order of the conditions matters: the pointer is tested before it is used. Bag
            // has to be active and to hang below some parent, whichever one that is.
            CHECK_THAT(bag != nullptr && bag->IsActive() && bag->QueryComponent<Transform>()->GetParent() != nullptr);

            // The shader name table finds the image shaders by their declared names, in the
            // built-in resource file.
            ScriptMapper* mapper = GetScriptMapper();
            CHECK_THAT(mapper != nullptr);
            for (const char* name : { "Hidden/BlitCopy", "Hidden/Camera-DepthTexture", "Hidden/Camera-DepthNormalTexture",
                     "Hidden/Internal-PrePassLighting", "Hidden/Internal-PrePassCollectShadows" })
            {
                // The mapper may be null, because the check above only records a problem. Each
                // name then counts as not found, and the loop goes on without a crash.
                Shader* shader = mapper != nullptr ? mapper->LookupShader(name) : nullptr;
                CHECK_THAT(shader != nullptr);
                if (shader == nullptr)
                {
                    // Adds the shader's name to the report, which the general check above does not
                    // contain.
                    problems.push_back(std::string("the name table does not find ") + name);
                    continue;
                }
                // Finding a shader under the name is not enough: its text has to be the one the
                // drawing code holds for that name.
                CHECK_THAT(std::string(shader->GetScriptText().c_str()) == GetBuiltinImageShaderSource(name));
                FileObjectID stored;
                // The instance ID is traced back to the file it was loaded from, and the next line
                // turns that file's index into a path. This proves that the shader came from the
                // built-in resource file and was not created at run time.
                CHECK_THAT(GetPersistentManager().InstanceIDToFileAndLocalID(shader->GetInstanceID(), stored));
                CHECK_THAT(GetPersistentManager().FileIndexToPath(stored.serializedFileIndex) == kBuiltinResourcesPath);
            }
        }
    }

    // Script assemblies of the build: the engine API (no mouse messages) and the rendering test
    // assembly (whose recording scripts define all seven).
    const std::string kEngineAssembly = std::string(ORVEL_TEST_DATA_DIR) + "/Managed/OrvelEngine.dll";
    const std::string kMouseScriptAssembly = std::string(ORVEL_TEST_DATA_DIR) + "/../Tests/Managed/Rendering.Tests.dll";

    // Calls the assembly reader directly, without the builder program, on two readable assemblies
    // and two paths that cannot be read as one.
    TEST(DataBuilderScripts, AnAssemblyDefinesMouseMessagesOnlyWhenAMethodHasTheirName)
    {
        const struct
        {
            std::string path;
            // Expected return value of the call. The scene description exists as a file but is no
            // assembly, so it counts as unreadable just like the missing path.
            bool readable;
            // Expected value of the output flag, which is false for the unreadable paths as well.
            bool defines;
        } cases[] = {
            { kEngineAssembly, true, false },
            { kMouseScriptAssembly, true, true },
            { std::string(ORVEL_SOURCE_DIR) + "/Tools/DataBuilder/Scenes/DefaultScene.json", false, false },
            { "/nonexistent/Assembly.dll", false, false },
        };
        for (const auto& assembly : cases)
        {
            // Starts as true on purpose: three of the four cases expect false, so a call that left
            // the flag alone would be noticed.
            bool defines = true;
            std::string error;
            EXPECT_EQ(AssemblyDefinesMouseMessages(assembly.path, defines, error), assembly.readable) << assembly.path;
            EXPECT_EQ(defines, assembly.defines) << assembly.path;
            // The error text and the return value have to agree: empty after success, filled after
            // failure.
            EXPECT_EQ(error.empty(), assembly.readable) << error;
            if (!assembly.readable)
            {
                EXPECT_NE(error.find("cannot read the script assembly " + assembly.path), std::string::npos) << error;
            }
        }
    }

    // StartLoadAndCheck takes a function whose only parameter is the list of problems, so the
    // expected value has to reach the check through this variable.
    bool gExpectMouseEvents = false;
    void CheckMouseEventsFlag(std::vector<std::string>& problems)
    {
        BuildSettings* build = GetBuildSettings();
        CHECK_THAT(build != nullptr && build->usesOnMouseEvents == gExpectMouseEvents);
    }

    // Follows the flag through the whole build: script assemblies in the description,
    // usesOnMouseEvents in the build settings, and the value the started engine reads.
    TEST_F(DataBuilderFolders, TheBuildSendsMouseEventsOnlyWhenAScriptDefinesOne)
    {
        const struct
        {
            const char* name;
            // A piece of JSON, not a path: the quoted paths with commas between them, ready to be
            // placed inside the brackets of "scriptAssemblies".
            std::string assemblies;
            bool expected;
        } cases[] = {
            { "no scripts", "", false },
            { "scripts without mouse messages", "\"" + kEngineAssembly + "\"", false },
            { "a script with them", "\"" + kEngineAssembly + "\", \"" + kMouseScriptAssembly + "\"", true },
        };
        for (const auto& build : cases)
        {
            SCOPED_TRACE(build.name);
            // The same folder for all the cases, so the later builds replace the bundle of the one
            // before. Each start therefore has to see the new flag and not a remaining one.
            const std::string bundle = folder / "Bundle";
            // Joins the description from parts, since the paths are only known when the tests are
            // built. The "scriptAssemblies" key is left out altogether if a case has no
            // assemblies, which also covers a description without it.
            const std::string scene = std::string("{ \"levels\": [ { \"name\": \"Levels/Only.level\" } ]")
                + (build.assemblies.empty() ? std::string() : ", \"scriptAssemblies\": [ " + build.assemblies + " ]") + " }";
            const BuilderRun run = RunBuilder(folder, folder.Write("scene.json", scene), bundle);
            ASSERT_EQ(run.status, 0) << run.errors;
            // Has to come before EXPECT_EXIT. The child runs this body again from the start, so it
            // repeats the assignment and arrives at its own check with the value for the same
            // case.
            gExpectMouseEvents = build.expected;
            EXPECT_EXIT(StartLoadAndCheck(bundle, CheckMouseEventsFlag), ::testing::ExitedWithCode(0), "");
        }
        // An assembly that cannot be read is a problem of the description.
        const BuilderRun refused = RunBuilder(folder, folder.Write("scene.json",
            R"({ "levels": [ { "name": "A" } ], "scriptAssemblies": [ "/nonexistent/Assembly.dll", 3 ] })"), folder / "Refused");
        // The refused run writes to a folder of its own, so the bundle from the loop plays no part
        // in it.
        EXPECT_EQ(refused.status, 1);
        // The path in the message is the element's index in the array, followed by the reader's
        // own error text.
        EXPECT_NE(refused.errors.find("/scriptAssemblies/0: cannot read the script assembly /nonexistent/Assembly.dll"), std::string::npos)
            << refused.errors;
        // The second entry is the number 3. It is reported in the same run, so an unreadable first
        // assembly does not end the examination of the list.
        EXPECT_NE(refused.errors.find("/scriptAssemblies/1: wrong kind of value: a script assembly is a path, not number"),
            std::string::npos) << refused.errors;
    }
}

namespace
{
    // --- The kit's fixed texts ------------------------------------------------------------------

    const std::string kGameAssembly = std::string(ORVEL_TEST_DATA_DIR) + "/Managed/Assembly-Game.dll";

    // Calls the reader of kit texts directly. It fills a map from the name of a constant to its
    // string, and descriptions use those names through "kitText".
    TEST(DataBuilderScripts, KitTextsAreTheConstantStringsOfTheKitsNamesClass)
    {
        std::map<std::string, std::string> texts;
        std::string error;
        // Without the texts every comparison below would fail, so the reader's error is shown once
        // and the test ends.
        ASSERT_TRUE(AssemblyKitTexts(kGameAssembly, texts, error)) << error;
        // The index operator adds a missing key with an empty text, so a constant that is not
        // there shows up as a mismatch and not as a crash.
        EXPECT_EQ(texts["MainTexture"], "_MainTex");
        EXPECT_EQ(texts["KeepInheritedMesh"], "SpriteKeepsItsMesh");
        EXPECT_EQ(texts["CloneSuffix"], "(Clone)");
        // Uses count because the index operator would itself insert the key it is asked about.
        EXPECT_EQ(texts.count("NoSuchText"), 0u);
        // Every state, layer-state and transition name of one family differs from the others.
        std::set<std::string> names;
        for (const char* key : { "StateNormal", "StateOver", "StateActive", "StateDisabled", "LayerNormal", "LayerOver",
                 "LayerActive", "LayerDisabled", "FromNormal", "FromOver", "FromActive", "FromDisabled" })
            names.insert(texts[key]);
        // Four states, four layer states and four transitions make 12 names. A set keeps equal
        // texts once, so two constants with the same text would bring the size down to 11.
        EXPECT_EQ(names.size(), 12u);
        EXPECT_NE(texts["LayerFilled"], texts["LayerEmpty"]);

        // An assembly without the class adds nothing; an unreadable file is an error.
        std::map<std::string, std::string> none;
        // Success with an empty map: an assembly without kit texts is allowed, so a description
        // may list it beside the one that has them.
        EXPECT_TRUE(AssemblyKitTexts(kEngineAssembly, none, error));
        EXPECT_TRUE(none.empty());
        // Failure is told by the return value, and the reason by the error text, which has the
        // same wording as for the mouse messages.
        EXPECT_FALSE(AssemblyKitTexts("/nonexistent/Assembly.dll", none, error));
        EXPECT_NE(error.find("cannot read the script assembly /nonexistent/Assembly.dll"), std::string::npos) << error;
    }

    void CheckKitNamedObject(std::vector<std::string>& problems)
    {
        // The description names this object by the constant KeepInheritedMesh. Finding it under
        // the constant's text proves that the builder looked the text up and did not use the key.
        CHECK_THAT(FindGameObject("SpriteKeepsItsMesh") != nullptr);
        // An object with an ordinary string path stands beside it, to show that both forms work in
        // one level.
        CHECK_THAT(FindGameObject("Plain") != nullptr);
    }

    TEST_F(DataBuilderFolders, DescriptionsNameKitTextsByTheirConstant)
    {
        const std::string bundle = folder / "Bundle";
        // The raw string is closed and reopened around the assembly's path. The quote just before
        // the closing bracket and the one just after the opening bracket belong to the JSON and
        // enclose the path.
        const std::string scene = R"({ "scriptAssemblies": [ ")" + kGameAssembly + R"(" ],
            "levels": [ { "name": "Levels/Only.level", "gameObjects": [
                { "path": { "kitText": "KeepInheritedMesh" } }, { "path": "Plain" } ] } ] })";
        const BuilderRun run = RunBuilder(folder, folder.Write("scene.json", scene), bundle);
        ASSERT_EQ(run.status, 0) << run.errors;
        // The resolved name is checked in the started engine, since that is where scripts would
        // look for it.
        EXPECT_EXIT(StartLoadAndCheck(bundle, CheckKitNamedObject), ::testing::ExitedWithCode(0), "");

        // A name the assemblies do not define, or one that is no string, is a problem at its place.
        const std::string wrong = R"({ "scriptAssemblies": [ ")" + kGameAssembly + R"(" ],
            "levels": [ { "name": "A", "gameObjects": [ { "path": { "kitText": "NoSuchText" } },
                                                         { "path": { "kitText": 4 } } ] } ] })";
        // Both mistakes are in one description, so this also shows that the second one is still
        // reported after the first.
        const BuilderRun refused = RunBuilder(folder, folder.Write("scene.json", wrong), folder / "Refused");
        EXPECT_EQ(refused.status, 1);
        // The place ends in "/kitText", so the message points at the name inside the object and
        // not at the "path" key around it.
        EXPECT_NE(refused.errors.find("/levels/0/gameObjects/0/path/kitText: no kit text NoSuchText"), std::string::npos)
            << refused.errors;
        EXPECT_NE(refused.errors.find("/levels/0/gameObjects/1/path/kitText: wrong kind of value"), std::string::npos)
            << refused.errors;
        // As with the other problems, an unresolved kit text must not leave a bundle behind.
        EXPECT_FALSE(IsFileCreated(folder / "Refused/Data/mainData"));
    }
}
