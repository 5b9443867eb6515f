/*
 * Collects input events and plays them to the behaviours' OnGUI. QueueEvent stores them,
 * ProcessQueuedEvents empties the queue front to back, and Repaint turns a copy of the last
 * recorded event into one back-to-front drawing pass. Both go through DoGUIEvent, which runs a
 * layout pass, sorts the behaviours by the depth they set there and then dispatches the event
 * itself. Keyboard focus and windows are moved into the shared GUI state for the event and must be
 * moved back before it ends.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
constexpr uint16_t kCharacterTab = 9;
constexpr uint16_t kCharacterBackTab = 25;

GUIManager* gGUIManager = nullptr;
}  // namespace

GUIManager* GetGUIManagerPointer() { return gGUIManager; }

void GUIKeyboardState::LoadIntoGUIState(GUIState& state)
{
    // The two pointers are moved, so this object holds null for both until SaveFromGUIState; each
    // way out of DoGUIEvent has to save, or focus names and windows are lost.
    state.keyboardControl = keyboardControl;
    state.hasKeyboardFocus = hasKeyboardFocus;
    state.namedControls = std::move(namedControls);
    state.windowState = std::move(windowState);
}

void GUIKeyboardState::SaveFromGUIState(GUIState& state)
{
    keyboardControl = state.keyboardControl;
    hasKeyboardFocus = state.hasKeyboardFocus;
    namedControls = std::move(state.namedControls);
    windowState = std::move(state.windowState);
}

void GUIKeyboardState::ReleaseWindowHandles()
{
    if (windowState)
        windowState->ReleaseScriptHandles();
}

GUIManager::GUIManager(const GUIBehaviourCalls& calls) : m_Calls(calls)
{
    m_LastEvent.type = 0;
}

GUIManager::~GUIManager() = default;

void GUIManager::InitGUIManager(const GUIBehaviourCalls& calls)
{
    // A second call changes nothing: the first manager and its function table stay.
    if (gGUIManager != nullptr)
        return;
    gGUIManager = new GUIManager(calls);
    InitGUIState();
}

void GUIManager::CleanupGUIManager()
{
    CleanupGUIState();
    delete gGUIManager;
    gGUIManager = nullptr;
}

void GUIManager::QueueEvent(const InputEvent& event)
{
    // The range check keeps the shift within 32 bits. Button 1 going down sets bit value 2 in the
    // mask, and its release clears that bit again.
    if (event.button >= 0 && event.button < 32)
    {
        const uint32_t bit = 1u << event.button;
        if (event.type == kEventMouseDown)
            m_MouseButtonsDown |= bit;
        else if (event.type == kEventMouseUp)
            m_MouseButtonsDown &= ~bit;
    }
    // A move only replaces the last event, which is enough for the next repaint to see the new
    // mouse position.
    if (event.type == kEventMouseMove)
    {
        m_LastEvent = event;
        return;
    }
    if (event.type == InputEvent::kIgnore)
        return;
    if (event.type == kEventMouseDown || event.type == kEventMouseUp || event.type == kEventKeyDown)
        m_LastInputEventTime = static_cast<float>(TimeManager::GetRealtimeSinceStartup());
    m_LastEvent = event;
    m_QueuedEvents.push_back(event);
}

void GUIManager::ProcessQueuedEvents()
{
    while (!m_QueuedEvents.empty())
    {
        // A copy: OnGUI may queue further events, which may move the deque's records.
        InputEvent event = m_QueuedEvents.front();
        DoGUIEvent(event, true);
        // The event stays at the front while it runs. Events queued by OnGUI go to the back, so
        // this removes the right one, and the loop still delivers the new ones in this call.
        m_QueuedEvents.pop_front();
    }
}

void GUIManager::Repaint()
{
    if (InputManager* input = GetInputManager())
        input->SetTextFieldInput(false);
    InputEvent event = m_LastEvent;
    event.type = kEventRepaint;
    DoGUIEvent(event, false);
}

bool GUIManager::IsListed(const ListNode<Behaviour>* node) const
{
    List<Behaviour>& list = const_cast<List<Behaviour>&>(m_GUIBehaviours);
    // Compares addresses and never reads through `node`, so it can be asked about a node whose
    // behaviour is already destroyed.
    for (const ListNode<Behaviour>* it = list.front(); it != list.end(); it = it->GetNext())
    {
        if (it == node)
            return true;
    }
    return false;
}

void GUIManager::DoGUIEvent(InputEvent& sourceEvent, bool frontToBack)
{
    GUIState& state = GetGUIState();
    state.MakeEventCurrent(sourceEvent);
    m_KeyboardState.LoadIntoGUIState(state);

    if (m_GUIBehaviours.empty())
    {
        m_MouseUsed = false;
        m_KeyboardState.SaveFromGUIState(state);
        m_KeyboardState.ReleaseWindowHandles();
        return;
    }

    InputEvent& event = state.GetCurrentEvent();
    // Kept because the layout pass overwrites the event's type and using the event changes it; the
    // decisions below need the type that came in.
    const int32_t type = event.type;
    int tabDirection = 0;
    // Either character starts a focus move; the direction comes from the shift modifier alone.
    if (type == kEventKeyDown && (event.character == kCharacterTab || event.character == kCharacterBackTab))
        tabDirection = (event.modifiers & kModifierShift) != 0 ? -1 : 1;

    // Gather: every node goes to a private list and back as it is visited, so a behaviour removed
    // by another's OnGUI is not visited and one added meanwhile waits for the next event.
    bool used = false;
    std::vector<ListNode<Behaviour>*> candidates;
    List<Behaviour> pending;
    pending.append(m_GUIBehaviours);
    while (!pending.empty())
    {
        ListNode<Behaviour>* node = pending.front();
        m_GUIBehaviours.push_back(*node);
        // Behaviours without layout run right here in list order, ahead of the sorted ones, and
        // the first that uses the event keeps it from the rest.
        if (m_Calls.usesLayout(*node))
            candidates.push_back(node);
        else if (!used)
            used = m_Calls.runOnGUI(*node, false, 0);
    }

    // Read once, so the whole event follows one order even if a script opens or closes a modal
    // window during it.
    const bool hasModal = GUIWindows::HasModalWindow(state);
    m_SortedBehaviours.clear();
    if (!candidates.empty())
    {
        state.GetCurrentEvent().type = kEventLayout;
        GUIWindows::BeginWindows(state, true, !hasModal);
        for (ListNode<Behaviour>* node : candidates)
        {
            if (!IsListed(node))
                continue;
            m_Calls.runOnGUI(*node, true, 0);
            // The depth is read straight after this behaviour's run, so the value its OnGUI left
            // there decides its place.
            m_SortedBehaviours.push_back(DispatchEntry{state.depth, node});
        }
        DoWindowPass(state, !hasModal);
        // Lower depth means further in front. The stable sort keeps list order among equal depths,
        // so the order does not change from event to event.
        std::stable_sort(m_SortedBehaviours.begin(), m_SortedBehaviours.end(),
            [](const DispatchEntry& a, const DispatchEntry& b) { return a.depth < b.depth; });
        // Restores the real type even when a behaviour without layout has used the event; `used`
        // still remembers that and stops the front-to-back loop.
        state.GetCurrentEvent().type = type;
    }

    // The windows' place in the list: in front of the anchor, behind every entry before it.
    std::size_t anchor = m_SortedBehaviours.size();
    // Depths -1, 0, 1, 2 give anchor 2. Depths -2, 0 have no entry of 1 or more, so the anchor
    // falls back to the last index, 1.
    for (std::size_t i = 0; i < m_SortedBehaviours.size() && anchor == m_SortedBehaviours.size(); ++i)
        if (m_SortedBehaviours[i].depth >= 1)
            anchor = i;
    if (anchor == m_SortedBehaviours.size() && !m_SortedBehaviours.empty())
        anchor = m_SortedBehaviours.size() - 1;

    if (frontToBack)
    {
        // Starts from the previous event's result, so a press used earlier still counts after
        // later events, until a repaint clears it.
        state.mouseUsed = m_MouseUsed ? 1 : 0;
        bool modalPassDone = false;
        for (std::size_t i = 0; i < m_SortedBehaviours.size() && !used; ++i)
        {
            const DispatchEntry& entry = m_SortedBehaviours[i];
            if (!IsListed(entry.node))
                continue;
            // Without a modal window the windows take the event just before the anchor; a modal
            // one takes it before the first script that runs.
            const bool windowPass = hasModal ? !modalPassDone : i == anchor;
            if (windowPass)
                GUIWindows::BeginWindows(state, true, !hasModal);
            used = m_Calls.runOnGUI(*entry.node, true, 0);
            if (windowPass)
            {
                GUIWindows::EndWindows(state, !hasModal);
                modalPassDone = true;
            }
        }
        // A press that nobody used takes the keyboard focus away from the focused control.
        if (type == kEventMouseDown && !used)
            state.keyboardControl = 0;
        if (type == kEventMouseDown || type == kEventMouseUp)
            state.mouseUsed = state.mouseUsed != 0 || used ? 1 : 0;
    }
    else
    {
        state.mouseUsed = 0;
        m_MouseUsed = false;
        if (!m_SortedBehaviours.empty())
            GUIWindows::BeginWindows(state, true, !hasModal);
        // Counts from the last index down to 0 without the unsigned index wrapping. With depths 0,
        // 1, 5 the order is 5, 1, the windows, then 0 on top.
        for (std::size_t i = m_SortedBehaviours.size(); i-- > 0;)
        {
            if (IsListed(m_SortedBehaviours[i].node))
                m_Calls.runOnGUI(*m_SortedBehaviours[i].node, true, 0);
            // Stands outside the list test, so the windows are drawn even if the anchor's
            // behaviour has gone.
            if (i == anchor)
                DoWindowPass(state, !hasModal);
        }
        if (hasModal && !m_SortedBehaviours.empty())
        {
            state.GetClipState().BeginOnGUI(state.GetCurrentEvent());
            GUIWindows::DrawModalWindow(state);
            state.GetClipState().EndOnGUI(state.GetCurrentEvent());
        }
    }

    if (tabDirection != 0 && !used && !m_SortedBehaviours.empty())
    {
        std::vector<BehaviourGUIState*> tabStates;
        // With a focused window, tab stays among that window's controls. Otherwise it runs through
        // the sorted behaviours still listed, in depth order; those without layout are not in that
        // list and take no part.
        if (GUIWindow* focused = GUIWindows::GetFocusedWindow(state))
            tabStates.push_back(&focused->guiState);
        else
        {
            for (const DispatchEntry& entry : m_SortedBehaviours)
            {
                if (IsListed(entry.node))
                    tabStates.push_back(&m_Calls.getGUIState(*entry.node));
            }
        }
        if (!tabStates.empty())
            state.CycleKeyboardFocus(tabStates, tabDirection == 1);
    }

    m_KeyboardState.SaveFromGUIState(state);
    // Has to follow the save, which brings the windows back into m_KeyboardState.
    m_KeyboardState.ReleaseWindowHandles();
    m_MouseUsed = state.mouseUsed != 0;
}

void GUIManager::DoWindowPass(GUIState& state, bool ignoreModal)
{
    // No behaviour's own clip bracket is open between OnGUI runs, so the windows need a base
    // record pushed for them here.
    state.GetClipState().BeginOnGUI(state.GetCurrentEvent());
    GUIWindows::EndWindows(state, ignoreModal);
    state.GetClipState().EndOnGUI(state.GetCurrentEvent());
}
