// Instance IDs of the remapper, paths, reference conversion, loading on the main thread and on
// a loading thread with integration within a budget, files from memory and unloading.

#include <algorithm>

#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tests/Runtime/Serialize/PersistentTestFixtures.h"

using namespace PersistentTest;

namespace
{
    // Adds a file of linked assets to the common fixture, and the body of a loading thread that
    // several tests run against their main thread.
    class PersistentManagerTest : public PersistentTestBase
    {
    protected:
        // "level.assets": five assets, each referring to the next.
        void WriteChain(int count = 5)
        {
            std::vector<TestAsset*> assets;
            std::vector<std::pair<Object*, SInt32>> entries;
            for (int i = 0; i < count; ++i)
            {
                // Text and value count from 0, local IDs from 1: "item0" is stored under local ID
                // 1.
                assets.push_back(MakeAsset("item" + std::to_string(i), i));
                entries.push_back({assets.back(), i + 1});
            }
            // The last asset refers to nothing, and a chain of one has no reference at all.
            for (int i = 0; i + 1 < count; ++i)
                assets[std::size_t(i)]->strong = assets[std::size_t(i) + 1];
            ASSERT_TRUE(Write("level.assets", entries));
            // The originals are destroyed after writing, so an asset found later was read from the
            // file.
            DestroyAll();
        }

        // Shared by the main thread and the loading thread. result is a plain int: the loader
        // writes it before it sets done, and the tests read it after WaitForExit.
        struct LoaderJob
        {
            PersistentManager* manager;
            bool preallocate;
            int result = -1;
            std::atomic<bool> done{false};
        };
        // Reads the whole file, then waits until the main thread has integrated what was read;
        // done is set after that wait. A test has to keep integrating until then, or joining the
        // thread would not return.
        static void* LoadOnThread(void* data)
        {
            LoaderJob& job = *static_cast<LoaderJob*>(data);
            LoadProgress progress;
            job.result = job.manager->LoadFileThreaded("level.assets", nullptr, nullptr, -1, job.preallocate, &progress);
            job.manager->AllowIntegrationAndWait();
            job.done = true;
            return nullptr;
        }
    };
}

TEST_F(PersistentManagerTest, RemapperHandsOutEvenIDsAndRanges)
{
    // New pairs take the next even number in the order they are asked for, whatever their path or
    // local ID: 2, 4, 6.
    EXPECT_EQ(manager->GetInstanceIDFromPathAndLocalID("a", 1), 2);
    EXPECT_EQ(manager->GetInstanceIDFromPathAndLocalID("a", 7), 4);
    EXPECT_EQ(manager->GetInstanceIDFromPathAndLocalID("b", 1), 6);
    EXPECT_EQ(manager->GetInstanceIDFromPathAndLocalID("A", 1), 2) << "paths compare without letter case";
    EXPECT_EQ(manager->FileIndexToPath(manager->PathToFileIndex(std::string("A"), false)), "a");
    // With false an unknown path is only looked up, not registered, so the answer is -1.
    EXPECT_EQ(manager->PathToFileIndex(std::string("unknown"), false), -1);
    FileObjectID id;
    ASSERT_TRUE(manager->InstanceIDToFileAndLocalID(4, id));
    EXPECT_EQ(id.localIdentifierInFile, 7);
    EXPECT_FALSE(manager->InstanceIDToFileAndLocalID(8, id));

    // Moves the next file-backed ID from 8 up to 10002 and the counter of run-time IDs down to
    // -10000 or below, so both kinds leave a gap behind the start-up objects.
    manager->ReserveInstanceIDsAfterGlobalManagers();
    EXPECT_EQ(manager->GetInstanceIDFromPathAndLocalID("b", 2), 10002);
    EXPECT_LE(GetRunTimeInstanceIDCounter(), -10000);

    Remapper remapper;
    remapper.RaiseHighestInstanceID(98);
    // The range starts at 100, the even number after 98, and local ID n gets 100 + 2 * n: 110 for
    // 5. It ends at 120 for local ID 10, so the next pair elsewhere gets 122.
    remapper.PreallocateRange(3, 10);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 5}), 110);
    EXPECT_EQ(remapper.GetPairCount(), 0u) << "range IDs need no map entries";
    ASSERT_TRUE(remapper.InstanceIDToFileAndLocalID(110, id));
    EXPECT_EQ(id.serializedFileIndex, 3);
    EXPECT_EQ(id.localIdentifierInFile, 5);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({4, 1}), 122) << "other files continue after the range";
    remapper.ClearPreallocatedRange();
    // With no range standing, this pair gets a real map entry, which must win over the second
    // range below.
    const SInt32 known = remapper.GetOrCreateInstanceID({3, 2});
    remapper.PreallocateRange(3, 10);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 2}), known) << "a pair mentioned before keeps its one ID";
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 5}), remapper.GetPreallocatedFirstID() + 10);
    remapper.ClearPreallocatedRange();
    // Range IDs are resolved by calculation from the standing range, so once it is cleared 110
    // means nothing any more.
    EXPECT_FALSE(remapper.InstanceIDToFileAndLocalID(110, id));
    // A file index of -1 names no file and gives the ID 0, which stands for no object.
    EXPECT_EQ(remapper.GetOrCreateInstanceID({-1, 3}), 0);
}

// A range covers the requested local IDs only. A reference read during the load to a local ID
// above the requested maximum (or a negative one) would get an ID past the range, which the next
// new pair would be handed as well; such pairs get their own map entry instead.
TEST_F(PersistentManagerTest, LocalIDsOutsideARangeGetIDsOfTheirOwn)
{
    Remapper remapper;
    remapper.RaiseHighestInstanceID(98);
    remapper.PreallocateRange(3, 10);   // IDs 100 .. 120
    // The range reserved everything up to 120, so the three pairs that miss it take 122, 124 and
    // 126 in the order they are asked for.
    const SInt32 beyond = remapper.GetOrCreateInstanceID({3, 11});
    const SInt32 negative = remapper.GetOrCreateInstanceID({3, -4});
    const SInt32 next = remapper.GetOrCreateInstanceID({4, 1});
    EXPECT_EQ(beyond, 122) << "outside the range: the next ID after it, with a map entry";
    EXPECT_EQ(negative, 124);
    EXPECT_EQ(next, 126) << "no two pairs share an ID";
    EXPECT_EQ(remapper.GetPairCount(), 3u);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 11}), beyond) << "the entry keeps the pair's one ID";
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 10}), 120) << "the highest requested local ID is still in the range";
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 0}), 100);
    FileObjectID id;
    ASSERT_TRUE(remapper.InstanceIDToFileAndLocalID(beyond, id));
    EXPECT_EQ(id.serializedFileIndex, 3);
    EXPECT_EQ(id.localIdentifierInFile, 11);
    // Clearing the range ends the calculated IDs only; a pair with a map entry is still found.
    remapper.ClearPreallocatedRange();
    ASSERT_TRUE(remapper.InstanceIDToFileAndLocalID(negative, id));
    EXPECT_EQ(id.localIdentifierInFile, -4);
}

// Inside a range, a pair that has a map entry keeps its ID wherever its local ID lies: mentioned
// before the range (first, middle or last of the file's pairs), tied to an ID while the range
// stands, or made for a local ID outside the range; every other pair of the file gets its range ID.
TEST_F(PersistentManagerTest, MappedPairsKeepTheirIDsInsideARange)
{
    Remapper remapper;
    remapper.RaiseHighestInstanceID(8);
    // These four pairs get 10, 12, 14 and 16, so the range that follows starts behind them.
    const SInt32 low = remapper.GetOrCreateInstanceID({3, 2});
    const SInt32 middle = remapper.GetOrCreateInstanceID({3, 5});
    const SInt32 high = remapper.GetOrCreateInstanceID({3, 7});
    const SInt32 other = remapper.GetOrCreateInstanceID({4, 1});
    remapper.PreallocateRange(3, 20);
    const SInt32 first = remapper.GetPreallocatedFirstID();
    // Ties local ID 15 to 5000 while the range stands; without the entry it would get first + 30.
    remapper.SetupRemapping(5000, {3, 15});
    const SInt32 beyond = remapper.GetOrCreateInstanceID({3, 30});
    // The unmapped pairs show the calculation: local ID 4 gives first + 8, 10 gives first + 20 and
    // 20 gives first + 40. They lie below, between and above the mapped ones, so a search through
    // the entries is tried at its edges as well.
    const struct
    {
        FileObjectID pair;
        SInt32 expected;
        const char* what;
    } cases[] = {
        {{3, 2}, low, "the lowest pair mentioned before"},
        {{3, 5}, middle, "a pair mentioned before between the others"},
        {{3, 7}, high, "the highest pair mentioned before"},
        {{3, 15}, 5000, "a pair tied while the range stands"},
        {{3, 30}, beyond, "a pair outside the range"},
        {{3, 0}, first, "below every mapped pair"},
        {{3, 4}, first + 8, "between mapped pairs"},
        {{3, 10}, first + 20, "between a pair mentioned before and a tied one"},
        {{3, 20}, first + 40, "the highest requested local ID"},
        {{4, 1}, other, "another file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(remapper.GetOrCreateInstanceID(c.pair), c.expected) << c.what;
    // The six entries are the four pairs mentioned before the range, the tied one and the one
    // outside it.
    EXPECT_EQ(remapper.GetPairCount(), 6u) << "range IDs add no entries";
    remapper.ClearPreallocatedRange();
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 15}), 5000);
    EXPECT_EQ(remapper.GetOrCreateInstanceID({3, 2}), low);
}

TEST_F(PersistentManagerTest, ReferencesConvertRelativeToTheActiveFile)
{
    const SInt32 own = manager->GetInstanceIDFromPathAndLocalID("writer.assets", 4);
    const SInt32 other = manager->GetInstanceIDFromPathAndLocalID("other.assets", 9);
    const int index = manager->PathToFileIndex(std::string("writer.assets"), true);
    SerializedFile* file = manager->BeginWritingFile(index);
    ASSERT_NE(file, nullptr);
    // File IDs are relative to the active file: 0 is that file itself and n is its external
    // reference n - 1. Converting an ID from another file adds the external reference the first
    // time and finds it again the second time.
    manager->PushActiveFile(index);
    EXPECT_EQ(manager->InstanceIDToFileReference(own), (FileReference{0, 4}));
    EXPECT_EQ(manager->InstanceIDToFileReference(other), (FileReference{1, 9})) << "adds an external reference";
    EXPECT_EQ(manager->InstanceIDToFileReference(other), (FileReference{1, 9}));
    ASSERT_EQ(file->GetExternalCount(), 1);
    EXPECT_STREQ(file->GetExternalReference(0).pathName.c_str(), "other.assets");
    EXPECT_EQ(manager->InstanceIDToFileReference(-40), FileReference()) << "an ID without a file";
    EXPECT_EQ(manager->FileReferenceToInstanceID({1, 9}), other);
    // A local ID of 0 gives no object, even though file ID 1 is known by now.
    EXPECT_EQ(manager->FileReferenceToInstanceID({1, 0}), 0);
    EXPECT_EQ(manager->FileReferenceToInstanceID({5, 3}), 0) << "an unknown file ID";
    // Undone in reverse: the file stops being the active one before its writing ends.
    manager->PopActiveFile();
    manager->EndWritingFile(index);
}

TEST_F(PersistentManagerTest, ThreadedLoadIsIntegratedOneObjectPerFrameWithNoBudget)
{
    WriteChain();
    for (bool preallocate : {false, true})
    {
        SCOPED_TRACE(preallocate ? "preallocated" : "one ID at a time");
        // The counter runs on through both passes, so each compares with its own starting value.
        const int before = TestAsset::Constructed();
        LoaderJob job{manager, preallocate};
        Thread thread;
        thread.Run(&LoadOnThread, &job);
        // Waits until the loader has read the file and allows integration. done ends the wait as
        // well, in case the loader got through without needing the main thread.
        while (!manager->IsIntegrationAllowed() && !job.done)
            Thread::Sleep(0.001);

        // Nothing is in the instance-ID map before the main thread integrates.
        std::vector<Object*> loaded;
        Object::FindAllDerivedObjectPointers(kTestAssetClassID, &loaded, false);
        EXPECT_TRUE(loaded.empty());

        int frames = 0;
        std::size_t previous = 0;
        while (!job.done && frames < 10000)
        {
            // Even with no time to spend one object is integrated, so the load always moves on.
            manager->IntegrateWithinBudget(0);
            std::vector<Object*> now;
            Object::FindAllDerivedObjectPointers(kTestAssetClassID, &now, false);
            // An upper bound, since a frame may find nothing left while the loader has yet to set
            // done.
            EXPECT_LE(now.size(), previous + 1) << "a budget of 0 integrates exactly one object";
            previous = now.size();
            ++frames;
            Thread::Sleep(0.001);
        }
        thread.WaitForExit();
        EXPECT_EQ(job.result, kLoadFileSuccess);
        EXPECT_EQ(TestAsset::Constructed() - before, 5);
        EXPECT_FALSE(manager->HasPendingIntegration());

        // Preallocated IDs have no map entries, so the objects are found in the instance-ID map.
        std::vector<Object*> integrated;
        Object::FindAllDerivedObjectPointers(kTestAssetClassID, &integrated, false);
        ASSERT_EQ(integrated.size(), 5u);
        TestAsset* first = nullptr;
        // The objects come in no promised order, so the head of the chain is found by its text.
        for (Object* object : integrated)
            if (static_cast<TestAsset*>(object)->text == "item0")
                first = static_cast<TestAsset*>(object);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->threadAwoken);
        EXPECT_EQ(first->lastAwakeMode, int(kDidLoadFromDisk | kDidLoadThreaded));
        // An object counts as persistent if its ID has a map entry. Preallocated IDs have none, so
        // these objects arrive as scene objects.
        EXPECT_EQ(first->IsPersistent(), !preallocate);
        TestAsset* second = dynamic_cast<TestAsset*>(first->strong.GetObject());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->text, "item1");
        EXPECT_EQ(TestAsset::Constructed() - before, 5) << "references resolve to the integrated objects";
        // The next pass has to start without objects and without map entries: an entry left over
        // would keep its old ID inside the range and make the object persistent.
        DestroyAll();
        manager->RemoveFileMappings("level.assets");
    }
}

// The main data file holds the global managers, loaded one by one at start-up, beside the first
// level, which is then loaded as a whole file with a range.
TEST_F(PersistentManagerTest, WholeFileRangeKeepsTheIdentityOfObjectsLoadedBefore)
{
    WriteChain();
    // Local ID 3 is "item2", which refers to "item3" under local ID 4. Asking for its ID makes a
    // map entry, and the dereference below reads it on the main thread before the whole file is
    // loaded.
    const SInt32 knownID = manager->GetInstanceIDFromPathAndLocalID("level.assets", 3);
    TestAsset* known = dynamic_cast<TestAsset*>(PPtr<Object>(knownID, 0).GetObject());
    ASSERT_NE(known, nullptr);
    ASSERT_TRUE(known->IsPersistent());
    // Reading it mentioned the object it refers to, which gave that pair an ID too.
    const SInt32 mentionedID = known->strong.GetInstanceID();
    ASSERT_NE(mentionedID, 0);
    // Counted after that first read, so the load should add 5 - 1 = 4 objects.
    const int before = TestAsset::Constructed();

    LoaderJob job{manager, true};
    Thread thread;
    thread.Run(&LoadOnThread, &job);
    for (int frames = 0; !job.done && frames < 10000; ++frames)
    {
        manager->IntegrateWithinBudget(1.0);
        Thread::Sleep(0.001);
    }
    thread.WaitForExit();
    ASSERT_EQ(job.result, kLoadFileSuccess);
    EXPECT_EQ(manager->GetRemapper().GetPreallocatedFile(), -1) << "the range ends with the load";
    EXPECT_EQ(TestAsset::Constructed() - before, 4) << "the object loaded before is not read a second time";

    std::vector<Object*> loaded;
    Object::FindAllDerivedObjectPointers(kTestAssetClassID, &loaded, false);
    ASSERT_EQ(loaded.size(), 5u);
    for (Object* object : loaded)
    {
        TestAsset* asset = static_cast<TestAsset*>(object);
        SCOPED_TRACE(asset->text);
        // "item2" and "item3" had map entries before the range began, so they keep those IDs and
        // are persistent. "item0", "item1" and "item4" got range IDs.
        if (asset == known || asset->text == "item3")
        {
            EXPECT_EQ(asset->GetInstanceID(), asset == known ? knownID : mentionedID);
            EXPECT_TRUE(asset->IsPersistent());
        }
        else
        {
            EXPECT_FALSE(asset->IsPersistent()) << "the rest of the file arrives as scene objects";
        }
        // "item1" was read by the whole-file load, yet its reference has to lead to the object the
        // main thread read earlier.
        if (asset->text == "item1")
        {
            EXPECT_EQ(asset->strong.GetObject(), known) << "references reach the one object";
        }
    }
    DestroyAll();
    manager->RemoveFileMappings("level.assets");
}

TEST_F(PersistentManagerTest, LoadingThreadLookupsReadThroughTheIntegrationList)
{
    WriteChain(2);
    const SInt32 firstID = manager->GetInstanceIDFromPathAndLocalID("level.assets", 1);
    // The thread's function is a lambda without captures, as it must convert to a plain function
    // pointer, so input and results travel through this struct.
    struct Job
    {
        SInt32 id;
        Object* found = nullptr;
        Object* again = nullptr;
    } job{firstID};
    Thread thread;
    thread.Run([](void* data) -> void* {
        Job& j = *static_cast<Job*>(data);
        // The first lookup finds no object and reads it from the file; the result waits in the
        // integration list, where the second lookup meets it.
        j.found = InstanceIDToObjectThreadSafe(j.id);
        j.again = InstanceIDToObjectThreadSafe(j.id);
        return nullptr;
    }, &job);
    thread.WaitForExit();
    ASSERT_NE(job.found, nullptr);
    EXPECT_EQ(job.again, job.found) << "a second lookup takes the entry's object";
    // The main thread's map does not know the object yet, although the manager already reports it
    // as available.
    EXPECT_EQ(Object::IDToPointer(firstID), nullptr);
    EXPECT_TRUE(manager->IsObjectAvailable(firstID));

    // The main thread's read of the ID integrates the completed entry instead of reading again.
    const int before = TestAsset::Constructed();
    // Dereferencing on the main thread moves the waiting entry into the map, which is why the
    // count of constructed assets stays the same.
    EXPECT_EQ(PPtrDereference(firstID), job.found);
    EXPECT_EQ(TestAsset::Constructed(), before);
    EXPECT_EQ(Object::IDToPointer(firstID), job.found);
}

TEST_F(PersistentManagerTest, AnIncompleteEntryNeverGetsASecondObject)
{
    WriteChain(1);
    const SInt32 id = manager->GetInstanceIDFromPathAndLocalID("level.assets", 1);
    // The value 1 is no real object and not null either, so if the hook below did not run, the
    // comparison with the loaded object would fail.
    Object* duringThreadAwake = reinterpret_cast<Object*>(1);
    // Runs on the loading thread in the middle of the object's own load, and asks the manager for
    // the very ID being loaded.
    TestAsset::OnThreadAwake() = [&](TestAsset& asset) {
        // Its entry exists but is not completed: a read now must not make another object.
        duringThreadAwake = manager->ReadObject(asset.GetInstanceID());
    };
    const int before = TestAsset::Constructed();
    Object* loaded = nullptr;
    {
        LogCapture log;
        Thread thread;
        // The thread hands its result back through a pointer to loaded, which is read after the
        // join.
        struct Job { PersistentManager* manager; SInt32 id; Object** out; } job{manager, id, &loaded};
        thread.Run([](void* data) -> void* {
            Job& j = *static_cast<Job*>(data);
            *j.out = j.manager->ReadObjectThreaded(j.id);
            return nullptr;
        }, &job);
        thread.WaitForExit();
        // The loading thread reaching its own object while it reads it is no fault of the data:
        // it is handed the entry's object, and nothing is said.
        EXPECT_EQ(log.CountContaining("Activating object that has not been fully thread loaded."), 0u);
        EXPECT_EQ(log.Count(), 0u);
    }
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(duringThreadAwake, loaded);
    // Until now the object was only in the integration list; this puts it into the main thread's
    // map, where the last check looks for it.
    manager->IntegrateAllThreaded();
    EXPECT_EQ(TestAsset::Constructed() - before, 1);
    EXPECT_EQ(Object::IDToPointer(id), loaded);
}

// An object of a whole-file load that an earlier object's read has already fetched through a
// reference is skipped by the load without being made again, with and without an ID range.
TEST_F(PersistentManagerTest, AWholeFileLoadMakesNothingForAnObjectAReferenceFetchedBefore)
{
    for (const bool preallocate : { false, true })
    {
        SCOPED_TRACE(preallocate ? "with a range" : "without a range");
        WriteChain();
        Object* fetched = nullptr;
        // While "item0" is being read, the hook follows its reference and so fetches "item1"
        // before the load reaches it in the file. Without the skip, "item1" would be made twice
        // and the count would be 6.
        TestAsset::OnThreadAwake() = [&](TestAsset& asset) {
            if (asset.text == "item0")
                fetched = InstanceIDToObjectThreadSafe(asset.strong.GetInstanceID());
        };
        const int before = TestAsset::Constructed();
        LoaderJob job{manager, preallocate};
        Thread thread;
        thread.Run(&LoadOnThread, &job);
        for (int frames = 0; !job.done && frames < 10000; ++frames)
        {
            manager->IntegrateWithinBudget(1.0);
            Thread::Sleep(0.001);
        }
        thread.WaitForExit();
        // The hook refers to fetched, a local of this pass, so it is taken out before the pass
        // ends.
        TestAsset::OnThreadAwake() = nullptr;
        ASSERT_EQ(job.result, kLoadFileSuccess);
        EXPECT_EQ(TestAsset::Constructed() - before, 5) << "one object made per stored object";
        ASSERT_NE(fetched, nullptr);
        EXPECT_EQ(static_cast<TestAsset*>(fetched)->text, "item1");
        std::vector<Object*> loaded;
        Object::FindAllDerivedObjectPointers(kTestAssetClassID, &loaded, false);
        EXPECT_EQ(loaded.size(), 5u);
        for (Object* object : loaded)
        {
            const TestAsset* asset = static_cast<TestAsset*>(object);
            if (asset->text == "item0")
            {
                EXPECT_EQ(asset->strong.GetObject(), fetched) << "the reference reaches the one object";
            }
        }
        DestroyAll();
        manager->RemoveFileMappings("level.assets");
    }
}

// The main thread may take any completed object out of the list before its turn (by reading its
// ID); the others still integrate one at a time in the order they were read, and the list ends
// empty, whichever place the taken object had.
TEST_F(PersistentManagerTest, AnObjectTakenBeforeItsTurnLeavesTheOthersInReadOrder)
{
    WriteChain(4);
    std::vector<SInt32> ids;
    // The IDs are asked for before loading, so each pair has a map entry, and the load without a
    // range uses exactly these IDs.
    for (SInt32 localID = 1; localID <= 4; ++localID)
        ids.push_back(manager->GetInstanceIDFromPathAndLocalID("level.assets", localID));
    // Takes the first, an inner and the last object of the list, the places where removing an
    // entry can go wrong in different ways.
    for (std::size_t taken : {std::size_t(0), std::size_t(1), std::size_t(3)})
    {
        SCOPED_TRACE("taken: object " + std::to_string(taken + 1));
        // LoadOnThread does not fit here, as the main thread must act between reading and
        // integration. read says that the file has been read, go lets the loader continue, and
        // done says that its wait is over.
        struct Job
        {
            PersistentManager* manager;
            std::atomic<bool> read{false};
            std::atomic<bool> go{false};
            std::atomic<bool> done{false};
        } job{manager};
        Thread thread;
        thread.Run([](void* data) -> void* {
            Job& j = *static_cast<Job*>(data);
            LoadProgress progress;
            j.manager->LoadFileThreaded("level.assets", nullptr, nullptr, -1, false, &progress);
            j.read = true;
            while (!j.go)
                Thread::Sleep(0.001);
            j.manager->AllowIntegrationAndWait();
            j.done = true;
            return nullptr;
        }, &job);
        while (!job.read)
            Thread::Sleep(0.001);
        // All four objects exist by now, so any later increase would mean that one was read again.
        const int before = TestAsset::Constructed();
        // Integrates this one entry at once, although the loader has not allowed integration yet;
        // the other three keep waiting.
        Object* early = PPtrDereference(ids[taken]);
        ASSERT_NE(early, nullptr);
        EXPECT_EQ(Object::IDToPointer(ids[taken]), early);
        EXPECT_TRUE(manager->HasPendingIntegration());

        job.go = true;
        std::vector<SInt32> order;
        for (int frames = 0; !job.done && frames < 2000; ++frames)
        {
            // With a budget of 0 at most one object appears per frame, so looking after each frame
            // shows the order in which they were integrated.
            manager->IntegrateWithinBudget(0);
            for (SInt32 id : ids)
                if (id != ids[taken] && Object::IDToPointer(id) != nullptr
                    && std::find(order.begin(), order.end(), id) == order.end())
                    order.push_back(id);
            Thread::Sleep(0.001);
        }
        // Remembered before the fallback below, which lets the thread finish and set done, and
        // would hide that the list had not emptied by itself.
        const bool emptied = job.done;
        if (!emptied)
            manager->IntegrateAllThreaded();   // ends the thread's wait, so that the failure is reported
        thread.WaitForExit();
        EXPECT_TRUE(emptied) << "the list never emptied";
        // The file was read in the order of its local IDs, so the expected order is ids without
        // the one taken early.
        std::vector<SInt32> expected = ids;
        expected.erase(expected.begin() + std::ptrdiff_t(taken));
        EXPECT_EQ(order, expected);
        EXPECT_FALSE(manager->HasPendingIntegration());
        EXPECT_EQ(TestAsset::Constructed(), before) << "nothing is read twice";
        EXPECT_EQ(Object::IDToPointer(ids[taken]), early);
        DestroyAll();
        manager->RemoveFileMappings("level.assets");
        // Removing the mappings made the old IDs invalid, so the next pass asks for new ones.
        ids.clear();
        for (SInt32 localID = 1; localID <= 4; ++localID)
            ids.push_back(manager->GetInstanceIDFromPathAndLocalID("level.assets", localID));
    }
}

// Whatever runs and gaps a file's local IDs have, each stored object is found by its own ID and
// IDs between, before and after them are not found.
TEST_F(PersistentManagerTest, StoredObjectsAreFoundByLocalIDWithAnyNumbering)
{
    const std::vector<std::vector<SInt32>> layouts = {
        { 1, 2, 3, 4 },                  // one run from 1
        { 1, 2, 3, 100, 101, 102 },      // managers, then the level's run to the end
        { 5, 7, 9, 30 },                 // gaps everywhere
        { 2, 3, 50, 51, 52, 90 },        // runs in the middle only
        { 1, 3, 4, 5 },                  // a gap after the first
    };
    int file = 0;
    for (const std::vector<SInt32>& localIDs : layouts)
    {
        // Each layout gets a file of its own, so no mapping or open file of an earlier one can
        // answer for it.
        const std::string path = "numbered" + std::to_string(file++) + ".assets";
        SCOPED_TRACE(path);
        std::vector<std::pair<Object*, SInt32>> entries;
        // Text and value both carry the local ID, so an object found under the wrong ID would
        // show.
        for (SInt32 localID : localIDs)
            entries.push_back({ MakeAsset("object" + std::to_string(localID), localID), localID });
        ASSERT_TRUE(Write(path, entries));
        DestroyAll();
        for (SInt32 localID : localIDs)
        {
            EXPECT_EQ(manager->GetClassIDFromPathAndLocalID(path, localID), kTestAssetClassID) << localID;
            TestAsset* loaded = Load(path, localID);
            ASSERT_NE(loaded, nullptr) << localID;
            EXPECT_EQ(loaded->text, "object" + std::to_string(localID));
        }
        // The fixed numbers lie in or next to the gaps: 4, 99 and 103 surround the runs of the
        // second layout. Some of them are stored in other layouts, such as 4 in the first, and are
        // skipped there. The last two are the direct neighbours of the file's own ends.
        for (SInt32 absent : { 0, 4, 6, 8, 10, 99, 103, -1, localIDs.back() + 1, localIDs.front() - 1 })
        {
            if (std::find(localIDs.begin(), localIDs.end(), absent) == localIDs.end())
            {
                EXPECT_EQ(manager->GetClassIDFromPathAndLocalID(path, absent), -1) << absent;
            }
        }
        DestroyAll();
    }
}

TEST_F(PersistentManagerTest, FilesFromMemoryStayLoadedWhenUnusedFilesUnload)
{
    TestAsset* asset = MakeAsset("in memory", 5);
    SerializedFileWriter writer("bundle/data.assets");
    writer.AddObject(*asset, 1);
    dynamic_array<UInt8> bytes(kMemSerialization);
    ASSERT_TRUE(writer.WriteToBuffer(bytes));
    DestroyAll();
    // The file sits after 8 other bytes in the caller's block.
    std::vector<unsigned char> block(8, 0xEE);
    // The file starts at byte 8 of the block, so all positions inside it have to be counted from
    // there.
    block.insert(block.end(), bytes.begin(), bytes.end());
    unsigned char* blocks[] = {block.data()};

    // The last argument is the size of the whole block, including the 8 bytes in front of the
    // file.
    ASSERT_TRUE(manager->LoadFileFromMemory("bundle/data.assets", blocks, 8, block.size()));
    EXPECT_TRUE(manager->IsStreamLoaded("bundle/data.assets"));
    TestAsset* loaded = Load("bundle/data.assets", 1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->text, "in memory");

    WriteChain(1);
    ASSERT_NE(Load("level.assets", 1), nullptr);
    EXPECT_EQ(manager->GetOpenFileCount(), 2);
    // Neither file is in use. The one on disk can be closed and opened again, but nothing was
    // written to disk under the bundle's path, so closing that one would lose its contents.
    manager->UnloadUnusedFiles();
    EXPECT_TRUE(manager->IsFileOpen("bundle/data.assets"));
    EXPECT_FALSE(manager->IsFileOpen("level.assets"));
    EXPECT_EQ(manager->GetClassIDFromPathAndLocalID("level.assets", 1), kTestAssetClassID) << "reopens on demand";

    // Unloading a path that was never opened has no effect.
    manager->UnloadStream("never-opened");
    manager->UnloadStream("bundle/data.assets");
    EXPECT_FALSE(manager->IsStreamLoaded("bundle/data.assets"));
    EXPECT_FALSE(manager->IsFileOpen("bundle/data.assets"));
}

TEST_F(PersistentManagerTest, DestroyedObjectsLoseTheirFileIdentity)
{
    WriteChain(2);
    TestAsset* first = Load("level.assets", 1);
    ASSERT_NE(first, nullptr);
    const SInt32 id = first->GetInstanceID();
    // The object stays in memory but loses its tie to the file: the ID no longer maps to a pair,
    // and the file no longer offers local ID 1.
    manager->MakeObjectUnpersistent(id, kDestroyFromFile);
    EXPECT_FALSE(first->IsPersistent());
    FileObjectID fileID;
    EXPECT_FALSE(manager->InstanceIDToFileAndLocalID(id, fileID));
    EXPECT_FALSE(manager->GetSerializedFile(manager->PathToFileIndex(std::string("level.assets"), false))->IsAvailable(1));

    LogCapture log;
    EXPECT_FALSE(manager->ReloadFromDisk(first));
    EXPECT_EQ(log.CountContaining("Trying to reload asset from disk that is not stored on disk"), 1u);
    TestAsset* second = Load("level.assets", 2);
    ASSERT_NE(second, nullptr);
    // Changed in memory only, so a reload has to bring back the stored text in the same object.
    second->text = "changed";
    EXPECT_TRUE(manager->ReloadFromDisk(second));
    EXPECT_EQ(second->text, "item1");
}

// Destroying by instance ID drops the file identity whether the object is loaded or not, so a
// later dereference of the ID never reads the object back.
TEST_F(PersistentManagerTest, DestroyByInstanceIDDropsTheFileIdentityOfLoadedAndUnloadedObjects)
{
    WriteChain(2);
    TestAsset* loaded = Load("level.assets", 1);
    ASSERT_NE(loaded, nullptr);
    const SInt32 loadedID = loaded->GetInstanceID();
    // Loading "item0" mentions "item1" without reading it: the second object has an ID and could
    // be loaded, which the two checks below confirm.
    const SInt32 unloadedID = manager->GetInstanceIDFromPathAndLocalID("level.assets", 2);
    ASSERT_EQ(Object::IDToPointer(unloadedID), nullptr);
    ASSERT_TRUE(IsObjectLoadedOrLoadable(unloadedID));

    for (SInt32 id : { loadedID, unloadedID })
    {
        SCOPED_TRACE(id == loadedID ? "loaded" : "not loaded");
        DestroyObjectByInstanceID(id);
        FileObjectID fileID;
        EXPECT_FALSE(manager->InstanceIDToFileAndLocalID(id, fileID));
        // For the object that was not loaded this is the real test: with its file identity intact,
        // the dereference would read it from the file.
        EXPECT_EQ(PPtrDereference(id), nullptr);
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
        EXPECT_FALSE(IsObjectLoadedOrLoadable(id));
    }
}
