#include "Runtime/IMGUI/GUIScriptCalls.h"

#include <memory>
#include <unordered_map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Misc/PlayerLoopSteps.h"
#include "Runtime/Misc/PlayerSteps.h"

namespace
{
std::unordered_map<int, std::unique_ptr<BehaviourGUIState>>& States()
{
    static std::unordered_map<int, std::unique_ptr<BehaviourGUIState>> states;
    return states;
}

MonoBehaviour& ScriptOf(ListNode<Behaviour>& node) { return *static_cast<MonoBehaviour*>(node.GetData()); }

bool UsesLayout(ListNode<Behaviour>& node) { return ScriptOf(node).GetGUILayoutFlag(); }

BehaviourGUIState& GetOrCreateGUIState(ListNode<Behaviour>& node)
{
    std::unique_ptr<BehaviourGUIState>& state = States()[ScriptOf(node).GetInstanceID()];
    if (!state)
        state = std::make_unique<BehaviourGUIState>();
    return *state;
}

// The managed GUI's calls around every pass (absent while the engine API has no GUI classes).
void BeginManagedGUI(int skinMode, int instanceID, int layoutType)
{
    ScriptingInvocation invocation("OrvelEngine", "GUIUtility", "BeginGUI");
    if (invocation.method == nullptr)
        return;
    invocation.arguments.PushInt(skinMode);
    invocation.arguments.PushInt(instanceID);
    invocation.arguments.PushInt(layoutType);
    invocation.Invoke();
}

void EndManagedGUI(int layoutType)
{
    ScriptingInvocation invocation("OrvelEngine", "GUIUtility", "EndGUI");
    if (invocation.method == nullptr)
        return;
    invocation.arguments.PushInt(layoutType);
    invocation.Invoke();
}

// True when the managed GUI took the exception as the silent way out of a pass.
bool EndManagedGUIFromException(MonoObject* exception)
{
    ScriptingInvocation invocation("OrvelEngine", "GUIUtility", "EndGUIFromException");
    if (invocation.method == nullptr)
        return false;
    invocation.arguments.PushObject(exception);
    return invocation.InvokeAndReturnBool();
}

bool RunOnGUI(ListNode<Behaviour>& node, bool useLayout, int skinMode)
{
    MonoBehaviour& script = ScriptOf(node);
    if (script.GetInstance() == nullptr || script.GetMethod(kGUIMethod) == nullptr)
        return false;
    const int instanceID = script.GetInstanceID();
    if (!script.GetDidStart())
    {
        script.DelayedStartCall();
        // Start may have destroyed the script or taken its OnGUI away.
        if (Object::IDToPointerNoLock(instanceID) == nullptr || script.GetMethod(kGUIMethod) == nullptr)
            return false;
    }
    GUIState& state = GetGUIState();
    BehaviourGUIState& guiState = GetOrCreateGUIState(node);
    const int layoutType = useLayout ? 1 : 0;
    state.GetClipState().BeginOnGUI(state.GetCurrentEvent());
    state.BeginOnGUI(guiState);
    BeginManagedGUI(skinMode, instanceID, layoutType);
    ScriptingInvocation invocation(script.GetMethod(kGUIMethod));
    invocation.object = script.GetInstance();
    invocation.logContext = &script;
    invocation.logException = false;
    invocation.TrimArgumentsToMethod();
    if (invocation.Check())
        invocation.Invoke();
    if (invocation.exception != nullptr)
    {
        // Leaving a pass with ExitGUI is silent; any other exception is logged. The pass is
        // closed without the balance checks.
        if (!EndManagedGUIFromException(invocation.exception))
            LogManagedException(invocation.exception, instanceID);
        state.GetClipState().ResetToEmpty();
        state.EndOnGUI();
        return false;
    }
    EndManagedGUI(layoutType);
    state.EndOnGUI();
    state.GetClipState().EndOnGUI(state.GetCurrentEvent());
    return state.GetCurrentEvent().type == InputEvent::kUsed;
}

const GUIBehaviourCalls kScriptCalls{&UsesLayout, &RunOnGUI, &GetOrCreateGUIState};
}  // namespace

const GUIBehaviourCalls& GetScriptGUICalls() { return kScriptCalls; }

void PruneScriptGUIStates()
{
    auto& states = States();
    for (auto it = states.begin(); it != states.end();)
    {
        if (Object::IDToPointerNoLock(it->first) == nullptr)
            it = states.erase(it);
        else
            ++it;
    }
}

void ClearScriptGUIStates() { States().clear(); }

int GetScriptGUIStateCount() { return static_cast<int>(States().size()); }

// ---- the engine's entry points -----------------------------------------------------------------

void GUIManagerInitGUIManager() { GUIManager::InitGUIManager(GetScriptGUICalls()); }

void GUIManagerCleanupGUIManager()
{
    GUIManager::CleanupGUIManager();
    ClearScriptGUIStates();
}

void GUIManagerDoGUIEvents()
{
    if (GUIManager* manager = GetGUIManagerPointer())
        manager->ProcessQueuedEvents();
}

bool GUIManagerDidGUIUseMouse()
{
    GUIManager* manager = GetGUIManagerPointer();
    return manager != nullptr && manager->GetMouseUsed();
}

void GUIManagerRepaint()
{
    if (GUIManager* manager = GetGUIManagerPointer())
    {
        manager->Repaint();
        PruneScriptGUIStates();
    }
}

void GUIManagerAddGUIBehaviour(ListNode<Behaviour>& node)
{
    if (GUIManager* manager = GetGUIManagerPointer())
        manager->AddGUIScript(node);
}

void GUIManagerQueueEvent(const InputEvent& event)
{
    if (GUIManager* manager = GetGUIManagerPointer())
        manager->QueueEvent(event);
}

namespace
{
    // The frame dispatches the queued GUI events after the fixed steps, asks whether the GUI used
    // the mouse for the mouse events sent to scripts, and repaints the GUI after the cameras.
    const bool gGUIScriptCallsPlayerLoopStepsRegistered =
        RegisterPlayerLoopStep(kPlayerLoopDispatchGUIEvents, &GUIManagerDoGUIEvents) &&
        RegisterPlayerLoopStep(kPlayerLoopRepaintGUI, &GUIManagerRepaint) &&
        RegisterPlayerLoopGUIUsedMouse(&GUIManagerDidGUIUseMouse);
}

namespace
{
    // The engine creates the GUI manager at start-up and destroys it in its clean-up.
    const bool gGUIScriptCallsPlayerStepsRegistered = RegisterPlayerStep(kPlayerCreateGUIManager, &GUIManagerInitGUIManager) &&
        RegisterPlayerStep(kPlayerDestroyGUIManager, &GUIManagerCleanupGUIManager);
}
