#include "Runtime/Utilities/UUID.h"

#include <uuid/uuid.h>

void CreateUUIDBytes(std::uint8_t (&bytes)[kUUIDByteCount])
{
    uuid_t uuid;
    uuid_generate_random(uuid);
    for (int i = 0; i < kUUIDByteCount; ++i)
        bytes[i] = uuid[i];
}

EngineString UUIDBytesToHexString(const std::uint8_t (&bytes)[kUUIDByteCount])
{
    static const char kDigits[] = "0123456789abcdef";
    char text[2 * kUUIDByteCount];
    int out = 0;
    for (int word = 0; word < 4; ++word)
    {
        for (int byte = 3; byte >= 0; --byte)
        {
            const std::uint8_t value = bytes[word * 4 + byte];
            text[out++] = kDigits[value >> 4];
            text[out++] = kDigits[value & 0xF];
        }
    }
    return EngineString(text, sizeof(text));
}
