#include "External/iOS/UIDevice.h"

#include "External/iOS/NSBundle.h"
#include "External/iOS/NSLog.h"

#include <cctype>
#include <mutex>
#include <sys/stat.h>

namespace
{
struct ProfileState
{
    std::mutex mutex;
    std::string hostFile;
    std::shared_ptr<const DeviceProfile> profile;
};

ProfileState& State()
{
    static ProfileState state;
    return state;
}

bool FileExists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}
} // namespace

UIDevice& UIDevice::currentDevice()
{
    static UIDevice device;
    return device;
}

std::shared_ptr<const DeviceProfile> UIDevice::profile()
{
    ProfileState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.profile)
    {
        if (!state.hostFile.empty())
            state.profile = std::make_shared<DeviceProfile>(ReadDeviceProfile(state.hostFile));
        else
        {
            const std::string bundled = NSBundle::mainBundle().bundlePath() + "/" + kDeviceProfileFileName;
            state.profile = std::make_shared<DeviceProfile>(FileExists(bundled) ? ReadDeviceProfile(bundled) : DeviceProfile());
        }
    }
    return state.profile;
}

void UIDevice::useProfileFile(const std::string& path)
{
    ProfileState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.hostFile = path;
    state.profile.reset();
}

void UIDevice::setProfileForTesting(const DeviceProfile& profile)
{
    ProfileState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.profile = std::make_shared<DeviceProfile>(profile);
}

std::string UIDevice::systemName() { return profile()->systemName; }
std::string UIDevice::systemVersion() { return profile()->systemVersion; }
std::string UIDevice::machine() { return profile()->model; }
std::string UIDevice::identifierForVendor() { return profile()->identifierForVendor; }

std::string UIDevice::model()
{
    const std::string machineText = machine();
    size_t end = 0;
    while (end < machineText.size() && std::isalpha(static_cast<unsigned char>(machineText[end])))
        ++end;
    return machineText.substr(0, end);
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom()
{
    return profile()->padIdiom ? UIUserInterfaceIdiomPad : UIUserInterfaceIdiomPhone;
}

std::vector<std::string> NSLocale::preferredLanguages() { return UIDevice::currentDevice().profile()->languages; }

ASIdentifierManager& ASIdentifierManager::sharedManager()
{
    static ASIdentifierManager manager;
    return manager;
}

std::string ASIdentifierManager::advertisingIdentifier()
{
    return UIDevice::currentDevice().profile()->advertisingIdentifier;
}

bool ASIdentifierManager::isAdvertisingTrackingEnabled()
{
    return UIDevice::currentDevice().profile()->advertisingTrackingEnabled;
}

int NSStringCompareNumeric(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
    {
        const bool digitA = std::isdigit(static_cast<unsigned char>(a[i]));
        const bool digitB = std::isdigit(static_cast<unsigned char>(b[j]));
        if (digitA && digitB)
        {
            // Compare the two digit runs by value: skip leading zeros, then length, then digits.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            size_t endA = i, endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA])))
                ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB])))
                ++endB;
            if (endA - i != endB - j)
                return endA - i < endB - j ? NSOrderedAscending : NSOrderedDescending;
            for (; i < endA; ++i, ++j)
                if (a[i] != b[j])
                    return a[i] < b[j] ? NSOrderedAscending : NSOrderedDescending;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? NSOrderedAscending : NSOrderedDescending;
        ++i;
        ++j;
    }
    if (i < a.size())
        return NSOrderedDescending;
    if (j < b.size())
        return NSOrderedAscending;
    return NSOrderedSame;
}
