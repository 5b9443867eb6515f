/*
 * Owns the FMOD system: opens and closes it, builds the channel groups that sources play into,
 * creates sounds and channels, and ticks listeners, sources and the mixer every frame.
 * AwakeAfterLoad opens the system, or reloads it when the speaker mode has changed, and then
 * applies the volume and 3D settings. A source sits in the playing or the paused list through one
 * node and in the scheduled list through another. The DSP clock runs on during a pause, so paused
 * ticks are counted and scheduled times are shifted by them.
 */
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cstdlib>
#include <string>

#include "Runtime/Allocator/LabelAllocationCounts.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClassRegistrations.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Misc/PlayerLoopSteps.h"
#include "Runtime/Misc/PlayerSteps.h"

namespace
{
// Given to System::init as the greatest number of channels that can play at once, virtual ones
// included.
const int kChannelCount = 100;
// Length of the reader array made in advance; another length is made when it is first asked for.
const unsigned int kReaderArrayLength = 4096;
const int kRigidbodyClassID = 54;
const unsigned int kStreamBufferBytes = 64000;
const int kDSPBufferCount = 4;
// When none of these bits is set, the name handed to CreateSound is a file path and needs
// converting to UTF-16.
const FMOD_MODE kNameIsNotAPath = FMOD_OPENUSER | FMOD_OPENMEMORY | FMOD_UNICODE | FMOD_OPENMEMORY_POINT;

AudioManager::SystemCreatedHook gSystemCreatedHook = nullptr;

// Every kit failure reaches the log as an error with an empty source-file name.
void LogKitError(const std::string& message) { DebugStringToFile(message.c_str(), 0, "", 0, LogModeError); }

// These three functions form one set: the kit hands blocks from one to another, so label and
// 16-byte alignment have to agree between them, also when a block is resized.
void* AllocateForKit(unsigned int size, FMOD_MEMORY_TYPE, const char*)
{
    CountLabelAllocation(kMemFMOD);
    return ORVEL_MALLOC_ALIGNED(kMemFMOD, size, 16);
}
void* ReallocateForKit(void* pointer, unsigned int size, FMOD_MEMORY_TYPE, const char*)
{
    CountLabelAllocation(kMemFMOD);
    return ORVEL_REALLOC_ALIGNED(kMemFMOD, pointer, size, 16);
}
void FreeForKit(void* pointer, FMOD_MEMORY_TYPE, const char*) { ORVEL_FREE(kMemFMOD, pointer); }

// The audio device list changed: switch to the default device.
FMOD_RESULT OnAudioDeviceListChanged(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void*, void*)
{
    if (type != FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return FMOD_OK;
    int drivers = 0;
    FMOD_RESULT result = system->getNumDrivers(&drivers);
    if (result != FMOD_OK)
        return result;
    // With no device left there is nothing to switch to, so the output stays as it is.
    if (drivers == 0)
        return FMOD_OK;
    result = system->setDriver(0);
    if (result != FMOD_OK)
    {
        std::string message =
            "Default audio device was changed, but the audio system failed to initialize it (";
        message += FMOD_ErrorString(result);
        message += "). This may be because the audio device that Orvel was started on and the device switched to have "
                   "different sampling rates or speaker configurations. To get sound back you can either adjust the "
                   "sampling rate on the new device (on Windows using the control panel, on Mac via the Audio MIDI "
                   "Setup application), switch back to the old device or restart Orvel.";
        LogKitError(message);
    }
    return result;
}
}  // namespace

// Makes no kit object. The system is opened by AwakeAfterLoad, once the stored speaker mode,
// buffer size and disable flag have been read.
AudioManager::AudioManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_Volume(1.0f)
    , m_AppliedVolume(1.0f)
    , m_RolloffScale(1.0f)
    , m_IsPaused(false)
    , m_SpeedOfSound(347.0f)
    , m_DopplerFactor(1.0f)
    , m_System(nullptr)
    , m_MasterGroup(nullptr)
    , m_FXIgnoreVolGroup(nullptr)
    , m_FXUseVolGroup(nullptr)
    , m_NoFXIgnoreVolGroup(nullptr)
    , m_NoFXUseVolGroup(nullptr)
    , m_SpeakerMode(FMOD_SPEAKERMODE_STEREO)
    , m_InitializedSpeakerMode(FMOD_SPEAKERMODE_STEREO)
    , m_DriverCaps(0)
    , m_DriverSpeakerMode(FMOD_SPEAKERMODE_STEREO)
    , m_DSPBufferSize(0)
    , m_LastError(0)
    , m_PausedTicks(0)
    , m_PauseStartTicks(0)
    , m_DisableAudio(false)
    , m_ClockStart(0.0)
    , m_ScratchBuffers(nullptr)
{
}

// CloseAudioSystem closes the system but keeps the object for reopening, so the release follows
// here. Closing comes first because sources, groups and clips must give up their kit objects while
// the system still exists.
AudioManager::~AudioManager()
{
    CloseAudioSystem();
    if (m_System != nullptr)
        m_System->release();
    m_System = nullptr;
    m_Sources.Clear();
    m_PausedSources.Clear();
    m_Listeners.Clear();
    m_ScheduledSources.Clear();
}

// For callers without a manager at hand: the error is logged but, unlike in Check, not stored as
// the last error.
void LogAudioKitError(FMOD_RESULT result)
{
    if (result != FMOD_OK)
        DebugStringToFile(FMOD_ErrorString(result), 0, "", 0, LogModeError);
}

AudioManager* GetAudioManagerPtr()
{
    return dynamic_cast<AudioManager*>(GetManagerFromContext(ManagerContext::kAudioManager));
}

void AudioManager::SetSystemCreatedHook(SystemCreatedHook hook) { gSystemCreatedHook = hook; }

void AudioManager::StoreError(FMOD_RESULT result)
{
    m_LastError = result;
    m_LastErrorString = FMOD_ErrorString(result);
}

// Logs and stores a failure, and returns whether the call worked so that calls can be chained. An
// empty message logs the kit's error text alone.
bool AudioManager::Check(FMOD_RESULT result, const char* message)
{
    if (result == FMOD_OK)
        return true;
    LogKitError(std::string(message) + FMOD_ErrorString(result));
    StoreError(result);
    return false;
}

// Output type, speaker mode and buffer size are set before System::init, because the kit fixes
// them when it opens the output. A false return leaves the system created but not initialized,
// which is the state the other methods test for.
bool AudioManager::InitOutput()
{
    int drivers = 0;
    if (!Check(m_System->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // Without a device, or with audio disabled, the system still runs on a silent output, so clips
    // and sources go on working and keep their timing.
    if (drivers == 0 || m_DisableAudio)
    {
        if (!Check(m_System->setOutput(FMOD_OUTPUTTYPE_NOSOUND), "FMOD failed to initialize nosound device ... "))
            return false;
    }
    int driver = 0;
    m_System->getDriver(&driver);
    FMOD_CAPS caps = 0;
    FMOD_SPEAKERMODE driverMode = FMOD_SPEAKERMODE_STEREO;
    if (!Check(m_System->getDriverCaps(driver, &caps, nullptr, nullptr, &driverMode), "FMOD failed to get driver capabilities ... "))
        return false;
    m_DriverCaps = caps;
    m_DriverSpeakerMode = driverMode;

    int mode = m_SpeakerMode;
    // The modes are ordered from fewer speakers to more, so a project set to 5.1 on a stereo
    // device opens in stereo. The SRS matrix mode is exempt: it has the highest value but is made
    // to be carried over stereo outputs.
    if (m_DriverSpeakerMode < mode && mode != FMOD_SPEAKERMODE_SRS5_1_MATRIX)
        mode = m_DriverSpeakerMode;
    if (m_System->setSpeakerMode(mode) != FMOD_OK)
    {
        LogKitError("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        if (!Check(m_System->setSpeakerMode(FMOD_SPEAKERMODE_STEREO), "FMOD failed to set speaker mode ... "))
            return false;
    }
    const bool profiling = HasCommandLineArgument("fmodprofiler");

    // Handed to init as extra driver data. Without player settings it falls back to category 1
    // with mixing forced on.
    FMOD_IPHONE_EXTRADRIVERDATA session{};
    const PlayerSettings* settings = GetPlayerSettings();
    session.sessionCategory = settings ? settings->GetAudioSessionCategory() : 1;
    session.forceSpeakerOutput = false;
    session.forceMixWithOthers = settings ? settings->GetForceMixWithOthers() : true;

    // Zero keeps the kit's own default. A size of 512 with 4 buffers queues 2048 samples, about 46
    // ms at 44100 Hz; a smaller size lowers latency but leaves the mixer less time.
    if (m_DSPBufferSize != 0 &&
        !Check(m_System->setDSPBufferSize(static_cast<unsigned int>(m_DSPBufferSize), kDSPBufferCount),
            "FMOD failed to set DSP Buffer size ... "))
        return false;
    return Check(m_System->init(kChannelCount, profiling ? FMOD_INIT_ENABLE_PROFILE : FMOD_INIT_NORMAL, &session),
        "FMOD failed to initialize ... ");
}

// Returns false at the first step that fails, with the error logged and stored. It can run again
// after CloseAudioSystem, and then reuses the system object.
bool AudioManager::InitAudioSystem()
{
    const EngineString level = GetCommandLineArgumentValue("fmoddebuglevel");
    // A value that does not begin with a number parses to 0, the same as leaving the argument out.
    FMOD::Debug_SetLevel(level.empty() ? 0u : static_cast<unsigned int>(std::strtol(level.c_str(), nullptr, 10)));

    // Runs once per system object. The memory functions must be in place before the first kit
    // object is created, or blocks would be freed by an allocator that did not make them.
    if (m_System == nullptr)
    {
        FMOD::Memory_Initialize(nullptr, 0, &AllocateForKit, &ReallocateForKit, &FreeForKit, FMOD_MEMORY_ALL);
        if (!Check(FMOD::System_Create(&m_System), "FMOD failed to initialize ... "))
        {
            m_System = nullptr;
            return false;
        }
        // The hook sees the system before init, while settings that init fixes can still be
        // changed. A reload does not call it again.
        if (gSystemCreatedHook != nullptr)
            gSystemCreatedHook(*m_System);
    }
    if (!InitOutput())
        return false;
    m_ClockStart = TimeManager::GetRealtimeSinceStartup();
    if (!Check(m_System->setStreamBufferSize(kStreamBufferBytes, FMOD_TIMEUNIT_RAWBYTES), "FMOD failed to initialize ... "))
        return false;
    if (!Check(m_System->setCallback(&OnAudioDeviceListChanged), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!Check(m_System->set3DRolloffCallback(&AudioRolloffCallback), "FMOD failed to setup channel callbacks ... "))
        return false;

    const char* const kGroupsFailed = "FMOD failed to setup channel groups ... ";
    // Builds two branches below the master group, each a volume-ignoring group with a
    // volume-following group inside it. SetVolume acts on the inner groups only, while a filter on
    // FX_IgnoreVol hears both effect groups, since the inner one mixes through it. The chain stops
    // at the first failure and leaves the groups after it null.
    if (!Check(m_System->getMasterChannelGroup(&m_MasterGroup), kGroupsFailed) ||
        !Check(m_System->createChannelGroup("FX_IgnoreVol", &m_FXIgnoreVolGroup), kGroupsFailed) ||
        !Check(m_System->createChannelGroup("FX_UseVol", &m_FXUseVolGroup), kGroupsFailed) ||
        !Check(m_System->createChannelGroup("NoFX_IgnoreVol", &m_NoFXIgnoreVolGroup), kGroupsFailed) ||
        !Check(m_System->createChannelGroup("NoFX_UseVol", &m_NoFXUseVolGroup), kGroupsFailed) ||
        !Check(m_MasterGroup->addGroup(m_FXIgnoreVolGroup), kGroupsFailed) ||
        !Check(m_FXIgnoreVolGroup->addGroup(m_FXUseVolGroup), kGroupsFailed) ||
        !Check(m_MasterGroup->addGroup(m_NoFXIgnoreVolGroup), kGroupsFailed) ||
        !Check(m_NoFXIgnoreVolGroup->addGroup(m_NoFXUseVolGroup), kGroupsFailed))
        return false;
    // Stores the mode asked for, not the one the device allowed. With the reduced mode here, a 5.1
    // project on a stereo device would look changed at each AwakeAfterLoad and reload the system
    // every time.
    m_InitializedSpeakerMode = m_SpeakerMode;
    return true;
}

namespace
{
// Gathers the pointers into a vector before the caller acts on them; an ID that no longer resolves
// to a T is left out.
template<class T>
std::vector<T*> AllObjectsOf()
{
    std::vector<SInt32> ids;
    Object::FindAllDerivedObjects(T::GetClassIDStatic(), &ids, true);
    std::vector<T*> objects;
    for (SInt32 id : ids)
        if (T* object = dynamic_cast<T*>(Object::IDToPointer(id)))
            objects.push_back(object);
    return objects;
}
}

// Tears down from the users to the system: sources, then groups, then the clips' sounds, then the
// system. m_System stays set afterwards, so InitAudioSystem can open the same object again.
void AudioManager::CloseAudioSystem()
{
    if (m_System == nullptr)
    {
        delete m_ScratchBuffers;
        m_ScratchBuffers = nullptr;
        return;
    }
    for (AudioSource* source : AllObjectsOf<AudioSource>())
        source->Cleanup();
    // Each inner group is released before the group that holds it. The pointers become null so
    // that SetVolume skips them until new groups exist.
    for (FMOD::ChannelGroup** group : {&m_FXUseVolGroup, &m_FXIgnoreVolGroup, &m_NoFXUseVolGroup, &m_NoFXIgnoreVolGroup})
    {
        if (*group != nullptr)
            (*group)->release();
        *group = nullptr;
    }
    // The master group belongs to the system, so it is forgotten and not released.
    m_MasterGroup = nullptr;
    for (AudioClip* clip : AllObjectsOf<AudioClip>())
        clip->ReleaseSounds();
    m_System->close();
    // Deleted after the close, since filter callbacks on the mixer fetch their arrays from here
    // until the system has stopped.
    delete m_ScratchBuffers;
    m_ScratchBuffers = nullptr;
}

// Rebuilds in order of need: the system and its groups, then the clips' sounds, then the sources
// that play them, and last the listeners, whose filters go on the new FX_IgnoreVol group. It
// returns nothing, so a caller has to test whether the system is initialized.
void AudioManager::ReloadAudioSystem()
{
    CloseAudioSystem();
    InitAudioSystem();
    CreateScratchBuffers();
    for (AudioClip* clip : AllObjectsOf<AudioClip>())
        clip->Reload();
    for (MonoBehaviour* behaviour : AllObjectsOf<MonoBehaviour>())
        if (AudioCustomFilter* filter = GetAudioCustomFilter(*behaviour, true))
            if (FMOD::DSP* dsp = filter->GetOrCreateDSP())
                dsp->setBypass(!behaviour->GetEnabled());
    for (AudioSource* source : AllObjectsOf<AudioSource>())
        source->AwakeAfterLoad(kDefaultAwakeFromLoad);
    for (AudioListener* listener : m_Listeners.Snapshot())
        listener->ApplyFilters();
}

// ---- Lists ------------------------------------------------------------------------------------------

void AudioManager::MoveSourceToList(AudioSource& source, bool paused)
{
    (paused ? m_PausedSources : m_Sources).PushBack(source.GetPlayingNode());
}

// The sign of the time chooses its meaning in StartScheduledSources: above zero it is a point in
// unpaused DSP time, below zero a delay from the moment of starting, and zero means at once.
// Nothing starts before the next Update.
void AudioManager::ScheduleSource(AudioSource& source, double time)
{
    source.SetScheduledTime(time);
    m_ScheduledSources.PushBack(source.GetScheduledNode());
}

// Both nodes are unlinked, because a source can be waiting in the scheduled list while its other
// node is in the playing or paused list.
void AudioManager::RemoveSource(AudioSource& source)
{
    source.GetPlayingNode().RemoveFromList();
    source.GetScheduledNode().RemoveFromList();
}

bool AudioManager::IsInPlayingList(const AudioSource& source) const
{
    return m_Sources.Contains(const_cast<AudioSource&>(source).GetPlayingNode());
}
bool AudioManager::IsInPausedList(const AudioSource& source) const
{
    return m_PausedSources.Contains(const_cast<AudioSource&>(source).GetPlayingNode());
}
bool AudioManager::IsScheduled(const AudioSource& source) const
{
    return m_ScheduledSources.Contains(const_cast<AudioSource&>(source).GetScheduledNode());
}

// Returns 1 for the fixed step when the object or one of its parents has a rigid body, else 2 for
// the frame. A listener on a camera parented to a rigid-body car gets 1, as physics moves it in
// fixed steps and per-frame sampling would give an uneven velocity.
int AudioManager::GetVelocityUpdateMode(GameObject& gameObject)
{
    for (Transform* t = gameObject.QueryComponent<Transform>(); t != nullptr; t = t->GetParent())
    {
        GameObject* owner = t->GetGameObjectPtr();
        if (owner != nullptr && owner->QueryComponentDerivedFrom(kRigidbodyClassID) != nullptr)
            return 1;
    }
    // An object without a transform never enters the loop, so its own rigid body is looked for
    // here.
    if (gameObject.QueryComponent<Transform>() == nullptr && gameObject.QueryComponentDerivedFrom(kRigidbodyClassID) != nullptr)
        return 1;
    return 2;
}

// ---- Scratch buffers ----------------------------------------------------------------------------

AudioScratchBuffers::AudioScratchBuffers(unsigned int readerLength, unsigned int filterLength)
{
    // Making both arrays now, on a thread attached to the runtime, leaves later requests for these
    // lengths with a mere lookup instead of an allocation on the mixer thread.
    GetReaderArray(readerLength);
    GetFilterArray(filterLength);
}

AudioScratchBuffers::~AudioScratchBuffers()
{
    // Frees the pinning handles; after that the collector may reclaim the arrays, so no pointer to
    // them may be in use any more.
    for (ByLength* arrays : {&m_Reader, &m_Filter})
        for (auto& entry : *arrays)
            mono_gchandle_free(entry.second.handle);
}

// Keeps one array per length until the buffers are destroyed, so each new length adds memory. The
// lock covers lookup and insertion, because the main thread and the mixer may both ask. Null means
// the array could not be made on this thread, and callers have to handle it.
_MonoArray* AudioScratchBuffers::Get(ByLength& arrays, unsigned int count)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = arrays.find(count);
    if (found != arrays.end())
        return found->second.array;
    if (!IsThreadAttachedToRuntime())
        return nullptr;
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return nullptr;
    MonoArray* array = mono_array_new(domain, mono_get_single_class(), count);
    if (array == nullptr)
        return nullptr;
    // The handle is a pinned one: it keeps the array alive and at a fixed address, which the raw
    // pointer in the map and the sample pointers taken by native code depend on.
    const std::uint32_t handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(array), true);
    arrays[count] = Pinned{array, handle};
    return array;
}

void AudioManager::CreateScratchBuffers()
{
    if (m_ScratchBuffers != nullptr || m_System == nullptr || !m_System->isInitialized())
        return;
    unsigned int length = 0;
    m_System->getDSPBufferSize(&length, nullptr);
    int outputs = 0, inputs = 0;
    m_System->getSoftwareFormat(nullptr, nullptr, &outputs, &inputs, nullptr, nullptr);
    // The filter array is sized for the widest block expected: 1024 frames with 2 outputs and 6
    // inputs give 6144 floats.
    m_ScratchBuffers = new AudioScratchBuffers(kReaderArrayLength, length * static_cast<unsigned int>(std::max(outputs, inputs)));
}

AudioScratchBuffers* AudioManager::GetScratchBuffers()
{
    if (m_ScratchBuffers == nullptr)
        CreateScratchBuffers();
    return m_ScratchBuffers;
}

// Runs on the first load and again whenever the settings are applied. The system is tested after
// each attempt to open it, since a failure there is only logged and the calls below need a running
// system.
void AudioManager::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    if (m_System == nullptr || !m_System->isInitialized())
    {
        InitAudioSystem();
        m_IsPaused = false;
        if (m_System == nullptr || !m_System->isInitialized())
            return;
    }
    // Not taken right after a successful first open, which has just made the two modes equal.
    if (m_SpeakerMode != m_InitializedSpeakerMode)
    {
        ReloadAudioSystem();
        if (m_System == nullptr || !m_System->isInitialized())
            return;
    }
    // Groups made by an open or reload start at full volume, so the stored volume is applied again
    // each time.
    SetVolume(m_Volume);
    // The middle argument is the distance factor: one world unit counts as one metre.
    Check(m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale), "");
}

// Before the groups exist the value is only remembered; AwakeAfterLoad applies it once they do.
void AudioManager::SetVolume(float volume)
{
    m_Volume = volume;
    m_AppliedVolume = volume;
    if (m_FXUseVolGroup != nullptr)
        Check(m_FXUseVolGroup->setVolume(volume), "");
    if (m_NoFXUseVolGroup != nullptr)
        Check(m_NoFXUseVolGroup->setVolume(volume), "");
}

std::uint64_t AudioManager::GetDSPClock() const
{
    return m_System != nullptr && m_System->isInitialized() ? m_System->getDSPClock64() : 0;
}

// Turns a delay into a time for ScheduleSource. At 48000 Hz with the clock at 480000, 96000 paused
// ticks and a delay of 0.5 s, it gives (384000 + 24000 + 0.5) / 48000, just over 8.5 s.
// StartScheduledSources adds the paused ticks back and starts at tick 504000, which is 24000 after
// now. Without a running system it returns the negative, relative form.
double AudioManager::UnpausedTimeAfter(double delay) const
{
    if (m_System == nullptr || !m_System->isInitialized())
        return -delay;
    int rate = 44100;
    m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    const std::uint64_t clock = GetDSPClock();
    // The min keeps the unsigned subtraction from wrapping below zero.
    const std::uint64_t unpaused = clock - std::min(clock, m_PausedTicks);
    // Half a frame more, so the start truncated from it is the frame the delay ends on.
    return (static_cast<double>(unpaused) + delay * rate + 0.5) / rate;
}

// Uses m_System without a test, so it relies on Update having checked it. It walks a snapshot
// because the loop unlinks nodes from the list.
void AudioManager::StartScheduledSources()
{
    const std::uint64_t clock = GetDSPClock();
    int rate = 44100;
    m_System->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (AudioSource* source : m_ScheduledSources.Snapshot())
    {
        // Unlinked before the channel is looked at, so a source that has lost its channel is
        // dropped instead of being tried again every frame.
        source->GetScheduledNode().RemoveFromList();
        FMOD::Channel* channel = source->GetChannel();
        if (channel == nullptr)
            continue;
        const double time = source->GetScheduledTime();
        if (time != 0.0)
        {
            // A positive time gets the paused ticks added, which turns unpaused time back into the
            // running clock; a negative one counts from the clock read above.
            const std::uint64_t start = time > 0.0 ? m_PausedTicks + static_cast<std::uint64_t>(time * rate)
                                                   : clock + static_cast<std::uint64_t>(-time * rate);
            // The kit takes the 64-bit tick in two halves: 0x100000005 is passed as high 1 and low
            // 5.
            Check(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<unsigned int>(start >> 32),
                      static_cast<unsigned int>(start & 0xFFFFFFFFu)),
                "");
            // The mark lets SetPause find the sources whose start tick has to move after a pause.
            source->MarkScheduledStart();
        }
        // Unpausing comes after the delay is set, or the channel could sound before its start
        // tick. A source that is to stay paused goes into the paused list with its delay already
        // in place.
        const bool paused = source->IsPaused() || (m_IsPaused && !source->IgnoresListenerPause());
        // A channel that ended before its start was set answers 36: the source forgets it quietly.
        if (channel->setPaused(paused) == FMOD_OK)
            MoveSourceToList(*source, paused);
    }
}

// Scheduled sources start first, so they are in the playing list and get updated in the same
// frame. Listeners go before sources, and System::update comes last so that it carries the
// positions and settings made in this frame.
void AudioManager::Update()
{
    if (m_System == nullptr || !m_System->isInitialized())
        return;
    StartScheduledSources();
    // Walking a copy lets a listener or source leave its list during the update without breaking
    // the loop.
    m_Listeners.SnapshotInto(m_UpdateListeners);
    for (AudioListener* listener : m_UpdateListeners)
        listener->Update();
    m_Sources.SnapshotInto(m_UpdateSources);
    for (AudioSource* source : m_UpdateSources)
        source->Update();
    // The output clock is given as seconds since this system was opened, not since the program
    // started.
    m_System->setOutputClock(TimeManager::GetRealtimeSinceStartup() - m_ClockStart);
    Check(m_System->update(), "");
}

// Only moves listeners and sources that follow physics; scheduled starts and the kit's own update
// stay with the frame update.
void AudioManager::FixedUpdate()
{
    if (m_System == nullptr || !m_System->isInitialized())
        return;
    m_Listeners.SnapshotInto(m_UpdateListeners);
    for (AudioListener* listener : m_UpdateListeners)
        listener->FixedUpdate();
    m_Sources.SnapshotInto(m_UpdateSources);
    for (AudioSource* source : m_UpdateSources)
        source->FixedUpdate();
}

void AudioManager::SetPause(bool paused)
{
    // A repeated pause must not get past this, as it would overwrite the start tick and lose the
    // paused time counted so far.
    if (paused == m_IsPaused)
        return;
    // Set before any source is touched, because StartScheduledSources and PlaySoundPaused read it
    // to decide whether a channel may run.
    m_IsPaused = paused;
    const std::uint64_t clock = GetDSPClock();
    if (paused)
    {
        m_PauseStartTicks = clock;
        // Only a source whose main channel is playing changes lists. One that holds just one-shots
        // can stay in the playing list while its one-shots are paused.
        for (AudioSource* source : m_Sources.Snapshot())
        {
            if (source->IsPlaying())
            {
                source->Pause();
                MoveSourceToList(*source, true);
            }
            source->PauseOneShots();
        }
        return;
    }
    // A pause from tick 100000 to tick 148000 adds 48000 ticks, one second at 48000 Hz. The total
    // covers all pauses so far and is what UnpausedTimeAfter subtracts.
    const std::uint64_t pausedFor = clock - m_PauseStartTicks;
    m_PausedTicks += pausedFor;
    for (AudioSource* source : m_PausedSources.Snapshot())
    {
        // A source that holds only one-shots has no main channel to resume: it goes back to the
        // playing list, and its one-shots resume below.
        if (source->GetChannel() != nullptr)
            source->Play(0.0);
        else
            MoveSourceToList(*source, false);
        // Start and end ticks already given to the kit lie on the clock that ran on during the
        // pause, so they move later by the length of this pause.
        if (source->HasScheduledStart() || source->HasScheduledEnd())
            source->ShiftScheduledTimes(pausedFor);
    }
    // A fresh snapshot after the loop above, so the sources it has just moved back are included.
    for (AudioSource* source : m_Sources.Snapshot())
        source->ResumeOneShots();
}

// Takes a path, or data and user callbacks, as the mode bits say. The info record is the caller's
// and may come back with another suggested sound type. Failure gives null and stores the error
// without logging it, so reporting is left to the caller.
FMOD::Sound* AudioManager::CreateSound(const char* nameOrData, FMOD_CREATESOUNDEXINFO& info, FMOD_MODE mode, bool useHardware)
{
    if (m_System == nullptr || !m_System->isInitialized())
        return nullptr;
    // Declared outside the branch because nameOrData points into it until both createSound
    // attempts are done.
    dynamic_array<std::uint16_t> wide;
    if ((mode & kNameIsNotAPath) == 0)
    {
        ConvertUTF8ToUTF16(std::string_view(nameOrData ? nameOrData : ""), wide);
        // The terminator goes in before the data pointer is taken, since growing the array can
        // move it.
        wide.push_back(0);
        wide.push_back(0);
        nameOrData = reinterpret_cast<const char*>(wide.data());
        mode |= FMOD_UNICODE;
    }
    // MPEG streams are first offered to Audio Queue, the decoder of the Apple platforms; the
    // policy value tells it whether hardware decoding is wanted.
    if (mode & FMOD_CREATESTREAM)
    {
        if (info.suggestedsoundtype == FMOD_SOUND_TYPE_MPEG)
            info.suggestedsoundtype = FMOD_SOUND_TYPE_AUDIOQUEUE;
        info.audioqueuepolicy = useHardware ? 0 : 1;
    }
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = m_System->createSound(nameOrData, mode, &info, &sound);
    // A rejected format gets one more try as plain MPEG, which also brings back the kit's own
    // decoder for a stream that was switched to Audio Queue above.
    if (result == FMOD_ERR_FORMAT)
    {
        info.suggestedsoundtype = FMOD_SOUND_TYPE_MPEG;
        result = m_System->createSound(nameOrData, mode, &info, &sound);
    }
    if (result != FMOD_OK)
    {
        StoreError(result);
        return nullptr;
    }
    sound->setMode(FMOD_LOOP_OFF);
    return sound;
}

// The channel runs at once unless the caller forces a pause or all audio is paused. A caller that
// still has to set volume, position or a start delay should force it, so that nothing is heard
// before then.
FMOD::Channel* AudioManager::PlaySoundPaused(FMOD::Sound* sound, bool forcePaused)
{
    if (m_System == nullptr || !m_System->isInitialized() || sound == nullptr)
        return nullptr;
    FMOD::Channel* channel = nullptr;
    const FMOD_RESULT result = m_System->playSound(FMOD_CHANNEL_FREE, sound, forcePaused || m_IsPaused, &channel);
    if (result != FMOD_OK)
    {
        StoreError(result);
        return nullptr;
    }
    return channel;
}

void AudioManager::SetListenerAttributes(const FMOD_VECTOR& position, const FMOD_VECTOR& velocity, const FMOD_VECTOR& up,
    const FMOD_VECTOR& forward)
{
    if (m_System == nullptr || !m_System->isInitialized())
        return;
    // The kit takes forward before up, the reverse of this method's parameters.
    Check(m_System->set3DListenerAttributes(0, &position, &velocity, &forward, &up), "");
}

// ---- Stored form ----------------------------------------------------------------------------------

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    // Only settings pass through here. Pause state, clock counters and the applied volume belong
    // to the running session and are left out.
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", kDebugOnlyField);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_SpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

Object* AudioManager::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<AudioManager>(label);
}

void AudioManager::RegisterClassRecord()
{
    if (ClassIDToClassRecord(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(AudioManager), sizeof(AudioManager), &AudioManager::CreateInstance);
}

void RegisterClass_AudioManager()
{
    RegisterClassCallbacks(ClassID(AudioManager), &AudioManager::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(AudioManager);

// ---- Entry points of the player loop and the pause hook --------------------------------------------

namespace
{
// Gives null for a manager of another class, which makes the entry points below do nothing.
AudioManager* AsAudioManager(GameManager& manager) { return dynamic_cast<AudioManager*>(&manager); }
}

void AudioManagerSetPause(GameManager& audio, bool paused)
{
    if (AudioManager* manager = AsAudioManager(audio))
        manager->SetPause(paused);
}

void AudioManagerFixedUpdate(GameManager& audio)
{
    if (AudioManager* manager = AsAudioManager(audio))
        manager->FixedUpdate();
}

void AudioManagerUpdate(GameManager& audio)
{
    if (AudioManager* manager = AsAudioManager(audio))
        manager->Update();
}

namespace
{
    // The audio manager of its manager-context slot updates in each fixed step and once a frame
    // after the scripts' LateUpdate; a frame without one skips both.
    const bool gAudioManagerPlayerLoopStepsRegistered =
        RegisterPlayerLoopStep(kPlayerLoopAudioFixedUpdate, [] {
            // The manager is looked up on every call, because this registration runs during static
            // initialization, when the slot may still be empty, and the manager can be replaced
            // later.
            if (GameManager* audio = GetGameManagerInSlot(ManagerContext::kAudioManager))
                AudioManagerFixedUpdate(*audio);
        }) &&
        RegisterPlayerLoopStep(kPlayerLoopAudioUpdate, [] {
            if (GameManager* audio = GetGameManagerInSlot(ManagerContext::kAudioManager))
                AudioManagerUpdate(*audio);
        });
}

namespace
{
    // A pause of the player pauses all audio, the resume resumes it.
    void SetAudioPaused(bool paused)
    {
        if (GameManager* audio = GetGameManagerInSlot(ManagerContext::kAudioManager))
            AudioManagerSetPause(*audio, paused);
    }
    // The resume step is registered only when registering the pause step returned true.
    const bool gAudioManagerPlayerStepsRegistered = RegisterPlayerStep(kPlayerPauseAudio, [] { SetAudioPaused(true); }) &&
        RegisterPlayerStep(kPlayerResumeAudio, [] { SetAudioPaused(false); });
}
