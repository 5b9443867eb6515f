#pragma once
// Messages that other threads and native plug-ins queue for scripts, delivered by the frame.

#include "Runtime/Utilities/EntryPoint.h"

// Delivers the queued SendMessage(object, method, text) calls in order.
ORVEL_ENTRY_POINT(NativeMessages, void, SendQueuedMessages, ());
// Pops the plug-in event ring and passes each pair to its managed callback.
ORVEL_ENTRY_POINT(NativeMessages, void, DeliverQueuedScriptEvents, ());
