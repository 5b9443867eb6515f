#pragma once
// AudioClip (class 83): the sound asset. A clip read from the data files holds its encoded bytes
// and the kit codes that say how to open them; a clip made by a script holds no data and asks the
// script for samples through two managed callbacks. The clip makes its kit sound through the audio
// manager, hands channels to the sources that play it, and copies samples in and out as floats.
//
// Non-streamed clips keep their stored bytes only until their sound exists (the kit holds the
// decoded copy); streamed clips keep them, since every simultaneous play of a stream needs a sound
// of its own (one stream instance per copy, reused once its channel has ended).
//
// Main thread, except LoadSound from the loading thread (ThreadAwake) and the PCM callbacks, which
// run on the thread that decodes the sound. The stream instances are guarded by the sound-release
// lock of the kit layer: releasing a sound waits for a callback that is reading it.

#include <vector>

#include "External/FMOD/fmod.hpp"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

class AudioSource;
struct _MonoDomain;
struct ScriptingMethod;

class AudioClip : public NamedObject
{
    DECLARE_OBJECT_CLASS(AudioClip, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum StreamMode { kDecompressOnLoad = 0, kCompressedInMemory = 1, kStreamFromDisc = 2 };

    explicit AudioClip(MemLabelId label);
    ~AudioClip() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void ThreadAwake() override;
    int GetMemoryUsage() const override;

    bool LoadSound();
    void ReleaseSounds();
    void Reload();

    // A paused channel for the source (its 2D/3D mode set), or null.
    FMOD::Channel* CreateChannel(AudioSource* source, bool forcePaused = false);

    bool InitFromScript(const EngineString& name, int frames, int channels, int frequency, bool is3D, bool stream);

    // Copies interleaved floats out of (into) the sound, `frames` frames from frame `offset`.
    void GetData(float* destination, int frames, int offset) const;
    void SetData(const float* source, int frames, int offset);

    // The kit's mode bits and create-info record for this clip.
    FMOD_MODE CalculateMode() const;
    void FillCreateInfo(FMOD_CREATESOUNDEXINFO& info) const;

    unsigned int GetSampleCount() const;
    double GetLength() const;
    int GetFrequency() const { return m_Frequency; }
    int GetChannelCount() const { return m_Channels; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    bool IsStream() const;
    bool IsReadyToPlay() const { return true; }
    bool Is3D() const { return m_3D; }
    FMOD::Sound* GetSound() const { return m_Sound; }
    std::size_t GetStreamInstanceCount() const { return m_StreamInstances.size(); }
    bool HasStoredBytes() const { return !m_AudioData.empty(); }
    bool IsScriptCreated() const { return m_ScriptCreated; }

    // The stored settings, for clips made by code (the data-folder builder and tests).
    void SetStoredData(const unsigned char* bytes, std::size_t size, int type, int format, int stream, bool is3D,
        bool useHardware = false);
    void SetStreamedResource(const EngineString& path, int offset, int size);
    int GetType() const { return m_Type; }
    int GetFormat() const { return m_Format; }
    int GetStreamMode() const { return m_Stream; }
    const EngineString& GetStreamedResourcePath() const { return m_StreamedResourcePath; }
    int GetStreamedResourceOffset() const { return m_StreamedResourceOffset; }
    int GetStreamedResourceSize() const { return m_StreamedResourceSize; }

    // The managed callbacks of a script clip (looked up when the clip has a wrapper).
    void CacheScriptCallbacks();
    ScriptingMethod* GetReaderMethod() const { return m_ReaderMethod; }
    ScriptingMethod* GetSetPositionMethod() const { return m_SetPositionMethod; }
    _MonoDomain* GetScriptDomain() const { return m_ScriptDomain; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    // The sound's bytes of `frames` frames from frame `offset` (clamped to the clip's length, with
    // the warning of the direction), in one region or two when the range passes the end; false,
    // logged, for a stream, an offset outside the clip or a failed lock.
    struct LockedSamples
    {
        void* first = nullptr;
        void* second = nullptr;
        unsigned int firstLength = 0;
        unsigned int secondLength = 0;
        unsigned int requested = 0;
        std::size_t sampleBytes = 0;
    };
    bool LockFrames(bool writing, int frames, int offset, LockedSamples& locked) const;
    FMOD::Sound* CreateSound();
    FMOD::Channel* GetStreamInstance(AudioSource* source, bool forcePaused);

    SInt32 m_Frequency;
    SInt32 m_Type;
    SInt32 m_Format;
    SInt32 m_Channels;
    bool m_3D;
    bool m_UseHardware;
    SInt32 m_BitsPerSample;
    dynamic_array<UInt8> m_AudioData;
    SInt32 m_Stream;
    SInt32 m_StreamedResourceOffset;
    SInt32 m_StreamedResourceSize;
    EngineString m_StreamedResourcePath;
    bool m_ScriptCreated;
    SInt32 m_ScriptSampleCount;
    bool m_ScriptStream;
    FMOD::Sound* m_Sound;
    _MonoDomain* m_ScriptDomain;
    ScriptingMethod* m_ReaderMethod;
    ScriptingMethod* m_SetPositionMethod;
    // One per simultaneous copy of a streamed clip, with the source its channel was made for (by
    // instance ID: the channel may have ended, and the source gone, by the time it is reused).
    struct StreamInstance
    {
        FMOD::Sound* sound;
        FMOD::Channel* channel;
        SInt32 sourceID;
    };
    std::vector<StreamInstance> m_StreamInstances;
};
