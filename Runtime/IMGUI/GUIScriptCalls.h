#pragma once
// How the GUI manager runs script components: their OnGUI pass (clip stack and GUI state begun
// and ended around the call), their layout flag, and their control-ID state.
//
// The control-ID state of a script lives here, keyed by the script's instance ID, which is never
// reused, so a script made at a freed one's address cannot inherit its IDs. States of destroyed
// scripts are dropped once per frame, after the repaint.
//
// Main thread only.

#include "Runtime/IMGUI/GUIManager.h"

// The table the engine's GUI manager is made with.
const GUIBehaviourCalls& GetScriptGUICalls();
// Frees the control-ID states of scripts that no longer exist.
void PruneScriptGUIStates();
// Frees every script's control-ID state (GUI clean-up).
void ClearScriptGUIStates();
// How many scripts have a control-ID state (tests).
int GetScriptGUIStateCount();
