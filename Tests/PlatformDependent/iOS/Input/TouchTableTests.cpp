#include "Tests/PlatformDependent/iOS/Input/TouchScene.h"

#include "Tests/Common/LogCapture.h"

#include <cmath>

namespace
{
    using TouchTable = TouchScene;

    // Points of the 320 x 480 view in pixels of the 384 x 576 rendering, y up.
    Vector2f Pixels(float x, float y) { return Vector2f(x * 384.0f / 320.0f, 576.0f - y * 576.0f / 480.0f); }

    void ExpectAt(const Touch& touch, Vector2f at)
    {
        EXPECT_FLOAT_EQ(touch.position.x, at.x);
        EXPECT_FLOAT_EQ(touch.position.y, at.y);
    }
}

TEST_F(TouchTable, BeganAndEndedBetweenTwoFramesIsSeenInTwoFrames)
{
    UITouch& finger = NewFinger();
    Send(finger, UITouchPhaseBegan, { 100, 100 }, 2.0);
    Send(finger, UITouchPhaseEnded, { 110, 100 }, 2.05);
    EndFrame();
    auto touches = Touches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchBegan);
    ExpectAt(touches[0], Pixels(110, 100));
    EndFrame();
    touches = Touches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchEnded);
    EXPECT_EQ(touches[0].deltaPosition.x, 0.0f);
    EXPECT_EQ(touches[0].deltaPosition.y, 0.0f);
    EndFrame();
    EXPECT_EQ(GetTouchCount(), 0u);
    EXPECT_EQ(GetActiveTouchCount(), 0u);
}

TEST_F(TouchTable, MovesOfOneFrameSumAndStillFingersAreStationary)
{
    UITouch& finger = NewFinger();
    Send(finger, UITouchPhaseBegan, { 100, 100 }, 1.0);
    EndFrame();
    Send(finger, UITouchPhaseMoved, { 110, 100 }, 1.25);
    Send(finger, UITouchPhaseMoved, { 130, 90 }, 1.75);
    EndFrame();
    auto touches = Touches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchMoved);
    EXPECT_FLOAT_EQ(touches[0].deltaPosition.x, Pixels(130, 90).x - Pixels(100, 100).x);
    EXPECT_FLOAT_EQ(touches[0].deltaPosition.y, Pixels(130, 90).y - Pixels(100, 100).y);
    EXPECT_FLOAT_EQ(touches[0].deltaTime, 0.75f);
    ExpectAt(touches[0], Pixels(130, 90));

    EndFrame();
    touches = Touches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, kTouchStationary);
    EXPECT_EQ(touches[0].deltaPosition.x, 0.0f);
    EXPECT_EQ(touches[0].deltaPosition.y, 0.0f);
    EXPECT_EQ(touches[0].fingerId, 0);
    EXPECT_FLOAT_EQ(touches[0].deltaTime, 0.75f);
}

TEST_F(TouchTable, PhasesMergeWithinAFrame)
{
    // Phase pairs of one finger within a frame, and what scripts see.
    const struct { UITouchPhase first, second; TouchPhase seen; } cases[] = {
        { UITouchPhaseStationary, UITouchPhaseMoved, kTouchMoved },
        { UITouchPhaseMoved, UITouchPhaseStationary, kTouchMoved },
        { UITouchPhaseMoved, UITouchPhaseEnded, kTouchEnded },
        { UITouchPhaseStationary, UITouchPhaseCancelled, kTouchCanceled },
    };
    for (const auto& c : cases)
    {
        UITouch& finger = NewFinger();
        Send(finger, UITouchPhaseBegan, { 50, 50 });
        EndFrame();
        Send(finger, c.first, { 60, 50 });
        Send(finger, c.second, { 70, 50 });
        EndFrame();
        auto touches = Touches();
        ASSERT_EQ(touches.size(), 1u);
        EXPECT_EQ(touches[0].phase, c.seen) << c.first << " then " << c.second;
        if (finger.phase() != UITouchPhaseEnded && finger.phase() != UITouchPhaseCancelled)
            Send(finger, UITouchPhaseEnded, { 70, 50 });
        EndFrame();
        EndFrame();
        EXPECT_EQ(GetTouchCount(), 0u);
    }
}

TEST_F(TouchTable, SlotOrderAndReuseOfFingerIds)
{
    UITouch& a = NewFinger();
    UITouch& b = NewFinger();
    Send(a, UITouchPhaseBegan, { 10, 10 });
    Send(b, UITouchPhaseBegan, { 20, 20 });
    EndFrame();
    Send(a, UITouchPhaseEnded, { 10, 10 });
    EndFrame();
    EndFrame();
    // A's slot is free once a touch event came after its last frame; c takes it and counts first.
    UITouch& c = NewFinger();
    Send(c, UITouchPhaseBegan, { 30, 30 });
    EndFrame();
    auto touches = Touches();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].fingerId, 0);
    ExpectAt(touches[0], Pixels(30, 30));
    EXPECT_EQ(touches[0].phase, kTouchBegan);
    EXPECT_EQ(touches[1].fingerId, 1);
    EXPECT_EQ(touches[1].phase, kTouchStationary);
}

TEST_F(TouchTable, SeventeenthFingerGetsNoTouchAndNoError)
{
    LogCapture log;
    for (int i = 0; i < 17; ++i)
        Send(NewFinger(), UITouchPhaseBegan, { 10.0f + i, 10 });
    EndFrame();
    EXPECT_EQ(GetTouchCount(), 16u);
    EXPECT_EQ(GetActiveTouchCount(), 16u);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(TouchTable, FingerMissingFromTheFullSetIsCanceledOnce)
{
    LogCapture log;
    UITouch& lost = NewFinger();
    UITouch& other = NewFinger();
    Send(lost, UITouchPhaseBegan, { 10, 10 });
    EndFrame();
    // The system forgets the first finger: the next event's full set no longer holds it.
    down.erase(std::remove(down.begin(), down.end(), &lost), down.end());
    Send(other, UITouchPhaseBegan, { 20, 20 });
    Send(other, UITouchPhaseMoved, { 25, 20 });
    EXPECT_EQ(log.CountContaining("Stale touch detected!"), 1u);
    // The canceled finger is no longer down; only the other one is reported.
    EXPECT_EQ(GetActiveTouchCount(), 1u);
    EndFrame();
    auto touches = Touches();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].fingerId, 1);
    EXPECT_EQ(touches[0].phase, kTouchBegan);
    lost.setPhase(UITouchPhaseCancelled);
}

TEST_F(TouchTable, GetTouchPastTheCountLeavesTheRecord)
{
    Send(NewFinger(), UITouchPhaseBegan, { 10, 10 });
    EndFrame();
    Touch touch{};
    touch.fingerId = 77;
    EXPECT_FALSE(GetTouch(1, touch));
    EXPECT_EQ(touch.fingerId, 77);
    EXPECT_TRUE(GetTouch(0, touch));
    EXPECT_EQ(touch.fingerId, 0);
}

TEST_F(TouchTable, TouchWhoseViewIsGoneKeepsItsPosition)
{
    UITouch& finger = NewFinger();
    Send(finger, UITouchPhaseBegan, { 100, 100 });
    EndFrame();
    finger.setView(nullptr);
    Send(finger, UITouchPhaseMoved, { 150, 100 });
    EndFrame();
    auto touches = Touches();
    ASSERT_EQ(touches.size(), 1u);
    ExpectAt(touches[0], Pixels(100, 100));
    EXPECT_TRUE(std::isfinite(touches[0].deltaPosition.x));
    EXPECT_EQ(touches[0].deltaPosition.x, 0.0f);
    finger.setView(&view);
}

TEST_F(TouchTable, AccelerationListFollowsTheTouchFrame)
{
    ClearAccelerationEvents();
    QueueAccelerationEvent(0, -1, 0, 10.0);
    QueueAccelerationEvent(0.5f, -1, 0, 10.25);
    AccelerationEvent event{};
    ASSERT_EQ(GetAccelerationEventCount(), 2u);
    ASSERT_TRUE(GetAccelerationEvent(1, event));
    EXPECT_FLOAT_EQ(event.deltaTime, 0.25f);
    EndFrame();
    QueueAccelerationEvent(1, 0, 0, 10.5);
    ASSERT_EQ(GetAccelerationEventCount(), 1u);
    ASSERT_TRUE(GetAccelerationEvent(0, event));
    EXPECT_FLOAT_EQ(event.x, 1.0f);
    EXPECT_FLOAT_EQ(event.deltaTime, 0.25f);
    EXPECT_EQ(GetCurrentAcceleration().x, 1.0f);

    // A long pause ends no touch frame: only the newest samples stay, the current is the last.
    for (int i = 0; i < 1000; ++i)
        QueueAccelerationEvent(static_cast<float>(i), 0, 0, 11.0 + i * 0.001);
    EXPECT_EQ(GetAccelerationEventCount(), static_cast<std::size_t>(kMaxAccelerationEvents));
    ASSERT_TRUE(GetAccelerationEvent(kMaxAccelerationEvents - 1, event));
    EXPECT_EQ(event.x, 999.0f);
    EXPECT_EQ(GetCurrentAcceleration().x, 999.0f);
}
