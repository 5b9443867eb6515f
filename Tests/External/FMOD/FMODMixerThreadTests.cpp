// The layer's mixer thread: DSP read callbacks run on it and the roll-off callback on the thread
// that calls update; without the device, update mixes exactly the frames of the output clock
// there and returns once they are mixed; with the device, the thread keeps the speakers fed while
// nothing calls update, and the calls of another thread meanwhile take turns with its blocks.

#include "External/FMOD/FMODDeviceOutput.h"
#include "External/FMOD/fmod.hpp"
#include "Tests/External/FMOD/WavMeasure.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace
{
using namespace wavtest;

// What a callback saw of the thread it ran on.
struct Seen
{
    std::atomic<int> calls{0};
    std::atomic<bool> onCaller{false};
    std::atomic<bool> elsewhere{false};
    std::thread::id caller = std::this_thread::get_id();
    char name[32] = {};

    void Note()
    {
        ++calls;
        if (std::this_thread::get_id() == caller)
            onCaller = true;
        else
        {
            elsewhere = true;
            pthread_getname_np(pthread_self(), name, sizeof(name));
        }
    }
};
Seen* g_Dsp = nullptr;
Seen* g_Rolloff = nullptr;

FMOD_RESULT PassThrough(FMOD_DSP_STATE*, float* in, float* out, unsigned int frames, int channels, int)
{
    g_Dsp->Note();
    std::memcpy(out, in, sizeof(float) * frames * static_cast<unsigned int>(channels));
    return FMOD_OK;
}

float HalfRolloff(FMOD_CHANNEL*, float)
{
    g_Rolloff->Note();
    return 0.5f;
}

FMOD::Sound* ToneSound(FMOD::System* system, double seconds, FMOD_MODE mode)
{
    const std::vector<unsigned char> wav = MakeWav(Sine(440.0, 0.5, static_cast<int>(seconds * 44100)), 1, 44100, 16);
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(wav.size());
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD_OPENMEMORY | mode, &info, &sound), FMOD_OK);
    return sound;
}

TEST(MixerThread, UpdateMixesTheClocksFramesOnTheMixerThreadAndPlacesThreeDChannelsOnItsOwn)
{
    Seen dsp, rolloff;
    g_Dsp = &dsp;
    g_Rolloff = &rolloff;
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
    ASSERT_EQ(system->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    FMOD_DSP_DESCRIPTION description{};
    description.read = &PassThrough;
    FMOD::DSP* unit = nullptr;
    ASSERT_EQ(system->createDSP(&description, &unit), FMOD_OK);
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), FMOD_OK);
    ASSERT_EQ(master->addDSP(unit, nullptr), FMOD_OK);
    ASSERT_EQ(system->set3DRolloffCallback(&HalfRolloff), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, ToneSound(system, 1.0, FMOD_3D), false, &channel), FMOD_OK);
    ASSERT_EQ(system->setOutputCapture(44100), FMOD_OK);

    ASSERT_EQ(system->setOutputClock(0.1), FMOD_OK);
    // The roll-off is asked once, before the frames are handed over; the DSP unit runs per block.
    ASSERT_EQ(system->update(), FMOD_OK);
    EXPECT_EQ(system->getDSPClock64(), 4410u) << "update returned before its frames were mixed, or mixed others";
    EXPECT_TRUE(rolloff.onCaller && !rolloff.elsewhere) << "the roll-off callback ran off the updating thread";
    ASSERT_EQ(system->setOutputClock(0.2), FMOD_OK);
    ASSERT_EQ(system->update(), FMOD_OK);
    EXPECT_EQ(system->getDSPClock64(), 8820u);
    EXPECT_GT(dsp.calls, 0);
    EXPECT_TRUE(dsp.elsewhere && !dsp.onCaller) << "the DSP unit ran on the updating thread";
    // The kit's thread name, as much of it as a thread's name holds here.
    EXPECT_EQ(std::string("FMOD mixer thread").rfind(dsp.name, 0), 0u) << dsp.name;
    EXPECT_EQ(std::strlen(dsp.name), 15u) << dsp.name;
    // The channel was heard at the roll-off's half gain from its first frame.
    const std::vector<float>& mixed = system->getOutputCapture();
    ASSERT_EQ(mixed.size(), 2u * 8820u);
    std::vector<float> left;
    for (std::size_t i = 0; i < mixed.size(); i += 2)
        left.push_back(mixed[i]);
    EXPECT_NEAR(Rms(left), 0.5 * 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_EQ(FirstSounding(left), 1);
    system->release();
    g_Dsp = g_Rolloff = nullptr;
}

// A system on the disk driver (the window system's file-writing audio driver).
class MixerThreadSpeakers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        speakers = TempPath("mixer-speakers.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", speakers.c_str(), 1);
        FMOD::SetAudioDeviceOutput(true);
        ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
        ASSERT_EQ(system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    }
    void TearDown() override
    {
        FMOD::SetAudioDeviceOutput(false);
        if (system)
            system->release();
        std::remove(speakers.c_str());
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    std::vector<float> Played()
    {
        std::ifstream in(speakers, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

    std::string speakers;
    FMOD::System* system = nullptr;
};

TEST_F(MixerThreadSpeakers, TheSpeakersPlayOnWithoutASilentGapWhileNothingCallsUpdate)
{
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, ToneSound(system, 0.5, FMOD_LOOP_NORMAL | FMOD_2D), false, &channel), FMOD_OK);
    ASSERT_EQ(system->setOutputClock(1.0 / 60.0), FMOD_OK);
    ASSERT_EQ(system->update(), FMOD_OK);
    // A main thread held up for most of a second (a scene load): no update, no call at all.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    system->release();
    system = nullptr;
    const std::vector<float> played = Played();
    std::vector<float> left;
    for (std::size_t i = 0; i < played.size(); i += 2)
        left.push_back(played[i]);
    const long first = FirstSounding(left), last = LastSounding(left);
    ASSERT_GE(first, 0) << "the tone never reached the speakers";
    // Half a second of the machine's scheduling at the least; the loop has no silent sample.
    EXPECT_GT(last - first, 22050) << "the speakers stopped " << (last - first) << " frames after the tone began";
    EXPECT_LE(LongestSilentRun(left, static_cast<std::size_t>(first), static_cast<std::size_t>(last)), 2)
        << "a gap of silence in the tone";
}

TEST_F(MixerThreadSpeakers, ChannelCallsOfAnotherThreadTakeTurnsWithTheMixersBlocks)
{
    FMOD::Sound* sound = ToneSound(system, 0.05, FMOD_2D);
    ASSERT_EQ(system->update(), FMOD_OK);
    // Short sounds started, changed and stopped as fast as a thread can while the mixer mixes
    // ahead and ends them; every call on a channel the mixer ended answers 36, never anything else.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    int played = 0;
    while (std::chrono::steady_clock::now() < until)
    {
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
        ++played;
        for (const FMOD_RESULT result : { channel->setVolume(0.5f), channel->setPaused(false), channel->setPan(0.25f) })
            ASSERT_TRUE(result == FMOD_OK || result == FMOD_ERR_INVALID_HANDLE) << result;
        if (played % 3 == 0)
        {
            const FMOD_RESULT stopped = channel->stop();
            ASSERT_TRUE(stopped == FMOD_OK || stopped == FMOD_ERR_INVALID_HANDLE) << stopped;
        }
        int playing = 0;
        ASSERT_EQ(system->getChannelsPlaying(&playing), FMOD_OK);
        ASSERT_LE(playing, 32);
    }
    EXPECT_GT(played, 100);
    EXPECT_GT(system->getDSPClock64(), 0u) << "the mixer thread did not mix ahead";
    ASSERT_EQ(sound->release(), FMOD_OK);
}
}  // namespace
