/*
 * Queues delayed calls, moves the clock by hand, runs single passes of the manager and compares
 * what the callbacks wrote to the shared journal. Clean-ups are counted in a global, which the
 * tests that read it set to zero first. The callbacks are plain functions, so the cancelling one
 * finds the manager and its target through globals that must be set before the pass.
 */
#include "Tests/Runtime/Misc/PlayerLoopTestSupport.h"

using namespace ObjectModelTest;
using namespace PlayerLoopTest;

namespace
{
    typedef std::vector<std::string> Lines;

    class DelayedCallTest : public FrameFixture
    {
    protected:
        void Pass(int mask = DelayedCallManager::kRunDynamicFrameRate)
        {
            // Emptied first, so that the journal afterwards holds the lines of this pass alone and
            // can be compared whole.
            Journal().clear();
            delayed->Update(mask);
        }
    };

    int gCleanups = 0;
    void CountCleanup(void*) { ++gCleanups; }

    DelayedCallManager* gManager = nullptr;
    GameObject* gTarget = nullptr;
    void CancelOthers(Object*, void* userData)
    {
        Journal().push_back(std::string("delayed ") + static_cast<const char*>(userData));
        // The two null arguments do not narrow the match: records queued with user data are
        // cancelled as well.
        gManager->CancelCallDelayed(PPtr<Object>(gTarget), &RecordCall, nullptr, nullptr);
        gManager->CancelCallDelayed(PPtr<Object>(gTarget), &CancelOthers, nullptr, nullptr);
    }
}

TEST_F(DelayedCallTest, DueCallsRunInTimeThenQueueOrderAndOnlyInMatchingPasses)
{
    // Queued first but due last: its 0.5 s delay keeps it out of the first pass, which shows that
    // due time counts before queue order.
    Queue("late", DelayedCallManager::kRunDynamicFrameRate, 0.5f);
    Queue("first", DelayedCallManager::kRunDynamicFrameRate);
    Queue("second", DelayedCallManager::kRunDynamicFrameRate);
    Queue("fixed only", DelayedCallManager::kRunFixedFrameRate);
    Pass();
    EXPECT_EQ((Lines{ "delayed first", "delayed second" }), Journal());
    // "late" is not due yet and "fixed only" does not match the mask of the pass.
    EXPECT_EQ(2u, delayed->GetQueuedCount());

    time->SetTime(time->GetCurTime() + 0.5);
    Pass();
    EXPECT_EQ((Lines{ "delayed late" }), Journal());
    Pass(DelayedCallManager::kRunFixedFrameRate);
    EXPECT_EQ((Lines{ "delayed fixed only" }), Journal());
    EXPECT_EQ(0u, delayed->GetQueuedCount());
}

TEST_F(DelayedCallTest, CallOfADestroyedObjectIsDroppedWithItsCleanup)
{
    GameObject* target = MakeGameObject("Doomed");
    gCleanups = 0;
    static char data[] = "data";
    delayed->CallDelayed(&RecordCall, PPtr<Object>(target), 0.1f, data, 0.0f, &CountCleanup,
        DelayedCallManager::kRunDynamicFrameRate);
    DestroyGameObjectAndComponents(target);
    time->SetTime(time->GetCurTime() + 1.0);
    Pass();
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(1, gCleanups);
    EXPECT_EQ(0u, delayed->GetQueuedCount());

    // One-shot calls run their clean-up after the call; the destructor runs the outstanding ones.
    delayed->CallDelayed(&RecordCall, PPtr<Object>(holder), 0.0f, data, 0.0f, &CountCleanup,
        DelayedCallManager::kRunDynamicFrameRate);
    // Not due for 9 s, so the pass below leaves it queued and its clean-up falls to the
    // destructor: the count goes from 1 to 2 in the pass and to 3 on delete.
    delayed->CallDelayed(&RecordCall, PPtr<Object>(holder), 9.0f, data, 0.0f, &CountCleanup,
        DelayedCallManager::kRunDynamicFrameRate);
    Pass();
    EXPECT_EQ((Lines{ "delayed data" }), Journal());
    EXPECT_EQ(2, gCleanups);
    delete delayed;
    delayed = nullptr;
    EXPECT_EQ(3, gCleanups);
}

TEST_F(DelayedCallTest, RepeatingCallRunsOncePerPassUntilItCatchesUp)
{
    Queue("tick", DelayedCallManager::kRunDynamicFrameRate, 0.1f, 0.1f);
    time->SetTime(time->GetCurTime() + 0.35);
    int runs = 0;
    // The clock stands still at +0.35 during the loop, so the first three passes run one overdue
    // call each and the last three run none.
    for (int pass = 0; pass < 6; ++pass)
    {
        Pass();
        runs += (int)Journal().size();
        EXPECT_LE(Journal().size(), 1u);
    }
    // Due at +0.1, +0.2 and +0.3; the call at +0.4 waits for its time.
    EXPECT_EQ(3, runs);
    EXPECT_EQ(1u, delayed->GetQueuedCount());
}

TEST_F(DelayedCallTest, CallbacksMayCancelTheirOwnAndOtherRecordsOfThePass)
{
    gManager = delayed;
    gTarget = holder;
    gCleanups = 0;
    delayed->CallDelayed(&CancelOthers, PPtr<Object>(holder), 0.0f, const_cast<char*>("canceller"), 0.0f,
        nullptr, DelayedCallManager::kRunDynamicFrameRate);
    // Due at the same time as the canceller but queued after it, so it is still waiting when the
    // canceller runs. It must not run, yet its clean-up must, once.
    delayed->CallDelayed(&CancelOthers, PPtr<Object>(holder), 0.0f, const_cast<char*>("cancelled"), 0.0f,
        &CountCleanup, DelayedCallManager::kRunDynamicFrameRate);
    Queue("next", DelayedCallManager::kRunDynamicFrameRate);
    // This pass would not run it anyway; the empty queue at the end shows that cancelling also
    // reaches records of another mask.
    Queue("other phase", DelayedCallManager::kRunFixedFrameRate);
    Pass();
    EXPECT_EQ((Lines{ "delayed canceller" }), Journal());
    EXPECT_EQ(1, gCleanups);
    EXPECT_EQ(0u, delayed->GetQueuedCount());
}
