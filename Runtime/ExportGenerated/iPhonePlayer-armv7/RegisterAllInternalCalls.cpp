/*
 * Gathers the internal calls of the build's group files into one sorted list, binds them to Mono,
 * and fills the table through which the scripting host reaches the code above it. The list header
 * is included twice, once to declare the groups and once to take their addresses, so both passes
 * see the same set. GetAllInternalCalls flattens the groups on first use and
 * RegisterAllInternalCalls walks the result. InstallScriptingBindings binds no call itself: it
 * hands the registration over as a function pointer for the host to call later.
 */
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEnginePhysics.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingBindingServices.h"

// The build writes one line per group file of this folder.
#define ORVEL_INTERNAL_CALL_GROUP_ENTRY(Group) extern const InternalCallGroup gInternalCallGroup_##Group;
#include "Scripting/InternalCallGroupList.h"
#undef ORVEL_INTERNAL_CALL_GROUP_ENTRY

namespace
{
    // The closing nullptr keeps the array valid when the build lists no groups, since C++ has no
    // zero-length arrays. GetInternalCallGroups drops it again.
    const InternalCallGroup* const kGroups[] = {
#define ORVEL_INTERNAL_CALL_GROUP_ENTRY(Group) &gInternalCallGroup_##Group,
#include "Scripting/InternalCallGroupList.h"
#undef ORVEL_INTERNAL_CALL_GROUP_ENTRY
        nullptr
    };

    // A script's OnGUI node joins the GUI manager's list (the script unlinks the node itself).
    void AddGUIBehaviour(ListNode<Behaviour>& node)
    {
        if (GUIManager* manager = GetGUIManagerPointer())
            manager->AddGUIScript(node);
    }

    // Sort key of a call: "Space.Type::Call" gives "space.type". A name without "::" is lowered
    // whole.
    std::string LowerClassName(const char* name)
    {
        const char* separator = std::strstr(name, "::");
        std::string result(name, separator ? (size_t)(separator - name) : std::strlen(name));
        // The cast to unsigned char matters because std::tolower is undefined for a negative char
        // other than EOF.
        for (char& c : result)
            c = (char)std::tolower((unsigned char)c);
        return result;
    }
}

const std::vector<const InternalCallGroup*>& GetInternalCallGroups()
{
    static const std::vector<const InternalCallGroup*> groups = [] {
        std::vector<const InternalCallGroup*> result;
        for (const InternalCallGroup* group : kGroups)
            if (group != nullptr)
                result.push_back(group);
        return result;
    }();
    return groups;
}

const std::vector<const InternalCallEntry*>& GetAllInternalCalls()
{
    // Built once, on the first call. The list holds pointers into the groups' own entry arrays, so
    // those arrays must stay in place for as long as the list is used.
    static const std::vector<const InternalCallEntry*> calls = [] {
        std::vector<const InternalCallEntry*> result;
        for (const InternalCallGroup* group : GetInternalCallGroups())
            for (int i = 0; i < group->count; ++i)
                result.push_back(&group->entries[i]);
        // Stable: the calls of one class keep their declaration order.
        std::stable_sort(result.begin(), result.end(), [](const InternalCallEntry* a, const InternalCallEntry* b) {
            return LowerClassName(a->name) < LowerClassName(b->name);
        });
        return result;
    }();
    return calls;
}

void RegisterAllInternalCalls()
{
    for (const InternalCallEntry* call : GetAllInternalCalls())
        mono_add_internal_call(call->name, call->function);
}

void InstallScriptingBindings()
{
    ScriptingBindingServices services;
    services.registerInternalCalls = &RegisterAllInternalCalls;
    services.convertCollisionToManaged = &ConvertCollisionToManaged;
    services.addOnRenderObject = &RenderManagerAddOnRenderObject;
    services.addGUIBehaviour = &AddGUIBehaviour;
    services.cameraAddImageFilter = &CameraAddImageFilter;
    services.cameraRemoveImageFilter = &CameraRemoveImageFilter;
    services.createAudioFilter = &AudioCustomFilterCreate;
    services.setAudioFilterBypass = &AudioCustomFilterSetBypass;
    services.destroyAudioFilter = &AudioCustomFilterDestroy;
    InstallScriptingBindingServices(services);
}
