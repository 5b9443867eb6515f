/*
 * Runs the label, button and toggle against the state's current event. In a repaint each control
 * only draws through its style; for other events the label does nothing, while the button and the
 * toggle share one set of press rules. A press spans several events, and what links them is the
 * global hotControl, which holds the ID of the pressed control from mouse down to mouse up. A
 * control must therefore keep the same ID from event to event.
 */
#include "Runtime/IMGUI/GUIControls.h"

#include <cmath>
#include <memory>
#include <string>

#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace
{
bool Inside(const Rectf& r, const Vector2f& p)
{
    // The finite test comes first, so a rect with a NaN or infinite coordinate is never hit.
    return IsFiniteRect(r) && r.Contains(p.x, p.y);
}

enum ButtonOutcome { kNothing, kClicked };

// The press rules shared by the button and the toggle.
ButtonOutcome RunPress(GUIState& state, const Rectf& rect, int id)
{
    InputEvent& event = state.GetCurrentEvent();
    GUIGlobalState& global = state.GetGlobalState();
    switch (state.GetEventTypeForControl(event, id))
    {
        case kEventMouseDown:
            if (Inside(rect, event.mousePosition))
            {
                global.hotControl = id;
                event.Use();
            }
            return kNothing;
        case kEventMouseUp:
            if (global.hotControl != id)
                return kNothing;
            // The press ends and the event is used wherever the mouse is let go; only the click
            // depends on being inside. Pressing on a button, dragging off and releasing thus
            // cancels it.
            global.hotControl = 0;
            event.Use();
            if (!Inside(rect, event.mousePosition))
                return kNothing;
            state.changed = 1;
            return kClicked;
        case kEventMouseDrag:
            if (global.hotControl == id)
                event.Use();
            return kNothing;
        case kEventKeyDown:
            // 32 is the space character. This path needs keyboard focus only and leaves hotControl
            // alone.
            if (event.character == 32 && state.keyboardControl == id)
            {
                event.Use();
                state.changed = 1;
                return kClicked;
            }
            return kNothing;
        default:
            return kNothing;
    }
}
}  // namespace

namespace GUIControls
{
void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style)
{
    const InputEvent& event = state.GetCurrentEvent();
    if (event.type != kEventRepaint)
        return;
    style.Draw(state, rect, content, false, false, false, false);
    if (content.tooltip.length == 0)
        return;
    const Vector2f mouse = event.mousePosition;
    // Both tests matter: where a group cuts a label off at y = 30, a mouse at y = 35 is over the
    // label's rect but sets no tooltip.
    if (Inside(rect, mouse) && Inside(state.GetClipState().GetVisibleRect(), mouse))
        state.mouseTooltip = std::make_unique<std::u16string>(
            reinterpret_cast<const char16_t*>(content.tooltip.text), std::size_t(content.tooltip.length));
}

bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style)
{
    // The ID is taken for every event, before its type is looked at, so that each pass asks for
    // the same sequence of IDs.
    const int id = state.GetNextControlID2(kButtonHint, kFocusNative, rect);
    return DoButtonWithID(state, rect, content, style, id);
}

bool DoButtonWithID(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style, int id)
{
    if (state.GetEventTypeForControl(state.GetCurrentEvent(), id) == kEventRepaint)
    {
        style.DrawWithContent(state, rect, content, id, false);
        return false;
    }
    return RunPress(state, rect, id) == kClicked;
}

bool DoToggle(GUIState& state, const Rectf& rect, int id, bool value, const GUIContent& content, GUIStyle& style)
{
    if (state.GetEventTypeForControl(state.GetCurrentEvent(), id) == kEventRepaint)
    {
        style.DrawWithContent(state, rect, content, id, value);
        return value;
    }
    // Only a completed press flips the value: true becomes false on the click, while mouse down
    // and drag return it unchanged.
    return RunPress(state, rect, id) == kClicked ? !value : value;
}
}  // namespace GUIControls
