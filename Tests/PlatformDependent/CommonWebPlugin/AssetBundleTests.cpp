// Asset bundles made from streamed web files that the tests write: serialized files from the
// engine's writer (one holding an AssetBundle at local ID 1) packed by the web file writer, fed
// through the web stream loader and opened from its blocks; the directory rules, the compatibility
// checks, refusal and unloading, the stored form, and bundles read back from the download cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <iterator>

#include "PlatformDependent/CommonWebPlugin/AssetBundle.h"
#include "PlatformDependent/CommonWebPlugin/AssetBundleCreateRequest.h"
#include "PlatformDependent/CommonWebPlugin/AssetBundleUtility.h"
#include "PlatformDependent/CommonWebPlugin/DownloadCache.h"
#include "PlatformDependent/CommonWebPlugin/OrvelWebStream.h"
#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Tests/Common/EngineClasses.h"
#include "Tests/Common/FuzzSeedFiles.h"
#include "Tests/Common/Http/HttpTestServer.h"
#include "Tests/Common/Http/RunLoopPump.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebFileWriter.h"
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace
{
    // Serves as the bundle's name in error messages and as the key in the download cache; nothing
    // is fetched from it. The query part is there on purpose: the cache test finds the same item
    // through an address without it.
    const char kUrl[] = "http://127.0.0.1/bundles/crate.orvel3d?session=4";

    // What the bundle's main file holds besides the AssetBundle object.
    struct BundleSpec
    {
        // The first name is the main file and the second the file it refers to, so there must be
        // at least two. Names after these get bytes that are not a serialized file.
        std::vector<std::string> names = {"CAB-crate", "CAB-crate-res"};
        // When false, the main file holds only its text, and the loader has to make a bundle
        // object itself.
        bool withBundleObject = true;
        // The text in the main file takes whichever of the IDs 1 and 2 this leaves free.
        SInt32 bundleLocalID = 1;
        // 1 is also what a newly produced AssetBundle holds; 0 is the value the compatibility
        // check refuses.
        UInt32 runtimeCompatibility = 1;
        std::vector<AssetBundleScriptInfo> scripts;
        std::vector<ClassHashEntry> classes;
    };

    // The stored fields of a script asset, to give one a serialization hash.
    struct StoredScript
    {
        std::string name = "Crate";
        SInt32 order = 0;
        UInt32 hash = 0xabcu;
        std::string className = "Crate", nameSpace = "Game", assembly = "Assembly-CSharp.dll";
        bool editor = false;
        // The bytes written here are read back by MonoScript's own transfer through
        // BinaryReadTransfer, which goes by position and not by name. Order and types must
        // therefore stay the same as MonoScript's fields.
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(name, "m_Name");
            transfer.Transfer(order, "m_ExecutionOrder");
            transfer.Transfer(hash, "m_PropertiesHash");
            transfer.Transfer(className, "m_ClassName");
            transfer.Transfer(nameSpace, "m_Namespace");
            transfer.Transfer(assembly, "m_AssemblyName");
            transfer.Transfer(editor, "m_IsEditorScript");
        }
    };

    // The caller owns the asset; one that is still alive when the test ends is destroyed in
    // TearDown.
    TextAsset* MakeText(const char* name, const char* text)
    {
        TextAsset* asset = ProduceObject<TextAsset>();
        asset->SetName(name);
        asset->SetScriptText(text);
        return asset;
    }

    // Gives each test an empty folder for data and cache, its own persistent manager, and helpers
    // that run the whole path: WriteBundleFiles makes serialized files, StreamOf packs and decodes
    // them, Extract opens the bundle. Streams made on the way are kept in a list, so a test may
    // stop at a failed ASSERT and leave the cleaning up to TearDown.
    class AssetBundleTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            StartEngineClassesOnce();
            SetDataFolder(folder.Path());
            // The home path is process-wide, so the old one is kept to be put back in TearDown.
            previousHome = GetApplicationHomePath();
            SetApplicationHomePath(folder.Path());
            // Done after the home path has changed: a cache manager left from earlier would still
            // work with the former folder.
            DestroyDownloadCacheManager();
            persistent = new PathNamePersistentManager(2);
        }
        // The order matters. Bundles close their files first, then let go of their streams, then
        // the test's own references go; a stream released earlier could free blocks that open
        // files still read. The persistent manager is deleted only when no bundle has files open
        // in it.
        void TearDown() override
        {
            std::vector<Object*> bundles;
            Object::FindAllDerivedObjectPointers(ClassID(AssetBundle), &bundles, false);
            for (Object* bundle : bundles)
                UnloadAssetBundleFiles(bundle, true);
            // Unloading a bundle does not yet release its stream; this call does.
            AssetBundle::SettleDestroyedBundles();
            for (OrvelWebStream* stream : streams)
                stream->Release();
            // Catches texts that a test left behind. The search takes in derived classes, so
            // script assets are found too.
            std::vector<Object*> texts;
            Object::FindAllDerivedObjectPointers(ClassID(TextAsset), &texts, false);
            for (Object* text : texts)
                DestroySingleObject(text);
            delete persistent;
            DestroyDownloadCacheManager();
            SetApplicationHomePath(previousHome);
            ClearDataFolder();
        }

        // The serialized files of a bundle: the main file with the bundle object and a text, and a
        // second file with a text the bundle's preload table references across files.
        std::vector<WebFileEntry> WriteBundleFiles(const BundleSpec& spec)
        {
            TextAsset* greeting = MakeText("greeting", "hello from the bundle");
            TextAsset* resource = MakeText("resource", "the second file");
            AssetBundle* bundle = ProduceObject<AssetBundle>();
            bundle->SetName("crate");
            SerializedFileWriter main(spec.names[0]);
            SerializedFileWriter second(spec.names[1]);
            // The text avoids the bundle's local ID: with the bundle at 1 it gets 2, with the
            // bundle at 2 it gets 1.
            EXPECT_TRUE(main.AddObject(*greeting, spec.bundleLocalID == 1 ? 2 : 1));
            EXPECT_TRUE(second.AddObject(*resource, 1));
            if (spec.withBundleObject)
            {
                // Without this step the bundle object is still filled and destroyed below, but it
                // never reaches the file.
                EXPECT_TRUE(main.AddObject(*bundle, spec.bundleLocalID));
            }
            // The fields are set after AddObject and still end up in the file, because the objects
            // are serialized in WriteToBuffer. All three objects must stay alive until both
            // buffers are written. The second entry points at an object of the other writer, which
            // makes it a reference across files.
            bundle->m_PreloadTable = {PPtr<Object>(greeting), PPtr<Object>(resource)};
            AssetInfo info;
            // Start 0 and size 2 cover the whole preload table, so the asset "greeting" brings the
            // text of the second file along.
            info.preloadIndex = 0;
            info.preloadSize = 2;
            info.asset = greeting;
            bundle->m_Container.insert({"greeting", info});
            bundle->m_MainAsset = info;
            bundle->m_RuntimeCompatibility = spec.runtimeCompatibility;
            bundle->m_ScriptCompatibility = spec.scripts;
            bundle->m_ClassCompatibility = spec.classes;

            dynamic_array<UInt8> mainBytes(kMemSerialization), secondBytes(kMemSerialization);
            EXPECT_TRUE(main.WriteToBuffer(mainBytes));
            EXPECT_TRUE(second.WriteToBuffer(secondBytes));
            // The originals go, so that a text or bundle found later can only come from loading
            // the files.
            DestroySingleObject(bundle);
            DestroySingleObject(greeting);
            DestroySingleObject(resource);
            std::vector<WebFileEntry> files = {{spec.names[0], ToBytes(mainBytes)}, {spec.names[1], ToBytes(secondBytes)}};
            // With three names, for example, the loop runs once with i = 2 and adds 64 test bytes
            // under the third name.
            for (std::size_t i = 2; i < spec.names.size(); ++i)
                files.push_back({spec.names[i], MakeTestBytes(64, UInt32(i))});
            return files;
        }

        // A finished stream of the files (kept until the test ends).
        OrvelWebStream* StreamOf(const std::vector<WebFileEntry>& files, bool compressed = true, const char* cacheUrl = nullptr,
            std::uint32_t crc = 0)
        {
            WebFileOptions options;
            options.compressed = compressed;
            options.fileAlignment = 8;
            const Bytes file = BuildWebFile(files, options);
            // A stream with a cache address is stored as version 3, the version the cache test
            // asks for. The default crc of 0 is accepted for whatever the files contain.
            OrvelWebStream* stream = new OrvelWebStream(cacheUrl, cacheUrl != nullptr ? 3 : 0, crc);
            // A new stream starts without references. This one is the test's own, given back in
            // TearDown, and is the 1 that remains in the reference counts the tests check.
            stream->Retain();
            streams.push_back(stream);
            // The whole file is fed in one piece, with the last argument marking the end of the
            // data.
            stream->FeedDownloadData(file.data(), std::uint32_t(file.size()), true);
            // Decoding runs beside the test; after this wait the stream is either finished or
            // failed, and callers can use it at once.
            stream->WaitForDecoderAndUpdate();
            return stream;
        }

        // Returns null when the bundle is refused. The stream stays in the list either way.
        AssetBundle* Extract(const BundleSpec& spec, bool skipChecks = false)
        {
            return ExtractAssetBundle(StreamOf(WriteBundleFiles(spec)), kUrl, skipChecks);
        }

        static std::string TextOf(const PPtr<Object>& reference)
        {
            const TextAsset* text = DynamicCastByClassID<TextAsset>(PPtrDereference(reference.GetInstanceID()));
            return text != nullptr ? std::string(text->GetScriptText().c_str()) : "<none>";
        }

        TemporaryFolder folder;
        std::string previousHome;
        PersistentManager* persistent = nullptr;
        // Each stream in here holds exactly one reference for the test.
        std::vector<OrvelWebStream*> streams;
    };
}

// Follows one bundle through its whole life: open, load objects on demand, unload, release the
// stream. Both packings take the same path.
TEST_F(AssetBundleTest, FilesOpenFromTheStreamBlocksAndTheirObjectsLoad)
{
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        OrvelWebStream* stream = StreamOf(WriteBundleFiles({}), compressed);
        AssetBundle* bundle = ExtractAssetBundle(stream, kUrl, false);
        ASSERT_NE(nullptr, bundle);
        EXPECT_STREQ("crate", bundle->GetName());
        EXPECT_EQ(Object::kHideFlagDontUnload, bundle->GetHideFlags());
        EXPECT_EQ(stream, bundle->GetStream());
        // Bundle and stream know each other: the bundle holds the stream's blocks, and the stream
        // remembers the bundle's ID, so a repeated request can be answered with the same bundle.
        EXPECT_EQ(bundle->GetInstanceID(), stream->GetBundleInstanceID());
        EXPECT_EQ(2, stream->GetReferenceCount()) << "the test's reference and the bundle's";
        EXPECT_TRUE(persistent->IsStreamLoaded("CAB-crate"));
        EXPECT_TRUE(persistent->IsStreamLoaded("CAB-crate-res"));

        ASSERT_EQ(1u, bundle->m_Container.count("greeting"));
        EXPECT_EQ("hello from the bundle", TextOf(bundle->m_Container.find("greeting")->second.asset));
        EXPECT_EQ("hello from the bundle", TextOf(bundle->m_MainAsset.asset));
        ASSERT_EQ(2u, bundle->m_PreloadTable.size());
        EXPECT_EQ("the second file", TextOf(bundle->m_PreloadTable[1])) << "a reference into the second file";
        EXPECT_EQ(bundle, ExtractAssetBundle(stream, kUrl, false)) << "asking twice gives the same bundle";

        // The ID is taken before the unload, since the bundle and its fields must not be touched
        // afterwards.
        const SInt32 textID = bundle->m_MainAsset.asset.GetInstanceID();
        // With true, the objects loaded from the files are destroyed as well, so the text's ID no
        // longer leads to an object.
        UnloadAssetBundleFiles(bundle, true);
        EXPECT_EQ(nullptr, Object::IDToPointer(textID));
        EXPECT_FALSE(persistent->IsFileOpen("CAB-crate"));
        // The reference count falls from 2 to 1 only here, not in the unload above.
        AssetBundle::SettleDestroyedBundles();
        EXPECT_EQ(1, stream->GetReferenceCount()) << "the bundle let go of the stream";
    }
}

// The writer the data-folder builder packs its bundles with: both forms open, every file's
// objects load across the files, and the stored form holds the files' bytes as they are.
TEST_F(AssetBundleTest, TheBuildersWebFileWriterMakesFilesTheLoaderOpens)
{
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        const std::vector<WebFileEntry> files = WriteBundleFiles({});
        Bytes written;
        ASSERT_TRUE(WriteStreamedWebFile(files, compressed, written));
        // Guards the slice of eight bytes taken below.
        ASSERT_GT(written.size(), 8u);
        // The first eight characters of the file tell the two forms apart.
        EXPECT_EQ(std::string(compressed ? "OrvelWeb" : "OrvelRaw"), std::string(written.begin(), written.begin() + 8));
        if (!compressed)
        {
            // Searches for the second file's bytes as one unbroken run, which also shows that the
            // writer put nothing between them.
            EXPECT_NE(std::search(written.begin(), written.end(), files[1].data.begin(), files[1].data.end()), written.end());
        }
        // The stream is made by hand because StreamOf would pack the files with the other writer.
        // It joins the list so that TearDown releases it.
        OrvelWebStream* stream = new OrvelWebStream(nullptr, 0, 0);
        stream->Retain();
        streams.push_back(stream);
        stream->FeedDownloadData(written.data(), std::uint32_t(written.size()), true);
        stream->WaitForDecoderAndUpdate();
        AssetBundle* bundle = ExtractAssetBundle(stream, kUrl, false);
        ASSERT_NE(nullptr, bundle);
        EXPECT_EQ("hello from the bundle", TextOf(bundle->m_MainAsset.asset));
        ASSERT_EQ(2u, bundle->m_PreloadTable.size());
        EXPECT_EQ("the second file", TextOf(bundle->m_PreloadTable[1]));
        UnloadAssetBundleFiles(bundle, true);
        AssetBundle::SettleDestroyedBundles();
    }
}

// The names inside the web file alone decide here; the contents are the same valid files in every
// case.
TEST_F(AssetBundleTest, DirectoryNamesDecideWhetherTheFileIsABundle)
{
    struct Case
    {
        std::vector<std::string> names;
        bool accepted;
    };
    // The prefixes "CAB-" and "CustomAssetBundle-" are shown to count on the first file, while
    // "BuildPlayer-" is also accepted on the second. "myCAB" fails because the match is at the
    // start of the name, and the "CAB-b" behind it does not help.
    const Case cases[] = {
        {{"CAB-a", "CAB-b"}, true},
        {{"CustomAssetBundle-1", "x"}, true},
        {{"BuildPlayer-Level", "BuildPlayer-Level.sharedAssets"}, true},
        {{"first", "BuildPlayer-Second"}, true},
        {{"myCAB", "CAB-b"}, false},
        {{"level", "shared"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.names[0] + " " + c.names[1]);
        LogCapture log;
        BundleSpec spec;
        spec.names = c.names;
        AssetBundle* bundle = Extract(spec);
        EXPECT_EQ(c.accepted, bundle != nullptr);
        // Checks both directions: one message for a refusal and none for an accepted bundle.
        EXPECT_EQ(c.accepted ? 0u : 1u, log.CountContaining("The orvel3d file is not a valid asset bundle."));
        EXPECT_EQ(c.accepted, persistent->IsFileOpen(c.names[0])) << "a refused directory opens nothing";
        if (bundle != nullptr)
            UnloadAssetBundleFiles(bundle, true);
    }
}

// Open files are known to the persistent manager by name, so two bundles with the same file names
// can't be open together.
TEST_F(AssetBundleTest, ASecondBundleOfTheSameFilesIsRefusedWhileTheFirstIsLoaded)
{
    const std::vector<WebFileEntry> files = WriteBundleFiles({});
    AssetBundle* first = ExtractAssetBundle(StreamOf(files), kUrl, false);
    ASSERT_NE(nullptr, first);
    {
        LogCapture log;
        // The second stream is packed differently, which shows that the clash comes from the files
        // inside and not from the stream.
        EXPECT_EQ(nullptr, ExtractAssetBundle(StreamOf(files, false), "second.orvel3d", false));
        EXPECT_EQ(1u, log.CountContaining("The asset bundle 'second.orvel3d' can't be loaded because another asset bundle "
                                          "with the same files are already loaded"));
    }
    UnloadAssetBundleFiles(first, true);
    // The unload alone frees the names; no settling is needed in between. This bundle is left for
    // TearDown to unload.
    EXPECT_NE(nullptr, ExtractAssetBundle(StreamOf(files, false), "second.orvel3d", false)) << "after the first unloaded";
}

// A bundle carries hashes of the scripts and classes it was built with, and a runtime number. Each
// case changes one of them against a small set of loaded values and looks at the result, the
// messages and what is left in memory.
TEST_F(AssetBundleTest, CompatibilityChecks)
{
    // Holds the registered scripts that a bundle's script entries are looked up in.
    MonoManager* mono = ProduceObject<MonoManager>();
    BuildSettings* settings = ProduceObject<BuildSettings>();
    SetManagerInContext(ManagerContext::kBuildSettings, settings);
    // The hashes this build supports. A class missing from the list, such as MonoScript in one
    // case below, is not checked.
    settings->runtimeClassHashes = {{ClassID(TextAsset), 0x1111u}, {ClassID(AssetBundle), 0x2222u}};

    // A loaded script "Game.Crate" in "Assembly-CSharp.dll" whose serialization hash is 0xabc.
    MonoScript* script = ProduceObject<MonoScript>();
    {
        // The hash is brought in by the route a loaded script takes: the stored fields are written
        // to a buffer and the script reads them from it.
        StoredScript stored;
        const dynamic_array<UInt8> buffer = WriteToBuffer(stored);
        MemoryCacheReader reader(buffer.data(), buffer.size());
        BinaryReadTransfer read(0);
        read.SetCachedReader(reader, 0, buffer.size());
        script->TransferRead(read);
        read.EndReading();
        // Stops the test if the fields no longer line up; otherwise the cases below would fail for
        // a reason that is hard to see.
        ASSERT_EQ(0xabcu, script->GetPropertiesHash());
        mono->RegisterScript(*script);
    }

    // This text is matched in full, with the address; the two after it start behind the address.
    const std::string scriptMessage = "The asset bundle 'http://127.0.0.1/bundles/crate.orvel3d?session=4' could not be loaded "
                                      "because it references scripts that are not compatible with the currently loaded ones.";
    const std::string classMessage = "could not be loaded because it contains run-time classes of incompatible version.";
    const std::string runtimeMessage = "could not be loaded because it is not compatible with this newer version of the Orvel runtime.";
    struct Case
    {
        const char* what;
        std::function<void(BundleSpec&)> change;
        bool skipChecks;
        std::string error;    // empty: loads
        std::string warning;  // logged before the error
    };
    // Runtime numbers 1 and 7 pass and 0 does not. A file without a bundle object gets a new
    // bundle with the number 0, so it fails the same check and loads only when checks are skipped.
    // A script entry counts only if namespace, class and assembly all name a loaded script:
    // "Other.Crate" is passed over even though its hash is 1.
    const Case cases[] = {
        {"everything matches", [](BundleSpec& s) {
             s.scripts = {{"Crate", "Game", "Assembly-CSharp.dll", 0xabcu}};
             s.classes = {{ClassID(TextAsset), 0x1111u}};
         }, false, "", ""},
        {"a script that is not loaded is skipped", [](BundleSpec& s) { s.scripts = {{"Crate", "Other", "Assembly-CSharp.dll", 1}}; },
         false, "", ""},
        {"script hash differs", [](BundleSpec& s) { s.scripts = {{"Crate", "Game", "Assembly-CSharp.dll", 0x5u}}; }, false,
         scriptMessage, "AssetBundle loading failed because the Game.Crate script serialization hash does not match. "
                        "Supported: 00000abc, loading: 00000005\n"},
        {"class hash differs", [](BundleSpec& s) { s.classes = {{ClassID(AssetBundle), 0x3333u}}; }, false, classMessage,
         "AssetBundle loading failed because the AssetBundle class serialization hash does not match. "
         "Supported: 00002222, loading: 00003333\n"},
        {"a class the build does not record passes", [](BundleSpec& s) { s.classes = {{ClassID(MonoScript), 0x9u}}; }, false, "", ""},
        {"runtime 0", [](BundleSpec& s) { s.runtimeCompatibility = 0; }, false, runtimeMessage, ""},
        {"runtime 7", [](BundleSpec& s) { s.runtimeCompatibility = 7; }, false, "", ""},
        {"runtime 0 unchecked", [](BundleSpec& s) { s.runtimeCompatibility = 0; }, true, "", ""},
        {"no bundle object: a new empty one", [](BundleSpec& s) { s.withBundleObject = false; }, false, runtimeMessage, ""},
        {"no bundle object, unchecked", [](BundleSpec& s) { s.withBundleObject = false; }, true, "", ""},
        {"the bundle object at local ID 2", [](BundleSpec& s) { s.bundleLocalID = 2; }, false, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BundleSpec spec;
        c.change(spec);
        LogCapture log;
        AssetBundle* bundle = Extract(spec, c.skipChecks);
        if (c.error.empty())
        {
            ASSERT_NE(nullptr, bundle);
            // The message is read only when there is one, as the log may be empty.
            EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.GetMessages()[0] : "");
            // A bundle written to the file brings its one container entry; the one made by the
            // loader has none.
            EXPECT_EQ(spec.withBundleObject, bundle->m_Container.size() == 1u);
            if (!spec.withBundleObject)
            {
                // Differs from a bundle made with ProduceObject, which starts at 1.
                EXPECT_EQ(0u, bundle->m_RuntimeCompatibility);
            }
            UnloadAssetBundleFiles(bundle, true);
            continue;
        }
        EXPECT_EQ(nullptr, bundle);
        EXPECT_EQ(1u, log.CountContaining(c.error));
        if (!c.warning.empty())
        {
            // A hash mismatch logs two messages: first the detail with both hashes, then the
            // general refusal.
            ASSERT_EQ(2u, log.Count());
            EXPECT_EQ(c.warning, log.GetMessages()[0]);
        }
        // The refused bundle went with its files and every object loaded from them.
        EXPECT_FALSE(persistent->IsFileOpen(spec.names[0]));
        EXPECT_FALSE(persistent->IsFileOpen(spec.names[1]));
        EXPECT_EQ(0, Object::FindAllDerivedObjects(ClassID(AssetBundle), nullptr, false));
        // MonoScript is a kind of TextAsset, so the registered script accounts for the count of 1;
        // a text left over from the bundle would make it 2.
        EXPECT_EQ(1, Object::FindAllDerivedObjects(ClassID(TextAsset), nullptr, false)) << "only the script is left";
    }
    // The context lets go of the settings before they are destroyed, so that it never points at a
    // dead object.
    SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
    DestroySingleObject(settings);
    DestroySingleObject(script);
    DestroySingleObject(mono);
}

// Covers a bundle destroyed like any other object, without UnloadAssetBundleFiles. Its files still
// read from the stream's blocks at that moment, so closing them and releasing the stream are put
// off.
TEST_F(AssetBundleTest, DestroyingTheBundleObjectClosesItsFilesBeforeTheBlocksGo)
{
    OrvelWebStream* stream = StreamOf(WriteBundleFiles({}));
    AssetBundle* bundle = ExtractAssetBundle(stream, kUrl, false);
    ASSERT_NE(nullptr, bundle);
    DestroySingleObject(bundle);
    // The destroyed bundle waits in a list, and its reference keeps the stream at 2.
    EXPECT_EQ(1, AssetBundle::GetUnsettledBundleCount());
    EXPECT_EQ(2, stream->GetReferenceCount()) << "no blocks freed under open files";
    // The frame's stream update settles it: files closed, then the stream released.
    OrvelWebStream::UpdateAllStreams();
    EXPECT_EQ(0, AssetBundle::GetUnsettledBundleCount());
    EXPECT_FALSE(persistent->IsStreamLoaded("CAB-crate"));
    EXPECT_FALSE(persistent->IsStreamLoaded("CAB-crate-res"));
    // Only the test's reference is left.
    EXPECT_EQ(1, stream->GetReferenceCount());
}

TEST_F(AssetBundleTest, AFailedDownloadGivesNoBundle)
{
    const std::vector<WebFileEntry> files = WriteBundleFiles({});
    // Capturing starts before the stream is made, because the mismatch is logged while the stream
    // finishes.
    LogCapture log;
    // Flipping the lowest bit of the right checksum gives one that can't match the files.
    OrvelWebStream* stream = StreamOf(files, true, nullptr, ComputeFilesCrc(files) ^ 1u);
    ASSERT_TRUE(stream->IsFailed());
    EXPECT_EQ(nullptr, ExtractAssetBundle(stream, kUrl, false));
    EXPECT_EQ(1u, log.CountContaining("CRC Mismatch."));
    EXPECT_FALSE(persistent->IsFileOpen("CAB-crate"));
}

// The first half checks the stored layout by name, type and order; the second sends values through
// writer and loader. The layout is what bundle files are read by, so a change to a field here has
// to be meant.
TEST_F(AssetBundleTest, StoredFormRoundTripsWithItsTypeTree)
{
    AssetBundle* bundle = ProduceObject<AssetBundle>();
    EXPECT_EQ(1u, bundle->m_RuntimeCompatibility) << "a new bundle";
    TypeTree tree;
    {
        TypeTreeTransfer transfer(tree, 0, bundle, sizeof(AssetBundle));
        bundle->TransferTypeTree(transfer);
    }
    EXPECT_EQ("Base", std::string(tree.m_Name.c_str()));
    EXPECT_EQ("AssetBundle", std::string(tree.m_Type.c_str()));
    // Belongs to the field list below: the version number is part of the stored form.
    EXPECT_EQ(3, tree.m_Version);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ((std::vector<std::string>{"m_Name:string", "m_PreloadTable:vector", "m_Container:map", "m_MainAsset:AssetInfo",
                  "m_ScriptCompatibility:vector", "m_ClassCompatibility:vector", "m_RuntimeCompatibility:UInt32"}),
        fields);
    // m_Container: Array of "pair" of "first" string and "second" AssetInfo.
    const TypeTree& pair = std::next(tree.m_Children.begin(), 2)->m_Children.front().m_Children.back();
    ASSERT_EQ(2u, pair.m_Children.size());
    EXPECT_EQ("pair", std::string(pair.m_Type.c_str()));
    EXPECT_EQ("second:AssetInfo", std::string(pair.m_Children.back().m_Name.c_str()) + ":" + pair.m_Children.back().m_Type.c_str());
    std::vector<std::string> assetInfo;
    for (const TypeTree& child : pair.m_Children.back().m_Children)
        assetInfo.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ((std::vector<std::string>{"preloadIndex:int", "preloadSize:int", "asset:PPtr<Object>"}), assetInfo);
    // The same walk from index 5, m_ClassCompatibility. Class IDs are stored as plain int keys.
    const TypeTree& classPair = std::next(tree.m_Children.begin(), 5)->m_Children.front().m_Children.back();
    EXPECT_EQ("first:int", std::string(classPair.m_Children.front().m_Name.c_str()) + ":" + classPair.m_Children.front().m_Type.c_str());
    DestroySingleObject(bundle);

    // Through the writer and the reader: names in byte order, equal names kept, every field back.
    BundleSpec spec;
    // The empty namespace checks that an empty string comes back as such and doesn't shift the
    // fields after it.
    spec.scripts = {{"Crate", "", "Assembly-CSharp.dll", 0x77u}};
    spec.classes = {{ClassID(TextAsset), 0x44u}, {ClassID(MonoScript), 0x55u}};
    spec.runtimeCompatibility = 9;
    std::vector<WebFileEntry> files = WriteBundleFiles(spec);
    // Checks are skipped, as this test is about the values and not about whether they fit the
    // running build.
    AssetBundle* read = ExtractAssetBundle(StreamOf(files), kUrl, true);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(9u, read->m_RuntimeCompatibility);
    ASSERT_EQ(1u, read->m_ScriptCompatibility.size());
    EXPECT_EQ("Crate", read->m_ScriptCompatibility[0].className);
    EXPECT_EQ("", read->m_ScriptCompatibility[0].nameSpace);
    EXPECT_EQ(0x77u, read->m_ScriptCompatibility[0].hash);
    ASSERT_EQ(2u, read->m_ClassCompatibility.size());
    EXPECT_EQ(ClassID(MonoScript), read->m_ClassCompatibility[1].first);
    EXPECT_EQ(0x55u, read->m_ClassCompatibility[1].second);
    EXPECT_EQ(2, read->m_MainAsset.preloadSize);

    // Keys sort by byte value, so "B" comes before "a", and "a" before the longer "ab". The
    // container keeps both entries named "a", so looking up a name may find more than one asset.
    AssetBundle::Container ordered;
    for (const char* name : {"b", "ab", "a", "B", "a"})
        ordered.insert({name, AssetInfo()});
    std::vector<std::string> keys;
    for (const auto& entry : ordered)
        keys.push_back(entry.first);
    EXPECT_EQ((std::vector<std::string>{"B", "a", "a", "ab", "b"}), keys);
}

// Runs the whole cache path: a stream that writes to the cache, a bundle opened from the cached
// files, and a later load without any stream.
TEST_F(AssetBundleTest, CachedDownloadsAreReadFromTheCacheAndServedAgainWithoutTheNetwork)
{
    const std::vector<WebFileEntry> files = WriteBundleFiles({});
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        // The address makes the stream store its files as version 3, and the checksum is the true
        // one, so the download succeeds.
        OrvelWebStream* stream = StreamOf(files, compressed, kUrl, ComputeFilesCrc(files));
        ASSERT_EQ("", stream->GetError());
        // The kind of file stream shows that the data is read from disk and not from memory
        // blocks, for both packings.
        ASSERT_EQ(compressed ? int(FileStream::kCompressedDiskCache) : int(FileStream::kUncompressedDiskCache),
            stream->GetFileStream()->GetKind());
        EXPECT_TRUE(IsAssetBundleCached(kUrl, 3));
        // The version is part of the key: the same address with version 4 is not cached.
        EXPECT_FALSE(IsAssetBundleCached(kUrl, 4));

        AssetBundle* bundle = ExtractAssetBundle(stream, kUrl, false);
        ASSERT_NE(nullptr, bundle);
        EXPECT_EQ("the second file", TextOf(bundle->m_PreloadTable[1]));
        EXPECT_EQ(files[0].name, bundle->GetFileNames().at(0));
        DownloadCache& cache = GetDownloadCacheManager().cache;
        // The folder of the item stored above, used to see whether it is marked as in use.
        const std::string item = fs::path(GetCachePath(cache.GetName(), false)) / GetCachedItemName(cache, kUrl, 3);
        EXPECT_TRUE(IsFileOrDirectoryInUse(item)) << "the bundle's files keep the item in use";
        UnloadAssetBundleFiles(bundle, true);
        AssetBundle::SettleDestroyedBundles();
        // The mark is gone after unloading and settling, which leaves the item free again.
        EXPECT_FALSE(IsFileOrDirectoryInUse(item));
        EXPECT_FALSE(persistent->IsFileOpen(files[0].name));

        // A later download of the same file and version, served from the cache.
        AssetBundle* served = LoadAssetBundleFromCache("http://elsewhere.example/crate.orvel3d", 3, false);
        ASSERT_NE(nullptr, served);
        // The files are opened straight from the cache folder, so there is no stream to hold.
        EXPECT_EQ(nullptr, served->GetStream());
        EXPECT_EQ("hello from the bundle", TextOf(served->m_MainAsset.asset));
        EXPECT_EQ("the second file", TextOf(served->m_PreloadTable[1]));
        {
            LogCapture log;
            // Asking for the item again while its bundle is loaded runs into the same rule on file
            // names as two streams do.
            EXPECT_EQ(nullptr, LoadAssetBundleFromCache(kUrl, 3, false));
            EXPECT_EQ(1u, log.CountContaining("another asset bundle with the same files are already loaded"));
        }
        UnloadAssetBundleFiles(served, true);
        AssetBundle::SettleDestroyedBundles();
        EXPECT_FALSE(persistent->IsFileOpen(files[1].name));
    }
    LogCapture log;
    // A missing item is a normal answer: null and no message, so the caller can go on to download.
    EXPECT_EQ(nullptr, LoadAssetBundleFromCache(kUrl, 5, false)) << "no such item";
    EXPECT_EQ(0u, log.Count());
}

// Covers bundles made from a byte array over several frames, with and without the compatibility
// checks.
TEST_F(AssetBundleTest, RequestsCreateBundlesFromBytesInMemory)
{
    struct Case
    {
        const char* what;
        UInt32 runtimeCompatibility;
        bool disableChecks;
        bool loads;
    };
    const Case cases[] = {
        {"compatible", 1, false, true},
        {"older runtime, checked", 0, false, false},
        {"older runtime, checks disabled", 0, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BundleSpec spec;
        spec.runtimeCompatibility = c.runtimeCompatibility;
        WebFileOptions options;
        options.fileAlignment = 8;
        const Bytes file = BuildWebFile(WriteBundleFiles(spec), options);
        AssetBundleCreateRequest* request = new AssetBundleCreateRequest(file.data(), file.size(), "crate in memory");
        // Has to come before the bundle is asked for, since the checks run at that point.
        if (c.disableChecks)
            AssetBundleCreateRequestDisableCompatibilityChecks(*request);
        // Plays the frames of the game: the request gets done only while the streams are updated.
        // 400 rounds of 5 ms bound the wait at about two seconds.
        for (int frame = 0; frame < 400 && !request->IsDone(); ++frame)
        {
            OrvelWebStream::UpdateAllStreams();
            Thread::Sleep(0.005);
        }
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(1.0f, request->GetProgress());
        // The log is captured only after the request is done and still sees the refusal, because
        // the bundle is opened by the first call that asks for it.
        LogCapture log;
        Object* bundle = AssetBundleCreateRequestGetAssetBundle(*request);
        EXPECT_EQ(c.loads, bundle != nullptr);
        EXPECT_EQ(c.loads ? 0u : 1u, log.CountContaining("The asset bundle 'crate in memory' could not be loaded"));
        // Holds for a refused bundle too: the second call gives null again.
        EXPECT_EQ(bundle, request->GetAssetBundle()) << "the same bundle on every call";
        if (bundle != nullptr)
        {
            EXPECT_EQ("hello from the bundle", TextOf(static_cast<AssetBundle*>(bundle)->m_MainAsset.asset));
            UnloadAssetBundleFiles(bundle, true);
            // The request does not keep a pointer to a destroyed bundle.
            EXPECT_EQ(nullptr, request->GetAssetBundle()) << "none once unloaded";
        }
        request->Release();
    }

    const Bytes noise = MakeTestBytes(3000, 5);
    AssetBundleCreateRequest* request = new AssetBundleCreateRequest(noise.data(), noise.size());
    // Unlike the loop above, this one doesn't update the streams: bad data is noticed without it.
    for (int frame = 0; frame < 400 && !request->IsDone(); ++frame)
        Thread::Sleep(0.005);
    EXPECT_TRUE(request->IsDone()) << "a file that is no web file fails and is done";
    EXPECT_EQ(nullptr, request->GetAssetBundle());
    request->Release();
}

TEST_F(AssetBundleTest, BundlesDownloadedFromALoopbackServerAndServedFromTheCacheLater)
{
    WebFileOptions options;
    options.fileAlignment = 8;
    const std::vector<WebFileEntry> files = WriteBundleFiles({});
    const Bytes file = BuildWebFile(files, options);
    // Atomic because the handler that counts need not run on the test's thread.
    std::atomic<int> requests{0};
    HttpTestServer server([&](const HttpRequestRecord&) {
        ++requests;
        HttpAnswer answer = MakeHttpAnswer(200, std::string(reinterpret_cast<const char*>(file.data()), file.size()));
        return answer;
    });
    // The server's port is only known at run time, so the address is put together here.
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/bundles/crate.orvel3d";
    for (bool cached : {false, true})
    {
        SCOPED_TRACE(cached ? "cached" : "in memory");
        // The uncached pass uses version 0 and the cached one version 4, which the last load below
        // asks for. Both pass the files' true checksum.
        WWW* www = WWW::Create(url.c_str(), nullptr, -1, {}, false, cached, cached ? 4 : 0, ComputeFilesCrc(files));
        ASSERT_NE(nullptr, www);
        EXPECT_EQ(nullptr, GetAssetBundleFromWWW(*www)) << "not finished yet";
        // The download needs the run loop and the decoder needs the stream update, so both are
        // driven here. The ASSERT ends the test after 20 seconds if nothing arrives.
        ASSERT_TRUE(PumpMainRunLoopUntil([&] {
            OrvelWebStream::UpdateAllStreams();
            return www->HasFinished();
        }, 20.0));
        AssetBundle* bundle = DynamicCastByClassID<AssetBundle>(GetAssetBundleFromWWW(*www));
        ASSERT_NE(nullptr, bundle);
        EXPECT_EQ(bundle, GetAssetBundleFromWWW(*www));
        EXPECT_EQ(cached, www->IsCached());
        EXPECT_EQ("the second file", TextOf(bundle->m_PreloadTable[1]));
        // The download object may go before the bundle, which holds its own reference to the
        // stream.
        www->Release();
        UnloadAssetBundleFiles(bundle, true);
    }
    // One request for each pass: the first left nothing in the cache for the second to use.
    EXPECT_EQ(2, requests.load());
    // A later download of the same file and version: from the cache, the server not asked.
    AssetBundle* served = LoadAssetBundleFromCache(url, 4, false);
    ASSERT_NE(nullptr, served);
    EXPECT_EQ("hello from the bundle", TextOf(served->m_MainAsset.asset));
    // Still 2, so the bundle came from disk.
    EXPECT_EQ(2, requests.load());
}

// Files are opened one after the other, and a failure at the third must undo the first two;
// otherwise their names would stay taken.
TEST_F(AssetBundleTest, AFileThatCannotBeOpenedClosesTheFilesOpenedBeforeIt)
{
    BundleSpec spec;
    spec.names = {"CAB-crate", "CAB-crate-res", "CAB-not-serialized"};  // the third holds noise
    LogCapture log;
    EXPECT_EQ(nullptr, Extract(spec));
    EXPECT_EQ(1u, log.CountContaining("The asset bundle 'http://127.0.0.1/bundles/crate.orvel3d?session=4' can't be loaded "
                                      "because it was not built with the right version or build target."));
    // Looks at every name, the one that failed included.
    for (const std::string& name : spec.names)
        EXPECT_FALSE(persistent->IsFileOpen(name)) << name;
    // Would be refused if one of the first two names were still held.
    EXPECT_NE(nullptr, Extract({})) << "the same files open once the noise is gone";
}

// The seeds of the bundle fuzz target (Tests/Fuzz/seeds/AssetBundleFuzz): the first byte chooses
// the checks (bit 0 set: skipped), the rest is a bundle that opens and loads.
TEST_F(AssetBundleTest, FuzzSeedsAreBundlesThatLoad)
{
    struct Seed
    {
        const char* name;
        bool compressed;
        UInt32 runtimeCompatibility;
        std::uint8_t first;
    };
    // The second seed has runtime number 0, so it loads only because its first byte is 1 and skips
    // the checks. Together the two seeds cover both packings and both settings of the bit.
    const Seed seeds[] = {{"compressed-checked", true, 1, 0}, {"stored-unchecked-runtime-0", false, 0, 1}};
    for (const Seed& seed : seeds)
    {
        SCOPED_TRACE(seed.name);
        BundleSpec spec;
        spec.runtimeCompatibility = seed.runtimeCompatibility;
        WebFileOptions options;
        options.compressed = seed.compressed;
        options.fileAlignment = 8;
        const Bytes file = BuildWebFile(WriteBundleFiles(spec), options);
        Bytes bytes = file;
        // The choosing byte goes in front of the web file, so the file proper starts at offset 1.
        bytes.insert(bytes.begin(), seed.first);
        CheckOrWriteFuzzSeed("AssetBundleFuzz", seed.name, bytes);

        OrvelWebStream* stream = new OrvelWebStream(nullptr, 0, 0);
        stream->Retain();
        streams.push_back(stream);
        // Leaves out the first byte, which is not part of the web file.
        stream->FeedDownloadData(bytes.data() + 1, std::uint32_t(bytes.size() - 1), true);
        stream->WaitForDecoderAndUpdate();
        AssetBundle* bundle = ExtractAssetBundle(stream, "seed", (seed.first & 1) != 0);
        ASSERT_NE(nullptr, bundle);
        EXPECT_EQ("hello from the bundle", TextOf(bundle->m_MainAsset.asset));
        UnloadAssetBundleFiles(bundle, true);
    }
}

// A file of the bundle that the download holds a byte short of its header's size (a damaged
// download) is refused, and the bundle with it: none of its objects is read on into the zeros past
// the file's end. Both the first file and one further into the stream.
TEST_F(AssetBundleTest, AFileCutShortInsideTheBundleIsRefused)
{
    // Cutting file 0 tests the main file, cutting file 1 the one behind it, where the data of the
    // stream does not start.
    for (std::size_t cut : {0u, 1u})
    {
        SCOPED_TRACE("file " + std::to_string(cut));
        std::vector<WebFileEntry> files = WriteBundleFiles({});
        // Only the data gets shorter; the size in the serialized file's own header stays, so the
        // two differ by one byte.
        files[cut].data.pop_back();
        LogCapture log;
        // Packed without compression.
        EXPECT_EQ(nullptr, ExtractAssetBundle(StreamOf(files, false), kUrl, false));
        EXPECT_EQ(1u, log.CountContaining("can't be loaded because it was not built with the right version or build target."));
        // With the second file cut, the first may already have been open, so both are checked.
        for (const WebFileEntry& file : files)
            EXPECT_FALSE(persistent->IsFileOpen(file.name)) << file.name;
    }
    EXPECT_NE(nullptr, Extract({})) << "the same files whole open";
}
