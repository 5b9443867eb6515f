/*
 * Holds one process-wide table of function pointers and sends the scripting host's requests
 * through it. InstallScriptingBindingServices fills the table, and the forwarding functions then
 * test their own entry with Installed before calling it, so a partly filled table works for the
 * entries it has. Arguments are passed on unexamined, and nothing here locks the table.
 */
#include "Runtime/Scripting/ScriptingBindingServices.h"

#include <string>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Until the first install the entries hold their null defaults, so an early call ends in the error
// line instead of a jump through a null pointer.
ScriptingBindingServices gServices;

// True when installed; otherwise logs the error naming the service.
template<class Function>
bool Installed(Function function, const char* service)
{
    if (function != nullptr)
        return true;
    ErrorString(std::string("Scripting binding service ") + service +
        " is not installed: the bindings library installs it at start-up (InstallScriptingBindings)");
    return false;
}
} // namespace

void InstallScriptingBindingServices(const ScriptingBindingServices& services)
{
    // The whole table is overwritten, not merged: an entry left null in the new table is
    // uninstalled even if the old table had it.
    gServices = services;
}

const ScriptingBindingServices& GetScriptingBindingServices()
{
    return gServices;
}

void RegisterInstalledInternalCalls()
{
    // The test is repeated on each call because the table can be replaced between calls.
    if (Installed(gServices.registerInternalCalls, "registerInternalCalls"))
        gServices.registerInternalCalls();
}

_MonoObject* ConvertInstalledCollisionToManaged(const ContactRecord& record)
{
    if (!Installed(gServices.convertCollisionToManaged, "convertCollisionToManaged"))
        return nullptr;
    return gServices.convertCollisionToManaged(record);
}

void AddScriptToOnRenderObject(ListNode<Behaviour>& node)
{
    if (Installed(gServices.addOnRenderObject, "addOnRenderObject"))
        gServices.addOnRenderObject(node);
}

void AddScriptToGUI(ListNode<Behaviour>& node)
{
    if (Installed(gServices.addGUIBehaviour, "addGUIBehaviour"))
        gServices.addGUIBehaviour(node);
}

void AddScriptImageFilter(Object& camera, Behaviour& behaviour, bool transformsToLDR, bool opaque)
{
    if (Installed(gServices.cameraAddImageFilter, "cameraAddImageFilter"))
        gServices.cameraAddImageFilter(camera, behaviour, transformsToLDR, opaque);
}

void RemoveScriptImageFilter(Object& camera, Behaviour& behaviour)
{
    if (Installed(gServices.cameraRemoveImageFilter, "cameraRemoveImageFilter"))
        gServices.cameraRemoveImageFilter(camera, behaviour);
}

void* CreateScriptAudioFilter(Behaviour& behaviour)
{
    if (!Installed(gServices.createAudioFilter, "createAudioFilter"))
        return nullptr;
    return gServices.createAudioFilter(behaviour);
}

void SetScriptAudioFilterBypass(void* filter, bool bypass)
{
    if (Installed(gServices.setAudioFilterBypass, "setAudioFilterBypass"))
        gServices.setAudioFilterBypass(filter, bypass);
}

void DestroyScriptAudioFilter(void* filter)
{
    if (Installed(gServices.destroyAudioFilter, "destroyAudioFilter"))
        gServices.destroyAudioFilter(filter);
}
