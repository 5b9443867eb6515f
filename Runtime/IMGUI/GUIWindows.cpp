/*
 * Runs script-declared GUI windows inside each GUI event. Between BeginWindows and EndWindows,
 * DoWindow finds or makes a window by ID and records its rect, script handles, colours and matrix;
 * the window functions run later, through GUIWindow::OnGUI. BeginWindows hands input to one target
 * window before the rest of the GUI sees it, while EndWindows runs the windows for layout and
 * repaint. The list is kept front first by `order`, and a modal window lives outside it and is
 * painted by DrawModalWindow after EndWindows. Script handles set during layout stay alive so the
 * next event's BeginWindows can call them, and are freed at the end of that event.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>

#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The drag in progress: where the mouse grabbed the window (absolute GUI space, relative to the
// window's corner) and the window's size then.
Vector2f gDragOffset(0.0f, 0.0f);
// The size is fixed at the grab, so a drag changes the window's position and leaves its size as it
// was.
Vector2f gDragSize(0.0f, 0.0f);

// GUI.CallWindowDelegate (func, id, skin, forceRect, width, height, style). An ExitGUI leaves the
// window function silently; anything else it throws is logged.
void CallManagedWindowFunction(GUIState& state, GUIWindow& window)
{
    (void)state;
    ScriptingInvocation invocation("OrvelEngine", "GUI", "CallWindowDelegate");
    if (invocation.method == nullptr)
        return;
    // The pushes follow the parameter order of CallWindowDelegate; changing one side alone would
    // hand the method the wrong values.
    invocation.arguments.PushObject(ManagedHandleTarget(window.script.function));
    invocation.arguments.PushInt(window.id);
    invocation.arguments.PushObject(ManagedHandleTarget(window.script.skin));
    invocation.arguments.PushInt(window.forceRect ? 1 : 0);
    invocation.arguments.PushFloat(window.rect.width);
    invocation.arguments.PushFloat(window.rect.height);
    invocation.arguments.PushObject(ManagedHandleTarget(window.script.style));
    // Logging is held back because the exception may be an ExitGUI, which is ordinary control
    // flow; the decision is made below.
    invocation.logException = false;
    invocation.Invoke();
    if (invocation.exception == nullptr)
        return;
    ScriptingInvocation silent("OrvelEngine", "GUIUtility", "EndGUIFromException");
    // Starts false, so the exception is logged when EndGUIFromException cannot be found or does
    // not recognise it.
    bool exited = false;
    if (silent.method != nullptr)
    {
        silent.arguments.PushObject(invocation.exception);
        exited = silent.InvokeAndReturnBool();
    }
    if (!exited)
        LogManagedException(invocation.exception, 0);
}

const GUIWindowCalls kEngineWindowCalls{&CallManagedWindowFunction, &FreeManagedHandle};
// The table is reached through a pointer and is not copied: one given to SetGUIWindowCalls must
// outlive its use, and passing null goes back to the engine's own.
const GUIWindowCalls* gWindowCalls = &kEngineWindowCalls;

// The GUI values that running or hit-testing windows overwrites. It is taken on entry and put back
// by an explicit Restore; there is no destructor doing so, and an early return in between would
// leak a window's values into the caller.
struct SavedGUIValues
{
    ColorRGBAf color, backgroundColor, contentColor;
    std::int32_t enabled;
    Matrix4x4f matrix;

    explicit SavedGUIValues(GUIState& state)
        : color(state.color), backgroundColor(state.backgroundColor), contentColor(state.contentColor),
          enabled(state.enabled), matrix(state.GetClipState().GetMatrix())
    {
    }

    void Restore(GUIState& state) const
    {
        // The matrix goes through SetMatrix together with the event, because the event's mouse
        // position has to follow the matrix in force.
        state.GetClipState().SetMatrix(state.GetCurrentEvent(), matrix);
        state.color = color;
        state.backgroundColor = backgroundColor;
        state.contentColor = contentColor;
        state.enabled = enabled;
    }
};

// M·(x, y) without the perspective division, as the window's corner is grabbed.
Vector2f TransformAffine(const Matrix4x4f& m, const Vector2f& p)
{
    return Vector2f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3), m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3));
}

// The windows as they are now, front first: what a walk visits even when the functions it runs
// change the list.
std::vector<GUIWindow*> Snapshot(const GUIWindowState& windows)
{
    // The copy holds plain pointers and owns nothing. A function run during the walk can destroy a
    // later window, so each entry has to be checked with Contains before it is dereferenced.
    std::vector<GUIWindow*> copy;
    copy.reserve(windows.windows.size());
    for (const std::unique_ptr<GUIWindow>& window : windows.windows)
        copy.push_back(window.get());
    return copy;
}

// A window whose OnGUI is still on the call stack must not be destroyed; the layout clean-up in
// EndWindows asks this first.
bool IsRunning(const GUIWindowState& windows, const GUIWindow* window)
{
    return windows.windowBeingRun == window;
}
}  // namespace

const GUIWindowCalls& GetGUIWindowCalls() { return *gWindowCalls; }
void SetGUIWindowCalls(const GUIWindowCalls* calls) { gWindowCalls = calls != nullptr ? calls : &kEngineWindowCalls; }

// ---- one window ----------------------------------------------------------------------------------

void GUIWindow::ReleaseScriptHandles()
{
    // Frees the window's three handles and zeroes them, so a second call frees nothing. Zero means
    // no handle.
    const GUIWindowCalls& calls = GetGUIWindowCalls();
    for (std::uint32_t* handle : {&script.function, &script.skin, &script.style})
    {
        if (*handle != 0)
            calls.freeHandle(*handle);
        *handle = 0;
    }
    // The native record belongs to the managed style that the freed handle was holding, so the
    // pointer must not be used past this point.
    script.nativeStyle = nullptr;
}

// The window takes over the handles in `replacement`. The old ones are freed first, so
// `replacement` must not be this window's own script or share handles with it.
void GUIWindow::SetScript(const GUIWindowScript& replacement)
{
    ReleaseScriptHandles();
    script = replacement;
}

// Runs one window for the current event: applies the values recorded by DoWindow, paints the frame
// on repaint, then calls the function inside the window's clip area. Colours, enabled flag and
// matrix are left changed, which is why callers wrap it in SavedGUIValues.
void GUIWindow::OnGUI(GUIState& state)
{
    GUIWindowState& windows = *state.windowState;
    InputEvent& event = state.GetCurrentEvent();
    GUIClipState& clip = state.GetClipState();
    state.color = color;
    state.backgroundColor = backgroundColor;
    state.contentColor = contentColor;
    state.enabled = enabled ? 1 : 0;
    clip.SetMatrix(event, matrix);
    // The outer window is remembered so nested runs unwind correctly; DragWindow depends on
    // windowBeingRun naming the innermost window.
    GUIWindow* const outer = windows.windowBeingRun;
    windows.windowBeingRun = this;

    // Tested after SetMatrix, so the mouse is in the window's space, and before the Push, since
    // `rect` is given in the space around the window and not inside it.
    const bool mouseInside = IsFiniteRect(rect) && rect.Contains(event.mousePosition.x, event.mousePosition.y);
    if (event.type == kEventRepaint && mouseInside)
        state.mouseUsed = 1;

    const std::int32_t hadKeyboardFocus = state.hasKeyboardFocus;
    // Focus is passed as the style's `on` flag, so a focused window is drawn with the style's "on"
    // states. Only the hover flag depends on the mouse.
    if (script.nativeStyle != nullptr && event.type == kEventRepaint)
        script.nativeStyle->Draw(state, rect, title, mouseInside, false, windows.focusedWindowID == id, false);

    const int clipDepth = clip.GetStackSize();
    clip.Push(event, rect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    BehaviourGUIState* const outerBehaviour = state.GetBehaviourState();
    state.BeginOnGUI(guiState);
    // Controls in the function see keyboard focus only when their window is the focused one; the
    // previous value returns at the end.
    state.hasKeyboardFocus = windows.focusedWindowID == id ? 1 : 0;
    if (HasFunction())
        GetGUIWindowCalls().callWindowFunction(state, *this);
    state.EndOnGUI();
    state.SetBehaviourState(outerBehaviour);
    // A window function that threw (or forgot a pop) leaves its areas behind: back to the depth
    // before the window's own area, then out of that.
    while (clip.GetStackSize() > clipDepth + 1)
        clip.Pop(event);
    // With a depth of 3 before the Push, a function that leaves two areas ends at 6: the loop pops
    // to 4 and this pop gives 3. If the function already popped the window's own area, the depth
    // is 3 and nothing of the caller's is taken.
    if (clip.GetStackSize() > clipDepth)
        clip.Pop(event);
    windows.windowBeingRun = outer;
    state.hasKeyboardFocus = hadKeyboardFocus;
}

// ---- the window list -----------------------------------------------------------------------------

void GUIWindowState::SortWindows()
{
    // A lower order is nearer the front. The sort is stable, so windows of equal order keep their
    // present sequence.
    std::stable_sort(windows.begin(), windows.end(),
        [](const std::unique_ptr<GUIWindow>& a, const std::unique_ptr<GUIWindow>& b) { return a->order < b->order; });
    // Renumbering to 0, 1, 2 and so on means that -1 puts a window ahead of all the others at the
    // next sort.
    std::int32_t order = 0;
    for (std::unique_ptr<GUIWindow>& window : windows)
        window->order = order++;
    needsSorting = false;
}

void GUIWindowState::ReleaseScriptHandles()
{
    for (std::unique_ptr<GUIWindow>& window : windows)
        window->ReleaseScriptHandles();
    if (modalWindow)
        modalWindow->ReleaseScriptHandles();
}

// Compares addresses only and does not dereference `window`, so it can be asked about a window
// that has been destroyed.
bool GUIWindowState::Contains(const GUIWindow* window) const
{
    if (window == nullptr)
        return false;
    if (modalWindow.get() == window)
        return true;
    for (const std::unique_ptr<GUIWindow>& own : windows)
        if (own.get() == window)
            return true;
    return false;
}

namespace GUIWindows
{
bool HasModalWindow(const GUIState& state) { return state.windowState && state.windowState->modalWindow; }

// Looks in the list and then at the modal window. DoWindow calls it before making a window, which
// keeps one window per ID. The pointer is valid only until the window is dropped.
GUIWindow* FindWindow(GUIState& state, std::int32_t id)
{
    if (!state.windowState)
        return nullptr;
    for (std::unique_ptr<GUIWindow>& window : state.windowState->windows)
        if (window->id == id)
            return window.get();
    if (state.windowState->modalWindow && state.windowState->modalWindow->id == id)
        return state.windowState->modalWindow.get();
    return nullptr;
}

// -1 stands for no focus, so a window with that ID cannot be found this way.
GUIWindow* GetFocusedWindow(GUIState& state)
{
    if (!state.windowState || state.windowState->focusedWindowID == -1)
        return nullptr;
    return FindWindow(state, state.windowState->focusedWindowID);
}

// Tries the modal window, then the list from the front, so the first hit is the topmost. Each test
// installs that window's matrix and the last one stays in force; a caller must restore its own, as
// BeginWindows and EndWindows do.
GUIWindow* FindWindowUnderMouse(GUIState& state)
{
    if (!state.windowState)
        return nullptr;
    GUIWindowState& windows = *state.windowState;
    InputEvent& event = state.GetCurrentEvent();
    auto contains = [&state, &event](GUIWindow& window) {
        state.GetClipState().SetMatrix(event, window.matrix);
        const Vector2f& mouse = event.mousePosition;
        const Rectf& r = window.rect;
        // Left and top edges count as inside, right and bottom do not: x = 10 with width 100
        // covers 10 up to but not including 110, so two windows that touch never both claim a
        // point.
        return IsFiniteRect(r) && r.x <= mouse.x && mouse.x < r.x + r.width && r.y <= mouse.y && mouse.y < r.y + r.height;
    };
    if (windows.modalWindow && contains(*windows.modalWindow))
        return windows.modalWindow.get();
    for (std::unique_ptr<GUIWindow>& window : windows.windows)
        if (contains(*window))
            return window.get();
    return nullptr;
}

// Declares a window for this event and returns the rect it really has, which differs from `rect`
// after a drag. The handles in `script` are taken over on every path, including the refused one.
// The function is not called here.
Rectf DoWindow(GUIState& state, std::int32_t id, const Rectf& rect, const GUIWindowScript& script,
    const GUIContent& title, bool forceRect, bool isModal)
{
    if (!state.windowState)
        state.windowState = std::make_unique<GUIWindowState>();
    GUIWindowState& windows = *state.windowState;
    GUIWindow* window = FindWindow(state, id);
    if (window == nullptr)
    {
        if (isModal && windows.modalWindow)
        {
            ErrorString("You cannot show two modal windows at once");
            GUIWindow refused(id);
            refused.script = script;  // frees the handles the call was given
            return rect;
        }
        auto made = std::make_unique<GUIWindow>(id);
        window = made.get();
        if (isModal)
            windows.modalWindow = std::move(made);
        else
        {
            windows.windows.push_back(std::move(made));
            windows.needsSorting = true;
        }
    }
    else if (isModal && windows.modalWindow.get() != window)
    {
        // Turns a listed window into the modal one. The object itself stays where it is, so
        // `window` remains valid; FindWindow returned it and it is not the modal window, so the
        // search must find it.
        if (!windows.modalWindow)
        {
            auto at = std::find_if(windows.windows.begin(), windows.windows.end(),
                [window](const std::unique_ptr<GUIWindow>& w) { return w.get() == window; });
            windows.modalWindow = std::move(*at);
            // The move left an empty pointer in the list, and sorting and walking dereference each
            // entry, so it has to go at once.
            windows.windows.erase(at);
            windows.needsSorting = true;
        }
        else
        {
            ErrorString("Attempting to show modal windows at once; the newer windows will not be modal");
        }
    }

    // A moved window keeps its rect for one call. If the script passes x = 10 after a drag to 60,
    // this call keeps and returns 60; the next call takes whatever the script passes, so a script
    // that ignores the result snaps the window back.
    if (window->movedByDrag)
        window->movedByDrag = false;
    else
        window->rect = rect;
    window->title = title;
    window->SetScript(script);
    // BeginWindows clears this mark on layout and EndWindows drops windows still without it, so a
    // window lives as long as each layout declares it.
    window->used = true;
    // The caller's enabled flag, colours and matrix are recorded because the function runs later,
    // when the GUI's values may have changed.
    window->enabled = state.enabled != 0;
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    window->matrix = state.GetClipState().GetMatrix();
    window->forceRect = forceRect;
    return window->rect;
}

// Moves the window being run while the mouse is held. `dragRect` is in the window's own space; the
// hot control marks the drag as belonging to this control.
void DragWindow(GUIState& state, const Rectf& dragRect)
{
    GUIWindow* window = state.windowState ? state.windowState->windowBeingRun : nullptr;
    if (window == nullptr)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    // The ID is taken for each event type, ahead of the switch, so that the IDs of the controls
    // after it do not shift between events.
    const std::int32_t id = state.GetControlID(0, kFocusPassive);
    InputEvent& event = state.GetCurrentEvent();
    GUIGlobalState& global = state.GetGlobalState();
    // The absolute position is needed because the local one is measured from the window, which
    // itself moves during the drag.
    const Vector2f absolute = state.GetClipState().GetAbsoluteMousePosition();
    switch (state.GetEventTypeForControl(event, id))
    {
        case kEventMouseDown:
            if (IsFiniteRect(dragRect) && dragRect.Contains(event.mousePosition.x, event.mousePosition.y))
            {
                global.hotControl = id;
                event.Use();
                // With an identity matrix, a window at (100, 50) grabbed at (110, 55) gives an
                // offset of (10, 5). Dragging the mouse to (150, 80) then puts the corner at (140,
                // 75).
                gDragOffset = absolute - TransformAffine(window->matrix, Vector2f(window->rect.x, window->rect.y));
                gDragSize = Vector2f(window->rect.width, window->rect.height);
            }
            break;
        case kEventMouseDrag:
            if (global.hotControl == id)
            {
                Matrix4x4f inverse;
                // A matrix without an inverse, such as one with zero scale, leaves the window in
                // place; the drag event is used up all the same.
                if (InvertMatrix4x4Full(window->matrix, inverse))
                {
                    const Vector2f corner = GUIClipState::TransformPoint(inverse, absolute - gDragOffset);
                    const Rectf moved(corner.x, corner.y, gDragSize.x, gDragSize.y);
                    if (IsFiniteRect(moved))
                    {
                        window->rect = moved;
                        // Makes the next DoWindow keep this rect instead of the one the script
                        // still passes.
                        window->movedByDrag = true;
                    }
                }
                event.Use();
            }
            break;
        case kEventMouseUp:
            if (global.hotControl == id)
            {
                global.hotControl = 0;
                event.Use();
            }
            break;
        default:
            break;
    }
}

// Changes the stacking only; focus stays as it is. The modal window is not in the list and has no
// place in the order.
void BringWindowToFront(GUIState& state, std::int32_t id)
{
    GUIWindow* window = FindWindow(state, id);
    if (window == nullptr || window == state.windowState->modalWindow.get())
        return;
    // Starting at 0 makes the new order -1 or less. For orders 0, 1, 2 it is -1, and a second
    // window brought forward before the next sort gets -2 and ends up in front of the first.
    std::int32_t smallest = 0;
    for (std::unique_ptr<GUIWindow>& other : state.windowState->windows)
        smallest = std::min(smallest, other->order);
    window->order = smallest - 1;
    state.windowState->needsSorting = true;
}

void BringWindowToBack(GUIState& state, std::int32_t id)
{
    GUIWindow* window = FindWindow(state, id);
    if (window == nullptr || window == state.windowState->modalWindow.get())
        return;
    // The mirror case: orders 0, 1, 2 give 3, which sorts last and so is painted first, beneath
    // the others.
    std::int32_t largest = 0;
    for (std::unique_ptr<GUIWindow>& other : state.windowState->windows)
        largest = std::max(largest, other->order);
    window->order = largest + 1;
    state.windowState->needsSorting = true;
}

void FocusWindow(GUIState& state, std::int32_t id)
{
    if (!state.windowState)
    {
        // Clearing the focus needs no state when there are no windows; any other ID is stored even
        // before its window exists, but the layout pass of EndWindows clears it if the window is
        // still missing.
        if (id == -1)
            return;
        state.windowState = std::make_unique<GUIWindowState>();
    }
    GUIWindowState& windows = *state.windowState;
    // While a modal window exists the focus can only be given to it, and a request to clear the
    // focus is ignored too.
    if (windows.modalWindow && windows.modalWindow->id != id)
        return;
    windows.focusedWindowID = id;
}

// Call before the GUI code that declares the windows. Input goes to the chosen window first, using
// the function recorded at the last layout; repaint and layout only prepare state here and run
// their windows in EndWindows.
void BeginWindows(GUIState& state, bool clip, bool ignoreModal)
{
    if (!state.windowState)
        return;
    GUIWindowState& windows = *state.windowState;
    InputEvent& event = state.GetCurrentEvent();
    const SavedGUIValues saved(state);
    if (clip)
        state.GetClipState().BeginOnGUI(event);
    // The hit test takes the first match, so the list must be in front-first order before it.
    if (windows.needsSorting)
        windows.SortWindows();
    GUIWindow* const modal = ignoreModal ? nullptr : windows.modalWindow.get();
    const std::int32_t type = event.type;
    GUIWindow* target = nullptr;
    bool run = true;
    switch (type)
    {
        case kEventMouseDown:
            // Cleared first, so a click that hits no window leaves none focused.
            windows.focusedWindowID = -1;
            target = modal != nullptr ? modal : FindWindowUnderMouse(state);
            if (target != nullptr)
            {
                // Orders start at 0 after a sort, so -1 moves the clicked window to the front. For
                // a modal window the sort changes nothing, as it is not in the list.
                target->order = -1;
                windows.focusedWindowID = target->id;
                windows.SortWindows();
            }
            else
                run = false;
            break;
        case kEventMouseUp:
        case kEventMouseMove:
        case kEventMouseDrag:
            if (modal != nullptr)
                target = modal;
            else if (state.GetGlobalState().hotControl != 0)
                target = GetFocusedWindow(state);
            else
                target = FindWindowUnderMouse(state);
            break;
        case kEventScrollWheel:
        case kEventDragUpdated:
        case kEventDragPerform:
        case kEventDragExited:
            target = modal != nullptr ? modal : FindWindowUnderMouse(state);
            break;
        case kEventRepaint:
            // Controls outside the windows may show hover only where no window covers the mouse,
            // and not at all behind a modal window.
            state.GetGlobalState().hoverAllowed = modal != nullptr ? 0 : (FindWindowUnderMouse(state) == nullptr ? 1 : 0);
            run = false;
            break;
        case kEventLayout:
            for (std::unique_ptr<GUIWindow>& window : windows.windows)
                window->used = false;
            if (windows.modalWindow && !ignoreModal)
                windows.modalWindow->used = false;
            run = false;
            break;
        default:
            // Keys and the remaining events go to the focused window, wherever the mouse is.
            target = modal != nullptr ? modal : GetFocusedWindow(state);
            break;
    }
    if (run)
    {
        if (target != nullptr && target->HasFunction())
            target->OnGUI(state);
        if (modal != nullptr)
        {
            // Nothing behind a modal window sees its clicks and wheel turns (what the modal
            // window used stays used).
            const std::int32_t now = event.type;
            // Release, move and drag pass through while a control is hot, so a control behind the
            // modal window that holds the mouse can still finish and let go.
            const bool mouse = now == kEventMouseDown || now == kEventScrollWheel ||
                ((now == kEventMouseUp || now == kEventMouseMove || now == kEventMouseDrag) &&
                    state.GetGlobalState().hotControl == 0);
            if (mouse)
                event.type = kEventIgnore;
        }
    }
    // Restored before EndOnGUI, the reverse of the order on entry.
    saved.Restore(state);
    if (clip)
        state.GetClipState().EndOnGUI(event);
}

// Call after the windows are declared. Repaint draws the list and layout drops undeclared windows
// and runs the rest; for other events only the handles are released.
void EndWindows(GUIState& state, bool ignoreModal)
{
    if (!state.windowState)
        return;
    GUIWindowState& windows = *state.windowState;
    InputEvent& event = state.GetCurrentEvent();
    GUIGlobalState& global = state.GetGlobalState();
    const SavedGUIValues saved(state);
    // Kept from before the functions run, since they can use the event and change its type, and
    // the release test below needs the original.
    const std::int32_t type = event.type;
    if (type == kEventRepaint)
    {
        GUIWindow* const under = windows.modalWindow ? windows.modalWindow.get() : FindWindowUnderMouse(state);
        const std::vector<GUIWindow*> walk = Snapshot(windows);
        // Walked from back to front, so that the front window is painted last, over the others.
        for (auto it = walk.rbegin(); it != walk.rend(); ++it)
        {
            if (!windows.Contains(*it))
                continue;
            // Only the window under the mouse may show hover. With a modal window present, no
            // listed window may; the modal one is left to DrawModalWindow.
            global.hoverAllowed = *it == under && !windows.modalWindow ? 1 : 0;
            (*it)->OnGUI(state);
        }
        global.hoverAllowed = ignoreModal || !windows.modalWindow ? 1 : 0;
    }
    else if (type == kEventLayout)
    {
        for (auto it = windows.windows.begin(); it != windows.windows.end();)
        {
            // A window that is running, as when a window function leads back here, is kept even if
            // undeclared, because its OnGUI still uses it.
            if (!(*it)->used && !IsRunning(windows, it->get()))
            {
                it = windows.windows.erase(it);
                windows.needsSorting = true;
            }
            else
                ++it;
        }
        if (!ignoreModal && windows.modalWindow && !windows.modalWindow->used &&
            !IsRunning(windows, windows.modalWindow.get()))
            windows.modalWindow.reset();
        // Done after the removals and before any function runs, so the focus does not name a
        // dropped window.
        if (windows.focusedWindowID != -1 && FindWindow(state, windows.focusedWindowID) == nullptr)
            windows.focusedWindowID = -1;
        if (windows.needsSorting)
            windows.SortWindows();
        if (!ignoreModal && windows.modalWindow && windows.modalWindow->HasFunction())
            windows.modalWindow->OnGUI(state);
        for (GUIWindow* window : Snapshot(windows))
        {
            if (windows.Contains(window) && window->HasFunction())
                window->OnGUI(state);
        }
    }
    saved.Restore(state);
    // Layout keeps the handles for the next event's BeginWindows. With a modal window they are
    // also kept, because DrawModalWindow still has to call its function and then frees them all.
    if (type != kEventLayout && !(windows.modalWindow && !ignoreModal))
        windows.ReleaseScriptHandles();
}

// Has to follow EndWindows when that was called with ignoreModal false: it paints the modal window
// over the rest and releases the handles EndWindows kept.
void DrawModalWindow(GUIState& state)
{
    if (!state.windowState || !state.windowState->modalWindow)
        return;
    GUIWindowState& windows = *state.windowState;
    state.GetGlobalState().hoverAllowed = 1;
    const SavedGUIValues saved(state);
    windows.modalWindow->OnGUI(state);
    saved.Restore(state);
    if (state.GetCurrentEvent().type != kEventLayout)
        windows.ReleaseScriptHandles();
}

// An unknown ID gives an all-zero rect, which a caller cannot tell from a window that really has
// that rect.
Rectf GetWindowRect(GUIState& state, std::int32_t id)
{
    GUIWindow* window = FindWindow(state, id);
    return window != nullptr ? window->rect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void MoveWindowFromLayout(GUIState& state, std::int32_t id, const Rectf& rect)
{
    GUIWindow* window = FindWindow(state, id);
    // An unchanged rect returns early, so the flag stays clear and the next DoWindow still takes
    // the script's rect.
    if (window == nullptr || !IsFiniteRect(rect) || window->rect == rect)
        return;
    window->rect = rect;
    // The drag flag is reused: without it the next DoWindow would overwrite the rect computed by
    // the layout.
    window->movedByDrag = true;
}
}  // namespace GUIWindows
