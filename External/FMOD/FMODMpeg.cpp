// MPEG audio (layers 1-3) decoded whole into signed 16-bit PCM by libmpg123, fed from memory.

#include "External/FMOD/FMODInternal.h"

#include <mpg123.h>

#include <mutex>

namespace FMOD
{
namespace
{
// Output bytes taken from the decoder per read.
const std::size_t kReadBytes = 16384;

struct DecoderHandle
{
    mpg123_handle* handle = nullptr;
    ~DecoderHandle()
    {
        if (handle != nullptr)
            mpg123_delete(handle);
    }
};
}  // namespace

FMOD_RESULT DecodeMpeg(const unsigned char* data, std::size_t size, MpegAudio& audio)
{
    audio = MpegAudio();
    if (data == nullptr || size == 0)
        return FMOD_ERR_FORMAT;
    static std::once_flag initialized;
    static bool available = false;
    std::call_once(initialized, [] { available = mpg123_init() == MPG123_OK; });
    if (!available)
        return FMOD_ERR_FORMAT;

    int error = MPG123_OK;
    DecoderHandle decoder;
    decoder.handle = mpg123_new(nullptr, &error);
    if (decoder.handle == nullptr)
        return FMOD_ERR_MEMORY;
    mpg123_handle* mh = decoder.handle;
    // Quiet: damaged data is this layer's to report, as an unsupported format.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Every rate and channel count the stream has, always as signed 16-bit samples.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mh) != MPG123_OK)
        return FMOD_ERR_FORMAT;
    if (mpg123_feed(mh, data, size) != MPG123_OK)
        return FMOD_ERR_FORMAT;

    unsigned char chunk[kReadBytes];
    bool formatKnown = false;
    for (;;)
    {
        std::size_t done = 0;
        const int result = mpg123_read(mh, chunk, sizeof(chunk), &done);
        if (result == MPG123_NEW_FORMAT)
        {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            // A stream that changes its format part-way keeps what came before the change.
            if (formatKnown && (rate != audio.frequency || channels != audio.channels))
                break;
            audio.frequency = static_cast<int>(rate);
            audio.channels = channels;
            formatKnown = true;
            continue;
        }
        if (done > 0 && formatKnown)
        {
            const std::int16_t* samples = reinterpret_cast<const std::int16_t*>(chunk);
            audio.samples.insert(audio.samples.end(), samples, samples + done / sizeof(std::int16_t));
        }
        // The end of the data, or an error: the frames decoded so far are the sound.
        if (result != MPG123_OK)
            break;
    }
    if (!formatKnown || audio.channels < 1 || audio.frequency < 1)
        return FMOD_ERR_FORMAT;
    // Whole frames only.
    audio.samples.resize(audio.samples.size() - audio.samples.size() % static_cast<std::size_t>(audio.channels));
    if (audio.samples.empty())
        return FMOD_ERR_FORMAT;
    return FMOD_OK;
}
}  // namespace FMOD
