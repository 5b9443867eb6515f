#include "Runtime/Utilities/UpperServices.h"

#include "Runtime/Utilities/LogAssert.h"

#include <mutex>
#include <set>
#include <string>

void ReportMissingUpperService(const char* table, const char* field)
{
    // Only the first call per field gets past the set; the lock is taken on the missing path alone.
    static std::mutex lock;
    static std::set<std::string> reported;
    const std::string key = std::string(table) + "/" + field;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!reported.insert(key).second)
            return;
    }
    ErrorString((std::string("The ") + table + "'s service \"" + field +
        "\" has no owner in this program; it goes on without it").c_str());
}
