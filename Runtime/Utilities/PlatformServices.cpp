#include "Runtime/Utilities/PlatformServices.h"

#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace
{
PlatformServices gServices;

void ReportMissing(const char* service)
{
    ErrorString(std::string("Platform service ") + service +
        " is not installed: the platform layer installs it at start-up");
}
} // namespace

void InstallPlatformServices(const PlatformServices& services)
{
    gServices = services;
}

const PlatformServices& GetPlatformServices()
{
    return gServices;
}

std::string PlatformApplicationContentsPath()
{
    if (gServices.getApplicationContentsPath == nullptr)
    {
        ReportMissing("getApplicationContentsPath");
        return std::string();
    }
    return gServices.getApplicationContentsPath();
}

std::string PlatformDocumentsPath()
{
    if (gServices.getDocumentsPath == nullptr)
    {
        ReportMissing("getDocumentsPath");
        return std::string();
    }
    return gServices.getDocumentsPath();
}

std::string PlatformCachesPath()
{
    if (gServices.getCachesPath == nullptr)
    {
        ReportMissing("getCachesPath");
        return std::string();
    }
    return gServices.getCachesPath();
}

std::string PlatformPreferenceString(const std::string& key, const std::string& defaultValue)
{
    if (gServices.getPreferenceString == nullptr)
    {
        ReportMissing("getPreferenceString");
        return defaultValue;
    }
    return gServices.getPreferenceString(key, defaultValue);
}

bool SetPlatformPreferenceString(const std::string& key, const std::string& value)
{
    if (gServices.setPreferenceString == nullptr)
    {
        ReportMissing("setPreferenceString");
        return false;
    }
    return gServices.setPreferenceString(key, value);
}

int PlatformPreferenceInt(const std::string& key, int defaultValue)
{
    if (gServices.getPreferenceInt == nullptr)
    {
        ReportMissing("getPreferenceInt");
        return defaultValue;
    }
    return gServices.getPreferenceInt(key, defaultValue);
}
