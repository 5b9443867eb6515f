#pragma once
// AudioBehaviour (class 180, abstract) is the common base of the source and the listener; it adds
// nothing to Behaviour.
//
// AudioSource (class 82) plays clips at its game object's position. It owns its main kit channel and
// any one-shot channels beside it, and two kit channel groups of its own:
//
//     target ("FX_UseVol", or the IgnoreVol / NoFX kinds) ── "Wet Group" (script filters) ── "Dry Group" (main channel)
//
// With m_BypassEffects the dry group hangs straight under the target and the wet group is cut off.
// One-shot channels stay in the kit's master group: neither the master volume nor any script filter
// acts on them. Settings are stored and pushed to every live channel; the per-frame 3D update gives
// each channel its position, velocity, pan level and spread.
//
// A main channel's user data is the source; a one-shot channel's is its OneShot record with the low
// bit set, so the roll-off callback can find the source of either. Channels that end in the kit
// answer 36 afterwards: the source then forgets them quietly.
//
// Main thread only; nothing is locked.

#include <vector>

#include "External/FMOD/fmod.hpp"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"

class AudioClip;

class AudioBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AudioBehaviour(MemLabelId label) : Behaviour(label) {}

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
};

// Its stored form is Behaviour's; defined here so the source and the listener both instantiate it.
template<class TransferFunction>
void AudioBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

class AudioSource : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum RolloffMode { kRolloffLogarithmic = 0, kRolloffLinear = 1, kRolloffCustom = 2 };

    struct OneShot
    {
        FMOD::Channel* channel;
        AudioClip* clip;
        float volumeScale;
        AudioSource* source;
    };

    explicit AudioSource(MemLabelId label);
    ~AudioSource() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Settings (stored, and pushed to the main and every one-shot channel) ----
    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    void SetPitch(float pitch);
    float GetPitch() const { return m_Pitch; }
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetPan2D(float pan);
    float GetPan2D() const { return m_Pan2D; }
    void SetDopplerLevel(float level);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    void SetMute(bool mute);
    bool GetMute() const { return m_Mute; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetBypassEffects(bool bypass) { m_BypassEffects = bypass; SetupGroups(); }
    void SetBypassListenerEffects(bool bypass) { m_BypassListenerEffects = bypass; SetupGroups(); }
    bool GetBypassEffects() const { return m_BypassEffects; }
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    AnimationCurve& GetRolloffCustomCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetPanLevelCustomCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCustomCurve() { return m_SpreadCustomCurve; }

    AudioClip* GetAudioClip() const;
    void SetAudioClip(AudioClip* clip);

    // The distance attenuation of the source's channels (the kit's roll-off callback).
    float CalculateRolloff(float distance) const;
    void ApplyParameters();

    // ---- Playback ----
    // 0 at once; -t after t seconds of mixer time; +t at that absolute mixer time less all paused time.
    void Play(double time = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop(bool stopOneShots);
    void Pause();
    bool IsPlaying() const;
    bool IsPaused() const { return m_Paused; }
    unsigned int GetSamplePosition() const;
    // False (and nothing changed on the channel) for a position past the clip's end.
    bool SetSamplePosition(unsigned int position);

    // For the audio manager and the clip.
    void PauseOneShots();
    void ResumeOneShots();
    void ShiftScheduledTimes(std::uint64_t ticks);
    void Cleanup();
    void OnChannelReused(FMOD::Channel* channel);
    void ApplyFilters();
    void DoUpdate();
    bool UpdateChannel(FMOD::Channel* channel);
    void SetupGroups();
    void ReleaseGroups();

    FMOD::Channel* GetChannel() const { return m_Channel; }
    const std::vector<OneShot*>& GetOneShots() const { return m_OneShots; }
    FMOD::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    bool IgnoresListenerPause() const { return m_IgnoreListenerPause; }
    bool HasScheduledStart() const { return m_HasScheduledStart; }
    bool HasScheduledEnd() const { return m_HasScheduledEnd; }
    void MarkScheduledStart() { m_HasScheduledStart = true; }
    double GetScheduledTime() const { return m_ScheduledTime; }
    void SetScheduledTime(double time) { m_ScheduledTime = time; }
    FMOD::DSP* GetPlayingDSP() const { return m_PlayingDSP; }
    // The filter playing as the main channel stopped being available (its script went).
    void ForgetPlayingDSP() { m_PlayingDSP = nullptr; }

    AudioListNode<AudioSource>& GetPlayingNode() { return m_PlayingNode; }
    AudioListNode<AudioSource>& GetScheduledNode() { return m_ScheduledNode; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();

private:
    // The main channel (when there is one), then every one-shot channel: where settings go.
    std::vector<FMOD::Channel*> LiveChannels() const;
    // The script filters' DSPs of the game object, in component order.
    bool GetFilterDSPs(bool create, std::vector<FMOD::DSP*>& out);
    void RemoveFilterDSPsFromGraph();
    FMOD::ChannelGroup* TargetGroup() const;
    bool CanPlay() const;
    // The manager when a play may start: null with audio disabled (silently) or for a disabled
    // source (with the warning).
    AudioManager* ManagerForPlay() const;
    // Drops the main channel without touching the one-shots (Stop's steps 1 and 3).
    void DropMainChannel();

    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_RolloffCustomCurve;
    SInt32 m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan2D;
    float m_Pitch;
    float m_Volume;
    SInt32 m_RolloffMode;
    bool m_Loop;
    bool m_Mute;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    bool m_IgnoreListenerPause;
    std::vector<OneShot*> m_OneShots;
    PPtr<AudioClip> m_audioClip;
    AudioListNode<AudioSource> m_PlayingNode;
    FMOD::Channel* m_Channel;
    AudioListNode<AudioSource> m_ScheduledNode;
    double m_ScheduledTime;
    FMOD::ChannelGroup* m_DryGroup;
    FMOD::ChannelGroup* m_WetGroup;
    bool m_IgnoreListenerVolume;
    bool m_PlayOnAwake;
    bool m_HasScheduledStart;
    bool m_HasScheduledEnd;
    SInt32 m_VelocityUpdateMode;
    Vector3f m_LastPosition;
    SInt32 m_SamplePosition;
    bool m_Paused;
    FMOD::DSP* m_PlayingDSP;
};

// The source of a channel from its user data (a one-shot's record has the low bit set); null for none.
AudioSource* GetAudioSourceFromChannel(FMOD::Channel* channel);
// The kit's 3D roll-off callback the manager installs.
float AudioRolloffCallback(FMOD_CHANNEL* channel, float distance);
