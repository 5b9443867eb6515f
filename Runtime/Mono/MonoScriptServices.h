#pragma once
// Services the engine offers scripts through the script component: messages by method name to
// the scripts of game objects, delayed invokes, ScriptableObject instances made by managed code,
// and the scripting host's side of the core's component rules (adding script components).
//
// Message delivery walks a snapshot of the receivers' instance IDs, resolving each right before
// its call: a receiver may add or remove components (or destroy the game object) from inside
// its method, so the component list is never walked while it may be reallocated. A receiver
// removed during delivery is skipped; one added during delivery is not called by it.
// Main thread only.

#include <string>

#include "Runtime/BaseClasses/BaseObject.h"

struct _MonoObject;
struct _MonoClass;
class GameObject;
class MonoBehaviour;
class MonoScript;

// printf-style formatting into a string.
std::string FormatScriptText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Calls the named method (any signature, base classes included) on every script of the game
// object with a bound instance, disabled ones included; nothing on an inactive game object.
// True when a receiver had the method.
bool SendMessageToMonoBehaviours(GameObject& gameObject, const char* name, _MonoObject* argument);
// The game object, then each child's game object, depth first.
bool BroadcastMessageToMonoBehaviours(GameObject& gameObject, const char* name, _MonoObject* argument);
// The game object, then its parent's, up to the root.
bool SendMessageUpwardsToMonoBehaviours(GameObject& gameObject, const char* name, _MonoObject* argument);

// Queues a call of the parameterless method `name` after delay seconds, then every rate
// seconds (0: once), in the passes of mask 3. Raises OrvelException for a rate that is neither
// 0 nor above 0.00001 (and queues nothing).
void InvokeDelayed(MonoBehaviour& behaviour, const char* name, float delay, float rate);
// The repeat-rate check alone (raises as InvokeDelayed does): internal calls run it before they
// convert their arguments, since a raise skips native clean-up.
void CheckInvokeRepeatRate(float rate);
// Removes the behaviour's queued invokes of exactly that name; or all of them.
void CancelInvokeByName(MonoBehaviour& behaviour, const char* name);
void CancelAllInvokes(MonoBehaviour& behaviour);
// Queued invokes of the behaviour (all names when name is null); tests and diagnostics.
bool IsInvokePending(MonoBehaviour& behaviour, const char* name);

// The script of a class that script objects can be made of, or null with the refusal logged.
MonoScript* GetScriptForCreateInstance(_MonoClass* klass);
// The native half of `new` of a ScriptableObject class: warns, then binds a new script object
// (no game object) to the managed instance, which gets Awake and OnEnable. Nothing for an
// instance the engine made itself (it already has an instance ID).
void CreateScriptableObjectFromNew(_MonoObject* instance);

// Installs the scripting host's part of the core's component rules (script kinds, required
// components, binding a script to a new script component).
void InstallComponentScriptingServices();
