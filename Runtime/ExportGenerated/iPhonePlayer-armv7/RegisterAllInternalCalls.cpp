#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "Runtime/Mono/MonoIncludes.h"

// The build writes one line per group file of this folder. Groups compiled into a library above
// the host are referred to weakly: null where that library is not linked.
#define ORVEL_INTERNAL_CALL_GROUP_ENTRY(Group) extern const InternalCallGroup g_InternalCallGroup_##Group;
#define ORVEL_INTERNAL_CALL_GROUP_ABOVE_HOST(Group) \
    extern const InternalCallGroup g_InternalCallGroup_##Group __attribute__((weak));
#include "Scripting/InternalCallGroupList.h"
#undef ORVEL_INTERNAL_CALL_GROUP_ENTRY
#undef ORVEL_INTERNAL_CALL_GROUP_ABOVE_HOST

namespace
{
    const InternalCallGroup* const kGroups[] = {
#define ORVEL_INTERNAL_CALL_GROUP_ENTRY(Group) &g_InternalCallGroup_##Group,
#define ORVEL_INTERNAL_CALL_GROUP_ABOVE_HOST(Group) &g_InternalCallGroup_##Group,
#include "Scripting/InternalCallGroupList.h"
#undef ORVEL_INTERNAL_CALL_GROUP_ENTRY
#undef ORVEL_INTERNAL_CALL_GROUP_ABOVE_HOST
        nullptr
    };

    std::string LowerClassName(const char* name)
    {
        const char* separator = std::strstr(name, "::");
        std::string result(name, separator ? (size_t)(separator - name) : std::strlen(name));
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
