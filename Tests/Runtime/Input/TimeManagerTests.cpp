/*
 * Runs a TimeManager against a clock that the tests move by hand and checks how real seconds
 * become game time. A frame is one Update, which moves the dynamic time, followed by StepFixedTime
 * calls until one returns false, which let the fixed time catch up. While steps run, the current
 * time is the fixed time; after the last one it is the dynamic time again. The fake clock is
 * shared by the whole file and installed for the length of each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Tests/Runtime/Utilities/ConsoleCapture.h"

namespace
{
    double gNow = 0.0;
    // The time source is a plain function pointer that carries no state, so the time it returns
    // has to live outside, in gNow.
    double FakeClock() { return gNow; }

    class TimeManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The clock starts at 100 while game time starts at 0, so a mix-up of the two would
            // show. The source is installed before the manager is built, so the constructor
            // already sees the fake clock.
            gNow = 100.0;
            TimeManager::SetRealtimeSource(&FakeClock);
            time = new TimeManager(kMemManager);
        }
        void TearDown() override
        {
            delete time;
            // The source is static and would outlast the fixture, so the fake is taken out after
            // the manager that used it is gone.
            TimeManager::SetRealtimeSource(nullptr);
        }

        // Runs the first two frames after a reset, which do not read the clock.
        void StartUp()
        {
            time->Update();
            // The steps must be drained in both frames. Frame one stands at 0 and frame two at
            // 0.02, and both clocks are level at 0.02 afterwards.
            while (time->StepFixedTime()) {}
            gNow += 0.02;
            time->Update();
            while (time->StepFixedTime()) {}
        }

        // One frame taking the given real seconds; returns the fixed steps it ran.
        int Frame(double seconds)
        {
            gNow += seconds;
            time->Update();
            int steps = 0;
            while (time->StepFixedTime())
            {
                // Code running inside a fixed step sees the fixed time and the fixed delta through
                // the ordinary getters.
                EXPECT_EQ(time->GetFixedTime().m_CurFrameTime, time->GetCurTime());
                EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), time->GetDeltaTime());
                ++steps;
            }
            // The call that returned false has switched the current time back to the dynamic time,
            // so leaving the loop early would skip that switch.
            EXPECT_EQ(time->GetDynamicTime().m_CurFrameTime, time->GetCurTime());
            return steps;
        }

        TimeManager* time = nullptr;
    };

    TEST_F(TimeManagerTest, FirstFramesAfterAResetUseNominalSteps)
    {
        gNow += 5.0; // the first two frames ignore the clock
        time->Update();
        EXPECT_EQ(0.0, time->GetCurTime());
        EXPECT_EQ(1, time->GetFrameCount());
        EXPECT_TRUE(time->StepFixedTime()); // one step at fixed time 0
        EXPECT_EQ(0.0, time->GetCurTime());
        // The next step would be at 0.02, which is ahead of the dynamic time of 0.
        EXPECT_FALSE(time->StepFixedTime());

        time->SetTimeScale(2.0f);
        // The second frame uses the nominal 0.02 times the scale of 2, which gives 0.04 whatever
        // the clock says.
        time->Update();
        EXPECT_NEAR(0.04, time->GetCurTime(), 1e-7);
        EXPECT_FLOAT_EQ(0.04f, time->GetSmoothDeltaTime()); // smoothing restarts at the delta
        // The bools add up to the number of steps run: 0.02 and 0.04 are due, and the third call
        // returns false.
        EXPECT_EQ(2, time->StepFixedTime() + time->StepFixedTime() + time->StepFixedTime());

        time->SetTimeScale(1.0f);
        // 0.04 + 0.05 = 0.09, so the steps at 0.06 and 0.08 are due.
        EXPECT_EQ(2, Frame(0.05)); // from now on the clock counts
        EXPECT_NEAR(0.09, time->GetCurTime(), 1e-7);
        EXPECT_EQ(3, time->GetFrameCount());
        EXPECT_EQ(3, time->GetRenderFrameCount());
    }

    TEST_F(TimeManagerTest, FrameAdvanceIsClampedAndScaled)
    {
        struct Case { float scale; double frame; double advance; };
        // Real time is limited to between 1e-5 and one third of a second first and scaled
        // afterwards. So 2 s at scale 2 gives 2/3, and a tiny frame at scale 3 gives 3e-5.
        const Case cases[] = {
            { 1.0f, 2.0, 1.0 / 3.0 },
            { 2.0f, 2.0, 2.0 / 3.0 },
            { 1.0f, 0.1, 0.1 },
            { 0.5f, 0.1, 0.05 },
            { 1.0f, 0.0, 1e-5 },
            { 3.0f, 0.000001, 3e-5 },
        };
        StartUp();
        for (const Case& c : cases)
        {
            time->SetTimeScale(c.scale);
            const double before = time->GetDynamicTime().m_CurFrameTime;
            Frame(c.frame);
            EXPECT_NEAR(c.advance, time->GetDynamicTime().m_CurFrameTime - before, 1e-6)
                << "scale " << c.scale << " frame " << c.frame;
            EXPECT_NEAR(c.advance, time->GetDeltaTime(), 1e-6);
        }
        // Time lost to a clamp is not made up: a following short frame advances by itself.
        time->SetTimeScale(1.0f);
        Frame(2.0);
        const double before = time->GetCurTime();
        Frame(0.05);
        EXPECT_NEAR(0.05, time->GetCurTime() - before, 1e-6);
    }

    TEST_F(TimeManagerTest, FixedStepsFollowTheFrameClock)
    {
        StartUp(); // dynamic 0.02, fixed 0.02
        // The dynamic time is 0.03 here, still short of the next fixed step at 0.04.
        EXPECT_EQ(0, Frame(0.01));
        EXPECT_EQ(1, Frame(0.01));  // dynamic 0.04 reaches fixed 0.04
        // The dynamic time reaches 0.14, which makes the steps at 0.06, 0.08, 0.10, 0.12 and 0.14
        // due.
        EXPECT_EQ(5, Frame(0.1));
        EXPECT_NEAR(0.14, time->GetFixedTime().m_CurFrameTime, 1e-7);
        EXPECT_LE(time->GetFixedTime().m_CurFrameTime, time->GetDynamicTime().m_CurFrameTime);
        // A 2 s frame runs at most 17 steps at the default maximum timestep.
        const int steps = Frame(2.0);
        // One third of a second holds 16.67 steps of 0.02, so the count depends on the remainder
        // left over. From 0.14 the frame ends near 0.473, and the steps run from 0.16 to 0.46.
        EXPECT_GE(steps, 16);
        EXPECT_LE(steps, 17);
    }

    TEST_F(TimeManagerTest, TimeScaleZeroStopsGameTimeButNotRealTime)
    {
        StartUp();
        time->SetTimeScale(0.0f);
        Frame(0.1);
        const double stopped = time->GetCurTime();
        const double realBefore = time->GetRealtime();
        int steps = 0;
        for (int i = 0; i < 10; ++i)
            steps += Frame(0.1);
        // With the dynamic time standing still no fixed step becomes due, while the real time
        // below gains 10 * 0.1 = 1 second.
        EXPECT_EQ(0, steps);
        EXPECT_EQ(stopped, time->GetCurTime());
        EXPECT_NEAR(1.0, time->GetRealtime() - realBefore, 1e-9);
    }

    TEST_F(TimeManagerTest, TimeScaleOutsideZeroToHundredIsRefused)
    {
        struct Case { float value; bool accepted; };
        const Case cases[] = {
            { 0.0f, true }, { 100.0f, true }, { 0.25f, true },
            { 100.5f, false }, { -0.1f, false }, { std::numeric_limits<float>::quiet_NaN(), false },
        };
        for (const Case& c : cases)
        {
            // Starts each case from 7, so a refused value can be told from a clamped one: 100.5
            // must leave 7 and not 100. NaN fails every comparison and still has to be refused.
            time->SetTimeScale(7.0f);
            // Created after the valid call and anew for each case, so it sees the output of the
            // one call under test.
            ConsoleCapture console;
            time->SetTimeScale(c.value);
            EXPECT_EQ(c.accepted ? c.value : 7.0f, time->GetTimeScale()) << c.value;
            EXPECT_EQ(!c.accepted, console.Contains("Time.timeScale is out of range. Needs to be between 0 and 100."))
                << c.value;
        }
    }

    TEST_F(TimeManagerTest, ResumeAfterPauseAdvancesByANominalFrame)
    {
        StartUp();
        time->SetTimeScale(2.0f);
        // Makes the next frame ignore the 30 s that pass on the clock and advance by 0.02 * 2 =
        // 0.04. The frame after it is measured again and adds 0.05 * 2, for 0.14 in total.
        time->ResetTimeAfterPause();
        const double before = time->GetCurTime();
        Frame(30.0);
        EXPECT_NEAR(0.04, time->GetCurTime() - before, 1e-7);
        Frame(0.05);
        EXPECT_NEAR(0.14, time->GetCurTime() - before, 1e-6);
    }

    TEST_F(TimeManagerTest, LevelLoadOffsetsTimeSinceLevelLoad)
    {
        StartUp();
        Frame(0.2);
        time->DidFinishLoadingLevel();
        EXPECT_NEAR(0.0, time->GetTimeSinceLevelLoad(), 1e-9);
        Frame(1.0); // first frame after the load does not advance
        EXPECT_NEAR(0.0, time->GetTimeSinceLevelLoad(), 1e-9);
        // The second frame after a load is a nominal 0.02 step although a full second has passed,
        // as in the first two frames of a new manager.
        Frame(1.0);
        EXPECT_NEAR(0.02, time->GetTimeSinceLevelLoad(), 1e-7);
    }

    TEST_F(TimeManagerTest, CheckConsistencyClampsStoredTimesteps)
    {
        struct Case { float fixed; float maximum; float fixedAfter; float maximumAfter; };
        // The fixed step is brought into 0.0001 to 10 first, then the maximum is raised to at
        // least that step. So 20 becomes 10 and pulls 0.3 up to 10, while a maximum of 0.01 rises
        // to 0.02.
        const Case cases[] = {
            { 0.0f, 0.3f, 0.0001f, 0.3f },
            { 20.0f, 0.3f, 10.0f, 10.0f },
            { 0.02f, 0.01f, 0.02f, 0.02f },
            { 0.02f, 0.5f, 0.02f, 0.5f },
        };
        for (const Case& c : cases)
        {
            // The stored form is what loading writes into the manager.
            const float stored[3] = { c.fixed, c.maximum, 1.0f };
            MemoryCacheReader reader(stored, sizeof(stored));
            BinaryReadTransfer transfer;
            transfer.SetCachedReader(reader, 0, sizeof(stored));
            time->TransferRead(transfer);
            transfer.EndReading();
            time->CheckConsistency();
            EXPECT_FLOAT_EQ(c.fixedAfter, time->GetFixedDeltaTime()) << c.fixed;
            EXPECT_FLOAT_EQ(c.maximumAfter, time->GetMaximumDeltaTime()) << c.fixed;
        }
    }

    TEST_F(TimeManagerTest, StoredFormIsThreeFloatsInOrder)
    {
        time->SetFixedDeltaTime(0.05f);
        time->SetMaximumDeltaTime(0.5f);
        time->SetTimeScale(2.0f);
        dynamic_array<UInt8> buffer(kMemSerialization);
        MemoryCacheWriter writer(buffer);
        BinaryWriteTransfer write;
        write.SetCachedWriter(writer);
        time->TransferWrite(write);
        ASSERT_TRUE(write.CompleteWriting());
        // Three floats of four bytes each, with no header or padding around them.
        ASSERT_EQ(12u, buffer.size());
        float values[3];
        std::memcpy(values, buffer.data(), sizeof(values));
        EXPECT_EQ(0.05f, values[0]);
        EXPECT_EQ(0.5f, values[1]);
        EXPECT_EQ(2.0f, values[2]);

        TimeManager copy(kMemManager);
        MemoryCacheReader reader(buffer.data(), buffer.size());
        BinaryReadTransfer read;
        read.SetCachedReader(reader, 0, buffer.size());
        copy.TransferRead(read);
        read.EndReading();
        copy.AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(0.05f, copy.GetFixedDeltaTime());
        // The inverse is not part of the stored data, so it has to be worked out again after
        // loading: 1 / 0.05 = 20.
        EXPECT_FLOAT_EQ(20.0f, copy.GetFixedTime().m_InvDeltaTime);
        EXPECT_EQ(2.0f, copy.GetTimeScale());
    }

    TEST(TimeManagerHelpers, InverseDeltaTimeGuardsTinyDeltas)
    {
        EXPECT_FLOAT_EQ(50.0f, CalcInvDeltaTime(0.02f));
        // A plain division would give 100000 here and infinity for 0; deltas this small yield 1
        // instead.
        EXPECT_EQ(1.0f, CalcInvDeltaTime(1e-5f));
        EXPECT_EQ(1.0f, CalcInvDeltaTime(0.0f));
    }
}
