// 32 looping voices (mono 16-bit 44.1 kHz, varied pitch, volume and pan) mixed through their
// groups into one second of stereo, against a plain loop summing the same 32 decoded float arrays
// at pitch 1. Both report seconds per output frame (printed with an SI prefix: 20n is 20 ns).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "External/FMOD/fmod.hpp"

namespace
{
const int kVoices = 32;
const int kRate = 44100;
// Half a second at 44.1 kHz, so each sound plays twice in a second at its normal pitch.
const int kSoundFrames = 22050;

// Gives each voice its own sine, from 110 Hz for voice 0 to 1257 Hz for voice 31. The peak of
// 12,000 fits well inside 16 bits.
std::vector<std::int16_t> VoiceSamples(int voice)
{
    std::vector<std::int16_t> samples(kSoundFrames);
    for (int i = 0; i < kSoundFrames; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
            std::lround(12000.0 * std::sin(2.0 * M_PI * (110.0 + 37.0 * voice) * i / kRate)));
    return samples;
}

void KitMixer(benchmark::State& state)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    // 64 channels leave room for all 32 voices to play at once.
    system->init(64, FMOD_INIT_NORMAL, nullptr);
    FMOD::ChannelGroup *outer = nullptr, *inner = nullptr;
    system->createChannelGroup("outer", &outer);
    system->createChannelGroup("inner", &inner);
    // Nesting the groups means that odd voices pass through two of them and even voices through
    // one.
    outer->addGroup(inner);
    for (int v = 0; v < kVoices; ++v)
    {
        std::vector<std::int16_t> samples = VoiceSamples(v);
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        // The length is in bytes: 22,050 samples of 2 bytes are 44,100. Raw data has no header, so
        // the format, channel count and rate must be given as well.
        info.length = static_cast<unsigned int>(samples.size() * 2);
        info.numchannels = 1;
        info.defaultfrequency = kRate;
        info.format = FMOD_SOUND_FORMAT_PCM16;
        FMOD::Sound* sound = nullptr;
        // FMOD_OPENMEMORY makes FMOD copy the data, which matters because samples is destroyed at
        // the end of this loop pass.
        system->createSound(reinterpret_cast<const char*>(samples.data()), FMOD_OPENMEMORY | FMOD_OPENRAW | FMOD_LOOP_NORMAL,
            &info, &sound);
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
        // Rates run from 33,075 Hz for voice 0 to about 54,436 Hz for voice 31. Only voice 16
        // plays at exactly 44,100 Hz, so the others need resampling.
        channel->setFrequency(kRate * (0.75f + 0.5f * v / kVoices));
        // Volumes cycle through 0.02, 0.03 and 0.04, close on average to the fixed 0.03 in
        // PlainSum.
        channel->setVolume(0.02f + 0.01f * (v % 3));
        channel->setPan(-1.0f + 2.0f * v / (kVoices - 1));
        channel->setChannelGroup(v % 2 ? inner : outer);
    }
    for (auto _ : state)
        system->mixFrames(kRate);
    // An inverted rate is elapsed time divided by the value. An iteration of 0.882 ms over 44,100
    // frames shows as 20n.
    state.counters["seconds_per_frame"] = benchmark::Counter(double(kRate) * state.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    system->release();
}
BENCHMARK(KitMixer)->Unit(benchmark::kMillisecond);

// Decoding happens before the timed loop, so only clearing and summing are measured.
void PlainSum(benchmark::State& state)
{
    std::vector<std::vector<float>> voices;
    for (int v = 0; v < kVoices; ++v)
    {
        std::vector<std::int16_t> samples = VoiceSamples(v);
        std::vector<float> decoded(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            decoded[i] = samples[i] * (1.0f / 32768.0f);
        voices.push_back(std::move(decoded));
    }
    std::vector<float> out(static_cast<std::size_t>(kRate) * 2);
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (const auto& voice : voices)
            for (int i = 0; i < kRate; ++i)
            {
                // The modulo repeats the half-second sound to fill the one-second output.
                const float s = voice[static_cast<std::size_t>(i % kSoundFrames)] * 0.03f;
                out[static_cast<std::size_t>(i) * 2] += s;
                out[static_cast<std::size_t>(i) * 2 + 1] += s;
            }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["seconds_per_frame"] = benchmark::Counter(double(kRate) * state.iterations(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PlainSum)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
