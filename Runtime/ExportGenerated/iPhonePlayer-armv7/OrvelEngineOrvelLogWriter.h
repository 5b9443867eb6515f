#pragma once
// The console log writer's native: the engine API's OrvelLogWriter and the core library's
// System.IO.OrvelLogWriter both write through it.

struct _MonoString;

// Prints the text as it is (never as a format) on the engine's console; null prints nothing.
void OrvelLogWriter_CUSTOM_WriteStringToOrvelLog(_MonoString* text);
