#pragma once
// Test helpers: WAV images made by code, sounds made of them, and measures of the stereo float WAV
// the mixer writes (RMS, zero crossings, first and last sounding frame).

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "External/FMOD/fmod.hpp"

namespace wavtest
{
inline void Put16(std::vector<unsigned char>& out, unsigned v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); }
inline void Put32(std::vector<unsigned char>& out, std::uint32_t v) { Put16(out, v & 0xFFFF); Put16(out, v >> 16); }
inline void PutTag(std::vector<unsigned char>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(tag[i]));
}

// A RIFF WAVE image of the given samples (interleaved floats in [-1, 1]) stored with the given
// format tag (1 PCM, 3 float) and bits.
inline std::vector<unsigned char> MakeWav(const std::vector<float>& samples, int channels, int rate, int bits, int tag = 1)
{
    std::vector<unsigned char> data;
    for (float s : samples)
    {
        if (tag == 3)
        {
            std::uint32_t u;
            std::memcpy(&u, &s, 4);
            Put32(data, u);
            continue;
        }
        const double clamped = std::fmax(-1.0, std::fmin(s, 1.0));
        if (bits == 8)
            data.push_back(static_cast<unsigned char>(static_cast<int>(std::lround(clamped * 127.0)) & 0xFF));
        else if (bits == 16)
            Put16(data, static_cast<unsigned>(static_cast<int>(std::lround(clamped * 32767.0)) & 0xFFFF));
        else if (bits == 24)
        {
            const std::uint32_t v = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(clamped * 8388607.0)));
            data.push_back(v & 0xFF);
            data.push_back((v >> 8) & 0xFF);
            data.push_back((v >> 16) & 0xFF);
        }
        else
            Put32(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::llround(clamped * 2147483647.0))));
    }
    std::vector<unsigned char> out;
    PutTag(out, "RIFF");
    Put32(out, static_cast<std::uint32_t>(36 + data.size()));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, static_cast<unsigned>(tag));
    Put16(out, static_cast<unsigned>(channels));
    Put32(out, static_cast<std::uint32_t>(rate));
    Put32(out, static_cast<std::uint32_t>(rate * channels * bits / 8));
    Put16(out, static_cast<unsigned>(channels * bits / 8));
    Put16(out, static_cast<unsigned>(bits));
    PutTag(out, "data");
    Put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A mono sine of the given frequency and amplitude.
// A sound of the system made from a WAV image in memory; null when the system refuses it.
inline FMOD::Sound* SoundFromWav(FMOD::System* system, const std::vector<unsigned char>& wav, FMOD_MODE mode = FMOD_LOOP_OFF)
{
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(wav.size());
    FMOD::Sound* sound = nullptr;
    if (system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD_OPENMEMORY | mode, &info, &sound) != FMOD_OK)
        return nullptr;
    return sound;
}

inline std::vector<float> Sine(double frequency, double amplitude, int frames, int rate = 44100)
{
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * i / rate));
    return samples;
}

// The stereo float frames of a WAV the mixer wrote (empty when it is not one).
struct StereoWav
{
    std::vector<float> left, right;
    std::vector<unsigned char> bytes;
};

inline StereoWav ReadStereoWav(const std::string& path)
{
    StereoWav wav;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return wav;
    unsigned char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        wav.bytes.insert(wav.bytes.end(), buffer, buffer + got);
    std::fclose(f);
    const std::vector<unsigned char>& b = wav.bytes;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0)
        return wav;
    std::size_t offset = 12;
    while (offset + 8 <= b.size())
    {
        std::uint32_t size;
        std::memcpy(&size, b.data() + offset + 4, 4);
        if (std::memcmp(b.data() + offset, "data", 4) == 0)
        {
            const std::size_t frames = std::min<std::size_t>(size, b.size() - offset - 8) / 8;
            for (std::size_t i = 0; i < frames; ++i)
            {
                float l, r;
                std::memcpy(&l, b.data() + offset + 8 + i * 8, 4);
                std::memcpy(&r, b.data() + offset + 12 + i * 8, 4);
                wav.left.push_back(l);
                wav.right.push_back(r);
            }
            break;
        }
        offset += 8 + size + (size & 1);
    }
    return wav;
}

inline double Rms(const std::vector<float>& s, std::size_t begin = 0, std::size_t end = SIZE_MAX)
{
    end = std::min(end, s.size());
    if (end <= begin)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(end - begin));
}

// Sign changes from negative to non-negative and back, over the range.
inline int ZeroCrossings(const std::vector<float>& s, std::size_t begin = 0, std::size_t end = SIZE_MAX)
{
    end = std::min(end, s.size());
    int count = 0;
    for (std::size_t i = begin + 1; i < end; ++i)
        if ((s[i - 1] < 0.0f) != (s[i] < 0.0f))
            ++count;
    return count;
}

// The first and last frame whose magnitude passes the threshold; -1 when none does.
inline long FirstSounding(const std::vector<float>& s, float threshold = 1e-6f)
{
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > threshold)
            return static_cast<long>(i);
    return -1;
}
inline long LastSounding(const std::vector<float>& s, float threshold = 1e-6f)
{
    for (std::size_t i = s.size(); i > 0; --i)
        if (std::fabs(s[i - 1]) > threshold)
            return static_cast<long>(i - 1);
    return -1;
}

// The longest run of frames over the range whose magnitude stays at or below the threshold.
inline long LongestSilentRun(const std::vector<float>& s, std::size_t begin = 0, std::size_t end = SIZE_MAX, float threshold = 1e-6f)
{
    end = std::min(end, s.size());
    long longest = 0, run = 0;
    for (std::size_t i = begin; i < end; ++i)
    {
        run = std::fabs(s[i]) <= threshold ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// A file path under the test's temporary folder.
inline std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/orvel_audio_" + std::to_string(::getpid()) + "_" + name;
}
}  // namespace wavtest
