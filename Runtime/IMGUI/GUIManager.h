#pragma once
// The immediate-mode GUI manager.

#include "Runtime/Utilities/EntryPoint.h"

ORVEL_ENTRY_POINT(GUIManager, void, GUIManagerInitGUIManager, ());
ORVEL_ENTRY_POINT(GUIManager, void, GUIManagerCleanupGUIManager, ());
// Once per frame, before the scripts' Update: delivers the queued input events to OnGUI.
ORVEL_ENTRY_POINT(GUIManager, void, GUIManagerDoGUIEvents, ());
// Whether the GUI used the mouse in its last event pass.
ORVEL_ENTRY_POINT(GUIManager, bool, GUIManagerDidGUIUseMouse, ());
// The repaint event, after the cameras have rendered.
ORVEL_ENTRY_POINT(GUIManager, void, GUIManagerRepaint, ());

class Behaviour;
template<class T> class ListNode;
// Appends a script's OnGUI node to the manager's list (the script unlinks the node itself).
ORVEL_ENTRY_POINT(GUIManager, void, GUIManagerAddGUIBehaviour, (ListNode<Behaviour>& node));

struct InputEvent;
// Hands an input event to the GUI: every event is recorded, all but move and ignore events queued.
ORVEL_ENTRY_POINT(GUIManager, void, GUIManagerQueueEvent, (const InputEvent& event));
