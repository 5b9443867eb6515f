#include "PlatformDependent/iOS/PlatformServicesIPhone.h"

#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "PlatformDependent/iOS/PlayerPrefs.h"
#include "Runtime/Utilities/PlatformServices.h"

namespace
{
std::string GetPreferenceString(const std::string& key, const std::string& defaultValue)
{
    return PlayerPrefs::GetString(key, defaultValue);
}

int GetPreferenceInt(const std::string& key, int defaultValue)
{
    return PlayerPrefs::GetInt(key, defaultValue);
}
} // namespace

void InstallIPhonePlatformServices()
{
    PlatformServices services;
    services.getApplicationContentsPath = &GetApplicationContentsPath;
    services.getDocumentsPath = &GetDocumentsPath;
    services.getCachesPath = &GetCachesPath;
    services.getPreferenceString = &GetPreferenceString;
    services.setPreferenceString = &PlayerPrefs::SetString;
    services.getPreferenceInt = &GetPreferenceInt;
    InstallPlatformServices(services);
}
