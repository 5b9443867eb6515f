#pragma once
// The device: what the system tells about the hardware and software, from the device profile
// (DeviceProfile.h). The profile is read on first use from the file the host named, else from
// "DeviceProfile.json" in the bundle when there is one, else the built-in profile is used. Also the
// user's preferred languages (NSLocale) and the advertising identifier (ASIdentifierManager), which
// the same profile describes.
//
// Safe from any thread: the profile is an immutable snapshot replaced as a whole.

#include "External/iOS/DeviceProfile.h"

#include <memory>
#include <string>
#include <vector>

enum UIUserInterfaceIdiom
{
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1
};

class UIDevice
{
public:
    static UIDevice& currentDevice();

    std::string systemName();
    std::string systemVersion();
    // The family name of the hardware model ("iPhone", "iPad", "iPod"), like the system's model.
    std::string model();
    // The hardware model text ("iPhone3,1"), the system's "hw.machine" value.
    std::string machine();
    UIUserInterfaceIdiom userInterfaceIdiom();
    // The vendor identifier the profile gives, or empty.
    std::string identifierForVendor();

    std::shared_ptr<const DeviceProfile> profile();

    // Device-orientation notifications (the shell starts them at launch, the player's clean-up
    // stops them).
    bool isGeneratingDeviceOrientationNotifications() const { return m_GeneratingOrientation; }
    void beginGeneratingDeviceOrientationNotifications() { m_GeneratingOrientation = true; }
    void endGeneratingDeviceOrientationNotifications() { m_GeneratingOrientation = false; }
    // The physical orientation (0 unknown, 1 portrait, 2 upside down, 3 landscape left, 4 landscape
    // right, 5 face up, 6 face down); set by whoever plays the device.
    int orientation() const { return m_Orientation; }
    void setOrientation(int orientation) { m_Orientation = orientation; }

    // The host's profile file (read at the next use); empty returns to the bundle's or built-in one.
    static void useProfileFile(const std::string& path);
    // Test injector: the profile to play from now on.
    static void setProfileForTesting(const DeviceProfile& profile);

private:
    UIDevice() = default;
    bool m_GeneratingOrientation = false;
    int m_Orientation = 1;
};

class NSLocale
{
public:
    // The preferred languages of the user, most preferred first ("en", "pt-PT", ...).
    static std::vector<std::string> preferredLanguages();
};

class ASIdentifierManager
{
public:
    static ASIdentifierManager& sharedManager();
    // Empty when the profile gives none.
    std::string advertisingIdentifier();
    bool isAdvertisingTrackingEnabled();
};

// The platform's numeric comparison of two texts (runs of digits compare by value, everything else
// by character): -1 ascending (a before b), 0 same, 1 descending.
int NSStringCompareNumeric(const std::string& a, const std::string& b);
enum { NSOrderedAscending = -1, NSOrderedSame = 0, NSOrderedDescending = 1 };
