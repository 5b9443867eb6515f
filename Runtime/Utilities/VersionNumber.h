#pragma once
// Engine version strings ("4.2.2f1") packed into one number that compares like the versions do:
// four bits per decimal digit, most significant first (major tens and units, minor, patch,
// release type, release number hundreds, tens and units).

#include <cstdint>
#include <string_view>

enum VersionReleaseType : std::uint32_t
{
    kVersionReleaseOther = 0,       // any letter without a meaning of its own ("p" patches, ...)
    kVersionReleaseDevelopment = 2, // d
    kVersionReleaseAlpha = 4,       // a
    kVersionReleaseBeta = 6,        // b
    kVersionReleaseFinal = 8        // f, r, or no letter at all
};

std::uint32_t ParseVersionString(std::string_view text);

// The fields of a packed number, for reports and tests.
inline std::uint32_t GetVersionReleaseType(std::uint32_t packed) { return (packed >> 12) & 0xF; }
