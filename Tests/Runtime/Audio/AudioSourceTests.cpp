// Sources, clips and the listener through the audio manager, measured in the WAV the mixer writes:
// RMS per channel, zero crossings and the first and last sounding frames.

#include <cmath>
#include <functional>

#include "Runtime/Allocator/LabelAllocationCounts.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Tests/Runtime/Audio/AudioSceneFixture.h"

namespace
{
using namespace audiotest;

// RMS of a sine is its peak over the square root of two, so Tone's default amplitude of 0.5 gives
// about 0.354. The clips measured against it hold whole periods (440 in one second), so no part
// period shifts the value.
const double kSourceToneRms = 0.5 / std::sqrt(2.0);

// One row of the level table: setUp changes the scene after Play and before the first update, and
// left and right are the RMS values then expected in the WAV.
struct LevelCase
{
    const char* name;
    std::function<void(AudioSceneTest&, AudioSource&, AudioClip&)> setUp;
    double left;
    double right;
};

TEST_F(AudioSceneTest, TwoDimensionalToneLevelsPanAndMasterVolume)
{
    const LevelCase cases[] = {
        {"plain", [](AudioSceneTest&, AudioSource&, AudioClip&) {}, kSourceToneRms, kSourceToneRms},
        {"pan -1 silences the right", [](AudioSceneTest&, AudioSource& s, AudioClip&) { s.SetPan2D(-1.0f); }, kSourceToneRms, 0.0},
        {"pan +1 silences the left", [](AudioSceneTest&, AudioSource& s, AudioClip&) { s.SetPan2D(1.0f); }, 0.0, kSourceToneRms},
        {"volume 0.25", [](AudioSceneTest&, AudioSource& s, AudioClip&) { s.SetVolume(0.25f); }, kSourceToneRms / 4, kSourceToneRms / 4},
        {"master volume 0.5 halves it", [](AudioSceneTest& t, AudioSource&, AudioClip&) { t.manager->SetVolume(0.5f); },
            kSourceToneRms / 2, kSourceToneRms / 2},
        {"muted", [](AudioSceneTest&, AudioSource& s, AudioClip&) { s.SetMute(true); }, 0.0, 0.0},
    };
    for (const LevelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each row first takes that scene down. A new
        // manager and a new WAV path keep a master volume or a mute from reaching the next row,
        // and each file holds one row's sound.
        TearDown();
        SetUp();
        AudioClip* clip = Tone(1.0);
        AudioSource* source = Source(clip);
        source->Play();
        // Applied once the source has its channel, so a setting has to reach a sound already
        // started. Nothing has been mixed yet, so it covers the whole file.
        c.setUp(*this, *source, *clip);
        Frame();
        Mix(44100);
        // Finish destroys the manager to close the WAV, so manager is null from here on. TearDown
        // copes with that, because StopManager returns early on null.
        const StereoWav wav = Finish();
        ASSERT_EQ(wav.left.size(), 44100u);
        EXPECT_NEAR(Rms(wav.left), c.left, 1e-3);
        EXPECT_NEAR(Rms(wav.right), c.right, 1e-3);
    }
}

TEST_F(AudioSceneTest, OneShotsStayOutsideTheMasterVolume)
{
    AudioClip* clip = Tone(1.0);
    // The source has no clip of its own; PlayOneShot brings one, so the one-shot is all that
    // sounds.
    AudioSource* source = Source(nullptr);
    manager->SetVolume(0.5f);
    source->PlayOneShot(*clip, 1.0f);
    ASSERT_EQ(source->GetOneShots().size(), 1u);
    Frame();
    Mix(44100);
    const StereoWav wav = Finish();
    // Were the master volume of 0.5 applied, this would be about 0.177 instead of 0.354.
    EXPECT_NEAR(Rms(wav.left), kSourceToneRms, 1e-3);
    EXPECT_NEAR(Rms(wav.right), kSourceToneRms, 1e-3);
}

TEST_F(AudioSceneTest, PitchTwoDoublesTheFrequencyAndEndsAHalfSecondClipEarly)
{
    AudioClip* clip = Tone(0.5);
    AudioSource* source = Source(clip);
    source->SetPitch(2.0f);
    source->Play();
    Frame();
    Mix(22050);
    const StereoWav wav = Finish();
    // At pitch 2 the 22050 samples of the clip are used up in 11025 output frames, numbered 0 to
    // 11024. The rest of the 22050 mixed frames must be silent.
    EXPECT_EQ(LastSounding(wav.left), 11024);
    // 880 Hz over 0.25 s: 220 periods, two crossings each.
    EXPECT_NEAR(ZeroCrossings(wav.left, 0, 11025) / 2.0 / 0.25, 880.0, 4.0);
}

TEST_F(AudioSceneTest, PlayOnAwakeClipSoundsExactlyItsLengthAndThenStopsPlaying)
{
    AudioClip* clip = Tone(0.5);
    // No Play call follows: Source sets the flag and the clip while the component is disabled, and
    // enabling it last is what starts the sound.
    AudioSource* source = Source(clip, Vector3f(0, 0, 0), true);
    EXPECT_TRUE(source->IsPlaying());
    Frame();
    // More than the clip's 22050 frames, so it ends inside this mix. The update after it comes
    // before the checks that the source has stopped and given up its channel.
    Mix(30000);
    Frame();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->GetChannel(), nullptr);
    const StereoWav wav = Finish();
    EXPECT_EQ(FirstSounding(wav.left), 0);
    // Half a second is 22050 frames, so the last index is 22049. The clip holds 220 whole periods
    // of a cosine, so its last sample lies near the peak and cannot be mistaken for silence.
    EXPECT_EQ(LastSounding(wav.left), 22049);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(AudioSceneTest, PauseThenPlayResumesAtTheSameSample)
{
    AudioClip* clip = Tone(1.0);
    AudioSource* source = Source(clip);
    source->Play();
    Frame();
    Mix(1000);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->GetSamplePosition(), 1000u);
    // These 500 frames are mixed while paused. They put silence at WAV frames 1000 to 1499 and
    // must not move the play position.
    Mix(500);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->GetSamplePosition(), 1000u);
    Mix(1000);
    const StereoWav wav = Finish();
    const std::vector<float> expected = Cosine(440.0, 0.5, 2000);
    // Exactly zero, not just quiet: a paused channel adds nothing to the mix.
    EXPECT_EQ(Rms(wav.left, 1000, 1500), 0.0);
    // WAV frame 1500 + i must carry clip sample 1000 + i, the 500 frames of pause being the whole
    // shift. The tolerance of 1e-4 leaves room for 16-bit rounding, whose step is about 3e-5.
    for (int i : {0, 1, 250, 999})
        EXPECT_NEAR(wav.left[1500 + i], expected[1000 + i], 1e-4) << i;
}

TEST_F(AudioSceneTest, DelayedPlayStartsOnTheMixerClockAndIsShiftedByAGlobalPause)
{
    AudioClip* clip = Tone(0.2);
    AudioSource* delayed = Source(clip);
    Mix(100);
    // A negative argument is a delay in seconds, here 44100 frames. It is counted from the update
    // that handles it, not from this call.
    delayed->Play(-1.0);
    // Frames mixed before the manager has set the delay stay silent.
    Mix(64);
    Frame();
    // Nothing is mixed between the update and this reading, so it is the clock the delay was
    // counted from: 164 + 44100 = 44264. Clock values are later compared directly with WAV frame
    // numbers.
    const std::uint64_t startClock = Clock() + 44100;
    EXPECT_TRUE(delayed->HasScheduledStart());

    AudioSource* paused = Source(clip);
    manager->SetPause(true);
    const std::uint64_t pauseClock = Clock();
    paused->Play(-0.1);
    EXPECT_TRUE(paused->IsPlaying());
    Frame();
    Mix(10000);
    manager->SetPause(false);
    // Just the frames mixed between the two SetPause calls count as paused, not the 164 before
    // them.
    EXPECT_EQ(manager->GetPausedTicks(), 10000u);
    Mix(50000);
    const StereoWav wav = Finish();
    // The paused source starts 4410 frames after its update plus the pause; the other one after
    // its own delay plus the same pause (its start delay was shifted too).
    EXPECT_EQ(FirstSounding(wav.left), static_cast<long>(pauseClock + 4410 + 10000));
    // The paused source sounds first, from frame 14574 for 8820 frames, so it is over by 23394.
    // Cutting the file at 30000 leaves the delayed source alone, due at 44264 + 10000 = 54264.
    const std::vector<float> later(wav.left.begin() + 30000, wav.left.end());
    EXPECT_EQ(FirstSounding(later) + 30000, static_cast<long>(startClock + 10000));
}

// A script's delay from now (PlayDelayed) becomes an absolute start on the mixer clock at the
// call: what the mixer thread mixes before the update that sets it does not move the start, and
// time spent paused before the call does not count.
TEST_F(AudioSceneTest, AStartSetFromADelayCountsFromTheCallWhateverIsMixedBeforeTheUpdate)
{
    AudioClip* clip = Tone(0.2);
    AudioSource* source = Source(clip);
    Mix(100);
    manager->SetPause(true);
    Mix(300);
    manager->SetPause(false);
    const std::uint64_t asked = Clock();
    // A positive argument is an absolute start time, where a negative one is a delay.
    // UnpausedTimeAfter leaves out the 300 frames mixed under the pause, so the start must still
    // fall half a second after this call.
    source->Play(manager->UnpausedTimeAfter(0.5));
    Mix(1000);
    Frame();
    Mix(30000);
    const StereoWav wav = Finish();
    // The clock reads 400 at the call, so the sound starts at 22450. Counting from the update,
    // 1000 frames later, would give 23450.
    EXPECT_EQ(FirstSounding(wav.left), static_cast<long>(asked + 22050));
}

TEST_F(AudioSceneTest, StreamedClipGetsAnInstancePerCopyAndReusesEndedOnes)
{
    // Streamed from a resource file: 64 bytes of something else, then the WAV image.
    const std::vector<unsigned char> image = MakeWav(Cosine(440.0, 0.5, 4410), 1, 44100, 16);
    const std::string path = TempPath("stream.resS");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::vector<unsigned char> padding(64, 0xAB);
    std::fwrite(padding.data(), 1, padding.size(), file);
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);
    AudioClip* clip = ProduceObject<AudioClip>(kMemBaseObject);
    // Listed at once, so DestroyScene frees the clip even if an assertion below leaves the test
    // early.
    clips.push_back(clip);
    clip->SetStoredData(nullptr, 0, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16, AudioClip::kStreamFromDisc, false);
    // The offset of 64 skips the padding. Reading from the start of the file would find no WAV
    // header, so a wrong offset cannot pass unnoticed.
    clip->SetStreamedResource(EngineString(path.c_str()), 64, static_cast<int>(image.size()));
    clip->AwakeAfterLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(clip->IsStream());
    AudioSource* first = Source(clip);
    AudioSource* second = Source(clip);
    first->Play();
    EXPECT_EQ(clip->GetStreamInstanceCount(), 1u);
    EXPECT_TRUE(first->IsPlaying());
    // One stream has one read position, so two copies sounding together need an instance each, and
    // starting the second must not cut off the first.
    second->Play();
    EXPECT_EQ(clip->GetStreamInstanceCount(), 2u);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_TRUE(second->IsPlaying());
    Frame();
    Mix(44100);
    Frame();
    EXPECT_FALSE(first->IsPlaying());
    AudioSource* third = Source(clip);
    third->Play();
    // Both earlier copies ended within the 44100 frames mixed, so the third takes over an ended
    // instance and the count stays at 2. Nothing is mixed after it starts, so it adds nothing to
    // the WAV.
    EXPECT_EQ(clip->GetStreamInstanceCount(), 2u);
    EXPECT_TRUE(third->IsPlaying());
    // Two copies together are twice as loud as one.
    const StereoWav wav = Finish();
    std::remove(path.c_str());
    // Both copies start on the same frame and are in phase, so amplitudes add: 0.5 + 0.5 gives an
    // RMS of about 0.707. Measuring stops at 4410, the clip's length, to keep the silence after it
    // out of the mean.
    EXPECT_NEAR(Rms(wav.left, 0, 4410), 2 * kSourceToneRms, 2e-3);
}

TEST_F(AudioSceneTest, DecodedClipDropsItsBytesAfterCreation)
{
    AudioClip* clip = Tone(0.1);
    // WavClip has already run AwakeAfterLoad, which made the sound; the stored image is not kept
    // beside it.
    EXPECT_FALSE(clip->HasStoredBytes());
    EXPECT_NE(clip->GetSound(), nullptr);
    EXPECT_EQ(clip->GetSampleCount(), 4410u);
    EXPECT_EQ(clip->GetFrequency(), 44100);
    EXPECT_EQ(clip->GetChannelCount(), 1);
    EXPECT_EQ(clip->GetBitsPerSample(), 16);
    EXPECT_NEAR(clip->GetLength(), 0.1, 1e-3);
}

TEST_F(AudioSceneTest, RolloffModes)
{
    AudioSource* source = Source(nullptr);
    struct Case { int mode; float min, max, distance, expected; };
    // Logarithmic is min / distance, held at 1 inside min: 1 / 10 = 0.1. Linear is (max -
    // distance) / (max - min): (11 - 6) / 10 = 0.5, and 0 past max. Custom reads the curve at
    // distance / max: 20 / 40 = 0.5. The zero rows fix the edges: min 0 gives silence for
    // logarithmic, max 0 gives full level for custom.
    const Case cases[] = {
        {AudioSource::kRolloffLogarithmic, 1, 500, 10, 0.1f},
        {AudioSource::kRolloffLogarithmic, 1, 500, 0.5f, 1.0f},
        {AudioSource::kRolloffLogarithmic, 0, 500, 3, 0.0f},
        {AudioSource::kRolloffLinear, 1, 11, 6, 0.5f},
        {AudioSource::kRolloffLinear, 1, 11, 20, 0.0f},
        {AudioSource::kRolloffCustom, 1, 40, 20, 0.5f},
        {AudioSource::kRolloffCustom, 0, 0, 20, 1.0f},
    };
    Keyframe keys[] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
    // With both slopes at -1 the curve is a straight line from 1 to 0, so the custom rolloff
    // equals 1 - distance / max.
    keys[0].outSlope = keys[1].inSlope = -1.0f;
    keys[0].inSlope = keys[1].outSlope = -1.0f;
    source->GetRolloffCustomCurve().Assign(keys, keys + 2);
    for (const Case& c : cases)
    {
        source->SetRolloffMode(c.mode);
        // SetMaxDistance raises its value to the current min, so min goes to 0 first. Otherwise
        // the last row's max of 0 would become 1, the min left by the row before.
        source->SetMinDistance(0);
        source->SetMaxDistance(c.max);
        source->SetMinDistance(c.min);
        EXPECT_NEAR(source->CalculateRolloff(c.distance), c.expected, 1e-5) << c.mode << " at " << c.distance;
    }
}

TEST_F(AudioSceneTest, ThreeDimensionalSourcesAttenuateAndPanAgainstTheListener)
{
    struct Case { const char* name; Vector3f position; float panLevel; double left, right; };
    // At 1 m there is no attenuation, so the side rows show panning alone: all the level goes to
    // the near side and none to the far one. Pan level 0 gives both sides full level, as for a 2D
    // sound.
    const Case cases[] = {
        {"logarithmic at 10 m", Vector3f(0, 0, 10), 1.0f, 0.1 * kSourceToneRms, 0.1 * kSourceToneRms},
        {"at +x, louder right", Vector3f(1, 0, 0), 1.0f, 0.0, kSourceToneRms},
        {"at -x, louder left", Vector3f(-1, 0, 0), 1.0f, kSourceToneRms, 0.0},
        {"at +x with pan level 0", Vector3f(1, 0, 0), 0.0f, kSourceToneRms, kSourceToneRms},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Listener();
        AudioClip* clip = Tone(1.0, 0.5, 440.0, true);
        AudioSource* source = Source(clip, c.position);
        // A curve of one key has the same value at every distance, so the row's pan level holds
        // wherever the source stands.
        const Keyframe level(0.0f, c.panLevel);
        source->GetPanLevelCustomCurve().Assign(&level, &level + 1);
        source->SetDopplerLevel(0.0f);
        source->Play();
        Frame();
        Mix(44100);
        const StereoWav wav = Finish();
        EXPECT_NEAR(Rms(wav.left), c.left, 2e-3);
        EXPECT_NEAR(Rms(wav.right), c.right, 2e-3);
    }
}

TEST_F(AudioSceneTest, ApproachingSourceRisesByTheDopplerFactor)
{
    Listener();
    AudioClip* clip = Tone(1.0, 0.5, 440.0, true);
    AudioSource* source = Source(clip, Vector3f(0, 0, 5));
    // Raised by 340 / 306, the one-second clip would run out after about 39690 frames. Looping
    // keeps the tone going for the whole mix, and its 440 whole periods join without a break.
    source->SetLoop(true);
    source->Play();
    Frame();
    // 34 m/s towards the listener: (340 + 0) / (340 - 34) with the layer's speed of sound.
    const FMOD_VECTOR position{0, 0, 5}, velocity{0, 0, -34};
    // Set on the channel after the update, with no further update before the mix, so the source
    // does not replace this velocity with that of its unmoving object.
    ASSERT_EQ(source->GetChannel()->set3DAttributes(&position, &velocity), FMOD_OK);
    Mix(44100);
    const StereoWav wav = Finish();
    const double expected = 440.0 * 340.0 / 306.0;
    // One second is mixed and each period crosses zero twice, so half the crossings is the
    // frequency, about 488.9 Hz.
    EXPECT_NEAR(ZeroCrossings(wav.left) / 2.0, expected, 1.0);
}

TEST_F(AudioSceneTest, ListenerReportsItsPositionAndZeroVelocityWhenStill)
{
    AudioListener* listener = Listener(Vector3f(2, 3, 4));
    Frame();
    FMOD_VECTOR position, velocity, forward, up;
    manager->GetFMODSystem()->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    EXPECT_EQ(position.x, 2.0f);
    EXPECT_EQ(position.z, 4.0f);
    // The first update must not take the listener's placement at (2, 3, 4) for a movement from the
    // origin.
    EXPECT_EQ(velocity.x, 0.0f);
    EXPECT_EQ(forward.z, 1.0f);
    EXPECT_EQ(up.y, 1.0f);
    EXPECT_EQ(manager->GetActiveListener(), listener);
    // A newly added listener becomes the active one at once, but its position reaches the mixer
    // with the next update.
    AudioListener* second = Listener(Vector3f(-1, 0, 0));
    EXPECT_EQ(manager->GetActiveListener(), second);
    Frame();
    manager->GetFMODSystem()->get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
    EXPECT_EQ(position.x, -1.0f);
}

TEST_F(AudioSceneTest, SourceRoutingThroughItsGroups)
{
    AudioClip* clip = Tone(1.0);
    AudioSource* source = Source(clip);
    source->Play();
    FMOD::ChannelGroup* group = nullptr;
    ASSERT_EQ(source->GetChannel()->getChannelGroup(&group), FMOD_OK);
    // The chain runs from channel to dry group to wet group to a group of the manager; the checks
    // follow it upwards one parent at a time.
    EXPECT_EQ(group, source->GetDryGroup());
    FMOD::ChannelGroup* parent = nullptr;
    source->GetDryGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, source->GetWetGroup());
    source->GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetFXUseVolGroup());
    // Bypassing the listener's effects moves the wet group to the manager's group without effects
    // and leaves the dry group under it. Bypassing the source's own effects then lifts the dry
    // group past the wet one.
    source->SetBypassListenerEffects(true);
    source->GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetNoFXUseVolGroup());
    source->SetBypassEffects(true);
    source->GetDryGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetNoFXUseVolGroup());
}

TEST_F(AudioSceneTest, StopLeavesNoListAndOneShotsKeepTheSourcePlaying)
{
    AudioClip* clip = Tone(1.0);
    AudioSource* source = Source(clip);
    source->Play();
    source->PlayOneShot(*clip, 0.5f);
    EXPECT_TRUE(manager->IsInPlayingList(*source));
    // False stops the source's own clip and spares its one-shots, so the source must stay listed
    // for updates. True ends those as well, and then no list may still hold it.
    source->Stop(false);
    EXPECT_TRUE(manager->IsInPlayingList(*source));
    EXPECT_EQ(source->GetOneShots().size(), 1u);
    source->Stop(true);
    EXPECT_FALSE(manager->IsInPlayingList(*source));
    EXPECT_FALSE(manager->IsInPausedList(*source));
    EXPECT_FALSE(manager->IsScheduled(*source));
}

TEST_F(AudioSceneTest, GlobalPauseMovesPlayingSourcesAndResumesOnlyThoseItPaused)
{
    AudioClip* clip = Tone(1.0);
    AudioSource* playing = Source(clip);
    AudioSource* scriptPaused = Source(clip);
    AudioSource* oneShotOnly = Source(nullptr);
    playing->Play();
    scriptPaused->Play();
    scriptPaused->Pause();
    manager->SetPause(true);
    // Repeated on purpose: a second pause must not lose track of which sources the first one
    // paused.
    manager->SetPause(true);
    EXPECT_FALSE(playing->IsPlaying());
    EXPECT_TRUE(manager->IsInPausedList(*playing));
    // A one-shot started while paused files its source with the paused ones.
    oneShotOnly->PlayOneShot(*clip, 1.0f);
    EXPECT_TRUE(manager->IsInPausedList(*oneShotOnly));
    manager->SetPause(false);
    EXPECT_TRUE(playing->IsPlaying());
    EXPECT_FALSE(scriptPaused->IsPlaying());
    EXPECT_TRUE(manager->IsInPlayingList(*oneShotOnly));
    EXPECT_EQ(oneShotOnly->GetChannel(), nullptr);
    // Starts as true, so the false expected below has to come from getPaused.
    bool paused = true;
    ASSERT_EQ(oneShotOnly->GetOneShots()[0]->channel->getPaused(&paused), FMOD_OK);
    EXPECT_FALSE(paused);
}

TEST_F(AudioSceneTest, SettingsAreLimited)
{
    AudioSource* source = Source(nullptr);
    source->SetVolume(2.0f);
    EXPECT_EQ(source->GetVolume(), 1.0f);
    source->SetVolume(-1.0f);
    EXPECT_EQ(source->GetVolume(), 0.0f);
    source->SetPriority(300);
    EXPECT_EQ(source->GetPriority(), 255);
    source->SetDopplerLevel(9.0f);
    EXPECT_EQ(source->GetDopplerLevel(), 5.0f);
    source->SetMinDistance(4.0f);
    // A max below the current min is raised to it: 2 becomes 4.
    source->SetMaxDistance(2.0f);
    EXPECT_EQ(source->GetMaxDistance(), 4.0f);
    // A valid value to keep: the infinite and NaN pitches that follow must each log an error and
    // leave 1.5 in place.
    source->SetPitch(1.5f);
    source->SetPitch(std::numeric_limits<float>::infinity());
    source->SetPitch(std::nanf(""));
    EXPECT_EQ(source->GetPitch(), 1.5f);
    EXPECT_EQ(log.CountContaining("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"), 1u);
    EXPECT_EQ(log.CountContaining("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"), 1u);
    source->SetPitch(7.0f);
    // The limit of 3 is checked after CheckConsistency has run, not straight after the setter.
    source->CheckConsistency();
    EXPECT_EQ(source->GetPitch(), 3.0f);
}

TEST_F(AudioSceneTest, DisabledSourceWarnsAndDisabledAudioPlaysNothing)
{
    AudioClip* clip = Tone(1.0);
    AudioSource* source = Source(clip);
    source->SetEnabled(false);
    source->Play();
    source->PlayOneShot(*clip, 1.0f);
    // Play and PlayOneShot each log the warning once.
    EXPECT_EQ(log.CountContaining("Can not play a disabled audio source"), 2u);
    EXPECT_EQ(source->GetChannel(), nullptr);
    source->SetEnabled(true);
    manager->SetDisableAudio(true);
    source->Play();
    EXPECT_EQ(source->GetChannel(), nullptr);
}

TEST_F(AudioSceneTest, TimeSamplesPastTheEndIsRefused)
{
    AudioClip* clip = Tone(0.1);
    AudioSource* source = Source(clip);
    EXPECT_TRUE(source->SetSamplePosition(100));
    // The clip has 4410 samples, so 4409 is the last valid position. The refused call logs one
    // message and leaves the earlier 100 in place.
    EXPECT_FALSE(source->SetSamplePosition(4410));
    EXPECT_EQ(source->GetSamplePosition(), 100u);
    EXPECT_EQ(log.Count(), 1u);
    source->Play();
    // A position set before there is a channel is kept and becomes the starting point of Play.
    EXPECT_EQ(source->GetSamplePosition(), 100u);
}
}  // namespace

namespace
{
using namespace audiotest;

// The same scene (a 3D source left of the listener, a panned 2D source at pitch 1.3, a one-shot,
// a delayed start) written twice gives byte-identical files.
TEST_F(AudioSceneTest, TwoRunsOfASceneWriteByteIdenticalFiles)
{
    std::vector<unsigned char> runs[2];
    for (std::vector<unsigned char>& bytes : runs)
    {
        TearDown();
        SetUp();
        Listener();
        AudioSource* left = Source(Tone(0.5, 0.4, 330.0, true), Vector3f(-3, 0, 2));
        AudioSource* panned = Source(Tone(0.5, 0.3, 550.0));
        panned->SetPan2D(0.4f);
        panned->SetPitch(1.3f);
        left->Play();
        // A delay of 0.01 s, or 441 frames, so this start falls inside the first 1000-frame mix
        // instead of at its edge.
        panned->Play(-0.01);
        panned->PlayOneShot(*Tone(0.2, 0.2, 880.0), 0.7f);
        for (int frame = 0; frame < 30; ++frame)
        {
            Frame();
            Mix(1000);
        }
        bytes = Finish().bytes;
    }
    // 30 steps of 1000 frames at 8 bytes per stereo frame, plus the header. Without this check two
    // empty files would count as identical.
    ASSERT_GT(runs[0].size(), 30000u * 8);
    // Compared inside EXPECT_TRUE, so a failure does not print both files byte by byte.
    EXPECT_TRUE(runs[0] == runs[1]);
}
}  // namespace

namespace
{
using namespace audiotest;

TEST_F(AudioSceneTest, ListenerSetToTheFixedStepIsUpdatedOnlyThere)
{
    AudioListener* listener = Listener(Vector3f(1, 0, 0));
    listener->SetVelocityUpdateMode(1);
    // Moved before the first update, so the position read back tells which update sent it: 0 means
    // none did, and 7 the fixed step.
    listener->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(7, 0, 0));
    FMOD_VECTOR position;
    Frame();
    manager->GetFMODSystem()->get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
    EXPECT_EQ(position.x, 0.0f);
    manager->FixedUpdate();
    manager->GetFMODSystem()->get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
    EXPECT_EQ(position.x, 7.0f);
    EXPECT_EQ(listener->GetLastPosition().x, 7.0f);
}
}  // namespace

namespace
{
using namespace audiotest;

// The real-time clock of a run in play, moved by the test.
double gPlayClock = 10.0;
double PlayClock() { return gPlayClock; }

// What the mixer and the audio update could allocate with: containers (new_delete) and the kit's
// memory (FMOD).
std::uint64_t AudioAllocations() { return GetLabelAllocationCount(kMemNewDelete) + GetLabelAllocationCount(kMemFMOD); }

TEST_F(AudioSceneTest, AudioUpdatesInPlayAllocateNothing)
{
    // The counts come from the memory manager's labels. Where global new does not go through it,
    // container allocations would be missed and the test would pass without proving anything.
    if (!IsGlobalNewDeleteRouted())
        GTEST_SKIP() << "sanitizer build: containers allocate outside the memory manager";
    // Begins at the still clock's value, so changing the source makes no jump in time that the
    // first update would have to mix.
    gPlayClock = StillClock();
    TimeManager::SetRealtimeSource(&PlayClock);
    Listener(Vector3f(0, 0, 0));
    // Looping music in its groups, a 3D source with a script-style pan and pitch, a streamed clip
    // and a one-shot that ends while the updates are counted.
    AudioSource* music = Source(Tone(0.25, 0.3, 330.0));
    music->SetLoop(true);
    music->Play();
    AudioSource* spatial = Source(Tone(0.4, 0.3, 550.0, true), Vector3f(4, 0, 2));
    spatial->SetLoop(true);
    spatial->SetPitch(1.25f);
    spatial->Play();
    AudioSource* streamed = Source(Tone(0.3, 0.2, 220.0, false, AudioClip::kCompressedInMemory));
    streamed->SetLoop(true);
    streamed->Play();
    spatial->PlayOneShot(*Tone(0.5, 0.2, 880.0), 0.5f);

    auto frame = [&] {
        // Here the update itself mixes what the clock says has passed: 1/60 s is 735 frames, so
        // the 60 counted updates make 44100.
        gPlayClock += 1.0 / 60.0;
        Frame();
    };
    // The first updates make what the run keeps.
    for (int i = 0; i < 5; ++i)
        frame();
    const std::uint64_t clockBefore = Clock();
    const std::uint64_t before = AudioAllocations();
    for (int i = 0; i < 60; ++i)
        frame();
    // Both differences are taken before any expectation runs, so what the test framework allocates
    // is not counted.
    const std::uint64_t allocations = AudioAllocations() - before;
    const std::uint64_t mixed = Clock() - clockBefore;
    TimeManager::SetRealtimeSource(&StillClock);

    EXPECT_EQ(allocations, 0u);
    // The updates did mix the second that passed, and the one-shot ended inside it.
    EXPECT_NEAR(static_cast<double>(mixed), 44100.0, 2.0);
    EXPECT_TRUE(music->IsPlaying());
    const StereoWav wav = Finish();
    // The last tenth of a second must still sound, which shows that looping sources played on to
    // the end. The music alone has an RMS of about 0.21.
    EXPECT_GT(Rms(wav.left, wav.left.size() - 4410, wav.left.size()), 0.05);
}
}  // namespace
