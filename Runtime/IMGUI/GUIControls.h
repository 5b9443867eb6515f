#pragma once
// The three controls the managed GUI runs natively: label, button and toggle. Each reacts to the
// GUI state's current event as one control sees it (GUIState::GetEventTypeForControl) and draws
// in the repaint through its style.
//
// Main thread only.

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Math/Rect.h"

class GUIState;
class GUIStyle;

namespace GUIControls
{
// Draws in repaint events only; records the content's tooltip while the mouse is over the label
// inside the visible rect.
void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style);
// Takes its own control ID; true on the mouse up inside that ends its press, or on a space key
// while it has keyboard focus.
bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style);
bool DoButtonWithID(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style, int id);
// The button's rules with the value inverted where the button would report a click.
bool DoToggle(GUIState& state, const Rectf& rect, int id, bool value, const GUIContent& content, GUIStyle& style);

enum { kButtonHint = 2001146706 };
}  // namespace GUIControls
