#include <gtest/gtest.h>

#include <vector>

#include "Runtime/IMGUI/GUIState.h"

namespace
{
// One pass of a behaviour: begin, the control requests (hint, focus type), end; the IDs handed out.
std::vector<int> RunPass(GUIState& state, BehaviourGUIState& behaviour, int eventType, const std::vector<int>& hints,
    int focusType = kFocusNative)
{
    InputEvent event;
    event.type = eventType;
    state.MakeEventCurrent(event);
    state.GetClipState().BeginOnGUI(state.GetCurrentEvent());
    state.BeginOnGUI(behaviour);
    std::vector<int> ids;
    for (int hint : hints)
        ids.push_back(state.GetControlID(hint, focusType));
    state.EndOnGUI();
    state.GetClipState().EndOnGUI(state.GetCurrentEvent());
    return ids;
}

class GUIStateTest : public ::testing::Test
{
protected:
    void SetUp() override { GetGUIGlobalState().hotControl = 0; }
    void TearDown() override { GetGUIGlobalState().hotControl = 0; }
    GUIState state;
};
}  // namespace

TEST_F(GUIStateTest, ControlIDsAreStableAcrossPassesAndFrames)
{
    BehaviourGUIState behaviour;
    const std::vector<int> layout = RunPass(state, behaviour, 8, {5, 6, 5});
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_NE(layout[0], layout[1]);
    EXPECT_NE(layout[0], layout[2]);
    EXPECT_EQ(RunPass(state, behaviour, 0, {5, 6, 5}), layout);
    EXPECT_EQ(RunPass(state, behaviour, 7, {5, 6, 5}), layout);
    EXPECT_EQ(behaviour.GetIDList().size(), 3u);
}

TEST_F(GUIStateTest, UsedEventGivesMinusOneAndLeavesTheList)
{
    BehaviourGUIState behaviour;
    const std::vector<int> first = RunPass(state, behaviour, 8, {1, 2});
    const std::vector<int> used = RunPass(state, behaviour, InputEvent::kUsed, {1, 2, 3});
    EXPECT_EQ(used, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(behaviour.GetIDList().size(), 2u);
    EXPECT_EQ(RunPass(state, behaviour, 7, {1, 2}), first);
}

TEST_F(GUIStateTest, RepaintOnlyControlSettlesFromTheNextFrame)
{
    BehaviourGUIState behaviour;
    const std::vector<int> layout = RunPass(state, behaviour, 8, {1, 2});
    // The repaint draws an extra control (hint 9) before the second one.
    const std::vector<int> repaint = RunPass(state, behaviour, 7, {1, 9, 2});
    EXPECT_EQ(repaint[0], layout[0]);
    EXPECT_NE(repaint[2], layout[1]);  // the control after it got a new ID this frame
    const std::size_t grown = behaviour.GetIDList().size();
    // From the next frame on every pass kind keeps its IDs, and the list stops growing.
    for (int frame = 0; frame < 2; ++frame)
    {
        EXPECT_EQ(RunPass(state, behaviour, 8, {1, 2}), layout);
        EXPECT_EQ(RunPass(state, behaviour, 0, {1, 2}), layout);
        EXPECT_EQ(RunPass(state, behaviour, 7, {1, 9, 2}), repaint);
    }
    EXPECT_EQ(behaviour.GetIDList().size(), grown);
}

TEST_F(GUIStateTest, OutsideAPassIDsArePermanentAndCountUp)
{
    const int first = state.GetControlID(1, kFocusNative);
    const int second = state.GetControlID(1, kFocusNative);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(state.GetPermanentControlID(), second + 1);
}

TEST_F(GUIStateTest, EventTypeFilters)
{
    // mouse inside the clip rect (the base area) or outside a pushed one
    struct Case
    {
        int type;
        int enabled;
        bool inside;
        int hot;      // hot control, 0 none
        int control;  // the asking control
        int keyboard;
        int forCode;     // GetEventType
        int forControl;  // GetEventTypeForControl
    };
    const int kIgn = InputEvent::kIgnore;
    const Case cases[] = {
        {0, 0, true, 0, 7, 0, kIgn, kIgn},     // disabled mouse down
        {7, 0, true, 0, 7, 0, 7, 7},           // disabled repaint passes
        {8, 0, true, 0, 7, 0, 8, 8},           // disabled layout passes
        {13, 0, true, 42, 7, 0, kIgn, 13},     // a command event reaches a control while a control is hot
        {0, 1, false, 0, 7, 0, kIgn, kIgn},    // mouse down outside
        {3, 1, false, 0, 7, 0, 3, 3},          // drag outside, nobody hot
        {3, 1, false, 42, 42, 0, 3, 3},        // hot control keeps its drag
        {1, 1, false, 42, 42, 0, kIgn, 1},     // and its mouse up
        {1, 1, false, 42, 7, 0, kIgn, kIgn},   // another control does not
        {4, 1, false, 42, 7, 0, 4, kIgn},      // key down outside: not for others
        {4, 1, false, 42, 9, 9, 4, 4},         // but for the keyboard-focused control
        {4, 1, false, 42, 42, 0, 4, 4},        // and for the hot one
        {6, 0, true, 42, 42, 0, kIgn, kIgn},   // disabled wheel
        {9, 1, false, 0, 7, 0, kIgn, kIgn},    // drag updated outside
        {5, 1, true, 42, 7, 0, 5, 5},          // key up inside
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " enabled " << c.enabled << " inside "
                                          << c.inside << " hot " << c.hot << " control " << c.control);
        GUIState local;
        InputEvent event;
        event.type = c.type;
        event.mousePosition = Vector2f(50.0f, 50.0f);
        local.MakeEventCurrent(event);
        GUIClipState& clip = local.GetClipState();
        clip.BeginOnGUI(local.GetCurrentEvent());
        if (!c.inside)
            clip.Push(local.GetCurrentEvent(), Rectf(0.0f, 0.0f, 10.0f, 10.0f), Vector2f(0.0f, 0.0f),
                Vector2f(0.0f, 0.0f), false);
        ASSERT_EQ(clip.IsMouseInside(), c.inside);
        local.enabled = c.enabled;
        local.keyboardControl = c.keyboard;
        GetGUIGlobalState().hotControl = c.hot;
        EXPECT_EQ(local.GetEventType(local.GetCurrentEvent()), c.forCode);
        EXPECT_EQ(local.GetEventTypeForControl(local.GetCurrentEvent(), c.control), c.forControl);
        GetGUIGlobalState().hotControl = 0;
    }
}

TEST_F(GUIStateTest, NamedControlsAndFocusByName)
{
    BehaviourGUIState behaviour;
    InputEvent event;
    event.type = 8;
    state.MakeEventCurrent(event);
    state.BeginOnGUI(behaviour);
    state.SetNextControlName("passive");
    const int passive = state.GetControlID(1, kFocusPassive);  // never named: the name waits
    state.SetNextControlName("zeta");
    const int zeta = state.GetControlID(2, kFocusKeyboard);
    state.SetNextControlName("alpha");
    state.GetControlID(3, kFocusKeyboard);
    state.AddNamedControl("beta", zeta, -1);
    state.EndOnGUI();
    (void)passive;

    ASSERT_TRUE(state.namedControls);
    EXPECT_EQ(state.namedControls->count("passive"), 0u);
    state.FocusKeyboardControl("zeta");
    EXPECT_EQ(state.keyboardControl, zeta);
    // Two names for one control: the first in name order wins.
    EXPECT_EQ(state.GetNameOfFocusedControl(), "beta");
    EXPECT_EQ(state.namedControls->at("zeta").windowID, -1);
    state.FocusKeyboardControl("missing");
    EXPECT_EQ(state.keyboardControl, 0);
    EXPECT_EQ(state.GetNameOfFocusedControl(), "");
}

TEST_F(GUIStateTest, TabSearchAndFocusCyclingWrapAround)
{
    BehaviourGUIState first, second, empty;
    // Behaviour 1 has two focusable controls, behaviour 2 one; the empty one none.
    RunPass(state, first, 8, {1, 2}, kFocusKeyboard);
    RunPass(state, second, 8, {1}, kFocusKeyboard);
    const int a = first.GetIDList()[0].id, b = first.GetIDList()[1].id, c = second.GetIDList()[0].id;
    std::vector<BehaviourGUIState*> states = {&first, &empty, &second};

    auto keyDownPasses = [&]() {
        RunPass(state, first, 4, {1, 2}, kFocusKeyboard);
        RunPass(state, empty, 4, {}, kFocusKeyboard);
        RunPass(state, second, 4, {1}, kFocusKeyboard);
    };
    const struct
    {
        int from;
        bool forward;
        int to;
    } cases[] = {{a, true, b}, {b, true, c}, {c, true, a}, {a, false, c}, {c, false, b}, {b, false, a}, {0, true, a},
        {0, false, c}};
    for (const auto& step : cases)
    {
        SCOPED_TRACE(::testing::Message() << step.from << (step.forward ? " tab" : " shift-tab"));
        state.keyboardControl = step.from;
        keyDownPasses();
        state.CycleKeyboardFocus(states, step.forward);
        EXPECT_EQ(state.keyboardControl, step.to);
    }

    // Nothing focusable anywhere: focus goes to 0.
    BehaviourGUIState nothing;
    RunPass(state, nothing, 4, {1}, kFocusNative);
    state.keyboardControl = 77;
    std::vector<BehaviourGUIState*> none = {&nothing};
    state.CycleKeyboardFocus(none, true);
    EXPECT_EQ(state.keyboardControl, 0);
}

TEST_F(GUIStateTest, RectIsRecordedOnlyForFocusableControlsOutsideLayout)
{
    BehaviourGUIState behaviour;
    auto pass = [&](int type, int focus) {
        InputEvent event;
        event.type = type;
        state.MakeEventCurrent(event);
        state.BeginOnGUI(behaviour);
        state.GetNextControlID2(4, focus, Rectf(1.0f, 2.0f, 3.0f, 4.0f));
        state.EndOnGUI();
    };
    pass(8, kFocusKeyboard);
    EXPECT_EQ(behaviour.GetIDList()[0].rect.x, -1.0f);
    pass(7, kFocusNative);
    EXPECT_EQ(behaviour.GetIDList()[0].rect.x, -1.0f);
    pass(7, kFocusKeyboard);
    EXPECT_EQ(behaviour.GetIDList()[0].rect.x, 1.0f);
    EXPECT_EQ(behaviour.GetIDList()[0].rect.height, 4.0f);
}

TEST_F(GUIStateTest, PassesResetTintsAndCountDepth)
{
    BehaviourGUIState behaviour;
    state.color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    state.enabled = 0;
    state.depth = 9;
    EXPECT_EQ(state.BeginOnGUI(behaviour), 1);
    EXPECT_EQ(state.color.r, 1.0f);
    EXPECT_EQ(state.enabled, 1);
    EXPECT_EQ(state.depth, 1);
    EXPECT_EQ(state.GetBehaviourState(), &behaviour);
    state.tooltip = std::make_unique<std::u16string>(u"tip");
    state.EndOnGUI();
    EXPECT_FALSE(state.tooltip);
    EXPECT_EQ(state.onGUIDepth, 0);
    EXPECT_EQ(state.GetBehaviourState(), nullptr);
}

TEST_F(GUIStateTest, ABorrowedEventIsNeverFreedByTheState)
{
    // The state may point at a record it does not own; destroying the state must leave it alone
    // (AddressSanitizer reports a double free otherwise).
    auto borrowed = std::make_unique<InputEvent>();
    borrowed->SetCommandName("Copy");
    {
        GUIState local;
        local.SetEvent(borrowed.get());
        EXPECT_EQ(&local.GetCurrentEvent(), borrowed.get());
        InputEvent event;
        event.type = 4;
        local.MakeEventCurrent(event);
        EXPECT_EQ(&local.GetCurrentEvent(), &local.GetOwnEvent());
        EXPECT_STREQ(borrowed->GetCommandName(), "Copy");
        local.SetEvent(borrowed.get());
    }
    EXPECT_STREQ(borrowed->GetCommandName(), "Copy");
}
