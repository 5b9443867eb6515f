#pragma once
// The managed mouse-event dispatch (OrvelEngine.SendMouseEvents.DoSendMouseEvents): finds what
// lies under the mouse for every camera and sends the OnMouse messages to scripts.

// `guiUsedMouse` is 1 when the GUI used the mouse in its last event pass; the player loop passes 1
// as `mode`.
void DoSendMouseEvents(int guiUsedMouse, int mode);
