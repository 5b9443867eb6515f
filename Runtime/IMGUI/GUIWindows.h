#pragma once
// Immediate-mode windows: rects with a title whose contents a script function draws. A script
// declares its windows in every layout pass; the records here keep them between passes, order
// them front to back, give each event to the window it belongs to (the frontmost one under the
// mouse, the focused one for keys, the modal one while there is one), let a window be dragged
// and draw the windows over the script GUI they were declared by.
//
// A window holds the managed objects of its declaration (window function, skin, style) only
// from that declaration to the end of the event: a window function runs in an event only when
// its script declared it again in that event's layout pass. Each declaration frees the handles
// it replaces, so a script that declares its windows every frame keeps a flat number of them.
//
// Window functions are script code and may declare, reorder or bring up windows while the list
// is being walked: every walk runs over a copy of the list and skips windows that left it, so a
// window declared inside another window function takes part from the next layout pass on.
//
// The window state belongs to the GUI state while an event is dispatched and to the GUI
// manager's keyboard state in between (GUIManager.h). Main thread only; nothing is locked.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class GUIStyle;
struct GUIWindow;

// The managed side of a declaration: pinned handles of the window function, skin and style
// (0 when absent), and the style's native record, valid while the style handle is held.
struct GUIWindowScript
{
    std::uint32_t function = 0;
    std::uint32_t skin = 0;
    std::uint32_t style = 0;
    GUIStyle* nativeStyle = nullptr;
};

// How window functions are run and their handles freed. The engine's table calls the managed
// GUI.CallWindowDelegate; tests put their own in its place.
struct GUIWindowCalls
{
    void (*callWindowFunction)(GUIState& state, GUIWindow& window);
    void (*freeHandle)(std::uint32_t handle);
};

// The table in use (the engine's, unless a test set another); null restores the engine's.
const GUIWindowCalls& GetGUIWindowCalls();
void SetGUIWindowCalls(const GUIWindowCalls* calls);

struct GUIWindow
{
    explicit GUIWindow(std::int32_t windowID) : id(windowID) {}
    ~GUIWindow() { ReleaseScriptHandles(); }
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    // Runs the window for the current event: draws its frame in a repaint, then its function
    // inside the window's clip area with the window's own control-ID state.
    void OnGUI(GUIState& state);
    // Frees the function, skin and style handles (the window stays).
    void ReleaseScriptHandles();
    // Takes the handles of a new declaration, freeing the ones they replace.
    void SetScript(const GUIWindowScript& replacement);
    bool HasFunction() const { return script.function != 0; }

    std::int32_t id;
    BehaviourGUIState guiState;
    Rectf rect;
    std::int32_t order = -1;  // lower lies further in front; -1 for a new window
    GUIContent title;
    bool used = false;         // declared in the current layout pass
    bool movedByDrag = false;  // rect set by a drag or the layout: beats the next declared rect
    bool forceRect = false;
    GUIWindowScript script;
    ColorRGBAf color, backgroundColor, contentColor;
    Matrix4x4f matrix = Matrix4x4f::identity;
    bool enabled = true;
};

struct GUIWindowState
{
    // Non-modal windows, front first after sorting.
    std::vector<std::unique_ptr<GUIWindow>> windows;
    std::int32_t focusedWindowID = -1;
    bool needsSorting = false;
    GUIWindow* windowBeingRun = nullptr;
    // Kept outside `windows`.
    std::unique_ptr<GUIWindow> modalWindow;

    // Orders `windows` by `order` and renumbers them 0, 1, 2 ... front to back.
    void SortWindows();
    void ReleaseScriptHandles();
    bool Contains(const GUIWindow* window) const;
};

namespace GUIWindows
{
// Declares (or re-declares) a window for this pass; returns the rect the script should keep.
// `script` holds new handles, which the window takes over (or frees when the call is refused).
Rectf DoWindow(GUIState& state, std::int32_t id, const Rectf& rect, const GUIWindowScript& script,
    const GUIContent& title, bool forceRect, bool isModal);
// Makes the drag rect (window-local) a handle that moves the running window.
void DragWindow(GUIState& state, const Rectf& dragRect);
void BringWindowToFront(GUIState& state, std::int32_t id);
void BringWindowToBack(GUIState& state, std::int32_t id);
// -1 unfocuses every window.
void FocusWindow(GUIState& state, std::int32_t id);
void BeginWindows(GUIState& state, bool clip, bool ignoreModal);
void EndWindows(GUIState& state, bool ignoreModal);
void DrawModalWindow(GUIState& state);
// The zero rect for an unknown ID.
Rectf GetWindowRect(GUIState& state, std::int32_t id);
void MoveWindowFromLayout(GUIState& state, std::int32_t id, const Rectf& rect);
GUIWindow* GetFocusedWindow(GUIState& state);
GUIWindow* FindWindow(GUIState& state, std::int32_t id);
GUIWindow* FindWindowUnderMouse(GUIState& state);
bool HasModalWindow(const GUIState& state);
}  // namespace GUIWindows
