/*
 * Checks the script manager against one shared start-up: Startup() holds the results, log entries
 * and console text recorded around three assembly loads, and Manager() gives the manager used for
 * the live queries. The first tests compare those records with the expected messages and order of
 * events. The later ones ask the manager for images, classes, handles and scripts and compare the
 * answers with direct Mono calls. Since the manager is shared, a test that registers scripts has
 * to leave the set empty again.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingClassCache.h"
#include "Runtime/Scripting/ScriptingMethod.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

using namespace ScriptingTest;

namespace
{
    bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // Needs the whole message to be equal, where Contains accepts a part. Console output is one
    // long text, so it is searched with Contains; log entries are separate and can be matched
    // exactly.
    bool Logged(const std::vector<LoggedEntry>& entries, const std::string& message)
    {
        for (const LoggedEntry& entry : entries)
            if (entry.message == message)
                return true;
        return false;
    }

    // Reads a static int through the vtable of the current domain, because statics are kept per
    // domain.
    int StaticIntField(MonoClass* klass, const char* name)
    {
        // Stays -1 when the class is null or has no such field, so a failed lookup can't pass for
        // a count of 0.
        int value = -1;
        MonoClassField* field = klass ? mono_class_get_field_from_name(klass, name) : nullptr;
        if (field != nullptr)
            mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), field, &value);
        return value;
    }
}

TEST(MonoManager, RuntimeStartPrintsSearchAndConfigPaths)
{
    // Fatal, since the root domain asked for below exists only once the runtime has started.
    ASSERT_TRUE(Startup().started);
    const std::string managed = FixtureDataFolder() + "/Managed";
    EXPECT_TRUE(Contains(Startup().consoleBeforeLoads, "Mono path[0] = '" + managed + "'\n"));
    EXPECT_TRUE(Contains(Startup().consoleBeforeLoads, "Mono config path = '" + managed + "'\n"));
    EXPECT_EQ(std::string("Orvel Root Domain"), mono_domain_get_friendly_name(mono_get_root_domain()));
}

TEST(MonoManager, LoadResultsAndTheirMessages)
{
    // Engine API missing: failure, nothing loaded, no class tables.
    EXPECT_EQ(kAssemblyLoadFailed, Startup().resultMissingEngine);
    // The missing engine image has two effects: the load itself is reported, and the later call
    // into the engine API finds no class to call. The console must then lack the completion line,
    // as the reload ended early.
    EXPECT_TRUE(Logged(Startup().logMissingEngine, "Loading script assembly \"Managed/NoSuchEngine.dll\" failed!"));
    EXPECT_TRUE(Logged(Startup().logMissingEngine,
        "Couldn't call method RegisterUECatcher because the class UnhandledExceptionHandler couldn't be found."));
    EXPECT_FALSE(Contains(Startup().consoleMissingEngine, "- Completed reload"));

    // A damaged script assembly: the others still load, result 1.
    EXPECT_EQ(kAssemblyLoadSucceededWithMissing, Startup().resultDamaged);
    EXPECT_TRUE(Contains(Startup().consoleDamaged, "Failed loading assembly Managed/Damaged.dll\n"));
    EXPECT_TRUE(Logged(Startup().logDamaged, "Loading script assembly \"Managed/Damaged.dll\" failed!"));

    // The main load: its listed assembly without a file is asked for and named, the rest load.
    EXPECT_EQ(kAssemblyLoadSucceededWithMissing, Startup().resultMain);
    // This result equals that of the damaged load, so the console and log texts are what tell the
    // two cases apart.
    const std::string& console = Startup().consoleMain;
    EXPECT_TRUE(Contains(console, "Begin MonoManager ReloadAssembly\n"));
    EXPECT_TRUE(Contains(console, "Loading " + FixtureDataFolder() + "/Managed/OrvelEngine.dll into Orvel Child Domain\n"));
    EXPECT_TRUE(Contains(console, "Loading " + FixtureDataFolder() + "/Managed/Assembly-Fixture.dll into Orvel Child Domain\n"));
    EXPECT_TRUE(Contains(console, "- Completed reload, in "));
    // Both texts were looked for above, so this compares two real positions and not npos, which
    // find returns for a missing text.
    EXPECT_LT(console.find("Begin MonoManager"), console.find("- Completed reload"));
    // An absent file the bundle lists is requested, and its failure is the only one.
    EXPECT_TRUE(Logged(Startup().logMain, "Loading script assembly \"Managed/Absent.dll\" failed!"));
    // Entries that name Absent.dll are passed over; in the others the word "failed!" must not
    // occur. The streamed message shows the offending entry if one does.
    for (const LoggedEntry& entry : Startup().logMain)
        if (entry.message.find("Absent.dll") == std::string::npos)
        {
            EXPECT_EQ(std::string::npos, entry.message.find("failed!")) << entry.message;
        }
}

// Loads queued before a reload are seen through first, on the loading thread and then on the
// main thread, before the reload reaches the assemblies; then the loading thread stops.
TEST(MonoManager, ReloadCompletesQueuedLoadsThenStopsTheLoadingThread)
{
    // The flags were recorded while the reload ran. Together they place the completion of a load
    // in a window: after the reload had begun, but before it reported on assemblies.
    for (const StartupRecord::QueuedLoad& load : Startup().queuedLoads)
    {
        EXPECT_TRUE(load.performedOnLoadingThread);
        EXPECT_TRUE(load.integrated);
        EXPECT_TRUE(load.done) << "completed, not cancelled";
        EXPECT_TRUE(load.reloadBegun);
        EXPECT_FALSE(load.assembliesReported) << "the reload went on to the assemblies before the load completed";
    }
    EXPECT_FALSE(Startup().preloadThreadRunningAfterReload);
    // With the thread stopped nothing would work off a remaining entry, so the queue has to be
    // empty as well.
    EXPECT_EQ(0, Startup().preloadQueueAfterReload);
}

TEST(MonoManager, LoadableMaskSkipsIndexOneOnly)
{
    MonoManager& manager = Manager();
    std::vector<bool> mask = manager.BuildLoadableAssemblyMask();
    // Four assemblies are listed, and the mask has one entry for each. The size check is fatal
    // because the lines below index up to 3.
    ASSERT_EQ(4u, mask.size());
    EXPECT_TRUE(mask[0]);
    EXPECT_FALSE(mask[1]); // the file exists, but index 1 is never loaded
    EXPECT_TRUE(mask[2]);
    EXPECT_TRUE(mask[3]);  // listed, though absent: asked for, so its absence is named
    // The mask tells what will be asked for, the image what was really loaded. Index 3 is true in
    // the mask yet has no image, index 1 is false and has none, and index 2 has both.
    EXPECT_EQ(nullptr, manager.GetAssemblyImage(3));
    EXPECT_EQ(nullptr, manager.GetAssemblyImage(1));
    EXPECT_NE(nullptr, manager.GetAssemblyImage(2));
    EXPECT_EQ("Managed/Assembly-Fixture.dll", manager.GetAssemblyPath(2));
    EXPECT_EQ(2, manager.GetAssemblyIndexFromAssemblyName("Assembly-Fixture.dll"));
    // The listed name carries its extension, so the bare "Absent" matches no entry and gives -1.
    EXPECT_EQ(-1, manager.GetAssemblyIndexFromAssemblyName("Absent"));
    // Goes from index to image and back, which shows that the two lookups agree on index 2.
    EXPECT_EQ(2, manager.GetAssemblyIndexFromImage(manager.GetAssemblyImage(2)));
}

TEST(MonoManager, HostCallsTheEngineApiAfterLoading)
{
    MonoImage* engine = Manager().GetEngineImage();
    MonoClass* utility = mono_class_from_name(engine, "OrvelEngine", "StackTraceUtility");
    MonoClassField* field = mono_class_get_field_from_name(utility, "ProjectFolder");
    // For a reference-type field Mono writes the object pointer into the given address, so the
    // target is a MonoString pointer, unlike the plain int in StaticIntField.
    MonoString* folder = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), utility), field, &folder);
    char* text = mono_string_to_utf8(folder);
    EXPECT_EQ(FixtureDataFolder() + "/", text);
    // mono_string_to_utf8 returns a newly allocated copy that the caller must release with
    // mono_free, so this comes after the last use of the text.
    mono_free(text);
    // Each successful load registered the unhandled-exception catcher once.
    EXPECT_EQ(2, StaticIntField(mono_class_from_name(engine, "OrvelEngine", "UnhandledExceptionHandler"), "Registrations"));
}

TEST(MonoManager, ClassTablesMapEngineClassesToTheNearestManagedClass)
{
    MonoManager& manager = Manager();
    MonoImage* engine = manager.GetEngineImage();
    MonoClass* objectClass = mono_class_from_name(engine, "OrvelEngine", "Object");
    MonoClass* gameObject = mono_class_from_name(engine, "OrvelEngine", "GameObject");
    MonoClass* behaviour = mono_class_from_name(engine, "OrvelEngine", "Behaviour");

    EXPECT_EQ(gameObject, manager.GetManagedClassForClassID(ClassID(GameObject)));
    // GameObject has a managed class of its own, so both directions agree. For Camera they don't:
    // its ID leads to Behaviour, but Behaviour leads back to the ID of Behaviour, not of Camera.
    EXPECT_EQ(ClassID(GameObject), manager.GetClassIDForManagedClass(gameObject));
    // A camera has no managed class of its own here: its nearest base with one is Behaviour.
    EXPECT_EQ(behaviour, manager.GetManagedClassForClassID(ClassID(Camera)));
    EXPECT_EQ(ClassID(Behaviour), manager.GetClassIDForManagedClass(behaviour));
    // A manager class ends at OrvelEngine.Object, and the reverse table keeps only exact matches.
    EXPECT_EQ(objectClass, manager.GetManagedClassForClassID(ClassID(TimeManager)));
    // Here 0 is an answer, the ID kept for the managed Object class, and not a sign of failure. A
    // class without an entry gives -1, as the next line shows for a script class.
    EXPECT_EQ(0, manager.GetClassIDForManagedClass(objectClass));
    EXPECT_EQ(-1, manager.GetClassIDForManagedClass(FixtureClass("Calls")));
    // An ID far outside the known classes gives null, and further down NewWrapperForClassID passes
    // the same result on instead of creating an object.
    EXPECT_EQ(nullptr, manager.GetManagedClassForClassID(100000));

    MonoObject* wrapper = NewWrapperForClassID(ClassID(GameObject));
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(gameObject, mono_object_get_class(wrapper));
    EXPECT_EQ(nullptr, NewWrapperForClassID(100000));
}

TEST(MonoManager, ClassLookups)
{
    MonoManager& manager = Manager();
    // The core library is searched first, then the images in order.
    EXPECT_EQ(mono_get_string_class(), manager.FindClassInAssemblies("System", "String"));
    EXPECT_EQ(FixtureClass("Calls"), manager.FindClassInAssemblies("Fixtures", "Calls"));
    EXPECT_EQ(nullptr, manager.FindClassInAssemblies("Fixtures", "Nothing"));

    // Mind the argument order: this lookup takes the class name first and then the namespace, the
    // reverse of FindClassInAssemblies above.
    EXPECT_EQ(FixtureClass("Calls"), manager.FindClassInAssembly("Calls", "Fixtures", "Assembly-Fixture.dll"));
    // A name outside the list is taken as an assembly display name of a loaded assembly.
    EXPECT_EQ(FixtureClass("Calls"), manager.FindClassInAssembly("Calls", "Fixtures", "Assembly-Fixture, Version=0.0.0.0"));
    // Two ways to null: Absent.dll is in the list but has no image, while NotLoaded is not in the
    // list and matches no loaded assembly either.
    EXPECT_EQ(nullptr, manager.FindClassInAssembly("Calls", "Fixtures", "Absent.dll"));
    EXPECT_EQ(nullptr, manager.FindClassInAssembly("Calls", "Fixtures", "NotLoaded"));

    // Has to exist before the lookups so that their log entries are caught.
    Capture capture;
    EXPECT_EQ(nullptr, manager.GetEngineClass("Missing"));
    EXPECT_TRUE(capture.HasEntry("Mono Class Missing couldn't be found! This might lead to random crashes later on!"));
    // With the second argument true the result is still null, but the message is left out, which
    // suits callers that expect the class may be missing.
    EXPECT_EQ(nullptr, manager.GetEngineClass("AlsoMissing", true));
    EXPECT_FALSE(capture.HasEntry("Mono Class AlsoMissing couldn't be found! This might lead to random crashes later on!"));

    EXPECT_NE(nullptr, FindMethodInEngineNamespaces("StackTraceUtility", "PostprocessStacktrace"));
    EXPECT_EQ(nullptr, FindMethodInEngineNamespaces("StackTraceUtility", "NoSuchMethod"));
}

TEST(MonoManager, CommonHandles)
{
    const CommonScriptingClasses& common = Manager().GetCommonClasses();
    EXPECT_EQ(FixtureClass("Calls") ? mono_class_from_name(Manager().GetEngineImage(), "OrvelEngine", "MonoBehaviour") : nullptr,
        common.monoBehaviour);
    EXPECT_EQ(mono_get_int32_class(), common.int32);
    EXPECT_EQ(mono_get_enum_class(), common.enumBase);
    // Rank 1 makes this the class of a one-dimensional float array. Mono hands out one class per
    // element type and rank, so comparing pointers is enough.
    EXPECT_EQ(mono_array_class_get(mono_get_single_class(), 1), common.floatSingleArray);
    // Fatal, as the next line goes through this pointer to reach the Mono method.
    ASSERT_NE(nullptr, common.stackTraceUtility_PostprocessStacktrace);
    EXPECT_STREQ("PostprocessStacktrace", mono_method_get_name(common.stackTraceUtility_PostprocessStacktrace->monoMethod));
    ASSERT_NE(nullptr, common.iEnumerator_MoveNext);
    EXPECT_EQ(nullptr, common.unused1);
    EXPECT_EQ(nullptr, common.vector3); // not in the fixture engine API
    // Required entries that are missing were reported once by the load.
    EXPECT_TRUE(Logged(Startup().logMain, "Unable to find type OrvelEngine.Vector3"));
    // Missing methods are reported too, in a wording of their own that names the class without its
    // namespace.
    EXPECT_TRUE(Logged(Startup().logMain, "Unable to find method BeginGUI in GUIUtility"));
    EXPECT_FALSE(Logged(Startup().logMain, "Unable to find type OrvelEngine.RaycastHit"));
}

TEST(MonoManager, PlatformAssemblyIsADirectChildOfASearchPath)
{
    Capture capture;
    const std::string managed = FixtureDataFolder() + "/Managed";
    // The folder in question is the search path set at start-up. OrvelEngine.dll lies directly in
    // it, Sub/Other.dll lies one level deeper, and a bare file name has no folder at all, so only
    // the first counts.
    EXPECT_TRUE(IsPlatformAssembly((managed + "/OrvelEngine.dll").c_str()));
    EXPECT_FALSE(IsPlatformAssembly((managed + "/Sub/Other.dll").c_str()));
    EXPECT_FALSE(IsPlatformAssembly("Other.dll"));
    EXPECT_TRUE(Contains(capture.Console(), "Platform assembly: " + managed + "/OrvelEngine.dll (this message is harmless)\n"));
    EXPECT_TRUE(Contains(capture.Console(), "Non platform assembly: Other.dll (this message is harmless)\n"));
}

TEST(MonoManager, ScriptSetLookupsDropDestroyedScripts)
{
    MonoManager& manager = Manager();
    // The set is walked in ID order; run-time IDs count down, so the later script comes first.
    MonoScript* script = CreateMonoScriptForClass(FixtureClass("MyBehaviour"));
    // Created second on purpose: its lower ID puts it ahead of the script that is searched for, so
    // the walk has to step over it.
    MonoScript* gone = CreateMonoScriptForClass(FixtureClass("DerivedScript"));
    ASSERT_NE(nullptr, gone);
    ASSERT_NE(nullptr, script);
    // Kept in a local because the object can't be asked for its ID once it is destroyed.
    const SInt32 goneID = gone->GetInstanceID();
    EXPECT_EQ(1u, manager.GetRegisteredScriptIDs().count(goneID));
    DestroySingleObject(gone);

    EXPECT_EQ(script, manager.FindScriptByClassName("MyBehaviour"));
    // The walk went past the destroyed script's entry and erased it.
    EXPECT_EQ(0u, manager.GetRegisteredScriptIDs().count(goneID));
    EXPECT_EQ(nullptr, manager.FindScriptByClassName("mybehaviour")); // exact, case-sensitive
    EXPECT_EQ(script, manager.FindScriptByFullName("MyBehaviour", "Fixtures", script->GetAssemblyName().c_str()));
    // Same class name and assembly but another namespace, so all three parts must match.
    EXPECT_EQ(nullptr, manager.FindScriptByFullName("MyBehaviour", "Other", script->GetAssemblyName().c_str()));
    EXPECT_EQ(script, manager.FindScriptByClass(FixtureClass("MyBehaviour")));
    EXPECT_EQ(nullptr, manager.FindScriptByClass(FixtureClass("Calls")));
    DestroySingleObject(script);
    // With no match to stop at, this walk reaches the end and drops the entry of the script
    // destroyed just before. That is why the set can be expected to be empty on the next line.
    EXPECT_EQ(nullptr, manager.FindScriptByClassName("MyBehaviour"));
    EXPECT_TRUE(manager.GetRegisteredScriptIDs().empty());
}
