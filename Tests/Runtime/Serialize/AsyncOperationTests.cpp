/*
 * Checks the reference count of AsyncOperation and the life of its coroutine callback and
 * clean-up. Completed and Cleanup append to the one log behind Calls(), so a test compares both
 * the order and the number of calls with an exact list. The fixture empties that log before each
 * test, because it lives as long as the process. Deletion is seen through a flag that
 * TestOperation's destructor sets.
 */
#include "Runtime/Serialize/AsyncOperation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/Runtime/Serialize/PersistentTestFixtures.h"

namespace
{
    using PersistentTest::MakeAsset;
    using PersistentTest::TestAsset;

    // The callbacks are plain functions without state of their own, so they reach the log through
    // this function.
    std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }

    // The flag passed in must outlive the operation, since the destructor writes to it during the
    // last Release.
    class TestOperation : public AsyncOperation
    {
    public:
        explicit TestOperation(bool* deleted = nullptr) : m_Deleted(deleted) {}
        ~TestOperation() override
        {
            if (m_Deleted != nullptr)
                *m_Deleted = true;
        }
        bool IsDone() override { return false; }
        float GetProgress() override { return 0.5f; }

    private:
        bool* m_Deleted;
    };

    // Dereferences the object without a null check, so a test with a missing object relies on this
    // never being called.
    void Completed(Object* object, void* userData)
    {
        Calls().push_back("callback " + std::to_string(object->GetInstanceID()) + " " + static_cast<const char*>(userData));
    }

    void Cleanup(void* userData)
    {
        Calls().push_back(std::string("cleanup ") + static_cast<const char*>(userData));
    }

    class AsyncOperationTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PersistentTest::EnsureEngine();
            Calls().clear();
        }
    };
}

TEST_F(AsyncOperationTest, LastReleaseDeletesAndBaseDefaultsIgnoreChanges)
{
    bool deleted = false;
    TestOperation* operation = new TestOperation(&deleted);
    // A new operation already counts its creator, so the one Retain below needs two Releases to
    // balance.
    EXPECT_EQ(operation->GetRetainCount(), 1);
    operation->Retain();
    EXPECT_EQ(operation->GetRetainCount(), 2);

    operation->SetPriority(7);
    EXPECT_EQ(operation->GetPriority(), 0);
    operation->SetAllowSceneActivation(false);
    EXPECT_TRUE(operation->GetAllowSceneActivation());

    operation->Release();
    EXPECT_FALSE(deleted);
    operation->Release();
    EXPECT_TRUE(deleted);
}

TEST_F(AsyncOperationTest, InvokeRunsCallbackThenCleanupOnce)
{
    TestOperation* operation = new TestOperation();
    TestAsset* target = MakeAsset("target");
    const SInt32 id = target->GetInstanceID();
    static char userData[] = "data";

    operation->SetCoroutineCallback(&Completed, target, userData, &Cleanup);
    EXPECT_TRUE(operation->HasCoroutineCallback());
    operation->InvokeCoroutine();
    EXPECT_FALSE(operation->HasCoroutineCallback());
    // The first invoke has used up the callback and run its clean-up, so neither this call nor
    // CleanupCoroutine may add to the log.
    operation->InvokeCoroutine();
    operation->CleanupCoroutine();
    operation->Release();

    const std::vector<std::string> expected = { "callback " + std::to_string(id) + " data", "cleanup data" };
    EXPECT_EQ(Calls(), expected);
    DestroySingleObject(target);
}

TEST_F(AsyncOperationTest, MissingObjectRunsOnlyTheCleanup)
{
    static char userData[] = "gone";
    // Object destroyed before completion, and an operation that names no object at all.
    TestOperation* destroyedTarget = new TestOperation();
    TestAsset* target = MakeAsset("doomed");
    destroyedTarget->SetCoroutineCallback(&Completed, target, userData, &Cleanup);
    // The target dies while the callback is still pending, so the invoke below has to notice that
    // and run Cleanup alone.
    DestroySingleObject(target);
    destroyedTarget->InvokeCoroutine();
    destroyedTarget->Release();

    TestOperation* noTarget = new TestOperation();
    noTarget->SetCoroutineCallback(&Completed, nullptr, userData, &Cleanup);
    noTarget->InvokeCoroutine();
    noTarget->Release();

    const std::vector<std::string> expected = { "cleanup gone", "cleanup gone" };
    EXPECT_EQ(Calls(), expected);
}

TEST_F(AsyncOperationTest, CancelledOrDroppedCallbackStillCleansUpOnce)
{
    static char cancelled[] = "cancelled";
    static char dropped[] = "dropped";
    TestAsset* target = MakeAsset("target");

    TestOperation* cancelledOperation = new TestOperation();
    cancelledOperation->SetCoroutineCallback(&Completed, target, cancelled, &Cleanup);
    // Cancelling runs the clean-up at once, and the invoke that follows finds nothing left to run.
    cancelledOperation->CleanupCoroutine();
    cancelledOperation->InvokeCoroutine();
    cancelledOperation->Release();

    // The last reference goes while a coroutine still waits: its clean-up must not be lost.
    bool deleted = false;
    TestOperation* droppedOperation = new TestOperation(&deleted);
    droppedOperation->SetCoroutineCallback(&Completed, target, dropped, &Cleanup);
    // This drops the only reference, so the log entry "cleanup dropped" must come from the release
    // itself.
    droppedOperation->Release();
    EXPECT_TRUE(deleted);

    const std::vector<std::string> expected = { "cleanup cancelled", "cleanup dropped" };
    EXPECT_EQ(Calls(), expected);
    DestroySingleObject(target);
}
