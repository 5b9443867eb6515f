#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"

#include "Runtime/Utilities/LogAssert.h"

#include <mutex>
#include <set>
#include <string>

namespace
{
    constinit GfxDeviceUpperServices gServices;
}

GfxDeviceUpperServices& GetGfxDeviceUpperServices()
{
    return gServices;
}

void ReportMissingGfxDeviceUpperService(const char* field)
{
    // Only the first call per field gets past the set; the lock is taken on the missing path alone.
    static std::mutex lock;
    static std::set<std::string> reported;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!reported.insert(field).second)
            return;
    }
    ErrorString((std::string("The graphics device's service \"") + field +
        "\" has no owner in this program; the device goes on without it").c_str());
}
