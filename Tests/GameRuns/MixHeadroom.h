#pragma once
// The mix a headless run wrote with --audio-wav, measured for its headroom: the samples beyond
// full scale, the peak, and the level (so a silent run does not pass for a clean one).

#include <cmath>
#include <string>

#include "Tests/External/FMOD/WavMeasure.h"

struct MixHeadroom
{
    std::size_t frames = 0;
    std::size_t beyondFullScale = 0;
    double peak = 0;
    double rms = 0;
};

inline MixHeadroom MeasureMix(const std::string& wavPath)
{
    const wavtest::StereoWav wav = wavtest::ReadStereoWav(wavPath);
    MixHeadroom mix;
    mix.frames = wav.left.size();
    for (const auto* channel : { &wav.left, &wav.right })
        for (float sample : *channel)
        {
            mix.peak = std::fmax(mix.peak, std::fabs(sample));
            mix.beyondFullScale += std::fabs(sample) > 1.0f;
        }
    mix.rms = wavtest::Rms(wav.left);
    return mix;
}
