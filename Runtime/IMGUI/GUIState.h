#pragma once
// The state every OnGUI pass works on, the process-wide control-ID counter and hot control, and
// the per-behaviour list that keeps control IDs stable from pass to pass.
//
// A control asks for an ID with a hint; the behaviour's list is matched in request order from a
// cursor that starts at 0 every pass, so the layout pass, the event pass and later frames hand out
// the same IDs for the same sequence of requests. Entries are never removed while the behaviour
// lives and IDs are never reused (behaviours, windows and permanent IDs share one counter). A
// hash from call site to ID was the alternative; it lost because the same call site in a loop
// must give a different ID each time round.
//
// The state owns its own current-event record; SetEvent may point it at a record someone else
// owns (the managed master event), and destruction frees only the state's own record.
//
// Main thread only; nothing is locked.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

struct GUIGlobalState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;       // the control that owns the mouse
    int32_t hoverAllowed = 1;     // styles draw their hover state only while set
};

// Process-wide, made on first use.
GUIGlobalState& GetGUIGlobalState();

enum FocusType
{
    kFocusNative = 0,    // not keyboard-focusable
    kFocusKeyboard = 1,  // may take keyboard focus
    kFocusPassive = 2    // never focusable, never named
};

struct GUIControlIDEntry
{
    int32_t hint;
    int32_t id;
    int32_t focusable;
    Rectf rect;
};

class GUIState;

class BehaviourGUIState
{
public:
    enum { kSearching = 1, kMetFocused = 2, kMetAfterFocused = 3 };

    // Resets the tab search and the cursor for a new pass.
    void BeginOnGUI();

    int32_t GetIDWithFocus(GUIState& state, int32_t hint, int32_t focusType);
    int32_t GetIDWithRect(GUIState& state, int32_t hint, int32_t focusType, const Rectf& rect);
    int32_t GetNextID(int32_t hint, bool focusable);

    const std::vector<GUIControlIDEntry>& GetIDList() const { return m_IDList; }

    int32_t tabSearch = kSearching;
    int32_t firstFocusableID = -1;
    int32_t lastFocusableID = -1;
    int32_t previousFocusableID = -1;
    int32_t nextFocusableID = -1;
    int32_t hasKeyboardControl = 0;

private:
    std::vector<GUIControlIDEntry> m_IDList;
    int32_t m_IDCursor = 0;
};

// Where keyboard focus goes on Tab (forward) or Shift+Tab over the behaviours' states in list order;
// 0 when nothing is focusable.
int32_t CycleKeyboardFocus(const std::vector<BehaviourGUIState*>& states, bool forward);

struct GUINamedControl
{
    int32_t controlID;
    int32_t windowID;  // -1 outside windows
};
typedef std::map<std::string, GUINamedControl> GUINamedControls;

struct GUIWindowState;

class GUIState
{
public:
    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Copies the event into the state's own record and makes that record current.
    void MakeEventCurrent(const InputEvent& event);
    // Points the state at another record (not owned); null goes back to the state's own record.
    void SetEvent(InputEvent* event) { m_CurrentEvent = event != nullptr ? event : &m_OwnEvent; }
    InputEvent& GetCurrentEvent() { return *m_CurrentEvent; }
    const InputEvent& GetOwnEvent() const { return m_OwnEvent; }

    // Begins a pass for a behaviour's state; returns the new pass depth.
    int32_t BeginOnGUI(BehaviourGUIState& behaviourState);
    void EndOnGUI();

    int32_t GetControlID(int32_t hint, int32_t focusType);
    int32_t GetNextControlID2(int32_t hint, int32_t focusType, const Rectf& rect);
    int32_t GetPermanentControlID();

    void SetNextControlName(const std::string& name) { m_NextControlName = std::make_unique<std::string>(name); }
    std::string GetNameOfFocusedControl() const;
    void FocusKeyboardControl(const std::string& name);
    void AddNamedControl(const std::string& name, int32_t id, int32_t windowID);

    int32_t GetEventType(const InputEvent& event) const;
    int32_t GetEventTypeForControl(const InputEvent& event, int32_t id) const;

    void CycleKeyboardFocus(const std::vector<BehaviourGUIState*>& states, bool forward)
    {
        keyboardControl = ::CycleKeyboardFocus(states, forward);
    }

    GUIClipState& GetClipState() { return m_ClipState; }
    GUIGlobalState& GetGlobalState() { return *m_GlobalState; }
    BehaviourGUIState* GetBehaviourState() const { return m_BehaviourState; }
    // Puts back the state of the code a window pass interrupted.
    void SetBehaviourState(BehaviourGUIState* behaviourState) { m_BehaviourState = behaviourState; }
    // The ID of the window whose function runs, -1 outside windows.
    int32_t GetWindowBeingRunID() const;

    int32_t keyboardControl = 0;
    std::unique_ptr<GUINamedControls> namedControls;
    std::unique_ptr<GUIWindowState> windowState;  // GUIWindows.h; null until a window is declared
    ColorRGBAf color;
    ColorRGBAf backgroundColor;
    ColorRGBAf contentColor;
    int32_t enabled = 1;
    int32_t changed = 0;
    int32_t depth = 0;
    int32_t hasKeyboardFocus = 1;
    int32_t mouseUsed = 0;
    int32_t onGUIDepth = 0;
    std::unique_ptr<std::u16string> mouseTooltip;
    std::unique_ptr<std::u16string> tooltip;

private:
    std::unique_ptr<std::string> m_NextControlName;
    BehaviourGUIState* m_BehaviourState = nullptr;
    GUIClipState m_ClipState;
    GUIGlobalState* m_GlobalState;
    InputEvent m_OwnEvent;
    InputEvent* m_CurrentEvent;
};

// The global state: made by InitGUIState, freed by CleanupGUIState; null outside that span.
void InitGUIState();
void CleanupGUIState();
GUIState* GetGUIStatePointer();
GUIState& GetGUIState();
