#pragma once
// What the scripting host asks of the libraries above it: the native side of the engine API's
// internal calls (registered when the runtime starts), the managed form of a physics contact, and
// the managers a script joins when it is enabled (its OnRenderObject and OnGUI lists, its camera's
// image filters, its audio filter). The host sits below every subsystem it serves, so it owns this
// table and the bindings library fills it at start-up (InstallScriptingBindings, called by the
// shell and by every program that starts the managed runtime), before the runtime starts.
//
// A call while a service is not installed logs an error naming the service and does nothing (or
// answers null): a program that forgot to install shows it instead of quietly doing less than the
// player does.
//
// Installing is not synchronised: install before the runtime starts, as the shell does.

struct ContactRecord;
struct _MonoObject;
class Behaviour;
class Object;
template<class T> class ListNode;

struct ScriptingBindingServices
{
    // Binds every internal call of the engine API to its native implementation.
    void (*registerInternalCalls)() = nullptr;
    // The managed collision of a contact record as its receiving side sees it.
    _MonoObject* (*convertCollisionToManaged)(const ContactRecord& record) = nullptr;

    // The scene's managers a script joins: OnRenderObject and OnGUI lists, a camera's image filters.
    void (*addOnRenderObject)(ListNode<Behaviour>& node) = nullptr;
    void (*addGUIBehaviour)(ListNode<Behaviour>& node) = nullptr;
    void (*cameraAddImageFilter)(Object& camera, Behaviour& behaviour, bool transformsToLDR, bool opaque) = nullptr;
    void (*cameraRemoveImageFilter)(Object& camera, Behaviour& behaviour) = nullptr;

    // A script's OnAudioFilterRead as a filter of the audio system (an opaque handle).
    void* (*createAudioFilter)(Behaviour& behaviour) = nullptr;
    void (*setAudioFilterBypass)(void* filter, bool bypass) = nullptr;
    void (*destroyAudioFilter)(void* filter) = nullptr;
};

// Replaces the installed table (a copy is kept). Installing an empty table uninstalls.
void InstallScriptingBindingServices(const ScriptingBindingServices& services);
const ScriptingBindingServices& GetScriptingBindingServices();

// The host's calls: the installed service, or the error line and nothing (null).
void RegisterInstalledInternalCalls();
_MonoObject* ConvertInstalledCollisionToManaged(const ContactRecord& record);
void AddScriptToOnRenderObject(ListNode<Behaviour>& node);
void AddScriptToGUI(ListNode<Behaviour>& node);
void AddScriptImageFilter(Object& camera, Behaviour& behaviour, bool transformsToLDR, bool opaque);
void RemoveScriptImageFilter(Object& camera, Behaviour& behaviour);
void* CreateScriptAudioFilter(Behaviour& behaviour);
void SetScriptAudioFilterBypass(void* filter, bool bypass);
void DestroyScriptAudioFilter(void* filter);
