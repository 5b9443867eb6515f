/*
 * Builds short-lived MemoryManager instances, drives them through start-up, running and shutdown,
 * and checks which allocator holds each block. The label picks the allocator for a new block,
 * while a free finds the owner by searching for the address, so OwnerName can show where a block
 * really lives. ThreadInitialize on the building thread opens the running state, and ThreadCleanup
 * on that same thread deactivates the manager. Tests with workers pass an atomic step counter back
 * and forth, and plain variables are read only after a step or a join. Later tests use the
 * process-wide manager through the global operators and the ORVEL macros, so they compare against
 * counts taken beforehand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LabelAllocationCounts.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Tests/Runtime/Allocator/AllocatorTestUtilities.h"

namespace
{
    // A manager of its own, with this test's thread as its main thread.
    std::unique_ptr<MemoryManager> MakeManager(bool registerMainThread)
    {
        std::unique_ptr<MemoryManager> manager(new MemoryManager());
        // Until this call the manager has no allocators in its list and serves from its fallback;
        // passing false lets a test create blocks in that early state and register later.
        if (registerMainThread)
            manager->ThreadInitialize();
        return manager;
    }

    // Maps an address to its allocator's name by search, without a label. A pointer with no owner
    // gives "none", so a mismatch shows up as readable text and no std::string is built from null.
    std::string OwnerName(MemoryManager& manager, const void* p)
    {
        BaseAllocator* owner = manager.FindAllocatorContaining(p);
        return owner != nullptr ? owner->GetName() : "none";
    }
}

TEST(MemoryManager, LabelsAreServedByTheFallbackUntilTheMainThreadRegisters)
{
    std::unique_ptr<MemoryManager> manager = MakeManager(false);
    void* early = manager->Allocate(64, 16, kMemBaseObject);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(OwnerName(*manager, early), "ALLOC_FALLBACK");
    EXPECT_EQ(manager->GetAllocatorCount(), 0);

    manager->ThreadInitialize();
    void* late = manager->Allocate(64, 16, kMemBaseObject);
    EXPECT_EQ(OwnerName(*manager, late), "ALLOC_GAMEOBJECT");

    // The early block is found by search and freed in the fallback allocator.
    BaseAllocator* fallback = manager->GetFallbackAllocator();
    // Taken after the second allocation, so the only change measured is the free of the early
    // block. Used bytes count the requested 64, without header or padding.
    const size_t fallbackUsed = fallback->GetUsedBytes();
    manager->Deallocate(early, kMemBaseObject);
    EXPECT_EQ(fallback->GetUsedBytes(), fallbackUsed - 64);
    EXPECT_FALSE(fallback->Contains(early));
    manager->Deallocate(late, kMemBaseObject);
}

TEST(MemoryManager, RoutesEachLabelToItsAllocatorWhileRunning)
{
    std::unique_ptr<MemoryManager> manager = MakeManager(true);

    // The order matters beyond this test: the memory report prints the thread stack allocator
    // first, and the out-of-memory test compares that beginning literally. The fallback is absent
    // from the list although kMemStaticString is routed to it.
    const char* const expectedOrder[] = { "ALLOC_TEMP_THREAD", "ALLOC_DEFAULT", "IOS new_delete",
                                          "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER" };
    ASSERT_EQ(manager->GetAllocatorCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(manager->GetAllocatorAtIndex(i)->GetName(), expectedOrder[i]);

    const struct { MemLabelId label; const char* allocator; } routes[] = {
        { kMemDefault, "ALLOC_DEFAULT" }, { kMemSTL, "ALLOC_DEFAULT" }, { kMemWinRTTLS, "ALLOC_DEFAULT" },
        { kMemNewDelete, "IOS new_delete" },
        { kMemDynamicGeometry, "ALLOC_GFX" }, { kMemGeometry, "ALLOC_GFX" }, { kMemTexture, "ALLOC_GFX" },
        { kMemBaseObject, "ALLOC_GAMEOBJECT" },
        { kMemProfiler, "ALLOC_PROFILER" }, { kMemMemoryProfilerString, "ALLOC_PROFILER" },
        { kMemStaticString, "ALLOC_FALLBACK" },
        { kMemLabelSeperator, "ALLOC_TEMP_THREAD" }, { kMemDefaultTemp, "ALLOC_TEMP_THREAD" },
        { kMemWinRTTLSTemp, "ALLOC_TEMP_THREAD" },
    };
    // Each route is checked twice: by asking for the label's allocator, and by allocating a block
    // and searching for its owner. The second check would catch an Allocate that takes another
    // path than GetAllocator.
    for (const auto& route : routes)
    {
        BaseAllocator* allocator = manager->GetAllocator(route.label);
        ASSERT_NE(allocator, nullptr) << route.label;
        EXPECT_STREQ(allocator->GetName(), route.allocator) << GetMemLabelName(route.label);
        void* p = manager->Allocate(24, 16, route.label);
        EXPECT_EQ(OwnerName(*manager, p), route.allocator) << GetMemLabelName(route.label);
        manager->Deallocate(p, route.label);
    }
    // The end marker is not a label to allocate under: it gets neither an allocator nor memory,
    // and it does not drop to the fallback.
    EXPECT_EQ(manager->GetAllocator(kMemLabelCount), nullptr);
    EXPECT_EQ(manager->Allocate(16, 16, kMemLabelCount), nullptr);

    // Shutdown: every label from the fallback again; blocks of the old allocators are ignored.
    void* survivor = manager->Allocate(32, 16, kMemDefault);
    // Called on the thread that registered first, this deactivates the whole manager and not just
    // the thread. From here even temporary labels resolve to the fallback.
    manager->ThreadCleanup();
    EXPECT_TRUE(manager->IsDeactivated());
    EXPECT_STREQ(manager->GetAllocator(kMemBaseObject)->GetName(), "ALLOC_FALLBACK");
    EXPECT_STREQ(manager->GetAllocator(kMemDefaultTemp)->GetName(), "ALLOC_FALLBACK");
    // Created after the shutdown so that it records only what the late free reports. A running
    // manager logs a pointer it does not know; a deactivated one must stay silent.
    LogRecorder log;
    manager->Deallocate(survivor, kMemDefault);
    EXPECT_TRUE(log.GetEntries().empty());
}

TEST(MemoryManager, LabelNamesCoverBothHalves)
{
    // The temporary half repeats the first half 89 places higher: 0 becomes 89, 2 becomes 91 and
    // 87 becomes 176. Label 88 separates the halves, and numbers outside 0 to 176, such as 177 and
    // -1, read as "Custom".
    const struct { MemLabelId label; const char* name; } names[] = {
        { 0, "Default" }, { 2, "NewDelete" }, { 35, "BaseObject" }, { 87, "WinRTTLS" }, { 88, "MemLabelSeperator" },
        { 89, "DefaultTemp" }, { 91, "NewDeleteTemp" }, { 176, "WinRTTLSTemp" }, { 177, "Custom" }, { -1, "Custom" },
    };
    for (const auto& entry : names)
        EXPECT_STREQ(GetMemLabelName(entry.label), entry.name) << entry.label;
    EXPECT_EQ(GetTempLabel(kMemFile), kMemFileTemp);
    EXPECT_EQ(kMemFileTemp - kMemFile, 89);
}

TEST(MemoryManager, RoundsAlignmentUpBeforeTheAllocatorSeesIt)
{
    // Requests go up to the next power of two with a floor of 16: 1 and 4 give 16, 17 gives 32, 33
    // gives 64, and a power of two from 16 up stays as it is.
    const struct { int requested; int rounded; } cases[] = {
        { 1, 16 }, { 4, 16 }, { 16, 16 }, { 17, 32 }, { 20, 32 }, { 32, 32 }, { 33, 64 }, { 4096, 4096 },
    };
    std::unique_ptr<MemoryManager> manager = MakeManager(true);
    for (const auto& c : cases)
    {
        EXPECT_EQ(RoundUpMemoryAlignment(c.requested), c.rounded) << c.requested;
        void* p = manager->Allocate(40, c.requested, kMemDefault);
        ASSERT_NE(p, nullptr);
        // Both the address and the header are checked, because the header must hold the rounded
        // value: a request for 20 stores 32.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % uintptr_t(c.rounded), 0u) << c.requested;
        EXPECT_EQ(AllocationHeader::GetAlignment(p), c.rounded) << c.requested;
        manager->Deallocate(p, kMemDefault);
    }
}

TEST(MemoryManager, TemporaryLabelOfAnUnregisteredThreadComesFromTheDefaultAllocator)
{
    std::unique_ptr<MemoryManager> manager = MakeManager(true);
    std::string owner;
    // This thread never calls ThreadInitialize, so it has no stack of its own, and the temporary
    // label has to be served from a heap allocator. The free uses the same temporary label and
    // still has to find that block.
    std::thread worker([&] {
        void* p = manager->Allocate(128, 16, kMemDefaultTemp);
        owner = OwnerName(*manager, p);
        manager->Deallocate(p, kMemDefaultTemp);
    });
    // The join orders the worker's write to owner before the read below.
    worker.join();
    EXPECT_EQ(owner, "ALLOC_DEFAULT");
}

TEST(MemoryManager, MainThreadTemporaryBlockFreedElsewhereIsFreedAtTheNextDefaultAllocation)
{
    std::unique_ptr<MemoryManager> manager = MakeManager(true);
    // Fetched on the main thread, where the temporary label resolves to the thread stack
    // allocator; an unregistered thread would be handed the default allocator here.
    BaseAllocator* temp = manager->GetAllocator(kMemTempAlloc);
    void* block = manager->Allocate(64, 16, kMemTempAlloc);
    ASSERT_EQ(temp->GetUsedBytes(), 64u);

    std::thread worker([&] { manager->Deallocate(block, kMemTempAlloc); });
    worker.join();
    EXPECT_EQ(temp->GetUsedBytes(), 64u);   // queued, not freed by the worker

    // An allocation under an unrelated, non-temporary label is enough to drain the main thread's
    // queue, so used bytes fall from 64 to 0 without another temporary request.
    void* other = manager->Allocate(16, 16, kMemDefault);
    EXPECT_EQ(temp->GetUsedBytes(), 0u);
    EXPECT_EQ(temp->GetAllocationCount(), 0);
    manager->Deallocate(other, kMemDefault);
}

TEST(MemoryManager, WorkerTemporaryBlockFreedByAnotherThreadIsFreedByItsOwner)
{
    std::unique_ptr<MemoryManager> manager = MakeManager(true);
    // Step 1 means the block pointer is ready, step 2 means the other thread has freed it. The
    // atomic also makes the plain pointer visible across the threads.
    std::atomic<int> step(0);
    void* block = nullptr;
    size_t usedAfterQueue = 0, usedAfterNextAllocation = 0;

    std::thread owner([&] {
        manager->ThreadInitialize();
        block = manager->Allocate(200, 16, kMemFileTemp);
        step = 1;
        while (step != 2)
            std::this_thread::yield();
        // Read before the owner allocates again: the foreign free is only queued, so all 200 bytes
        // still count.
        StackAllocator* stack = manager->GetCurrentThreadStackAllocator();
        usedAfterQueue = stack->GetUsedBytes();
        // The owner empties its queue before it serves the request, so the count goes from 200 to
        // 0 and then to 8. Had the queue been left alone, it would read 208.
        void* next = manager->Allocate(8, 16, kMemFileTemp);
        usedAfterNextAllocation = stack->GetUsedBytes();
        manager->Deallocate(next, kMemFileTemp);
        manager->ThreadCleanup();
    });
    while (step != 1)
        std::this_thread::yield();
    // The main thread's own stack does not hold it; the owner's does.
    manager->Deallocate(block, kMemFileTemp);
    // Set only after Deallocate has returned, so the owner's reading is certain to come after the
    // block was queued.
    step = 2;
    owner.join();

    EXPECT_EQ(usedAfterQueue, 200u);
    EXPECT_EQ(usedAfterNextAllocation, 8u);
}

TEST(MemoryManager, PointersNoAllocatorOwnsNeverReachTheSystemHeap)
{
    std::unique_ptr<MemoryManager> manager = MakeManager(true);
    GuardedPage page;
    ASSERT_TRUE(page.IsValid());
    static char staticBuffer[64];
    char stackBuffer[64];
    void* live = manager->Allocate(256, 16, kMemDefault);

    // The system heap would abort on any of these; the guarded page faults on a header read.
    void* const foreign[] = { page.Start(), staticBuffer + 16, stackBuffer, static_cast<char*>(live) + 32 };
    LogRecorder log;
    for (void* p : foreign)
    {
        EXPECT_EQ(manager->FindAllocatorContaining(p), nullptr);
        // These labels lead to five different allocators, so each free path has to reject the
        // pointer by itself. Every attempt logs once, giving 4 pointers times 5 labels, or 20
        // entries.
        for (MemLabelId label : { kMemDefault, kMemNewDelete, kMemBaseObject, kMemDefaultTemp, kMemStaticString })
            manager->Deallocate(p, label);
        // An unknown pointer has no size to copy from, so the call gives null instead of a fresh
        // block, and logs its own message once per pointer.
        EXPECT_EQ(manager->Reallocate(p, 512, 16, kMemDefault), nullptr);
    }
    EXPECT_EQ(log.Count("Freeing a pointer that no allocator owns"), 4 * 5);
    EXPECT_EQ(log.Count("Reallocating a pointer that no allocator owns"), 4);

    // The live block is unharmed.
    EXPECT_EQ(OwnerName(*manager, live), "ALLOC_DEFAULT");
    EXPECT_EQ(manager->GetPtrSize(live), 256u);
    manager->Deallocate(live, kMemDefault);
}

TEST(MemoryManager, ReallocateMovesBlocksBetweenAllocators)
{
    std::unique_ptr<MemoryManager> manager = MakeManager(false);
    // Allocated before the thread registers, so it comes from the fallback. The byte pattern
    // written next shows whether the move copies all 100 old bytes.
    char* early = static_cast<char*>(manager->Allocate(100, 16, kMemDefault));
    for (int i = 0; i < 100; ++i)
        early[i] = char(i);
    manager->ThreadInitialize();

    // The fallback's block goes to the default allocator with its contents.
    char* moved = static_cast<char*>(manager->Reallocate(early, 300, 16, kMemDefault));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(OwnerName(*manager, moved), "ALLOC_DEFAULT");
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], char(i));
    EXPECT_FALSE(manager->GetFallbackAllocator()->Contains(early));

    // A failed reallocation leaves the block as it was.
    EXPECT_EQ(manager->Reallocate(moved, size_t(1) << 40, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory), nullptr);
    EXPECT_EQ(manager->GetPtrSize(moved), 300u);
    EXPECT_EQ(moved[99], char(99));
    manager->Deallocate(moved, kMemDefault);
}

TEST(MemoryManager, OutOfMemoryReportsTheRequestAndEveryAllocator)
{
    std::unique_ptr<MemoryManager> manager = MakeManager(true);
    // The report shows the request after rounding: an alignment of 20 appears as 32, and 2^40
    // appears as 1099511627776. The thread stack allocator already reserves 65536 bytes before any
    // temporary block exists.
    const std::string expectedStart =
        "Could not allocate memory: System out of memory!\n"
        "Trying to allocate: 1099511627776B with 32 alignment. MemoryLabel: Texture\n"
        "Allocation happend at: Line:42 in Loader.cpp\n"
        "Memory overview\n\n"
        "\n[ ALLOC_TEMP_THREAD ] used: 0B | peak: 0B | reserved: 65536B \n";

    LogRecorder log;
    // With the return-null option failure is an expected answer, so nothing is logged. The same
    // request without the option also returns null here, but leaves exactly one entry.
    EXPECT_EQ(manager->Allocate(size_t(1) << 40, 20, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, "Loader.cpp", 42), nullptr);
    EXPECT_TRUE(log.GetEntries().empty());

    EXPECT_EQ(manager->Allocate(size_t(1) << 40, 20, kMemTexture, kAllocateOptionNone, "Loader.cpp", 42), nullptr);
    std::vector<std::string> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].substr(0, expectedStart.size()), expectedStart);
    for (const char* name : { "ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER" })
        EXPECT_NE(entries[0].find(std::string("[ ") + name + " ] used: "), std::string::npos) << name;
    // The report walks the allocator list, which does not contain the fallback.
    EXPECT_EQ(entries[0].find("ALLOC_FALLBACK"), std::string::npos);
}

// The overview and the out-of-memory report print each allocator's used, peak and reserved
// bytes; a heap allocator reserves a block's size + header + padding (127 bytes for 100).
TEST(MemoryManager, OverviewPrintsUsedPeakAndReservedBytesOfEachAllocator)
{
    std::unique_ptr<MemoryManager> manager = MakeManager(true);
    void* block = manager->Allocate(100, 16, kMemProfiler);
    ASSERT_NE(block, nullptr);
    // Used and peak count the requested 100 bytes; reserved adds 27 bytes of header and padding.
    // The same line must appear in the overview and in the out-of-memory report, so the two have
    // to agree on their format.
    const std::string line = "\n[ ALLOC_PROFILER ] used: 100B | peak: 100B | reserved: 127B \n";
    std::string overview;
    manager->MemoryOverview(overview);
    EXPECT_NE(overview.find(line), std::string::npos) << overview;

    LogRecorder log;
    EXPECT_EQ(manager->Allocate(size_t(1) << 40, 16, kMemTexture, kAllocateOptionNone, "Loader.cpp", 9), nullptr);
    std::vector<std::string> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].find(line), std::string::npos) << entries[0];

    manager->Deallocate(block, kMemProfiler);
    overview.clear();
    manager->MemoryOverview(overview);
    // The freed block waits in this thread's cache: still held, at its raw size class.
    EXPECT_NE(overview.find("\n[ ALLOC_PROFILER ] used: 0B | peak: 100B | reserved: "), std::string::npos) << overview;
}

TEST(MemoryManager, OutOfMemoryReportIsBuiltWithoutAllocating)
{
    std::unique_ptr<MemoryManager> manager = MakeManager(true);
    MemoryManager& global = GetMemoryManager();
    // Counts live blocks in every allocator of this manager, in its fallback and in the
    // process-wide fallback, since a hidden allocation made through global new could land outside
    // the manager under test.
    auto countAll = [&] {
        int count = global.GetFallbackAllocator()->GetAllocationCount() + manager->GetFallbackAllocator()->GetAllocationCount();
        for (int i = 0; i < manager->GetAllocatorCount(); ++i)
            count += manager->GetAllocatorAtIndex(i)->GetAllocationCount();
        return count;
    };
    static char buffer[MemoryManager::kOutOfMemoryReportSize];
    // Taken after all set-up, directly before the call, so a difference can come only from
    // building the report.
    const int before = countAll();
    // The returned length leaves out the terminating zero, as strlen does.
    const size_t length = manager->FormatOutOfMemoryReport(buffer, sizeof(buffer), 10, 16, kMemFile, 7, "f.cpp");
    EXPECT_EQ(countAll(), before);
    EXPECT_EQ(strlen(buffer), length);

    // A short buffer is cut, never overrun.
    char small[40];
    memset(small, 'x', sizeof(small));
    // The limit includes the terminator: of 32 bytes, 31 hold text and index 31 holds the zero.
    // The array is 40 bytes long, so the 'x' at index 32 reveals a write past the limit.
    EXPECT_EQ(manager->FormatOutOfMemoryReport(small, 32, 10, 16, kMemFile, 7, "f.cpp"), 31u);
    EXPECT_EQ(small[31], 0);
    EXPECT_EQ(small[32], 'x');
}

TEST(MemoryManager, TotalsCountTheHeapAllocatorsAndEveryThreadStack)
{
    std::unique_ptr<MemoryManager> manager = MakeManager(true);
    // The totals are compared relative to this value. The three blocks add 1000 + 500 + 300 =
    // 1800, the last of them from the thread stack.
    const size_t before = manager->GetTotalUsedBytes();
    void* a = manager->Allocate(1000, 16, kMemDefault);
    void* b = manager->Allocate(500, 16, kMemTexture);
    void* t = manager->Allocate(300, 16, kMemTempAlloc);
    EXPECT_EQ(manager->GetTotalUsedBytes(), before + 1800);
    // Usage is kept per allocator, not per label: nothing was allocated under kMemGeometry, but it
    // shares ALLOC_GFX with kMemTexture and so reports the texture's 500 bytes.
    EXPECT_EQ(manager->GetUsedBytesOfLabel(kMemGeometry), 500u);
    manager->Deallocate(t, kMemTempAlloc);
    manager->Deallocate(b, kMemTexture);
    manager->Deallocate(a, kMemDefault);
    EXPECT_EQ(manager->GetTotalUsedBytes(), before);
}

// Each manager's temporary allocator takes a per-thread table index and gives it back when it
// goes, so a process may build any number of managers in turn (the table has 32 entries).
TEST(MemoryManager, ManagersBuiltInTurnEachServeTemporaryLabelsFromTheThreadStack)
{
    // Another manager in the process may already hold an index, so the counts are compared with
    // this value and not with zero.
    const int takenBefore = TLSAllocatorDetail::GetTakenTableIndexCount();
    // Three times the table size gives 96 rounds. If a manager kept its index when destroyed, the
    // table would run out within the first 33 and the assertion on the index would fail.
    for (int i = 0; i < 3 * TLSAllocatorDetail::kMaxThreadAllocators; ++i)
    {
        std::unique_ptr<MemoryManager> manager = MakeManager(true);
        ASSERT_LT(manager->GetTempAllocator()->GetTableIndex(), TLSAllocatorDetail::kMaxThreadAllocators) << "manager " << i;
        void* p = manager->Allocate(64, 16, kMemTempAlloc);
        ASSERT_EQ(OwnerName(*manager, p), "ALLOC_TEMP_THREAD") << "manager " << i;
        manager->Deallocate(p, kMemTempAlloc);
        // While the manager lives exactly one index is taken; it is released when the unique_ptr
        // goes at the end of the round, without a call to ThreadCleanup.
        EXPECT_EQ(TLSAllocatorDetail::GetTakenTableIndexCount(), takenBefore + 1);
    }
    EXPECT_EQ(TLSAllocatorDetail::GetTakenTableIndexCount(), takenBefore);
}

// A worker that stays registered with a manager that shut down: it gets the fallback for every
// label, still frees its old temporary blocks in its own stack, and its entry in the per-thread
// table is stale for the next manager that takes the same index.
TEST(MemoryManager, WorkerOfAShutDownManagerGetsTheFallbackAndItsEntryIsStaleForTheNextManager)
{
    std::unique_ptr<MemoryManager> first = MakeManager(true);
    const int index = first->GetTempAllocator()->GetTableIndex();
    // Declared empty before the worker starts because the lambda captures it by reference. The
    // main thread fills it between steps 3 and 4, and the worker does not touch it before step 4.
    std::unique_ptr<MemoryManager> second;
    std::atomic<int> step(0);
    auto waitFor = [&](int value) { while (step != value) std::this_thread::yield(); };

    bool oldBlockInOwnStack = false, fallbackServedTemp = false, fallbackServedDefault = false;
    // Starts at 1 so that the expected 0 can come only from the worker's reading.
    size_t usedAfterFrees = 1;
    bool staleForSecond = false, secondServesFromDefault = false, secondHasOwnStack = false;
    std::thread worker([&] {
        first->ThreadInitialize();
        StackAllocator* firstStack = first->GetCurrentThreadStackAllocator();
        void* old = first->Allocate(100, 16, kMemFileTemp);
        oldBlockInOwnStack = firstStack != nullptr && firstStack->Contains(old);
        step = 1;
        waitFor(2);   // the main thread shut the first manager down

        void* temp = first->Allocate(48, 16, kMemFileTemp);
        void* plain = first->Allocate(48, 16, kMemDefault);
        // Must be asked before the blocks are freed, as Contains reports only live blocks.
        fallbackServedTemp = first->GetFallbackAllocator()->Contains(temp);
        fallbackServedDefault = first->GetFallbackAllocator()->Contains(plain);
        first->Deallocate(temp, kMemFileTemp);
        first->Deallocate(plain, kMemDefault);
        // The block predates the shutdown, yet its stack still belongs to this registered thread,
        // so the free is carried out and the stack drops to 0. Blocks of the former heap
        // allocators are ignored at this stage.
        first->Deallocate(old, kMemFileTemp);
        usedAfterFrees = firstStack->GetUsedBytes();
        step = 3;
        waitFor(4);   // the second manager exists, on the same table index

        // The worker's table entry at this index still belongs to the first manager. The second
        // must notice that and report no stack, or it would hand out memory from the other
        // manager's stack.
        staleForSecond = second->GetCurrentThreadStackAllocator() == nullptr;
        secondServesFromDefault = std::string(second->GetAllocator(kMemTempAlloc)->GetName()) == "ALLOC_DEFAULT";
        // Registering replaces the stale entry with a new stack, which must differ from the first
        // manager's and hold the new block.
        second->ThreadInitialize();
        StackAllocator* secondStack = second->GetCurrentThreadStackAllocator();
        void* fresh = second->Allocate(64, 16, kMemTempAlloc);
        secondHasOwnStack = secondStack != nullptr && secondStack != firstStack && secondStack->Contains(fresh);
        second->Deallocate(fresh, kMemTempAlloc);
        second->ThreadCleanup();
    });
    waitFor(1);
    // The worker is still registered at this point: shutting down does not wait for other threads
    // to clean up.
    first->ThreadCleanup();
    ASSERT_TRUE(first->IsDeactivated());
    step = 2;
    waitFor(3);
    // The first manager is deactivated but not yet destroyed, so taking the same index again shows
    // that shutdown alone gives it back.
    second = MakeManager(true);
    EXPECT_EQ(second->GetTempAllocator()->GetTableIndex(), index) << "the index was given back and taken again";
    step = 4;
    worker.join();

    EXPECT_TRUE(oldBlockInOwnStack);
    EXPECT_TRUE(fallbackServedTemp);
    EXPECT_TRUE(fallbackServedDefault);
    EXPECT_EQ(usedAfterFrees, 0u);
    EXPECT_TRUE(staleForSecond);
    EXPECT_TRUE(secondServesFromDefault);
    EXPECT_TRUE(secondHasOwnStack);
}

namespace
{
    // Exits with 0 when, after the main thread shut the process-wide manager down, a worker that
    // stays registered gets new temporary memory from the fallback through the inline paths and
    // still frees its earlier block in its own stack.
    void CheckWorkerAfterProcessShutdownAndExit()
    {
        // This must come before the worker registers, because the first thread to register becomes
        // the main thread, whose unregistering deactivates the manager.
        MemoryManager::RegisterThread();
        MemoryManager& manager = GetMemoryManager();
        std::atomic<int> step(0);
        // A plain bool is enough because step hands it over: the worker uses it before step 1 and
        // after step 2, the main thread in between and again after the join.
        bool ok = true;
        std::thread worker([&] {
            MemoryManager::RegisterThread();
            StackAllocator* stack = manager.GetCurrentThreadStackAllocator();
            void* before = ORVEL_MALLOC(kMemTempAlloc, 64);
            ok = ok && stack != nullptr && stack->Contains(before);
            step = 1;
            while (step != 2)
                std::this_thread::yield();
            void* after = ORVEL_MALLOC(kMemTempAlloc, 64);
            ok = ok && manager.GetFallbackAllocator()->Contains(after) && !stack->Contains(after);
            ORVEL_FREE(kMemTempAlloc, after);
            // Freed after the shutdown through the same macro as the fallback block, although the
            // two lie in different allocators; the address decides, not the label.
            ORVEL_FREE(kMemTempAlloc, before);
            ok = ok && stack->GetUsedBytes() == 0;
            MemoryManager::UnregisterThread();
        });
        while (step != 1)
            std::this_thread::yield();
        MemoryManager::UnregisterThread();
        ok = ok && manager.IsDeactivated();
        step = 2;
        worker.join();
        // Ends the process without running static destructors or exit handlers, so the exit code
        // reflects only the checks above and no teardown runs against the deactivated manager.
        std::_Exit(ok ? 0 : 1);
    }
}

// In a fresh process, since it shuts the process-wide manager down.
TEST(MemoryManager, RegisteredWorkerGetsTheFallbackAfterTheProcessManagerShutsDown)
{
    // The threadsafe style runs the test binary again for the child instead of continuing in a
    // forked copy, so the process-wide manager starts unused and the parent's stays active.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckWorkerAfterProcessShutdownAndExit(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------------------------
// The process-wide manager and the global operators

TEST(GlobalNewDelete, EveryOperatorNewCountsUnderNewDeleteAndNoOtherLabel)
{
    if (!IsGlobalNewDeleteRouted())
        GTEST_SKIP() << "sanitizer build: the sanitizer owns operator new";
    // Earlier code in the process has already used operator new, so only the growth is checked:
    // plain, array, nothrow and aligned forms add one each, 4 in all.
    const uint64_t before = GetLabelAllocationCount(kMemNewDelete);
    const uint64_t bystander = GetLabelAllocationCount(kMemFMOD);
    // Direct calls of the operators: a new-expression whose block is never used may be elided.
    void* blocks[] = {::operator new(24), ::operator new[](12), ::operator new(8, std::nothrow),
        ::operator new(64, std::align_val_t(64))};
    ::operator delete(blocks[0]);
    ::operator delete[](blocks[1]);
    ::operator delete(blocks[2]);
    ::operator delete(blocks[3], std::align_val_t(64));
    // Frees leave the running count where it is.
    EXPECT_EQ(GetLabelAllocationCount(kMemNewDelete), before + 4);
    EXPECT_EQ(GetLabelAllocationCount(kMemFMOD), bystander);
    // The end marker has no counter, and the lookup answers 0 for it.
    EXPECT_EQ(GetLabelAllocationCount(MemLabelId(kMemLabelCount)), 0u);
}

TEST(GlobalNewDelete, OperatorNewGoesThroughTheManagerUnderNewDelete)
{
    if (!IsGlobalNewDeleteRouted())
        GTEST_SKIP() << "sanitizer build: the sanitizer owns operator new";
    MemoryManager& manager = GetMemoryManager();
    // C++ requires a non-null pointer even for size 0, so the block must be real and have an
    // owner.
    void* p = ::operator new(0);
    BaseAllocator* owner = manager.FindAllocatorContaining(p);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner, manager.GetAllocator(kMemNewDelete));
    // Which allocator serves kMemNewDelete depends on whether the process-wide manager has been
    // registered yet; the exact size is checked only for the fallback.
    if (owner == manager.GetFallbackAllocator())
    {
        EXPECT_EQ(owner->GetPtrSize(p), 4u);   // size 0 becomes 4
    }
    // Kept as an integer because the pointer value may not be used after the delete. The empty asm
    // statement makes the compiler treat the number as possibly changed, so it cannot link it back
    // to the freed block.
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    ::operator delete(p);
    asm volatile("" : "+r"(address));   // only the address is asked about, never the memory
    EXPECT_EQ(manager.FindAllocatorContaining(reinterpret_cast<void*>(address)), nullptr);

    // An alignment above the default for new makes the compiler pick the aligned operator, so this
    // covers that path through an ordinary new-expression.
    struct alignas(128) Wide { char bytes[128]; };
    Wide* wide = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 128, 0u);
    EXPECT_NE(manager.FindAllocatorContaining(wide), nullptr);
    delete wide;

    std::vector<int> values(1000, 7);
    EXPECT_NE(manager.FindAllocatorContaining(values.data()), nullptr);
}

TEST(GlobalNewDelete, ExhaustionThrowsAndTheNothrowFormsGiveNull)
{
    if (!IsGlobalNewDeleteRouted())
        GTEST_SKIP() << "sanitizer build: the sanitizer owns operator new";
    volatile size_t hugeSize = size_t(1) << 46;   // not a constant the compiler could fold away
    const size_t huge = hugeSize;
    // Storing into a volatile object counts as a visible effect, which keeps the compiler from
    // dropping the allocation together with its exception.
    static void* volatile sink;
    EXPECT_THROW(sink = new char[huge], std::bad_alloc);
    EXPECT_THROW(sink = ::operator new(huge), std::bad_alloc);
    (void)sink;
    EXPECT_EQ(new (std::nothrow) char[huge], nullptr);
    EXPECT_EQ(::operator new(huge, std::align_val_t(64), std::nothrow), nullptr);
}

namespace
{
    struct Base { virtual ~Base() {} int a = 1; };
    struct Other { virtual ~Other() {} int b = 2; };
    // Base is the second base class, so it sits behind Other in the object and a Base pointer does
    // not equal the block's address. The virtual destructors let a delete through Base run
    // ~Derived.
    struct Derived : Other, Base { static int destroyed; ~Derived() override { ++destroyed; } };
    int Derived::destroyed = 0;
}

TEST(GlobalNewDelete, LabelledObjectsAndContainers)
{
    // The counter is static and would keep its value when the test is repeated in one process.
    Derived::destroyed = 0;

    MemoryManager& manager = GetMemoryManager();
    Derived* object = ORVEL_NEW(Derived, kMemBaseObject)();
    EXPECT_EQ(manager.FindAllocatorContaining(object), manager.GetAllocator(kMemBaseObject));
    Base* base = object;   // not the start of the block
    // The allocator knows blocks only by their start, so the delete has to get from the Base part
    // back to the whole object before freeing. The counter of 1 and the missing owner show that
    // both the destructor and the free took place.
    ORVEL_DELETE(base, kMemBaseObject);
    EXPECT_EQ(Derived::destroyed, 1);
    EXPECT_EQ(manager.FindAllocatorContaining(object), nullptr);

    std::vector<int, stl_allocator<int, kMemDynamicArray> > values;
    for (int i = 0; i < 100; ++i)
        values.push_back(i);
    EXPECT_EQ(manager.FindAllocatorContaining(values.data()), manager.GetAllocator(kMemDynamicArray));
    // A map allocates tree nodes and not pairs, so the allocator has to convert to the node type
    // for this to compile and work.
    std::map<int, int, std::less<int>, stl_allocator<std::pair<const int, int>, kMemRenderer> > table;
    table[3] = 4;
    EXPECT_EQ(table[3], 4);
}

TEST(GpuAllocations, DuplicateRegistrationWarnsAndKeepsTheFirstRecord)
{
    // Only the addresses serve, as keys for the records; the values are never read.
    int first, second;
    const size_t countBefore = GetGpuAllocationCount();
    const size_t bytesBefore = GetGpuAllocatedBytes();
    RegisterGpuAllocation(&first, 100, nullptr, "Buffer.cpp", 10);
    // Started after the first registration so that the single expected entry must come from the
    // duplicate.
    LogRecorder log;
    RegisterGpuAllocation(&first, 200, &second, "Texture.cpp", 20);
    char expected[256];
    // How %p prints depends on the C library, so the expected text is formatted at run time with
    // the same conversion. It names the stored record first, then the rejected call.
    snprintf(expected, sizeof(expected),
        "allocation 0x%p already registered @ Buffer.cpp:l10 size 100; now calling from Texture.cpp:l20 size 200?",
        static_cast<const void*>(&first));
    ASSERT_EQ(log.GetEntries().size(), 1u);
    EXPECT_EQ(log.GetEntries()[0], expected);
    // The duplicate changes neither total: one record and 100 bytes are added, not 200 or 300.
    EXPECT_EQ(GetGpuAllocationCount(), countBefore + 1);
    EXPECT_EQ(GetGpuAllocatedBytes(), bytesBefore + 100);

    // Null removes no record, so together the two calls bring the count back exactly to where it
    // began.
    UnregisterGpuAllocation(nullptr);
    UnregisterGpuAllocation(&first);
    EXPECT_EQ(GetGpuAllocationCount(), countBefore);
}
