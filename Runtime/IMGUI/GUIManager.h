#pragma once
// The immediate-mode GUI manager.

void GUIManagerInitGUIManager();
void GUIManagerCleanupGUIManager();
// Once per frame, before the scripts' Update: delivers the queued input events to OnGUI.
void GUIManagerDoGUIEvents();
// Whether the GUI used the mouse in its last event pass.
bool GUIManagerDidGUIUseMouse();
// The repaint event, after the cameras have rendered.
void GUIManagerRepaint();

class Behaviour;
template<class T> class ListNode;
// Appends a script's OnGUI node to the manager's list (the script unlinks the node itself).
void GUIManagerAddGUIBehaviour(ListNode<Behaviour>& node);

struct InputEvent;
// Hands an input event to the GUI: every event is recorded, all but move and ignore events queued.
void GUIManagerQueueEvent(const InputEvent& event);

// ------------------------------------------------------------------------------------------------
// The manager itself: the list of behaviours that have OnGUI, the queue of input events made from
// touches, and the per-frame dispatch (every queued event front to back by GUI depth, after a
// layout pass; then one repaint back to front, after the cameras).
//
// Windows belong to one entry of the sorted list, the window anchor (the first entry of depth 1
// or more, else the last): they get each event just before the anchor and are drawn just after
// it, so they lie in front of the anchor and behind the entries before it. A modal window takes
// the event before the first script that runs and is drawn over everything.
//
// The dispatch keeps no bare behaviour pointers between calls: an entry of the sorted list names
// the behaviour's list node, and is run only while that node is still in the manager's list. A
// behaviour that is destroyed or disabled by another script's OnGUI unlinks its node and so is
// skipped for the rest of the event. Keeping instance IDs was the alternative; it lost because the
// list membership is already the truth about which behaviours take GUI events.
//
// How a behaviour is run (its OnGUI pass, its layout flag, its control-ID state) comes through a
// table of functions, so the flow does not depend on the scripting host's internals.
//
// Main thread only; nothing is locked.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"

// Each call names the behaviour by its GUI list node (the node's data is the behaviour).
struct GUIBehaviourCalls
{
    // Whether the behaviour wants a layout pass before each event.
    bool (*usesLayout)(ListNode<Behaviour>& behaviour);
    // Runs the behaviour's OnGUI for the current event; true when the event was used.
    bool (*runOnGUI)(ListNode<Behaviour>& behaviour, bool useLayout, int skinMode);
    // The behaviour's control-ID state (made on first use; lives as long as the behaviour).
    BehaviourGUIState& (*getGUIState)(ListNode<Behaviour>& behaviour);
};

// Keyboard focus, named controls and windows kept between events (the GUI state holds them
// during one).
struct GUIKeyboardState
{
    int32_t keyboardControl = 0;
    int32_t hasKeyboardFocus = 1;
    std::unique_ptr<GUINamedControls> namedControls;
    std::unique_ptr<GUIWindowState> windowState;

    void LoadIntoGUIState(GUIState& state);
    void SaveFromGUIState(GUIState& state);
    // Every window lets go of its script objects until a layout pass declares it again.
    void ReleaseWindowHandles();
};

class GUIManager
{
public:
    struct DispatchEntry
    {
        int32_t depth;
        ListNode<Behaviour>* node;
    };

    explicit GUIManager(const GUIBehaviourCalls& calls);
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // Creates the manager and the global GUI state; the behaviours are run with `calls`.
    static void InitGUIManager(const GUIBehaviourCalls& calls);
    static void CleanupGUIManager();

    void AddGUIScript(ListNode<Behaviour>& node) { m_GUIBehaviours.push_back(node); }
    void QueueEvent(const InputEvent& event);
    void ProcessQueuedEvents();
    void Repaint();
    void DoGUIEvent(InputEvent& event, bool frontToBack);

    bool GetMouseUsed() const { return m_MouseUsed; }
    uint32_t GetMouseButtonsDown() const { return m_MouseButtonsDown; }
    float GetLastInputEventTime() const { return m_LastInputEventTime; }
    const InputEvent& GetLastEvent() const { return m_LastEvent; }
    int GetQueuedEventCount() const { return static_cast<int>(m_QueuedEvents.size()); }
    const std::vector<DispatchEntry>& GetSortedBehaviours() const { return m_SortedBehaviours; }
    const GUIKeyboardState& GetKeyboardState() const { return m_KeyboardState; }
    void SetDidGUIWindowsEatLastEvent(bool value) { m_DidGUIWindowsEatLastEvent = value; }
    bool GetDidGUIWindowsEatLastEvent() const { return m_DidGUIWindowsEatLastEvent; }

private:
    bool IsListed(const ListNode<Behaviour>* node) const;
    // The end of the window pass in its own clip bracket (draws the windows in a repaint).
    void DoWindowPass(GUIState& state, bool ignoreModal);

    GUIBehaviourCalls m_Calls;
    List<Behaviour> m_GUIBehaviours;
    std::deque<InputEvent> m_QueuedEvents;
    bool m_MouseUsed = false;
    bool m_DidGUIWindowsEatLastEvent = false;
    uint32_t m_MouseButtonsDown = 0;
    std::vector<DispatchEntry> m_SortedBehaviours;
    float m_LastInputEventTime = 0.0f;
    InputEvent m_LastEvent;
    GUIKeyboardState m_KeyboardState;
};

// Null outside InitGUIManager .. CleanupGUIManager.
GUIManager* GetGUIManagerPointer();
