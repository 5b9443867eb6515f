#include "Runtime/Utilities/VersionNumber.h"

namespace
{
// A character taken as a digit the way the version parser reads it (no range check: callers
// only ever feed version texts, and a stray character lands in its own four bits).
inline std::uint32_t DigitOf(char c) { return std::uint32_t(static_cast<unsigned char>(c) - '0') & 0xF; }

std::uint32_t ReleaseTypeOf(char letter)
{
    switch (letter)
    {
    case 'a': case 'A': return kVersionReleaseAlpha;
    case 'b': case 'B': return kVersionReleaseBeta;
    case 'd': case 'D': return kVersionReleaseDevelopment;
    case 'f': case 'F': case 'r': case 'R': return kVersionReleaseFinal;
    default: return kVersionReleaseOther;
    }
}

std::uint32_t Pack(std::uint32_t majorTens, std::uint32_t majorUnits, std::uint32_t minor, std::uint32_t patch,
                   std::uint32_t releaseType, std::uint32_t releaseNumber)
{
    const std::uint32_t hundreds = (releaseNumber / 100) % 10;
    const std::uint32_t tens = (releaseNumber / 10) % 10;
    const std::uint32_t units = releaseNumber % 10;
    return (majorTens << 28) | (majorUnits << 24) | ((minor & 0xF) << 20) | ((patch & 0xF) << 16) |
           ((releaseType & 0xF) << 12) | (hundreds << 8) | (tens << 4) | units;
}
} // namespace

std::uint32_t ParseVersionString(std::string_view text)
{
    if (text.empty())
        return 0;

    std::size_t i = 0;
    std::uint32_t majorTens = 0;
    std::uint32_t majorUnits = DigitOf(text[i++]);
    // A second major digit is "0" to "8"; a "9" there is not taken.
    if (i < text.size() && text[i] >= '0' && text[i] <= '8')
    {
        majorTens = majorUnits;
        majorUnits = DigitOf(text[i++]);
    }

    std::uint32_t fields[2] = {0, 0}; // minor, patch
    for (std::uint32_t& field : fields)
    {
        if (i < text.size() && text[i] == '.')
        {
            if (i + 1 >= text.size()) // a trailing "." ends the text
                return Pack(majorTens, majorUnits, fields[0], fields[1], kVersionReleaseFinal, 0);
            field = DigitOf(text[i + 1]);
            i += 2;
        }
    }

    if (i >= text.size())
        return Pack(majorTens, majorUnits, fields[0], fields[1], kVersionReleaseFinal, 0);

    const std::uint32_t releaseType = ReleaseTypeOf(text[i++]);
    std::uint32_t releaseNumber = 0;
    for (int digits = 0; digits < 3 && i < text.size(); ++digits, ++i)
    {
        const char c = text[i];
        if (c < '0' || c > '9')
            break;
        releaseNumber = releaseNumber * 10 + std::uint32_t(c - '0');
    }
    return Pack(majorTens, majorUnits, fields[0], fields[1], releaseType, releaseNumber);
}
