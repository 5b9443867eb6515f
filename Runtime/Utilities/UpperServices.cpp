#include "Runtime/Utilities/UpperServices.h"

#include "Runtime/Utilities/LogAssert.h"

#include <mutex>
#include <set>
#include <string>

void ReportMissingService(MissingServicePolicy policy, const char* table, const char* service, const char* installer)
{
    if (policy == MissingServicePolicy::kEveryCall)
    {
        ErrorString(std::string(table) + " service " + service + " is not installed: " + (installer != nullptr ? installer : ""));
        return;
    }

    // Only the first call per service gets past the set; the lock is taken on the missing path alone.
    static std::mutex lock;
    static std::set<std::string> reported;
    const std::string key = std::string(table) + "/" + service;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!reported.insert(key).second)
            return;
    }
    ErrorString((std::string("The ") + table + "'s service \"" + service +
        "\" has no owner in this program; it goes on without it").c_str());
}
