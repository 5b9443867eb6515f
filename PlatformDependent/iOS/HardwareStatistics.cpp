#include "PlatformDependent/iOS/HardwareStatistics.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>

#include "External/iOS/NSBundle.h"
#include "PlatformDependent/iOS/SystemInfo.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/Utility.h"
#include "Runtime/Misc/PlayerSteps.h"

const char* const kHardwareStatisticsDoneKey = "StatsDone";
const char* const kHardwareStatisticsURLKey = "OrvelHardwareStatisticsURL";
const char* const kHardwareStatisticsSaltKey = "OrvelHardwareStatisticsSalt";

namespace
{
    const char kEngineVersion[] = "4.2.2f1";
    // The characters escaped besides the blank and the bytes outside 0x20..0x7E.
    const char kEscaped[] = "@&;:<>=?\"'/\\!#%+";

    std::string BundleString(const char* key)
    {
        std::string value;
        NSBundle::mainBundle().infoString(key, value);
        return value;
    }
}

std::string EscapeHardwareStatisticsField(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const unsigned char byte : text)
    {
        if (byte == ' ')
            escaped += '+';
        else if (byte < 0x20 || byte > 0x7E || std::strchr(kEscaped, byte) != nullptr)
        {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
        else
            escaped += (char)byte;
    }
    return escaped;
}

std::string VersionWithoutDriver(const std::string& version, const std::string& driver)
{
    if (driver.empty())
        return version;
    const size_t at = version.find(driver);
    if (at == std::string::npos || at < 2)
        return version;
    std::string result = version;
    result.erase(at - 1, driver.size() + 1);
    return result;
}

std::string HardwareStatisticsDigest(const std::string& salt, const HardwareStatisticsFields& fields)
{
    const std::string text = salt + fields.uuid + fields.os + fields.cpu + fields.gfxname + fields.gfxvendor + fields.gfxversion;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return std::string();
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i)
    {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

std::string HardwareStatisticsBody(const std::string& salt, const HardwareStatisticsFields& fields)
{
    char screen[64];
    std::snprintf(screen, sizeof(screen), "%u x %u", fields.screenWidth, fields.screenHeight);
    auto E = EscapeHardwareStatisticsField;
    auto I = [](int value) { return std::to_string(value); };
    // Every text goes out escaped, also the identifier, model and build (a build "1&x=2" must not
    // add a field).
    return "os=" + E(fields.os) + "&cpu=" + E(fields.cpu) + "&gfxname=" + E(fields.gfxname)
        + "&gfxvendor=" + E(fields.gfxvendor) + "&gfxversion=" + E(fields.gfxversion)
        + "&gfxdriver=" + E(fields.gfxdriver) + "&cpucount=" + I(fields.cpucount) + "&ram=" + I(fields.ram)
        + "&vram=" + I(fields.vram) + "&screen=" + E(screen) + "&platform=" + I(fields.platform)
        + "&flags=" + I(fields.flags) + "&hash=" + HardwareStatisticsDigest(salt, fields) + "&appId=" + E(fields.appId)
        + "&uuid=" + E(fields.uuid) + "&model=" + E(fields.model) + "&orvel=" + E(fields.engineVersion)
        + "&build=" + E(fields.build);
}

HardwareStatisticsFields CollectHardwareStatistics()
{
    HardwareStatisticsFields fields;
    fields.os = GetOperatingSystemString();
    fields.cpu = GetArchitectureName();
    const GraphicsCaps& caps = GetGraphicsCaps();
    fields.gfxname = caps.rendererString;
    fields.gfxvendor = caps.vendorString;
    fields.gfxdriver = caps.driverVersionString;
    fields.gfxversion = VersionWithoutDriver(caps.versionString, caps.driverVersionString);
    fields.cpucount = GetProcessorCount();
    fields.ram = GetPhysicalMemoryMB();
    fields.vram = (int)caps.videoMemoryMB;
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        fields.screenWidth = (unsigned)screen->GetWidth();
        fields.screenHeight = (unsigned)screen->GetHeight();
    }
    fields.platform = 8;
    if (BuildSettings* build = GetBuildSettings())
    {
        fields.flags = (build->isDebugBuild ? 1 : 0) | (build->enableDynamicBatching ? 2 : 0) | (build->usesOnMouseEvents ? 4 : 0);
        fields.build = build->m_Version;
    }
    else
        fields.build = "0.0.0";
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        fields.appId = settings->iPhoneBundleIdentifier;
    fields.uuid = GetDeviceUniqueIdentifier();
    fields.model = GetDeviceModelString();
    fields.engineVersion = kEngineVersion;
    return fields;
}

WWW* PostHardwareStatistics()
{
    if (!IsInteractiveSession())
        return nullptr;
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || !settings->enableHWStatistics)
        return nullptr;
    if (StringToBoolYesNo(kHardwareStatisticsDoneKey, false))
        return nullptr;
    std::string endpoint = BundleString(kHardwareStatisticsURLKey);
    while (!endpoint.empty() && endpoint.back() == '/')
        endpoint.pop_back();
    if (endpoint.empty())
        return nullptr;

    BoolToYesNoString(kHardwareStatisticsDoneKey, true);
    const std::string body = HardwareStatisticsBody(BundleString(kHardwareStatisticsSaltKey), CollectHardwareStatistics());
    const WWWHeaders headers = { { "Content-Type", "application/x-www-form-urlencoded" } };
    const std::string url = endpoint + "/hwstats";
    return WWW::Create(url.c_str(), body.data(), (int)body.size(), headers, false, false, 0, 0);
}

void* PostHardwareStatisticsReport()
{
    return PostHardwareStatistics();
}

void FreeHardwareStatisticsRequest(void* request)
{
    if (request != nullptr)
        static_cast<WWW*>(request)->Release();
}

namespace
{
    // Graphics start-up posts the report; the player's shutdown frees a request still pending.
    const PlayerHardwareReport kHardwareReport = { &PostHardwareStatisticsReport, &FreeHardwareStatisticsRequest };
    const bool gPlayerHardwareReportRegistered = RegisterPlayerHardwareReport(&kHardwareReport);
}
