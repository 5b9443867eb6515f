#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Tests/Common/LogCapture.h"

// Windows through the GUI manager's dispatch: scripts declare them in their OnGUI, window
// functions are test code, and the handles a declaration holds are counted, not managed objects.
namespace
{
struct Step
{
    std::string who;
    int type;
    bool operator==(const Step& other) const { return who == other.who && type == other.type; }
};
std::ostream& operator<<(std::ostream& out, const Step& step) { return out << step.who << ":" << step.type; }

std::vector<Step> gTrace;
std::map<int, std::function<void(GUIState&, InputEvent&)>> gWindowFunctions;
int gLiveHandles = 0;
std::uint32_t gNextHandle = 1;
std::map<int, int> gHoverSeen;  // hoverAllowed as each window function saw it in a repaint

std::uint32_t NewHandle()
{
    ++gLiveHandles;
    return gNextHandle++;
}
void FreeHandle(std::uint32_t) { --gLiveHandles; }

void CallWindowFunction(GUIState& state, GUIWindow& window)
{
    InputEvent& event = state.GetCurrentEvent();
    gTrace.push_back(Step{"w" + std::to_string(window.id), event.type});
    if (event.type == kEventRepaint)
        gHoverSeen[window.id] = state.GetGlobalState().hoverAllowed;
    auto found = gWindowFunctions.find(window.id);
    if (found != gWindowFunctions.end() && found->second)
        found->second(state, event);
}

const GUIWindowCalls kTestCalls{&CallWindowFunction, &FreeHandle};

struct Script
{
    std::string name;
    int depth = 1;
    std::function<void(GUIState&, InputEvent&)> onGUI;
    BehaviourGUIState gui;
    ListNode<Behaviour> node;
};
std::map<ListNode<Behaviour>*, Script*> gScripts;

bool WindowUsesLayout(ListNode<Behaviour>&) { return true; }

bool RunWindowOnGUI(ListNode<Behaviour>& node, bool, int)
{
    Script& script = *gScripts.at(&node);
    GUIState& state = GetGUIState();
    InputEvent& event = state.GetCurrentEvent();
    state.GetClipState().BeginOnGUI(event);
    state.BeginOnGUI(script.gui);
    state.depth = script.depth;
    gTrace.push_back(Step{script.name, event.type});
    if (script.onGUI)
        script.onGUI(state, event);
    const bool used = state.GetCurrentEvent().type == InputEvent::kUsed;
    state.EndOnGUI();
    state.GetClipState().EndOnGUI(state.GetCurrentEvent());
    return used;
}

BehaviourGUIState& WindowGUIState(ListNode<Behaviour>& node) { return gScripts.at(&node)->gui; }

InputEvent WindowInputEvent(int type, float x, float y)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}

Rectf Declare(GUIState& state, int id, const Rectf& rect, bool modal = false)
{
    GUIWindowScript script;
    script.function = NewHandle();
    script.skin = NewHandle();
    return GUIWindows::DoWindow(state, id, rect, script, GUIContent(), !modal, modal);
}

// A window function's control that uses mouse downs and keys.
void UseEvents(GUIState& state, InputEvent& event)
{
    state.GetControlID(1, kFocusNative);
    if (event.type == kEventMouseDown || event.type == kEventKeyDown)
        event.Use();
}

class GUIWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGUIWindowCalls(&kTestCalls);
        GUIManager::InitGUIManager(GUIBehaviourCalls{&WindowUsesLayout, &RunWindowOnGUI, &WindowGUIState});
        manager = GetGUIManagerPointer();
        gTrace.clear();
        gWindowFunctions.clear();
        gHoverSeen.clear();
        gLiveHandles = 0;
    }
    void TearDown() override
    {
        scripts.clear();
        gScripts.clear();
        GUIManager::CleanupGUIManager();
        EXPECT_EQ(gLiveHandles, 0);
        SetGUIWindowCalls(nullptr);
        GetGUIGlobalState().hotControl = 0;
        GetGUIGlobalState().hoverAllowed = 1;
    }

    Script& Add(const std::string& name, std::function<void(GUIState&, InputEvent&)> onGUI)
    {
        scripts.push_back(std::make_unique<Script>());
        Script& script = *scripts.back();
        script.name = name;
        script.onGUI = std::move(onGUI);
        gScripts[&script.node] = &script;
        manager->AddGUIScript(script.node);
        return script;
    }

    void Send(int type, float x, float y)
    {
        manager->QueueEvent(WindowInputEvent(type, x, y));
        manager->ProcessQueuedEvents();
    }

    std::vector<Step> Take()
    {
        std::vector<Step> taken = gTrace;
        gTrace.clear();
        return taken;
    }

    const GUIWindowState& Windows() const { return *manager->GetKeyboardState().windowState; }

    std::vector<int> Order() const
    {
        std::vector<int> ids;
        for (const std::unique_ptr<GUIWindow>& window : Windows().windows)
            ids.push_back(window->id);
        return ids;
    }

    GUIManager* manager = nullptr;
    std::vector<std::unique_ptr<Script>> scripts;
};
}  // namespace

TEST_F(GUIWindowsTest, WindowsGetInputBeforeTheirScriptAndDrawAfterIt)
{
    Add("script", [](GUIState& state, InputEvent&) { Declare(state, 1, Rectf(0, 0, 50, 50)); });
    manager->Repaint();
    // Layout: the script declares, then the window function lays out; the repaint draws the
    // window after the script.
    EXPECT_EQ(Take(), (std::vector<Step>{{"script", 8}, {"w1", 8}, {"script", 7}, {"w1", 7}}));
    Send(kEventMouseDown, 10, 10);
    EXPECT_EQ(Take(), (std::vector<Step>{{"script", 8}, {"w1", 8}, {"w1", 0}, {"script", 0}}));
    // A window that uses the event hides it from the script, which sees it used.
    gWindowFunctions[1] = UseEvents;
    Send(kEventMouseDown, 10, 10);
    EXPECT_EQ(Take(), (std::vector<Step>{{"script", 8}, {"w1", 8}, {"w1", 0}, {"script", InputEvent::kUsed}}));
    EXPECT_TRUE(manager->GetMouseUsed());
}

TEST_F(GUIWindowsTest, NewWindowsComeInFrontAndAPressRaisesAndFocuses)
{
    bool both = false;
    Add("script", [&both](GUIState& state, InputEvent&) {
        Declare(state, 1, Rectf(0, 0, 50, 50));
        if (both)
            Declare(state, 2, Rectf(30, 30, 50, 50));
    });
    manager->Repaint();
    both = true;
    manager->Repaint();
    EXPECT_EQ(Order(), (std::vector<int>{2, 1}));
    // Drawn back to front.
    Take();
    manager->Repaint();
    EXPECT_EQ(Take(), (std::vector<Step>{{"script", 8}, {"w2", 8}, {"w1", 8}, {"script", 7}, {"w1", 7}, {"w2", 7}}));

    // Only window 1 lies under (10, 10): it comes to the front, takes focus and the press.
    Send(kEventMouseDown, 10, 10);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Windows().focusedWindowID, 1);
    EXPECT_EQ(Take().back(), (Step{"script", 0}));
    // The overlap goes to the front one; a press outside every window unfocuses.
    Send(kEventMouseDown, 40, 40);
    EXPECT_EQ(Windows().focusedWindowID, 1);
    Send(kEventMouseDown, 200, 200);
    EXPECT_EQ(Windows().focusedWindowID, -1);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2}));
}

TEST_F(GUIWindowsTest, ModalWindowSwallowsOutsidePressesAndTakesKeys)
{
    bool second = false;
    Add("script", [&second](GUIState& state, InputEvent&) {
        Declare(state, 1, Rectf(0, 0, 20, 20), true);
        if (second)
        {
            EXPECT_EQ(Declare(state, 5, Rectf(1, 2, 3, 4), true), Rectf(1, 2, 3, 4));
        }
    });
    gWindowFunctions[1] = UseEvents;
    manager->Repaint();
    // Between events the manager holds the windows.
    EXPECT_FALSE(GUIWindows::HasModalWindow(GetGUIState()));
    EXPECT_TRUE(manager->GetKeyboardState().windowState->modalWindow != nullptr);
    Take();

    // A press far outside: the modal window sees it, the script only an ignore event.
    gWindowFunctions[1] = nullptr;
    Send(kEventMouseDown, 100, 100);
    EXPECT_EQ(Take(), (std::vector<Step>{{"script", 8}, {"w1", 8}, {"w1", 0}, {"script", InputEvent::kIgnore}}));
    // Keys go to the modal window, which uses them.
    gWindowFunctions[1] = UseEvents;
    Send(kEventKeyDown, 100, 100);
    EXPECT_EQ(Take(), (std::vector<Step>{{"script", 8}, {"w1", 8}, {"w1", kEventKeyDown}, {"script", InputEvent::kUsed}}));
    // The modal window is drawn over everything, after the script.
    manager->Repaint();
    EXPECT_EQ(Take(), (std::vector<Step>{{"script", 8}, {"w1", 8}, {"script", 7}, {"w1", 7}}));

    second = true;
    LogCapture log;
    manager->Repaint();
    EXPECT_GE(log.CountContaining("You cannot show two modal windows at once"), 1u);
    EXPECT_TRUE(manager->GetKeyboardState().windowState->windows.empty());
}

TEST_F(GUIWindowsTest, ADraggedWindowHoldsAtTheNextDeclarationOnly)
{
    // The script keeps the rect its declaration returns, as window scripts do.
    Rectf rect(10, 10, 40, 30);
    Add("script", [&rect](GUIState& state, InputEvent&) { rect = Declare(state, 1, rect); });
    gWindowFunctions[1] = [](GUIState& state, InputEvent&) { GUIWindows::DragWindow(state, Rectf(0, 0, 10000, 10000)); };
    manager->Repaint();
    Send(kEventMouseDown, 15, 15);
    EXPECT_NE(GetGUIGlobalState().hotControl, 0);
    // Dragged 30 pixels: the declaration after the drag keeps the dragged rect over the one the
    // script passed.
    Send(kEventMouseDrag, 45, 15);
    EXPECT_FLOAT_EQ(rect.x, 40.0f);
    EXPECT_FLOAT_EQ(rect.y, 10.0f);
    Send(kEventMouseUp, 45, 15);
    EXPECT_EQ(GetGUIGlobalState().hotControl, 0);
    // From then on the script's rect holds again.
    rect.x = 5.0f;
    manager->Repaint();
    EXPECT_FLOAT_EQ(rect.x, 5.0f);
    EXPECT_FLOAT_EQ(Windows().windows[0]->rect.x, 5.0f);

    // Outside a window function a drag handle is refused.
    LogCapture log;
    Add("other", [](GUIState& state, InputEvent&) { GUIWindows::DragWindow(state, Rectf(0, 0, 1, 1)); });
    manager->Repaint();
    EXPECT_GE(log.CountContaining("Dragwindow can only be called within a window callback"), 1u);
}

TEST_F(GUIWindowsTest, AnUndeclaredWindowGoesWithItsFocus)
{
    bool declare = true;
    Add("script", [&declare](GUIState& state, InputEvent&) {
        Declare(state, 7, Rectf(0, 0, 50, 50));
        if (declare)
            Declare(state, 8, Rectf(100, 0, 50, 50));
    });
    manager->Repaint();
    Send(kEventMouseDown, 110, 10);
    EXPECT_EQ(Windows().focusedWindowID, 8);
    declare = false;
    manager->Repaint();
    EXPECT_EQ(Order(), (std::vector<int>{7}));
    EXPECT_EQ(Windows().focusedWindowID, -1);
}

TEST_F(GUIWindowsTest, OnlyTheWindowUnderTheMouseHovers)
{
    int scriptHover = -1;
    Add("script", [&scriptHover](GUIState& state, InputEvent& event) {
        Declare(state, 1, Rectf(0, 0, 50, 50));
        Declare(state, 2, Rectf(100, 0, 50, 50));
        if (event.type == kEventRepaint)
            scriptHover = state.GetGlobalState().hoverAllowed;
    });
    manager->QueueEvent(WindowInputEvent(kEventMouseMove, 110, 10));
    manager->Repaint();
    // Window 2 lies under the mouse; the script under the windows draws no hover.
    EXPECT_EQ(gHoverSeen, (std::map<int, int>{{1, 0}, {2, 1}}));
    EXPECT_EQ(scriptHover, 0);
    gHoverSeen.clear();
    manager->QueueEvent(WindowInputEvent(kEventMouseMove, 300, 300));
    manager->Repaint();
    EXPECT_EQ(gHoverSeen, (std::map<int, int>{{1, 0}, {2, 0}}));
    EXPECT_EQ(scriptHover, 1);
    EXPECT_EQ(GetGUIGlobalState().hoverAllowed, 1);
}

// Window functions are script code: declaring and reordering windows while the list is walked
// takes effect from the next layout pass, and every declaration frees the handles it replaces.
TEST_F(GUIWindowsTest, WindowFunctionsMayChangeTheListAndHandlesStayFlat)
{
    Add("script", [](GUIState& state, InputEvent&) {
        Declare(state, 1, Rectf(0, 0, 50, 50));
        Declare(state, 2, Rectf(60, 0, 50, 50));
    });
    gWindowFunctions[1] = [](GUIState& state, InputEvent&) {
        Declare(state, 9, Rectf(0, 100, 10, 10));
        GUIWindows::BringWindowToFront(state, 2);
        GUIWindows::BringWindowToBack(state, 1);
    };
    manager->Repaint();
    // Window 9 was declared inside window 1: it did not run in the layout walk that made it.
    for (const Step& step : Take())
        EXPECT_FALSE(step.who == "w9" && step.type == kEventLayout);
    Send(kEventMouseDown, 500, 500);
    for (int frame = 0; frame < 1000; ++frame)
    {
        Send(kEventMouseDrag, float(frame % 200), 20);
        manager->Repaint();
    }
    EXPECT_EQ(gLiveHandles, 0);
    const std::vector<Step> last = Take();
    EXPECT_NE(std::find(last.begin(), last.end(), Step{"w9", kEventRepaint}), last.end());
}
