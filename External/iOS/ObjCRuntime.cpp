#include "External/iOS/ObjCRuntime.h"

#include <map>
#include <utility>

namespace
{
std::map<std::pair<std::string, std::string>, IMP>& Methods()
{
    static std::map<std::pair<std::string, std::string>, IMP> methods;
    return methods;
}
} // namespace

bool class_addMethod(const std::string& className, const std::string& selector, IMP implementation)
{
    return implementation && Methods().emplace(std::make_pair(className, selector), implementation).second;
}

IMP class_getMethod(const std::string& className, const std::string& selector)
{
    auto found = Methods().find({ className, selector });
    return found == Methods().end() ? nullptr : found->second;
}

int class_methodCount(const std::string& className)
{
    int count = 0;
    for (const auto& entry : Methods())
        count += entry.first.first == className ? 1 : 0;
    return count;
}

void class_resetMethodsForTesting() { Methods().clear(); }
