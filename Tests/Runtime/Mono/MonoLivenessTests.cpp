// The managed census over C# graphs (Tests/Runtime/Scripting/Managed/LivenessFixtures): the exact
// set of filter-class objects each graph reports, the filter, batch and report-once rules, the
// object words it must leave alone, collection held off for the census alone, deep graphs on the
// main thread's own stack, and censuses while another managed thread allocates and collects.

#include <atomic>
#include <climits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoLiveness.h"
#include "Tests/Runtime/Mono/LivenessFixtureImage.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

namespace
{
    // Null when the image did not load or has no such class in the LivenessFixtures namespace.
    MonoClass* LivenessFixtureClass(const char* name)
    {
        MonoImage* image = LivenessFixtureImage();
        return image ? mono_class_from_name(image, "LivenessFixtures", name) : nullptr;
    }

    // Invokes a static fixture method, found by name and argument count, with no argument or one
    // int. A missing method or a managed exception fails the test without ending it, since a fatal
    // ASSERT cannot be used in a function that returns a value.
    MonoObject* Call(const char* className, const char* method, int argumentCount = 0, int* argument = nullptr)
    {
        MonoClass* klass = LivenessFixtureClass(className);
        MonoMethod* found = klass ? mono_class_get_method_from_name(klass, method, argumentCount) : nullptr;
        EXPECT_NE(found, nullptr) << className << "." << method;
        if (found == nullptr)
            return nullptr;
        // mono_runtime_invoke takes a value-type argument as a pointer to the value, so the int's
        // address goes in unboxed.
        void* arguments[1] = { argument };
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(found, nullptr, argumentCount > 0 ? arguments : nullptr, &exception);
        EXPECT_EQ(exception, nullptr) << className << "." << method << " raised";
        return result;
    }

    MonoObject* Graph(const char* method) { return Call("Graphs", method); }
    MonoObject* Graph(const char* method, int value) { return Call("Graphs", method, 1, &value); }

    // What the census reported: wrapper IDs, the class names of everything else, batch sizes.
    // The callback reads object memory only: it runs inside the census.
    struct Report
    {
        // A multiset, so that an object reported twice shows as a duplicate instead of vanishing.
        std::multiset<int> ids;
        std::multiset<std::string> others;
        std::vector<int> batches;
        // Stays -1 when the callback never ran during the pass.
        int holdsDuringReports = -1;
    };

    // One census from liveness_state_new to liveness_state_free, with one Report for each pass.
    // Passes on the same Census share its state, so a later pass leaves out what an earlier one
    // reported. The state keeps this object's address for the callback, so a Census must stay
    // where it was built.
    struct Census
    {
        explicit Census(bool filtered = true, int capacity = 100)
        {
            // Needed without the filter too: Collect uses it to tell wrappers from everything
            // else.
            wrapperClass = LivenessFixtureClass("Wrapper");
            // For a class the offset counts from the start of the object, header included, so
            // Collect can add it straight to the object pointer.
            idOffset = mono_field_get_offset(mono_class_get_field_from_name(wrapperClass, "Id"));
            state = liveness_state_new(filtered ? wrapperClass : nullptr, capacity, &Collect, this);
        }
        // Ends the hold on collection that came with the state; a Census that lives on keeps the
        // collector off.
        ~Census() { liveness_state_free(state); }

        Report& FromStatics()
        {
            // Added before the walk because Collect writes into reports.back(). The returned
            // reference holds only until the next pass, whose emplace_back may move the reports.
            reports.emplace_back();
            liveness_from_statics(state);
            return reports.back();
        }

        Report& FromRoot(MonoObject* root)
        {
            reports.emplace_back();
            liveness_from_root(root, state);
            return reports.back();
        }

        // Called once for each batch, so a pass over 65 wrappers comes here twice, with counts 64
        // and 1. It is static to fit the plain function pointer and finds its Census through
        // userData.
        static void Collect(MonoObject** objects, int count, void* userData)
        {
            Census& census = *static_cast<Census*>(userData);
            Report& report = census.reports.back();
            report.batches.push_back(count);
            report.holdsDuringReports = LivenessCollectionHolds();
            for (int i = 0; i < count; ++i)
            {
                MonoClass* klass = mono_object_get_class(objects[i]);
                // True for Wrapper itself and classes derived from it; the false leaves interfaces
                // out of the check.
                if (mono_class_is_subclass_of(klass, census.wrapperClass, false))
                    report.ids.insert(*reinterpret_cast<const int*>(reinterpret_cast<const char*>(objects[i]) + census.idOffset));
                else
                    report.others.insert(mono_class_get_name(klass));
            }
        }

        MonoClass* wrapperClass;
        int idOffset;
        LivenessState* state;
        std::vector<Report> reports;
    };

    class ManagedCensusTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
            // the image.
            ASSERT_NE(LivenessFixtureImage(), nullptr) << "LivenessFixtures.dll did not load";
            // Static fields outlive a test, so a graph left in them would turn up in the next
            // census from statics.
            Call("Statics", "Reset");
        }
        void TearDown() override { Call("Statics", "Reset"); }
    };

    std::multiset<int> Ids(std::initializer_list<int> ids) { return std::multiset<int>(ids); }

    // One graph: the Graphs method that builds it, whether the walk starts at the object that
    // method returns or at the statics, and the wrapper IDs it must report. No ID appears in two
    // cases, so a stray one tells which graph it came from.
    struct GraphCase
    {
        const char* name;
        const char* build;
        bool fromRoot;
        std::multiset<int> expected;
    };

    TEST_F(ManagedCensusTest, EachGraphReportsExactlyItsWrappers)
    {
        const GraphCase cases[] = {
            { "a plain static field", "PlainStatic", false, Ids({ 1 }) },
            { "a static struct holding references", "StructStatic", false, Ids({ 2, 3 }) },
            { "a static array", "ArrayStatic", false, Ids({ 4, 5 }) },
            { "a static List<T>", "ListStatic", false, Ids({ 6, 7 }) },
            { "a static Dictionary<string, T>", "DictionaryStatic", false, Ids({ 8, 9 }) },
            { "a closed generic class, its field and its own static", "GenericStatic", false, Ids({ 10, 11 }) },
            { "a thread-static (in the thread's storage, not seen)", "ThreadStatic", false, Ids({}) },
            { "fields of parent classes", "ParentFields", true, Ids({ 20, 21, 22 }) },
            { "nested structs", "NestedStructs", true, Ids({ 23, 24 }) },
            { "an array of structs across a 64-element chunk", "StructArray", true, Ids({ 25, 26, 27, 28 }) },
            { "a jagged array", "JaggedArray", true, Ids({ 29, 30, 31 }) },
            { "a cycle", "Cycle", true, Ids({ 32, 33 }) },
            { "strings, enums and numbers around a wrapper", "StringsAndEnums", true, Ids({ 34 }) },
        };
        for (const GraphCase& graph : cases)
        {
            SCOPED_TRACE(graph.name);
            Call("Statics", "Reset");
            // The graph is finished before the census starts. From then on collection is held off,
            // so a root known only to this local cannot be collected during the walk.
            MonoObject* root = Graph(graph.build);
            Census census;
            ASSERT_NE(census.state, nullptr);
            Report& report = graph.fromRoot ? census.FromRoot(root) : census.FromStatics();
            EXPECT_EQ(report.ids, graph.expected);
            // The message is evaluated only when the check fails, that is when others has a first
            // element to read.
            EXPECT_TRUE(report.others.empty()) << "the filter let through " << *report.others.begin();
        }
    }

    TEST_F(ManagedCensusTest, NullFilterReportsEveryRecordedObjectButNoStringField)
    {
        // The same graph reports only wrapper 34 when filtered; here the three other objects must
        // come with it.
        MonoObject* root = Graph("StringsAndEnums");
        Census census(false);
        Report& report = census.FromRoot(root);
        // The string field is never followed; the string in an object field is a recorded object.
        const std::multiset<std::string> expected = { "Skipped", "String", "Int32[]" };
        EXPECT_EQ(report.others, expected);
        EXPECT_EQ(report.ids, Ids({ 34 }));
    }

    TEST_F(ManagedCensusTest, TheCoreLibrarysStaticsAreNotWalked)
    {
        Graph("CoreLibraryStatic");
        Census census(false);
        Report& report = census.FromStatics();
        // Array.Empty<Marker>() lives in a core-library static; OwnMarkers in ours.
        EXPECT_EQ(report.others.count("Marker[]"), 1u);
    }

    TEST_F(ManagedCensusTest, AnObjectReachedFromStaticsAndFromARootIsReportedOnce)
    {
        MonoObject* root = Graph("StaticsAndRoot");
        Census census;
        Report& fromStatics = census.FromStatics();
        Report& fromRoot = census.FromRoot(root);
        // Read through the vector, because the second pass may have moved the reports and left
        // fromStatics dangling.
        EXPECT_EQ(census.reports[0].ids, Ids({ 40 }));
        EXPECT_EQ(census.reports[1].ids, Ids({ 41 }));
        (void)fromStatics;
        (void)fromRoot;
        // A second pass over the same root finds nothing new.
        census.FromRoot(root);
        EXPECT_TRUE(census.reports[2].ids.empty());
        // With nothing to report the callback is not called at all, not even with a count of 0.
        EXPECT_TRUE(census.reports[2].batches.empty());
    }

    TEST_F(ManagedCensusTest, ReportsGoOutInBatchesOfAtMost64)
    {
        const struct
        {
            int objects;
            std::vector<int> batches;
        } cases[] = {
            { 0, {} }, { 1, { 1 } }, { 64, { 64 } }, { 65, { 64, 1 } }, { 129, { 64, 64, 1 } },
        };
        for (const auto& batch : cases)
        {
            SCOPED_TRACE(batch.objects);
            Call("Statics", "Reset");
            Graph("Batch", batch.objects);
            Census census;
            Report& report = census.FromStatics();
            EXPECT_EQ(report.batches, batch.batches);
            EXPECT_EQ((int)report.ids.size(), batch.objects);
            // The set drops repeats, so equal sizes prove that the IDs are distinct; the count
            // above would also accept one object reported twice in place of another.
            EXPECT_EQ((int)std::set<int>(report.ids.begin(), report.ids.end()).size(), batch.objects);
        }
    }

    TEST_F(ManagedCensusTest, InitialCapacitiesAreFourTimesAndOnceTheExpectedCount)
    {
        // Expected counts below 1000, negative ones included, are raised to 1000: 999 gives 4000
        // and 1000, while 5000 gives 20000 and 5000. The product for INT_MAX is taken in size_t,
        // as it would overflow an int.
        const struct
        {
            int expected;
            std::size_t visited;
            std::size_t stack;
        } cases[] = {
            { -5, 4000, 1000 }, { 10, 4000, 1000 }, { 999, 4000, 1000 }, { 1000, 4000, 1000 },
            { 5000, 20000, 5000 }, { INT_MAX, std::size_t(INT_MAX) * 4, std::size_t(INT_MAX) },
        };
        for (const auto& capacity : cases)
        {
            const LivenessCapacities result = LivenessInitialCapacities(capacity.expected);
            EXPECT_EQ(result.visited, capacity.visited) << capacity.expected;
            EXPECT_EQ(result.stack, capacity.stack) << capacity.expected;
        }
        // A census asked for every object there could be still starts (its reservation is capped).
        Census census(true, INT_MAX);
        EXPECT_NE(census.state, nullptr);
    }

    TEST_F(ManagedCensusTest, ObjectWordsStayUntouchedWhileAnotherThreadReadsThem)
    {
        MonoArray* sample = reinterpret_cast<MonoArray*>(Graph("Sample"));
        ASSERT_NE(sample, nullptr);
        const std::size_t count = mono_array_length(sample);
        std::vector<const std::uintptr_t*> objects;
        std::vector<std::uintptr_t> firstWords;
        for (std::size_t i = 0; i < count; ++i)
        {
            const std::uintptr_t* object = reinterpret_cast<const std::uintptr_t*>(mono_array_get(sample, MonoObject*, i));
            objects.push_back(object);
            // An object's first word is its vtable pointer. A census that marked visited objects
            // there would be caught by the reader, even if it restored the word before it ended.
            firstWords.push_back(__atomic_load_n(object, __ATOMIC_RELAXED));
        }

        std::atomic<bool> stop{ false };
        std::atomic<long> reads{ 0 };
        std::atomic<long> changed{ 0 };
        std::thread reader([&] {
            while (!stop.load())
            {
                for (std::size_t i = 0; i < objects.size(); ++i)
                    if (__atomic_load_n(objects[i], __ATOMIC_RELAXED) != firstWords[i])
                        ++changed;
                // Counts whole sweeps over the sample, not single loads.
                ++reads;
            }
        });
        // Without this wait the censuses could all finish before the reader had started.
        while (reads.load() == 0)
            std::this_thread::yield();
        // Censuses until the reader has swept the sample several times while they ran.
        const long readsBefore = reads.load();
        // The limit of 1000 rounds lets a starved reader fail the check on reads below instead of
        // looping forever.
        for (int round = 0; round < 1000 && reads.load() < readsBefore + 5; ++round)
        {
            Census census(false);
            census.FromStatics();
            census.FromRoot(reinterpret_cast<MonoObject*>(sample));
            // Index 1 is the pass from the sample; index 0 holds the statics. All 400 wrappers
            // show that the walk really visited the objects being watched.
            ASSERT_EQ(census.reports[1].ids.size(), 400u);
        }
        stop = true;
        reader.join();
        EXPECT_GE(reads.load(), readsBefore + 5);
        EXPECT_EQ(changed.load(), 0);
        MonoDomain* domain = mono_domain_get();
        for (std::size_t i = 0; i < objects.size(); ++i)
        {
            const MonoObject* object = reinterpret_cast<const MonoObject*>(objects[i]);
            // Compares with the runtime's own vtable for the class as well, since the saved words
            // alone would not show a mark that was there before they were taken.
            ASSERT_EQ(objects[i][0], firstWords[i]);
            ASSERT_EQ(reinterpret_cast<MonoVTable*>(objects[i][0]),
                mono_class_vtable(domain, mono_object_get_class(const_cast<MonoObject*>(object))));
        }
    }

    TEST_F(ManagedCensusTest, CollectionIsHeldOffForTheCensusAlone)
    {
        EXPECT_EQ(LivenessCollectionHolds(), 0);
        const int collectionsBefore = mono_gc_collection_count(0);
        CollectAllManagedGarbage();
        const int afterFirst = mono_gc_collection_count(0);
        // Shows that a request really moves the counter; otherwise the unchanged count during the
        // census would prove nothing.
        EXPECT_GT(afterFirst, collectionsBefore) << "a collection outside a census must run";
        Graph("PlainStatic");
        {
            // The inner block ends the census before the checks after it, which expect the hold to
            // be gone.
            Census census;
            EXPECT_EQ(LivenessCollectionHolds(), 1);
            CollectAllManagedGarbage();
            EXPECT_EQ(mono_gc_collection_count(0), afterFirst) << "a collection ran during the census";
            Report& report = census.FromStatics();
            EXPECT_EQ(report.holdsDuringReports, 1);
            EXPECT_EQ(report.ids, Ids({ 1 }));
        }
        EXPECT_EQ(LivenessCollectionHolds(), 0);
        CollectAllManagedGarbage();
        EXPECT_GT(mono_gc_collection_count(0), afterFirst) << "collection stayed off after the census";
    }

    TEST_F(ManagedCensusTest, DeepGraphsFinishOnTheMainThreadsStack)
    {
        // A walk that recursed would need a frame for each level: at only 100 bytes a frame, a
        // million nodes take 100 MB, far beyond a usual main thread stack.
        MonoObject* list = Graph("LinkedList", 1000000);
        MonoObject* arrays = Graph("NestedArrays", 100000);
        Census census;
        EXPECT_EQ(census.FromRoot(list).ids, Ids({ 50 }));
        // The second pass reuses the visited set of the first and must still report 51 alone.
        EXPECT_EQ(census.FromRoot(arrays).ids, Ids({ 51 }));
    }

    TEST_F(ManagedCensusTest, CensusesWhileAnotherThreadAllocatesAndCollects)
    {
        Graph("BigGraph", 100000);
        std::multiset<int> expected;
        // The graph must report the IDs 1000 to 1999, each once, in every round.
        for (int i = 0; i < 1000; ++i)
            expected.insert(1000 + i);
        Call("Churn", "Start");
        for (int round = 0; round < 20; ++round)
        {
            // Built and freed in each round, so the other thread can collect between two censuses
            // and each round starts with nothing visited.
            Census census(true, 100000);
            ASSERT_EQ(census.FromStatics().ids, expected) << "round " << round;
        }
        Call("Churn", "Stop");
        MonoClassField* rounds = mono_class_get_field_from_name(LivenessFixtureClass("Churn"), "Rounds");
        int churned = 0;
        // Read after Stop. A count above 0 shows that the churning thread did run; without it the
        // rounds could have passed with no other thread at work.
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), LivenessFixtureClass("Churn")), rounds, &churned);
        EXPECT_GT(churned, 0) << "the other thread never ran";
    }
}
