/*
 * Drives GUIManager with fake scripts and checks which script gets which event, and in what order.
 * The manager reaches a script through three functions that take its list node; the Scripts map
 * leads from the node to the TestScript, and RunOnGUI logs the pass in Trace. A test adds scripts,
 * queues events, calls ProcessQueuedEvents or Repaint, and compares the trace. The map and trace
 * are shared statics, so the fixture clears them around each test. Event types are plain numbers,
 * among them 0 for mouse down, 7 for repaint and 8 for layout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
struct TraceStep
{
    std::string script;
    int type;
    bool operator==(const TraceStep& other) const { return script == other.script && type == other.type; }
};
// GoogleTest finds this by argument lookup and prints readable steps, such as a:8, when two traces
// differ.
std::ostream& operator<<(std::ostream& out, const TraceStep& step) { return out << step.script << ":" << step.type; }

// A GUI script as the manager sees it: a list node, a layout flag, a depth it sets in OnGUI and
// its control-ID state.
struct TestScript
{
    explicit TestScript(std::string scriptName) : name(std::move(scriptName)) {}
    std::string name;
    bool useLayout = true;
    int depth = 1;
    // Runs inside the pass with the current event; may use it.
    std::function<void(GUIState&, InputEvent&)> onGUI;
    BehaviourGUIState gui;
    ListNode<Behaviour> node;
};

std::map<ListNode<Behaviour>*, TestScript*>& Scripts()
{
    static std::map<ListNode<Behaviour>*, TestScript*> scripts;
    return scripts;
}
std::vector<TraceStep>& Trace()
{
    static std::vector<TraceStep> trace;
    return trace;
}

// The lookup uses at(), which throws for a node that is not registered, so a call for a destroyed
// script fails the test instead of adding an empty entry.
bool UsesLayout(ListNode<Behaviour>& node) { return Scripts().at(&node)->useLayout; }

// Plays one pass as a real behaviour would: the clip state opens first and closes last, with the
// GUI state's pass inside it. The return value tells the manager whether the script used the
// event, which keeps it from the scripts that come later.
bool RunOnGUI(ListNode<Behaviour>& node, bool useLayout, int)
{
    TestScript& script = *Scripts().at(&node);
    GUIState& state = GetGUIState();
    EXPECT_EQ(useLayout, script.useLayout);
    InputEvent& event = state.GetCurrentEvent();
    state.GetClipState().BeginOnGUI(event);
    state.BeginOnGUI(script.gui);
    // Set after BeginOnGUI, which resets the depth to 1. The manager orders the scripts by this
    // value.
    state.depth = script.depth;
    // Logged before the script's code runs, because using the event changes its type to kUsed.
    Trace().push_back(TraceStep{script.name, event.type});
    if (script.onGUI)
        script.onGUI(state, event);
    const bool used = state.GetCurrentEvent().type == InputEvent::kUsed;
    state.EndOnGUI();
    state.GetClipState().EndOnGUI(state.GetCurrentEvent());
    return used;
}

BehaviourGUIState& GetState(ListNode<Behaviour>& node) { return Scripts().at(&node)->gui; }

InputEvent Event(int type, float x = 0.0f, float y = 0.0f, int button = 0)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.button = button;
    return event;
}

InputEvent Key(uint16_t character, int modifiers = 0)
{
    InputEvent event = Event(4);
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

class GUIManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GUIManager::InitGUIManager(GUIBehaviourCalls{&UsesLayout, &RunOnGUI, &GetState});
        manager = GetGUIManagerPointer();
        Trace().clear();
    }
    void TearDown() override
    {
        // The scripts go while the manager still exists, since a node unlinks itself from the
        // manager's list when it is destroyed.
        scripts.clear();
        Scripts().clear();
        GUIManager::CleanupGUIManager();
        GetGUIGlobalState().hotControl = 0;
    }

    TestScript& Add(const std::string& name, int depth = 1, bool useLayout = true)
    {
        scripts.push_back(std::make_unique<TestScript>(name));
        TestScript& script = *scripts.back();
        script.depth = depth;
        script.useLayout = useLayout;
        // Registered before the manager learns of the node, so its callbacks can find the script
        // from the start.
        Scripts()[&script.node] = &script;
        manager->AddGUIScript(script.node);
        return script;
    }

    // Empties the trace as it is read, so the next comparison sees just the passes run since.
    std::vector<TraceStep> TakeTrace()
    {
        std::vector<TraceStep> taken = Trace();
        Trace().clear();
        return taken;
    }

    GUIManager* manager = nullptr;
    // Held by pointer because the node's address is the key in Scripts and is linked into the
    // manager's list; growing the vector must not move a script.
    std::vector<std::unique_ptr<TestScript>> scripts;
};

// A control in a script: takes an ID and uses mouse down / key down events when asked to.
void UseMouseDown(GUIState& state, InputEvent& event)
{
    state.GetControlID(1, kFocusNative);
    if (event.type == 0)
        event.Use();
}
}  // namespace

TEST_F(GUIManagerTest, QueueRecordsButtonsAndDropsMovesAndIgnores)
{
    manager->QueueEvent(Event(0, 1.0f, 1.0f, 1));
    // Button 1 is bit 1 of the mask: 1 << 1 = 2.
    EXPECT_EQ(manager->GetMouseButtonsDown(), 2u);
    manager->QueueEvent(Event(0, 1.0f, 1.0f, 40));  // no bit for button 40
    manager->QueueEvent(Event(0, 1.0f, 1.0f, -3));  // nor for a negative one
    EXPECT_EQ(manager->GetMouseButtonsDown(), 2u);
    manager->QueueEvent(Event(1, 1.0f, 1.0f, 1));
    EXPECT_EQ(manager->GetMouseButtonsDown(), 0u);
    // Three presses and one release. The presses without a bit in the mask are queued all the
    // same.
    EXPECT_EQ(manager->GetQueuedEventCount(), 4);

    // A move updates the last event but does not enter the queue. The ignored event after it
    // changes neither, so x stays 70.
    manager->QueueEvent(Event(2, 70.0f, 80.0f));
    EXPECT_EQ(manager->GetQueuedEventCount(), 4);
    EXPECT_EQ(manager->GetLastEvent().mousePosition.x, 70.0f);
    manager->QueueEvent(Event(InputEvent::kIgnore, 5.0f, 5.0f));
    EXPECT_EQ(manager->GetQueuedEventCount(), 4);
    EXPECT_EQ(manager->GetLastEvent().mousePosition.x, 70.0f);
    manager->QueueEvent(Event(13));
    EXPECT_EQ(manager->GetQueuedEventCount(), 5);
}

TEST_F(GUIManagerTest, TapGivesLayoutThenEachEventAndOneRepaintPerFrame)
{
    Add("a");
    manager->QueueEvent(Event(0, 10.0f, 10.0f));
    manager->QueueEvent(Event(1, 10.0f, 10.0f));
    manager->ProcessQueuedEvents();
    manager->Repaint();
    // Two events and one repaint, each preceded by its own layout pass, make six steps.
    EXPECT_EQ(TakeTrace(), (std::vector<TraceStep>{{"a", 8}, {"a", 0}, {"a", 8}, {"a", 1}, {"a", 8}, {"a", 7}}));
    EXPECT_EQ(manager->GetQueuedEventCount(), 0);
    // The far-away release the touch emulation sends after a tap moves the next repaint's mouse.
    manager->QueueEvent(Event(2, -10000.0f, -10000.0f));
    manager->ProcessQueuedEvents();
    EXPECT_TRUE(TakeTrace().empty());
    Vector2f seen(0.0f, 0.0f);
    // Runs for the layout pass and then for the repaint, so the position left in seen is the
    // repaint's.
    scripts[0]->onGUI = [&](GUIState&, InputEvent& event) { seen = event.mousePosition; };
    manager->Repaint();
    EXPECT_EQ(seen.x, -10000.0f);
}

TEST_F(GUIManagerTest, InputGoesFrontToBackAndDrawingBackToFront)
{
    Add("back", 5);
    Add("front", -1);
    Add("middle", 2);
    manager->QueueEvent(Event(0));
    manager->ProcessQueuedEvents();
    // Layout runs in the order of adding, and the scripts set their depths during it. The event
    // then goes from the lowest depth up: -1, 2, 5. The repaint below runs 5, 2, -1, so the front
    // script is drawn last.
    EXPECT_EQ(TakeTrace(), (std::vector<TraceStep>{{"back", 8}, {"front", 8}, {"middle", 8}, {"front", 0},
                               {"middle", 0}, {"back", 0}}));
    manager->Repaint();
    EXPECT_EQ(TakeTrace(), (std::vector<TraceStep>{{"back", 8}, {"front", 8}, {"middle", 8}, {"back", 7},
                               {"middle", 7}, {"front", 7}}));

    // Once the front script uses the mouse down, the scripts behind it do not see it.
    scripts[1]->onGUI = UseMouseDown;
    manager->QueueEvent(Event(0));
    manager->ProcessQueuedEvents();
    EXPECT_EQ(TakeTrace(), (std::vector<TraceStep>{{"back", 8}, {"front", 8}, {"middle", 8}, {"front", 0}}));
    EXPECT_TRUE(manager->GetMouseUsed());
    manager->Repaint();
    EXPECT_FALSE(manager->GetMouseUsed());
}

TEST_F(GUIManagerTest, EqualDepthsKeepTheOrderTheyWereAddedIn)
{
    Add("first", 3);
    Add("second", 3);
    Add("third", 3);
    manager->QueueEvent(Event(5));
    manager->ProcessQueuedEvents();
    const std::vector<TraceStep> trace = TakeTrace();
    // Three layout steps come first, so the key event's own steps start at index 3. The assertion
    // keeps the indexing below in range.
    ASSERT_EQ(trace.size(), 6u);
    EXPECT_EQ(trace[3].script, "first");
    EXPECT_EQ(trace[4].script, "second");
    EXPECT_EQ(trace[5].script, "third");
}

TEST_F(GUIManagerTest, ScriptWithoutLayoutRunsFirstAndMayHideTheEvent)
{
    Add("laid-out");
    TestScript& plain = Add("plain", 1, false);
    manager->QueueEvent(Event(0));
    manager->ProcessQueuedEvents();
    EXPECT_EQ(TakeTrace(), (std::vector<TraceStep>{{"plain", 0}, {"laid-out", 8}, {"laid-out", 0}}));

    plain.onGUI = UseMouseDown;
    manager->QueueEvent(Event(0));
    manager->ProcessQueuedEvents();
    // The laid-out script still gets its layout pass, but not the mouse down that the plain script
    // used.
    EXPECT_EQ(TakeTrace(), (std::vector<TraceStep>{{"plain", 0}, {"laid-out", 8}}));
    EXPECT_TRUE(manager->GetMouseUsed());
}

TEST_F(GUIManagerTest, ScriptDestroyedDuringTheWalkIsNotRunAgain)
{
    Add("killer", 0);
    Add("victim", 1);
    scripts[0]->onGUI = [&](GUIState&, InputEvent& event) {
        // The type check spares the victim during layout, so it dies after the depth order is
        // made. The pointer check is needed because the vector keeps its emptied slot.
        if (event.type == 0 && scripts.size() > 1 && scripts[1])
        {
            // Erased before the reset, as the key is the address of a node inside the object about
            // to go.
            Scripts().erase(&scripts[1]->node);
            scripts[1].reset();  // the node unlinks itself; the sorted list still names it
        }
    };
    manager->QueueEvent(Event(0));
    manager->QueueEvent(Event(1));
    manager->ProcessQueuedEvents();
    manager->Repaint();
    EXPECT_EQ(TakeTrace(), (std::vector<TraceStep>{{"killer", 8}, {"victim", 8}, {"killer", 0}, {"killer", 8},
                               {"killer", 1}, {"killer", 8}, {"killer", 7}}));
}

TEST_F(GUIManagerTest, ScriptAddedDuringTheWalkWaitsForTheNextEvent)
{
    Add("adder");
    bool added = false;
    scripts[0]->onGUI = [&](GUIState&, InputEvent& event) {
        if (event.type == 0 && !added)
        {
            added = true;
            // This may grow the scripts vector while one of its scripts is running. That moves the
            // pointers but not the TestScript whose function is executing.
            Add("late");
        }
    };
    manager->QueueEvent(Event(0));
    manager->ProcessQueuedEvents();
    EXPECT_EQ(TakeTrace(), (std::vector<TraceStep>{{"adder", 8}, {"adder", 0}}));
    manager->Repaint();
    // The new script joins at the next layout. Both have depth 1, and drawing reverses the order
    // of adding, so "late" is drawn before "adder".
    EXPECT_EQ(TakeTrace(), (std::vector<TraceStep>{{"adder", 8}, {"late", 8}, {"late", 7}, {"adder", 7}}));
}

TEST_F(GUIManagerTest, UnusedMouseDownDropsKeyboardFocus)
{
    TestScript& script = Add("a");
    int focusable = 0;
    script.onGUI = [&](GUIState& state, InputEvent&) { focusable = state.GetControlID(1, kFocusKeyboard); };
    // This first pass creates the control's ID, which the next function uses to set the focus.
    manager->Repaint();
    script.onGUI = [&](GUIState& state, InputEvent& event) {
        state.GetControlID(1, kFocusKeyboard);
        if (event.type == 8)
            state.keyboardControl = focusable;
    };
    manager->QueueEvent(Event(5));
    manager->ProcessQueuedEvents();
    EXPECT_EQ(manager->GetKeyboardState().keyboardControl, focusable);

    script.onGUI = UseMouseDown;
    manager->QueueEvent(Event(0));
    manager->ProcessQueuedEvents();
    EXPECT_EQ(manager->GetKeyboardState().keyboardControl, focusable);  // used: focus stays

    // Without a function the script leaves the mouse down unused, and that is what drops the focus
    // to 0.
    script.onGUI = nullptr;
    manager->QueueEvent(Event(0));
    manager->ProcessQueuedEvents();
    EXPECT_EQ(manager->GetKeyboardState().keyboardControl, 0);
}

TEST_F(GUIManagerTest, TabAndShiftTabCycleFocusAcrossScriptsWithWrapAround)
{
    TestScript& left = Add("left", 1);
    TestScript& right = Add("right", 1);
    auto controls = [](int count) {
        return [count](GUIState& state, InputEvent&) {
            for (int i = 0; i < count; ++i)
                state.GetControlID(7, kFocusKeyboard);
        };
    };
    left.onGUI = controls(2);
    right.onGUI = controls(1);
    // Fills the ID lists that the next line reads; before a pass has run they hold no entries.
    manager->Repaint();
    const int l0 = left.gui.GetIDList()[0].id, l1 = left.gui.GetIDList()[1].id, r0 = right.gui.GetIDList()[0].id;

    // Starting with nothing focused, tab visits l0, l1, r0 and wraps to l0. Modifier 1 is shift:
    // from l0 it wraps back to r0, then goes to l1.
    const struct
    {
        int modifiers;
        int expected;
    } steps[] = {{0, l0}, {0, l1}, {0, r0}, {0, l0}, {1, r0}, {1, l1}};
    for (const auto& step : steps)
    {
        manager->QueueEvent(Key(9, step.modifiers));
        manager->ProcessQueuedEvents();
        EXPECT_EQ(manager->GetKeyboardState().keyboardControl, step.expected);
    }
    // The back-tab character moves backwards too when shift is held.
    manager->QueueEvent(Key(25, 1));
    manager->ProcessQueuedEvents();
    EXPECT_EQ(manager->GetKeyboardState().keyboardControl, l0);
}

TEST_F(GUIManagerTest, EventsQueuedDuringADispatchRunInTheSameCall)
{
    TestScript& script = Add("a");
    script.onGUI = [&](GUIState&, InputEvent& event) {
        // The queue is drained until it is empty, so the added key up gets its own layout and
        // dispatch. The type check ends the chain, since the key up queues nothing.
        if (event.type == 0)
            manager->QueueEvent(Event(5));
    };
    manager->QueueEvent(Event(0));
    manager->ProcessQueuedEvents();
    EXPECT_EQ(TakeTrace(), (std::vector<TraceStep>{{"a", 8}, {"a", 0}, {"a", 8}, {"a", 5}}));
}

TEST_F(GUIManagerTest, NoScriptsMeansNoMouseUse)
{
    // With no script to take it, the event still has to leave the queue.
    manager->QueueEvent(Event(0));
    manager->ProcessQueuedEvents();
    EXPECT_FALSE(manager->GetMouseUsed());
    EXPECT_EQ(manager->GetQueuedEventCount(), 0);
}

namespace
{
double gClock = 0.0;
double ReadClock() { return gClock; }
}  // namespace

TEST_F(GUIManagerTest, PressesReleasesAndKeysStampTheLastInputTime)
{
    TimeManager::SetRealtimeSource(&ReadClock);
    // Types 0, 1 and 4 stamp the time; 3, 5, 2 and 6 leave it. The drag at 2.0, for one, keeps the
    // 1.5 of the press before it. These times are exact in a float, so they can be compared with
    // plain equality.
    const struct
    {
        int type;
        double now;
        float stamped;
    } steps[] = {{0, 1.5, 1.5f}, {3, 2.0, 1.5f}, {1, 2.5, 2.5f}, {5, 3.0, 2.5f}, {4, 3.5, 3.5f}, {2, 4.0, 3.5f},
        {6, 4.5, 3.5f}};
    for (const auto& step : steps)
    {
        gClock = step.now;
        // The stamp is made when the event is queued; nothing is dispatched in this test.
        manager->QueueEvent(Event(step.type));
        EXPECT_EQ(manager->GetLastInputEventTime(), step.stamped) << "type " << step.type;
    }
    // Takes the fake clock out again, so later tests do not read the frozen gClock.
    TimeManager::SetRealtimeSource(nullptr);
}
