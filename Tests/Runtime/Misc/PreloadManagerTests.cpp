#include "Runtime/Misc/PreloadManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iterator>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    // Written from both threads.
    class Record
    {
    public:
        void Add(const std::string& entry)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Entries.push_back(entry);
        }
        std::vector<std::string> Get()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Entries;
        }
        void Clear()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Entries.clear();
        }

    private:
        std::mutex m_Mutex;
        std::vector<std::string> m_Entries;
    };

    Record& Calls()
    {
        static Record record;
        return record;
    }

    // Records its two parts with the thread they ran on.
    class RecordingOperation : public PreloadManagerOperation
    {
    public:
        RecordingOperation(const std::string& name, int priority, bool hasMainThreadPart = true)
            : m_Name(name), m_HasMainThreadPart(hasMainThreadPart)
        {
            SetPriority(priority);
        }

        void Perform() override
        {
            char threadName[32] = {};
            pthread_getname_np(pthread_self(), threadName, sizeof(threadName));
            Calls().Add("perform " + m_Name + (CurrentThreadIsMainThread() ? " main" : std::string(" on ") + threadName));
            if (onPerform)
                onPerform();
        }
        void IntegrateMainThread() override
        {
            Calls().Add("integrate " + m_Name + (CurrentThreadIsMainThread() ? " main" : " other"));
        }
        bool HasIntegrateMainThread() override { return m_HasMainThreadPart; }
        bool MustCompleteNextFrame() override { return mustCompleteNextFrame; }
        bool GetAllowSceneActivation() override { return allowActivation.load(); }
        void SetAllowSceneActivation(bool allow) override { allowActivation.store(allow); }

        std::function<void()> onPerform;
        bool mustCompleteNextFrame = false;
        std::atomic<bool> allowActivation{ true };

    private:
        std::string m_Name;
        bool m_HasMainThreadPart;
    };

    // Owners are told on the main thread only; an entry made elsewhere says so.
    std::string OffMainThreadMark()
    {
        return CurrentThreadIsMainThread() ? std::string() : std::string(" off the main thread");
    }

    void Completed(Object* object, void* userData)
    {
        Calls().Add(std::string("completed ") + static_cast<const char*>(userData) + " " + object->GetName() + OffMainThreadMark());
    }

    void CleanedUp(void* userData)
    {
        Calls().Add(std::string("cleanup ") + static_cast<const char*>(userData) + OffMainThreadMark());
    }

    std::vector<std::string> Entries(std::initializer_list<const char*> entries)
    {
        return std::vector<std::string>(entries.begin(), entries.end());
    }

    // The entries of one operation ("<what> <name> ..."), in order. The two threads interleave
    // different operations' entries freely; one operation's entries are ordered.
    std::vector<std::string> EntriesOf(const std::string& name)
    {
        std::vector<std::string> out;
        for (const std::string& entry : Calls().Get())
        {
            const std::size_t space = entry.find(' ');
            if (entry.compare(space + 1, name.size() + 1, name + " ") == 0 || entry.substr(space + 1) == name)
                out.push_back(entry);
        }
        return out;
    }

    std::vector<std::string> Performed()
    {
        std::vector<std::string> out;
        for (const std::string& entry : Calls().Get())
            if (entry.rfind("perform ", 0) == 0)
                out.push_back(entry);
        return out;
    }

    // Steps the main thread until the condition holds; false after 10 s, a bound for a load that
    // never gets there, far above what the slowest passing run takes (under the thread sanitizer on a busy
    // machine, with wake-ups dropped, a step can wait out several 0.1 s intervals).
    bool StepUntil(PreloadManager& manager, const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            manager.UpdatePreloadingSingleStep(false);
            Thread::Sleep(0.001);
        }
        return true;
    }

    class PreloadManagerTest : public ObjectModelTest::ObjectModelFixture
    {
    protected:
        void SetUp() override
        {
            ObjectModelFixture::SetUp();
            Calls().Clear();
            owner = ObjectModelTest::MakeGameObject("Owner");
        }
        void TearDown() override
        {
            manager.Stop();
            // A test that dropped wake-ups and failed before it took them back leaves them on for
            // the tests after it otherwise.
            GetLoadingWakeup().SetDropSignalsForTesting(false);
            for (RecordingOperation* operation : operations)
                operation->Release();
            DestroySingleObject(owner);
        }

        RecordingOperation* Make(const char* name, int priority = 0, bool hasMainThreadPart = true)
        {
            RecordingOperation* operation = new RecordingOperation(name, priority, hasMainThreadPart);
            operations.push_back(operation);
            return operation;
        }
        RecordingOperation* Queue(const char* name, int priority = 0, bool hasMainThreadPart = true)
        {
            RecordingOperation* operation = Make(name, priority, hasMainThreadPart);
            operation->SetCoroutineCallback(&Completed, owner, const_cast<char*>(name), &CleanedUp);
            manager.AddToQueue(operation);
            return operation;
        }

        PreloadManager manager;
        std::vector<RecordingOperation*> operations;
        GameObject* owner = nullptr;
    };
}

TEST(PreloadManagerBudget, FollowsThePriorityClass)
{
    const struct { int priorityClass; double seconds; } cases[] = {
        { 0, 0.002 }, { 1, 0.004 }, { 2, 0.010 }, { 4, 0.050 }, { 3, 0.004 }, { -1, 0.004 }, { 9, 0.004 },
    };
    for (const auto& entry : cases)
        EXPECT_DOUBLE_EQ(PreloadManager::GetIntegrationBudget(entry.priorityClass), entry.seconds) << entry.priorityClass;
}

TEST(PreloadLevelObjects, KeepsLevelObjectsAndOnlyTheManagersOfTheMode)
{
    ObjectModelTest::EnsureObjectModel();
    const std::vector<SInt32> localIDs = { 1, 2, 3, 4, 5, 6 };
    const std::vector<int> classIDs = { ClassID(TimeManager), ClassID(GameObject), ClassID(RenderSettings),
        ClassID(Transform), ClassID(LightmapSettings), ClassID(InputManager) };
    EXPECT_EQ(PreloadLevelOperation::SelectLevelObjects(localIDs, classIDs, PreloadLevelOperation::kLoadLevel),
        (std::vector<SInt32>{ 2, 3, 4, 5 }));
    EXPECT_EQ(PreloadLevelOperation::SelectLevelObjects(localIDs, classIDs, PreloadLevelOperation::kLoadMainData),
        (std::vector<SInt32>{ 2, 3, 4, 5 }));
    EXPECT_EQ(PreloadLevelOperation::SelectLevelObjects(localIDs, classIDs, PreloadLevelOperation::kLoadAdditiveLevel),
        (std::vector<SInt32>{ 2, 4, 5 }));
}

TEST_F(PreloadManagerTest, EmptyQueueIsNotLoadingAndWaitReturnsAtOnce)
{
    EXPECT_FALSE(manager.IsLoading());
    const auto start = std::chrono::steady_clock::now();
    manager.WaitForAllAsyncOperationsToComplete();
    manager.UpdatePreloading();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.015);
    EXPECT_FALSE(manager.IsThreadRunning());
}

TEST_F(PreloadManagerTest, RunsHighestPriorityFirstAndEqualPrioritiesInArrivalOrder)
{
    manager.SetThreadPriority(Thread::kHighPriority);
    Queue("a");
    Queue("b");
    RecordingOperation* urgent = Queue("urgent", 5);
    Queue("c");
    EXPECT_TRUE(manager.IsLoading());
    EXPECT_EQ(urgent->GetRetainCount(), 2);

    manager.WaitForAllAsyncOperationsToComplete();

    // Starting the thread sets below-normal priority, whatever was asked for before.
    EXPECT_EQ(manager.GetThreadPriority(), Thread::kBelowNormalPriority);
    EXPECT_EQ(Performed(), Entries({ "perform urgent on OrvelPreload", "perform a on OrvelPreload",
        "perform b on OrvelPreload", "perform c on OrvelPreload" }));
    EXPECT_EQ(EntriesOf("a"), Entries({ "perform a on OrvelPreload", "integrate a main", "completed a Owner", "cleanup a" }));
    for (RecordingOperation* operation : operations)
    {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
        // The queue's reference is released once the owner is told.
        EXPECT_EQ(operation->GetRetainCount(), 1);
        EXPECT_FALSE(operation->HasCoroutineCallback());
    }
    EXPECT_FALSE(manager.IsLoading());
}

TEST_F(PreloadManagerTest, OperationWithoutMainThreadPartCompletesOnceOnTheMainThread)
{
    RecordingOperation* operation = Queue("plain", 0, false);
    ASSERT_TRUE(StepUntil(manager, [&] { return operation->IsDone(); }));
    for (int i = 0; i < 3; ++i)
        manager.UpdatePreloadingSingleStep(false);
    EXPECT_EQ(Calls().Get(), Entries({ "perform plain on OrvelPreload", "completed plain Owner", "cleanup plain" }));
    EXPECT_EQ(operation->GetRetainCount(), 1);
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameWaitsForEveryQueuedOperation)
{
    RecordingOperation* background = Queue("background");
    RecordingOperation* urgent = Queue("urgent");
    urgent->mustCompleteNextFrame = true;

    manager.UpdatePreloading();

    EXPECT_TRUE(background->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_EQ(manager.GetQueuedOperationCount(), 0);
    const std::vector<std::string> calls = Calls().Get();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "completed background Owner"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "completed urgent Owner"), 1);
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameCountsTheOperationAlreadyOnTheThread)
{
    std::atomic<bool> performing{ false };
    RecordingOperation* urgent = Queue("urgent");
    urgent->mustCompleteNextFrame = true;
    urgent->onPerform = [&] {
        performing = true;
        Thread::Sleep(0.03);
    };
    // The thread has taken it off the queue: only the current operation says the frame must wait.
    ASSERT_TRUE(StepUntil(manager, [&] { return performing.load(); }));
    EXPECT_EQ(manager.GetQueuedOperationCount(), 0);

    manager.UpdatePreloading();

    EXPECT_TRUE(urgent->IsDone());
    EXPECT_EQ(EntriesOf("urgent"), Entries({ "perform urgent on OrvelPreload", "integrate urgent main", "completed urgent Owner", "cleanup urgent" }));
}

TEST_F(PreloadManagerTest, DisallowedActivationHoldsTheThreadUntilAllowed)
{
    RecordingOperation* held = Queue("held");
    held->allowActivation = false;
    RecordingOperation* next = Queue("next");
    next->mustCompleteNextFrame = true;

    // The next frame must complete everything, but the held operation blocks the thread: the
    // wait returns and leaves it pending instead of spinning forever. Should it spin, a watchdog
    // releases the held operation after two seconds so that the test fails instead of hanging.
    std::atomic<bool> returned{ false };
    std::atomic<bool> watchdogFired{ false };
    std::thread watchdog([&] {
        for (int i = 0; i < 200 && !returned.load(); ++i)
            Thread::Sleep(0.01);
        if (!returned.load())
        {
            watchdogFired = true;
            held->allowActivation = true;
        }
    });
    manager.UpdatePreloading();
    returned = true;
    watchdog.join();
    ASSERT_FALSE(watchdogFired.load()) << "the wait ended only because the held operation was released";
    EXPECT_TRUE(manager.HasWaitingOperation());
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(next->IsDone());
    EXPECT_TRUE(manager.IsLoading());

    // A wake-up of the thread that did not come from the main-thread part (as after a failed
    // semaphore wait) must not finish the operation.
    manager.WakePreloadThread();
    Thread::Sleep(0.02);
    manager.UpdatePreloadingSingleStep(false);
    EXPECT_TRUE(manager.HasWaitingOperation());
    EXPECT_FALSE(held->IsDone());
    EXPECT_EQ(Calls().Get(), Entries({ "perform held on OrvelPreload" }));

    held->allowActivation = true;
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(next->IsDone());
    EXPECT_EQ(Performed(), Entries({ "perform held on OrvelPreload", "perform next on OrvelPreload" }));
    EXPECT_EQ(EntriesOf("held"), Entries({ "perform held on OrvelPreload", "integrate held main", "completed held Owner", "cleanup held" }));
    EXPECT_EQ(EntriesOf("next"), Entries({ "perform next on OrvelPreload", "integrate next main", "completed next Owner", "cleanup next" }));
}

TEST_F(PreloadManagerTest, StoppingForcesTheWaitingPartAndCancelsQueuedOperations)
{
    RecordingOperation* held = Queue("held");
    held->allowActivation = false;
    ASSERT_TRUE(StepUntil(manager, [&] { return manager.HasWaitingOperation(); }));
    RecordingOperation* queued = Queue("queued");

    manager.Stop();

    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_TRUE(held->IsDone());
    EXPECT_FALSE(queued->IsDone());
    EXPECT_EQ(Calls().Get(), Entries({
        "perform held on OrvelPreload", "integrate held main", "completed held Owner", "cleanup held",
        "cleanup queued" }));
    EXPECT_EQ(held->GetRetainCount(), 1);
    EXPECT_EQ(queued->GetRetainCount(), 1);
    EXPECT_FALSE(manager.IsLoading());
}

TEST_F(PreloadManagerTest, StoppingBeforeTheThreadStartedCancelsTheQueue)
{
    RecordingOperation* queued = Queue("queued");
    manager.Stop();
    EXPECT_EQ(Calls().Get(), Entries({ "cleanup queued" }));
    EXPECT_EQ(queued->GetRetainCount(), 1);
    EXPECT_FALSE(manager.IsThreadRunning());
}

TEST_F(PreloadManagerTest, LockIntegrationExcludesThePreloadThread)
{
    std::atomic<bool> locked{ false };
    RecordingOperation* slow = Queue("slow", 0, false);
    slow->onPerform = [&] {
        Thread::Sleep(0.03);
        // The main thread cannot have taken the lock while this thread works.
        Calls().Add(locked.load() ? "lock held during perform" : "perform finished");
    };
    ASSERT_TRUE(StepUntil(manager, [&] { return !Calls().Get().empty(); }));
    EXPECT_TRUE(manager.IsLoading());
    manager.LockIntegration();
    locked = true;
    const std::vector<std::string> afterLock = Calls().Get();
    ASSERT_GE(afterLock.size(), 2u);
    EXPECT_EQ(afterLock[1], "perform finished");

    // While the main thread holds it, the thread does not perform a new operation (it is woken
    // by the queue, picks it up and then waits for the lock).
    RecordingOperation* later = Queue("later", 0, false);
    Thread::Sleep(0.15);
    EXPECT_TRUE(EntriesOf("later").empty());
    EXPECT_TRUE(manager.IsLoading());
    manager.UnlockIntegration();
    ASSERT_TRUE(StepUntil(manager, [&] { return later->IsDone(); }));
}

// Every wait is woken by the change it waits for. The idle thread starts on a queued operation
// and a stop ends an idle thread without any timed wait running out; the timed-out count can
// only move here when a wake-up is missed.
TEST_F(PreloadManagerTest, QueuingAndStoppingWakeTheIdleThreadWithoutTimedWaits)
{
    WakeupEvent& wakeup = GetLoadingWakeup();
    RecordingOperation* first = Queue("first", 0, false);
    ASSERT_TRUE(StepUntil(manager, [&] { return first->IsDone(); }));
    // The thread is idle now, waiting for the next operation.
    std::atomic<std::uint64_t> timedOutAtPerform{ 0 };
    RecordingOperation* second = Make("second", 0, false);
    second->onPerform = [&] { timedOutAtPerform = wakeup.GetTimedOutWaitCount(); };
    const std::uint64_t before = wakeup.GetTimedOutWaitCount();
    manager.AddToQueue(second);
    ASSERT_TRUE(StepUntil(manager, [&] { return second->IsDone(); }));
    EXPECT_EQ(timedOutAtPerform.load(), before) << "the idle thread went on only after its wait ran out";

    const std::uint64_t beforeStop = wakeup.GetTimedOutWaitCount();
    manager.Stop();
    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_EQ(wakeup.GetTimedOutWaitCount(), beforeStop);
}

// A thread started ahead of its work waits idle, takes the first operation as soon as it is
// queued (no wait running out) and is started only once; after a stop it can be started again.
TEST_F(PreloadManagerTest, ThreadStartedAheadOfWorkTakesTheFirstOperationAtOnce)
{
    WakeupEvent& wakeup = GetLoadingWakeup();
    ASSERT_TRUE(manager.StartThread());
    EXPECT_TRUE(manager.IsThreadRunning());
    EXPECT_TRUE(manager.StartThread());
    EXPECT_EQ(manager.GetQueuedOperationCount(), 0);

    const std::uint64_t before = wakeup.GetTimedOutWaitCount();
    std::atomic<std::uint64_t> timedOutAtPerform{ 0 };
    RecordingOperation* first = Make("first");
    first->onPerform = [&] { timedOutAtPerform = wakeup.GetTimedOutWaitCount(); };
    first->SetCoroutineCallback(&Completed, owner, const_cast<char*>("first"), &CleanedUp);
    manager.AddToQueue(first);
    ASSERT_TRUE(StepUntil(manager, [&] { return first->IsDone(); }));
    EXPECT_EQ(timedOutAtPerform.load(), before) << "the started thread went on only after its idle wait ran out";
    EXPECT_EQ(EntriesOf("first"),
        Entries({ "perform first on OrvelPreload", "integrate first main", "completed first Owner", "cleanup first" }));

    manager.Stop();
    EXPECT_FALSE(manager.IsThreadRunning());
    ASSERT_TRUE(manager.StartThread());
    RecordingOperation* second = Queue("second", 0, false);
    ASSERT_TRUE(StepUntil(manager, [&] { return second->IsDone(); }));
    EXPECT_EQ(EntriesOf("second"), Entries({ "perform second on OrvelPreload", "completed second Owner", "cleanup second" }));
}

// Frame-exact loading: however long the thread's part takes, an operation queued before a frame
// is read, integrated and told done in that frame, with or without a main-thread part. An
// operation held for activation does not hold the frames: they go on at once, and the operation
// completes in the first frame after it is allowed.
TEST_F(PreloadManagerTest, FrameExactLoadingCountsFramesNotReadTime)
{
    manager.SetFrameExactLoading(true);
    struct Case { const char* name; bool mainThreadPart; int framesToDone; };
    const Case cases[] = { { "slow", true, 1 }, { "slow-no-part", false, 1 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingOperation* operation = Make(c.name, 0, c.mainThreadPart);
        operation->onPerform = [] { Thread::Sleep(0.05); };
        operation->SetCoroutineCallback(&Completed, owner, const_cast<char*>(c.name), &CleanedUp);
        manager.AddToQueue(operation);
        int frames = 0;
        while (!operation->IsDone() && frames < 10)
        {
            manager.UpdatePreloading();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToDone);
    }

    RecordingOperation* held = Queue("held");
    held->allowActivation = false;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 5; ++frame)
        manager.UpdatePreloading();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0)
        << "frames waited for an operation that waits for them";
    EXPECT_FALSE(held->IsDone());
    EXPECT_TRUE(manager.HasWaitingOperation());
    held->allowActivation = true;
    manager.UpdatePreloading();
    EXPECT_TRUE(held->IsDone());
    EXPECT_EQ(EntriesOf("held"), Entries({ "perform held on OrvelPreload", "integrate held main", "completed held Owner", "cleanup held" }));
}

// Start-up waits for a started thread's set-up: the wait ends set up, woken by the thread (or,
// with its wake-up lost, after its interval); a thread that is not running is not waited for.
TEST_F(PreloadManagerTest, WaitingForTheThreadsSetUpEndsWithTheThreadReady)
{
    EXPECT_FALSE(manager.WaitForThreadSetUp()) << "no thread runs yet";
    WakeupEvent& wakeup = GetLoadingWakeup();
    for (const bool dropSignals : { false, true })
    {
        SCOPED_TRACE(dropSignals ? "wake-ups lost" : "woken");
        wakeup.SetDropSignalsForTesting(dropSignals);
        ASSERT_TRUE(manager.StartThread());
        EXPECT_TRUE(manager.WaitForThreadSetUp());
        EXPECT_TRUE(manager.IsThreadSetUp());
        // Set up, the thread takes a queued operation at once.
        RecordingOperation* queued = Queue(dropSignals ? "lost" : "woken");
        ASSERT_TRUE(StepUntil(manager, [&] { return queued->IsDone(); }));
        manager.Stop();
        wakeup.SetDropSignalsForTesting(false);
        EXPECT_FALSE(manager.IsThreadSetUp()) << "a stopped thread is not set up";
        EXPECT_FALSE(manager.WaitForThreadSetUp());
    }
}

// A wake-up that never comes costs each wait its old interval and nothing more: with every
// signal dropped, loads, the integration lock and a stop still finish.
TEST_F(PreloadManagerTest, LostWakeUpsNeverHangALoad)
{
    WakeupEvent& wakeup = GetLoadingWakeup();
    wakeup.SetDropSignalsForTesting(true);
    const std::uint64_t before = wakeup.GetTimedOutWaitCount();
    RecordingOperation* a = Queue("a");
    RecordingOperation* b = Queue("b", 0, false);
    b->mustCompleteNextFrame = true;
    manager.UpdatePreloading();
    EXPECT_TRUE(a->IsDone());
    EXPECT_TRUE(b->IsDone());

    RecordingOperation* c = Queue("c");
    ASSERT_TRUE(StepUntil(manager, [&] { return manager.HasWaitingOperation(); }));
    // Taking the lock runs the waiting part; the thread then finishes the operation.
    manager.LockIntegration();
    manager.UnlockIntegration();
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(c->IsDone());
    manager.Stop();
    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_GT(wakeup.GetTimedOutWaitCount(), before);
    wakeup.SetDropSignalsForTesting(false);
    EXPECT_EQ(EntriesOf("c"), Entries({ "perform c on OrvelPreload", "integrate c main", "completed c Owner", "cleanup c" }));
}

// The step that runs an operation's main-thread part finishes it: its owner hears of it in that
// step, and nothing is loading any more, without waiting for the loading thread to be woken. The
// thread goes on with the next operation.
TEST_F(PreloadManagerTest, TheStepThatRunsTheMainThreadPartCompletesTheOperation)
{
    for (const char* name : { "first", "second", "third" })
    {
        SCOPED_TRACE(name);
        RecordingOperation* operation = Make(name);
        operation->SetCoroutineCallback(&Completed, owner, const_cast<char*>(name), &CleanedUp);
        manager.AddToQueue(operation);
        ASSERT_TRUE(StepUntil(manager, [&] { return manager.HasWaitingOperation(); }));
        manager.UpdatePreloadingSingleStep(false);
        EXPECT_TRUE(operation->IsDone());
        EXPECT_FALSE(manager.IsLoading());
        EXPECT_EQ(EntriesOf(name), Entries({ (std::string("perform ") + name + " on OrvelPreload").c_str(),
            (std::string("integrate ") + name + " main").c_str(), (std::string("completed ") + name + " Owner").c_str(),
            (std::string("cleanup ") + name).c_str() }));
    }
}

// The main thread's waits for the loading thread do the work they were given instead of sleeping,
// on the main thread, a slice at a time, and still end as soon as the thread is done: a load whose
// read takes 50 ms gives the work its slices, none longer than a millisecond, and completes. Work
// that answers that nothing is left is not asked again, in this wait or later ones.
TEST_F(PreloadManagerTest, WaitsDoTheirWorkInSlicesAndEndWithTheLoad)
{
    struct Work
    {
        int calls = 0, offMainThread = 0;
        double longestBudget = 0.0;
        bool moreLeft = true;
    };
    static Work work;
    work = Work();
    SetPreloadWaitWork([](double budget) {
        ++work.calls;
        work.offMainThread += CurrentThreadIsMainThread() ? 0 : 1;
        work.longestBudget = std::max(work.longestBudget, budget);
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(budget);
        while (std::chrono::steady_clock::now() < until) {}
        return work.moreLeft;
    });

    RecordingOperation* slow = Make("slow");
    slow->onPerform = [] { Thread::Sleep(0.05); };
    slow->SetCoroutineCallback(&Completed, owner, const_cast<char*>("slow"), &CleanedUp);
    manager.AddToQueue(slow);
    const auto start = std::chrono::steady_clock::now();
    manager.WaitForAllAsyncOperationsToComplete();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(slow->IsDone());
    EXPECT_EQ(EntriesOf("slow"), Entries({ "perform slow on OrvelPreload", "integrate slow main", "completed slow Owner", "cleanup slow" }));
    // Usually dozens; a busy machine may hold the main thread through most of the read.
    EXPECT_GE(work.calls, 1) << "the 50 ms wait did not do its work";
    EXPECT_EQ(work.offMainThread, 0);
    EXPECT_GT(work.longestBudget, 0.0);
    EXPECT_LE(work.longestBudget, 0.001);
    EXPECT_LT(waited, 1.0) << "the work held the wait past the load";

    // Nothing left after the first call: never asked again.
    work = Work();
    work.moreLeft = false;
    for (const char* name : { "first", "second" })
    {
        RecordingOperation* operation = Make(name);
        operation->onPerform = [] { Thread::Sleep(0.02); };
        manager.AddToQueue(operation);
        manager.WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsDone()) << name;
    }
    EXPECT_LE(work.calls, 1);
    SetPreloadWaitWork(nullptr);
}

// A wait does no more of its work once the loading thread has signalled: the work is never asked
// again while the operation the wait was for stands published for its main-thread part. (Work that
// went on until the wait's interval ran out would hold every hand-over up to 20 ms.) Each read
// ends while the main thread is inside a wait doing its work, so that the interval has time left.
TEST_F(PreloadManagerTest, WaitsStopTheirWorkOnceTheLoadingThreadHasSignalled)
{
    struct Work
    {
        PreloadManager* manager = nullptr;
        std::atomic<int> calls{ 0 };
        std::atomic<bool> readEnded{ false };
        std::atomic<std::uint64_t> signalsAtReadEnd{ 0 };
        int callsAfterSignal = 0;
    };
    static Work work;
    work.manager = &manager;
    work.calls = 0;
    work.readEnded = false;
    work.callsAfterSignal = 0;
    SetPreloadWaitWork([](double budget) {
        if (work.readEnded.load() && work.manager->HasWaitingOperation() &&
            GetLoadingWakeup().GetSignalCount() != work.signalsAtReadEnd.load())
            ++work.callsAfterSignal;
        ++work.calls;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(budget);
        while (std::chrono::steady_clock::now() < until) {}
        return true;
    });

    const char* const names[] = { "a", "b", "c", "d", "e" };
    for (const char* name : names)
    {
        RecordingOperation* operation = Make(name);
        operation->onPerform = [] {
            const int callsAtStart = work.calls.load();
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (work.calls.load() < callsAtStart + 2 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            work.signalsAtReadEnd.store(GetLoadingWakeup().GetSignalCount());
            work.readEnded.store(true);
        };
        manager.AddToQueue(operation);
        manager.WaitForAllAsyncOperationsToComplete();
        work.readEnded.store(false);
        EXPECT_TRUE(operation->IsDone()) << name;
    }
    SetPreloadWaitWork(nullptr);
    EXPECT_GT(work.calls.load(), 0) << "the waits did no work";
    // One call may begin just as the signal comes; the work kept on until its wait's interval ran
    // out makes a dozen or more.
    EXPECT_LE(work.callsAfterSignal, 2) << "the waits went on with their work after the loading thread had signalled";
}

// ---------------------------------------------------------------------------------------------
// Preload data

namespace
{
    class PreloadDataTest : public ObjectModelTest::ObjectModelFixture
    {
    protected:
        void SetUp() override
        {
            ObjectModelFixture::SetUp();
            SetDataFolder(folder.Path());
            manager = new PathNamePersistentManager(2);
        }
        void TearDown() override
        {
            std::vector<Object*> objects;
            Object::FindAllDerivedObjectPointers(ClassID(PreloadData), &objects, false);
            for (Object* object : objects)
                DestroySingleObject(object);
            delete manager;
            ClearDataFolder();
        }

        TemporaryFolder folder;
        PersistentManager* manager = nullptr;
    };

    PreloadData* MakePreloadData(const char* name)
    {
        // The class list registers preload data with its code when that code is linked: this
        // reference links it.
        static void (*volatile registration)() = &RegisterClass_PreloadData;
        (void)registration;
        PreloadData* data = static_cast<PreloadData*>(Object::Produce(ClassID(PreloadData), 0, kMemBaseObject, kCreateObjectDefault));
        if (data != nullptr)
            data->SetName(name);
        return data;
    }
}

TEST_F(PreloadDataTest, StoresItsAssetListAndReadsItBack)
{
    PreloadData* list = MakePreloadData("list");
    PreloadData* first = MakePreloadData("first");
    PreloadData* second = MakePreloadData("second");
    ASSERT_TRUE(list != nullptr && first != nullptr && second != nullptr);
    list->m_Assets = { PPtr<Object>(second), PPtr<Object>(), PPtr<Object>(first) };
    {
        SerializedFileWriter writer("sharedassets0.assets");
        ASSERT_TRUE(writer.AddObject(*list, 1));
        ASSERT_TRUE(writer.AddObject(*first, 2));
        ASSERT_TRUE(writer.AddObject(*second, 3));
        ASSERT_TRUE(writer.WriteToFile("sharedassets0.assets"));
    }
    DestroySingleObject(list);
    DestroySingleObject(first);
    DestroySingleObject(second);

    PreloadData* read = DynamicCastByClassID<PreloadData>(
        PPtrDereference(manager->GetInstanceIDFromPathAndLocalID("sharedassets0.assets", 1)));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetName(), "list");
    ASSERT_EQ(read->m_Assets.size(), 3u);
    EXPECT_EQ(read->m_Assets[0].GetInstanceID(), manager->GetInstanceIDFromPathAndLocalID("sharedassets0.assets", 3));
    EXPECT_EQ(read->m_Assets[1].GetInstanceID(), 0);
    EXPECT_EQ(read->m_Assets[2].GetInstanceID(), manager->GetInstanceIDFromPathAndLocalID("sharedassets0.assets", 2));
    EXPECT_STREQ(read->m_Assets[2]->GetName(), "first");
    EXPECT_TRUE(read->HasNoObjectReferences());
}

TEST_F(PreloadDataTest, StoredFormIsTheNameThenAVectorOfReferences)
{
    PreloadData* list = MakePreloadData("ab");
    ASSERT_NE(list, nullptr);
    list->m_Assets = { PPtr<Object>(1234, 0), PPtr<Object>() };

    // Without ID conversion a reference is stored as its instance ID and a path ID of 0.
    dynamic_array<UInt8> buffer(kMemSerialization);
    MemoryCacheWriter writer(buffer);
    BinaryWriteTransfer write(0);
    write.SetCachedWriter(writer);
    list->TransferWrite(write);
    ASSERT_TRUE(write.CompleteWriting());
    const std::vector<UInt8> expected = {
        2, 0, 0, 0, 'a', 'b', 0, 0,       // "m_Name", aligned to 4
        2, 0, 0, 0,                       // "m_Assets" count
        0xD2, 0x04, 0, 0, 0, 0, 0, 0,     // file ID 1234, path ID 0
        0, 0, 0, 0, 0, 0, 0, 0 };         // the empty reference
    EXPECT_EQ(ToBytes(buffer), expected);

    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, list, sizeof(PreloadData));
    list->TransferTypeTree(typeTree);
    EXPECT_EQ(tree.m_Name.View(), "Base");
    EXPECT_EQ(tree.m_Type.View(), "PreloadData");
    ASSERT_EQ(tree.m_Children.size(), 2u);
    EXPECT_EQ(tree.m_Children.front().m_Name.View(), "m_Name");
    const struct { const char* path; const char* type; } nodes[] = {
        { "m_Name", "string" },
        { "m_Assets", "vector" },
        { "m_Assets/Array", "Array" },
        { "m_Assets/Array/size", "SInt32" },
        { "m_Assets/Array/data", "PPtr<Object>" },
        { "m_Assets/Array/data/m_FileID", "SInt32" },
        { "m_Assets/Array/data/m_PathID", "SInt32" },
    };
    for (const auto& node : nodes)
    {
        SCOPED_TRACE(node.path);
        const TypeTree* found = FindTypeTreeNode(tree, node.path);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->m_Type.View(), node.type);
    }
    DestroySingleObject(list);
}

// ---------------------------------------------------------------------------------------------
// A level read on the preload thread

namespace
{
    class PreloadLevelTest : public PreloadDataTest
    {
    protected:
        void TearDown() override
        {
            DestroyPreloadManager();
            PreloadDataTest::TearDown();
        }
        bool Write(const std::string& path, const std::vector<std::pair<Object*, SInt32>>& objects)
        {
            SerializedFileWriter writer(path);
            for (const auto& entry : objects)
                if (!writer.AddObject(*entry.first, entry.second))
                    return false;
            const bool written = writer.WriteToFile(path);
            for (const auto& entry : objects)
                DestroySingleObject(entry.first);
            return written;
        }
        SInt32 ID(const char* path, SInt32 localID) { return manager->GetInstanceIDFromPathAndLocalID(path, localID); }
        // A level's objects are read into a fresh ID range and keep no file identity, so they
        // are found by name among the registered objects.
        static PreloadData* FindRegistered(const char* name)
        {
            std::vector<Object*> objects;
            Object::FindAllDerivedObjectPointers(ClassID(PreloadData), &objects, false);
            for (Object* object : objects)
                if (std::string(object->GetName()) == name)
                    return static_cast<PreloadData*>(object);
            return nullptr;
        }
    };
}

TEST_F(PreloadLevelTest, EverythingTheLevelReadWaitsForActivation)
{
    // The level needs an asset of another file, which only the shared file's preload list names.
    PreloadData* needed = MakePreloadData("needed");
    ASSERT_NE(needed, nullptr);
    ASSERT_TRUE(Write("extra.assets", { { needed, 1 } }));
    const SInt32 neededID = ID("extra.assets", 1);

    PreloadData* preload = MakePreloadData("preload");
    PreloadData* shared = MakePreloadData("shared");
    PreloadData* other = MakePreloadData("other");
    ASSERT_TRUE(preload != nullptr && shared != nullptr && other != nullptr);
    preload->m_Assets = { PPtr<Object>(neededID, 0) };
    ASSERT_TRUE(Write("sharedassets1.assets", { { preload, 1 }, { shared, 2 }, { other, 3 } }));

    PreloadData* levelObject = MakePreloadData("levelObject");
    levelObject->m_Assets = { PPtr<Object>(neededID, 0), PPtr<Object>(ID("sharedassets1.assets", 2), 0) };
    ASSERT_TRUE(Write("level1", { { levelObject, 5 } }));
    ASSERT_EQ(Object::IDToPointer(neededID), nullptr);
    ASSERT_EQ(Object::IDToPointer(ID("sharedassets1.assets", 2)), nullptr);

    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("level1", "sharedassets1.assets", 1,
        PreloadLevelOperation::kLoadAdditiveLevel, false);
    operation->SetAllowSceneActivation(false);
    EXPECT_EQ(operation->GetLevelIndex(), 1);
    PreloadManager& preloadManager = GetPreloadManager();
    ASSERT_TRUE(StepUntil(preloadManager, [&] { return preloadManager.HasWaitingOperation(); }));

    // Everything the operation read, the preload list, the shared assets and the level's own
    // objects, waits for the operation's main-thread part and its one awake queue.
    for (SInt32 localID : { 1, 2, 3 })
        EXPECT_EQ(Object::IDToPointer(ID("sharedassets1.assets", localID)), nullptr) << localID;
    EXPECT_EQ(Object::IDToPointer(neededID), nullptr);
    EXPECT_FALSE(manager->HasPendingIntegration()) << "moved into the operation's queue";
    EXPECT_EQ(FindRegistered("levelObject"), nullptr);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_FALSE(operation->IsDone());

    operation->SetAllowSceneActivation(true);
    ASSERT_TRUE(StepUntil(preloadManager, [&] { return operation->IsDone(); }));
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    PreloadData* loaded = FindRegistered("levelObject");
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_Assets.size(), 2u);
    EXPECT_STREQ(loaded->m_Assets[0]->GetName(), "needed");
    EXPECT_STREQ(loaded->m_Assets[1]->GetName(), "shared");
    for (SInt32 localID : { 1, 2, 3 })
        EXPECT_NE(Object::IDToPointer(ID("sharedassets1.assets", localID)), nullptr) << localID;
    operation->Release();
}

namespace
{
    // A stored object that notes when it is woken. Registered twice: as an asset (category 1
    // of the awake queue) and, under another class ID, as a game manager (category 0).
    const int kAwakeRecorderAssetClassID = 214;
    const int kAwakeRecorderManagerClassID = 215;

    std::vector<std::string>& AwakeJournal()
    {
        static std::vector<std::string> journal;
        return journal;
    }

    class AwakeRecorder : public Object
    {
    public:
        AwakeRecorder(MemLabelId label, int classID) : Object(label), m_ClassID(classID) {}
        int GetClassID() const override { return m_ClassID; }
        const char* GetName() const override { return m_Name.c_str(); }
        void SetName(const char* name) override { m_Name = name; }
        void AwakeAfterLoad(AwakeFromLoadMode mode) override
        {
            AwakeJournal().push_back(m_Name + " " + std::to_string(int(mode)));
        }
        void TransferWrite(BinaryWriteTransfer& transfer) override { transfer.Transfer(m_Name, "m_Name"); }
        void TransferRead(BinaryReadTransfer& transfer) override { transfer.Transfer(m_Name, "m_Name"); }

        static Object* CreateAsset(MemLabelId label, ObjectCreationMode)
        {
            return ORVEL_NEW(AwakeRecorder, label)(label, kAwakeRecorderAssetClassID);
        }
        static Object* CreateManager(MemLabelId label, ObjectCreationMode)
        {
            return ORVEL_NEW(AwakeRecorder, label)(label, kAwakeRecorderManagerClassID);
        }
        static void RegisterClasses()
        {
            RegisterClass(kAwakeRecorderAssetClassID, ClassID(Object), "AwakeRecorderAsset", int(sizeof(AwakeRecorder)),
                &CreateAsset, false);
            RegisterClass(kAwakeRecorderManagerClassID, ClassID(GameManager), "AwakeRecorderManager",
                int(sizeof(AwakeRecorder)), &CreateManager, false);
        }

    private:
        int m_ClassID;
        std::string m_Name;
    };

    // Before the class registry is initialised.
    const bool kAwakeRecorderRegistered = (RegisterClassCallbacks(kAwakeRecorderAssetClassID,
        &AwakeRecorder::RegisterClasses, nullptr, nullptr, nullptr), true);
}

// The shared assets of a level are woken by the awake queue's categories with the level, not in
// file order: a manager stored after an asset is woken before it, each once, as loaded on the
// loading thread.
TEST_F(PreloadLevelTest, SharedAssetsAreWokenByCategoryWithTheLevel)
{
    ASSERT_TRUE(kAwakeRecorderRegistered);
    Object* asset = Object::Produce(kAwakeRecorderAssetClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Object* gameManager = Object::Produce(kAwakeRecorderManagerClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_TRUE(asset != nullptr && gameManager != nullptr);
    asset->SetName("asset");
    gameManager->SetName("manager");
    ASSERT_TRUE(Write("sharedassets2.assets", { { asset, 2 }, { gameManager, 3 } }));
    PreloadData* levelObject = MakePreloadData("levelObject");
    ASSERT_TRUE(Write("level2", { { levelObject, 1 } }));

    AwakeJournal().clear();
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("level2", "sharedassets2.assets", 2,
        PreloadLevelOperation::kLoadAdditiveLevel, false);
    PreloadManager& preloadManager = GetPreloadManager();
    ASSERT_TRUE(StepUntil(preloadManager, [&] { return operation->IsDone(); }));
    const std::string threaded = std::to_string(int(kDidLoadFromDisk | kDidLoadThreaded));
    EXPECT_EQ(AwakeJournal(), (std::vector<std::string>{ "manager " + threaded, "asset " + threaded }));
    operation->Release();

    for (SInt32 localID : { 2, 3 })
        DestroySingleObject(Object::IDToPointer(ID("sharedassets2.assets", localID)));
}

TEST_F(PreloadLevelTest, MissingLevelFileIsReportedAndCompletes)
{
    ObjectModelTest::LogRecorder log;
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("level7", "", 7,
        PreloadLevelOperation::kLoadLevel, true);
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(log.CountContaining("Could not open the level file 'level7'"), 1);
    operation->Release();
}

// The loading's steps for the subsystems above the runtime, in the order a level load meets them.
TEST(PreloadSteps, TheTableHoldsTheDocumentedStepsInTheirOrder)
{
    const char* const documented[] = {
        "ready the procedural textures for a level read",
        "upload the queued textures",
        "advance the procedural textures' load",
    };
    ASSERT_EQ(std::size(documented), std::size_t(kPreloadStepCount));
    for (int step = 0; step < kPreloadStepCount; ++step)
        EXPECT_STREQ(GetPreloadStepName(step), documented[step]) << "step " << step;
    EXPECT_EQ(GetPreloadStepName(kPreloadStepCount), nullptr);
}

namespace
{
    void RecordPreloadStep(const char* name, bool force)
    {
        Calls().Add(std::string(name) + (force ? " forced" : "") + (CurrentThreadIsMainThread() ? " main" : " loading"));
    }
}

TEST_F(PreloadLevelTest, ALevelReadRunsTheRegisteredStepsOnTheirThreadsAndUploadsBeforeEachLoadStep)
{
    Calls().Clear();
    RegisterPreloadStep(kPreloadBeginProceduralTextureLoad, [](bool force) { RecordPreloadStep("begin", force); });
    RegisterPreloadStep(kPreloadUploadQueuedTextures, [](bool force) { RecordPreloadStep("upload", force); });
    RegisterPreloadStep(kPreloadUpdateProceduralTextureLoad, [](bool force) { RecordPreloadStep("update", force); });
    ObjectModelTest::LogRecorder log;
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("level7", "", 7,
        PreloadLevelOperation::kLoadLevel, true);
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    for (int step = 0; step < kPreloadStepCount; ++step)
        RegisterPreloadStep(PreloadStep(step), nullptr);

    const std::vector<std::string> calls = Calls().Get();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "begin loading"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "begin main"), 0);
    int updates = 0;
    for (std::size_t i = 0; i < calls.size(); ++i)
    {
        if (calls[i].rfind("update", 0) != 0)
            continue;
        ++updates;
        EXPECT_EQ(calls[i].substr(calls[i].size() - 5), " main");
        // The main thread's own previous step: the loading thread's "begin" may come between the
        // two calls of one main-thread step.
        std::size_t before = i;
        while (before > 0 && calls[before - 1] == "begin loading")
            --before;
        ASSERT_GT(before, 0u);
        EXPECT_EQ(calls[before - 1], "upload main") << "before " << calls[i];
    }
    EXPECT_GT(updates, 0);
    EXPECT_EQ(log.CountContaining("has no owner"), 0);
}

// A loading step the program lacks is named once, when the loading thread starts, so that the
// first load that reaches it pays for no report; a step filled meanwhile is not named.
TEST_F(PreloadLevelTest, AStepThisProgramLacksIsNamedWhenTheThreadStartsNotInTheLoad)
{
    for (int step = 0; step < kPreloadStepCount; ++step)
        RegisterPreloadStep(PreloadStep(step), nullptr);
    RegisterPreloadStep(kPreloadUploadQueuedTextures, [](bool force) { RecordPreloadStep("upload", force); });
    PreloadData* levelObject = MakePreloadData("levelObject");
    ASSERT_TRUE(Write("level3", { { levelObject, 1 } }));
    {
        ObjectModelTest::LogRecorder atStart;
        ASSERT_TRUE(GetPreloadManager().StartThread());
        EXPECT_EQ(atStart.CountContaining(
                      "The loading step \"ready the procedural textures for a level read\" has no owner in this program; "
                      "it is not run"),
            1);
        EXPECT_EQ(atStart.CountContaining(
                      "The loading step \"advance the procedural textures' load\" has no owner in this program; it is not run"),
            1);
        EXPECT_EQ(atStart.CountContaining("has no owner"), 2);
    }
    ObjectModelTest::LogRecorder inTheLoad;
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("level3", "", 3,
        PreloadLevelOperation::kLoadAdditiveLevel, true);
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    RegisterPreloadStep(kPreloadUploadQueuedTextures, nullptr);
    EXPECT_EQ(inTheLoad.CountContaining("has no owner"), 0);
    if (PreloadData* loaded = FindRegistered("levelObject"))
        DestroySingleObject(loaded);
}

// A file asked for ahead is opened by the loading thread while the main thread goes on, and
// none of its objects is read; one that does not exist is reported once, as at any opening.
TEST_F(PreloadLevelTest, AFileAskedForAheadIsOpenedOnTheLoadingThreadWithoutReadingItsObjects)
{
    PreloadData* asset = MakePreloadData("ahead");
    ASSERT_TRUE(Write("sharedassets4.assets", { { asset, 1 } }));
    EXPECT_FALSE(manager->IsFileOpen("sharedassets4.assets"));
    PreloadManager& preload = GetPreloadManager();
    ASSERT_TRUE(preload.StartThread());
    ObjectModelTest::LogRecorder log;
    preload.OpenFileAhead("sharedassets4.assets");
    preload.OpenFileAhead("sharedassets5.assets");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((!manager->IsFileOpen("sharedassets4.assets") || log.CountContaining("sharedassets5.assets") == 0) &&
           std::chrono::steady_clock::now() < until)
        Thread::Sleep(0.001);
    EXPECT_TRUE(manager->IsFileOpen("sharedassets4.assets"));
    EXPECT_FALSE(preload.IsLoading());
    std::set<SInt32> loaded;
    manager->GetLoadedInstanceIDsAtPath("sharedassets4.assets", loaded);
    EXPECT_TRUE(loaded.empty()) << "an object of the file was read";
    EXPECT_FALSE(manager->IsFileOpen("sharedassets5.assets"));
    EXPECT_EQ(log.CountContaining("sharedassets5.assets': it does not exist; its objects are not loaded"), 1);
    // The load that needs the missing file names it no more.
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("level4", "sharedassets5.assets", 4,
        PreloadLevelOperation::kLoadAdditiveLevel, true);
    preload.UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    EXPECT_EQ(log.CountContaining("sharedassets5.assets"), 1);
}

TEST_F(PreloadLevelTest, UnloadUnusedAssetsRunsOnTheMainThreadAndCompletes)
{
    PreloadData* unused = MakePreloadData("unused");
    ASSERT_NE(unused, nullptr);
    ASSERT_TRUE(Write("sharedassets2.assets", { { unused, 1 } }));
    const SInt32 unusedID = ID("sharedassets2.assets", 1);
    ASSERT_NE(PPtrDereference(unusedID), nullptr);

    UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::Create();
    EXPECT_FALSE(operation->MustCompleteNextFrame());
    EXPECT_TRUE(operation->HasIntegrateMainThread());
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();

    EXPECT_TRUE(operation->IsDone());
    // Nothing references the loaded asset: the collection unloaded it.
    EXPECT_EQ(Object::IDToPointer(unusedID), nullptr);
    operation->Release();
}

// Synchronous and background loads interleaved with stops, a hundred times over (also run under
// the thread sanitizer): every load finishes or is cancelled, none hangs, nothing leaks.
TEST_F(PreloadLevelTest, InterleavedLoadsAndStopsAllEnd)
{
    PreloadData* levelObject = MakePreloadData("racer");
    ASSERT_TRUE(Write("level3", { { levelObject, 1 } }));
    PreloadManager& preloadManager = GetPreloadManager();
    int finished = 0, cancelled = 0;
    for (int i = 0; i < 100; ++i)
    {
        const bool synchronous = i % 2 == 0;
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("level3", "", 3,
            PreloadLevelOperation::kLoadAdditiveLevel, synchronous);
        if (synchronous)
            preloadManager.UpdatePreloading();
        else if (i % 4 == 1)
            // Done comes with the main-thread part; the thread finishes the operation after it.
            ASSERT_TRUE(StepUntil(preloadManager, [&] { return operation->IsDone() && !preloadManager.IsLoading(); })) << i;
        else
        {
            // A stop while the load may be anywhere: queued, reading, or waiting for activation.
            preloadManager.UpdatePreloadingSingleStep(false);
            preloadManager.Stop();
        }
        EXPECT_FALSE(preloadManager.IsLoading()) << i;
        (operation->IsDone() ? finished : cancelled) += 1;
        operation->Release();
        std::vector<Object*> loaded;
        Object::FindAllDerivedObjectPointers(ClassID(PreloadData), &loaded, false);
        for (Object* object : loaded)
            if (std::string(object->GetName()) == "racer")
                DestroySingleObject(object);
    }
    EXPECT_GE(finished, 50);
    EXPECT_EQ(finished + cancelled, 100);
}

// ---------------------------------------------------------------------------------------------
// The instance-ID map seen from the loading thread

// The main thread changes the map under the registry lock and reads it without; any other thread
// reads it under the lock. A lookup there waits while the main thread holds the lock, as it does
// through every insert (and the rehash that may free the table under a reader).
TEST_F(PreloadManagerTest, LookupsOffTheMainThreadWaitWhileTheMainThreadHoldsTheRegistry)
{
    const SInt32 ownerID = owner->GetInstanceID();
    std::atomic<bool> done{ false };
    Object* byLookup = nullptr;
    Object* byReference = nullptr;
    Object* ifLoaded = nullptr;
    LockObjectRegistry();
    std::thread reader([&] {
        byLookup = Object::IDToPointerNoLock(ownerID);
        byReference = PPtrDereference(ownerID);
        ifLoaded = PPtr<Object>(ownerID, 0).GetObjectIfLoaded();
        done.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool doneWhileLocked = done.load();
    UnlockObjectRegistry();
    reader.join();
    EXPECT_FALSE(doneWhileLocked) << "a lookup on another thread ran while the main thread held the registry";
    EXPECT_EQ(byLookup, owner);
    EXPECT_EQ(byReference, owner);
    EXPECT_EQ(ifLoaded, owner);
}

// A reader on another thread looks an object up again and again while the main thread rehashes
// the map under the lock (shrinking it and growing it back to its size, each rehash freeing the
// table it leaves) and registers objects: every lookup finds the object. (The thread sanitizer's
// run of scripts/tsan runs this test: a lookup beside the rehash is a race it reports.)
TEST_F(PreloadManagerTest, LookupsOffTheMainThreadNeverWalkATableTheMainThreadFreed)
{
    const SInt32 ownerID = owner->GetInstanceID();
    InstanceIDMap& map = *Object::GetInstanceIDMap();
    const std::size_t buckets = map.bucket_count();
    std::atomic<bool> stop{ false };
    std::atomic<int> lookups{ 0 }, wrong{ 0 };
    std::thread reader([&] {
        while (!stop.load())
        {
            if (Object::IDToPointerNoLock(ownerID) != owner || PPtrDereference(ownerID) != owner)
                wrong.fetch_add(1);
            lookups.fetch_add(1);
        }
    });
    std::vector<Object*> made;
    int rehashes = 0;
    for (int round = 0; round < 40; ++round)
    {
        {
            ObjectRegistryAutoLock lock;
            map.resize(0);
            rehashes += map.bucket_count() < buckets ? 1 : 0;
            map.resize(buckets / 2 - 1);
        }
        for (int i = 0; i < 50; ++i)
            made.push_back(ProduceObject<EditorExtension>());
        // Give the reader its turn between the rounds.
        const int seen = lookups.load();
        for (int wait = 0; wait < 1000 && lookups.load() == seen; ++wait)
            std::this_thread::yield();
    }
    stop.store(true);
    reader.join();
    for (Object* object : made)
        DestroySingleObject(object);
    EXPECT_EQ(rehashes, 40) << "the map did not shrink: too many objects for the test";
    EXPECT_EQ(map.bucket_count(), buckets) << "the test leaves the map as it found it";
    EXPECT_GT(lookups.load(), 0);
    EXPECT_EQ(wrong.load(), 0) << "of " << lookups.load() << " lookups";
}

// An object a reference on the loading thread leads to is read there as every loading-thread
// read is: not registered and not woken on that thread, but left for the main thread, which
// registers it and wakes it (read, on the loading thread) when it next dereferences it.
TEST_F(PreloadLevelTest, AnObjectAReferenceOnTheLoadingThreadReadsIsRegisteredAndWokenOnTheMainThread)
{
    ASSERT_TRUE(kAwakeRecorderRegistered);
    Object* stored = Object::Produce(kAwakeRecorderAssetClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(stored, nullptr);
    stored->SetName("referenced");
    ASSERT_TRUE(Write("referenced.assets", { { stored, 1 } }));
    const SInt32 storedID = ID("referenced.assets", 1);
    ASSERT_EQ(Object::IDToPointer(storedID), nullptr);

    AwakeJournal().clear();
    Object* read = nullptr;
    bool registeredThere = true;
    std::vector<std::string> wokenThere;
    std::thread loading([&] {
        read = PPtrDereference(storedID);
        registeredThere = Object::IDToPointer(storedID) != nullptr;
        wokenThere = AwakeJournal();
    });
    loading.join();
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetName(), "referenced");
    EXPECT_FALSE(registeredThere);
    EXPECT_TRUE(wokenThere.empty()) << wokenThere.front();
    EXPECT_EQ(Object::IDToPointer(storedID), nullptr);

    EXPECT_EQ(PPtrDereference(storedID), read);
    EXPECT_EQ(Object::IDToPointer(storedID), read);
    const std::string threaded = std::to_string(int(kDidLoadFromDisk | kDidLoadThreaded));
    EXPECT_EQ(AwakeJournal(), (std::vector<std::string>{ "referenced " + threaded }));
    DestroySingleObject(read);
}
