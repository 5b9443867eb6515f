#pragma once
// How property name IDs are laid out: the device's built-in parameters carry a tag in the top two
// bits, so a binding tells a built-in value of the device from a name that the property sheets
// hold without asking anyone. The shaders' property-name table (FastPropertyName) hands out the
// IDs:
//   -1                        no name
//   0x40000000 + index        a built-in vector parameter of the graphics device
//   0x80000000 + index        a built-in matrix parameter
//   0xC0000000 + index        a built-in texture environment
//   anything else             a user name

#include <cstdint>

namespace PropertyNameID
{
    constexpr std::int32_t kNoName = -1;
    // Top two bits of a tagged ID.
    constexpr int kBuiltinVectorTag = 1;
    constexpr int kBuiltinMatrixTag = 2;
    constexpr int kBuiltinTexEnvTag = 3;
    constexpr std::uint32_t kBuiltinTagMask = 0xC0000000u;
    constexpr std::uint32_t kBuiltinIndexMask = 0x3FFFFFFFu;

    // Tagged IDs are the ones whose top two bits are not 00 (-1 excepted).
    constexpr bool IsBuiltin(std::int32_t id) { return id != kNoName && (std::uint32_t(id) & kBuiltinTagMask) != 0; }
    constexpr int GetBuiltinTag(std::int32_t id) { return int(std::uint32_t(id) >> 30); }
    constexpr int GetBuiltinIndex(std::int32_t id) { return int(std::uint32_t(id) & kBuiltinIndexMask); }
    constexpr std::int32_t MakeBuiltin(int tag, int builtinIndex)
    {
        return std::int32_t((std::uint32_t(tag) << 30) | (std::uint32_t(builtinIndex) & kBuiltinIndexMask));
    }
}
