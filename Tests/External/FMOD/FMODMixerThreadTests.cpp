// The layer's mixer thread without the device: update mixes exactly the frames of the output
// clock before it returns, on its own thread, which then waits for no other, unless the mix runs a
// DSP read callback: those run on the mixer thread, to which update hands the frames, returning
// once they are mixed. The roll-off callback runs on the thread that calls update. (With the
// device: FMODDeviceOutputTests.)

#include "External/FMOD/fmod.hpp"
#include "Tests/External/FMOD/WavMeasure.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdio>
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

// A system of eight channels on no sound device, with the pass-through DSP unit (bypassed where
// `bypass`) on its master group.
void StartWithThePassThrough(FMOD::System*& system, FMOD::DSP*& unit, bool bypass)
{
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
    ASSERT_EQ(system->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    FMOD_DSP_DESCRIPTION description{};
    description.read = &PassThrough;
    ASSERT_EQ(system->createDSP(&description, &unit), FMOD_OK);
    if (bypass)
    {
        ASSERT_EQ(unit->setBypass(true), FMOD_OK);
    }
    FMOD::ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), FMOD_OK);
    ASSERT_EQ(master->addDSP(unit, nullptr), FMOD_OK);
}

TEST(MixerThread, UpdateMixesTheClocksFramesOnTheMixerThreadAndPlacesThreeDChannelsOnItsOwn)
{
    Seen dsp, rolloff;
    gDsp = &dsp;
    gRolloff = &rolloff;
    FMOD::System* system = nullptr;
    FMOD::DSP* unit = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartWithThePassThrough(system, unit, false));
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

// The times this thread gave up the processor of its own accord (waiting), from the system's
// account of it; -1 when it cannot be read.
long VoluntarySwitches()
{
    std::FILE* status = std::fopen("/proc/thread-self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long switches = -1;
    while (std::fgets(line, sizeof(line), status) != nullptr)
        if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &switches) == 1)
            break;
    std::fclose(status);
    return switches;
}

// Two seconds of a headless game's frames: each update mixes its frames before it returns and
// waits for no other thread (a bypassed DSP unit calls nothing); the bytes are those the mixer
// thread mixes of the same frames. A unit switched on then runs on the mixer thread alone.
TEST(MixerThread, WithoutACallbackToRunUpdateMixesItsFramesOnItsOwnThreadWithoutWaitingAndTheSameBytes)
{
    Seen dsp;
    gDsp = &dsp;
    std::vector<float> mixed[2];
    for (int run = 0; run < 2; ++run)
    {
        FMOD::System* system = nullptr;
        FMOD::DSP* unit = nullptr;
        ASSERT_NO_FATAL_FAILURE(StartWithThePassThrough(system, unit, true));
        FMOD::Channel* channel = nullptr;
        FMOD::Sound* tone = SoundFromWav(system, MakeWav(Sine(440.0, 0.5, 30000), 1, 44100, 16), FMOD_LOOP_NORMAL);
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, tone, false, &channel), FMOD_OK);
        ASSERT_EQ(channel->setFrequency(40000.0f), FMOD_OK);
        ASSERT_EQ(system->setOutputCapture(2 * 44100), FMOD_OK);
        if (run == 0)
        {
            const long before = VoluntarySwitches();
            ASSERT_GE(before, 0);
            for (int frame = 1; frame <= 120; ++frame)
            {
                ASSERT_EQ(system->setOutputClock(frame / 60.0), FMOD_OK);
                ASSERT_EQ(system->update(), FMOD_OK);
                const auto elapsed = static_cast<unsigned long long>(std::floor(frame / 60.0 * 44100));
                ASSERT_EQ(system->getDSPClock64(), elapsed) << "frame " << frame;
            }
            // A hand-over waits at least once a frame; a stray wait of the machine's is allowed.
            EXPECT_LT(VoluntarySwitches() - before, 10) << "the updates waited";
            EXPECT_EQ(dsp.calls, 0);
        }
        else
            ASSERT_EQ(system->mixFramesOnMixerThread(2 * 44100), FMOD_OK);
        mixed[run] = system->getOutputCapture();
        if (run == 0)
        {
            ASSERT_EQ(unit->setBypass(false), FMOD_OK);
            ASSERT_EQ(system->setOutputClock(2.1), FMOD_OK);
            ASSERT_EQ(system->update(), FMOD_OK);
            EXPECT_EQ(system->getDSPClock64(), 92610u);
            EXPECT_GT(dsp.calls, 0);
            EXPECT_TRUE(dsp.elsewhere && !dsp.onCaller) << "the DSP unit ran on the updating thread";
        }
        system->release();
    }
    ASSERT_EQ(mixed[0].size(), 2u * 88200u);
    EXPECT_GT(Rms(mixed[0]), 0.1);
    EXPECT_TRUE(mixed[0] == mixed[1]) << "the updates mixed other bytes than the mixer thread";
    gDsp = nullptr;
}

}  // namespace
