#pragma once
// Network reachability of an address, as the system's reachability flags. This layer answers for
// the zero address only (is any network there at all): from the device profile when it fixes the
// reachability, else from the machine's interfaces that are up and running: any interface other
// than loopback with an IPv4 or IPv6 address makes the network reachable through a local network.
// The carrier's data network (the WWAN flag) exists only in profiles.

#include <cstdint>

enum : std::uint32_t
{
    kSCNetworkReachabilityFlagsReachable = 1u << 1,
    kSCNetworkReachabilityFlagsConnectionRequired = 1u << 2,
    kSCNetworkReachabilityFlagsIsWWAN = 1u << 18
};

class SCNetworkReachability
{
public:
    // A reachability object for the zero IPv4 address.
    static SCNetworkReachability createWithZeroAddress();
    // False when the flags cannot be read.
    bool getFlags(std::uint32_t& flags) const;
};
