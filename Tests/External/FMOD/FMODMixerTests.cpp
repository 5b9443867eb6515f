// The kit layer's mixer, measured in the WAV it writes.

#include "External/FMOD/fmod.hpp"
#include "Tests/External/FMOD/WavMeasure.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
using namespace wavtest;

const int kRate = 44100;

// A system writing a WAV (or, with an empty name, no sound), closed and read back by Finish.
class MixerFixture : public ::testing::Test
{
protected:
    void Start(const char* name = "mix.wav", int channels = 32)
    {
        ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
        if (name != nullptr && *name)
        {
            path = TempPath(name);
            ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_WAVWRITER), FMOD_OK);
            ASSERT_EQ(system->setWavWriterPath(path.c_str()), FMOD_OK);
        }
        else
            ASSERT_EQ(system->setOutput(FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
        ASSERT_EQ(system->init(channels, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    }
    void TearDown() override
    {
        if (system)
            system->release();
        if (!path.empty())
            std::remove(path.c_str());
    }
    StereoWav Finish()
    {
        system->release();
        system = nullptr;
        return ReadStereoWav(path);
    }
    FMOD::Sound* MakeSound(const std::vector<unsigned char>& wav, FMOD_MODE mode = FMOD_LOOP_OFF)
    {
        FMOD::Sound* sound = SoundFromWav(system, wav, mode);
        EXPECT_NE(sound, nullptr);
        return sound;
    }
    FMOD::Sound* Tone(double seconds = 1.0, double frequency = 440.0, FMOD_MODE mode = FMOD_LOOP_OFF)
    {
        return MakeSound(MakeWav(Sine(frequency, 0.5, static_cast<int>(seconds * kRate)), 1, kRate, 16), mode);
    }
    FMOD::Channel* Play(FMOD::Sound* sound, bool paused = false)
    {
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(system->playSound(FMOD_CHANNEL_FREE, sound, paused, &channel), FMOD_OK);
        return channel;
    }

    FMOD::System* system = nullptr;
    std::string path;
};

const double kToneRms = 0.5 / std::sqrt(2.0);

TEST_F(MixerFixture, MonoToneKeepsItsLevelInBothChannelsAndEndsOnItsLastFrame)
{
    Start();
    Play(Tone(0.5));
    ASSERT_EQ(system->mixFrames(kRate), FMOD_OK);
    const StereoWav wav = Finish();
    ASSERT_EQ(wav.left.size(), std::size_t(kRate));
    EXPECT_NEAR(Rms(wav.left, 0, 22050), kToneRms, 1e-3);
    EXPECT_NEAR(Rms(wav.right, 0, 22050), kToneRms, 1e-3);
    // 440 Hz: 880 sign changes a second, 440 in half a second.
    EXPECT_NEAR(ZeroCrossings(wav.left, 0, 22050), 440, 2);
    EXPECT_LE(LastSounding(wav.left), 22049);
    EXPECT_GE(LastSounding(wav.left), 22040);
    EXPECT_EQ(Rms(wav.left, 22050), 0.0);
}

TEST_F(MixerFixture, PanAndVolumeFollowTheDocumentedLaw)
{
    struct Case { float pan; float volume; double left; double right; };
    const Case cases[] = {
        {0.0f, 1.0f, kToneRms, kToneRms},
        {-1.0f, 1.0f, kToneRms, 0.0},
        {1.0f, 1.0f, 0.0, kToneRms},
        {0.5f, 1.0f, kToneRms * 0.5, kToneRms},
        {0.0f, 0.5f, kToneRms * 0.5, kToneRms * 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pan " << c.pan << " volume " << c.volume);
        Start();
        FMOD::Channel* channel = Play(Tone());
        ASSERT_EQ(channel->setPan(c.pan), FMOD_OK);
        ASSERT_EQ(channel->setVolume(c.volume), FMOD_OK);
        system->mixFrames(kRate);
        const StereoWav wav = Finish();
        EXPECT_NEAR(Rms(wav.left), c.left, 1e-3);
        EXPECT_NEAR(Rms(wav.right), c.right, 1e-3);
    }
}

TEST_F(MixerFixture, DoubleFrequencyReadsTheOctaveAndEndsAtHalfTheLength)
{
    Start();
    FMOD::Channel* channel = Play(Tone(0.5));
    ASSERT_EQ(channel->setFrequency(2.0f * kRate), FMOD_OK);
    system->mixFrames(kRate);
    const StereoWav wav = Finish();
    EXPECT_NEAR(ZeroCrossings(wav.left, 0, 11025), 440, 2);  // 880 Hz over a quarter second
    EXPECT_LE(LastSounding(wav.left), 11024);
    EXPECT_GE(LastSounding(wav.left), 11015);
}

TEST_F(MixerFixture, NegativeFrequencyPlaysBackwards)
{
    Start();
    // A ramp up: played backwards from its end it falls.
    std::vector<float> ramp(1000);
    for (int i = 0; i < 1000; ++i)
        ramp[static_cast<std::size_t>(i)] = i / 1000.0f;
    FMOD::Channel* channel = Play(MakeSound(MakeWav(ramp, 1, kRate, 32, 3)), true);
    ASSERT_EQ(channel->setPosition(999, FMOD_TIMEUNIT_PCM), FMOD_OK);
    ASSERT_EQ(channel->setFrequency(-float(kRate)), FMOD_OK);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    system->mixFrames(2000);
    const StereoWav wav = Finish();
    EXPECT_NEAR(wav.left[0], 0.999f, 1e-6);
    EXPECT_NEAR(wav.left[500], 0.499f, 1e-6);
    EXPECT_EQ(LastSounding(wav.left), 998);  // frame 0 holds 0.0
}

TEST_F(MixerFixture, TwoRunsWriteByteIdenticalFiles)
{
    std::vector<unsigned char> runs[2];
    for (auto& run : runs)
    {
        Start("golden.wav");
        for (int i = 0; i < 5; ++i)
        {
            FMOD::Channel* channel = Play(Tone(0.3 + 0.1 * i, 220.0 * (i + 1), FMOD_LOOP_NORMAL));
            channel->setFrequency(kRate * (0.77f + 0.13f * i));
            channel->setPan(-0.8f + 0.4f * i);
            channel->setVolume(0.2f * (i + 1));
        }
        system->mixFrames(3 * 1024 + 77);
        system->setOutputClock(0.5);
        system->update();
        run = Finish().bytes;
    }
    ASSERT_GT(runs[0].size(), std::size_t(22050 * 8));
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(MixerFixture, EndedChannelAnswersInvalidHandle)
{
    Start("");
    FMOD::Channel* ended = Play(Tone(0.01));
    FMOD::Channel* stopped = Play(Tone());
    ASSERT_EQ(stopped->stop(), FMOD_OK);
    system->mixFrames(1024);
    for (FMOD::Channel* channel : {ended, stopped})
    {
        bool playing = false;
        EXPECT_EQ(channel->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
        EXPECT_EQ(channel->setVolume(0.5f), FMOD_ERR_INVALID_HANDLE);
        EXPECT_EQ(channel->setPaused(true), FMOD_ERR_INVALID_HANDLE);
        EXPECT_STREQ(FMOD_ErrorString(FMOD_ERR_INVALID_HANDLE), "An invalid object handle was used.");
    }
    // A new play in the same slot is not reached through the old handle.
    FMOD::Channel* next = Play(Tone());
    int nextSlot = -1, oldSlot = -1;
    next->getIndex(&nextSlot);
    EXPECT_EQ(ended->getIndex(&oldSlot), FMOD_ERR_INVALID_HANDLE);
    bool playing = false;
    EXPECT_EQ(next->isPlaying(&playing), FMOD_OK);
    EXPECT_TRUE(playing);
}

// The resident set of this process in KB (VmRSS), -1 when it cannot be read.
long ResidentKilobytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof(line), status) != nullptr)
        if (std::sscanf(line, "VmRSS: %ld", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes;
}

// A million plays, stopped or stolen, as a long session's sounds: the handles of the ended plays
// do not pile up (each would hold 16 bytes for as long as the system lives), yet every one of them
// is still refused, and the handle of a play that lasts the whole time keeps working.
TEST_F(MixerFixture, AMillionPlaysHoldNoMemoryForTheirEndedHandlesAndEachStaysRefused)
{
    Start("");
    FMOD::Sound* blip = Tone(0.01);
    FMOD::Channel* lasting = Play(Tone(1.0, 440.0, FMOD_LOOP_NORMAL), true);
    ASSERT_EQ(lasting->setPriority(0), FMOD_OK);   // the most important: never stolen
    int lastingSlot = -1;
    ASSERT_EQ(lasting->getIndex(&lastingSlot), FMOD_OK);
    FMOD::Channel* first = Play(blip);
    ASSERT_EQ(first->stop(), FMOD_OK);
    const long before = ResidentKilobytes();
    ASSERT_GT(before, 0);
    const int kPlays = 1000000;
    int refusedPlays = 0;
    FMOD::Channel* middle = nullptr;
    for (int i = 0; i < kPlays; ++i)
    {
        FMOD::Channel* channel = nullptr;
        if (system->playSound(FMOD_CHANNEL_FREE, blip, false, &channel) != FMOD_OK || channel == nullptr)
            ++refusedPlays;
        else if (i % 3 == 0)
            channel->stop();   // the rest are stolen by later plays
        if (i == kPlays / 2)
            middle = channel;
    }
    const long grown = ResidentKilobytes() - before;
    EXPECT_EQ(refusedPlays, 0);
    EXPECT_LT(grown, 2048) << "a million plays kept " << grown << " KB (their handles alone are 16 000 KB)";
    bool playing = true;
    for (FMOD::Channel* ended : { first, middle })
    {
        ASSERT_NE(ended, nullptr);
        EXPECT_EQ(ended->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
        EXPECT_EQ(ended->setVolume(0.5f), FMOD_ERR_INVALID_HANDLE);
        EXPECT_EQ(ended->stop(), FMOD_ERR_INVALID_HANDLE);
    }
    int slot = -1;
    EXPECT_EQ(lasting->getIndex(&slot), FMOD_OK);
    EXPECT_EQ(slot, lastingSlot);
    EXPECT_EQ(lasting->setPaused(false), FMOD_OK);
    EXPECT_EQ(lasting->isPlaying(&playing), FMOD_OK);
    EXPECT_TRUE(playing);
}

// A loop whose every handle around it on its page has ended: wherever on the page its handle
// lands (the first, a middle or the last of the page's handles), once later plays have moved on to
// fresh pages and the ended pages were given back, the loop can still be turned down, paused and
// stopped through its handle.
TEST_F(MixerFixture, ALoopKeepsItsHandleWhereverOnItsPageItLandsAfterTheEndedPagesAroundItGoBack)
{
    const long pageBytes = sysconf(_SC_PAGESIZE);
    ASSERT_GT(pageBytes, 0);
    const int perPage = static_cast<int>(pageBytes / long(sizeof(FMOD::Channel)));
    ASSERT_GT(perPage, 2);
    for (const int place : { 0, perPage / 2, perPage - 1 })
    {
        SCOPED_TRACE(testing::Message() << "handle " << place << " of a page of " << perPage);
        Start("");
        FMOD::Sound* blip = Tone(0.01);
        FMOD::Sound* tone = Tone(1.0, 440.0, FMOD_LOOP_NORMAL);
        // A fresh system's handles start a page: the plays before the loop take its first places.
        for (int i = 0; i < place; ++i)
            ASSERT_EQ(Play(blip, true)->stop(), FMOD_OK);
        FMOD::Channel* loop = Play(tone);
        const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(loop) % std::uintptr_t(pageBytes);
        ASSERT_EQ(offset, std::size_t(place) * sizeof(FMOD::Channel))
            << "the loop's handle is not where the page's handles were counted to put it";
        // Two pages more of plays that end: each fresh page gives back the pages without a live play.
        for (int i = 0; i < 2 * perPage + 1; ++i)
            ASSERT_EQ(Play(blip, true)->stop(), FMOD_OK);
        ASSERT_EQ(system->setOutputCapture(1000), FMOD_OK);
        ASSERT_EQ(loop->setVolume(0.25f), FMOD_OK);
        ASSERT_EQ(system->mixFrames(1000), FMOD_OK);
        std::vector<float> left;
        for (std::size_t i = 0; i < system->getOutputCapture().size(); i += 2)
            left.push_back(system->getOutputCapture()[i]);
        EXPECT_NEAR(Rms(left), kToneRms * 0.25, 0.01) << "the loop was not turned down";
        ASSERT_EQ(loop->setPaused(true), FMOD_OK);
        ASSERT_EQ(system->setOutputCapture(1000), FMOD_OK);
        ASSERT_EQ(system->mixFrames(1000), FMOD_OK);
        left.clear();
        for (std::size_t i = 0; i < system->getOutputCapture().size(); i += 2)
            left.push_back(system->getOutputCapture()[i]);
        EXPECT_EQ(Rms(left), 0.0) << "the loop was not paused";
        EXPECT_EQ(loop->stop(), FMOD_OK);
        bool playing = true;
        EXPECT_EQ(loop->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
        system->release();
        system = nullptr;
    }
}

// A resampled sound read across its end (another rate, a pitch, backwards): a loop interpolates
// between its last frame and its first, where a sound that does not loop fades toward silence and
// ends. Each output frame is the interpolation of the two stored frames around the read position,
// in every stored width (as the width stores the ramp), inside the sound as across its end.
TEST_F(MixerFixture, AResampledLoopInterpolatesAcrossItsEndIntoItsStartAndAOneShotIntoSilence)
{
    // A ramp of 1000 frames that starts far from zero: its first and last frames differ from each
    // other and from silence.
    std::vector<float> ramp(1000);
    for (int i = 0; i < 1000; ++i)
        ramp[static_cast<std::size_t>(i)] = 0.25f + 0.0005f * float(i);
    struct Width { int bits; int tag; double full; };   // the stored value is round(v x full) / (full + 1)
    const Width widths[] = {
        { 32, 3, 0.0 }, { 16, 1, 32767.0 }, { 8, 1, 127.0 }, { 24, 1, 8388607.0 }, { 32, 1, 2147483647.0 } };
    struct Case
    {
        const char* what;
        int soundRate;
        float frequency;   // the channel's; 0 keeps the sound's
        unsigned int start;
        bool loop;
        std::vector<double> positions;   // the read position of each output frame; -1 past the end
        bool ended;                      // the channel has ended after them
    };
    const Case cases[] = {
        { "half speed", kRate, kRate / 2.0f, 998, true, { 998, 998.5, 999, 999.5, 0, 0.5, 1 }, false },
        { "a sound at half the output's rate", kRate / 2, 0.0f, 998, true,
            { 998, 998.5, 999, 999.5, 0, 0.5, 1 }, false },
        { "one and a half speed", kRate, kRate * 1.5f, 997, true, { 997, 998.5, 0, 1.5, 3 }, false },
        { "backwards at half speed", kRate, -kRate / 2.0f, 1, true, { 1, 0.5, 0, 999.5, 999, 998.5 }, false },
        { "half speed, no loop", kRate, kRate / 2.0f, 998, false, { 998, 998.5, 999, 999.5, -1, -1 }, true },
        // Its last frame read, the position lands on the end itself: the channel ends there.
        { "its own rate, no loop, to its last frame", kRate, 0.0f, 996, false, { 996, 997, 998, 999 }, true },
        { "three quarters speed inside the sound", kRate, kRate * 0.75f, 10, false,
            { 10, 10.75, 11.5, 12.25, 13, 13.75, 14.5, 15.25, 16, 16.75 }, false },
    };
    for (const Width& width : widths)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.what << ", " << width.bits << " bits");
            auto stored = [&](std::size_t index) {
                const double v = ramp[index];
                return width.full == 0.0 ? v : double(std::lround(v * width.full)) / (width.full + 1.0);
            };
            Start("");
            const FMOD_MODE mode = c.loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF;
            FMOD::Channel* channel = Play(MakeSound(MakeWav(ramp, 1, c.soundRate, width.bits, width.tag), mode), true);
            ASSERT_EQ(channel->setPosition(c.start, FMOD_TIMEUNIT_PCM), FMOD_OK);
            if (c.frequency != 0.0f)
            {
                ASSERT_EQ(channel->setFrequency(c.frequency), FMOD_OK);
            }
            ASSERT_EQ(channel->setPaused(false), FMOD_OK);
            ASSERT_EQ(system->setOutputCapture(unsigned(c.positions.size())), FMOD_OK);
            ASSERT_EQ(system->mixFrames(unsigned(c.positions.size())), FMOD_OK);
            const std::vector<float>& mixed = system->getOutputCapture();
            ASSERT_EQ(mixed.size(), 2 * c.positions.size());
            for (std::size_t i = 0; i < c.positions.size(); ++i)
            {
                const double at = c.positions[i];
                double expected = 0.0;
                if (at >= 0.0)
                {
                    const std::size_t index = static_cast<std::size_t>(at);
                    const double next = index + 1 < ramp.size() ? stored(index + 1) : c.loop ? stored(0) : 0.0;
                    expected = stored(index) + (next - stored(index)) * (at - double(index));
                }
                EXPECT_NEAR(mixed[2 * i], expected, 1e-6) << "output frame " << i << ", read at " << at;
                EXPECT_NEAR(mixed[2 * i + 1], expected, 1e-6) << "output frame " << i << ", read at " << at;
            }
            bool playing = false;
            EXPECT_EQ(channel->isPlaying(&playing), c.ended ? FMOD_ERR_INVALID_HANDLE : FMOD_OK);
            system->release();
            system = nullptr;
        }
}

// A stereo sound of every stored width keeps its two channels apart: its left frames sound on the
// left, its right frames on the right, read at a pitch (between stored frames) as at its own rate.
TEST_F(MixerFixture, EveryWidthOfAStereoSoundKeepsItsLeftAndRightApart)
{
    struct Width { int bits; int tag; double full; };   // the stored value is round(v x full) / (full + 1)
    const Width widths[] = {
        { 8, 1, 127.0 }, { 16, 1, 32767.0 }, { 24, 1, 8388607.0 }, { 32, 1, 2147483647.0 }, { 32, 3, 0.0 } };
    const float left = 0.5f, right = -0.25f;
    for (const Width& width : widths)
        for (const float pitch : { 1.0f, 0.75f })
        {
            SCOPED_TRACE(testing::Message() << width.bits << " bits, tag " << width.tag << ", pitch " << pitch);
            auto stored = [&](double v) {
                return width.full == 0.0 ? v : double(std::lround(v * width.full)) / (width.full + 1.0);
            };
            std::vector<float> frames;
            for (int i = 0; i < 200; ++i)
            {
                frames.push_back(left);
                frames.push_back(right);
            }
            Start("");
            FMOD::Channel* channel = Play(MakeSound(MakeWav(frames, 2, kRate, width.bits, width.tag)), true);
            ASSERT_EQ(channel->setFrequency(kRate * pitch), FMOD_OK);
            ASSERT_EQ(channel->setPaused(false), FMOD_OK);
            ASSERT_EQ(system->setOutputCapture(100), FMOD_OK);
            ASSERT_EQ(system->mixFrames(100), FMOD_OK);
            const std::vector<float>& mixed = system->getOutputCapture();
            ASSERT_EQ(mixed.size(), 200u);
            for (std::size_t i = 0; i < 100; ++i)
            {
                ASSERT_NEAR(mixed[2 * i], stored(left), 1e-6) << "output frame " << i;
                ASSERT_NEAR(mixed[2 * i + 1], stored(right), 1e-6) << "output frame " << i;
            }
            system->release();
            system = nullptr;
        }
}

// The mix of a frame does not depend on the block it falls in: a second of sounds of every width,
// mono and stereo, at pitches above, at and below one and backwards, looping or not, with start
// and end delays and a group volume, mixed in one call and in pieces of one to seven frames (which
// the mixer takes one at a time), gives the same bytes.
TEST_F(MixerFixture, EveryBlockLengthMixesTheSameBytes)
{
    struct Width { int bits; int tag; };
    const Width widths[] = { { 8, 1 }, { 16, 1 }, { 24, 1 }, { 32, 1 }, { 32, 3 } };
    const float pitches[] = { 1.0f, 0.77f, 1.31f, -0.9f };
    const unsigned int kFrames = 6000;
    std::vector<float> mixed[2];
    for (int run = 0; run < 2; ++run)
    {
        Start("", 64);
        FMOD::ChannelGroup* group = nullptr;
        ASSERT_EQ(system->createChannelGroup("group", &group), FMOD_OK);
        ASSERT_EQ(group->setVolume(0.6f), FMOD_OK);
        unsigned int seed = 12345;
        int n = 0;
        for (const Width& width : widths)
            for (int channels = 1; channels <= 2; ++channels)
                for (const float pitch : pitches)
                {
                    std::vector<float> noise(static_cast<std::size_t>(1500 + 97 * n) * channels);
                    for (float& v : noise)
                    {
                        seed = seed * 1664525u + 1013904223u;
                        v = float((seed >> 9) & 0xFFFF) / 65536.0f - 0.5f;
                    }
                    FMOD::Channel* channel = Play(MakeSound(MakeWav(noise, channels, kRate, width.bits, width.tag),
                        n % 3 ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF), true);
                    ASSERT_NE(channel, nullptr);
                    ASSERT_EQ(channel->setFrequency(kRate * pitch), FMOD_OK);
                    if (pitch < 0)
                    {
                        const unsigned int last = unsigned(noise.size() / channels - 2);
                        ASSERT_EQ(channel->setPosition(last, FMOD_TIMEUNIT_PCM), FMOD_OK);
                    }
                    ASSERT_EQ(channel->setVolume(0.05f + 0.01f * float(n % 4)), FMOD_OK);
                    ASSERT_EQ(channel->setPan(-0.9f + 0.05f * float(n)), FMOD_OK);
                    ASSERT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, unsigned(13 * n)), FMOD_OK);
                    if (n % 4 == 1)
                    {
                        ASSERT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, unsigned(3000 + 101 * n)), FMOD_OK);
                    }
                    if (n % 2)
                    {
                        ASSERT_EQ(channel->setChannelGroup(group), FMOD_OK);
                    }
                    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
                    ++n;
                }
        ASSERT_EQ(system->setOutputCapture(kFrames), FMOD_OK);
        if (run == 0)
            ASSERT_EQ(system->mixFrames(kFrames), FMOD_OK);
        else
            for (unsigned int done = 0, piece = 1; done < kFrames; done += piece, piece = piece % 7 + 1)
                ASSERT_EQ(system->mixFrames(std::min(piece, kFrames - done)), FMOD_OK);
        mixed[run] = system->getOutputCapture();
        system->release();
        system = nullptr;
    }
    ASSERT_EQ(mixed[0].size(), 2u * kFrames);
    EXPECT_GT(Rms(mixed[0]), 0.01);
    std::size_t firstDifference = 0;
    while (firstDifference < mixed[0].size() &&
           std::memcmp(&mixed[0][firstDifference], &mixed[1][firstDifference], sizeof(float)) == 0)
        ++firstDifference;
    EXPECT_EQ(firstDifference, mixed[0].size()) << "the mixes differ from output sample " << firstDifference;
}

TEST_F(MixerFixture, StartAndEndDelaysAreSampleExactOnTheMixerClock)
{
    Start();
    FMOD::Channel* channel = Play(Tone(1.0, 440.0, FMOD_LOOP_NORMAL), true);
    // Block boundaries are 1024 frames: both edges fall inside blocks.
    ASSERT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 1500), FMOD_OK);
    ASSERT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, 5000), FMOD_OK);
    unsigned int high = 1, low = 0;
    ASSERT_EQ(channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &high, &low), FMOD_OK);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 1500u);
    channel->setPaused(false);
    system->mixFrames(8000);
    const StereoWav wav = Finish();
    // The tone's first sample is 0; its second is the first that sounds.
    EXPECT_EQ(FirstSounding(wav.left), 1501);
    EXPECT_EQ(LastSounding(wav.left), 4999);
}

TEST_F(MixerFixture, MixerClockCountsWhileEverythingIsPaused)
{
    Start();
    FMOD::Channel* channel = Play(Tone(), true);
    system->mixFrames(kRate);
    unsigned int high = 0, low = 0;
    system->getDSPClock(&high, &low);
    EXPECT_EQ(low, unsigned(kRate));
    unsigned int position = 1;
    ASSERT_EQ(channel->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(position, 0u);
    // The output clock drives update: half a second more.
    system->setOutputClock(1.5);
    system->update();
    EXPECT_EQ(system->getDSPClock64(), 66150ull);
    const StereoWav wav = Finish();
    EXPECT_EQ(wav.left.size(), 66150u);
    EXPECT_EQ(LastSounding(wav.left), -1);
}

TEST_F(MixerFixture, GroupVolumesMultiplyAndDisconnectedGroupsAreSilentUntilAddedAgain)
{
    Start();
    FMOD::ChannelGroup *master = nullptr, *outer = nullptr, *inner = nullptr;
    system->getMasterChannelGroup(&master);
    system->createChannelGroup("outer", &outer);
    system->createChannelGroup("inner", &inner);
    ASSERT_EQ(outer->addGroup(inner), FMOD_OK);
    EXPECT_EQ(inner->addGroup(outer), FMOD_ERR_INVALID_PARAM);  // no cycles
    outer->setVolume(0.5f);
    inner->setVolume(0.5f);
    FMOD::Channel* channel = Play(Tone(1.0, 440.0, FMOD_LOOP_NORMAL));
    channel->setChannelGroup(inner);
    channel->setVolume(0.8f);
    system->mixFrames(kRate);
    FMOD::DSP* head = nullptr;
    inner->getDSPHead(&head);
    ASSERT_EQ(head->disconnectAll(false, true), FMOD_OK);
    system->mixFrames(kRate);
    ASSERT_EQ(outer->addGroup(inner), FMOD_OK);
    system->mixFrames(kRate);
    const StereoWav wav = Finish();
    EXPECT_NEAR(Rms(wav.left, 0, kRate), kToneRms * 0.2, 1e-3);
    EXPECT_EQ(Rms(wav.left, kRate, 2 * kRate), 0.0);
    EXPECT_NEAR(Rms(wav.left, 2 * kRate), kToneRms * 0.2, 1e-3);
}

// DSP callbacks of the order test: one adds 0.25, the other doubles.
FMOD_RESULT AddQuarter(FMOD_DSP_STATE*, float* in, float* out, unsigned int length, int, int outChannels)
{
    for (unsigned int i = 0; i < length * unsigned(outChannels); ++i)
        out[i] = in[i] + 0.25f;
    return FMOD_OK;
}
FMOD_RESULT Double(FMOD_DSP_STATE*, float* in, float* out, unsigned int length, int, int outChannels)
{
    for (unsigned int i = 0; i < length * unsigned(outChannels); ++i)
        out[i] = in[i] * 2.0f;
    return FMOD_OK;
}
// A generator: its input must be silent.
FMOD_RESULT Generator(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int, int outChannels)
{
    void* user = nullptr;
    state->instance->getUserData(&user);
    float inputSum = 0.0f;
    for (unsigned int i = 0; i < length * unsigned(outChannels); ++i)
    {
        inputSum += std::fabs(in[i]);
        out[i] = 0.125f;
    }
    *static_cast<float*>(user) += inputSum;
    return FMOD_OK;
}

FMOD::DSP* MakeDSP(FMOD::System* system, FMOD_DSP_READCALLBACK read, void* user = nullptr)
{
    FMOD_DSP_DESCRIPTION description{};
    description.read = read;
    description.userdata = user;
    FMOD::DSP* dsp = nullptr;
    EXPECT_EQ(system->createDSP(&description, &dsp), FMOD_OK);
    return dsp;
}

TEST_F(MixerFixture, DSPsRunInAddOrderAndHonourBypass)
{
    Start();
    FMOD::ChannelGroup* group = nullptr;
    system->createChannelGroup("fx", &group);
    FMOD::DSP* add = MakeDSP(system, AddQuarter);
    FMOD::DSP* twice = MakeDSP(system, Double);
    group->addDSP(add, nullptr);
    group->addDSP(twice, nullptr);
    ASSERT_EQ(group->getDSPChain(), (std::vector<FMOD::DSP*>{add, twice}));
    system->mixFrames(1024);  // (0 + 0.25) x 2
    twice->setBypass(true);
    system->mixFrames(1024);  // 0.25
    twice->setBypass(false);
    add->remove();
    group->addDSP(add, nullptr);
    system->mixFrames(1024);  // 0 x 2 + 0.25
    add->release();
    system->mixFrames(1024);  // 0 x 2
    const StereoWav wav = Finish();
    EXPECT_FLOAT_EQ(wav.left[10], 0.5f);
    EXPECT_FLOAT_EQ(wav.right[1024 + 10], 0.25f);
    EXPECT_FLOAT_EQ(wav.left[2048 + 10], 0.25f);
    EXPECT_FLOAT_EQ(wav.left[3072 + 10], 0.0f);
}

TEST_F(MixerFixture, PlayDSPIsAGeneratorWithSilentInput)
{
    Start();
    Play(Tone(1.0, 440.0, FMOD_LOOP_NORMAL));  // other sound must not reach the generator's input
    float inputSum = 0.0f;
    FMOD::DSP* dsp = MakeDSP(system, Generator, &inputSum);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playDSP(FMOD_CHANNEL_FREE, dsp, false, &channel), FMOD_OK);
    channel->setPan(-1.0f);
    channel->setVolume(0.5f);
    system->mixFrames(2048);
    const StereoWav wav = Finish();
    EXPECT_EQ(inputSum, 0.0f);
    // Right: the tone alone; left: the tone plus 0.125 x 0.5.
    for (std::size_t i : {5u, 777u, 2000u})
        EXPECT_NEAR(wav.left[i] - wav.right[i], 0.0625f, 1e-6);
}

// A DSP unit played as a channel sounds from its start clock up to, not including, its end clock,
// both inside one block, and has ended after it.
TEST_F(MixerFixture, APlayedDSPSoundsBetweenItsStartAndEndClocksInsideABlock)
{
    Start();
    float inputSum = 0.0f;
    FMOD::DSP* dsp = MakeDSP(system, Generator, &inputSum);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(system->playDSP(FMOD_CHANNEL_FREE, dsp, true, &channel), FMOD_OK);
    ASSERT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 100), FMOD_OK);
    ASSERT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, 300), FMOD_OK);
    ASSERT_EQ(channel->setPaused(false), FMOD_OK);
    ASSERT_EQ(system->mixFrames(1024), FMOD_OK);
    bool playing = false;
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    const StereoWav wav = Finish();
    EXPECT_EQ(FirstSounding(wav.left), 100);
    EXPECT_EQ(LastSounding(wav.left), 299);
    EXPECT_EQ(LastSounding(wav.right), 299);
}

TEST_F(MixerFixture, StreamPlayedAgainEndsItsPreviousChannel)
{
    Start("");
    const auto wav = MakeWav(Sine(440, 0.5, kRate), 1, kRate, 16);
    FMOD::Sound* stream = MakeSound(wav, FMOD_CREATESTREAM);
    FMOD::Sound* sample = MakeSound(wav);
    FMOD::Channel* first = Play(stream);
    FMOD::Channel* second = Play(stream);
    FMOD::Channel* sampleFirst = Play(sample);
    FMOD::Channel* sampleSecond = Play(sample);
    bool playing = false;
    EXPECT_EQ(first->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    for (FMOD::Channel* channel : {second, sampleFirst, sampleSecond})
        EXPECT_EQ(channel->isPlaying(&playing), FMOD_OK);
}

TEST_F(MixerFixture, AllSlotsBusyStealsTheLeastImportantThenTheOldest)
{
    Start("", 3);
    FMOD::Sound* tone = Tone(1.0, 440.0, FMOD_LOOP_NORMAL);
    FMOD::Channel* a = Play(tone);
    FMOD::Channel* b = Play(tone);
    FMOD::Channel* c = Play(tone);
    a->setPriority(10);
    b->setPriority(200);
    c->setPriority(200);
    Play(tone);  // takes b: least important and older than c
    bool playing;
    EXPECT_EQ(a->isPlaying(&playing), FMOD_OK);
    EXPECT_EQ(b->isPlaying(&playing), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(c->isPlaying(&playing), FMOD_OK);
    int count = 0;
    system->getChannelsPlaying(&count);
    EXPECT_EQ(count, 3);
}

TEST_F(MixerFixture, PositionsWrapWhenLoopingAndRefuseOutOfRange)
{
    Start("");
    FMOD::Channel* channel = Play(Tone(0.1, 440.0, FMOD_LOOP_NORMAL));  // 4410 frames
    EXPECT_EQ(channel->setPosition(4410, FMOD_TIMEUNIT_PCM), FMOD_ERR_INVALID_POSITION);
    ASSERT_EQ(channel->setPosition(4000, FMOD_TIMEUNIT_PCM), FMOD_OK);
    system->mixFrames(1000);
    unsigned int position = 0;
    channel->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(position, 590u);
}

// User sounds: the callback writes a ramp, counting its calls and the largest block.
struct UserRecord
{
    int calls = 0;
    unsigned int largest = 0;
    unsigned int written = 0;
};
UserRecord gUser;
FMOD_RESULT UserRead(FMOD_SOUND*, void* data, unsigned int length)
{
    ++gUser.calls;
    gUser.largest = std::max(gUser.largest, length);
    float* out = static_cast<float*>(data);
    for (unsigned int i = 0; i < length / 4; ++i)
        out[i] = 0.5f;
    gUser.written += length;
    return FMOD_OK;
}

TEST_F(MixerFixture, UserSoundsAreFilledInCreateOrInUpdateForStreams)
{
    for (bool stream : {false, true})
    {
        SCOPED_TRACE(stream ? "stream" : "sample");
        gUser = UserRecord();
        Start();
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.numchannels = 1;
        info.defaultfrequency = kRate;
        info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
        info.length = kRate * 4;
        info.pcmreadcallback = UserRead;
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(nullptr, FMOD_OPENUSER | FMOD_LOOP_OFF | (stream ? FMOD_MODE(FMOD_CREATESTREAM) : FMOD_MODE(0)), &info, &sound), FMOD_OK);
        if (stream)
            EXPECT_EQ(gUser.calls, 0);
        else
            EXPECT_EQ(gUser.written, unsigned(kRate * 4));
        Play(sound);
        system->mixFrames(kRate + 100);
        EXPECT_EQ(gUser.written, unsigned(kRate * 4));
        EXPECT_LE(gUser.largest, 16384u);
        const StereoWav wav = Finish();
        EXPECT_NEAR(Rms(wav.left, 0, kRate), 0.5, 1e-6);
        EXPECT_EQ(LastSounding(wav.left), kRate - 1);
    }
}

TEST_F(MixerFixture, EveryPCMWidthReadsTheSameTone)
{
    struct Case { int bits; int tag; double tolerance; };
    const Case cases[] = {{8, 1, 5e-3}, {16, 1, 1e-3}, {24, 1, 1e-3}, {32, 1, 1e-3}, {32, 3, 1e-3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        Start();
        FMOD::Sound* sound = MakeSound(MakeWav(Sine(440, 0.5, kRate), 1, kRate, c.bits, c.tag));
        FMOD_SOUND_FORMAT format;
        int channels, bits;
        sound->getFormat(nullptr, &format, &channels, &bits);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(format, c.tag == 3 ? FMOD_SOUND_FORMAT_PCMFLOAT : FMOD_SOUND_FORMAT(c.bits / 8));
        Play(sound);
        system->mixFrames(kRate);
        const StereoWav wav = Finish();
        EXPECT_NEAR(Rms(wav.left), kToneRms, c.tolerance);
        EXPECT_NEAR(ZeroCrossings(wav.left), 880, 2);
    }
}

TEST_F(MixerFixture, SoundLockGivesTwoRegionsPastTheEnd)
{
    Start("");
    FMOD::Sound* sound = Tone(0.01);  // 441 frames of 2 bytes
    void *p1, *p2;
    unsigned int l1, l2;
    ASSERT_EQ(sound->lock(800, 200, &p1, &p2, &l1, &l2), FMOD_OK);
    EXPECT_EQ(l1, 82u);
    EXPECT_EQ(l2, 118u);
    EXPECT_EQ(sound->unlock(p1, p2, l1, l2), FMOD_OK);
    EXPECT_EQ(sound->lock(882, 2, &p1, &p2, &l1, &l2), FMOD_ERR_INVALID_PARAM);
}

TEST_F(MixerFixture, DeviceCallbackFiresThroughTheHook)
{
    Start("");
    static int fired = 0;
    fired = 0;
    system->setCallback([](FMOD_SYSTEM*, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*) -> FMOD_RESULT {
        fired += type == FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED;
        return FMOD_OK;
    });
    EXPECT_EQ(system->fireDeviceListChanged(), FMOD_OK);
    EXPECT_EQ(fired, 1);
}
}  // namespace
