#pragma once
// MPEG layer 3 images encoded by code (libmp3lame) for the decoding tests.

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace wavtest
{
// Interleaved samples in [-1, 1] encoded at the given rate and bit rate (kbit/s), with the
// encoder's header frame, so a gapless decoder gives back exactly the frames encoded.
inline std::vector<unsigned char> EncodeMp3(const std::vector<float>& samples, int channels, int rate, int kbps = 128)
{
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_brate(lame, kbps);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 1);
    std::vector<unsigned char> out;
    if (lame_init_params(lame) < 0)
    {
        lame_close(lame);
        return out;
    }
    const int frames = static_cast<int>(samples.size()) / channels;
    std::vector<short> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    std::vector<unsigned char> buffer(static_cast<std::size_t>(1.25 * frames + 7200 + 16384));
    int written = channels == 1
                      ? lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, buffer.data(), static_cast<int>(buffer.size()))
                      : lame_encode_buffer_interleaved(lame, pcm.data(), frames, buffer.data(), static_cast<int>(buffer.size()));
    if (written > 0)
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    written = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
    if (written > 0)
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    // The header frame (encoder delay and padding) goes in front, where the encoder left room.
    std::vector<unsigned char> tag(4096);
    const std::size_t tagBytes = lame_get_lametag_frame(lame, tag.data(), tag.size());
    if (tagBytes > 0 && tagBytes <= out.size())
        std::copy(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(tagBytes), out.begin());
    lame_close(lame);
    return out;
}

// Interleaved stereo: a sine in each channel.
inline std::vector<float> StereoSines(double left, double right, double amplitude, int frames, int rate = 44100)
{
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
    {
        samples[static_cast<std::size_t>(i) * 2] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * left * i / rate));
        samples[static_cast<std::size_t>(i) * 2 + 1] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * right * i / rate));
    }
    return samples;
}
}  // namespace wavtest
