#pragma once
// Messages that other threads and native plug-ins queue for scripts, delivered by the frame.

// Delivers the queued SendMessage(object, method, text) calls in order.
void SendQueuedMessages();
// Pops the plug-in event ring and passes each pair to its managed callback.
void DeliverQueuedScriptEvents();
// Queues a call of the method, with the text as its one argument, on the scripts of the named
// game object ("Root" or "Root/Child", a leading "/" accepted); from any thread. The texts are
// copied.
void SendNativeMessage(const char* objectName, const char* methodName, const char* text);
