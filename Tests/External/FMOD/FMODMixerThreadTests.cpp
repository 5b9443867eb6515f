// The layer's mixer thread without the device: DSP read callbacks run on it and the roll-off
// callback on the thread that calls update, which has the mixer thread mix exactly the frames of
// the output clock and returns once they are mixed. (With the device: FMODDeviceOutputTests.)

#include "External/FMOD/fmod.hpp"
#include "Tests/External/FMOD/WavMeasure.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstring>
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
Seen* gDsp = nullptr;
Seen* gRolloff = nullptr;

FMOD_RESULT PassThrough(FMOD_DSP_STATE*, float* in, float* out, unsigned int frames, int channels, int)
{
    gDsp->Note();
    std::memcpy(out, in, sizeof(float) * frames * static_cast<unsigned int>(channels));
    return FMOD_OK;
}

float HalfRolloff(FMOD_CHANNEL*, float)
{
    gRolloff->Note();
    return 0.5f;
}

TEST(MixerThread, UpdateMixesTheClocksFramesOnTheMixerThreadAndPlacesThreeDChannelsOnItsOwn)
{
    Seen dsp, rolloff;
    gDsp = &dsp;
    gRolloff = &rolloff;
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
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, SoundFromWav(system, MakeWav(Sine(440.0, 0.5, 44100), 1, 44100, 16), FMOD_3D), false, &channel), FMOD_OK);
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
    gDsp = gRolloff = nullptr;
}

}  // namespace
