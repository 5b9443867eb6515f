// WAV images, sample conversion and the result texts of the layer.

#include "External/FMOD/FMODInternal.h"

#include <cstring>

namespace FMOD
{
namespace
{
// Builds a little-endian value, so the caller must have checked that four bytes are readable. The
// top byte is widened to unsigned before its shift, because as a plain int a byte of 0x80 or more
// would be pushed into the sign bit. The bytes 44 AC 00 00 give 0xAC44, which is 44100.
std::uint32_t Read32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Read16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

const int kMaxChannels = 8;
const int kMaxFrequency = 192000;
const std::uint16_t kFormatPCM = 1;
const std::uint16_t kFormatFloat = 3;
const std::uint16_t kFormatExtensible = 0xFFFE;
}

// The result is 0 for FMOD_SOUND_FORMAT_NONE and for unlisted values, so a caller that divides by
// it has to rule those out first.
int BytesPerSample(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
        case FMOD_SOUND_FORMAT_PCM8: return 1;
        case FMOD_SOUND_FORMAT_PCM16: return 2;
        case FMOD_SOUND_FORMAT_PCM24: return 3;
        case FMOD_SOUND_FORMAT_PCM32: return 4;
        case FMOD_SOUND_FORMAT_PCMFLOAT: return 4;
        default: return 0;
    }
}

// Turns a format known at run time into the template argument ReadSampleAs needs. An unlisted
// format reads as silence instead of failing.
float ReadSample(const unsigned char* p, FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
        case FMOD_SOUND_FORMAT_PCM8: return ReadSampleAs<FMOD_SOUND_FORMAT_PCM8>(p);
        case FMOD_SOUND_FORMAT_PCM16: return ReadSampleAs<FMOD_SOUND_FORMAT_PCM16>(p);
        case FMOD_SOUND_FORMAT_PCM24: return ReadSampleAs<FMOD_SOUND_FORMAT_PCM24>(p);
        case FMOD_SOUND_FORMAT_PCM32: return ReadSampleAs<FMOD_SOUND_FORMAT_PCM32>(p);
        case FMOD_SOUND_FORMAT_PCMFLOAT: return ReadSampleAs<FMOD_SOUND_FORMAT_PCMFLOAT>(p);
        default: return 0.0f;
    }
}

// Walks the RIFF chunks until the first data chunk that follows a format chunk, which is the one
// way to FMOD_OK. It copies no samples: info.dataOffset counts from the start of data, so the
// image must outlive its use. After an error info may be partly filled.
FMOD_RESULT ParseWave(const unsigned char* data, std::size_t size, WaveInfo& info)
{
    info = WaveInfo();
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return FMOD_ERR_FORMAT;

    bool haveFormat = false;
    std::uint16_t tag = 0;
    std::uint16_t blockAlign = 0;
    std::size_t offset = 12;
    // The walk advances by at most the bytes available, so offset stays within size and this
    // unsigned subtraction cannot wrap.
    while (size - offset >= 8)
    {
        const unsigned char* chunk = data + offset;
        // Held in 64 bits so that padding an odd size cannot wrap: 0xFFFFFFFF becomes 0x100000000,
        // which ends the walk, where 32 bits would give 0.
        const std::uint64_t chunkSize = Read32(chunk + 4);
        const std::size_t bodyOffset = offset + 8;
        const std::size_t available = size - bodyOffset;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (chunkSize < 16 || chunkSize > available)
                return FMOD_ERR_FORMAT;
            const unsigned char* body = data + bodyOffset;
            tag = Read16(body);
            info.channels = Read16(body + 2);
            const std::uint32_t rate = Read32(body + 4);
            blockAlign = Read16(body + 12);
            info.bits = Read16(body + 14);
            // An extensible header keeps the real format tag in the first two bytes of its
            // sub-format field, 24 bytes into the body.
            if (tag == kFormatExtensible)
            {
                if (chunkSize < 40)
                    return FMOD_ERR_FORMAT;
                tag = Read16(body + 24);
            }
            if (info.channels < 1 || info.channels > kMaxChannels || rate < 1 || rate > std::uint32_t(kMaxFrequency))
                return FMOD_ERR_FORMAT;
            info.frequency = static_cast<int>(rate);
            // Relies on the PCM enum values being consecutive: 24 bits gives 1 + 3 - 1 = 3,
            // FMOD_SOUND_FORMAT_PCM24.
            if (tag == kFormatPCM && (info.bits == 8 || info.bits == 16 || info.bits == 24 || info.bits == 32))
                info.format = static_cast<FMOD_SOUND_FORMAT>(FMOD_SOUND_FORMAT_PCM8 + info.bits / 8 - 1);
            else if (tag == kFormatFloat && info.bits == 32)
                info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
            else
                return FMOD_ERR_FORMAT;
            // With at least one channel and 8 bits, this equality also proves blockAlign is not
            // zero, which the division in the data branch needs. Stereo at 16 bits must give 2 *
            // 16 / 8 = 4.
            if (blockAlign != info.channels * info.bits / 8)
                return FMOD_ERR_FORMAT;
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat)
                return FMOD_ERR_FORMAT;
            // A data chunk longer than the bytes present plays the whole frames present.
            const std::size_t bytes = chunkSize < available ? static_cast<std::size_t>(chunkSize) : available;
            info.dataOffset = bodyOffset;
            // The division drops an incomplete last frame: 10 bytes at a blockAlign of 4 are 2
            // frames.
            info.frames = bytes / blockAlign;
            return FMOD_OK;
        }
        // Chunks are padded to even sizes; a size that passes the end stops the walk.
        const std::uint64_t next = chunkSize + (chunkSize & 1);
        if (next > available)
            break;
        offset = bodyOffset + static_cast<std::size_t>(next);
    }
    return FMOD_ERR_FORMAT;
}
}  // namespace FMOD

const char* FMOD_ErrorString(FMOD_RESULT result)
{
    switch (result)
    {
        case FMOD_OK: return "No error.";
        case FMOD_ERR_FILE_NOTFOUND: return "The file was not found.";
        case FMOD_ERR_FORMAT: return "Unsupported file or audio format.";
        case FMOD_ERR_INITIALIZED: return "The system is already initialised.";
        case FMOD_ERR_INVALID_HANDLE: return "An invalid object handle was used.";
        case FMOD_ERR_INVALID_PARAM: return "A parameter is out of range or invalid.";
        case FMOD_ERR_INVALID_POSITION: return "The position is outside the sound.";
        case FMOD_ERR_MEMORY: return "Out of memory.";
        case FMOD_ERR_NOTREADY: return "The object is not ready.";
        case FMOD_ERR_UNINITIALIZED: return "The system is not initialised.";
        case FMOD_ERR_UNSUPPORTED: return "This object does not support the call.";
        default: return "Unknown error.";
    }
}
