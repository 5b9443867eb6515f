/*
 * Hands out control IDs, tracks keyboard focus and filters events for GUI passes. BeginOnGUI
 * attaches a behaviour's ID list, the requests of the pass run through it, and EndOnGUI detaches
 * it; with no list attached, IDs come straight from the shared counter. During a key-down pass the
 * list also notes which focusable controls come first, last and next to the focused one.
 * CycleKeyboardFocus reads those notes afterwards, so it has to run after the passes that fill
 * them.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

GUIState* gGUIState = nullptr;

// Tests by exclusion, so a value outside the enum also counts as focusable.
bool IsFocusable(int32_t focusType) { return focusType != kFocusNative && focusType != kFocusPassive; }
}  // namespace

GUIGlobalState& GetGUIGlobalState()
{
    static GUIGlobalState state;
    return state;
}

// ---- BehaviourGUIState -------------------------------------------------------------------------

void BehaviourGUIState::BeginOnGUI()
{
    tabSearch = kSearching;
    firstFocusableID = lastFocusableID = previousFocusableID = nextFocusableID = -1;
    hasKeyboardControl = 0;
    m_IDCursor = 0;
}

// Searches forward from the cursor only, which is how repeated hints get different IDs. With
// stored hints 5, 7, 5, two requests for 5 return the first and third entries; the skipped 7
// cannot match again until BeginOnGUI resets the cursor.
int32_t BehaviourGUIState::GetNextID(int32_t hint, bool focusable)
{
    const int32_t count = static_cast<int32_t>(m_IDList.size());
    for (int32_t i = m_IDCursor; i < count; ++i)
    {
        if (m_IDList[i].hint != hint)
            continue;
        m_IDCursor = i + 1;
        if (m_IDList[i].id != 0)
            return m_IDList[i].id;
        break;
    }
    GUIGlobalState& global = GetGUIGlobalState();
    const int32_t id = global.nextControlID++;
    m_IDList.push_back(GUIControlIDEntry{hint, id, focusable ? 1 : 0, Rectf(-1.0f, -1.0f, -1.0f, -1.0f)});
    // Moving the cursor to the end means that the rest of this pass appends too. With 5, 7 stored,
    // a request for 9 and then 7 adds two entries, and the next pass finds both in that order.
    m_IDCursor = static_cast<int32_t>(m_IDList.size());
    return id;
}

int32_t BehaviourGUIState::GetIDWithFocus(GUIState& state, int32_t hint, int32_t focusType)
{
    const InputEvent& event = state.GetCurrentEvent();
    if (event.type == InputEvent::kUsed)
        return -1;
    const bool focusable = IsFocusable(focusType);
    const int32_t id = GetNextID(hint, focusable);
    // With focusable IDs 11, 12, 13 and focus on 12, the pass ends with first 11, previous 11,
    // next 13 and last 13.
    if (event.type == kEventKeyDown && state.enabled == 1 && focusable)
    {
        if (tabSearch == kMetFocused)
        {
            nextFocusableID = id;
            tabSearch = kMetAfterFocused;
        }
        else if (tabSearch == kSearching)
        {
            if (firstFocusableID == -1)
                firstFocusableID = id;
            if (id == state.keyboardControl)
            {
                tabSearch = kMetFocused;
                hasKeyboardControl = 1;
            }
            else
            {
                // Overwritten by each focusable control until the focused one is met, so it ends
                // as the nearest one before it.
                previousFocusableID = id;
            }
        }
        lastFocusableID = id;
    }
    return id;
}

int32_t BehaviourGUIState::GetIDWithRect(GUIState& state, int32_t hint, int32_t focusType, const Rectf& rect)
{
    const int32_t id = GetIDWithFocus(state, hint, focusType);
    const int32_t type = state.GetCurrentEvent().type;
    // The slot before the cursor is the entry GetNextID just matched or appended. A used event
    // must be excluded because it returned -1 without moving the cursor, so that slot would belong
    // to an earlier control.
    if (type != kEventLayout && type != InputEvent::kUsed && IsFocusable(focusType) && m_IDCursor > 0)
        m_IDList[m_IDCursor - 1].rect = rect;
    return id;
}

int32_t CycleKeyboardFocus(const std::vector<BehaviourGUIState*>& states, bool forward)
{
    const int n = static_cast<int>(states.size());
    int q = -1;
    for (int i = 0; i < n; ++i)
    {
        if (states[i]->hasKeyboardControl)
        {
            q = i;
            break;
        }
    }
    if (forward)
    {
        if (q >= 0 && states[q]->nextFocusableID != -1)
            return states[q]->nextFocusableID;
        // The search starts after the focused state and comes back to it last: with three states
        // and focus in state 1 the order is 2, 0, 1. That last stop makes focus wrap round within
        // a single state.
        const int start = q >= 0 ? q + 1 : 0;
        for (int step = 0; step < n; ++step)
        {
            const int32_t id = states[(start + step) % n]->firstFocusableID;
            if (id != -1)
                return id;
        }
        return 0;
    }
    if (q >= 0 && states[q]->previousFocusableID != -1)
        return states[q]->previousFocusableID;
    const int start = q >= 0 ? q - 1 : n - 1;
    for (int step = 0; step < n; ++step)
    {
        // The double modulo keeps the index in range when it goes below zero: for n = 3 and start
        // = -1 it gives 2, then 1, then 0.
        const int32_t id = states[((start - step) % n + n) % n]->lastFocusableID;
        if (id != -1)
            return id;
    }
    return 0;
}

// ---- GUIState ----------------------------------------------------------------------------------

GUIState::GUIState()
    : color(kWhite), backgroundColor(kWhite), contentColor(kWhite), m_GlobalState(&GetGUIGlobalState()),
      m_CurrentEvent(&m_OwnEvent)
{
}

GUIState::~GUIState() = default;

void GUIState::MakeEventCurrent(const InputEvent& event)
{
    // SetEvent may have left the pointer on another record. It is reset first, and the copy comes
    // last so that it lands in whichever record is current after the call below.
    m_CurrentEvent = &m_OwnEvent;
    // The managed master event points the state at its own record; without the managed runtime
    // the state's own record is used.
    if (GetMonoManagerPtr() != nullptr)
    {
        ScriptingInvocation invocation("OrvelEngine", "Event", "Internal_MakeMasterEventCurrent");
        if (invocation.method != nullptr)
            invocation.Invoke();
    }
    *m_CurrentEvent = event;
}

// Overwrites the attached behaviour state without saving it, so a caller that nests passes must
// put the old one back with SetBehaviourState. Keyboard focus and named controls carry over from
// pass to pass.
int32_t GUIState::BeginOnGUI(BehaviourGUIState& behaviourState)
{
    m_BehaviourState = &behaviourState;
    color = backgroundColor = contentColor = kWhite;
    enabled = 1;
    changed = 0;
    depth = 1;
    behaviourState.BeginOnGUI();
    return ++onGUIDepth;
}

// Both tooltips are dropped here, so they must be read before the pass ends. A control name that
// no control took is dropped too.
void GUIState::EndOnGUI()
{
    m_NextControlName.reset();
    mouseTooltip.reset();
    tooltip.reset();
    m_BehaviourState = nullptr;
    --onGUIDepth;
}

int32_t GUIState::GetPermanentControlID() { return m_GlobalState->nextControlID++; }

int32_t GUIState::GetControlID(int32_t hint, int32_t focusType)
{
    if (m_BehaviourState == nullptr)
        return GetPermanentControlID();
    const int32_t id = m_BehaviourState->GetIDWithFocus(*this, hint, focusType);
    // The pending name goes to the first ID request that is not passive; passive requests leave it
    // waiting.
    if (focusType != kFocusPassive && m_NextControlName)
    {
        AddNamedControl(*m_NextControlName, id, GetWindowBeingRunID());
        m_NextControlName.reset();
    }
    return id;
}

int32_t GUIState::GetNextControlID2(int32_t hint, int32_t focusType, const Rectf& rect)
{
    if (m_BehaviourState == nullptr)
        return GetPermanentControlID();
    const int32_t id = m_BehaviourState->GetIDWithRect(*this, hint, focusType, rect);
    if (focusType != kFocusPassive && m_NextControlName)
    {
        AddNamedControl(*m_NextControlName, id, GetWindowBeingRunID());
        m_NextControlName.reset();
    }
    return id;
}

void GUIState::AddNamedControl(const std::string& name, int32_t id, int32_t windowID)
{
    if (!namedControls)
        namedControls = std::make_unique<GUINamedControls>();
    (*namedControls)[name] = GUINamedControl{id, windowID};
}

std::string GUIState::GetNameOfFocusedControl() const
{
    if (!namedControls)
        return std::string();
    for (const auto& [name, control] : *namedControls)
    {
        if (control.controlID == keyboardControl)
            return name;
    }
    return std::string();
}

void GUIState::FocusKeyboardControl(const std::string& name)
{
    if (namedControls)
    {
        const auto found = namedControls->find(name);
        if (found != namedControls->end())
        {
            keyboardControl = found->second.controlID;
            GUIWindows::FocusWindow(*this, found->second.windowID);
            return;
        }
    }
    // An unknown name clears the keyboard focus instead of leaving it where it was.
    keyboardControl = 0;
    GUIWindows::FocusWindow(*this, -1);
}

int32_t GUIState::GetWindowBeingRunID() const
{
    return windowState && windowState->windowBeingRun != nullptr ? windowState->windowBeingRun->id : -1;
}

int32_t GUIState::GetEventType(const InputEvent& event) const
{
    const int32_t t = event.type;
    if (enabled == 0)
        return t == kEventRepaint || t == kEventLayout || t == InputEvent::kUsed ? t : InputEvent::kIgnore;
    if (m_ClipState.IsMouseInside())
        return t;
    // With the mouse outside the clip only these four types are hidden; other types, such as keys,
    // still get through.
    if (t == kEventMouseDown || t == kEventMouseUp || t == kEventDragUpdated || t == kEventDragPerform)
        return InputEvent::kIgnore;
    return t;
}

// Without a hot control this is the plain filter. With one, a control outside the clip gets mouse
// events only if it is the hot control, and codes from kEventKeyDown to kEventScrollWheel also if
// it has keyboard focus.
int32_t GUIState::GetEventTypeForControl(const InputEvent& event, int32_t id) const
{
    const int32_t hot = m_GlobalState->hotControl;
    if (hot == 0)
        return GetEventType(event);
    const int32_t t = event.type;
    if (t > kEventScrollWheel)
        return t;
    if (enabled == 0)
        return InputEvent::kIgnore;
    const bool inside = m_ClipState.IsMouseInside();
    if (t >= kEventKeyDown)
        return inside || id == hot || id == keyboardControl ? t : InputEvent::kIgnore;
    if (t >= 0)
        return inside || id == hot ? t : InputEvent::kIgnore;
    // Unknown negative codes pass through as the GUI code filter would see them.
    return GetEventType(event);
}

// ---- the global state --------------------------------------------------------------------------

void InitGUIState()
{
    if (gGUIState == nullptr)
        gGUIState = new GUIState();
}

void CleanupGUIState()
{
    delete gGUIState;
    gGUIState = nullptr;
}

GUIState* GetGUIStatePointer() { return gGUIState; }
// Dereferences without a check, so call it only between InitGUIState and CleanupGUIState.
GUIState& GetGUIState() { return *gGUIState; }
