#pragma once
// The managed mouse-event dispatch (OrvelEngine.SendMouseEvents.DoSendMouseEvents): finds what
// lies under the mouse for every camera and sends the OnMouse messages to scripts.

#include "Runtime/Utilities/EntryPoint.h"

// `guiUsedMouse` is 1 when the GUI used the mouse in its last event pass; the player loop passes 1
// as `mode`.
ORVEL_ENTRY_POINT(SendMouseEvents, void, DoSendMouseEvents, (int guiUsedMouse, int mode));
