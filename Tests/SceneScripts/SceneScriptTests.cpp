// Scenes with script components, as the game's content is made: the data-folder builder program
// loads the engine API and a fixture assembly of scripts, writes a bundle whose game objects
// carry scripts with stored fields, and the engine started on that bundle (in a child process:
// the managed runtime starts once per process) reads every field back. Also the builder's
// refusals of script elements, and preferences kept by the player across two runs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "TestPaths.h"
#include "Classes/ShellServices.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <png.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Tools/DataBuilder/BuiltinSkin.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "PlatformDependent/CommonWebPlugin/AssetBundle.h"
#include "PlatformDependent/CommonWebPlugin/AssetBundleUtility.h"
#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"
#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Tools/DataBuilder/TypeTreeFields.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Common/ManagedCalls.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Common/BundleLoadCheck.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Misc/Lifecycle/TestDataFolder.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    // Both folders go in as separate "--managed" options, engine API first, then the scene
    // scripts; the option takes the word after it as its folder, so the pairs must stay together.
    // One case of the mouse events test names the engine folder alone instead.
    const std::vector<std::string> kManagedArguments = { "--managed", ORVEL_ENGINE_MANAGED_DIR, "--managed", ORVEL_SCENE_SCRIPTS_DIR };

    // Puts the command line together in the order the builder is given it here: the managed
    // folders, the description file, then the bundle folder to write. With withAssemblies false
    // the two folders are left out, which is how the refusal test gets a builder that knows no
    // script classes. Nothing is checked here; the caller must look at the returned status and
    // error text.
    ChildRun RunBuilder(const std::string& description, const std::string& bundle, bool withAssemblies = true)
    {
        std::vector<std::string> arguments = withAssemblies ? kManagedArguments : std::vector<std::string>();
        arguments.push_back(description);
        arguments.push_back(bundle);
        return RunChildProgram(ORVEL_DATA_BUILDER, arguments);
    }

    // The managers every scene with scripts needs: the engine API, the editor slot (never loaded
    // by a player) and the game's scripts.
    nlohmann::json SceneWithLevel(nlohmann::json level, nlohmann::json secondLevel = nullptr)
    {
        // The second level is left out by default: nullptr turns into a JSON null, and is_null
        // tells that apart from a level given as an object. A level's place in the array is its
        // number, so the second one is what CheckBack loads as level 1.
        nlohmann::json scene;
        scene["managers"]["MonoManager"]["m_AssemblyNames"] = { "OrvelEngine.dll", "OrvelEngine.dll", "Assembly-SceneScripts.dll" };
        // The array is asked for by name because a brace list with a single JSON value in it may
        // be taken as a copy of that value instead of a list of one. The level is moved in, as the
        // parameter is this function's own copy.
        scene["levels"] = nlohmann::json::array({ std::move(level) });
        if (!secondLevel.is_null())
            scene["levels"].push_back(std::move(secondLevel));
        return scene;
    }

    // Level 1: a script no object of level 0 uses, referring to a script of its own level.
    const char* const kBackLevel = R"({
      "name": "Levels/Back.level",
      "gameObjects": [
        { "path": "Back", "components": [ { "script": "Ledger", "fields": {
            "entries": ["milk", "eggs", ""], "till": { "ref": "Counter", "script": "Market.Till" } } } ] },
        { "path": "Counter", "components": [ { "script": "Market.Till", "fields": { "cashier": "Grace" } } ] }
      ] })";

    // CheckShop compares against these values one by one, so a change here needs the same change
    // there. References are written as paths from the level's root ("Shop/Corner"), and
    // "neighbours" asks that object for a Shelf although it carries a CornerShelf: a reference is
    // also met by a script of a derived class. References may point forward, as Shop names Till
    // before Till is described, and back again, as Till's "nearest" names Shop.
    const char* const kShopLevel = R"({
      "name": "Levels/Shop.level",
      "gameObjects": [
        { "path": "Shop", "components": [ { "script": "Shelf", "fields": {
            "slots": 12, "height": 2.75, "weight": 1234.5678, "refrigerated": true, "tier": 200,
            "label": "Fresh fruit", "aisle": 7, "offset": [1, -2, 3.5],
            "tint": { "r": 0.25, "g": 0.5, "b": 0.75, "a": 1 },
            "counts": [3, 1, 4, 1, 5], "tags": ["organic", "local"],
            "price": { "cents": 199, "currency": "GBP" },
            "history": [ { "cents": 150 }, { "cents": 175, "currency": "USD" } ],
            "next": { "ref": "Shop/Corner", "script": "CornerShelf" },
            "owner": { "ref": "Till" },
            "anchor": { "ref": "Shop/Corner", "component": "Transform" },
            "neighbours": [ { "ref": "Shop/Corner", "script": "Shelf" }, null ],
            "table": { "ref": "Tables/Prices" },
            "hiddenSlots": 8 } } ] },
        { "path": "Shop/Corner", "components": [
            { "class": "Transform", "fields": { "m_LocalPosition": [4, 0, 0] } },
            { "script": "CornerShelf", "fields": { "angle": 45, "slots": 2 } } ] },
        { "path": "Till", "components": [
            { "script": "Market.Till", "assembly": "Assembly-SceneScripts.dll", "fields": {
                "cashier": "Ada", "nearest": { "ref": "Shop", "script": "Shelf" } } },
            { "class": "MonoBehaviour", "script": "Shelf", "fields": { "m_Enabled": false, "label": "till shelf" } } ] }
      ],
      "assets": [
        { "path": "Tables/Prices", "script": "PriceTable", "fields": { "prices": [1.5, 2.25], "title": "spring" } }
      ] })";

    // --- Reading managed fields in the child ---------------------------------------------------

    MonoClassField* Field(MonoObject* object, const char* name)
    {
        // Climbs from the object's own runtime class towards the root, so a name declared at
        // several levels gives the most derived one, and a field of a base class is found from an
        // object of a derived class. The object must not be null, since its class is read first;
        // Value tests for that before it calls.
        for (MonoClass* klass = mono_object_get_class(object); klass != nullptr; klass = mono_class_get_parent(klass))
            if (MonoClassField* field = mono_class_get_field_from_name(klass, name))
                return field;
        return nullptr;
    }

    // Copies the raw bytes of a managed field into a T, so T must have the field's exact size and
    // layout: int for an int, unsigned char for a byte, a pointer for a class, string, array or
    // list. The caller names T, and nothing compares it with the field's real type.
    template<class T>
    T Value(MonoObject* object, const char* name)
    {
        // The value starts out zeroed and stays so when the object is null or has no such field.
        // Reads can therefore be chained without a null test at each step, but a result of zero,
        // false or null does not tell a missing field from one that holds just that.
        T value{};
        if (MonoClassField* field = object != nullptr ? Field(object, name) : nullptr)
            mono_field_get_value(object, field, &value);
        return value;
    }

    // A null string, a null object and an unknown field come out as "<null>", which keeps them
    // apart from a string that is there but has no characters. Otherwise the text is returned as
    // UTF-8.
    std::string Text(MonoObject* object, const char* name)
    {
        MonoString* text = Value<MonoString*>(object, name);
        if (text == nullptr)
            return "<null>";
        char* bytes = mono_string_to_utf8(text);
        // mono_string_to_utf8 allocates the buffer and leaves it to the caller, so the text is
        // copied into the std::string first and the buffer is then given back with mono_free.
        std::string result = bytes;
        mono_free(bytes);
        return result;
    }

    // T must match the array's element type, because mono_array_get steps through the memory by
    // the size of T. Elements of a class or string type are read as MonoObject pointers and may be
    // null. The pointers are plain copies: they do not keep the managed objects alive.
    template<class T>
    std::vector<T> Elements(MonoArray* array)
    {
        std::vector<T> values;
        // The null test stands before the length in the condition because mono_array_length reads
        // the array itself. A null array thus gives an empty vector, the same as an array of no
        // elements; a check that cares about the difference has to look at the field's pointer, as
        // CheckShop does for the corner's "counts".
        for (uintptr_t i = 0; array != nullptr && i < mono_array_length(array); ++i)
            values.push_back(mono_array_get(array, T, i));
        return values;
    }

    // A List<T>'s items, by the list's own count.
    std::vector<MonoObject*> ListItems(MonoObject* list)
    {
        // A managed list keeps its items in "_items", whose length is the list's capacity and can
        // be larger than its count, with unused slots at the end. For a list of two in an array of
        // four, four pointers are read and "_size" cuts them to two. The minimum makes the resize
        // shrink the vector and not grow it, and a null list ends as no items.
        std::vector<MonoObject*> items = Elements<MonoObject*>(Value<MonoArray*>(list, "_items"));
        items.resize(std::min<std::size_t>(items.size(), std::size_t(Value<int>(list, "_size"))));
        return items;
    }

    // Works for a list of strings alone, since each item is cast to MonoString without a test of
    // its class. The one joined text lets a check compare count, order and content at once: a list
    // of "organic" and "local" reads "organic,local".
    std::string ListText(MonoObject* list)
    {
        std::string joined;
        for (MonoObject* item : ListItems(list))
        {
            // A null item must not reach mono_string_to_utf8's result handling: it stays a null
            // pointer here, is written as "<null>" and is skipped by the mono_free below.
            char* bytes = item != nullptr ? mono_string_to_utf8(reinterpret_cast<MonoString*>(item)) : nullptr;
            joined += (joined.empty() ? "" : ",") + std::string(bytes != nullptr ? bytes : "<null>");
            if (bytes != nullptr)
                mono_free(bytes);
        }
        return joined;
    }

    // The script component of that class on the game object (the n-th when it has several).
    MonoBehaviour* ScriptOn(GameObject* owner, const char* className, int nth = 0)
    {
        // The class name is compared as a whole and without its namespace: "Till" finds a
        // Market.Till, while "Shelf" does not find a CornerShelf. A null owner falls straight
        // through to the null result, so callers can pass on a failed lookup.
        for (int c = 0; owner != nullptr && c < owner->GetComponentCount(); ++c)
        {
            // The order of the tests matters, as nth-- runs only for a script whose class matches.
            // With nth 1 the first match compares 1 with 0, fails and leaves 0; the second match
            // compares 0 with 0 and is returned. Components of other kinds cast to null and do not
            // count.
            MonoBehaviour* behaviour = DynamicCastByClassID<MonoBehaviour>(owner->GetComponentPtrAtIndex(c));
            if (behaviour != nullptr && behaviour->GetScriptClassName() == className && nth-- == 0)
                return behaviour;
        }
        return nullptr;
    }

    // The object is looked up by its own name and not by its path in the description:
    // "Shop/Corner" is asked for as "Corner". If no object is found, ScriptOn turns that into a
    // null result.
    MonoBehaviour* Script(const char* gameObject, const char* className, int nth = 0)
    {
        return ScriptOn(LifecycleTest::FindGameObject(gameObject), className, nth);
    }

    // An absolute difference, meant for small numbers such as the height of 1.5 checked here.
    // Values stored from numbers a float holds exactly are compared with == elsewhere.
    bool Near(double a, double b) { return std::fabs(a - b) < 1e-6; }

    // These two mirror managed value types byte for byte, three floats and four floats, because
    // Value copies the field's memory straight into them. The order of the members must be the
    // managed order, or the components would come out swapped.
    struct Vector3Value { float x, y, z; };
    struct ColorValue { float r, g, b, a; };

    // Every loaded scene has its halo manager, drawn at queue 3000 (one, after a level change too).
    void CheckHaloManager(std::vector<std::string>& problems)
    {
        HaloManager* halos = GetHaloManager();
        CHECK_THAT(halos != nullptr);
        const auto& renderables = GetCameraRegistry().GetRenderables();
        CHECK_THAT(renderables.count(3000) == 1);
        // The count is tested again before find is dereferenced: a failed check is written to the
        // list and the code goes on, so without this a missing entry would mean reading through
        // the end iterator. The cast compares the addresses as Renderable pointers, since a base
        // part may lie at another address than the whole object.
        CHECK_THAT(halos != nullptr && renderables.count(3000) == 1 &&
            renderables.find(3000)->second == static_cast<Renderable*>(halos));
    }

    // Runs in the child process that StartLoadAndCheck ends with an exit code, after level 0 is
    // loaded. Failures are gathered in the list, not asserted, so one run can report several wrong
    // fields. It looks up the four scripts first and then compares their managed instances with
    // the numbers and texts of kShopLevel.
    void CheckShop(std::vector<std::string>& problems)
    {
        CheckHaloManager(problems);
        MonoBehaviour* shelf = Script("Shop", "Shelf");
        MonoBehaviour* corner = Script("Corner", "CornerShelf");
        MonoBehaviour* till = Script("Till", "Till");
        MonoBehaviour* tillShelf = Script("Till", "Shelf");
        CHECK_THAT(shelf != nullptr && corner != nullptr && till != nullptr && tillShelf != nullptr);
        // The pointers below are used without further tests, so the function must leave here if
        // one of the four scripts was not found. A halo manager problem ends it here as well,
        // since the list is shared.
        if (problems.size() != 0)
            return;
        MonoObject* s = shelf->GetInstance();
        CHECK_THAT(Value<int>(s, "slots") == 12);
        // The float comparison is exact on purpose: 2.75 and the tint's 0.25, 0.5 and 0.75 are
        // sums of powers of two, so they survive the way through JSON, the stored file and the
        // managed field unchanged. 1234.5678 is no such number, but the field is a double and gets
        // the same nearest double as the literal.
        CHECK_THAT(Value<float>(s, "height") == 2.75f);
        CHECK_THAT(Value<double>(s, "weight") == 1234.5678);
        CHECK_THAT(Value<bool>(s, "refrigerated"));
        // 200 is above 127, so it would come back negative if the byte were stored or read as
        // signed. The error table's 300 covers the other side, a value that does not fit a byte at
        // all.
        CHECK_THAT(Value<unsigned char>(s, "tier") == 200);
        CHECK_THAT(Text(s, "label") == "Fresh fruit");
        CHECK_THAT(Value<int>(s, "aisle") == 7);
        const Vector3Value offset = Value<Vector3Value>(s, "offset");
        CHECK_THAT(offset.x == 1 && offset.y == -2 && offset.z == 3.5f);
        const ColorValue tint = Value<ColorValue>(s, "tint");
        CHECK_THAT(tint.r == 0.25f && tint.g == 0.5f && tint.b == 0.75f && tint.a == 1);
        CHECK_THAT(Elements<int>(Value<MonoArray*>(s, "counts")) == std::vector<int>({ 3, 1, 4, 1, 5 }));
        CHECK_THAT(ListText(Value<MonoObject*>(s, "tags")) == "organic,local");
        // The nested price is a class in managed code, so its field holds a pointer to an object
        // of its own, whose fields are read with the same helpers. Were it missing, the reads
        // would give 0 and "<null>" and fail the check without a crash.
        MonoObject* price = Value<MonoObject*>(s, "price");
        CHECK_THAT(Value<int>(price, "cents") == 199 && Text(price, "currency") == "GBP");
        const std::vector<MonoObject*> history = Elements<MonoObject*>(Value<MonoArray*>(s, "history"));
        // The size is recorded as a check and then tested again, because the check does not stop
        // the function and the two elements are read by index.
        CHECK_THAT(history.size() == 2);
        if (history.size() == 2)
        {
            // Elements a description adds start from zeros, not from the class's initializers.
            CHECK_THAT(Value<int>(history[0], "cents") == 150 && Text(history[0], "currency") == "");
            CHECK_THAT(Value<int>(history[1], "cents") == 175 && Text(history[1], "currency") == "USD");
        }
        // References: another script, a game object, a component, scripts in a list, an asset.
        CHECK_THAT(Value<MonoObject*>(s, "next") == corner->GetInstance());
        // "owner" holds a managed wrapper of an engine object, so the native object behind it is
        // compared. "next" above needs no such step, as a script's managed instance is the object
        // itself and the two pointers must be equal.
        CHECK_THAT(WrapperNativePointer(Value<MonoObject*>(s, "owner")) == LifecycleTest::FindGameObject("Till"));
        GameObject* cornerObject = LifecycleTest::FindGameObject("Corner");
        CHECK_THAT(cornerObject != nullptr
            && WrapperNativePointer(Value<MonoObject*>(s, "anchor")) == cornerObject->QueryComponent<Transform>());
        const std::vector<MonoObject*> neighbours = ListItems(Value<MonoObject*>(s, "neighbours"));
        // The null in the description is a real item: the list has two entries, the second of them
        // null, and not one entry with the null dropped. The size test comes first, so the
        // indexing is reached only with two items there.
        CHECK_THAT(neighbours.size() == 2 && neighbours[0] == corner->GetInstance() && neighbours[1] == nullptr);
        MonoObject* table = Value<MonoObject*>(s, "table");
        // No early return is needed if the table is missing: the helpers below give an empty
        // vector and "<null>" for a null object, so their checks fail as well and the rest of the
        // function still runs.
        CHECK_THAT(table != nullptr);
        CHECK_THAT(Elements<float>(Value<MonoArray*>(table, "prices")) == std::vector<float>({ 1.5f, 2.25f }));
        CHECK_THAT(Text(table, "title") == "spring");
        // A script asset is named after the last part of its path.
        CHECK_THAT(table != nullptr && WrapperNativePointer(table) != nullptr
            && std::strcmp(WrapperNativePointer(table)->GetName(), "Prices") == 0);
        // A private field with SerializeField is stored; a plain private one keeps its initializer.
        CHECK_THAT(Value<int>(s, "hiddenSlots") == 8);
        CHECK_THAT(Value<int>(s, "notStored") == 9);
        // Awake ran in the player only: the builder bound the script without its messages.
        CHECK_THAT(Value<int>(s, "awakeCalls") == 1);

        // The corner stores two values, "angle" and "slots", and the checks after this show what
        // becomes of the fields that its description leaves out.
        MonoObject* c = corner->GetInstance();
        CHECK_THAT(Value<float>(c, "angle") == 45 && Value<int>(c, "slots") == 2);
        // A script's own left-out fields keep what the class gives them, here "unnamed" and 1.5.
        // This differs from the elements of "history" above, where a left-out member starts from
        // zero.
        CHECK_THAT(Text(c, "label") == "unnamed" && Near(Value<float>(c, "height"), 1.5));
        // A reference nobody set stays null, but an array nobody set is still an array object.
        // That is why the pointer is looked at here: Elements would give an empty vector in both
        // cases.
        CHECK_THAT(Value<MonoObject*>(c, "next") == nullptr && Value<MonoArray*>(c, "counts") != nullptr);

        MonoObject* t = till->GetInstance();
        CHECK_THAT(Text(t, "cashier") == "Ada");
        // Closes the circle of references: Shop's "owner" names Till and Till's "nearest" names
        // Shop's shelf. Both must lead to the objects of the loaded scene, whichever of the two
        // was read first.
        CHECK_THAT(Value<MonoObject*>(t, "nearest") == s);
        // "m_Enabled" stands among the script's own fields in the description and reaches the
        // component itself. The disabled shelf still has its managed instance and its stored
        // label, as the next check shows.
        CHECK_THAT(till->GetEnabled() && !tillShelf->GetEnabled());
        CHECK_THAT(Text(tillShelf->GetInstance(), "label") == "till shelf");
        CHECK_THAT(till->GetScript() != nullptr && till->GetScript()->GetNameSpace() == "Market");
    }

    // Level 1 loaded on the loading thread as a level change does.
    void CheckBack(std::vector<std::string>& problems)
    {
        // The files are found by level number, so the 1 here is the second entry of the scene's
        // "levels". Level 0 has been loaded by then, which makes this a change from one level to
        // another and not a first load.
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(LevelFileName(1), SharedAssetsFileName(1), 1,
            PreloadLevelOperation::kLoadLevel, true);
        // The load runs apart from this thread, so the checks have to wait for it to end; before
        // that, the new objects need not exist yet. The operation is released after the wait, so
        // it stays alive while it is being worked on.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        if (operation != nullptr)
            operation->Release();
        CheckHaloManager(problems);
        // Level 0's Shop must be gone: the load replaces the old level and does not add to it.
        // Both levels have a Till script, so its cashier, "Grace" here and "Ada" in the shop, also
        // tells which level's object was found.
        CHECK_THAT(LifecycleTest::FindGameObject("Shop") == nullptr);
        MonoBehaviour* ledger = Script("Back", "Ledger");
        MonoBehaviour* till = Script("Counter", "Till");
        CHECK_THAT(ledger != nullptr && till != nullptr);
        if (!problems.empty())
            return;
        MonoObject* l = ledger->GetInstance();
        std::vector<std::string> entries;
        for (MonoObject* entry : Elements<MonoObject*>(Value<MonoArray*>(l, "entries")))
        {
            char* bytes = mono_string_to_utf8(reinterpret_cast<MonoString*>(entry));
            entries.push_back(bytes);
            mono_free(bytes);
        }
        CHECK_THAT(entries == std::vector<std::string>({ "milk", "eggs", "" }));
        // The reference from Ledger to Till is within level 1, so it must resolve to the Till
        // loaded along with it. Pointer equality with the instance found on Counter proves it.
        CHECK_THAT(Value<MonoObject*>(l, "till") == till->GetInstance());
        CHECK_THAT(Text(till->GetInstance(), "cashier") == "Grace");
    }

    // Base of the tests that build a bundle and then look at it in a death-test child. The child
    // starts the test afresh, so the fixture exists twice, with a temporary folder for each
    // process, and the steps before EXPECT_EXIT, the builder run among them, happen in both.
    class SceneScripts : public ::testing::Test
    {
    protected:
        // In the "threadsafe" style googletest starts the test program anew for the child instead
        // of going on in a bare fork. The managed runtime and the engine's threads then start in a
        // process that has inherited no half-copied thread state. The price is that code ahead of
        // EXPECT_EXIT must give the same result when it is run a second time.
        void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
        TemporaryFolder folder;
    };

    // The build and the reading are two processes, so a value can reach CheckShop only through the
    // files of the bundle. The two assemblies are looked for as well, because the player takes its
    // managed code from the bundle's Data/Managed folder.
    TEST_F(SceneScripts, PlayerReadsBackEveryFieldTheBuilderStored)
    {
        const std::string bundle = folder / "Bundle";
        const ChildRun run = RunBuilder(folder.Write("shop.json", SceneWithLevel(nlohmann::json::parse(kShopLevel)).dump()), bundle);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(IsFileCreated(bundle + "/Data/Managed/Assembly-SceneScripts.dll"));
        EXPECT_TRUE(IsFileCreated(bundle + "/Data/Managed/OrvelEngine.dll"));
        EXPECT_EXIT(StartLoadAndCheck(bundle, CheckShop, &StartManagedRuntimeOver), ::testing::ExitedWithCode(0), "");
    }

    // Ledger appears in level 1 alone, so level 0's scripts cannot have brought it in. The child
    // starts on level 0 as in the test before, and CheckBack then makes the level change itself.
    TEST_F(SceneScripts, ScriptsOfALaterLevelLoadWithIt)
    {
        const std::string bundle = folder / "Bundle";
        const nlohmann::json scene = SceneWithLevel(nlohmann::json::parse(kShopLevel), nlohmann::json::parse(kBackLevel));
        const ChildRun run = RunBuilder(folder.Write("shop.json", scene.dump()), bundle);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EXIT(StartLoadAndCheck(bundle, CheckBack, &StartManagedRuntimeOver), ::testing::ExitedWithCode(0), "");
    }

    // The check is passed as a plain function that takes nothing but the problem list, so the
    // expected value travels in this global. It must be set before EXPECT_EXIT; the child, which
    // runs the test from its start, sets it to the same value on its way to that statement.
    bool gExpectMouseEvents = false;
    void CheckMouseEventsFlag(std::vector<std::string>& problems)
    {
        BuildSettings* build = GetBuildSettings();
        CHECK_THAT(build != nullptr && build->usesOnMouseEvents == gExpectMouseEvents);
    }

    // The game assemblies given with --managed count for the mouse messages as the description's
    // own "scriptAssemblies" do: the engine API defines none, the scene scripts' Doorbell one.
    TEST_F(SceneScripts, GameAssembliesDecideWhetherThePlayerSendsMouseEvents)
    {
        nlohmann::json scene = SceneWithLevel({ { "name", "Levels/Only.level" } });
        // Each case pairs the folders given to the builder with the assemblies named in the
        // scene's MonoManager. The two must fit together: a name is listed only where its folder
        // is among the arguments.
        const struct
        {
            const char* name;
            std::vector<std::string> arguments;
            std::vector<std::string> assemblies;
            bool expected;
        } cases[] = {
            { "the engine API alone", { "--managed", ORVEL_ENGINE_MANAGED_DIR }, { "OrvelEngine.dll" }, false },
            { "with the scene scripts", kManagedArguments, { "OrvelEngine.dll", "Assembly-SceneScripts.dll" }, true },
        };
        for (const auto& build : cases)
        {
            SCOPED_TRACE(build.name);
            scene["managers"]["MonoManager"]["m_AssemblyNames"] = build.assemblies;
            // Both cases build into the same folder, the second over the first, so the flag read
            // in the second case must come from the newer build. A child that checks the second
            // case has run both builds in a folder of its own.
            const std::string bundle = folder / "Bundle";
            std::vector<std::string> arguments = build.arguments;
            arguments.push_back(folder.Write("scene.json", scene.dump()));
            arguments.push_back(bundle);
            const ChildRun run = RunChildProgram(ORVEL_DATA_BUILDER, arguments);
            ASSERT_EQ(run.status, 0) << run.errors;
            // Set after the build and right before the child is started. In the child the loop
            // comes by here too, so its copy of the global holds the value of the case it was
            // started for.
            gExpectMouseEvents = build.expected;
            EXPECT_EXIT(StartLoadAndCheck(bundle, CheckMouseEventsFlag, &StartManagedRuntimeOver), ::testing::ExitedWithCode(0), "");
        }
    }

    // Declared early because the next test already puts a crate into an asset bundle; the function
    // itself stands with the prefab checks further down.
    nlohmann::json CratePrefab(const std::string& path, int slots, const std::string& label);

    // Two builder processes read the same description and write to different folders, so anything
    // that varies between runs or depends on the output path would show up as a difference. The
    // crate bundle is in the list to cover the compressed format beside the plain data files.
    TEST_F(SceneScripts, SameDescriptionWritesTheSameBytes)
    {
        nlohmann::json scene = SceneWithLevel(nlohmann::json::parse(kShopLevel));
        scene["assetBundles"] = { { { "file", "Bundles/crate.orvel3d" }, { "prefabs", { CratePrefab("Crate", 4, "crate") } } } };
        const std::string description = folder.Write("shop.json", scene.dump());
        ASSERT_EQ(RunBuilder(description, folder / "First").status, 0);
        ASSERT_EQ(RunBuilder(description, folder / "Second").status, 0);
        for (const char* file : { "Data/mainData", "Data/sharedassets0.assets", "Bundles/crate.orvel3d" })
        {
            // The / operator binds before the +, so the folder is joined with "First/" and the
            // file name is then appended to that string. The content must not be empty, since two
            // empty reads would count as equal.
            const std::string first = ReadWholeFile(folder / "First/" + file);
            EXPECT_FALSE(first.empty()) << file;
            EXPECT_EQ(first, ReadWholeFile(folder / "Second/" + file)) << file;
        }
    }


    // --- Prefabs, resources and asset bundles -------------------------------------------------------

    // A crate: a Shelf on its root whose references stay inside the crate, and a lid below it with
    // a CornerShelf.
    nlohmann::json CratePrefab(const std::string& path, int slots, const std::string& label)
    {
        // The parts that are the same for every crate are parsed from text; the path, slots, label
        // and references are set afterwards, because they depend on the arguments. CheckCrate
        // knows the fixed values (counts 7 and 8, 5 SEK, an angle of 30), so both must change
        // together.
        nlohmann::json crate = nlohmann::json::parse(R"({
          "components": [ { "script": "Shelf", "fields": {
              "counts": [7, 8], "tags": ["boxed", "dry"], "price": { "cents": 5, "currency": "SEK" },
              "history": [ { "cents": 1 } ], "hiddenSlots": 2 } } ],
          "gameObjects": [ { "path": "Lid", "components": [
              { "class": "Transform", "fields": { "m_LocalPosition": [0, 1, 0] } },
              { "script": "CornerShelf", "fields": { "angle": 30 } } ] } ] })");
        crate["path"] = path;
        nlohmann::json& fields = crate["components"][0]["fields"];
        fields["slots"] = slots;
        fields["label"] = label;
        // References are written from the root of the prefab's path, while the lid itself is
        // described below the crate as plain "Lid". With the path "Crates/Big" the reference reads
        // "Crates/Big/Lid"; with just "Lid" it would not lead into this crate.
        fields["next"] = { { "ref", path + "/Lid" }, { "script", "CornerShelf" } };
        fields["anchor"] = { { "ref", path + "/Lid" }, { "component", "Transform" } };
        fields["owner"] = { { "ref", path } };
        return crate;
    }

    // The crate as described, its references inside the crate itself (inside the copy, for a
    // copy). A stored prefab is an asset: it is not active and its scripts are not awoken; a copy
    // of it is and they are.
    void CheckCrate(GameObject* root, int slots, const std::string& label, bool copy, std::vector<std::string>& problems)
    {
        // The list may already hold problems of earlier calls, so this one stops only if it has
        // grown since here. One bad crate thus does not keep the next from being checked.
        const std::size_t before = problems.size();
        // Each step takes null from the step before and passes it on, so a missing root, a crate
        // without its lid or one with extra children ends as a failed check below and not as a
        // crash. The lid is reached through the transforms, as a stored prefab is not an object of
        // the scene.
        Transform* top = root != nullptr ? root->QueryComponent<Transform>() : nullptr;
        Transform* lidTransform = top != nullptr && top->GetChildrenCount() == 1 ? top->GetChild(0) : nullptr;
        GameObject* lid = lidTransform != nullptr ? lidTransform->GetGameObjectPtr() : nullptr;
        MonoBehaviour* shelf = ScriptOn(root, "Shelf");
        MonoBehaviour* corner = ScriptOn(lid, "CornerShelf");
        CHECK_THAT(shelf != nullptr && corner != nullptr && shelf->GetInstance() != nullptr && corner->GetInstance() != nullptr);
        if (problems.size() != before)
            return;
        MonoObject* s = shelf->GetInstance();
        CHECK_THAT(Value<int>(s, "slots") == slots);
        CHECK_THAT(Text(s, "label") == label);
        CHECK_THAT(Elements<int>(Value<MonoArray*>(s, "counts")) == std::vector<int>({ 7, 8 }));
        CHECK_THAT(ListText(Value<MonoObject*>(s, "tags")) == "boxed,dry");
        MonoObject* price = Value<MonoObject*>(s, "price");
        CHECK_THAT(Value<int>(price, "cents") == 5 && Text(price, "currency") == "SEK");
        const std::vector<MonoObject*> history = Elements<MonoObject*>(Value<MonoArray*>(s, "history"));
        CHECK_THAT(history.size() == 1 && Value<int>(history[0], "cents") == 1);
        CHECK_THAT(Value<int>(s, "hiddenSlots") == 2);
        // For a copy this is the central check: "corner" was found below the copy's own root, so a
        // reference that still pointed to the original crate would not be equal. The anchor and
        // the owner are held to the same rule in the next two lines.
        CHECK_THAT(Value<MonoObject*>(s, "next") == corner->GetInstance());
        CHECK_THAT(WrapperNativePointer(Value<MonoObject*>(s, "anchor")) == lidTransform);
        CHECK_THAT(WrapperNativePointer(Value<MonoObject*>(s, "owner")) == root);
        CHECK_THAT(Value<float>(corner->GetInstance(), "angle") == 30);
        CHECK_THAT(lidTransform->GetLocalPosition().y == 1);
        // The two kinds are exact opposites: the stored prefab is persistent and not active, the
        // copy active and not persistent. The Awake count follows from it, 0 for the prefab and 1
        // for the copy.
        CHECK_THAT(root->IsPersistent() == !copy && root->IsActive() == copy);
        CHECK_THAT(Value<int>(s, "awakeCalls") == (copy ? 1 : 0));
    }

    // A null crate gives a null copy, which CheckCrate records as a problem. This lets callers
    // copy whatever a lookup returned without a test of their own.
    GameObject* CopyOf(GameObject* root)
    {
        return root != nullptr ? DynamicCastToGameObject(CloneObject(*root)) : nullptr;
    }

    // OrvelEngine.Resources.Load(path) as a script calls it.
    Object* LoadResource(const char* path)
    {
        // The managed method is found by its name and its number of parameters, so the version
        // with one parameter is called. The result goes back through the wrapper to the native
        // object, which makes it comparable with what the native resource manager finds.
        MonoClass* resources = mono_class_from_name(GetMonoManagerPtr()->GetEngineImage(), "OrvelEngine", "Resources");
        MonoMethod* load = resources != nullptr ? mono_class_get_method_from_name(resources, "Load", 1) : nullptr;
        if (load == nullptr)
            return nullptr;
        void* arguments[] = { mono_string_new(mono_domain_get(), path) };
        // With a place given for the exception, a throw inside the managed call is handed back
        // here and does not pass through this code. It ends as null, the same as a class or method
        // that cannot be found, so a null result alone does not say which of them happened.
        MonoObject* exception = nullptr;
        MonoObject* loaded = mono_runtime_invoke(load, nullptr, arguments, &exception);
        return exception == nullptr ? WrapperNativePointer(loaded) : nullptr;
    }

    void CheckPrefabsAndResources(std::vector<std::string>& problems)
    {
        // A level's prefab, held by a script of the level; a copy of it as instantiation makes.
        MonoBehaviour* spawner = Script("Spawner", "Shelf");
        // The prefab is no object of the scene and cannot be found by name, so the way to it is
        // the "owner" field of the spawner's shelf. Without the spawner the rest of the function
        // is given up, as there is nothing to read the field from.
        CHECK_THAT(spawner != nullptr);
        if (spawner == nullptr)
            return;
        GameObject* crate = dynamic_cast<GameObject*>(WrapperNativePointer(Value<MonoObject*>(spawner->GetInstance(), "owner")));
        CheckCrate(crate, 21, "level crate", false, problems);
        CheckCrate(CopyOf(crate), 21, "level crate", true, problems);

        // Resources by any case of their path, through the scripts' loader and the native one.
        GameObject* big = dynamic_cast<GameObject*>(LoadResource("Crates/BIG"));
        // The description says "Crates/Big"; the scripts' loader is asked for "Crates/BIG" and the
        // native one, two lines on, for "crates/big". Both must lead to the same object, so the
        // pointer comparison also shows that a second lookup does not make a second crate.
        CheckCrate(big, 99, "resource crate", false, problems);
        CheckCrate(CopyOf(big), 99, "resource crate", true, problems);
        CHECK_THAT(GetResourceManager() != nullptr && GetResourceManager()->FindResource("crates/big", ClassID(GameObject)) == big);
        MonoBehaviour* table = dynamic_cast<MonoBehaviour*>(LoadResource("tables/spring"));
        CHECK_THAT(table != nullptr && table->GetInstance() != nullptr);
        if (table != nullptr && table->GetInstance() != nullptr)
        {
            CHECK_THAT(Elements<float>(Value<MonoArray*>(table->GetInstance(), "prices")) == std::vector<float>({ 3.5f }));
            CHECK_THAT(Text(table->GetInstance(), "title") == "resource table");
        }
        // A path that no resource has gives null. It lies in the same "crates" folder as a real
        // one, so a match on the folder part alone would be noticed.
        CHECK_THAT(LoadResource("crates/small") == nullptr);
    }

    TEST_F(SceneScripts, PrefabsOfALevelAndOfTheResourcesKeepTheirScriptFields)
    {
        // In these brace lists, a list whose items are all pairs that begin with a string becomes
        // a JSON object, and other lists become arrays. That is why a single game object or
        // component sits in one more pair of braces: without them the array around it would be
        // lost. Keep the nesting in mind when a field is added.
        nlohmann::json level = { { "name", "Levels/Yard.level" },
            { "gameObjects", { { { "path", "Spawner" }, { "components", { { { "script", "Shelf" },
                { "fields", { { "owner", { { "ref", "Prefabs/Crate" } } } } } } } } } } },
            { "prefabs", { CratePrefab("Prefabs/Crate", 21, "level crate") } } };
        // The same kind of crate is stored in two places with different slots and labels, 21 in
        // the level and 99 in the resources. The values show which of the two a lookup really
        // returned.
        nlohmann::json scene = SceneWithLevel(level);
        scene["resources"] = { { "prefabs", { CratePrefab("Crates/Big", 99, "resource crate") } },
            { "assets", { { { "path", "Tables/Spring" }, { "script", "PriceTable" },
                { "fields", { { "prices", { 3.5 } }, { "title", "resource table" } } } } } } };
        const std::string bundle = folder / "Bundle";
        const ChildRun run = RunBuilder(folder.Write("yard.json", scene.dump()), bundle);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(IsFileCreated(bundle + "/Data/resources.assets"));
        EXPECT_EXIT(StartLoadAndCheck(bundle, CheckPrefabsAndResources, &StartManagedRuntimeOver), ::testing::ExitedWithCode(0), "");
    }

    // A bundle file opened as the loader opens a download of it.
    AssetBundle* OpenBundle(const std::string& path)
    {
        // The file is read whole and fed to the stream in one piece, as if a download had arrived
        // at once. The wait must come before the extraction, because the data is decoded apart
        // from the feeding. Null is the result for a bundle that is refused, which
        // CheckAssetBundles relies on.
        const std::string bytes = ReadWholeFile(path);
        OrvelWebStream* stream = new OrvelWebStream(nullptr, 0, 0);
        // Holds the stream for as long as this function works with it; the Release after the
        // extraction gives that hold back. The callers go on using the returned bundle after that
        // point without touching the stream.
        stream->Retain();
        stream->FeedDownloadData(reinterpret_cast<const std::uint8_t*>(bytes.data()), std::uint32_t(bytes.size()), true);
        stream->WaitForDecoderAndUpdate();
        AssetBundle* bundle = ExtractAssetBundle(stream, "file://" + path, false);
        stream->Release();
        return bundle;
    }

    Object* BundleAsset(const AssetBundle* bundle, const char* name)
    {
        // The name must be in the container exactly once; a missing name gives null, and so would
        // one held more than once. The callers use lower case, "crates/blue" for a prefab
        // described as "Crates/Blue", because that is the form the names are stored in.
        if (bundle == nullptr || bundle->m_Container.count(name) != 1)
            return nullptr;
        return PPtrDereference(bundle->m_Container.find(name)->second.asset.GetInstanceID());
    }

    // Goes from the content of the first bundle to the script hashes it records, and then uses a
    // changed hash to provoke a refusal of the second bundle. The order matters: the hashes
    // gathered in the middle are what the last part changes and puts back.
    void CheckAssetBundles(const std::string& folder, std::vector<std::string>& problems)
    {
        AssetBundle* crates = OpenBundle(folder + "/Bundles/crates.orvel3d");
        CHECK_THAT(crates != nullptr);
        if (crates == nullptr)
            return;
        // The name comes from the file name without its folder and ending:
        // "Bundles/crates.orvel3d" is "crates".
        CHECK_THAT(std::string(crates->GetName()) == "crates");
        GameObject* crate = dynamic_cast<GameObject*>(BundleAsset(crates, "crates/blue"));
        CheckCrate(crate, 12, "bundled crate", false, problems);
        CheckCrate(CopyOf(crate), 12, "bundled crate", true, problems);
        CHECK_THAT(crate != nullptr && crates->m_MainAsset.asset.GetInstanceID() == crate->GetInstanceID());
        // The preload run of the crate: its two game objects, each with its Transform and script.
        const AssetInfo& info = crates->m_Container.find("crates/blue")->second;
        // Two game objects with three objects each, the game object, its Transform and its script,
        // make 6. The index is a start position in the shared preload table, so start plus size
        // may reach the table's end but not pass it.
        CHECK_THAT(info.preloadSize == 6 && info.preloadIndex >= 0
            && std::size_t(info.preloadIndex + info.preloadSize) <= crates->m_PreloadTable.size());
        MonoBehaviour* table = dynamic_cast<MonoBehaviour*>(BundleAsset(crates, "prices"));
        CHECK_THAT(table != nullptr && table->GetInstance() != nullptr && Text(table->GetInstance(), "title") == "bundled");

        // The bundle records each of its scripts with the hash of its stored layout, the same as
        // the player's script of that class.
        std::map<std::string, UInt32> hashes;
        for (const AssetBundleScriptInfo& script : crates->m_ScriptCompatibility)
        {
            // Looks up the player's own script of that name, namespace and assembly, so the
            // comparison is between what the builder wrote into the bundle and what the running
            // player holds. A hash of 0 is not accepted, as two missing hashes would otherwise
            // count as equal.
            const MonoScript* player = dynamic_cast<MonoScript*>(
                GetMonoManagerPtr()->FindScriptByFullName(script.className.c_str(), script.nameSpace.c_str(), script.assemblyName.c_str()));
            CHECK_THAT(player != nullptr && script.hash != 0 && player->GetPropertiesHash() == script.hash);
            // The map's key is the class name alone, which is enough here because the three
            // classes have different names. Exactly three entries are expected afterwards: the
            // crate's two scripts and the price table, and nothing the bundle does not use.
            hashes[script.className] = script.hash;
        }
        CHECK_THAT(hashes.size() == 3 && hashes.count("Shelf") && hashes.count("CornerShelf") && hashes.count("PriceTable"));
        CHECK_THAT(hashes["Shelf"] != hashes["CornerShelf"]);

        // A player whose Shelf is stored differently refuses a bundle holding one.
        MonoScript* shelf = dynamic_cast<MonoScript*>(GetMonoManagerPtr()->FindScriptByFullName("Shelf", "", "Assembly-SceneScripts.dll"));
        CHECK_THAT(shelf != nullptr);
        if (shelf == nullptr)
            return;
        BuildErrors errors;
        // Flipping the lowest bit gives a value that is certain to differ from the recorded hash,
        // whatever that is. This stands in for a player built with another layout of Shelf,
        // without the need for a second set of assemblies.
        CHECK_THAT(SetFieldsFromJson(*shelf, { { "m_PropertiesHash", hashes["Shelf"] ^ 1u } }, JsonPath(), nullptr, errors));
        // The capture begins after the first bundle was opened and just before the refused one, so
        // the counts of 1 below belong to this attempt alone.
        LogCapture log;
        CHECK_THAT(OpenBundle(folder + "/Bundles/Stored/plain.orvel3d") == nullptr);
        CHECK_THAT(log.CountContaining("references scripts that are not compatible with the currently loaded ones") == 1);
        CHECK_THAT(log.CountContaining("the Shelf script serialization hash does not match") == 1);
        // With the layout the bundle was built against it opens, stored uncompressed.
        CHECK_THAT(SetFieldsFromJson(*shelf, { { "m_PropertiesHash", hashes["Shelf"] } }, JsonPath(), nullptr, errors));
        // The same file that was refused a moment ago now opens, with the hash put back as the
        // only change in between. That shows the hash to be the reason for the refusal, and not
        // the file or its uncompressed format.
        AssetBundle* plain = OpenBundle(folder + "/Bundles/Stored/plain.orvel3d");
        CHECK_THAT(plain != nullptr);
        CheckCrate(dynamic_cast<GameObject*>(BundleAsset(plain, "green")), 3, "stored crate", false, problems);
    }

    TEST_F(SceneScripts, AssetBundlesHoldScriptComponentsCheckedAgainstThePlayersScripts)
    {
        nlohmann::json scene = SceneWithLevel({ { "name", "Levels/Only.level" } });
        // The first bundle leaves "compressed" out and the second sets it to false, so the default
        // and the plain format are both built and opened. The second also lies in a subfolder and
        // names no main asset.
        scene["assetBundles"] = {
            { { "file", "Bundles/crates.orvel3d" }, { "mainAsset", "Crates/Blue" },
                { "prefabs", { CratePrefab("Crates/Blue", 12, "bundled crate") } },
                { "assets", { { { "path", "Prices" }, { "script", "PriceTable" }, { "fields", { { "title", "bundled" } } } } } } },
            { { "file", "Bundles/Stored/plain.orvel3d" }, { "compressed", false },
                { "prefabs", { CratePrefab("Green", 3, "stored crate") } } } };
        const std::string bundle = folder / "Bundle";
        const ChildRun run = RunBuilder(folder.Write("bundles.json", scene.dump()), bundle);
        ASSERT_EQ(run.status, 0) << run.errors;
        // The compressed file and the stored one, by their headers.
        EXPECT_EQ(0u, ReadWholeFile(bundle + "/Bundles/crates.orvel3d").rfind("OrvelWeb", 0));
        // rfind with position 0 can match at the very start and nowhere else, so a result of 0
        // means that the file begins with this word.
        EXPECT_EQ(0u, ReadWholeFile(bundle + "/Bundles/Stored/plain.orvel3d").rfind("OrvelRaw", 0));
        // This check needs the bundle's folder as well as the problem list, hence the lambda
        // around it. In the child the path is that of the child's own build, as the test has run
        // there from its start.
        EXPECT_EXIT(StartLoadAndCheck(bundle, [&](std::vector<std::string>& problems) { CheckAssetBundles(bundle, problems); },
            &StartManagedRuntimeOver), ::testing::ExitedWithCode(0), "");
    }

    // --- Refusals ------------------------------------------------------------------------------

    struct ScriptErrorCase
    {
        // Shown through SCOPED_TRACE when the case fails; it takes no part in the comparison.
        const char* name;
        const char* component; // the first game object's one component
        const char* expected;  // a line of the error stream, after "<description file>: " and the game object's path
    };

    // The position in this table is the number of the game object in the error path, and the total
    // is part of the last line expected, so cases can be added freely as long as each gives
    // exactly one problem. The messages quote a reference with its keys in alphabetical order,
    // "component" before "ref", whatever the order in the description, because the JSON library
    // keeps object keys sorted. A component must name Market.Till with its namespace, while a
    // reference also finds it as "Till".
    const ScriptErrorCase kScriptErrorCases[] = {
        { "unknown class", R"({ "script": "Shelff" })",
            "components/0/script: unknown script class \"Shelff\": no loaded game assembly has it" },
        { "class in another namespace", R"({ "script": "Till" })",
            "components/0/script: unknown script class \"Till\": no loaded game assembly has it" },
        { "unknown assembly", R"({ "script": "Shelf", "assembly": "Game.dll" })",
            "components/0/script: no loaded assembly is named \"Game.dll\"" },
        { "class of another assembly", R"({ "script": "OrvelEngine.Transform", "assembly": "Assembly-SceneScripts.dll" })",
            "components/0/script: unknown script class \"OrvelEngine.Transform\": assembly \"Assembly-SceneScripts.dll\" has no such class" },
        { "class that is no script", R"({ "script": "NotAScript" })",
            "components/0/script: class \"NotAScript\" is not derived from MonoBehaviour or ScriptableObject" },
        { "abstract class", R"({ "script": "AbstractShelf" })",
            "components/0/script: script class \"AbstractShelf\" is abstract" },
        { "script object as a component", R"({ "script": "PriceTable" })",
            "components/0/script: script class \"PriceTable\" is a ScriptableObject, not a MonoBehaviour: it goes in \"assets\"" },
        { "assembly without a script", R"({ "class": "Transform", "assembly": "Assembly-SceneScripts.dll" })",
            "components/0/assembly: \"assembly\" names the assembly of a \"script\"; this element has none" },
        { "script behaviour without its script", R"({ "class": "MonoBehaviour" })",
            "components/0: missing key \"script\"" },
        { "script with another class", R"({ "class": "Camera", "script": "Shelf" })",
            "components/0/class: an element with a \"script\" is a MonoBehaviour: \"class\" may only say so, not \"Camera\"" },
        { "number field given a string", R"({ "script": "Shelf", "fields": { "slots": "many" } })",
            "components/0/fields/slots: wrong kind of value: field \"slots\" (int) takes an integer, not string \"many\"" },
        { "string field given a number", R"({ "script": "Shelf", "fields": { "label": 5 } })",
            "components/0/fields/label: wrong kind of value: field \"label\" (string) takes a string, not number 5" },
        { "byte out of range", R"({ "script": "Shelf", "fields": { "tier": 300 } })",
            "components/0/fields/tier: value 300 is out of range for field \"tier\" (UInt8)" },
        { "bool given a number", R"({ "script": "Shelf", "fields": { "refrigerated": 1 } })",
            "components/0/fields/refrigerated: wrong kind of value: field \"refrigerated\" (UInt8) takes true or false, not number 1" },
        { "array given a number", R"({ "script": "Shelf", "fields": { "counts": 3 } })",
            "components/0/fields/counts: wrong kind of value: field \"counts\" (vector) takes an array, not number 3" },
        { "field of a kind that is not stored", R"({ "script": "Ledger", "fields": { "total": 1 } })",
            "components/0/fields/total: unknown field \"total\" in MonoBehaviour" },
        { "field that is not stored", R"({ "script": "Shelf", "fields": { "notStored": 1 } })",
            "components/0/fields/notStored: unknown field \"notStored\" in MonoBehaviour" },
        { "unknown field of a nested class", R"({ "script": "Shelf", "fields": { "price": { "euros": 2 } } })",
            "components/0/fields/price/euros: unknown field \"euros\" in Price" },
        { "reference to a game object for a script field", R"({ "script": "Shelf", "fields": { "next": { "ref": "Other" } } })",
            "components/0/fields/next: field \"next\" takes a Shelf script, and {\"ref\":\"Other\"} is a GameObject" },
        { "reference to a script of another class", R"({ "script": "Shelf", "fields": { "next": { "ref": "Other", "script": "Till" } } })",
            "components/0/fields/next: field \"next\" takes a Shelf script, and {\"ref\":\"Other\",\"script\":\"Till\"} is a script of another class" },
        { "reference to a missing script", R"({ "script": "Shelf", "fields": { "next": { "ref": "Other", "script": "Shelf" } } })",
            "components/0/fields/next: reference to no object: game object \"Other\" has no script Shelf" },
        { "reference to a component for a game object field", R"({ "script": "Shelf", "fields": { "owner": { "ref": "Other", "component": "Transform" } } })",
            "components/0/fields/owner: field \"owner\" takes a GameObject, and {\"component\":\"Transform\",\"ref\":\"Other\"} is a Transform" },
    };

    // Every case on a game object of its own in one description: one run of the builder reports
    // each problem at its place (the managed runtime takes seconds to start).
    TEST(SceneScriptErrors, EachScriptProblemNamesItsJsonPathAndWritesNothing)
    {
        TemporaryFolder folder;
        nlohmann::json gameObjects = nlohmann::json::array();
        for (const ScriptErrorCase& item : kScriptErrorCases)
            gameObjects.push_back({ { "path", std::string("Case ") + std::to_string(gameObjects.size()) },
                { "components", { nlohmann::json::parse(item.component) } } });
        // The target that the reference cases point to. It comes after the cases, so that their
        // numbers still match the table, and it carries a Till and no Shelf, which is what makes
        // "a script of another class" and "has no script Shelf" come out.
        gameObjects.push_back({ { "path", "Other" }, { "components", { { { "script", "Market.Till" } } } } });
        const std::string description = folder.Write("scene.json",
            SceneWithLevel({ { "name", "Levels/One.level" }, { "gameObjects", gameObjects } }).dump());
        const ChildRun run = RunBuilder(description, folder / "Bundle");
        EXPECT_EQ(run.status, 1);
        std::size_t index = 0;
        for (const ScriptErrorCase& item : kScriptErrorCases)
        {
            SCOPED_TRACE(item.name);
            // The line is looked for with its line end, so a message with more text after the
            // expected one does not pass. The first case reads
            // "/levels/0/gameObjects/0/components/0/script: ..." after the name of the description
            // file, and index goes up by one for each case.
            const std::string line = description + ": /levels/0/gameObjects/" + std::to_string(index++) + "/" + item.expected + "\n";
            EXPECT_NE(run.errors.find(line), std::string::npos) << line << run.errors;
        }
        // The count catches what the search above cannot: a problem reported twice or one that no
        // case expects. The table's 22 cases must give "22 problems, nothing written".
        const std::string count = std::to_string(std::size(kScriptErrorCases)) + " problems, nothing written";
        EXPECT_NE(run.errors.find(description + ": " + count), std::string::npos) << run.errors;
        EXPECT_FALSE(IsDirectoryCreated(folder / "Bundle"));
    }

    TEST(SceneScriptErrors, ScriptAssetsAndMissingAssemblies)
    {
        TemporaryFolder folder;
        // A MonoBehaviour put among the assets, the reverse of the table's PriceTable used as a
        // component. The written file is used twice: with the assemblies, where the class is the
        // problem, and without them, where the missing assemblies are.
        const nlohmann::json behaviourAsset = SceneWithLevel({ { "name", "Levels/One.level" },
            { "assets", { { { "path", "Data/Shelf" }, { "script", "Shelf" } } } } });
        const std::string asAsset = folder.Write("asset.json", behaviourAsset.dump());
        const ChildRun wrongKind = RunBuilder(asAsset, folder / "Bundle");
        EXPECT_EQ(wrongKind.status, 1);
        EXPECT_NE(wrongKind.errors.find("/levels/0/assets/0/script: script class \"Shelf\" is a MonoBehaviour, not a ScriptableObject: "
                                        "it goes in a game object's \"components\""), std::string::npos) << wrongKind.errors;

        // Without the game's assemblies every script element is refused, each at its place.
        const std::string scripts = folder.Write("scripts.json", SceneWithLevel({ { "name", "Levels/One.level" },
            { "gameObjects", { { { "path", "Root" }, { "components", { { { "script", "Shelf" } } } } } } } }).dump());
        // The false leaves out the --managed folders. The Shelf element in this description is a
        // correct one, so the refusal is owed to the missing assemblies alone.
        const ChildRun without = RunBuilder(scripts, folder / "Bundle", false);
        EXPECT_EQ(without.status, 1);
        EXPECT_NE(without.errors.find("/levels/0/gameObjects/0/components/0/script: scripts need the game's assemblies: give the builder "
                                      "the folder that holds them (--managed <folder>)"), std::string::npos) << without.errors;
        const ChildRun assetWithout = RunBuilder(asAsset, folder / "Bundle", false);
        EXPECT_NE(assetWithout.errors.find("/levels/0/assets/0/script: scripts need"), std::string::npos) << assetWithout.errors;

        // A folder that cannot be read stops the builder with a message naming that folder, before
        // the description's scripts come into question. In the check below, the / joins the path
        // first and the + then appends the message.
        const ChildRun missingFolder = RunChildProgram(ORVEL_DATA_BUILDER, { "--managed", folder / "NoSuchFolder", scripts, folder / "Bundle" });
        EXPECT_EQ(missingFolder.status, 1);
        EXPECT_NE(missingFolder.errors.find(folder / "NoSuchFolder" + ": the folder of managed assemblies cannot be read"), std::string::npos)
            << missingFolder.errors;
        // The four runs above were all given this same output folder, so one look is enough to
        // show that none of them wrote anything.
        EXPECT_FALSE(IsDirectoryCreated(folder / "Bundle"));

        // Here --managed is the last word, so no folder follows it. The two paths before it are
        // complete, which leaves the option as the only thing to complain about.
        const ChildRun noValue = RunChildProgram(ORVEL_DATA_BUILDER, { scripts, folder / "Bundle", "--managed" });
        EXPECT_EQ(noValue.status, 1);
        EXPECT_NE(noValue.errors.find("--managed needs a folder"), std::string::npos) << noValue.errors;
    }

    // --- Assets held by scripts across a level change -------------------------------------------

    TEST(ScriptHeldAssets, SurviveALevelChangeWhileAnUnheldOneIsUnloaded)
    {
        // Uses the player program itself and no check in a child: the AssetKeeper script reports
        // what it sees before and after the change, and the test reads the printed lines. The
        // second level holds an object without scripts, so nothing in it keeps an asset of the
        // first level alive.
        TemporaryFolder folder;
        nlohmann::json first = { { "name", "Levels/First.level" },
            { "gameObjects", { { { "path", "Keeper" }, { "components", { { { "script", "AssetKeeper" },
                { "fields", { { "mode", "keep" } } } } } } } } } };
        nlohmann::json second = { { "name", "Levels/Second.level" },
            { "gameObjects", { { { "path", "Arrival" } } } } };
        ASSERT_EQ(RunBuilder(folder.Write("keeper.json", SceneWithLevel(first, second).dump()), folder / "Bundle").status, 0);
        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", folder / "Bundle", "--frames", "60" },
            { { "XDG_DATA_HOME", folder / "Home" } });
        const std::string printed = run.output + run.errors;
        EXPECT_EQ(run.status, 0) << printed;
        // The unheld texture exists until the change, whose clean-up unloads it; the held ones stay.
        EXPECT_NE(printed.find("before the change: dropped=1"), std::string::npos) << printed;
        // One line covers the three ways of holding, by a static field, by a field of the script
        // and by a running coroutine, together with the count of the unheld texture. That count
        // must go from 1 before the change to 0 after it; a 0 in both lines would prove nothing.
        EXPECT_NE(printed.find("after the change: static=yes field=yes coroutine=yes dropped=0"), std::string::npos) << printed;
    }

    // --- A button in the headless player ----------------------------------------------------------

    // Bright pixels of an RGBA capture inside and outside a rect (pixels, top row first).
    // The capture's pixels, RGBA rows from the top.
    bool ReadCapture(const std::string& path, std::vector<png_byte>& pixels, int& width, int& height)
    {
        // libpng's simplified reader wants the structure zeroed with its version set before the
        // first call. That call fills in the size; the format is chosen after it and before the
        // buffer is sized, since PNG_IMAGE_SIZE depends on the format, four bytes a pixel here. On
        // a false result the pixels must not be used.
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return false;
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        width = int(image.width);
        height = int(image.height);
        return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    }

    // The rectangle takes in its left and top edge and leaves out x1 and y1, so (10, 10, 130, 50)
    // covers 120 by 40 pixels. A pixel counts as bright when red, green and blue are each at least
    // 128. The two counts are written only when the capture could be read.
    bool CountBrightPixels(const std::string& path, int x0, int y0, int x1, int y1, int& inside, int& outside)
    {
        std::vector<png_byte> pixels;
        int width = 0, height = 0;
        if (!ReadCapture(path, pixels, width, height))
            return false;
        inside = outside = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Rows lie one after another without padding, four bytes to a pixel. In a capture
                // 640 wide the pixel (10, 10) starts at byte (10 * 640 + 10) * 4 = 25640.
                const png_byte* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
                if (p[0] < 128 || p[1] < 128 || p[2] < 128)
                    continue;
                (x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside)++;
            }
        return true;
    }

    // Whether one pixel of the capture is the colour (each channel within 2), with what it holds.
    ::testing::AssertionResult CapturePixelIs(const std::string& path, int x, int y, const int (&rgb)[3])
    {
        // The result carries the place, the colour found and the colour wanted, so a failed
        // expectation explains itself. An unreadable file and a point outside the picture count as
        // failures, and are caught before the index is formed.
        std::vector<png_byte> pixels;
        int width = 0, height = 0;
        if (!ReadCapture(path, pixels, width, height) || x < 0 || y < 0 || x >= width || y >= height)
            return ::testing::AssertionFailure() << "no pixel (" << x << ", " << y << ") in " << path;
        const png_byte* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(p[c]) - rgb[c]) > 2)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1])
                    << "," << int(p[2]) << ", not " << rgb[0] << "," << rgb[1] << "," << rgb[2];
        return ::testing::AssertionSuccess();
    }

    // The colour inside a built-in skin image, or of its frame.
    void SkinImageColour(int index, bool frame, int (&rgb)[3])
    {
        // The inside colour is asked from the builder's own code, so the test does not repeat it
        // as numbers. The frame is half of it in each channel, rounded down: 201 gives 100. The
        // alpha value is not looked at.
        unsigned char rgba[4];
        BuiltinSkinImageColor(index, rgba);
        for (int c = 0; c < 3; ++c)
            rgb[c] = frame ? rgba[c] / 2 : rgba[c];
    }

    // The built-in skin as the player loads it: the engine's GUISkin bound to its script asset,
    // its styles read from their stored records, their backgrounds resolved to the builder's images.
    void CheckBuiltinSkin(std::vector<std::string>& problems)
    {
        // Fetches the skin through the built-in resource manager, as no object of the level refers
        // to it. The function then looks at the native side, script, styles and images, and at the
        // end asks the managed loader for the same skin.
        Object* loaded = GetBuiltinResourceManager().GetResource(ClassID(MonoBehaviour), "GameSkin/GameSkin.guiskin");
        MonoBehaviour* skin = dynamic_cast<MonoBehaviour*>(loaded);
        CHECK_THAT(skin != nullptr && skin->GetInstance() != nullptr);
        if (problems.size() != 0)
            return;
        MonoScript* script = skin->GetScript();
        CHECK_THAT(script != nullptr && std::string(script->GetScriptClassName()) == "GUISkin");
        // Goes from a field name of the skin to the native style behind it: the field holds a
        // managed GUIStyle object, whose native part carries the data. A missing field gives null,
        // which the check after the three lookups catches before they are used.
        const auto style = [&](const char* field) -> GUIStyle* {
            MonoObject* holder = Value<MonoObject*>(skin->GetInstance(), field);
            return holder != nullptr ? static_cast<GUIStyle*>(NativeValuePointer(holder)) : nullptr;
        };
        GUIStyle* button = style("m_button");
        GUIStyle* toggle = style("m_toggle");
        GUIStyle* label = style("m_label");
        CHECK_THAT(button != nullptr && toggle != nullptr && label != nullptr);
        if (problems.size() != 0)
            return;
        CHECK_THAT(button->m_Name == "button" && toggle->m_Name == "toggle" && label->m_Name == "label");
        CHECK_THAT(button->m_Offsets[GUIStyle::kBorder].left == 6 && button->m_Alignment == 4);
        // Puts name and size into one text, such as "GameSkin/button.png 12x12", so that one
        // comparison tests both. A state without a background reads "none", which is also what a
        // reference that did not resolve would show.
        const auto image = [](const GUIStyleState& state) -> std::string {
            Texture2D* texture = state.GetBackground();
            return texture != nullptr ? std::string(texture->GetName()) + " " + std::to_string(texture->GetDataWidth()) + "x"
                + std::to_string(texture->GetDataHeight()) : std::string("none");
        };
        CHECK_THAT(image(button->m_States[GUIStyle::kNormal]) == "GameSkin/button.png 12x12");
        CHECK_THAT(image(button->m_States[GUIStyle::kHover]) == "GameSkin/button hover.png 12x12");
        CHECK_THAT(image(button->m_States[GUIStyle::kOnNormal]) == "GameSkin/button on.png 12x12");
        CHECK_THAT(image(toggle->m_States[GUIStyle::kOnActive]) == "GameSkin/toggle on active.png 16x16");
        CHECK_THAT(image(label->m_States[GUIStyle::kNormal]) == "none");

        // The managed GUI's loader: mode 0 is that one skin on every call; no other mode has one.
        const auto loadSkin = [](int mode) -> MonoObject* {
            ScriptingInvocation invocation("OrvelEngine", "GUIUtility", "Internal_LoadSkin");
            // Null is returned if the managed method does not exist, which looks the same as a
            // mode that has no skin. The check that mode 0 gives a skin rules this out for the
            // null results that follow.
            if (invocation.method == nullptr)
                return nullptr;
            invocation.arguments.PushInt(mode);
            invocation.arguments.PushObject(nullptr);
            return invocation.Invoke();
        };
        MonoObject* first = loadSkin(0);
        // The loader must hand back the very object the resource manager gave, not an equal one,
        // and the next line shows that a second call returns it again.
        CHECK_THAT(first != nullptr && first == skin->GetInstance());
        CHECK_THAT(loadSkin(0) == first);
        CHECK_THAT(loadSkin(1) == nullptr && loadSkin(2) == nullptr && loadSkin(3) == nullptr && loadSkin(-1) == nullptr);
    }

    // A level with no objects is enough: the skin comes with the bundle whatever the scene uses.
    TEST_F(SceneScripts, TheBuiltinSkinLoadsWithItsStylesAndImages)
    {
        const std::string bundle = folder / "Bundle";
        const ChildRun run = RunBuilder(folder.Write("empty.json", SceneWithLevel({ { "name", "Levels/Only.level" } }).dump()), bundle);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EXIT(StartLoadAndCheck(bundle, CheckBuiltinSkin, &StartManagedRuntimeOver), ::testing::ExitedWithCode(0), "");
    }

    // GUI.Button(new Rect(10, 10, 120, 40), "Play") tapped twice through an input script: two
    // clicks, and the capture shows the button's label inside its rect, on the built-in skin's
    // button image: its one-pixel frame at the rect's edge, its inside colour within the corner.
    TEST(PlayerGUI, AButtonTappedTwiceCountsTwoAndShowsItsLabel)
    {
        TemporaryFolder folder;
        nlohmann::json level = { { "name", "Levels/Menu.level" },
            { "gameObjects", { { { "path", "Menu" }, { "components", { { { "script", "PlayButton" } } } } } } } };
        ASSERT_EQ(RunBuilder(folder.Write("menu.json", SceneWithLevel(level).dump()), folder / "Bundle").status, 0);
        // Points of the 320 x 480 view: (35, 15) is the pixel (70, 30) of the 640 x 960 screen.
        const std::string input = folder.Write("taps.txt",
            "0.5 touch a began 35 15\n0.55 touch a ended 35 15\n1.0 touch a began 35 15\n1.05 touch a ended 35 15\n");
        // The captured frame must lie below the number of frames that are run, 80 of 90 here, or
        // no picture would be written. The data folder is set to one inside the test's own, so the
        // player neither reads nor changes the user's own files.
        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", folder / "Bundle", "--frames", "90",
            "--input-script", input, "--capture-dir", folder.Path(), "--capture-frames", "80" },
            { { "XDG_DATA_HOME", folder / "Home" } });
        const std::string printed = run.output + run.errors;
        ASSERT_EQ(run.status, 0) << printed;
        // Together the two lines mean exactly two clicks: the count reached 2 and did not go on to
        // 3.
        EXPECT_NE(printed.find("Play clicked 2"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Play clicked 3"), std::string::npos) << printed;
        int inside = 0, outside = 0;
        // The button's rect in pixels, from 10 + 120 to 130 and from 10 + 40 to 50. The taps are
        // given in points of half the resolution, so a tap at (35, 15) lands on the pixel (70,
        // 30), well inside.
        ASSERT_TRUE(CountBrightPixels(folder / "frame80.png", 10, 10, 130, 50, inside, outside)) << printed;
        // More than 20 bright pixels stand for the label. This works as long as the button's own
        // colours stay below 128 in at least one channel, since they would be counted too.
        EXPECT_GT(inside, 20);
        EXPECT_EQ(outside, 0);
        // The image's place in the builder's list of skin images; it has to follow if that list is
        // reordered.
        const int kButtonImage = 5;  // "GameSkin/button.png"
        int frame[3], middle[3];
        const int black[3] = { 0, 0, 0 };
        SkinImageColour(kButtonImage, true, frame);
        SkinImageColour(kButtonImage, false, middle);
        const std::string capture = folder / "frame80.png";
        // The first point is the rect's top left pixel and the fourth, (129, 49), its last one, as
        // 130 and 50 lie outside. (13, 13) is three pixels in, past the frame of one pixel, and
        // (14, 30) is near the left edge at half height. (140, 60) is off the button and must have
        // stayed black.
        EXPECT_TRUE(CapturePixelIs(capture, 10, 10, frame));
        EXPECT_TRUE(CapturePixelIs(capture, 13, 13, middle));
        EXPECT_TRUE(CapturePixelIs(capture, 14, 30, middle));
        EXPECT_TRUE(CapturePixelIs(capture, 129, 49, frame));
        EXPECT_TRUE(CapturePixelIs(capture, 140, 60, black));
    }

    // A debug panel tried as a new user would: a laid-out window holding a scroll view of 30
    // labels, a slider and a name field, dragged, scrolled, slid and typed into by the input
    // script. The panel fixes the sizes of the skin's styles it uses: the window's 8-pixel sides
    // and 24-pixel title strip, a 20-pixel bar with 20-pixel buttons, a 20-pixel slider thumb.
    TEST(PlayerGUI, ADebugPanelIsDraggedScrolledSlidAndNamed)
    {
        // The steps build on each other: the scroll view, slider and field are tapped where the
        // drag has put them. If the drag goes wrong, the later lines fail as well, so the window's
        // position is the first to look at.
        TemporaryFolder folder;
        // A camera clearing to black each frame, so the capture holds only the panel's last place.
        nlohmann::json camera = { { "path", "Main Camera" },
            { "components", { { { "class", "Transform" } },
                { { "class", "Camera" }, { "fields", { { "m_ClearFlags", 2 },
                    { "m_BackGroundColor", { { "r", 0 }, { "g", 0 }, { "b", 0 }, { "a", 1 } } } } } } } } };
        nlohmann::json level = { { "name", "Levels/Debug.level" },
            { "gameObjects", { camera, { { "path", "Debug" }, { "components", { { { "script", "DebugPanel" } } } } } } } };
        ASSERT_EQ(RunBuilder(folder.Write("debug.json", SceneWithLevel(level).dump()), folder / "Bundle").status, 0);
        // Points of the 320 x 480 view, half the screen's pixels. The window (40, 40) grows to
        // 416 x 392; dragged by 100 both ways its scroll view spans (148, 164)-(548, 464), the
        // view's down button (528, 444)-(548, 464), the slider (148, 464)-(548, 484), the field
        // (148, 484)-(548, 524).
        const std::string input = folder.Write("panel.txt",
            "0.5 touch a began 100 25\n0.6 touch a moved 150 75\n0.7 touch a ended 150 75\n"
            "1.0 touch a began 269 227\n1.05 touch a ended 269 227\n"
            "1.4 touch a began 174 237\n1.5 touch a moved 212 237\n1.6 touch a ended 212 237\n"
            "2.0 touch a began 100 252\n2.05 touch a ended 100 252\n"
            "2.3 keyboard type Ada\n2.5 keyboard done\n");
        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", folder / "Bundle", "--frames", "110",
            "--input-script", input, "--capture-dir", folder.Path(), "--capture-frames", "100" },
            { { "XDG_DATA_HOME", folder / "Home" } });
        const std::string printed = run.output + run.errors;
        ASSERT_EQ(run.status, 0) << printed;
        // The drag from (100, 25) to (150, 75) is 50 points or 100 pixels each way, so the window
        // goes from 40 to 140. The slider's touch ends at pixel 424; with half a thumb left at
        // both ends the travel runs from 158 over 380 pixels, and (424 - 158) / 380 is 0.7, read
        // back as 7.00.
        for (const char* line : { "window at 140 140", "scroll 10", "volume 7.00", "name Ada" })
            EXPECT_NE(printed.find(line), std::string::npos) << line << " in\n" << printed;
        // The capture shows the panel where it was dragged, and nothing outside it.
        std::vector<png_byte> pixels;
        int width = 0, height = 0;
        ASSERT_TRUE(ReadCapture(folder / "frame100.png", pixels, width, height)) << printed;
        // The box starts inside out, with left and top at the far edges and right and bottom at 0,
        // so the first drawn pixel sets all four. Right and bottom are one past the last drawn
        // pixel, as in the limits compared below.
        int inside = 0, outside = 0, left = width, top = height, right = 0, bottom = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const png_byte* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
                // Here a pixel counts as drawn once its three channels add up to 48, a much lower
                // bar than for the bright pixels of a label: the panel's dark background has to
                // count too, while the black of the camera does not.
                if (p[0] + p[1] + p[2] < 48)
                    continue;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
                (x >= 140 && x < 556 && y >= 140 && y < 532 ? inside : outside)++;
            }
        const std::string drawn = "drawn within (" + std::to_string(left) + ", " + std::to_string(top) + ")-(" +
            std::to_string(right) + ", " + std::to_string(bottom) + ")";
        // At least half of the window's 416 by 392 pixels, 81536 of 163072, must be drawn. The
        // window ends at 140 + 416 = 556 and 140 + 392 = 532. A pixel left behind at its first
        // place would count as outside.
        EXPECT_GT(inside, 416 * 392 / 2) << drawn;
        EXPECT_EQ(outside, 0) << drawn;
    }

    // A name field tapped through an input script: the keyboard opens with the field's text, the
    // typed name (cut to the field's twelve characters) is logged once, when the keyboard is done,
    // and the capture shows the field with its text.
    TEST(PlayerGUI, ANameTypedOnTheKeyboardReachesItsField)
    {
        TemporaryFolder folder;
        nlohmann::json level = { { "name", "Levels/Name.level" },
            { "gameObjects", { { { "path", "Name" }, { "components", { { { "script", "NameField" } } } } } } } };
        ASSERT_EQ(RunBuilder(folder.Write("name.json", SceneWithLevel(level).dump()), folder / "Bundle").status, 0);
        // The two blanks after "type" are meant: the first ends the command word and the second is
        // typed. The field already holds "Player", so the whole text would be "Player Ann of Orvel
        // Town", of which the first twelve characters are "Player Ann o".
        const std::string input = folder.Write("typing.txt",
            "0.5 touch a began 35 15\n0.55 touch a ended 35 15\n1.0 keyboard type  Ann of Orvel Town\n"
            "1.5 keyboard done\n");
        const ChildRun run = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", folder / "Bundle", "--frames", "90",
            "--input-script", input, "--capture-dir", folder.Path(), "--capture-frames", "80" },
            { { "XDG_DATA_HOME", folder / "Home" } });
        const std::string printed = run.output + run.errors;
        ASSERT_EQ(run.status, 0) << printed;
        const std::size_t first = printed.find("Name set to Player Ann o");
        EXPECT_NE(first, std::string::npos) << printed;
        // The first search would also be met by a longer name, so this one makes sure that the
        // text ends after twelve characters. The search after it starts behind the first find and
        // must come up empty, which means that the name was logged once and not at each typed
        // letter.
        EXPECT_EQ(printed.find("Name set to Player Ann of"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Name set to", first + 1), std::string::npos) << printed;
        // This message would mean that the typing came while no keyboard was open, so the tap had
        // not brought it up in time.
        EXPECT_EQ(printed.find("no keyboard is shown"), std::string::npos) << printed;
        int inside = 0, outside = 0;
        ASSERT_TRUE(CountBrightPixels(folder / "frame80.png", 10, 10, 210, 50, inside, outside)) << printed;
        EXPECT_GT(inside, 20);
        EXPECT_EQ(outside, 0);
    }

    // --- Preferences across two runs of the player -----------------------------------------------

    std::string PreferencesScene(const char* mode)
    {
        // Writer and reader differ in "mode" alone. They have the same key and value and, further
        // down, the same bundle identifier, which names the file of the store; with different
        // identifiers the second run would look in another file.
        nlohmann::json level = { { "name", "Levels/Preferences.level" },
            { "gameObjects", { { { "path", "Probe" }, { "components", { { { "script", "PreferencesProbe" },
                { "fields", { { "mode", mode }, { "key", "best@score" }, { "value", "1200 points" } } } } } } } } } };
        nlohmann::json scene = SceneWithLevel(level);
        scene["deviceProfile"] = { { "model", "iPhone3,1" }, { "systemName", "iPhone OS" }, { "systemVersion", "6.1" },
            { "screens", { { { "width", 320 }, { "height", 480 }, { "scale", 2 } } } } };
        scene["propertyList"] = { { "CFBundleIdentifier", "org.orvel.preferences" } };
        return scene.dump();
    }

    TEST(PlayerPreferences, ValuesWrittenByOneRunAreReadByTheNext)
    {
        TemporaryFolder folder;
        // Two bundles are built, as the mode is a stored field of the script. That makes the
        // shared home folder the one thing that can carry a value from the first run to the
        // second.
        ASSERT_EQ(RunBuilder(folder.Write("write.json", PreferencesScene("write")), folder / "Writer").status, 0);
        ASSERT_EQ(RunBuilder(folder.Write("read.json", PreferencesScene("read")), folder / "Reader").status, 0);
        const std::vector<std::pair<std::string, std::string>> home = { { "XDG_DATA_HOME", folder / "Home" } };

        const ChildRun writer = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", folder / "Writer", "--frames", "30" }, home);
        EXPECT_EQ(writer.status, 0) << writer.output << writer.errors;
        EXPECT_NE((writer.output + writer.errors).find("preferences written: best@score"), std::string::npos) << writer.output << writer.errors;
        // The store is the file in the application's library folder; "@" is kept as "_".
        const std::string store = ReadWholeFile(folder / "Home/orvel-player/Library/Preferences/org.orvel.preferences.json");
        ASSERT_FALSE(store.empty());
        // The third argument turns the parser's exceptions off, so text that is not valid JSON
        // gives a discarded value and does not throw out of the test.
        const nlohmann::json stored = nlohmann::json::parse(store, nullptr, false);
        EXPECT_EQ(stored["best_score"]["string"], "1200 points") << store;

        const ChildRun reader = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", folder / "Reader", "--frames", "30" }, home);
        EXPECT_EQ(reader.status, 0) << reader.output << reader.errors;
        // The reader gets the key back in its original form, "best@score", although the file has
        // it under "best_score": the change of the character applies to writing and reading alike.
        // The run count of 1 comes from the writer's run.
        EXPECT_NE((reader.output + reader.errors).find("preferences read: best@score=1200 points runs=1"), std::string::npos)
            << reader.output << reader.errors;

        // Another home has nothing: the values came from the store, not from the bundle.
        const ChildRun elsewhere = RunChildProgram(ORVEL_PLAYER_PATH, { "--bundle", folder / "Reader", "--frames", "30" },
            { { "XDG_DATA_HOME", folder / "Elsewhere" } });
        EXPECT_EQ(elsewhere.status, 0);
        // The reader's bundle also has the value "1200 points" in its fields, so this run shows
        // that the script does not simply print its own field.
        EXPECT_NE((elsewhere.output + elsewhere.errors).find("preferences read: best@score=<missing> runs=<missing>"), std::string::npos)
            << elsewhere.output << elsewhere.errors;
    }

    // A check's child ends by _exit, which runs no destructor: it removes the folders it made (its
    // own fixture's, the test being run again in the child), and the parent's stays for its test.
    TEST_F(SceneScripts, AChecksChildRemovesTheFoldersItMade)
    {
        // Taken before the child starts. In the child this same line gives the child's folder, but
        // the comparison at the end is made in the parent alone.
        const std::string own = folder.Path();
        std::string childs;
        EXPECT_EXIT(
            {
                std::fprintf(stderr, "folder %s\n", folder.Path().c_str());
                EndCheckChild(0);
            },
            ::testing::ExitedWithCode(0), ::testing::Truly([&](const std::string& printed) {
                // The child prints its folder to the error stream, which googletest hands to this
                // matcher in the parent; that is how the path gets from one process to the other.
                // "folder " has 7 characters, so the path starts 7 after the find and runs to the
                // line end. With no path found the matcher fails.
                const std::size_t at = printed.find("folder ");
                childs = at == std::string::npos ? std::string() : printed.substr(at + 7, printed.find('\n', at) - at - 7);
                return !childs.empty();
            }));
        // The two paths differ because the child ran the fixture anew and did not inherit the
        // parent's folder. Were they the same, the next two checks would contradict each other.
        EXPECT_NE(childs, own) << "the child made a folder of its own";
        EXPECT_FALSE(IsDirectoryCreated(childs)) << childs << " is left behind";
        // The child's clean-up must keep to what that process made: the parent's folder is still
        // in use and is removed with the parent's own fixture.
        EXPECT_TRUE(IsDirectoryCreated(own));
    }
}
