#pragma once
// The engine's additions to the managed runtime: class queries the script classes and the field
// walks share, the core library's calls into the engine (the embedding host's name, the socket
// security switch, the runtime console's log writer), registered apart from the engine API's
// internal-call tables because they belong to the core library's classes.
//
// The installed core library declares none of these calls, so nothing managed reaches them on
// this runtime; they are registered under their names for a core library that does declare them,
// and their natives are called directly by the tests.

struct _MonoClass;
struct _MonoString;

// True for a generic type definition (one with generic parameters of its own or of an enclosing
// class) and for a generic parameter of a type or of a method; a closed generic instance is not.
bool class_is_generic_or_parameter(_MonoClass* klass);
// The class's abstract attribute.
bool class_is_abstract(_MonoClass* klass);

// The process-wide switch behind System.Environment::get_SocketSecurityEnabled; the runtime's
// start-up sets it to 0.
void set_socket_security_enabled(bool enabled);

// The natives of the core library's calls.
_MonoString* Environment_get_EmbeddingHostName();
bool Environment_get_SocketSecurityEnabled();
// The console log writer: the engine API's OrvelLogWriter and the core library's
// System.IO.OrvelLogWriter both write through it. Prints the text as it is (never as a format) on
// the engine's console; null prints nothing.
void OrvelLogWriter_CUSTOM_WriteStringToOrvelLog(_MonoString* text);

// Registers the core library's calls (after the runtime started).
void RegisterRuntimeAdditionInternalCalls();
