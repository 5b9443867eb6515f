// The main thread's release queue: releases from other threads wait for the frame's run and then
// run on the main thread, in posting order; the rect offsets' finaliser posts its frees there.

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Runtime/Scripting/ScriptingTestFixture.h"

namespace
{
    struct Seen
    {
        std::vector<int> order;
        std::vector<bool> onMainThread;
    };
    Seen gSeen;
    int gRecords[3] = { 0, 1, 2 };

    void Record(void* record)
    {
        gSeen.order.push_back(*static_cast<int*>(record));
        gSeen.onMainThread.push_back(CurrentThreadIsMainThread());
    }

    class MainThreadReleaseQueueTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(ScriptingTest::Startup().started);
            RunMainThreadReleases();
            gSeen = Seen();
        }
    };
}

TEST_F(MainThreadReleaseQueueTest, OtherThreadsPostAndTheMainThreadRunsInPostingOrder)
{
    ASSERT_TRUE(CurrentThreadIsMainThread());
    std::thread worker([] {
        for (int& record : gRecords)
            ReleaseOnMainThread(&Record, &record);
    });
    worker.join();
    EXPECT_TRUE(gSeen.order.empty()) << "nothing runs on the posting thread";
    EXPECT_EQ(3u, GetPendingMainThreadReleaseCount());

    RunMainThreadReleases();
    EXPECT_EQ((std::vector<int>{ 0, 1, 2 }), gSeen.order);
    EXPECT_EQ((std::vector<bool>{ true, true, true }), gSeen.onMainThread);
    EXPECT_EQ(0u, GetPendingMainThreadReleaseCount());
    RunMainThreadReleases();
    EXPECT_EQ(3u, gSeen.order.size()) << "each release runs once";
}

TEST_F(MainThreadReleaseQueueTest, TheMainThreadReleasesAtOnce)
{
    ReleaseOnMainThread(&Record, &gRecords[1]);
    ReleaseOnMainThread(nullptr, &gRecords[2]);
    EXPECT_EQ((std::vector<int>{ 1 }), gSeen.order);
    EXPECT_EQ(0u, GetPendingMainThreadReleaseCount());
}

// Rect offsets made by the fixture's constructor (the real Init) and dropped: their finaliser
// runs Cleanup on the runtime's finaliser thread, which posts the free instead of running it.
TEST_F(MainThreadReleaseQueueTest, FinalisedRectOffsetsAreFreedOnTheMainThread)
{
    MonoMethod* makeGarbage = ScriptingTest::FixtureMethod("RectOffsets", "MakeGarbageAndCollect", 1);
    ASSERT_NE(nullptr, makeGarbage);
    int count = 200;
    void* arguments[1] = { &count };
    MonoObject* thrown = nullptr;
    mono_runtime_invoke(makeGarbage, nullptr, arguments, &thrown);
    ASSERT_EQ(nullptr, thrown);
    // The collector is conservative: most, not necessarily all, of them are gone.
    const size_t pending = GetPendingMainThreadReleaseCount();
    EXPECT_GT(pending, 100u);
    EXPECT_LE(pending, 200u);
    RunMainThreadReleases();
    EXPECT_EQ(0u, GetPendingMainThreadReleaseCount());
}
