#include "Runtime/Audio/AudioManager.h"

#include <cstdlib>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClassRegistrations.h"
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

namespace
{
const int kChannelCount = 100;
const unsigned int kStreamBufferBytes = 64000;
const int kDSPBufferCount = 4;
const FMOD_MODE kNameIsNotAPath = FMOD_OPENUSER | FMOD_OPENMEMORY | FMOD_UNICODE | FMOD_OPENMEMORY_POINT;

AudioManager::SystemCreatedHook g_SystemCreatedHook = nullptr;

// Every kit failure reaches the log as an error with an empty source-file name.
void LogKitError(const std::string& message) { DebugStringToFile(message.c_str(), 0, "", 0, LogModeError); }

void* AllocateForKit(unsigned int size, FMOD_MEMORY_TYPE, const char*)
{
    return ORVEL_MALLOC_ALIGNED(kMemFMOD, size, 16);
}
void* ReallocateForKit(void* pointer, unsigned int size, FMOD_MEMORY_TYPE, const char*)
{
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
{
}

AudioManager::~AudioManager()
{
    CloseAudioSystem();
    if (m_System != nullptr)
        m_System->release();
    m_System = nullptr;
}

void AudioManager::SetSystemCreatedHook(SystemCreatedHook hook) { g_SystemCreatedHook = hook; }

void AudioManager::StoreError(FMOD_RESULT result)
{
    m_LastError = result;
    m_LastErrorString = FMOD_ErrorString(result);
}

bool AudioManager::Check(FMOD_RESULT result, const char* message)
{
    if (result == FMOD_OK)
        return true;
    LogKitError(std::string(message) + FMOD_ErrorString(result));
    StoreError(result);
    return false;
}

bool AudioManager::InitOutput()
{
    int drivers = 0;
    if (!Check(m_System->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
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
    if (m_DriverSpeakerMode < mode && mode != FMOD_SPEAKERMODE_SRS5_1_MATRIX)
        mode = m_DriverSpeakerMode;
    if (m_System->setSpeakerMode(mode) != FMOD_OK)
    {
        LogKitError("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        if (!Check(m_System->setSpeakerMode(FMOD_SPEAKERMODE_STEREO), "FMOD failed to set speaker mode ... "))
            return false;
    }
    const bool profiling = HasCommandLineArgument("fmodprofiler");

    FMOD_IPHONE_EXTRADRIVERDATA session{};
    const PlayerSettings* settings = GetPlayerSettings();
    session.sessionCategory = settings ? settings->GetAudioSessionCategory() : 1;
    session.forceSpeakerOutput = false;
    session.forceMixWithOthers = settings ? settings->GetForceMixWithOthers() : true;

    if (m_DSPBufferSize != 0 &&
        !Check(m_System->setDSPBufferSize(static_cast<unsigned int>(m_DSPBufferSize), kDSPBufferCount),
            "FMOD failed to set DSP Buffer size ... "))
        return false;
    return Check(m_System->init(kChannelCount, profiling ? FMOD_INIT_ENABLE_PROFILE : FMOD_INIT_NORMAL, &session),
        "FMOD failed to initialize ... ");
}

bool AudioManager::InitAudioSystem()
{
    const EngineString level = GetCommandLineArgumentValue("fmoddebuglevel");
    FMOD::Debug_SetLevel(level.empty() ? 0u : static_cast<unsigned int>(std::strtol(level.c_str(), nullptr, 10)));

    if (m_System == nullptr)
    {
        FMOD::Memory_Initialize(nullptr, 0, &AllocateForKit, &ReallocateForKit, &FreeForKit, FMOD_MEMORY_ALL);
        if (!Check(FMOD::System_Create(&m_System), "FMOD failed to initialize ... "))
        {
            m_System = nullptr;
            return false;
        }
        if (g_SystemCreatedHook != nullptr)
            g_SystemCreatedHook(*m_System);
    }
    if (!InitOutput())
        return false;
    m_ClockStart = TimeManager::GetRealtimeSinceStartup();
    if (!Check(m_System->setStreamBufferSize(kStreamBufferBytes, FMOD_TIMEUNIT_RAWBYTES), "FMOD failed to initialize ... "))
        return false;
    if (!Check(m_System->setCallback(&OnAudioDeviceListChanged), "FMOD failed to setup system callbacks ... "))
        return false;
    // The sources' roll-off callback comes with the audio source.
    if (!Check(m_System->set3DRolloffCallback(nullptr), "FMOD failed to setup channel callbacks ... "))
        return false;

    const char* const kGroupsFailed = "FMOD failed to setup channel groups ... ";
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
    m_InitializedSpeakerMode = m_SpeakerMode;
    return true;
}

void AudioManager::CloseAudioSystem()
{
    if (m_System == nullptr)
        return;
    for (FMOD::ChannelGroup** group : {&m_FXUseVolGroup, &m_FXIgnoreVolGroup, &m_NoFXUseVolGroup, &m_NoFXIgnoreVolGroup})
    {
        if (*group != nullptr)
            (*group)->release();
        *group = nullptr;
    }
    m_MasterGroup = nullptr;
    m_System->close();
}

void AudioManager::ReloadAudioSystem()
{
    CloseAudioSystem();
    InitAudioSystem();
}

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
    if (m_SpeakerMode != m_InitializedSpeakerMode)
    {
        ReloadAudioSystem();
        if (m_System == nullptr || !m_System->isInitialized())
            return;
    }
    SetVolume(m_Volume);
    Check(m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale), "");
}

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

void AudioManager::StartScheduledSources()
{
    // Scheduled plays come with the audio source; nothing is scheduled before it exists.
}

void AudioManager::Update()
{
    if (m_System == nullptr || !m_System->isInitialized())
        return;
    StartScheduledSources();
    m_System->setOutputClock(TimeManager::GetRealtimeSinceStartup() - m_ClockStart);
    Check(m_System->update(), "");
}

void AudioManager::FixedUpdate()
{
    // The listeners' and playing sources' fixed steps come with those components.
}

void AudioManager::SetPause(bool paused)
{
    if (paused == m_IsPaused)
        return;
    m_IsPaused = paused;
    const std::uint64_t clock = GetDSPClock();
    if (paused)
        m_PauseStartTicks = clock;
    else
        m_PausedTicks += clock - m_PauseStartTicks;
}

FMOD::Sound* AudioManager::CreateSound(const char* nameOrData, FMOD_CREATESOUNDEXINFO& info, FMOD_MODE mode, bool useHardware)
{
    if (m_System == nullptr || !m_System->isInitialized())
        return nullptr;
    dynamic_array<std::uint16_t> wide;
    if ((mode & kNameIsNotAPath) == 0)
    {
        ConvertUTF8ToUTF16(std::string_view(nameOrData ? nameOrData : ""), wide);
        wide.push_back(0);
        wide.push_back(0);
        nameOrData = reinterpret_cast<const char*>(wide.data());
        mode |= FMOD_UNICODE;
    }
    if (mode & FMOD_CREATESTREAM)
    {
        if (info.suggestedsoundtype == FMOD_SOUND_TYPE_MPEG)
            info.suggestedsoundtype = FMOD_SOUND_TYPE_AUDIOQUEUE;
        info.audioqueuepolicy = useHardware ? 0 : 1;
    }
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = m_System->createSound(nameOrData, mode, &info, &sound);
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
    Check(m_System->set3DListenerAttributes(0, &position, &velocity, &forward, &up), "");
}

// ---- Stored form ----------------------------------------------------------------------------------

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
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

// ---- Entry points of the player loop and the pause hook --------------------------------------------

namespace
{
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
