// Internal calls of OrvelEngine.Animator: name hashing.

#include <cstdint>
#include <string>

#include "Runtime/Animation/CRC32.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

// The CRC-32 of the name's bytes: an all-ASCII name from its units' low bytes, any other as
// UTF-8 up to its first zero byte. 0 for null.
static SInt32 Animator_CUSTOM_StringToHash(MonoString* name)
{
    if (name == nullptr)
        return 0;
    const int count = ManagedStringLength(name);
    const std::uint16_t* units = reinterpret_cast<const std::uint16_t*>(mono_string_chars(name));
    std::string bytes;
    bytes.resize(std::size_t(count));
    if (!CopyUTF16Ascii(bytes.data(), units, count))
    {
        bytes = ManagedStringToStdString(name);
        bytes.resize(std::char_traits<char>::length(bytes.c_str()));
    }
    return SInt32(ComputeCRC32(bytes.data(), bytes.size()));
}

static const InternalCallEntry kOrvelEngineAnimator_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Animator::StringToHash", Animator_CUSTOM_StringToHash),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineAnimator, kOrvelEngineAnimator_Calls);
