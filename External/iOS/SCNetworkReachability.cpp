#include "External/iOS/SCNetworkReachability.h"

#include "External/iOS/UIDevice.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

SCNetworkReachability SCNetworkReachability::createWithZeroAddress() { return SCNetworkReachability(); }

bool SCNetworkReachability::getFlags(std::uint32_t& flags) const
{
    const std::optional<int> fixed = UIDevice::currentDevice().profile()->reachability;
    if (fixed)
    {
        static const std::uint32_t kFlagsForCode[] = { 0, kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsWWAN,
            kSCNetworkReachabilityFlagsReachable };
        flags = kFlagsForCode[*fixed];
        return true;
    }
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    flags = 0;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next)
    {
        const bool upAndRunning = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        const bool loopback = entry->ifa_flags & IFF_LOOPBACK;
        const bool hasAddress = entry->ifa_addr &&
            (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
        if (upAndRunning && !loopback && hasAddress)
            flags = kSCNetworkReachabilityFlagsReachable;
    }
    freeifaddrs(interfaces);
    return true;
}
