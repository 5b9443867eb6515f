// The speakers' output: the ring between the mixer and the audio device, and a system playing to
// the window system's file-writing audio driver (the device of these tests), against the WAV
// writer, whose bytes the device output leaves as they were; the mixer thread keeps the speakers
// fed while nothing calls update, and another thread's calls meanwhile take turns with its blocks.

#include "External/FMOD/FMODDeviceOutput.h"
#include "External/FMOD/fmod.hpp"
#include "Tests/External/FMOD/WavMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace
{
using namespace wavtest;

std::vector<float> Frames(std::initializer_list<float> values) { return std::vector<float>(values); }

TEST(SampleRing, PrimesBeforePlayingGivesSilenceOnUnderrunAndDropsWhatDoesNotFit)
{
    // Two channels, four frames of room, playing from two frames.
    FMOD::SampleRing ring(4, 2, 2);
    std::vector<float> out(4, -1.0f);

    // One frame is not enough to start: silence, and nothing is taken.
    EXPECT_EQ(ring.write(Frames({ 0.1f, 0.2f }).data(), 1), 1u);
    ring.read(out.data(), 2);
    EXPECT_EQ(out, Frames({ 0, 0, 0, 0 }));
    EXPECT_EQ(ring.buffered(), 1u);

    // Primed: the frames in order, then silence for what is missing, and priming again.
    EXPECT_EQ(ring.write(Frames({ 0.3f, 0.4f }).data(), 1), 1u);
    ring.read(out.data(), 2);
    EXPECT_EQ(out, Frames({ 0.1f, 0.2f, 0.3f, 0.4f }));
    EXPECT_EQ(ring.write(Frames({ 0.5f, 0.6f, 0.7f, 0.8f }).data(), 2), 2u);
    ring.read(out.data(), 2);
    EXPECT_EQ(out, Frames({ 0.5f, 0.6f, 0.7f, 0.8f }));
    ring.read(out.data(), 2);
    EXPECT_EQ(out, Frames({ 0, 0, 0, 0 }));
    EXPECT_EQ(ring.silentFrames(), 4u);
    EXPECT_EQ(ring.write(Frames({ 0.9f, 0.9f }).data(), 1), 1u);
    ring.read(out.data(), 2);
    EXPECT_EQ(out, Frames({ 0, 0, 0, 0 })) << "an underrun primes the ring again";

    // Full: the writer never waits; the frames past the room are dropped and counted.
    const std::vector<float> many(2 * 6, 0.25f);
    EXPECT_EQ(ring.write(many.data(), 6), 3u);
    EXPECT_EQ(ring.buffered(), 4u);
    EXPECT_EQ(ring.droppedFrames(), 3u);

    // Across the end of its storage the order holds.
    std::vector<float> wide(8);
    ring.read(wide.data(), 4);
    EXPECT_EQ(wide, Frames({ 0.9f, 0.9f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f }));
}

// A system on the disk driver: the device's callback writes what it plays to a raw file.
class DeviceOutputFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        speakers = TempPath("speakers.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", speakers.c_str(), 1);
        FMOD::SetAudioDeviceOutput(true);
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
    FMOD::Sound* Tone(double seconds, FMOD_MODE mode = FMOD_LOOP_OFF)
    {
        FMOD::Sound* sound = SoundFromWav(system, MakeWav(Sine(440.0, 0.5, static_cast<int>(seconds * 44100)), 1, 44100, 16), mode);
        EXPECT_NE(sound, nullptr);
        return sound;
    }
    std::vector<float> Played()
    {
        std::ifstream in(speakers, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

    // The left channel of all the device played, once the system is released.
    std::vector<float> PlayedLeftOnceReleased()
    {
        system->release();
        system = nullptr;
        const std::vector<float> played = Played();
        std::vector<float> left;
        for (std::size_t i = 0; i < played.size(); i += 2)
            left.push_back(played[i]);
        return left;
    }

    std::string speakers;
    FMOD::System* system = nullptr;
};

TEST_F(DeviceOutputFixture, TheMixersUpdatesReachTheSpeakersAndNothingPlaysBeforeThem)
{
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    FMOD::Sound* sound = Tone(1.0);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    // Before any update the device plays silence: the mixer thread mixes ahead from the first on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<float> before = Played();
    EXPECT_EQ(Rms(before), 0.0) << before.size() << " samples before the first update";
    // A quarter of a second of the engine's clock, in frame-sized updates.
    for (int frame = 1; frame <= 15; ++frame)
    {
        ASSERT_EQ(system->setOutputClock(frame / 60.0), FMOD_OK);
        ASSERT_EQ(system->update(), FMOD_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    system->release();
    system = nullptr;
    const std::vector<float> played = Played();
    ASSERT_GT(played.size(), before.size());
    const std::vector<float> after(played.begin() + static_cast<std::ptrdiff_t>(before.size()), played.end());
    // The tone at half amplitude, panned to the middle, on both channels.
    EXPECT_GT(Rms(after), 0.05);
    EXPECT_GE(FirstSounding(after), 0);
}

TEST_F(DeviceOutputFixture, TheWavWriterWritesTheSameBytesWithTheDeviceOutputOnOrOff)
{
    std::string bytes[2];
    for (int run = 0; run < 2; ++run)
    {
        FMOD::SetAudioDeviceOutput(run == 1);
        const std::string path = TempPath("same.wav");
        ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
        ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_WAVWRITER), FMOD_OK);
        ASSERT_EQ(system->setWavWriterPath(path.c_str()), FMOD_OK);
        ASSERT_EQ(system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, Tone(0.2), false, &channel), FMOD_OK);
        ASSERT_EQ(system->setOutputClock(0.25), FMOD_OK);
        ASSERT_EQ(system->update(), FMOD_OK);
        system->release();
        system = nullptr;
        std::ifstream in(path, std::ios::binary);
        bytes[run].assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::remove(path.c_str());
    }
    EXPECT_GT(bytes[0].size(), 44100u);
    EXPECT_TRUE(bytes[0] == bytes[1]) << "the WAV changed with the device output on";
    std::ifstream device(speakers);
    EXPECT_FALSE(device.good()) << "the WAV writer opened the audio device";
}

TEST_F(DeviceOutputFixture, TheMixerThreadKeepsTheSpeakersPlayingWithoutAGapWhileNothingCallsUpdate)
{
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, Tone(0.5, FMOD_LOOP_NORMAL), false, &channel), FMOD_OK);
    ASSERT_EQ(system->setOutputClock(1.0 / 60.0), FMOD_OK);
    ASSERT_EQ(system->update(), FMOD_OK);
    // A main thread held up for most of a second (a scene load): no update, no call at all.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const std::vector<float> left = PlayedLeftOnceReleased();
    const long first = FirstSounding(left), last = LastSounding(left);
    ASSERT_GE(first, 0) << "the tone never reached the speakers";
    // Half a second of the machine's scheduling at the least; the loop has no silent sample.
    EXPECT_GT(last - first, 22050) << "the speakers stopped " << (last - first) << " frames after the tone began";
    EXPECT_LE(LongestSilentRun(left, static_cast<std::size_t>(first), static_cast<std::size_t>(last)), 2)
        << "a gap of silence in the tone";
}

// The mixer thread keeps the kit's DSP buffers (length x count frames) queued ahead of the
// speakers: it mixes a block whenever one more fits, so the queue is full again after the device
// takes a block's worth, and it never holds more.
TEST_F(DeviceOutputFixture, TheMixerThreadKeepsTheKitsDSPBuffersQueuedAheadOfTheSpeakers)
{
    struct Case { unsigned int length; int count; };
    for (const Case c : { Case{ 1024, 4 }, Case{ 512, 6 } })
    {
        SCOPED_TRACE(testing::Message() << c.count << " buffers of " << c.length);
        const unsigned int ahead = c.length * static_cast<unsigned int>(c.count);
        ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
        ASSERT_EQ(system->setDSPBufferSize(c.length, c.count), FMOD_OK);
        ASSERT_EQ(system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, Tone(0.5, FMOD_LOOP_NORMAL), false, &channel), FMOD_OK);
        EXPECT_EQ(system->getOutputQueued(), 0u) << "mixed ahead before the first update";
        ASSERT_EQ(system->update(), FMOD_OK);
        // The device takes its frames in real time meanwhile: the deepest the queue is seen.
        unsigned int deepest = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until)
        {
            deepest = std::max(deepest, system->getOutputQueued());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(deepest, ahead);
        EXPECT_GT(system->getDSPClock64(), ahead) << "the device took nothing, or the mixer stopped";
        system->release();
        system = nullptr;
    }
}

// A frame's scripts start a sound and then set its volume; the mixer thread, mixing ahead all the
// while, holds the channel until the frame's update, so its first sample already has that volume.
TEST_F(DeviceOutputFixture, AChannelStartedBetweenUpdatesSoundsFromTheNextOneWithWhatWasSetOnIt)
{
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    ASSERT_EQ(system->update(), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(FMOD_CHANNEL_FREE, Tone(1.0, FMOD_LOOP_NORMAL), false, &channel), FMOD_OK);
    // A long frame between the play and the volume: the mixer mixes several blocks meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(channel->setVolume(0.25f), FMOD_OK);
    ASSERT_EQ(system->update(), FMOD_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<float> left = PlayedLeftOnceReleased();
    const long first = FirstSounding(left);
    ASSERT_GE(first, 0) << "the tone never reached the speakers";
    float loudest = 0.0f;
    for (std::size_t i = static_cast<std::size_t>(first); i < left.size(); ++i)
        loudest = std::max(loudest, std::fabs(left[i]));
    // The tone's half amplitude at a quarter's volume, from its first sample on.
    EXPECT_NEAR(loudest, 0.5f * 0.25f, 0.01f) << "the channel sounded before its volume was set";
}

TEST_F(DeviceOutputFixture, ChannelCallsOfAnotherThreadTakeTurnsWithTheMixerThreadsBlocks)
{
    ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
    ASSERT_EQ(system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    FMOD::Sound* sound = Tone(0.05);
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
        // The frames' updates go on meanwhile: what they start, the mixer mixes and ends.
        if (played % 8 == 0)
        {
            ASSERT_EQ(system->update(), FMOD_OK);
        }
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
