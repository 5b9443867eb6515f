/*
 * Runs whole frames through PlayerLoop and compares the journal, where behaviours, the recording
 * physics manager and delayed calls append their lines, with the expected sequence. The frame
 * fixture clears the journal after its warm-up frames, so a test sees just the frames it runs
 * itself. Tests attach behaviours and queue calls first, then advance the test clock with Frame.
 */
#include "Tests/Runtime/Misc/PlayerLoopTestSupport.h"

using namespace ObjectModelTest;
using namespace PlayerLoopTest;

namespace
{
    typedef std::vector<std::string> Lines;

    class PlayerLoopFrameTest : public FrameFixture
    {
    };

    PlayerFrameTimings gSeenAtEndOfFrame;
    void CaptureTimings(Object*, void*)
    {
        // Copied here because the loop zeroes its record before it returns, and the test reads the
        // values after the frame.
        gSeenAtEndOfFrame = GetPlayerFrameTimings();
        Journal().push_back("delayed end");
    }
}

TEST_F(PlayerLoopFrameTest, FrameRunsItsStepsInOrder)
{
    Behaviour("b");
    Queue("startup", DelayedCallManager::kRunStartupFrame);
    Queue("fixed", DelayedCallManager::kRunFixedFrameRate);
    Queue("dynamic", DelayedCallManager::kRunDynamicFrameRate);
    delayed->CallDelayed(&CaptureTimings, PPtr<Object>(holder), 0.0f, nullptr, 0.0f, nullptr,
        DelayedCallManager::kEndOfFrame);

    Frame(0.05);    // two and a half fixed steps of 0.02 s
    // The 0.05 s give two fixed steps, yet "delayed fixed" appears once: a call with no repeat
    // rate is gone after the first step that runs it.
    EXPECT_EQ((Lines{ "delayed startup", "begin fixed steps", "fixed b", "physics step", "delayed fixed", "fixed b",
        "physics step", "interpolate", "update b", "delayed dynamic", "late b", "delayed end" }), Journal());

    // Seen by the end-of-frame call, before presentation zeroes the record.
    EXPECT_EQ(2, gSeenAtEndOfFrame.fixedStepCount);
    EXPECT_GT(gSeenAtEndOfFrame.fixedBehaviourTime, 0u);
    EXPECT_GT(gSeenAtEndOfFrame.physicsTime, 0u);
    EXPECT_GT(gSeenAtEndOfFrame.behaviourTime, 0u);
    EXPECT_GT(gSeenAtEndOfFrame.delayedCallTime, 0u);
    EXPECT_EQ(0u, GetPlayerFrameTimings().behaviourTime);
    EXPECT_FALSE(IsInsidePlayerLoop());
}

TEST_F(PlayerLoopFrameTest, FrameWithoutFixedStepStillInterpolatesAndZeroTimeScaleSimulatesZeroTime)
{
    Behaviour("b");
    const int counter = GetPlayerFrameCounter();
    // 0.005 s is less than one 0.02 s step, so neither "begin fixed steps" nor "physics step" may
    // appear.
    Frame(0.005);
    EXPECT_EQ((Lines{ "interpolate", "update b", "late b" }), Journal());
    EXPECT_EQ(counter + 1, GetPlayerFrameCounter());

    time->SetTimeScale(0.0f);
    for (int frame = 0; frame < 2; ++frame)
    {
        Journal().clear();
        Frame(0.05);
        EXPECT_EQ((Lines{ "zero time", "interpolate", "update b", "late b" }), Journal());
    }
}

TEST_F(PlayerLoopFrameTest, ReentryIsRefusedAndTheOuterFrameGoesOn)
{
    LogRecorder log;
    BehaviourTestSupport::RecordingBehaviour* behaviour = Behaviour("b");
    bool insideAfterNestedCall = false;
    behaviour->onUpdate = [&](BehaviourTestSupport::RecordingBehaviour&) {
        // The nested call returns true without running any step, so each journal line appears
        // once, and it leaves the inside flag set for the outer frame.
        EXPECT_TRUE(PlayerLoop());
        insideAfterNestedCall = IsInsidePlayerLoop();
    };
    Frame(0.005);
    EXPECT_EQ(1, log.CountContaining("PlayerLoop called recursively!"));
    EXPECT_TRUE(insideAfterNestedCall);
    EXPECT_EQ((Lines{ "interpolate", "update b", "late b" }), Journal());
    EXPECT_FALSE(IsInsidePlayerLoop());
}

namespace
{
    // Queues a mode-0x02 call on the same object from inside a delayed call.
    void QueueFromInsidePass(Object* object, void*)
    {
        Journal().push_back("delayed outer");
        GetDelayedCallManager()->CallDelayed(&RecordCall, PPtr<Object>(object), 0.0f, const_cast<char*>("inner"), 0.0f,
            nullptr, DelayedCallManager::kRunDynamicFrameRate);
    }
}

TEST_F(PlayerLoopFrameTest, DelayedCallsQueuedDuringTheFrameRunInTheirPhases)
{
    BehaviourTestSupport::RecordingBehaviour* behaviour = Behaviour("b");
    bool queued = false;
    behaviour->onUpdate = [&](BehaviourTestSupport::RecordingBehaviour&) {
        // The behaviour updates again in the second frame; without this guard it would queue
        // everything anew and the final count would not be 0.
        if (queued)
            return;
        queued = true;
        Queue("destroy-like", DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kRunFixedFrameRate);
        Queue("next frame", DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame);
        delayed->CallDelayed(&QueueFromInsidePass, PPtr<Object>(holder), 0.0f, nullptr, 0.0f, nullptr,
            DelayedCallManager::kRunDynamicFrameRate);
    };
    Frame(0.005);
    // "inner" is queued while the dynamic pass is already running, so it misses that pass and runs
    // in a later one, after the late update.
    EXPECT_EQ((Lines{ "interpolate", "update b", "delayed destroy-like", "delayed outer", "late b", "delayed inner" }),
        Journal());

    Journal().clear();
    Frame(0.005);
    EXPECT_EQ((Lines{ "interpolate", "update b", "delayed next frame", "late b" }), Journal());
    EXPECT_EQ(0u, delayed->GetQueuedCount());
}
