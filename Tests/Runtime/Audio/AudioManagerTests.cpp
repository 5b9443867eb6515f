// The audio manager: start-up of the kit, the group tree, the master volume, pause ticks, sound
// creation and the player-loop entry points, measured in the WAV the kit writes.

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tests/Common/EngineClasses.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/External/FMOD/WavMeasure.h"

namespace
{
using namespace wavtest;

// Safe to repeat for each test, as the start-up it calls runs once per process.
void EnsureEngine()
{
    StartEngineClassesOnce();
}

// The time these tests run on. It moves only when a test assigns to it, which makes the number of
// mixed frames exact.
double& Clock()
{
    static double now = 0.0;
    return now;
}
// TimeManager takes a plain function, so the clock is reached through this wrapper.
double ReadClock() { return Clock(); }

// What the created-system hook gives the kit: drivers, a refused speaker mode, a WAV path.
struct KitSetUp
{
    int drivers = 1;
    FMOD_SPEAKERMODE driverMode = FMOD_SPEAKERMODE_STEREO;
    bool refuseSpeakerMode = false;
    std::string wavPath;
};
// Shares its name with the fixture's SetUp method, which hides it inside the class and the tests;
// there it has to be written ::SetUp().
KitSetUp& SetUp() { static KitSetUp setUp; return setUp; }
// Runs as the manager's system-created hook, so a test must fill in the settings before the
// manager awakes.
void ApplySetUp(FMOD::System& system)
{
    system.setDrivers(SetUp().drivers, 0, SetUp().driverMode);
    system.setSpeakerModeRefused(SetUp().refuseSpeakerMode);
    // Without a path the output is left alone, which lets the no-sound test see the manager's own
    // choice.
    if (!SetUp().wavPath.empty())
    {
        system.setOutput(FMOD_OUTPUTTYPE_WAVWRITER);
        system.setWavWriterPath(SetUp().wavPath.c_str());
    }
}

// Static storage, because the log callback is a plain function with no access to the fixture. It
// outlives a test and is cleared in the fixture's SetUp.
std::vector<std::string>& LogEntries() { static std::vector<std::string> entries; return entries; }
void RecordLog(const char* message, const char*, LogType) { LogEntries().push_back(message); }

// Owns one manager at a time. A test may set configure, calls Start, and ends with Stop or Finish;
// TearDown stops whatever is still running.
class AudioManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngine();
        ::SetUp() = KitSetUp();
        // The start value is arbitrary, as tests only add to it and the manager mixes the time
        // elapsed.
        Clock() = 10.0;
        TimeManager::SetRealtimeSource(&ReadClock);
        AudioManager::SetSystemCreatedHook(&ApplySetUp);
        LogEntries().clear();
        // The old callback must be fetched before it is replaced, so that TearDown can put it
        // back.
        previousLog = GetLogCallback();
        SetLogCallback(&RecordLog, true);
    }
    void TearDown() override
    {
        // The manager goes first, while the clock source and the log callback it may use are still
        // installed.
        Stop();
        SetLogCallback(previousLog, false);
        AudioManager::SetSystemCreatedHook(nullptr);
        TimeManager::SetRealtimeSource(nullptr);
        if (!::SetUp().wavPath.empty())
            std::remove(::SetUp().wavPath.c_str());
    }
    // The order matters. The WAV path is set before the hook can read it, Reset comes before
    // configure so that it cannot undo the test's settings, and AwakeAfterLoad comes last because
    // it starts the kit with those settings.
    AudioManager& Start(bool wav = true)
    {
        if (wav)
            ::SetUp().wavPath = TempPath("manager.wav");
        manager = ProduceObject<AudioManager>(kMemManager);
        manager->Reset();
        configure(*manager);
        SetManagerInContext(ManagerContext::kAudioManager, manager);
        manager->AwakeAfterLoad(kDefaultAwakeFromLoad);
        return *manager;
    }
    // Does nothing if there is no manager, so TearDown may call it after a test has already
    // stopped. The context entry is cleared before the object is destroyed, so the context never
    // points to a dead manager.
    void Stop()
    {
        if (manager == nullptr)
            return;
        SetManagerInContext(ManagerContext::kAudioManager, nullptr);
        DestroySingleObject(manager);
        manager = nullptr;
    }
    // The manager is destroyed first so that the recording is complete before it is read. It needs
    // a manager started with wav = true, since otherwise the path is empty.
    StereoWav Finish()
    {
        Stop();
        return ReadStereoWav(::SetUp().wavPath);
    }
    // Makes a one-second 440 Hz sine of amplitude 0.5 as a 16-bit WAV in memory and has the
    // manager create a sound from it. Each call replaces the bytes held in the member tone.
    FMOD::Sound* Tone(FMOD_MODE mode = FMOD_LOOP_NORMAL)
    {
        tone = MakeWav(Sine(440.0, 0.5, 44100), 1, 44100, 16);
        FMOD_CREATESOUNDEXINFO info{};
        // The kit expects the structure's size here, and the length is needed because a memory
        // block has no end of its own.
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(tone.size());
        FMOD::Sound* sound = manager->CreateSound(reinterpret_cast<const char*>(tone.data()), info, FMOD_OPENMEMORY | mode, false);
        EXPECT_NE(sound, nullptr);
        return sound;
    }
    // Counts entries that contain the text; an entry with the text in it twice still counts once.
    std::size_t LogCount(const std::string& text) const
    {
        std::size_t count = 0;
        for (const std::string& entry : LogEntries())
            count += entry.find(text) != std::string::npos;
        return count;
    }

    AudioManager* manager = nullptr;
    // Runs inside Start between Reset and AwakeAfterLoad. The default does nothing, so a test that
    // leaves it alone gets the Reset values.
    std::function<void(AudioManager&)> configure = [](AudioManager&) {};
    // Keeps the WAV bytes alive beyond the call to Tone.
    std::vector<unsigned char> tone;
    LogEntryHandler previousLog = nullptr;
};

// The buffer starts zeroed, so a failed getName gives an empty string and not garbage.
std::string GroupName(FMOD::ChannelGroup* group)
{
    char name[64] = {};
    group->getName(name, sizeof(name));
    return name;
}

// Pins the stored layout of the manager's settings and checks that a second manager reads them
// back.
TEST_F(AudioManagerTest, StoredFormIsFourFloatsTwoIntegersAndAByteWithoutPadding)
{
    AudioManager& audio = Start(false);
    audio.SetVolume(0.25f);
    audio.SetSpeakerMode(FMOD_SPEAKERMODE_5POINT1);
    audio.SetDSPBufferSize(512);
    audio.SetDisableAudio(true);
    std::vector<UInt8> bytes;
    {
        dynamic_array<UInt8> buffer(kMemSerialization);
        MemoryCacheWriter writer(buffer);
        BinaryWriteTransfer transfer;
        transfer.SetCachedWriter(writer);
        audio.TransferWrite(transfer);
        EXPECT_TRUE(transfer.CompleteWriting());
        bytes.assign(buffer.begin(), buffer.end());
    }
    // Four floats (16), two integers (8) and one byte make 25; padding after the byte would make
    // it 28.
    ASSERT_EQ(bytes.size(), 25u);
    float volume;
    SInt32 speaker, buffer;
    std::memcpy(&volume, bytes.data(), 4);
    // The speaker mode follows the four floats, hence offset 16.
    std::memcpy(&speaker, bytes.data() + 16, 4);
    std::memcpy(&buffer, bytes.data() + 20, 4);
    EXPECT_EQ(volume, 0.25f);
    EXPECT_EQ(speaker, FMOD_SPEAKERMODE_5POINT1);
    EXPECT_EQ(buffer, 512);
    EXPECT_EQ(bytes[24], 1);

    // The fixture tracks only its own manager, so this one is destroyed by hand at the end of the
    // test.
    AudioManager* copy = ProduceObject<AudioManager>(kMemManager);
    {
        MemoryCacheReader reader(bytes.data(), bytes.size());
        BinaryReadTransfer transfer;
        transfer.SetCachedReader(reader, 0, bytes.size());
        copy->TransferRead(transfer);
        EXPECT_EQ(transfer.EndReading(), bytes.size());
    }
    EXPECT_EQ(copy->GetVolume(), 0.25f);
    EXPECT_EQ(copy->GetSpeakerMode(), FMOD_SPEAKERMODE_5POINT1);
    EXPECT_EQ(copy->GetSpeedOfSound(), 347.0f);
    DestroySingleObject(copy);
}

// Checks the name and parent of each group: a UseVol group hangs below its IgnoreVol group, which
// hangs below the master group.
TEST_F(AudioManagerTest, StartUpBuildsTheGroupTree)
{
    AudioManager& audio = Start(false);
    ASSERT_NE(audio.GetFMODSystem(), nullptr);
    struct Case { FMOD::ChannelGroup* group; const char* name; FMOD::ChannelGroup* parent; };
    const Case cases[] = {
        {audio.GetFXIgnoreVolGroup(), "FX_IgnoreVol", audio.GetMasterGroup()},
        {audio.GetFXUseVolGroup(), "FX_UseVol", audio.GetFXIgnoreVolGroup()},
        {audio.GetNoFXIgnoreVolGroup(), "NoFX_IgnoreVol", audio.GetMasterGroup()},
        {audio.GetNoFXUseVolGroup(), "NoFX_UseVol", audio.GetNoFXIgnoreVolGroup()},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.group, nullptr);
        EXPECT_EQ(GroupName(c.group), c.name);
        FMOD::ChannelGroup* parent = nullptr;
        c.group->getParentGroup(&parent);
        EXPECT_EQ(parent, c.parent) << c.name;
    }
    unsigned int size = 0;
    audio.GetFMODSystem()->getStreamBufferSize(&size, nullptr);
    EXPECT_EQ(size, 64000u);
    EXPECT_EQ(LogEntries().size(), 0u);
}

// Both ways of having no audio must still give a working manager, with its groups built and sounds
// playable.
TEST_F(AudioManagerTest, NoDriversOrDisabledAudioRunsTheNoSoundOutput)
{
    for (int variant = 0; variant < 2; ++variant)
    {
        SCOPED_TRACE(variant == 0 ? "no drivers" : "disabled");
        ::SetUp() = KitSetUp();
        ::SetUp().drivers = variant == 0 ? 0 : 1;
        // The variant is captured by value, so the stored function does not depend on the loop
        // variable.
        configure = [variant](AudioManager& audio) { audio.SetDisableAudio(variant == 1); };
        AudioManager& audio = Start(false);
        // Starts at a value that is no real output type, so a query that writes nothing cannot
        // pass.
        FMOD_OUTPUTTYPE output = -1;
        audio.GetFMODSystem()->getOutput(&output);
        EXPECT_EQ(output, FMOD_OUTPUTTYPE_NOSOUND);
        EXPECT_NE(audio.GetNoFXUseVolGroup(), nullptr);
        EXPECT_NE(audio.PlaySoundPaused(Tone()), nullptr);
        // Each round must stop its manager, because the next Start overwrites the pointer.
        Stop();
    }
}

// Compares the mode stored in the settings with the mode the kit ends up in, for different
// drivers.
TEST_F(AudioManagerTest, SpeakerModeIsClampedToTheDriversExceptSeven)
{
    struct Case { int stored; FMOD_SPEAKERMODE driver; bool refused; int expected; };
    // In order: 5.1 is cut to the stereo driver, mono is below the driver's mode and stays, the
    // SRS matrix mode passes unclamped, and quad falls back to stereo because the kit refuses the
    // mode.
    const Case cases[] = {
        {FMOD_SPEAKERMODE_5POINT1, FMOD_SPEAKERMODE_STEREO, false, FMOD_SPEAKERMODE_STEREO},
        {FMOD_SPEAKERMODE_MONO, FMOD_SPEAKERMODE_STEREO, false, FMOD_SPEAKERMODE_MONO},
        {FMOD_SPEAKERMODE_SRS5_1_MATRIX, FMOD_SPEAKERMODE_STEREO, false, FMOD_SPEAKERMODE_SRS5_1_MATRIX},
        {FMOD_SPEAKERMODE_QUAD, FMOD_SPEAKERMODE_5POINT1, true, FMOD_SPEAKERMODE_STEREO},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        ::SetUp() = KitSetUp();
        ::SetUp().driverMode = c.driver;
        ::SetUp().refuseSpeakerMode = c.refused;
        // Cleared per case, so a fallback message from one case is not counted in another.
        LogEntries().clear();
        configure = [&](AudioManager& audio) { audio.SetSpeakerMode(c.stored); };
        AudioManager& audio = Start(false);
        FMOD_SPEAKERMODE mode = -1;
        audio.GetFMODSystem()->getSpeakerMode(&mode);
        EXPECT_EQ(mode, c.expected);
        // This getter keeps reporting the mode that was asked for, even where the kit runs in
        // another one.
        EXPECT_EQ(audio.GetInitializedSpeakerMode(), c.stored);
        EXPECT_EQ(LogCount("Falling back to stereo."), c.refused ? 1u : 0u);
        Stop();
    }
}

// Plays the same tone through a UseVol and an IgnoreVol group at once, each panned to its own
// side, so one recording shows both levels.
TEST_F(AudioManagerTest, MasterVolumeActsOnTheUseVolGroupsOnly)
{
    configure = [](AudioManager& audio) { audio.SetVolume(0.5f); };
    AudioManager& audio = Start();
    FMOD::Channel* used = audio.PlaySoundPaused(Tone());
    FMOD::Channel* ignored = audio.PlaySoundPaused(Tone());
    // Group and pan are set while the channel is still paused, so no frame is mixed with the wrong
    // routing.
    used->setChannelGroup(audio.GetFXUseVolGroup());
    used->setPan(-1.0f);  // left only
    ignored->setChannelGroup(audio.GetNoFXIgnoreVolGroup());
    ignored->setPan(1.0f);  // right only
    used->setPaused(false);
    ignored->setPaused(false);
    // One second of clock time makes the next update mix 44100 frames.
    Clock() += 1.0;
    AudioManagerUpdate(audio);
    const StereoWav wav = Finish();
    ASSERT_EQ(wav.left.size(), 44100u);
    // The left tone is scaled by the master volume: 0.5 * 0.5 = 0.25, an RMS of about 0.177. The
    // right one keeps 0.5, about 0.354.
    EXPECT_NEAR(Rms(wav.left), 0.25 / std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(Rms(wav.right), 0.5 / std::sqrt(2.0), 1e-3);
}

// Ties the DSP clock to the test clock: 0.5 s at 44100 Hz is 22050 ticks.
TEST_F(AudioManagerTest, UpdateMixesTheRealTimeElapsedAndPauseCountsItsTicks)
{
    AudioManager& audio = Start(false);
    Clock() += 0.5;
    AudioManagerUpdate(audio);
    EXPECT_EQ(audio.GetDSPClock(), 22050u);
    AudioManagerFixedUpdate(audio);  // walks no component yet, and mixes nothing
    EXPECT_EQ(audio.GetDSPClock(), 22050u);

    AudioManagerSetPause(audio, true);
    AudioManagerSetPause(audio, true);  // twice changes nothing
    EXPECT_TRUE(audio.IsPaused());
    // A sound played while paused starts paused.
    FMOD::Channel* channel = audio.PlaySoundPaused(Tone());
    bool paused = false;
    channel->getPaused(&paused);
    EXPECT_TRUE(paused);
    Clock() += 1.0;
    AudioManagerUpdate(audio);
    AudioManagerSetPause(audio, false);
    AudioManagerSetPause(audio, false);
    // The second was spent paused, so it counts 44100 ticks; the repeated calls must neither
    // restart nor double that count.
    EXPECT_EQ(audio.GetPausedTicks(), 44100u);
    // The DSP clock keeps running through the pause: 22050 + 44100 = 66150.
    EXPECT_EQ(audio.GetDSPClock(), 66150u);
}

// Covers three paths of CreateSound: a file whose name is not plain ASCII, data that no decoder
// accepts, and the record left behind by both.
TEST_F(AudioManagerTest, SoundCreationConvertsPathsRetriesAsMPEGAndRecordsFailures)
{
    AudioManager& audio = Start(false);
    // The escapes are the UTF-8 bytes of an accented letter, and there is a space in the name as
    // well.
    const std::string path = TempPath("clip \xC3\xA9t\xC3\xA9.wav");
    const auto wav = MakeWav(Sine(440, 0.5, 4410), 1, 44100, 16);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(wav.data(), 1, wav.size(), f);
    std::fclose(f);

    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    FMOD::Sound* sound = audio.CreateSound(path.c_str(), info, FMOD_LOOP_NORMAL, false);
    ASSERT_NE(sound, nullptr);
    FMOD_MODE mode = 0;
    sound->getMode(&mode);
    // Both loop bits are masked out together, which shows that the sound has looping off although
    // FMOD_LOOP_NORMAL was requested.
    EXPECT_EQ(mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL), FMOD_LOOP_OFF);
    std::remove(path.c_str());

    FMOD_CREATESOUNDEXINFO mpeg{};
    mpeg.cbsize = sizeof(mpeg);
    mpeg.suggestedsoundtype = FMOD_SOUND_TYPE_MPEG;
    mpeg.length = 64;
    const std::vector<unsigned char> garbage(64, 0x5A);
    EXPECT_EQ(audio.CreateSound(reinterpret_cast<const char*>(garbage.data()), mpeg, FMOD_OPENMEMORY | FMOD_CREATESTREAM, true), nullptr);
    EXPECT_EQ(audio.GetLastError(), FMOD_ERR_FORMAT);
    EXPECT_EQ(std::string(audio.GetLastErrorString().c_str()), "Unsupported file or audio format.");
    EXPECT_EQ(LogEntries().size(), 0u) << "creation failures are not logged";

    const auto& log = audio.GetFMODSystem()->getCreateSoundLog();
    // One entry for the file and two for the MPEG data, which is offered as AudioQueue first and
    // as MPEG after that.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].name, path);
    // The kit is asked with the Unicode flag, yet the log shows the name equal to the UTF-8 path
    // that was passed in.
    EXPECT_NE(log[0].mode & FMOD_UNICODE, 0u);
    EXPECT_EQ(log[1].suggestedType, FMOD_SOUND_TYPE_AUDIOQUEUE);
    EXPECT_EQ(log[2].suggestedType, FMOD_SOUND_TYPE_MPEG);
    // The caller's structure still holds its zero here after both attempts.
    EXPECT_EQ(mpeg.audioqueuepolicy, 0);
}

// Looks the class up in the registry by its ID, then checks that a produced object really has the
// manager's dynamic type.
TEST_F(AudioManagerTest, ClassIsRegisteredWithItsCode)
{
    EXPECT_NE(ClassIDToClassRecord(ClassID(AudioManager)), nullptr);
    Object* created = ProduceObject<AudioManager>(kMemManager);
    EXPECT_NE(dynamic_cast<AudioManager*>(created), nullptr);
    DestroySingleObject(created);
}
}  // namespace
