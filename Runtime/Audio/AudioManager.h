#pragma once
// The audio manager (global manager slot of the audio settings). Callers below the audio
// library reach it through these entry points.

#include "Runtime/Utilities/EntryPoint.h"

class GameManager;

// Pauses or resumes every playing channel of the manager in the audio slot.
ORVEL_ENTRY_POINT(AudioManager, void, AudioManagerSetPause, (GameManager& audio, bool paused));
// The audio parts of the frame: after each fixed step's scripts, and once per frame after the
// late scripts.
ORVEL_ENTRY_POINT(AudioManager, void, AudioManagerFixedUpdate, (GameManager& audio));
ORVEL_ENTRY_POINT(AudioManager, void, AudioManagerUpdate, (GameManager& audio));

// AudioManager: the project's audio settings (class 11, manager slot 3) and the owner of the audio
// kit's system object and the group tree every sound is routed into:
//
//     master ─┬─ FX_IgnoreVol ── FX_UseVol        (listener effects sit on FX_IgnoreVol)
//             └─ NoFX_IgnoreVol ── NoFX_UseVol
//
// The master volume is applied to the two UseVol groups only, so sounds routed to an IgnoreVol group
// keep their level. The kit mixes inside Update (System::update), for the time elapsed on the
// engine's real-time clock since the kit was started; m_PausedTicks counts the mixer frames spent
// paused, so that absolute scheduled times exclude pauses.
//
// Failed kit calls during start-up are logged with the kit's result text and stored as the last
// error; failed sound creation and playing only store it. With no system every hook does nothing.
// Main thread only; nothing is locked. The kit's memory callbacks run on any thread.

#include <cstdint>

#include "External/FMOD/fmod.hpp"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/EngineString.h"

class AudioManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AudioManager(MemLabelId label);
    ~AudioManager() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;

    void Update();
    void FixedUpdate();
    void SetPause(bool paused);
    bool IsPaused() const { return m_IsPaused; }

    // Sound creation and playing for clips; failures set the last error and give null.
    FMOD::Sound* CreateSound(const char* nameOrData, FMOD_CREATESOUNDEXINFO& info, FMOD_MODE mode, bool useHardware);
    FMOD::Channel* PlaySoundPaused(FMOD::Sound* sound, bool forcePaused = false);

    void SetListenerAttributes(const FMOD_VECTOR& position, const FMOD_VECTOR& velocity, const FMOD_VECTOR& up,
        const FMOD_VECTOR& forward);

    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    void SetSpeakerMode(int mode) { m_SpeakerMode = mode; }
    int GetSpeakerMode() const { return m_SpeakerMode; }
    int GetInitializedSpeakerMode() const { return m_InitializedSpeakerMode; }
    int GetDriverCaps() const { return m_DriverCaps; }
    int GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }
    void SetDSPBufferSize(int length) { m_DSPBufferSize = length; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    float GetRolloffScale() const { return m_RolloffScale; }
    float GetSpeedOfSound() const { return m_SpeedOfSound; }
    std::uint64_t GetPausedTicks() const { return m_PausedTicks; }
    // The mixer clock (frames mixed since the kit started); 0 without a system.
    std::uint64_t GetDSPClock() const;
    int GetLastError() const { return m_LastError; }
    const EngineString& GetLastErrorString() const { return m_LastErrorString; }

    FMOD::System* GetFMODSystem() const { return m_System; }
    FMOD::ChannelGroup* GetMasterGroup() const { return m_MasterGroup; }
    FMOD::ChannelGroup* GetFXIgnoreVolGroup() const { return m_FXIgnoreVolGroup; }
    FMOD::ChannelGroup* GetFXUseVolGroup() const { return m_FXUseVolGroup; }
    FMOD::ChannelGroup* GetNoFXIgnoreVolGroup() const { return m_NoFXIgnoreVolGroup; }
    FMOD::ChannelGroup* GetNoFXUseVolGroup() const { return m_NoFXUseVolGroup; }

    bool InitAudioSystem();
    void CloseAudioSystem();
    void ReloadAudioSystem();

    // A hook run on the kit's system object right after it is created, before its output is set up
    // (tests set the layer's drivers and WAV path through it); null for none.
    typedef void (*SystemCreatedHook)(FMOD::System& system);
    static void SetSystemCreatedHook(SystemCreatedHook hook);

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    bool InitOutput();
    // Logs "<message><result text>" as an error and stores the last error; false for a failure.
    bool Check(FMOD_RESULT result, const char* message);
    void StoreError(FMOD_RESULT result);
    void StartScheduledSources();

    float m_Volume;
    float m_AppliedVolume;
    float m_RolloffScale;
    bool m_IsPaused;
    float m_SpeedOfSound;
    float m_DopplerFactor;
    FMOD::System* m_System;
    FMOD::ChannelGroup* m_MasterGroup;
    FMOD::ChannelGroup* m_FXIgnoreVolGroup;
    FMOD::ChannelGroup* m_FXUseVolGroup;
    FMOD::ChannelGroup* m_NoFXIgnoreVolGroup;
    FMOD::ChannelGroup* m_NoFXUseVolGroup;
    SInt32 m_SpeakerMode;
    SInt32 m_InitializedSpeakerMode;
    SInt32 m_DriverCaps;
    SInt32 m_DriverSpeakerMode;
    SInt32 m_DSPBufferSize;
    EngineString m_LastErrorString;
    SInt32 m_LastError;
    std::uint64_t m_PausedTicks;
    std::uint64_t m_PauseStartTicks;
    bool m_DisableAudio;
    double m_ClockStart;  // the real-time clock when the kit was started
};

