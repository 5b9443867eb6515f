/*
 * Checks GUIClipState, which keeps a stack of clip rects and rewrites an event's mouse position
 * and delta into the local space of the top one. A pass runs from BeginOnGUI through Push, Pop and
 * SetMatrix to EndOnGUI, which gives the event its first coordinates back. These calls edit the
 * event in place, so a test passes the same object throughout. Further cases cover misuse messages
 * caught by LogCapture, pixel rounding, the clip texture matrix and numbers that are not finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Input/InputEvent.h"
#include "Tests/Common/LogCapture.h"

namespace
{
InputEvent MouseEvent(int type, float x, float y, float dx = 0.0f, float dy = 0.0f)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.delta = Vector2f(dx, dy);
    return event;
}

// Identity apart from the diagonal. A factor of 0 makes the matrix singular, which the refusal
// test relies on.
Matrix4x4f Scale(float sx, float sy, float sz)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = sx;
    m.Get(1, 1) = sy;
    m.Get(2, 2) = sz;
    return m;
}
}  // namespace

TEST(GUIClip, PushAndPopMoveTheMouseIntoLocalSpaceAndBack)
{
    GUIClipState clip;
    InputEvent event = MouseEvent(3, 35.0f, 27.0f, 4.0f, -2.0f);
    clip.BeginOnGUI(event);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 35.0f);
    EXPECT_FLOAT_EQ(event.mousePosition.y, 27.0f);

    clip.Push(event, Rectf(10.0f, 10.0f, 100.0f, 50.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // Local position is the absolute one minus the rect's corner: 35 - 10 = 25 and 27 - 10 = 17. A
    // plain shift leaves the delta as it was.
    EXPECT_FLOAT_EQ(event.mousePosition.x, 25.0f);
    EXPECT_FLOAT_EQ(event.mousePosition.y, 17.0f);
    EXPECT_FLOAT_EQ(event.delta.x, 4.0f);
    EXPECT_FLOAT_EQ(event.delta.y, -2.0f);
    EXPECT_TRUE(clip.IsMouseInside());

    clip.Pop(event);
    // Compared exactly, not within float tolerance: the pop has to bring back the very same
    // position.
    EXPECT_EQ(event.mousePosition.x, 35.0f);
    EXPECT_EQ(event.mousePosition.y, 27.0f);
    clip.EndOnGUI(event);
    EXPECT_EQ(event.mousePosition.x, 35.0f);
    EXPECT_EQ(event.delta.x, 4.0f);
    EXPECT_EQ(event.delta.y, -2.0f);
}

TEST(GUIClip, ChildCutAtParentKeepsLocalCoordinatesInPlace)
{
    GUIClipState clip;
    InputEvent event = MouseEvent(0, 150.0f, 120.0f);
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(100.0f, 100.0f, 200.0f, 100.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // 20 pixels to the left of the parent's visible rect.
    clip.Push(event, Rectf(-20.0f, 0.0f, 60.0f, 40.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    const GUIClipRecord* top = clip.GetTop();
    ASSERT_NE(top, nullptr);
    // The child spans x 80 to 140 on screen. Cut at the parent's left edge it starts at 100 and
    // keeps 40 of its 60 pixels; the 20 lost ones go into scrollOffset.
    EXPECT_FLOAT_EQ(top->screenRect.x, 100.0f);
    EXPECT_FLOAT_EQ(top->screenRect.width, 40.0f);
    EXPECT_FLOAT_EQ(top->scrollOffset.x, -20.0f);
    // Local (70, 20) in the child is absolute (150, 120): the same place as before the cut.
    EXPECT_FLOAT_EQ(event.mousePosition.x, 70.0f);
    EXPECT_FLOAT_EQ(event.mousePosition.y, 20.0f);
    // The way back adds the scroll offset and the rect's corner: 70 - 20 + 100 = 150.
    const Vector2f back = clip.UnclipPoint(event.mousePosition);
    EXPECT_FLOAT_EQ(back.x, 150.0f);
    EXPECT_FLOAT_EQ(back.y, 120.0f);
    EXPECT_FALSE(clip.IsMouseInside());  // x 150 lies past the cut child's right edge (140)
}

TEST(GUIClip, ChildOutsideItsParentIsEmptyAndNeverHit)
{
    GUIClipState clip;
    InputEvent event = MouseEvent(0, 500.0f, 500.0f);
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(0.0f, 0.0f, 100.0f, 100.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    clip.Push(event, Rectf(400.0f, 400.0f, 200.0f, 200.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // The child spans 400 to 600 and the parent 0 to 100. With no overlap the size has to be
    // exactly zero, not the negative number a plain subtraction of edges would give.
    EXPECT_EQ(clip.GetTop()->screenRect.width, 0.0f);
    EXPECT_EQ(clip.GetTop()->screenRect.height, 0.0f);
    EXPECT_FALSE(clip.IsMouseInside());
}

TEST(GUIClip, ScaledMatrixHalvesTheMouseAndRefusesASingularOne)
{
    GUIClipState clip;
    InputEvent event = MouseEvent(0, 100.0f, 100.0f);
    clip.BeginOnGUI(event);
    // The mouse goes through the inverse of the matrix, so a scale of 2 turns 100 into 50.
    clip.SetMatrix(event, Scale(2.0f, 2.0f, 1.0f));
    EXPECT_FLOAT_EQ(event.mousePosition.x, 50.0f);
    EXPECT_FLOAT_EQ(event.mousePosition.y, 50.0f);

    LogCapture log;
    // A z factor of 0 leaves no inverse to map the mouse with. The call is refused, and both the
    // earlier matrix and the mouse position stay.
    clip.SetMatrix(event, Scale(3.0f, 3.0f, 0.0f));
    // The text has to match the logged message letter for letter, spelling included.
    EXPECT_EQ(log.CountContaining("Ignoring invalid matrix assinged to GUI.matrix"), 1u);
    EXPECT_FLOAT_EQ(clip.GetMatrix().Get(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 50.0f);

    Matrix4x4f notFinite = Scale(std::numeric_limits<float>::infinity(), 1.0f, 1.0f);
    clip.SetMatrix(event, notFinite);
    // The capture keeps counting, so this shorter text matches the singular matrix's message as
    // well as the new one.
    EXPECT_EQ(log.CountContaining("Ignoring invalid matrix"), 2u);
}

TEST(GUIClip, ScrollWheelKeepsItsDelta)
{
    GUIClipState clip;
    // In a wheel event the delta is a scroll amount, not a mouse movement. Halving it under the
    // scale of 2 would turn 3 into 1.5.
    InputEvent event = MouseEvent(6, 50.0f, 50.0f, 0.0f, 3.0f);
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(10.0f, 10.0f, 100.0f, 100.0f), Vector2f(5.0f, 5.0f), Vector2f(0.0f, 0.0f), false);
    clip.SetMatrix(event, Scale(2.0f, 2.0f, 1.0f));
    EXPECT_EQ(event.delta.x, 0.0f);
    EXPECT_EQ(event.delta.y, 3.0f);
    clip.Pop(event);
    EXPECT_EQ(event.delta.y, 3.0f);
}

TEST(GUIClip, MisuseIsReportedAndTheStackStaysUsable)
{
    struct Case
    {
        const char* name;
        int eventType;
        int pushes;
        int pops;
        const char* message;  // null: nothing logged
    };
    // Leftover pushes are reported for an ordinary event but not for a used or ignored one.
    // Popping with nothing pushed is reported at the pop.
    const Case cases[] = {
        {"balanced", 0, 2, 2, nullptr},
        {"pushing more", 0, 2, 1, "You are pushing more GUIClips than you are popping"},
        {"pushing more in a used event", InputEvent::kUsed, 2, 1, nullptr},
        {"pushing more in an ignored event", InputEvent::kIgnore, 1, 0, nullptr},
        {"popping the base", 0, 0, 1, "Invalid GUIClip stack popping"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the counts below start from zero.
        LogCapture log;
        GUIClipState clip;
        InputEvent event = MouseEvent(c.eventType, 1.0f, 1.0f);
        clip.BeginOnGUI(event);
        for (int i = 0; i < c.pushes; ++i)
            clip.Push(event, Rectf(1.0f, 1.0f, 10.0f, 10.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
        for (int i = 0; i < c.pops; ++i)
            clip.Pop(event);
        // Holds in the "popping the base" case too: the refused pop leaves the base record for
        // EndOnGUI.
        EXPECT_GE(clip.GetStackSize(), 1);
        clip.EndOnGUI(event);
        if (c.message == nullptr)
            EXPECT_EQ(log.Count(), 0u);
        else
            EXPECT_EQ(log.CountContaining(c.message), 1u);
    }

    LogCapture log;
    GUIClipState clip;
    InputEvent event = MouseEvent(0, 1.0f, 1.0f);
    // BeginOnGUI was not called, so there is no base record to clip against. The push is refused,
    // the stack stays at 0 and UnclipRect answers with a zero width.
    clip.Push(event, Rectf(1.0f, 1.0f, 10.0f, 10.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    EXPECT_EQ(log.CountContaining("GUIClip pushing empty stack not allowed."), 1u);
    EXPECT_EQ(clip.GetStackSize(), 0);
    EXPECT_EQ(clip.UnclipRect(Rectf(1.0f, 2.0f, 3.0f, 4.0f)).width, 0.0f);
}

TEST(GUIClip, RepaintWorksOutThePixelRectAndTheClipTextureMatrix)
{
    GUIClipState clip;
    EXPECT_EQ(clip.GetClipTextureRect().width, 1.0f);  // before the first repaint
    InputEvent event = MouseEvent(7, 0.0f, 0.0f);
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(10.4f, 20.6f, 100.0f, 50.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    EXPECT_EQ(clip.GetPixelRect().x, 10);
    EXPECT_EQ(clip.GetPixelRect().y, 21);
    EXPECT_EQ(clip.GetPixelRect().width, 100);
    EXPECT_EQ(clip.GetPixelRect().height, 50);
    ASSERT_TRUE(clip.HasDrawableArea());
    const Matrix4x4f& m = clip.GetClipTextureMatrix();
    // The visible rect (0, 0, 100, 50) maps onto the texture's interior 0.0625 .. 0.9375.
    EXPECT_FLOAT_EQ(m.Get(0, 0) * 0.0f + m.Get(0, 3), 0.0625f);
    // The interior is 0.875 wide, so the x scale is 0.875 / 100 = 0.00875, and 0.00875 * 100 +
    // 0.0625 = 0.9375.
    EXPECT_FLOAT_EQ(m.Get(0, 0) * 100.0f + m.Get(0, 3), 0.9375f);
    EXPECT_FLOAT_EQ(m.Get(1, 1) * 50.0f + m.Get(1, 3), 0.9375f);

    // A zero-width area: nothing to draw, and the matrix holds no infinity.
    clip.Push(event, Rectf(5.0f, 5.0f, 0.0f, 20.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    EXPECT_FALSE(clip.HasDrawableArea());
    // Dividing the texture's interior by a width of 0 would put an infinity into the matrix, so
    // the sixteen entries are checked one by one.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(clip.GetClipTextureMatrix()[i])) << i;
}

TEST(GUIClip, RoundingToPixelsFollowsTheDeviceRule)
{
    // Halves round upwards, also below zero: 2.5 gives 3 but -1.5 gives -1. The largest float is
    // held at 2000000000, which fits an int, while NaN and negative infinity give 0.
    const struct
    {
        float value;
        int expected;
    } cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {2.5f, 3}, {-0.4f, 0}, {-0.6f, -1}, {-1.5f, -1}, {-1.6f, -2},
        {std::numeric_limits<float>::max(), 2000000000}, {std::numeric_limits<float>::quiet_NaN(), 0},
        {-std::numeric_limits<float>::infinity(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GUIClipState::RoundToPixel(c.value), c.expected) << c.value;
}

TEST(GUIClip, NonFiniteInputDrawsAndHitsNothing)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GUIClipState clip;
    // The NaN sits in the event before the pass starts, and BeginOnGUI already has to replace it
    // with a finite number.
    InputEvent event = MouseEvent(7, 30.0f, 30.0f, nan, 1.0f);
    clip.BeginOnGUI(event);
    EXPECT_TRUE(std::isfinite(event.delta.x));
    clip.Push(event, Rectf(0.0f, 0.0f, inf, 100.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    EXPECT_FALSE(clip.IsMouseInside());
    EXPECT_FALSE(clip.HasDrawableArea());
    EXPECT_TRUE(std::isfinite(event.mousePosition.x));
    EXPECT_TRUE(std::isfinite(event.delta.x));
    clip.Push(event, Rectf(nan, 0.0f, 10.0f, 10.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    EXPECT_FALSE(clip.IsMouseInside());
    clip.Pop(event);
    clip.Pop(event);
    // With both bad rects popped the base area is on top again, so their values must not have
    // leaked into the state below them.
    EXPECT_TRUE(clip.IsMouseInside());
    clip.EndOnGUI(event);
    EXPECT_EQ(event.mousePosition.x, 30.0f);
}

TEST(GUIClip, FarAwayReleaseUnderAShrinkingMatrixStaysFinite)
{
    // The touch emulation's release at the largest float, seen through a GUI scaled to half size:
    // the inverse doubles it past the float range.
    const float far = std::numeric_limits<float>::max();
    GUIClipState clip;
    InputEvent event = MouseEvent(1, far, far);
    clip.BeginOnGUI(event);
    clip.SetMatrix(event, Scale(0.5f, 0.5f, 1.0f));
    EXPECT_TRUE(std::isfinite(event.mousePosition.x));
    EXPECT_TRUE(std::isfinite(event.delta.x));
    EXPECT_TRUE(std::isfinite(event.delta.y));
    EXPECT_FALSE(clip.IsMouseInside());
    clip.EndOnGUI(event);
    // Scaling back cannot recover a value whose doubling left the float range, so this exact match
    // needs the position kept from BeginOnGUI.
    EXPECT_EQ(event.mousePosition.x, far);
    EXPECT_EQ(event.delta.x, 0.0f);
}
