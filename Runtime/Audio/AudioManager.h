#pragma once
// The audio manager (global manager slot of the audio settings). Callers below the audio
// library reach it through these functions.

class GameManager;

// Pauses or resumes every playing channel of the manager in the audio slot.
void AudioManagerSetPause(GameManager& audio, bool paused);
// The audio parts of the frame: after each fixed step's scripts, and once per frame after the
// late scripts.
void AudioManagerFixedUpdate(GameManager& audio);
void AudioManagerUpdate(GameManager& audio);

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
#include <map>
#include <mutex>
#include <vector>

#include "External/FMOD/fmod.hpp"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/EngineString.h"

class AudioSource;
class AudioListener;
class GameObject;
struct _MonoArray;

// A node of one of the manager's lists, embedded in the source or listener it stands for. The
// lists are circular with the manager's head as sentinel, appended at the tail and walked from head
// to tail; a node is in at most one list.
template<class T>
struct AudioListNode
{
    explicit AudioListNode(T* owner = nullptr) : owner(owner) {}
    ~AudioListNode() { RemoveFromList(); }
    AudioListNode(const AudioListNode&) = delete;
    AudioListNode& operator=(const AudioListNode&) = delete;

    bool IsInList() const { return next != nullptr; }
    void RemoveFromList()
    {
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }

    AudioListNode* prev = nullptr;
    AudioListNode* next = nullptr;
    T* owner;
};

template<class T>
class AudioList
{
public:
    AudioList() { m_Head.prev = m_Head.next = &m_Head; }
    ~AudioList() { Clear(); }
    AudioList(const AudioList&) = delete;
    AudioList& operator=(const AudioList&) = delete;

    void PushBack(AudioListNode<T>& node)
    {
        node.RemoveFromList();
        node.prev = m_Head.prev;
        node.next = &m_Head;
        m_Head.prev->next = &node;
        m_Head.prev = &node;
    }
    bool IsEmpty() const { return m_Head.next == &m_Head; }
    T* Back() const { return IsEmpty() ? nullptr : m_Head.prev->owner; }
    // The members, head to tail, copied: callers may move members between lists while walking.
    std::vector<T*> Snapshot() const
    {
        std::vector<T*> members;
        SnapshotInto(members);
        return members;
    }
    // The same into a list the caller keeps, which allocates only when the list grows.
    void SnapshotInto(std::vector<T*>& members) const
    {
        members.clear();
        for (const AudioListNode<T>* node = m_Head.next; node != &m_Head; node = node->next)
            members.push_back(node->owner);
    }
    bool Contains(const AudioListNode<T>& node) const
    {
        for (const AudioListNode<T>* n = m_Head.next; n != &m_Head; n = n->next)
            if (n == &node)
                return true;
        return false;
    }
    void Clear()
    {
        while (!IsEmpty())
            m_Head.next->RemoveFromList();
    }

private:
    AudioListNode<T> m_Head;
};

// The two managed float arrays through which kit callbacks hand samples to scripts: the reader
// array (PCM callbacks of script-made clips) and the filter array (script filters). A managed
// array's length cannot be changed safely (setting it past its storage overruns the heap), so each
// kind keeps one pinned array per length asked, made on first use and kept until the buffers go.
class AudioScratchBuffers
{
public:
    AudioScratchBuffers(unsigned int readerLength, unsigned int filterLength);
    ~AudioScratchBuffers();
    AudioScratchBuffers(const AudioScratchBuffers&) = delete;
    AudioScratchBuffers& operator=(const AudioScratchBuffers&) = delete;

    // An array of exactly `count` floats; null without a managed runtime.
    _MonoArray* GetReaderArray(unsigned int count) { return Get(m_Reader, count); }
    _MonoArray* GetFilterArray(unsigned int count) { return Get(m_Filter, count); }

private:
    struct Pinned
    {
        _MonoArray* array;
        std::uint32_t handle;
    };
    typedef std::map<unsigned int, Pinned> ByLength;
    _MonoArray* Get(ByLength& arrays, unsigned int count);

    std::mutex m_Mutex;  // the two kinds are used on different kit threads
    ByLength m_Reader;
    ByLength m_Filter;
};

class AudioManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AudioManager(MemLabelId label);
    ~AudioManager() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;

    void Update();
    void FixedUpdate() override;
    void SetPause(bool paused);
    bool IsPaused() const { return m_IsPaused; }

    // Listener list: appended at the tail; the active listener is the one added last.
    void AddListener(AudioListNode<AudioListener>& node) { m_Listeners.PushBack(node); }
    void RemoveListener(AudioListNode<AudioListener>& node) { node.RemoveFromList(); }
    AudioListener* GetActiveListener() const { return m_Listeners.Back(); }
    // Source lists: the playing or the paused list, and independently the scheduled list.
    void MoveSourceToList(AudioSource& source, bool paused);
    void ScheduleSource(AudioSource& source, double time);
    void RemoveSource(AudioSource& source);
    bool IsInPlayingList(const AudioSource& source) const;
    bool IsInPausedList(const AudioSource& source) const;
    bool IsScheduled(const AudioSource& source) const;
    // 1 when the game object or an ancestor has a rigid body (updated in the fixed step), else 2.
    static int GetVelocityUpdateMode(GameObject& gameObject);

    // Made on first use; null while the kit has no system.
    AudioScratchBuffers* GetScratchBuffers();
    void CreateScratchBuffers();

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
    bool GetDisableAudio() const { return m_DisableAudio; }
    void SetDopplerFactor(float factor) { m_DopplerFactor = factor; }
    void SetRolloffScale(float scale) { m_RolloffScale = scale; }
    void SetDSPBufferSize(int length) { m_DSPBufferSize = length; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    float GetRolloffScale() const { return m_RolloffScale; }
    float GetSpeedOfSound() const { return m_SpeedOfSound; }
    std::uint64_t GetPausedTicks() const { return m_PausedTicks; }
    // The mixer clock (frames mixed since the kit started); 0 without a system.
    std::uint64_t GetDSPClock() const;
    // The time on the mixer clock less all paused time (a play's absolute start time) that lies
    // `delay` seconds after now; -`delay` (a delay from the next update) without a system.
    double UnpausedTimeAfter(double delay) const;
    int GetLastError() const { return m_LastError; }
    // Records a failure of the audio layer as the last error, with the kit's text for the code.
    void SetLastError(FMOD_RESULT result) { StoreError(result); }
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
    void ForEachSourceAndClip(void (*source)(AudioSource&), void (*clip)(class AudioClip&));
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
    AudioList<AudioSource> m_Sources;
    AudioList<AudioSource> m_PausedSources;
    AudioList<AudioListener> m_Listeners;
    // The lists the frame's updates walk, kept for their capacity.
    std::vector<AudioSource*> m_UpdateSources;
    std::vector<AudioListener*> m_UpdateListeners;
    AudioList<AudioSource> m_ScheduledSources;
    AudioScratchBuffers* m_ScratchBuffers;
};

// The manager in the audio slot; null when the slot is empty or holds no AudioManager.
AudioManager* GetAudioManagerPtr();

// Logs the kit's own text for a failed call as an error; FMOD_OK logs nothing.
void LogAudioKitError(FMOD_RESULT result);
